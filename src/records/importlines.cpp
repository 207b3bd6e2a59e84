#include "records/importlines.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "records/exportedrecords.h"


namespace {

std::string Joined(const TLineCells& cells) {
  std::string key;
  for (const std::string& cell : cells) key += TrimmedCell(cell) + '\x1f';
  return key;
}

bool SameCells(const TLineCells& a, const TLineCells& b) { return Joined(a) == Joined(b); }

bool Blank(const TLineCells& cells) {
  return std::all_of(cells.begin(), cells.end(), [](const std::string& cell) { return TrimmedCell(cell).empty(); });
}

// A record holds, under another number, exactly what another exported
// line alone held: the table was packed, or emptied and refilled in
// another order. Only told, never guessed: the lines are named either way.
bool Renumbered(const TExportedLines& exported, const std::vector<TRecordTexts>& now) {
  std::map<std::string, int64_t> numberOf;  // a line's texts: its number, 0 when lines repeat them
  for (const TRecordTexts& line : exported.Lines) {
    if (Blank(line.Cells)) continue;
    const auto [at, added] = numberOf.emplace(Joined(line.Cells), line.RecNo);
    if (!added) at->second = 0;
  }
  return std::any_of(now.begin(), now.end(), [&numberOf](const TRecordTexts& record) {
    const auto found = numberOf.find(Joined(record.Cells));
    return found != numberOf.end() && found->second != 0 && found->second != record.RecNo;
  });
}

// The line's cells in every column, or nothing where a column ends above it.
std::optional<TLineCells> WholeLine(const TMemoColumns& columns, size_t i) {
  TLineCells cells;
  for (int c = 0; c < kMemoColumns; ++c) {
    if (i >= columns[size_t(c)].size()) return std::nullopt;
    cells[size_t(c)] = columns[size_t(c)][i];
  }
  return cells;
}

// The first exported line that now holds, in every column, exactly what
// another exported line held, with the line below it holding what the line
// below that one held: whole lines removed or inserted. (One line made
// equal to another by a correction, a line moved onto a blank one, or
// blank lines, remove nothing: their columns are checked cell by cell.)
std::pair<long, long> Shifted(const TMemoColumns& columns, const TExportedLines& exported) {
  std::map<std::string, size_t> lineOf;
  for (size_t j = 0; j < exported.Lines.size(); ++j) lineOf.emplace(Joined(exported.Lines[j].Cells), j);
  const auto heldLine = [&](size_t i) {
    const std::optional<TLineCells> cells = WholeLine(columns, i);
    if (!cells || Blank(*cells) || (i < exported.Lines.size() && SameCells(*cells, exported.Lines[i].Cells)))
      return std::string::npos;
    const auto other = lineOf.find(Joined(*cells));
    return other == lineOf.end() ? std::string::npos : other->second;
  };
  for (size_t i = 0; i + 1 < exported.Lines.size() && i + 1 < columns[0].size(); ++i) {
    const size_t j = heldLine(i);
    if (j != std::string::npos && j != i && heldLine(i + 1) == j + 1) return {long(i), long(j)};
  }
  return {-1, -1};
}

// Whether a column's length shows lines inserted or removed: whole lines
// can only have moved where a column holds more or fewer lines than the
// export (corrections in place that make one line equal another do not).
bool LengthChanged(const TMemoColumns& columns, size_t exportedLines) {
  const std::vector<size_t> lines = ColumnLines(columns, exportedLines);
  return std::any_of(lines.begin(), lines.end(), [exportedLines](size_t n) { return n != exportedLines; });
}

// The record that holds exactly the texts of each record's cells, by
// them; 0 where several do.
std::map<std::string, int64_t> RecordsByTexts(const std::vector<TRecordTexts>& now) {
  std::map<std::string, int64_t> byTexts;
  for (const TRecordTexts& record : now) {
    if (Blank(record.Cells)) continue;
    const auto [at, added] = byTexts.emplace(Joined(record.Cells), record.RecNo);
    if (!added) at->second = 0;
  }
  return byTexts;
}

// Most exported lines' records (those still there) no longer hold the
// name that told their line apart at the export (the first column, which
// names a record everywhere): other students fill them. Classes or
// numbers changed, or a few names corrected, are no refill.
bool Refilled(const TExportedLines& exported, const std::map<int64_t, const TRecordTexts*>& byNumber) {
  const TExportedIdentity identity(exported);
  size_t named = 0, renamed = 0;
  for (size_t i = 0; i < exported.Lines.size(); ++i) {
    const auto record = byNumber.find(exported.Lines[i].RecNo);
    const std::string& name = exported.Lines[i].Cells[0];
    if (record == byNumber.end() || identity.LineTold(0, name) != i) continue;
    ++named;
    renamed += !SameCell(record->second->Cells[0], name);
  }
  return named > 0 && 2 * renamed > named;
}

// Whether the clerk changed any cell of exported line `line`.
bool LineChanged(const TMemoColumns& columns, size_t line, const TRecordTexts& origin) {
  for (int c = 0; c < kMemoColumns; ++c)
    if (line < columns[size_t(c)].size() && !SameCell(columns[size_t(c)][line], origin.Cells[size_t(c)])) return true;
  return false;
}

// Whether every cell the record changed since the export now holds what
// the clerk typed on the line: the same lines were written already (the
// column file updated at another desk too).
bool HoldsTheClerksValues(const TMemoColumns& columns, size_t line, const TRecordTexts& origin,
                          const TLineCells& now) {
  for (int c = 0; c < kMemoColumns; ++c) {
    if (SameCell(now[size_t(c)], origin.Cells[size_t(c)])) continue;
    if (line >= columns[size_t(c)].size() || !SameCell(columns[size_t(c)][line], now[size_t(c)])) return false;
  }
  return true;
}

// Lines without record keys against the table as it is: the first line at
// which a text that tells a record apart (the only one of its kind in its
// column, in the lines and in the table, in a column whose texts mostly
// differ: names, numbers, not a sex that happens to be alone) is at one
// place in the lines and at another in the table.
std::optional<TPlaceOff> PlaceOff(const TMemoColumns& columns, const std::vector<TRecordTexts>& now) {
  std::optional<TPlaceOff> first;
  for (int c = 0; c < kMemoColumns; ++c) {
    std::map<std::string, size_t> inLines, inTable;  // text: its place, or npos when repeated
    const auto add = [](std::map<std::string, size_t>& places, const std::string& cell, size_t place) {
      const std::string text = TrimmedCell(cell);
      if (text.empty()) return;
      const auto [at, added] = places.emplace(text, place);
      if (!added) at->second = std::string::npos;
    };
    for (size_t i = 0; i < columns[size_t(c)].size(); ++i) add(inLines, columns[size_t(c)][i], i);
    size_t filled = 0;
    for (size_t i = 0; i < now.size(); ++i) {
      add(inTable, now[i].Cells[size_t(c)], i);
      filled += !TrimmedCell(now[i].Cells[size_t(c)]).empty();
    }
    if (4 * inTable.size() < 3 * filled) continue;  // a column of shared values
    for (const auto& [text, line] : inLines) {
      const auto table = inTable.find(text);
      if (line == std::string::npos || table == inTable.end() || table->second == std::string::npos ||
          table->second == line)
        continue;
      const size_t at = std::min(line, table->second);
      if (!first || at < std::min(first->Line, first->Place)) first = TPlaceOff{line, table->second, c, text};
    }
  }
  return first;
}

// The columns whose texts in the table mostly differ (names, numbers):
// the only ones that tell one student from another.
std::vector<int> TellingColumns(const std::vector<TRecordTexts>& now) {
  std::vector<int> telling;
  for (int c = 0; c < kMemoColumns; ++c) {
    std::map<std::string, size_t> count;
    size_t filled = 0;
    for (const TRecordTexts& record : now) {
      const std::string text = TrimmedCell(record.Cells[size_t(c)]);
      if (text.empty()) continue;
      ++filled;
      ++count[text];
    }
    const size_t alone = size_t(std::count_if(count.begin(), count.end(), [](const auto& at) { return at.second == 1; }));
    if (filled >= 2 && 4 * alone >= 3 * filled) telling.push_back(c);
  }
  return telling;
}

std::string CellAt(const TMemoColumns& columns, int c, size_t line) {
  return line < columns[size_t(c)].size() ? TrimmedCell(columns[size_t(c)][line]) : std::string();
}

// Lines without record keys going by place onto records that are plainly
// not their students': where most lines' names or numbers differ from
// their records' (a table refilled with other students), every line that
// differs; else each line whose every telling text differs from its
// record's while neither is anywhere in the other (a student deleted and
// another put in his place). Lines past the table's last record would add
// a student, who may be one deleted since the lines were saved.
std::vector<size_t> NotTheirs(const TMemoColumns& columns, const std::vector<TRecordTexts>& now) {
  const size_t lines = columns[0].size();
  const std::vector<int> telling = TellingColumns(now);
  std::map<int, std::set<std::string>> inTable, inLines;
  for (const int c : telling) {
    for (const TRecordTexts& record : now) inTable[c].insert(TrimmedCell(record.Cells[size_t(c)]));
    for (size_t i = 0; i < lines; ++i) inLines[c].insert(CellAt(columns, c, i));
  }
  std::vector<size_t> differing, strangers;
  size_t compared = 0;
  for (size_t i = 0; i < lines && i < now.size(); ++i) {
    bool any = false, differs = false, foreign = true;
    for (const int c : telling) {
      const std::string mine = CellAt(columns, c, i), stored = TrimmedCell(now[i].Cells[size_t(c)]);
      if (mine.empty() || stored.empty()) continue;
      any = true;
      if (mine == stored) {
        foreign = false;
        continue;
      }
      differs = true;
      if (inTable[c].count(mine) || inLines[c].count(stored)) foreign = false;
    }
    if (!any) continue;
    ++compared;
    if (differs) differing.push_back(i);
    if (differs && foreign) strangers.push_back(i);
  }
  if (2 * differing.size() > compared) strangers = differing;
  for (size_t i = now.size(); i < lines && !now.empty(); ++i) {
    bool blank = true;
    for (int c = 0; c < kMemoColumns; ++c) blank = blank && CellAt(columns, c, i).empty();
    if (!blank) strangers.push_back(i);
  }
  return strangers;
}

}  // namespace

