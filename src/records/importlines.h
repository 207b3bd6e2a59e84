// Which record each line of the text import window goes into when the
// columns update the card-holder table. A line 从库导出 wrote goes back into
// the record it came from, known by its number in the file and its texts
// then: a record deleted since takes no line, a record added since takes
// none, and a cell the clerk did not change leaves the stored value alone.
// A line 从库导出 did not write (the columns emptied or a memo column file
// opened since, or a line below the exported ones) updates the record at
// its place as the table holds them now, or is appended past the last one.
// Lines are known by their place: a cell edited, typed or pasted over an
// exported line is that line's new value. No table is read here: the
// window hands over the records it read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "records/memocolumns.h"

// The visible records when the window last read the table, in order.
struct TTableRead {
  std::string Table;  // empty: not read yet
  std::vector<int64_t> RecNos;
};

// Replaced: the record is there but holds another card holder now (none
// of the cells the clerk left alone still holds its exported text).
enum class TLineGoes { Update, Append, Gone, Replaced };

struct TLineTarget {
  TLineGoes Goes = TLineGoes::Append;
  int64_t RecNo = 0;      // the record updated
  bool Exported = false;  // the line came from that record
};

// A cell this window changed whose field another program changed too
// since the export.
struct TCellConflict {
  size_t Line = 0;
  int Column = 0;
  size_t Place = 0;  // the record's place among the visible ones now (0-based)
  std::string Stored, Mine;
};

struct TImportPlan {
  // The file was packed or emptied since the export: record numbers name
  // other records now, and no exported line can be put back.
  bool Renumbered = false;
  // Whole lines were removed or inserted in the columns since the export:
  // line Shifted.first holds what exported line Shifted.second held. Lines
  // are known by their place, so none can be put back. (0-based; none: -1.)
  std::pair<long, long> Shifted{-1, -1};
  // A cell inserted into or removed from a column since the export: from
  // line Line (0-based) on, column Column no longer lines up with the
  // records. Not Sure: only one cell is off its place, which may as well be
  // two cells that traded values. (none: column -1)
  struct {
    int Column = -1;
    size_t Line = 0;
    bool Sure = false;
  } ShiftedCell;
  std::vector<TLineTarget> Targets;  // one a line
  // Lines not exported that now land on another record than at the last read.
  std::vector<size_t> Moved;
  std::vector<TCellConflict> Conflicts;
};

// Whether two cell texts are the same value: blanks at the end do not
// count, as the table drops them.
bool SameCell(const std::string& a, const std::string& b);

// The plan for `columns` (line count: that of column 0) over the records
// of `table` now, visible ones in order, the file holding `physicalCount`.
TImportPlan PlanUpdate(const TMemoColumns& columns, const TExportedLines& exported, const TTableRead& lastRead,
                       const std::string& table, int64_t physicalCount, const std::vector<TRecordTexts>& now);

// One entry a moved line for the question: the line, the record it lands
// on now and the one it landed on at the last read.
std::vector<std::string> MovedLineItems(const TImportPlan& plan, const TMemoColumns& columns,
                                        const TTableRead& lastRead, const std::vector<TRecordTexts>& now);

// A record for the user: its place and its first text, as a post's
// question names it.
std::string RecordCalled(size_t place, const std::string& firstText);
// Items for the user: the first ten, then how many in all.
std::string Listed(const std::vector<std::string>& items);
// A line for the user: its number and its first text.
std::string LineCalled(size_t line, const std::string& firstText);

// What an update tells at its end.
struct TImportTally {
  size_t Updated = 0, Appended = 0, Unchanged = 0;
  std::vector<std::string> Gone;  // lines whose record was deleted
  std::vector<std::string> Replaced;  // lines whose record holds another one now
  std::vector<std::string> Kept;  // cells that keep another program's value
};
std::string UpdateDoneMessage(const TImportTally& tally);
