// Which record each line of the text import window goes into when the
// columns update the card-holder table, decided before anything is
// written (the plan). A line 从库导出 wrote, in the window or in a memo
// column file saved after it at any desk, goes back into the record it
// came from, known by its number in the file, and only while that record
// still is the exported one (exportedrecords.h): a record deleted since
// takes no line, one that holds another card holder now takes none either,
// and a cell the clerk did not change leaves the stored value alone.
// Before that every column must still hold one line a record
// (columnsoff.h), whole lines must not have moved, and the record numbers
// must not name other exported records (a pack). Lines below the exported
// ones are new records. Lines not from 从库导出 (typed, pasted, or a file
// without what its lines came from) go by place: line n updates the n-th
// record as the table holds them now, or is appended past the last one.
// No table is read here: the window hands over the records it read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "records/columnsoff.h"
#include "records/memocolumns.h"

// The visible records when the window last read the table, in order.
struct TTableRead {
  std::string Table;  // empty: not read yet
  std::vector<int64_t> RecNos;
};

// Replaced: the record is there but is no longer the exported one (none
// of the texts that told it apart is still in it).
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
  // Record numbers name other exported records now (the file was packed
  // or emptied and refilled): no exported line can be put back.
  bool Renumbered = false;
  // Whole lines were removed or inserted in the columns since the export:
  // line Shifted.first holds what exported line Shifted.second held. Lines
  // are known by their place, so none can be put back. (0-based; none: -1.)
  std::pair<long, long> Shifted{-1, -1};
  // Columns that no longer hold one line a record since the export.
  std::vector<TColumnOff> OffColumns;
  size_t ExportedCount = 0;  // lines from 从库导出
  std::vector<TLineTarget> Targets;  // one a line to write
  // Lines not exported that now land on another record than at the last read.
  std::vector<size_t> Moved;
  std::vector<TCellConflict> Conflicts;

  // Nothing can be written: the update stops and says why.
  bool Stopped() const;
  // Only columns that may be two cells traded are off: the user decides.
  bool Asks() const { return !Stopped() && !OffColumns.empty(); }
};

// Whether two cell texts are the same value: blanks at the end do not
// count, as the table drops them.
bool SameCell(const std::string& a, const std::string& b);

// The plan for `columns` (lines: those of column 0, without blank lines
// below the exported ones) over the records of `table` now, visible ones
// in order. The exported lines count whatever path the table was read by.
TImportPlan PlanUpdate(const TMemoColumns& columns, const TExportedLines& exported, const TTableRead& lastRead,
                       const std::string& table, const std::vector<TRecordTexts>& now);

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
