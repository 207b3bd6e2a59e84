// 文本批量入库 without 清空: each line goes into its record (importlines.h).
// Records no line reaches stay as they are; none is deleted. A line from
// 从库导出 writes only the cells the clerk changed since, and a cell another
// program changed too is the user's choice, as at a post.
#include <functional>
#include <map>

#include "designer/mainshared.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/progress.h"
#include "platform/controls/questionescape.h"
#include "platform/runtime/sysutils.h"
#include "records/dbpicsu.h"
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

// A cell inserted into or removed from one column since the export: the
// cells below it would land on other records. Sure: stopped with nothing
// written; one cell off its place may be two cells that traded values,
// which the user is asked about, 否 (the default) writing nothing.
bool ColumnsLineUp(const TImportPlan& plan, const std::function<std::string(int)>& title) {
  const auto& shift = plan.ShiftedCell;
  if (shift.Column < 0) return true;
  const std::string where = "“" + title(shift.Column) + "”栏第" + std::to_string(shift.Line + 1) + "行";
  if (shift.Sure) {
    ShowMessage(where + "有一格被插入或删除：从这一行起，这一栏的各格已对不上从库导出时的记录。数据库没有改动。\n"
                        "请把这一栏改回与其他栏一行对一行，或重新从库导出后再修改。");
    return false;
  }
  return Application->MessageBox(where + "起有一格和从库导出时错开了一行：可能有一格被插入或删除，"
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

void TOpenDataForm::UpdateTable(const TMemoColumns& columns) {
  const size_t lines = columns[0].size();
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
    plan = PlanUpdate(columns, ExportedLines, LastRead, table->FileName(), table->PhysicalRecordCount(), now);
  }
  if (plan.Renumbered) {
    ShowMessage(
        "数据表在从库导出之后被整理过（删除的记录被清除，或整个表被清空），原来的记录号已对不上各行，"
        "无法把各行写回原来的记录。数据库没有改动。\n请重新从库导出，改好后再入库。");
    return;
  }
  if (plan.Shifted.first >= 0) {
    const size_t line = size_t(plan.Shifted.first), from = size_t(plan.Shifted.second);
    ShowMessage("第" + std::to_string(line + 1) + "行现在是从库导出时第" + std::to_string(from + 1) +
                "行的内容：各栏中有整行被删除或插入，各行已对不上原来的记录。数据库没有改动。\n"
                "请重新从库导出后再修改；要删除记录，请在数据库中删除。");
    return;
  }
  if (!ColumnsLineUp(plan, title)) return;
  if (!MovedLinesAccepted(plan, columns, LastRead, now)) return;
  // Cells decided for all at once; the others the post asks about itself.
  std::map<std::pair<size_t, int>, bool> mine;
  if (plan.Conflicts.size() > 1) {
    const bool keepMine = AllMine(plan, now, title);
    for (const TCellConflict& conflict : plan.Conflicts) mine[{conflict.Line, conflict.Column}] = keepMine;
  }

  // The whole write is one batch: the stock table is offered for moving
  // once, and a refusal leaves its files as they were.
  TTableBatch batch;
  if (!batch.Ok()) return;
  ProgressBar1->SetMax(int(lines));
  TControlsPause paused(table);
  TNamingByColumns naming(table, title);
  std::array<TField*, kMemoColumns> fields{};
  for (int c = 0; c < kMemoColumns; ++c) fields[size_t(c)] = table->FieldByName(TextFieldName(c));
  size_t exportedLines = 0;  // the lines from 从库导出 come first
  while (exportedLines < lines && plan.Targets[exportedLines].Exported) ++exportedLines;
  std::vector<TRecordTexts> origins(lines);  // what each line came from once written
  TImportTally tally;
  TProgressWindow progress("文本批量入库", int(lines));
  size_t written = 0;
  const auto recordNow = [&] {
    TRecordTexts record{table->PhysicalRecNo(), {}};
    for (int c = 0; c < kMemoColumns; ++c) record.Cells[size_t(c)] = ExportedText(fields[size_t(c)]);
    return record;
  };
  const auto gone = [&](size_t i) {
    tally.Gone.push_back(LineCalled(i, i < exportedLines ? ExportedLines.Lines[i].Cells[0] : columns[0][i]));
    origins[i] = i < exportedLines ? ExportedLines.Lines[i] : TRecordTexts{plan.Targets[i].RecNo, {}};
  };
  for (size_t i = 0; i < lines && progress.Step(int(i)); ++i) {
    if (!batch.Ok()) return;  // the guard stopped it and has said why
    const TLineTarget& target = plan.Targets[i];
    written = i + 1;
    ProgressBar1->SetPosition(int(i) + 1);
    if (target.Goes == TLineGoes::Append) {
      table->Append();
      for (int c = 0; c < kMemoColumns; ++c)
        if (i < columns[size_t(c)].size()) fields[size_t(c)]->SetAsString(columns[size_t(c)][i]);
      table->Post();
      ++tally.Appended;
      origins[i] = recordNow();
      continue;
    }
    if (target.Goes == TLineGoes::Replaced) {
      tally.Replaced.push_back(LineCalled(i, ExportedLines.Lines[i].Cells[0]));
      origins[i] = ExportedLines.Lines[i];
      continue;
    }
    if (target.Goes == TLineGoes::Gone || !table->GotoPhysicalRecNo(target.RecNo)) {
      gone(i);
      continue;
    }
    try {
      table->Edit();
    } catch (const ERecordDeleted&) {
      gone(i);
      continue;
    }
    TRecordTexts origin = target.Exported ? ExportedLines.Lines[i] : TRecordTexts{};
    std::vector<std::pair<int, std::string>> set;  // column, its value as the field holds it
    bool keptStored = false;  // a cell of the line gave way to another program's value
    for (int c = 0; c < kMemoColumns; ++c) {
      const std::vector<std::string>& column = columns[size_t(c)];
      if (i >= column.size()) continue;
      TField* field = fields[size_t(c)];
      if (target.Exported) {
        const std::string& seen = origin.Cells[size_t(c)];
        if (SameCell(column[i], seen)) continue;  // the clerk left it: the stored value stays
        const auto decided = mine.find({i, c});
        if (decided != mine.end() && !decided->second) {
          tally.Kept.push_back(RecordCalled(size_t(table->GetRecNo() - 1), ExportedText(fields[0])) + "的" +
                               ColumnTitle(c));
          keptStored = true;
          continue;
        }
        // Compared at the post with what the clerk was shown at the export.
        if (decided == mine.end()) table->SetShownText(*field, seen);
      } else if (SameCell(ExportedText(field), column[i])) {
        continue;
      }
      field->SetAsString(column[i]);
      set.emplace_back(c, field->GetAsString());
    }
    if (set.empty()) {
      table->Cancel();
      if (!keptStored) ++tally.Unchanged;
      origins[i] = target.Exported ? origin : recordNow();
      continue;
    }
    try {
      table->Post();
    } catch (const ERecordDeleted&) {
      gone(i);
      continue;
    }
    const TRecordTexts stored = recordNow();
    bool changed = false;
    for (const auto& [c, value] : set) {
      if (fields[size_t(c)]->GetAsString() == value) {
        changed = true;
        origin.Cells[size_t(c)] = stored.Cells[size_t(c)];
      } else {
        // 否 at the post's question: the other program's value stays, and
        // the cell still differs from what was exported.
        tally.Kept.push_back(RecordCalled(size_t(table->GetRecNo() - 1), ExportedText(fields[0])) + "的" +
                             ColumnTitle(c));
      }
    }
    if (changed) ++tally.Updated;
    origins[i] = target.Exported ? TRecordTexts{target.RecNo, origin.Cells} : stored;
  }
  if (!batch.Ok() || !SettleImport(table, batch, progress, written, lines)) return;
  // The lines written came from their records now; the rest as before.
  TExportedLines next{table->FileName(), table->PhysicalRecordCount(), {}};
  next.Lines.assign(origins.begin(), origins.begin() + ptrdiff_t(written));
  for (size_t i = written; i < exportedLines; ++i) next.Lines.push_back(ExportedLines.Lines[i]);
  ExportedLines = std::move(next);
  LastRead = {table->FileName(), table->VisiblePhysicalRecNos()};
  SayImportEnd(progress, progress.Stopped() ? StoppedImportMessage(written, lines, false) : UpdateDoneMessage(tally));
}
