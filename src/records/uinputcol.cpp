/*
 * Holds staged lines in an editable memo, can rewrite amount lines as Chinese capital amounts, and
 * writes the lines into one field of the card-holder table, one line per record. SpeedButton5Click
 * rewrites the memo in place and prefixes a mark to each line it cannot convert, so later presses
 * skip those lines. WriteStagedColumn asks for confirmation and then hands the memo's lines to
 * WriteLines. WriteLines runs them as one guarded table batch with a progress window and reports
 * how many were stored.
 */
#include "records/uinputcol.h"

#include "designer/mainshared.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/progress.h"
#include "records/capitals.h"
#include "records/dbpicsu.h"
#include "records/memolines.h"
#include "records/tableguard.h"

TFormInputCol* FormInputCol = nullptr;

// These prefixes go in front of lines that failed conversion. A line starting with either is left
// alone and counted again on every later press until the user edits it.
const char* const kNotAnAmountMark = "【非数字】";
const char* const kAmountTooLargeMark = "【超出范围】";

namespace {

constexpr TColor kSkyBlue = 0xF0CAA6;

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A line that is already an amount in capitals (a second press of the
// button leaves it alone): only capital digits, units and 元角分整负.
bool IsCapitalAmount(const std::string& line) {
  static const std::string kChars = "零壹贰叁肆伍陆柒捌玖拾佰仟万亿元角分整负";
  // "壹元整" is 9 bytes in three chunks, each found in kChars. An empty line is not treated as
  // capital and goes on to conversion.
  if (line.empty() || line.size() % 3 != 0) return false;
  for (size_t i = 0; i < line.size(); i += 3) {  // each of them is 3 bytes in UTF-8
    const size_t at = kChars.find(line.substr(i, 3));
    // A match at an offset not divisible by 3 would straddle two characters, so it is refused.
    if (at == std::string::npos || at % 3 != 0) return false;
  }
  return true;
}

// Line i into the field of record i + 1, appending records past the end;
// one batch, so the stock table is offered for moving once and a refusal
// writes nothing.
void WriteLines(TTable* table, const std::string& field, const std::vector<std::string>& lines,
                TProgressBar* progress) {
  if (!table->GetActive()) table->Open();
  TTableBatch batch;
  if (!batch.Ok()) return;
  table->Edit();
  table->First();
  progress->SetMax(int(lines.size()));
  TProgressWindow counted("文本批量入库", int(lines.size()));
  size_t written = 0;
  // When Step returns false because the user stopped the window, the loop ends and the remaining
  // lines stay unwritten.
  for (size_t i = 0; i < lines.size() && counted.Step(int(i)); ++i) {
    if (!batch.Ok()) return;  // the guard stopped it and has said why
    table->Edit();
    if (int(i) >= table->RecordCount()) table->Append();
    table->FieldByName(field)->SetAsString(lines[i]);
    table->Next();
    progress->SetPosition(int(i) + 1);
    written = i + 1;
  }
  if (!batch.Ok()) return;
  if (!counted.Stopped()) counted.Step(int(lines.size()));
  // Settle returns how many records could not be stored; when that is above zero it is reported
  // instead of the success or stopped message.
  const int64_t notStored = batch.Settle();
  if (notStored > 0) {
    table->Refresh();  // without the records that were not added
    counted.Finish(NotStoredImportMessage(written, lines.size(), notStored));
    progress->SetPosition(0);
    return;
  }
  counted.Finish(counted.Stopped() ? "已停止：已入库 " + std::to_string(written) + " 条（共 " +
                                         std::to_string(lines.size()) + " 条），其余记录没有改动。"
                                   : "成功入库");
  progress->SetPosition(0);
}

}  // namespace

TFormInputCol::TFormInputCol(TComponent* owner) : TForm(owner) {
  Name = "FormInputCol";
  SetCaption("将要入库的一列数据");
  Position = poMainFormCenter;
  SetClientWidth(260);
  SetClientHeight(420);

  Memo1 = new TMemo(this);
  Memo1->Name = "Memo1";
  Memo1->SetParent(this);
  Memo1->SetBounds(8, 8, 244, 364);
  Memo1->ScrollBars = ssBoth;
  Memo1->SetColor(kSkyBlue);

  ButtonOK = new TButton(this);
  ButtonOK->Name = "ButtonOK";
  ButtonOK->SetParent(this);
  ButtonOK->SetBounds(16, 384, 90, 25);
  ButtonOK->SetCaption("入库");
  ButtonOK->ModalResult = mrOk;

  SpeedButton5 = new TSpeedButton(this);
  SpeedButton5->Name = "SpeedButton5";
  SpeedButton5->SetParent(this);
  SpeedButton5->SetBounds(140, 384, 100, 25);
  SpeedButton5->SetCaption("转大写金额");
  SpeedButton5->Flat = true;
  SpeedButton5->OnClick = [this](TObject* s) { SpeedButton5Click(s); };
}

TFormInputCol::~TFormInputCol() {
  if (FormInputCol == this) FormInputCol = nullptr;
}

void TFormInputCol::SpeedButton5Click(TObject*) {
  std::vector<std::string> lines = MemoLines(Memo1);
  int marked = 0;
  for (std::string& line : lines) {
    if (StartsWith(line, kNotAnAmountMark) || StartsWith(line, kAmountTooLargeMark)) {
      ++marked;  // marked by an earlier run and not mended yet
      continue;
    }
    if (IsCapitalAmount(line)) continue;
    std::string capitals;
    switch (AmountTextToCapitals(line, capitals)) {
      case atConverted: line = capitals; break;
      // A negative amount stays as typed and is not counted as marked.
      case atNegative: break;
      case atNotANumber: line = kNotAnAmountMark + line, ++marked; break;
      case atOutOfRange: line = kAmountTooLargeMark + line, ++marked; break;
    }
  }
  SetMemoLines(Memo1, lines);
  if (marked > 0)
    ShowMessage("有" + std::to_string(marked) + "行没有转换：" + kNotAnAmountMark + "的行不是数字，" +
                kAmountTooLargeMark + "的金额不能达到一千万亿元。请改好后再转换。");
}

void WriteStagedColumn(const std::string& field, TProgressBar* progress) {
  if (MainForm) SetCurrentDir(MainForm->AppDir + "data\\");
  TTable* table = FormPicEdit->Table1;
  if (Application->MessageBox("在批量数据入库前请检查列出的数据是否全部编辑完成！真的要批量数据入库吗？", "注意",
                              MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
    WriteLines(table, field, MemoLines(FormInputCol->Memo1), progress);
  // This runs whether or not the user confirmed, leaving an open table in edit state on its first
  // record.
  if (!table->GetActive()) return;
  table->Edit();
  table->First();
}
