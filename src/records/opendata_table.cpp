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

namespace {

std::string FieldName(int column) { return std::string(4, char('A' + column)); }

// What a stopped import says the table holds: after 清空 only the records
// written (the old ones are gone), else those and the untouched rest.
std::string StoppedImportMessage(size_t written, size_t lines, bool emptied) {
  const std::string count = "已停止：已入库 " + std::to_string(written) + " 条（共 " + std::to_string(lines) + " 条）";
  if (emptied) return count + "。旧记录已清空，数据库现在只有这 " + std::to_string(written) + " 条记录。";
  return count + "，其余记录没有改动。";
}

}  // namespace

void TOpenDataForm::ToolButton2Click(TObject*) {
  TTable* table = FormPicEdit->Table1;
  if (!table->GetActive()) table->Open();
  TControlsPause paused(table);
  table->Edit();
  table->First();
  TMemoColumns columns;
  std::array<TField*, kMemoColumns> fields{};
  for (int c = 0; c < kMemoColumns; ++c) fields[size_t(c)] = table->FieldByName(FieldName(c));
  for (; !table->Eof(); table->Next())
    for (int c = 0; c < kMemoColumns; ++c) {
      const TField* field = fields[size_t(c)];
      // One line per record in every column, so lines stay with their record.
      columns[size_t(c)].push_back(field->IsNull() ? " " : field->GetAsString());
    }
  SetColumns(columns);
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
  TTable* table = FormPicEdit->Table1;
  if (!table->GetActive()) table->Open();
  // The whole write is one batch: the stock table is offered for moving
  // once, and a refusal leaves its files as they were.
  TTableBatch batch;
  if (!batch.Ok()) return;
  ProgressBar1->SetMax(int(lines));
  if (emptyFirst) {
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
  }
  // Paused only now: controls must see the table close and open again.
  TControlsPause paused(table);
  // Line i goes into record i as the table holds them now: records another
  // program deleted or added since this one last read them count as they are.
  table->Refresh();
  table->Edit();
  table->First();
  std::array<TField*, kMemoColumns> fields{};
  for (int c = 0; c < kMemoColumns; ++c) fields[size_t(c)] = table->FieldByName(FieldName(c));
  TProgressWindow progress("文本批量入库", int(lines));
  size_t written = 0;
  try {
    for (size_t i = 0; i < lines && progress.Step(int(i)); ++i) {
      if (!batch.Ok()) return;  // the guard stopped it and has said why
      if (emptyFirst) {
        table->Append();
      } else {
        table->Edit();
        if (int(i) >= table->RecordCount()) table->Append();
      }
      for (int c = 0; c < kMemoColumns; ++c) {
        const std::vector<std::string>& column = columns[size_t(c)];
        // A shorter column leaves the field as it is when updating.
        if (i < column.size())
          fields[size_t(c)]->SetAsString(column[i]);
        else if (emptyFirst)
          fields[size_t(c)]->SetAsString("");
      }
      table->Next();
      ProgressBar1->SetPosition(int(i) + 1);
      written = i + 1;
    }
  } catch (const ERecordDeleted& e) {
    // Another program deleted the record the next line was for: the lines
    // after it would land one record off, so the import stops there.
    // What earlier groups did not store is told first, and counted.
    const int64_t notStored = batch.Settle();
    progress.Finish(e.Message + "\n" +
                    (notStored > 0 ? NotStoredImportMessage(written, lines, notStored)
                                   : StoppedImportMessage(written, lines, emptyFirst)));
    return;
  }
  if (!batch.Ok()) return;
  // Stopped, the records after the last one written stay as they were.
  if (!emptyFirst && !progress.Stopped())
    while (table->RecordCount() > int(lines)) table->Delete();
  if (!progress.Stopped()) progress.Step(int(lines));
  table->Edit();
  table->First();
  const int64_t notStored = batch.Settle();
  if (notStored > 0) {
    table->Refresh();  // without the records that were not added
    progress.Finish(NotStoredImportMessage(written, lines, notStored));
    return;
  }
  progress.Finish(progress.Stopped() ? StoppedImportMessage(written, lines, emptyFirst)
                                     : "入库完毕，共 " + std::to_string(lines) + " 条记录。");
}
