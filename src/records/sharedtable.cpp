/*
 * Opens and empties a table that other programs may also be using, and asks the user to retry
 * while one of them holds it. RetryWhileTableBusy repeats a table operation until it succeeds or
 * the user cancels. OpenSharedTable and EmptySharedTable both go through it, and emptying always
 * ends by reopening the table shared.
 */
#include "records/sharedtable.h"

#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/db/dbtables.h"

bool RetryWhileTableBusy(const std::function<void()>& use, const std::string& otherwise) {
  for (;;) {
    try {
      use();
      return true;
    } catch (const ETableBusy& e) {
      const std::string question = std::string(e.what()) +
                                   "\n请在另一个程序中关闭这个数据表后点击“重试”，或点击“取消”" + otherwise + "。";
      if (Application->MessageBox(question, "数据表正被使用", MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY)
        return false;
    }
  }
}

bool OpenSharedTable(TTable* table) {
  table->SetExclusive(false);
  return RetryWhileTableBusy([table] { table->Open(); }, "暂不打开这个数据表");
}

bool EmptySharedTable(TTable* table) {
  table->Close();
  table->SetExclusive(false);
  bool emptied = false;
  try {
    // A closed table is emptied under its own exclusive open.
    emptied = RetryWhileTableBusy([table] { table->EmptyTable(); }, "不清空数据库");
  } catch (...) {
    OpenSharedTable(table);
    throw;
  }
  OpenSharedTable(table);
  return emptied;
}