bool SameCell(const std::string& a, const std::string& b) { return TrimmedCell(a) == TrimmedCell(b); }

bool TImportPlan::Stopped() const {
  return PlaceOff || Shifted.first >= 0 ||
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

TMemoColumns WrittenColumns(const TMemoColumns& columns, const TImportPlan& plan) {
  TMemoColumns written = columns;
  for (const TColumnOff& off : plan.OffColumns)
    if (off.Kind == TOffKind::Emptied) written[size_t(off.Column)].assign(plan.ExportedCount, "");
  return written;
}

TImportPlan PlanUpdate(const TMemoColumns& given, const TExportedLines& exported, const TTableRead& lastRead,
                       const std::string& table, const std::vector<TRecordTexts>& now, TLinesFrom from) {
  TImportPlan plan;
  std::map<int64_t, const TRecordTexts*> byNumber;
  for (const TRecordTexts& record : now) byNumber[record.RecNo] = &record;
  const size_t exportedLines = exported.Lines.size();
  plan.ExportedCount = exportedLines;
  if (exportedLines > 0) {
    if (LengthChanged(given, exportedLines)) plan.Shifted = Shifted(given, exported);
    if (plan.Shifted.first >= 0) return plan;
    plan.OffColumns = ColumnsOff(given, exported, TExportedIdentity(exported));
    if (plan.Stopped()) return plan;
    plan.Renumbered = Renumbered(exported, now);
    plan.Refilled = !plan.Renumbered && Refilled(exported, byNumber);
  } else {
    plan.PlaceOff = PlaceOff(given, now);
    if (plan.PlaceOff) return plan;
    if (from == TLinesFrom::File) plan.NotTheirs = NotTheirs(given, now);
  }
  const std::map<std::string, int64_t> byTexts = plan.Renumbered ? RecordsByTexts(now) : std::map<std::string, int64_t>{};
  const auto heldBy = [&byTexts](const TRecordTexts& origin) {
    const auto found = byTexts.find(Joined(origin.Cells));
    return found == byTexts.end() || found->second == origin.RecNo ? int64_t{0} : found->second;
  };
  const TMemoColumns columns = WrittenColumns(given, plan);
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
        target.HeldBy = heldBy(origin);
      } else if (LineChanged(columns, i, origin) && !SameCells(record->second->Cells, origin.Cells)) {
        target.Now = record->second->Cells;
        target.SeenNow = HoldsTheClerksValues(columns, i, origin, target.Now);
        target.Goes = target.SeenNow ? TLineGoes::Update : TLineGoes::Changed;
        if (!target.SeenNow) target.HeldBy = heldBy(origin);
      } else {
        target.Goes = TLineGoes::Update;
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

std::vector<TCellWrite> PlannedWrites(const TImportPlan& plan, const TMemoColumns& columns,
                                      const TExportedLines& exported, const std::vector<TRecordTexts>& now) {
  std::map<int64_t, size_t> placeOf;
  for (size_t i = 0; i < now.size(); ++i) placeOf[now[i].RecNo] = i;
  std::vector<TCellWrite> writes;
  for (size_t line = 0; line < plan.Targets.size(); ++line) {
    const TLineTarget& target = plan.Targets[line];
    if (target.Goes != TLineGoes::Update && target.Goes != TLineGoes::Append) continue;
    const bool appended = target.Goes == TLineGoes::Append;
    const size_t place = appended ? now.size() : placeOf.at(target.RecNo);
    for (int c = 0; c < kMemoColumns; ++c) {
      const std::vector<std::string>& column = columns[size_t(c)];
      if (line >= column.size()) continue;
      const std::string stored = appended ? std::string() : TrimmedCell(now[place].Cells[size_t(c)]);
      // An exported line writes the cells the clerk changed; others what differs.
      const std::string& seen = target.SeenNow    ? target.Now[size_t(c)]
                                : target.Exported ? exported.Lines[line].Cells[size_t(c)]
                                                  : stored;
      if (SameCell(column[line], seen) || (appended && TrimmedCell(column[line]).empty())) continue;
      writes.push_back({line, place, c, stored, TrimmedCell(column[line])});
    }
  }
  return writes;
}

std::string WriteCalled(const TCellWrite& write, const std::vector<TRecordTexts>& now,
                        const std::function<std::string(int)>& title) {
  const auto shown = [](const std::string& text) { return text.empty() ? std::string("空") : text; };
  const std::string name = write.Place < now.size() ? TrimmedCell(now[write.Place].Cells[0]) : "";
  return "第" + std::to_string(write.Line + 1) + "行" + (name.empty() ? "" : " " + name) + "：" + title(write.Column) +
         " " + shown(write.Stored) + " → " + shown(write.Mine);
}

std::string ChangedSince(const TLineCells& was, const TLineCells& now, const std::function<std::string(int)>& title) {
  constexpr size_t kShown = 3;
  const auto shown = [](const std::string& text) { return text.empty() ? std::string("空") : text; };
  std::string text;
  size_t changes = 0;
  for (int c = 0; c < kMemoColumns; ++c) {
    const std::string before = TrimmedCell(was[size_t(c)]), after = TrimmedCell(now[size_t(c)]);
    if (before == after) continue;
    if (++changes <= kShown)
      text += (text.empty() ? "另一处把" : "、把") + title(c) + "从" + shown(before) + "改成了" + shown(after);
  }
  if (changes > kShown) text += "等 " + std::to_string(changes) + " 处";
  return text;
}

std::vector<std::string> NotTheirItems(const TImportPlan& plan, const TMemoColumns& columns,
                                       const std::vector<TRecordTexts>& now,
                                       const std::function<std::string(int)>& title) {
  constexpr size_t kShown = 3;
  const auto shown = [](const std::string& text) { return text.empty() ? std::string("空") : text; };
  std::map<size_t, std::vector<std::string>> cellsOf;  // line: its cells written, as shown
  for (const TCellWrite& write : PlannedWrites(plan, columns, {}, now))
    cellsOf[write.Line].push_back(title(write.Column) + " " + shown(write.Stored) + " → " + shown(write.Mine));
  std::vector<std::string> items;
  for (const size_t line : plan.NotTheirs) {
    std::string item = LineCalled(line, columns[0][line]) + "：" +
                       (line < now.size() ? "写入" + RecordCalled(line, now[line].Cells[0]) : "新加为一条记录");
    const std::vector<std::string>& cells = cellsOf[line];
    for (size_t i = 0; i < cells.size() && i < kShown && line < now.size(); ++i) item += (i ? "、" : "，") + cells[i];
    if (cells.size() > kShown && line < now.size()) item += "等 " + std::to_string(cells.size()) + " 栏";
    items.push_back(item);
  }
  return items;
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
  if (!tally.Moved.empty())
    text += "\n数据表整理后换了位置的行（没有写入）：" + Listed(tally.Moved) + "。";
  if (!tally.Kept.empty()) text += "\n保留了另一个程序的值：" + Listed(tally.Kept) + "。";
  if (tally.Changed.empty()) return text;
  std::string lines;
  constexpr size_t kShown = 10;
  for (size_t i = 0; i < tally.Changed.size() && i < kShown; ++i) lines += (i ? "；" : "") + tally.Changed[i];
  if (tally.Changed.size() > kShown) lines += "；等 " + std::to_string(tally.Changed.size()) + " 行";
  const std::string count = std::to_string(tally.Changed.size());
  if (tally.Renumbered || tally.Refilled)
    return text + "\n另有 " + count + " 行没有写入：数据表在从库导出之后" +
           (tally.Renumbered ? "被整理过" : "被清空后重新填写") + "，这些行的记录已不是从库导出时的样子。" + lines +
           "。\n请先把这些栏另存为，再从库导出，照着把这些行改好后入库。";
  return text + "\n另有 " + count + " 行没有写入，它们的记录在从库导出之后被改过：" + lines +
         "。\n其余各行已写入；请重新从库导出，再改这些行后入库。";
}
