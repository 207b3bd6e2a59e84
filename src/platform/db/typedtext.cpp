/*
 * Sets the field to the typed text, then, for a character field whose GBK bytes exceed its size,
 * tells the user the part that was kept.
 */
#include "platform/db/typedtext.h"

#include "platform/controls/dialogs.h"
#include "platform/db/db.h"
#include "platform/runtime/gbk.h"

std::string TextCutMessage(int bytes, const std::string& kept) {
  return "输入的文字超过了该栏的长度（" + std::to_string(bytes) + " 字节，即 " + std::to_string(bytes / 2) +
         " 个汉字），多出的部分没有存入。存入的是：" + kept;
}

void StoreTypedText(TField* field, const std::string& typed) {
  field->SetAsString(typed);
  if (field->DataType != ftString || field->Size <= 0) return;
  const std::string gbk = Utf8ToGbk(typed);
  // Length counts GBK bytes, not UTF-8: a 10-byte field takes five two-byte characters.
  if (gbk.size() <= size_t(field->Size)) return;
  ShowMessage(TextCutMessage(field->Size, GbkToUtf8(GbkTruncate(gbk, size_t(field->Size)))));
}
