#include "records/columnsoff.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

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

// A run of repeated values moved down by some lines (cells pasted or
// inserted, the last exported cells pushed below the export, or off it
// where they were blank) or up by one (a cell removed) from some line to
// the export's end: every cell of the run holds the exported cell as many
// lines above or below, and at least two of them differ from their own.
// Corrections in place seldom reach the end that way. The run's first
// line and how many lines it moved.
std::optional<std::pair<size_t, size_t>> MovedRun(const std::vector<std::string>& column, size_t lines, const TExportedLines& exported,
                               int c) {
  const size_t count = exported.Lines.size();
  const auto was = [&](size_t i) { return TrimmedCell(exported.Lines[i].Cells[size_t(c)]); };
  // Past its lines a column is blank (a blank last cell pushed below the
  // export is no line).
  const auto now = [&](size_t i) { return i < lines ? TrimmedCell(column[i]) : std::string(); };
  const auto changed = [&](size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from; i < to && i < lines; ++i) n += now(i) != was(i);
    return n;
  };
  // down by k: line i holds exported line i-k, the last k below the
  // export; of several such runs the longest.
  std::optional<std::pair<size_t, size_t>> down;
  for (size_t k = 1; count >= k + 1 && (k == 1 || lines >= count + k); ++k) {
    size_t start = count + k - 1;
    while (start >= k && now(start) == was(start - k)) --start;
    const size_t first = start + 1 >= k ? start + 1 - k : 0;  // the first of the cells put in
    if (start < count && changed(first, count) >= 2 && (!down || first < down->first)) down = std::pair{first, k};
  }
  if (down) return down;
  if (count >= 2 && lines >= count - 1) {  // up: line i holds exported line i+1
    size_t start = count - 1;
    while (start >= 1 && now(start - 1) == was(start)) --start;
    if (start + 1 < count && changed(start, count - 1) >= 2) return std::pair{start, size_t{1}};
  }
  return std::nullopt;
}

// Whether most texts of the exported column are shared by several lines
// (a sex, a class, a post): its cells tell no student from another.
bool SharedValues(const TExportedLines& exported, int c) {
  std::map<std::string, size_t> count;
  size_t filled = 0;
  for (const TRecordTexts& line : exported.Lines) {
    const std::string text = TrimmedCell(line.Cells[size_t(c)]);
    if (text.empty()) continue;
    ++filled;
    ++count[text];
  }
  const size_t alone = size_t(std::count_if(count.begin(), count.end(), [](const auto& at) { return at.second == 1; }));
  return 4 * alone < 3 * filled;
}

// A column of the export's length holding the exported cells in another
// order (pasted back reversed or sorted, cells exchanged): its first line
// off its place.
std::optional<size_t> Reordered(const std::vector<std::string>& column, size_t lines, const TExportedLines& exported,
                                int c) {
  if (lines != exported.Lines.size()) return std::nullopt;

  std::multiset<std::string> was, now;
  std::optional<size_t> first;
  size_t changed = 0;
  for (size_t i = 0; i < lines; ++i) {
    const std::string before = TrimmedCell(exported.Lines[i].Cells[size_t(c)]), after = TrimmedCell(column[i]);
    was.insert(before);
    now.insert(after);
    if (before == after) continue;
    ++changed;
    if (!first) first = i;
  }
  return changed >= 2 && was == now ? first : std::nullopt;
}

// Two or three cells of a column of shared values changed in place,
// exchanged or not: corrections (a sex, two students trading classes),
// whatever their texts.
bool FewCorrected(const std::vector<std::string>& column, const TExportedLines& exported, int c) {
  if (!SharedValues(exported, c)) return false;
  size_t changed = 0;
  for (size_t i = 0; i < exported.Lines.size(); ++i)
    changed += TrimmedCell(column[i]) != TrimmedCell(exported.Lines[i].Cells[size_t(c)]);
  return changed <= 3;
}

bool AnyText(const TExportedLines& exported, int c) {
  return std::any_of(exported.Lines.begin(), exported.Lines.end(),
                     [c](const TRecordTexts& line) { return !TrimmedCell(line.Cells[size_t(c)]).empty(); });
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
    if (mine == count && FewCorrected(column, exported, c)) continue;
    if (mine == 0) {
      if (AnyText(exported, c)) off.push_back({c, TOffKind::Emptied, 0, std::nullopt, false, 1});
      continue;
    }
    std::vector<int> was, now;
    TellingIds(column, mine, exported, identity, c, was, now);
    const std::optional<TColumnShift> shift = ShiftedLine(was, now);
    const bool byLength = LengthOff(lines, c, count) && !(mine < count && CutBlankTail(column, mine, exported, c));
    const std::optional<size_t> reordered = Reordered(column, mine, exported, c);
    if (!shift && !byLength) {
      if (const auto run = MovedRun(column, mine, exported, c))
        off.push_back({c, TOffKind::Moved, mine, run->first, false, run->second});
      else if (reordered)
        off.push_back({c, TOffKind::Reordered, mine, reordered, false, 1});
      continue;
    }
    TColumnOff found{c, TOffKind::Moved, mine, std::nullopt, true, 1};
    if (shift) {
      // Within the export's length the cells may have moved or been
      // exchanged; the user is shown what would be written. An empty
      // cell that pushed several down (a stray Return, a blank last cell
      // pushed off the end) is no exchange.
      found.Line = shift->Line;
      const bool returned = shift->Line < mine && TrimmedCell(column[shift->Line]).empty() &&
                            shift->Line < count && !TrimmedCell(exported.Lines[shift->Line].Cells[size_t(c)]).empty();
      // A cell removed and another added further down moves every cell
      // between them up a line: no exchange either.
      const bool removed = shift->Line + 1 < was.size() && shift->Line < now.size() && now[shift->Line] >= 0 &&
                           now[shift->Line] == was[shift->Line + 1];
      found.Sure = byLength || mine != count || (shift->Cells >= 2 && (returned || removed));
      if (!found.Sure && reordered) found.Kind = TOffKind::Reordered, found.Line = reordered;
    } else {
      found.Line = LineByTexts(column, mine, exported, c);
    }
    off.push_back(found);
  }
  return off;
}
