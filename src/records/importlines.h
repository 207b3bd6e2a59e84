// Which record each line of the text import window goes into when the
// columns update the card-holder table, decided before anything is
// written (the plan). A line 从库导出 wrote, in the window or in a memo
// column file saved after it at any desk, goes back into the record it
// came from, known by its number in the file, and only while that record
// still holds every text it held then (or at this window's own last
// write): nothing is guessed. A record deleted since takes no line; a
// record changed since takes none either, and the line is named with what
// changed, so the clerk can do it again; a cell the clerk did not change
// leaves the stored value alone. Before that every column must still hold
// one line a record (columnsoff.h): cells inserted or removed stop the
// update, cells that may have moved, been reordered or emptied are the
// user's choice, shown what would be written; whole lines must not have
// moved. Lines below the exported ones are new records. Lines not from
// 从库导出 (typed, pasted, or a file without its record keys) go by place:
// line n updates the n-th record as the table holds them now, or is
// appended past the last one, and only while the table lines up with them:
// no text that tells one record from the others (a name, a number) may be
// at one place in the lines and at another in the table. A line going onto
// a record that is plainly not its student's (most lines' names or numbers
// differ from their records', or neither the line's name is in the table
// nor the record's in the lines), or added after the table's last record,
// is the user's choice, shown what would be written onto whom.
// No table is read here: the window hands over the records it read.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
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

// Changed: the clerk changed the line, but its record no longer holds
// what it held at the export; nothing of the line is written.
enum class TLineGoes { Update, Append, Gone, Changed };

struct TLineTarget {
  TLineGoes Goes = TLineGoes::Append;
  int64_t RecNo = 0;      // the record updated
  bool Exported = false;  // the line came from that record
  // Changed: what the record holds now. Update with SeenNow: the record
  // already holds the clerk's values where it changed since the export
  // (the same lines written at another desk); the line is compared with it.
  TLineCells Now;
  bool SeenNow = false;
  // Gone or Changed: the record that holds exactly what the line was
  // exported from, under another number (the table was packed since).
  int64_t HeldBy = 0;
};

// Lines without record keys that do not line up with the table: the text
// of column `Column` tells one record from the others, and it is on line
// `Line` but in the record at place `Place` (0-based, Line != Place).
struct TPlaceOff {
  size_t Line = 0, Place = 0;
  int Column = 0;
  std::string Text;
};

// A cell the plan writes: the line, the record's place now (0-based), the
// column, what the record holds and what it will hold.
struct TCellWrite {
  size_t Line = 0, Place = 0;
  int Column = 0;
  std::string Stored, Mine;
};

struct TImportPlan {
  // A record holds another exported line's texts under another number:
  // the table was packed (or refilled in another order) since the export.
  bool Renumbered = false;
  // Most exported lines' records no longer hold their names or numbers:
  // the table was emptied and filled with other students.
  bool Refilled = false;
  // Whole lines were removed or inserted in the columns since the export:
  // line Shifted.first holds what exported line Shifted.second held. Lines
  // are known by their place, so none can be put back. (0-based; none: -1.)
  std::pair<long, long> Shifted{-1, -1};
  // Columns that no longer hold one line a record since the export.
  std::vector<TColumnOff> OffColumns;
  // The first line without record keys that does not line up.
  std::optional<TPlaceOff> PlaceOff;
  // Lines of a column file without record keys that land on a record
  // plainly not their student's, or past the table's last record.
  std::vector<size_t> NotTheirs;
  size_t ExportedCount = 0;  // lines from 从库导出
  std::vector<TLineTarget> Targets;  // one a line to write
  // Lines not exported that now land on another record than at the last read.
  std::vector<size_t> Moved;

  // Nothing can be written: the update stops and says why.
  bool Stopped() const;
  // Only columns whose cells may have moved, were reordered or emptied are
  // off: the user decides.
  bool Asks() const { return !Stopped() && (!OffColumns.empty() || !NotTheirs.empty()); }
};

// Whether two cell texts are the same value: blanks at the end do not
// count, as the table drops them.
bool SameCell(const std::string& a, const std::string& b);

// The columns as they are written: a column emptied on purpose gives a
// blank cell for every exported line.
TMemoColumns WrittenColumns(const TMemoColumns& columns, const TImportPlan& plan);

// Every cell the plan writes, line by line, for `columns` as written.
std::vector<TCellWrite> PlannedWrites(const TImportPlan& plan, const TMemoColumns& columns,
                                      const TExportedLines& exported, const std::vector<TRecordTexts>& now);

// A cell written, for the user: "第5行 杨伟伟：性别 女 → 男" (the line, the
// name its record holds, the field, the stored and the new text).
std::string WriteCalled(const TCellWrite& write, const std::vector<TRecordTexts>& now,
                        const std::function<std::string(int)>& title);

// What another program changed in a line's record since the export, for
// the user: "另一处把性别从女改成了男" (at most three fields, then how many).
std::string ChangedSince(const TLineCells& was, const TLineCells& now, const std::function<std::string(int)>& title);

// Where lines without record keys came from: typed or pasted in the
// window (line n is the n-th record the window last read, checked by
// that read), or a column file saved at some time before.
enum class TLinesFrom { Window, File };

// The plan for `columns` (lines: those of column 0, without blank lines
// below the exported ones) over the records of `table` now, visible ones
// in order. The exported lines count whatever path the table was read by.
TImportPlan PlanUpdate(const TMemoColumns& columns, const TExportedLines& exported, const TTableRead& lastRead,
                       const std::string& table, const std::vector<TRecordTexts>& now, TLinesFrom from);

// One entry a moved line for the question: the line, the record it lands
// on now and the one it landed on at the last read.
std::vector<std::string> MovedLineItems(const TImportPlan& plan, const TMemoColumns& columns,
                                        const TTableRead& lastRead, const std::vector<TRecordTexts>& now);

// One entry a line not plainly its record's for the question: the line
// and the record it would be written onto with the first cells it would
// change there ("第1行（张伟）：写入第1条记录（新生1），姓名 新生1 → 张伟"),
// or that it would be added.
std::vector<std::string> NotTheirItems(const TImportPlan& plan, const TMemoColumns& columns,
                                       const std::vector<TRecordTexts>& now,
                                       const std::function<std::string(int)>& title);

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
  std::vector<std::string> Moved;  // lines whose record moved to another number in a pack
  std::vector<std::string> Changed;  // lines whose record changed since, with what changed
  bool Renumbered = false;  // the table was packed since
  bool Refilled = false;  // the table was emptied and filled with others since
  std::vector<std::string> Kept;  // cells that keep another program's value
};
std::string UpdateDoneMessage(const TImportTally& tally);
