#include "records/columnsoff.h"

#include <algorithm>
#include <map>

#include "records/columnalign.h"

std::vector<size_t> ColumnLines(const TMemoColumns& columns, size_t exportedLines) {
  std::vector<size_t> lines;
  for (const std::vector<std::string>& column : columns) {
    size_t n = column.size();
    while (n > exportedLines && TrimmedCell(column[n - 1]).empty()) --n;
    lines.push_back(n);
  }
  return lines;
}

namespace {

// Whether a column's length shows cells inserted or removed: shorter than
// the export while another column keeps it, or reaching below the first
// column's last line (cells no line takes). With every column cut short,
// the columns must end together. A column with no lines writes nothing
// and leaves its fields alone.
bool LengthOff(const std::vector<size_t>& lines, int c, size_t exported) {
  const size_t first = lines[0], mine = lines[size_t(c)];
  if (mine == 0) return false;
  const bool kept = std::any_of(lines.begin(), lines.end(), [exported](size_t n) { return n >= exported; });
  if (!kept) return mine != first;
  return mine < exported || mine > std::max(exported, first);
}

// Whether a column shorter than the export is only its exported cells
// without their blank tail (a short column written as it stands and read
// back): no cell was removed or moved.
bool CutBlankTail(const std::vector<std::string>& column, size_t lines, const TExportedLines& exported, int c) {
  for (size_t i = 0; i < exported.Lines.size(); ++i) {
    const std::string& was = exported.Lines[i].Cells[size_t(c)];
    if (i < lines ? TrimmedCell(column[i]) != TrimmedCell(was) : !TrimmedCell(was).empty()) return false;
  }
  return true;
}

// The column's exported texts and its cells now as ids for the diff:
// equal ids only for a text that alone told its line at the export; every
// other cell is unlike any other.
void TellingIds(const std::vector<std::string>& column, size_t lines, const TExportedLines& exported,
                const TExportedIdentity& identity, int c, std::vector<int>& was, std::vector<int>& now) {
  int fresh = -1;
  const auto id = [&](const std::string& cell) {
    const size_t line = identity.LineTold(c, cell);
    return line == TExportedIdentity::kNone ? fresh-- : int(line);
  };
  for (const TRecordTexts& line : exported.Lines) was.push_back(id(line.Cells[size_t(c)]));
  for (size_t i = 0; i < lines; ++i) now.push_back(id(column[i]));
}

// Where a cell was inserted or removed, as the plain texts show it: only
// to name the line of a column already known to be off. Among repeated
// values a diff puts the shift at its latest place; the first cell that
// differs in place is nearer to where the clerk made it.
std::optional<size_t> LineByTexts(const std::vector<std::string>& column, size_t lines,
                                  const TExportedLines& exported, int c) {
  std::map<std::string, int> ids;
  const auto id = [&ids](const std::string& cell) {
    return ids.emplace(TrimmedCell(cell), int(ids.size())).first->second;
  };
  std::vector<int> was, now;
  for (const TRecordTexts& line : exported.Lines) was.push_back(id(line.Cells[size_t(c)]));
  for (size_t i = 0; i < lines; ++i) now.push_back(id(column[i]));
  const std::optional<TColumnShift> shift = ShiftedLine(was, now);
  if (!shift) return std::nullopt;
  size_t first = 0;
  while (first < shift->Line && was[first] == now[first]) ++first;
  return first;
}

}  // namespace

std::vector<TColumnOff> ColumnsOff(const TMemoColumns& columns, const TExportedLines& exported,
                                   const TExportedIdentity& identity) {
  const size_t count = exported.Lines.size();
  const std::vector<size_t> lines = ColumnLines(columns, count);
  std::vector<TColumnOff> off;
  for (int c = 0; c < kMemoColumns; ++c) {
    const std::vector<std::string>& column = columns[size_t(c)];
    const size_t mine = lines[size_t(c)];
    std::vector<int> was, now;
    TellingIds(column, mine, exported, identity, c, was, now);
    const std::optional<TColumnShift> shift = ShiftedLine(was, now);
    const bool byLength = LengthOff(lines, c, count) && !(mine < count && CutBlankTail(column, mine, exported, c));
    if (!shift && !byLength) continue;
    TColumnOff found{c, mine, std::nullopt, true};
    if (shift) {
      found.Line = shift->Line;
      found.Sure = byLength || shift->Cells >= 2 || mine != count;
    } else {
      found.Line = LineByTexts(column, mine, exported, c);
    }
    off.push_back(found);
  }
  return off;
}
