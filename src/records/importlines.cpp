#include "records/importlines.h"

#include <algorithm>
#include <map>

#include "records/exportedrecords.h"


namespace {

std::string Joined(const TLineCells& cells) {
  std::string key;
  for (const std::string& cell : cells) key += TrimmedCell(cell) + '\x1f';
  return key;
}

bool SameCells(const TLineCells& a, const TLineCells& b) { return Joined(a) == Joined(b); }

// Numbers name other records than at the export when a record is no longer
// the exported one but holds what told apart another exported line of
// another number: the file was packed, or emptied and refilled in another
// order. (A line whose number alone was edited to another's names that
// other line's own record: the line is not written, the rest are.)
bool Renumbered(const TExportedLines& exported, const TExportedIdentity& identity,
                const std::map<int64_t, const TRecordTexts*>& byNumber) {
  for (size_t i = 0; i < exported.Lines.size(); ++i) {
    const int64_t number = exported.Lines[i].RecNo;
    const auto now = byNumber.find(number);
    if (now == byNumber.end() || identity.Is(i, *now->second)) continue;
    const size_t other = identity.OtherLine(i, *now->second);
    if (other != TExportedIdentity::kNone && exported.Lines[other].RecNo != number) return true;
  }
  return false;
}

// The first exported line that now holds, in every column, exactly what
// another exported line held: whole lines moved up or down.
std::pair<long, long> Shifted(const TMemoColumns& columns, const TExportedLines& exported) {
  std::map<std::string, size_t> lineOf;
  for (size_t j = 0; j < exported.Lines.size(); ++j) lineOf.emplace(Joined(exported.Lines[j].Cells), j);
  for (size_t i = 0; i < exported.Lines.size() && i < columns[0].size(); ++i) {
    TLineCells cells;
    bool whole = true;
    for (int c = 0; c < kMemoColumns && whole; ++c) {
      whole = i < columns[size_t(c)].size();
      if (whole) cells[size_t(c)] = columns[size_t(c)][i];
    }
    if (!whole || SameCells(cells, exported.Lines[i].Cells)) continue;
    const auto other = lineOf.find(Joined(cells));
    if (other != lineOf.end() && other->second != i) return {long(i), long(other->second)};
  }
  return {-1, -1};
}

// Whether the clerk changed any cell of exported line `line`.
bool LineChanged(const TMemoColumns& columns, size_t line, const TRecordTexts& origin) {
  for (int c = 0; c < kMemoColumns; ++c)
    if (line < columns[size_t(c)].size() && !SameCell(columns[size_t(c)][line], origin.Cells[size_t(c)])) return true;
  return false;
}

}  // namespace

bool SameCell(const std::string& a, const std::string& b) { return TrimmedCell(a) == TrimmedCell(b); }

bool TImportPlan::Stopped() const {
  return Renumbered || Shifted.first >= 0 ||
         std::any_of(OffColumns.begin(), OffColumns.end(), [](const TColumnOff& off) { return off.Sure; });
}

std::string Listed(const std::vector<std::string>& items) {
  constexpr size_t kShown = 10;
  std::string text;
  for (size_t i = 0; i < items.size() && i < kShown; ++i) text += (i ? "、" : "") + items[i];
  if (items.size() > kShown) text += "等 " + std::to_string(items.size()) + " 处";
  return text;
}

std::string RecordCalled(size_t place, const std::string& firstText) {
  const std::string name = TrimmedCell(firstText);
  return "第" + std::to_string(place + 1) + "条记录" + (name.empty() ? "" : "（" + name + "）");
}

std::string LineCalled(size_t line, const std::string& firstText) {
  const std::string name = TrimmedCell(firstText);
  return "第" + std::to_string(line + 1) + "行" + (name.empty() ? "" : "（" + name + "）");
}

