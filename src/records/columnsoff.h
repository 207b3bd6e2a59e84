// After 从库导出 every column holds one line a record, in the records'
// order. A column that no longer does (a cell inserted or removed by a
// stray Return or Delete, a column pasted a cell short) would put its
// cells on other records from some line on. Each column is checked by its
// length against the export's and against the first column's, and
// compared with its exported texts as a diff does, on the texts that tell
// lines apart only: a run of repeated values (a sex, a class) corrected in
// place is never taken for a shifted cell. A column of repeated values is
// off where every cell from a line to the export's last holds the exported
// cell some lines above (cells pasted in with new students' lines) or the
// one below; a column holding its exported cells in another order, or
// emptied, is asked about as well. Two or three cells of a column of
// shared values changed in place are corrections, exchanged or not.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "records/exportedrecords.h"
#include "records/memocolumns.h"

// Why a column is off: its cells may have moved up or down, it holds the
// exported cells in another order, or it was emptied (every cell blank
// while its records hold texts).
enum class TOffKind { Moved, Reordered, Emptied };

struct TColumnOff {
  int Column = 0;
  TOffKind Kind = TOffKind::Moved;
  size_t Lines = 0;            // the lines the column holds now
  std::optional<size_t> Line;  // the first line (0-based) off its place, where it can be told
  // Sure: cells inserted or removed, the column's length shows it. Else
  // the cells may have moved or been corrected: the user decides, shown
  // what would be written.
  bool Sure = true;
  size_t By = 1;  // Moved: how many lines the cells moved, where told
};

// The lines each column counts: blank cells below the exported lines at
// the end of a column are no lines (a Return after the last line).
std::vector<size_t> ColumnLines(const TMemoColumns& columns, size_t exportedLines);

// Every column off its records, in column order.
std::vector<TColumnOff> ColumnsOff(const TMemoColumns& columns, const TExportedLines& exported,
                                   const TExportedIdentity& identity);
