// 文本批量入库 without 清空: the plan (importlines.h), its stops and
// questions, each line written (linewrite.h), then the tally.
// Records no line reaches stay as they are; none is deleted. A line from
// 从库导出 writes only the cells the clerk changed since, and a cell another
// program changed too is the user's choice, as at a post.
#include <algorithm>
#include <functional>
#include <map>

#include "designer/mainshared.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/progress.h"
#include "platform/controls/questionescape.h"
#include "platform/runtime/sysutils.h"
#include "records/dbpicsu.h"
#include "records/linewrite.h"
#include "records/listquestion.h"
#include "records/opendata.h"
#include "records/tableguard.h"
#include "records/textimport.h"

namespace {

const char kBothChanged[] = "记录已被另一个程序修改";

// The post's question names a field as this window titles its column.
class TNamingByColumns {
 public:
  TNamingByColumns(TTable* table, std::function<std::string(int)> title)
      : table_(table), old_(table->GetFieldNaming()) {
    table->SetFieldNaming([this, title](const std::string& field) {
      for (int c = 0; c < kMemoColumns; ++c)
        if (SameText(field, TextFieldName(c))) return title(c);
      return old_ ? old_(field) : std::string();
    });
  }
  ~TNamingByColumns() { table_->SetFieldNaming(old_); }

 private:
  TTable* table_;
  TTable::TFieldNaming old_;
};

// Lines not from 从库导出 land elsewhere than when the window last read
// the table: the user sees where and may stop before anything is written.
bool MovedLinesAccepted(const TImportPlan& plan, const TMemoColumns& columns, const TTableRead& lastRead,
                        const std::vector<TRecordTexts>& now) {
  if (plan.Moved.empty()) return true;
  const std::string summary = "数据表在本窗口上次读取之后有记录被删除或新加：上次有 " +
                              std::to_string(lastRead.RecNos.size()) + " 条记录，现在有 " +
                              std::to_string(now.size()) + " 条。";
  return AskAboutListed("数据表已有变动", summary, "下面各行现在写入的记录和上次读取时不同：",
                        MovedLineItems(plan, columns, lastRead, now),
                        "要按现在的记录写入吗？选“否”则停止，数据库没有改动。");
}

// A column named for the user, with the line it goes off at where known,
// else its length beside the export's.
std::string ColumnOffCalled(const TColumnOff& off, size_t exported, const std::function<std::string(int)>& title) {
  std::string where = "“" + title(off.Column) + "”栏";
  if (off.Line) return where + "第" + std::to_string(*off.Line + 1) + "行";
  return where + "现有 " + std::to_string(off.Lines) + " 行（从库导出时每栏 " + std::to_string(exported) + " 行）";
}

// Columns that no longer hold one line a record since the export: the
// cells below the place would land on other records. Any such column sure
// to be off stops the update with nothing written, naming every column
// off; one cell off its place in a column of the export's length may be
// two cells that traded values, which the user is asked about, 否 (the
// default) writing nothing.
bool ColumnsLineUp(const TImportPlan& plan, const std::function<std::string(int)>& title) {
  if (plan.OffColumns.empty()) return true;
  std::vector<std::string> sure, traded;
  for (const TColumnOff& off : plan.OffColumns)
    (off.Sure ? sure : traded).push_back(ColumnOffCalled(off, plan.ExportedCount, title));
  const auto joined = [](const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : "、") + item;
    return text;
  };
  const std::string these = plan.OffColumns.size() > 1 ? "这些栏" : "这一栏";
  if (!sure.empty()) {
    const bool lines = std::all_of(plan.OffColumns.begin(), plan.OffColumns.end(),
                                   [](const TColumnOff& off) { return !off.Sure || off.Line; });
    std::string text = lines ? joined(sure) + "有一格被插入或删除：从这一行起，" + these + "的各格已对不上从库导出时的记录。"
                             : joined(sure) + "：" + these + "有格被插入或删除，各格已对不上从库导出时的记录。";
    if (!traded.empty()) text += "另外" + joined(traded) + "起有一格和从库导出时错开了一行。";
    ShowMessage(text + "数据库没有改动。\n请把" + these + "改回与其他栏一行对一行，或重新从库导出后再修改。");
    return false;
  }
  return Application->MessageBox(joined(traded) + "起有一格和从库导出时错开了一行：可能有一格被插入或删除，"
                                                   "也可能只是两格互换了内容。\n要按各行现在的位置写入吗？选“否”则停止，数据库没有改动。",
                                 "各栏对不上", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_ESCAPEASNO) == IDYES;
}

