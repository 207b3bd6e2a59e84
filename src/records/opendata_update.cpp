// 文本批量入库 without 清空: the plan (importlines.h), its stops and
// questions, each line written (linewrite.h), then the tally.
// Records no line reaches stay as they are; none is deleted. A line from
// 从库导出 writes only the cells the clerk changed since, onto its record
// only while that record holds what it held then; a line whose record
// changed is named with what changed.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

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
// off. Cells that may have moved, been reordered or emptied are the
// user's choice, shown for a few lines what would be written onto whom
// and how much it changes; 否 (the default, and Escape) writes nothing.
bool ColumnsLineUp(const TImportPlan& plan, const TMemoColumns& columns, const TExportedLines& exported,
                   const std::vector<TRecordTexts>& now, const std::function<std::string(int)>& title) {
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
  std::string why;
  for (const TColumnOff& off : plan.OffColumns) {
    const std::string column = "“" + title(off.Column) + "”栏";
    const std::string line = off.Line ? "第" + std::to_string(*off.Line + 1) + "行起" : "";
    if (off.Kind == TOffKind::Emptied)
      why += column + "已被清空，入库会清空各条记录的这一项。";
    else if (off.Kind == TOffKind::Reordered)
      why += column + line + "各格还是从库导出时的那些，只是次序变了：可能整栏倒过来或几格互换了。";
    else if (off.By > 1)
      why += column + line + "各格和从库导出时错开了" + std::to_string(off.By) + "行：可能有" +
             std::to_string(off.By) + "格被插入（例如贴入了新加各行的内容），也可能只是几格改了内容。";
    else
      why += column + line + "有一格和从库导出时错开了一行：可能有一格被插入或删除，也可能只是几格改了内容。";
  }
  const std::vector<TCellWrite> writes = PlannedWrites(plan, columns, exported, now);
  std::set<size_t> records;
  std::set<int> fields;
  for (const TCellWrite& write : writes) records.insert(write.Line), fields.insert(write.Column);
  constexpr size_t kShown = 6;
  std::string shown;
  size_t listed = 0;
  for (const TCellWrite& write : writes) {
    const bool asked = std::any_of(plan.OffColumns.begin(), plan.OffColumns.end(),
                                   [&write](const TColumnOff& off) { return off.Column == write.Column; });
    if (!asked || listed++ >= kShown) continue;
    shown += "\n" + WriteCalled(write, now, title);
  }
  if (listed > kShown) shown += "\n……";
  return Application->MessageBox(why + "\n按各行现在的位置入库，会改动 " + std::to_string(records.size()) + " 条记录的 " +
                                     std::to_string(fields.size()) + " 栏，例如：" + shown +
                                     "\n要这样写入吗？选“否”则停止，数据库没有改动。",
                                 "各栏对不上", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_ESCAPEASNO) == IDYES;
}

// Lines without record keys that do not line up with the table: nothing
// is written, the first such line named.
void SayPlaceOff(const TPlaceOff& off, const std::vector<TRecordTexts>& now,
                 const std::function<std::string(int)>& title) {
  const size_t first = std::min(off.Line, off.Place);
  ShowMessage("从第" + std::to_string(first + 1) + "行起，各行对不上数据表中的记录：" + title(off.Column) + "“" +
              off.Text + "”在第" + std::to_string(off.Line + 1) + "行，在数据表中却是" +
              RecordCalled(off.Place, now[off.Place].Cells[0]) +
              "的。按位置写入会把各行写到别人的记录上。数据库没有改动。\n"
              "这些行没有记下它们来自哪条记录（手工输入、较早版本保存或较早格式的备注列文件），只能按位置写入："
              "请先从库导出，把修改照着填入后再入库。");
}