TImportPlan PlanUpdate(const TMemoColumns& columns, const TExportedLines& exported, const TTableRead& lastRead,
                       const std::string& table, const std::vector<TRecordTexts>& now) {
  TImportPlan plan;
  std::map<int64_t, const TRecordTexts*> byNumber;
  std::map<int64_t, size_t> placeOf;
  for (size_t i = 0; i < now.size(); ++i) {
    byNumber[now[i].RecNo] = &now[i];
    placeOf[now[i].RecNo] = i;
  }
  const size_t exportedLines = exported.Lines.size();
  plan.ExportedCount = exportedLines;
  const TExportedIdentity identity(exported);
  if (exportedLines > 0) {
    plan.Renumbered = Renumbered(exported, identity, byNumber);
    if (!plan.Renumbered) plan.Shifted = Shifted(columns, exported);
    if (plan.Renumbered || plan.Shifted.first >= 0) return plan;
    plan.OffColumns = ColumnsOff(columns, exported, identity);
    if (plan.Stopped()) return plan;
  }
  const bool readBefore = !lastRead.Table.empty() && lastRead.Table == table;
  const size_t lines = exportedLines > 0 ? ColumnLines(columns, exportedLines)[0] : columns[0].size();
  plan.Targets.resize(lines);
  for (size_t i = 0; i < lines; ++i) {
    TLineTarget& target = plan.Targets[i];
    if (i < exportedLines) {
      const TRecordTexts& origin = exported.Lines[i];
      target.Exported = true;
      target.RecNo = origin.RecNo;
      const auto record = byNumber.find(origin.RecNo);
      if (record == byNumber.end()) {
        target.Goes = TLineGoes::Gone;
        continue;
      }
      const bool changed = LineChanged(columns, i, origin);
      target.Goes = !changed || identity.Is(i, *record->second) ? TLineGoes::Update : TLineGoes::Replaced;
      if (target.Goes == TLineGoes::Replaced) continue;
      for (int c = 0; c < kMemoColumns; ++c) {
        const std::vector<std::string>& column = columns[size_t(c)];
        if (i >= column.size()) continue;
        const std::string& mine = column[i];
        const std::string& seen = origin.Cells[size_t(c)];
        const std::string& stored = record->second->Cells[size_t(c)];
        if (!SameCell(mine, seen) && !SameCell(stored, seen) && !SameCell(stored, mine))
          plan.Conflicts.push_back({i, c, placeOf[origin.RecNo], TrimmedCell(stored), TrimmedCell(mine)});
      }
      continue;
    }
    // Line i takes the i-th record as the table holds them now; below the
    // exported lines it is a new record, whatever another desk appended.
    if (i < now.size() && exportedLines == 0) {
      target.Goes = TLineGoes::Update;
      target.RecNo = now[i].RecNo;
    }
    const int64_t before = readBefore && i < lastRead.RecNos.size() ? lastRead.RecNos[i] : 0;
    if (readBefore && before != target.RecNo) plan.Moved.push_back(i);
  }
  return plan;
}

std::vector<std::string> MovedLineItems(const TImportPlan& plan, const TMemoColumns& columns,
                                        const TTableRead& lastRead, const std::vector<TRecordTexts>& now) {
  std::map<int64_t, size_t> placeOf;
  for (size_t i = 0; i < now.size(); ++i) placeOf[now[i].RecNo] = i;
  std::vector<std::string> items;
  for (const size_t line : plan.Moved) {
    const TLineTarget& target = plan.Targets[line];
    std::string item = LineCalled(line, columns[0][line]) + "：现在";
    if (target.Goes == TLineGoes::Update) {
      const size_t place = placeOf.at(target.RecNo);
      item += "写入" + RecordCalled(place, now[place].Cells[0]);
    } else {
      item += "新加为一条记录";
    }
    item += "，上次读取时";
    const int64_t before = line < lastRead.RecNos.size() ? lastRead.RecNos[line] : 0;
    const auto was = placeOf.find(before);
    if (before == 0)
      item += "是新加的记录";
    else if (was == placeOf.end())
      item += "是一条现已删除的记录";
    else
      item += "是现在的" + RecordCalled(was->second, now[was->second].Cells[0]);
    items.push_back(item);
  }
  return items;
}

std::string UpdateDoneMessage(const TImportTally& tally) {
  std::string text = "入库完毕：更新了 " + std::to_string(tally.Updated) + " 条记录，新加了 " +
                     std::to_string(tally.Appended) + " 条，" + std::to_string(tally.Unchanged) + " 条没有改动；" +
                     std::to_string(tally.Gone.size()) + " 行没有写入，它们的记录已被删除；" +
                     std::to_string(tally.Kept.size()) + " 处保留了另一个程序改过的值。";
  if (!tally.Gone.empty()) text += "\n没有写入的行：" + Listed(tally.Gone) + "。";
  if (!tally.Kept.empty()) text += "\n保留了另一个程序的值：" + Listed(tally.Kept) + "。";
  if (!tally.Replaced.empty())
    text += "\n另有 " + std::to_string(tally.Replaced.size()) +
            " 行没有写入：它们的记录已不是从库导出时的那一条（从库导出时只有这个人有的值，如姓名、编号，记录里大多已不同，"
            "可能另一个程序清空或整理后重新填写了数据表）：" + Listed(tally.Replaced) + "。";
  return text;
}