// Many cells both desks changed: one question for all of them. True keeps
// this window's values.
bool AllMine(const TImportPlan& plan, const std::vector<TRecordTexts>& now,
             const std::function<std::string(int)>& title) {
  std::vector<std::string> items;
  for (const TCellConflict& conflict : plan.Conflicts)
    items.push_back(RecordCalled(conflict.Place, now[conflict.Place].Cells[0]) + "的字段" + title(conflict.Column) +
                    "：另一个程序改为“" + conflict.Stored + "”，这里改为“" + conflict.Mine + "”");
  return AskAboutListed(kBothChanged,
                        "从库导出之后，另一个程序改了下面 " + std::to_string(items.size()) + " 处，这里也改了它们。",
                        "每一处：记录、字段、另一个程序存入的值、这里的值。", items,
                        "要全部用这里的值替换另一个程序存入的值吗？选“否”则全部保留另一个程序存入的值。");
}

}  // namespace

// Whether the plan may be written: its stops said, its questions answered.
bool TOpenDataForm::PlanAccepted(const TImportPlan& plan, const TMemoColumns& columns,
                                 const std::vector<TRecordTexts>& now) {
  const auto title = [this](int c) { return ColumnTitle(c); };
  if (plan.Renumbered) {
    ShowMessage(
        "数据表在从库导出之后被整理过（删除的记录被清除，或整个表被清空后重新填写），原来的记录号已对不上各行，"
        "无法把各行写回原来的记录。数据库没有改动。\n请重新从库导出，改好后再入库。");
    return false;
  }
  if (plan.Shifted.first >= 0) {
    const size_t line = size_t(plan.Shifted.first), from = size_t(plan.Shifted.second);
    ShowMessage("第" + std::to_string(line + 1) + "行现在是从库导出时第" + std::to_string(from + 1) +
                "行的内容：各栏中有整行被删除或插入，各行已对不上原来的记录。数据库没有改动。\n"
                "请重新从库导出后再修改；要删除记录，请在数据库中删除。");
    return false;
  }
  return ColumnsLineUp(plan, title) && MovedLinesAccepted(plan, columns, LastRead, now);
}

void TOpenDataForm::UpdateTable(const TMemoColumns& columns) {
  TTable* table = FormPicEdit->Table1;
  if (!table->GetActive()) table->Open();
  const auto title = [this](int c) { return ColumnTitle(c); };
  TImportPlan plan;
  std::vector<TRecordTexts> now;
  {
    TControlsPause paused(table);
    // The records as stored now: others may have deleted or added some.
    table->Refresh();
    now = ReadRecordTexts(table);
    table->First();
    // Lines this window took from another table before that one was left
    // came from no record of this one.
    if (!LinesFromFile && ExportedLines.Table != table->FileName()) ExportedLines = {};
    plan = PlanUpdate(columns, ExportedLines, LastRead, table->FileName(), now);
  }
  if (!PlanAccepted(plan, columns, now)) return;
  TLineWriter::TDecided mine;
  if (plan.Conflicts.size() > 1) {
    const bool keepMine = AllMine(plan, now, title);
    for (const TCellConflict& conflict : plan.Conflicts) mine[{conflict.Line, conflict.Column}] = keepMine;
  }

  // The whole write is one batch: the stock table is offered for moving
  // once, and a refusal leaves its files as they were.
  TTableBatch batch;
  if (!batch.Ok()) return;
  const size_t lines = plan.Targets.size();
  ProgressBar1->SetMax(int(lines));
  TControlsPause paused(table);
  TNamingByColumns naming(table, title);
  TImportTally tally;
  TLineWriter writer(table, columns, ExportedLines, mine, title, tally);
  std::vector<TRecordTexts> origins(lines);  // what each line came from once written
  TProgressWindow progress("文本批量入库", int(lines));
  size_t written = 0;
  for (size_t i = 0; i < lines && progress.Step(int(i)); ++i) {
    if (!batch.Ok()) return;  // the guard stopped it and has said why
    written = i + 1;
    ProgressBar1->SetPosition(int(i) + 1);
    origins[i] = writer.Write(i, plan.Targets[i]);
  }
  if (!batch.Ok() || !SettleImport(table, batch, progress, written, lines)) return;
  // The lines written came from their records now; the rest as before.
  TExportedLines next{table->FileName(), table->PhysicalRecordCount(), {}};
  next.Lines.assign(origins.begin(), origins.begin() + ptrdiff_t(written));
  for (size_t i = written; i < plan.ExportedCount; ++i) next.Lines.push_back(ExportedLines.Lines[i]);
  ExportedLines = std::move(next);
  LinesFromFile = false;
  LastRead = {table->FileName(), table->VisiblePhysicalRecNos()};
  SayImportEnd(progress, progress.Stopped() ? StoppedImportMessage(written, lines, false) : UpdateDoneMessage(tally));
}