// Lines without record keys that would land on records plainly not their
// students' (or be added after the last one): the user sees which lines
// go onto whom; 否, the default, writes nothing.
bool NotTheirsAccepted(const TImportPlan& plan, const TMemoColumns& columns, const std::vector<TRecordTexts>& now,
                       const std::function<std::string(int)>& title) {
  if (plan.NotTheirs.empty()) return true;
  return AskAboutListed("各行对不上数据表中的记录", "文件中的各行没有记下来自哪条记录，只能按位置写入。",
                        "下面各行会写到姓名或编号不同的记录上，或新加为记录：", NotTheirItems(plan, columns, now, title),
                        "要按位置写入吗？选“否”则停止，数据库没有改动。");
}

}  // namespace

// Whether the plan may be written: its stops said, its questions answered.
bool TOpenDataForm::PlanAccepted(const TImportPlan& plan, const TMemoColumns& columns,
                                 const std::vector<TRecordTexts>& now) {
  const auto title = [this](int c) { return ColumnTitle(c); };
  if (plan.PlaceOff) {
    SayPlaceOff(*plan.PlaceOff, now, title);
    return false;
  }
  if (plan.Shifted.first >= 0) {
    const size_t line = size_t(plan.Shifted.first), from = size_t(plan.Shifted.second);
    ShowMessage("第" + std::to_string(line + 1) + "行现在是从库导出时第" + std::to_string(from + 1) +
                "行的内容：各栏中有整行被删除或插入，各行已对不上原来的记录。数据库没有改动。\n"
                "请重新从库导出后再修改；要删除记录，请在数据库中删除。");
    return false;
  }
  return ColumnsLineUp(plan, WrittenColumns(columns, plan), ExportedLines, now, title) &&
         NotTheirsAccepted(plan, columns, now, title) && MovedLinesAccepted(plan, columns, LastRead, now);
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
    plan = PlanUpdate(columns, ExportedLines, LastRead, table->FileName(), now,
                      LinesFromFile ? TLinesFrom::File : TLinesFrom::Window);
  }
  if (!PlanAccepted(plan, columns, now)) return;
  const TMemoColumns cells = WrittenColumns(columns, plan);

  // The whole write is one batch: the stock table is offered for moving
  // once, and a refusal leaves its files as they were.
  TTableBatch batch;
  if (!batch.Ok()) return;
  const size_t lines = plan.Targets.size();
  ProgressBar1->SetMax(int(lines));
  TControlsPause paused(table);
  TNamingByColumns naming(table, title);
  TImportTally tally;
  tally.Renumbered = plan.Renumbered;
  tally.Refilled = plan.Refilled;
  TLineWriter writer(table, cells, ExportedLines, title, tally);
  std::vector<TRecordTexts> origins(lines);  // what each line came from once written
  TProgressWindow progress("文本批量入库", int(lines));
  size_t written = 0;
  try {
    for (size_t i = 0; i < lines && progress.Step(int(i)); ++i) {
      if (!batch.Ok()) return;  // the guard stopped it and has said why
      written = i + 1;
      ProgressBar1->SetPosition(int(i) + 1);
      origins[i] = writer.Write(i, plan.Targets[i]);
    }
  } catch (const std::exception& e) {
    batch.EndsWith(e.what());
    throw;
  }
  // The tally counts the records written, not the lines walked: a line
  // that changed nothing stored nothing.
  const size_t stored = tally.Updated + tally.Appended;
  if (!batch.Ok() || !SettleImport(table, batch, progress, stored, lines)) return;
  // The lines written came from their records now; the rest as before.
  TExportedLines next{table->FileName(), table->PhysicalRecordCount(), {}};
  next.Lines.assign(origins.begin(), origins.begin() + ptrdiff_t(written));
  for (size_t i = written; i < plan.ExportedCount; ++i) next.Lines.push_back(ExportedLines.Lines[i]);
  ExportedLines = std::move(next);
  LinesFromFile = false;
  LastRead = {table->FileName(), table->VisiblePhysicalRecNos()};
  SayImportEnd(progress, progress.Stopped() ? StoppedImportMessage(stored, lines, false) : UpdateDoneMessage(tally));
}
