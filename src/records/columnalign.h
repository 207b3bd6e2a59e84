// Whether a column of cells still lines up, place by place, with the column
// it was made from, compared as a diff compares two texts: one cell
// inserted or removed shows as such, not as a run of changed cells after it.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

struct TColumnShift {
  size_t Line = 0;  // the first line (0-based, in `now`) off its place
  // How many more cells line up when aligned than place by place: one may
  // be two cells that only traded values; more is a cell inserted or removed.
  size_t Cells = 0;
};

// Where a cell was inserted into or removed from `was`, when aligning the
// two by their common cells keeps more of them than comparing them place
// by place does; none when the places hold. Cells are compared by value
// (equal ids, equal cells). Cells past the end of the shorter column are
// lines added or left off at the end, not a shift.
std::optional<TColumnShift> ShiftedLine(const std::vector<int>& was, const std::vector<int>& now);
