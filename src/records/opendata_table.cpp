// The text import window and the card-holder table: the columns filled
// from the records, and the records written from the columns.
#include "designer/mainshared.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/progress.h"
#include "records/dbpicsu.h"
#include "records/memolines.h"
#include "records/opendata.h"
#include "records/sharedtable.h"
#include "records/tableguard.h"
#include "records/textimport.h"

std::string TextFieldName(int column) { return std::string(4, char('A' + column)); }

std::string StoppedImportMessage(size_t written, size_t lines, bool emptied) {
  const std::string count = "已停止：已入库 " + std::to_string(written) + " 条（共 " + std::to_string(lines) + " 条）";
  if (emptied) return count + "。旧记录已清空，数据库现在只有这 " + std::to_string(written) + " 条记录。";
  return count + "，其余记录没有改动。";
}

void SayImportEnd(TProgressWindow& progress, const std::string& message) {
  progress.Finish("");
  ShowMessage(message);
}

std::vector<TRecordTexts> ReadRecordTexts(TTable* table) {
  std::array<TField*, kMemoColumns> fields{};
  for (int c = 0; c < kMemoColumns; ++c) fields[size_t(c)] = table->FieldByName(TextFieldName(c));
  std::vector<TRecordTexts> records;
  for (table->First(); !table->Eof(); table->Next()) {
    TRecordTexts& record = records.emplace_back();
    record.RecNo = table->PhysicalRecNo();
    for (int c = 0; c < kMemoColumns; ++c) record.Cells[size_t(c)] = ExportedText(fields[size_t(c)]);
  }
  return records;
}

void TOpenDataForm::ToolButton2Click(TObject*) {
  TTable* table = FormPicEdit->Table1;
  if (!table->GetActive()) table->Open();
  TControlsPause paused(table);
  // The records as stored now, so that each line knows its record.
  table->Refresh();
  const std::vector<TRecordTexts> records = ReadRecordTexts(table);
  TMemoColumns columns;
  // One line per record in every column, so lines stay with their record.
  for (const TRecordTexts& record : records)
    for (int c = 0; c < kMemoColumns; ++c) columns[size_t(c)].push_back(record.Cells[size_t(c)]);
  SetColumns(columns);
  ExportedLines = {table->FileName(), table->PhysicalRecordCount(), records};
  LinesFromFile = false;
  LastRead = {table->FileName(), table->VisiblePhysicalRecNos()};
}

void TOpenDataForm::NoteRecordsShown() {
  TTable* table = FormPicEdit ? FormPicEdit->Table1 : nullptr;
  if (table && table->GetActive()) LastRead = {table->FileName(), table->VisiblePhysicalRecNos()};
}

void TOpenDataForm::ToolButton5Click(TObject*) {
  if (MainForm) SetCurrentDir(MainForm->AppDir + "data\\");
  if (Application->MessageBox("在批量数据入库前请检查各栏目的数据是否全部编辑完成！真的要批量数据入库吗？", "注意",
                              MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  const bool emptyFirst =
      Application->MessageBox("要先清空旧的数据库吗？否则只是更新数据库,没被更新的数据仍保留 ",
                              "决定前想清楚是否需要清空旧数据", MB_YESNO | MB_ICONQUESTION) == IDYES;
  TMemoColumns columns;
  for (int c = 0; c < kMemoColumns; ++c) columns[size_t(c)] = MemoLines(Columns[size_t(c)]);
  const size_t lines = columns[0].size();
  if (!emptyFirst && lines == 0) {
    // Updating from nothing would delete every record.
    ShowMessage("第一栏没有数据，数据库没有改动！请先在各栏填入数据再入库。");
    return;
  }
  if (!emptyFirst) {
    UpdateTable(columns);
    return;
  }
  TTable* table = FormPicEdit->Table1;
  if (!table->GetActive()) table->Open();
  // The whole write is one batch: the stock table is offered for moving
  // once, and a refusal leaves its files as they were.
  TTableBatch batch;
  if (!batch.Ok()) return;
  ProgressBar1->SetMax(int(lines));
  // The table is this program's alone only while it is emptied; a refusal
  // leaves it open and shared, and nothing is imported. An emptying that
  // failed part way may have emptied the table already: the user is told
  // what it holds now.
  try {
    if (!EmptySharedTable(table) || !table->GetActive()) return;
  } catch (const EDatabaseError& e) {
    std::string message = std::string(e.what()) + "\n清空旧的数据库时出错，没有导入任何记录。";
    if (table->GetActive()) message += "数据库现在有 " + std::to_string(table->RecordCount()) + " 条记录。";
    ShowMessage(message);
    return;
  }
  batch.Reopened();
  ExportedLines = {};  // their records are gone
  // Paused only now: controls must see the table close and open again.
  TControlsPause paused(table);
  table->Edit();
  table->First();
  std::array<TField*, kMemoColumns> fields{};
  for (int c = 0; c < kMemoColumns; ++c) fields[size_t(c)] = table->FieldByName(TextFieldName(c));
  TProgressWindow progress("文本批量入库", int(lines));
  size_t written = 0;
  for (size_t i = 0; i < lines && progress.Step(int(i)); ++i) {
    if (!batch.Ok()) return;  // the guard stopped it and has said why
    table->Append();
    for (int c = 0; c < kMemoColumns; ++c) {
      const std::vector<std::string>& column = columns[size_t(c)];
      fields[size_t(c)]->SetAsString(i < column.size() ? column[i] : "");
    }
    table->Next();
    ProgressBar1->SetPosition(int(i) + 1);
    written = i + 1;
  }
  if (!batch.Ok() || !SettleImport(table, batch, progress, written, lines)) return;
  // Each line now came from its record, for an update after it.
  const std::vector<TRecordTexts> records = ReadRecordTexts(table);
  table->First();
  if (records.size() == written) ExportedLines = {table->FileName(), table->PhysicalRecordCount(), records};
  LinesFromFile = false;
  LastRead = {table->FileName(), table->VisiblePhysicalRecNos()};
  SayImportEnd(progress, progress.Stopped() ? StoppedImportMessage(written, lines, true)
                                     : "入库完毕，共 " + std::to_string(lines) + " 条记录。");
}

bool TOpenDataForm::SettleImport(TTable* table, TTableBatch& batch, TProgressWindow& progress, size_t written,
                                 size_t lines) {
  if (!progress.Stopped()) progress.Step(int(lines));
  table->Edit();
  table->First();
  const int64_t notStored = batch.Settle();
  if (notStored <= 0) return true;
  table->Refresh();    // without the records that were not added
  ExportedLines = {};  // they no longer match the records
  SayImportEnd(progress, NotStoredImportMessage(written, lines, notStored));
  return false;
}
