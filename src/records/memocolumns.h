// Memo column files (*.mem): the 13 text columns of the text import window
// as INI text in GBK, section "Section1", one key per cell. Files an editor
// saved again as UTF-8 (with a byte order mark, or whose bytes are no
// plausible GBK text) or as UTF-16 with its mark are read as such.
//
// Cells are written under "MemoData<column>_<row>"; the separator keeps
// column 1 row 10 apart from column 11 row 0. Files of the older form, keys
// "MemoData<column><row>" without a separator, are still read the way they
// were written. The whole file is read and written in one pass.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int kMemoColumns = 13;
constexpr int kMemoRows = 3000;  // rows per column a file holds
// The largest file read or written, far above 13 full columns of lines.
constexpr int64_t kMaxMemoFileBytes = int64_t{16} << 20;

// Column c holds its lines; all columns of a file read have the same count.
using TMemoColumns = std::array<std::vector<std::string>, kMemoColumns>;

using TLineCells = std::array<std::string, kMemoColumns>;

// A record as the text import window read it: its number in the file and
// its 13 texts as 从库导出 writes them (one blank for an empty value).
struct TRecordTexts {
  int64_t RecNo = 0;
  TLineCells Cells;
};

// The records the window's lines came from: line i came from Lines[i].
struct TExportedLines {
  std::string Table;  // the table file; empty when no line came from one
  int64_t PhysicalCount = 0;  // its records then, deleted ones counted
  std::vector<TRecordTexts> Lines;
};

// A memo column file as read. Besides the cells, a file saved after
// 从库导出 keeps what the lines came from under keys that readers of the
// cells skip ("LineCount", "FromTable", "FromRecords", "FromLines", "FromRec_<row>",
// "From<column>_<row>"), so that it goes back into the table as the
// window's lines would have.
struct TMemoFile {
  TMemoColumns Columns;  // at most kMemoRows lines
  TExportedLines Origin;  // no Lines: the file keeps none
  int64_t FileLines = 0;  // the lines the file holds, read or not
  // Cells of a saved line that have no key (column, row; column -1: the
  // line's record number); only files with the separator know their lines.
  std::vector<std::pair<int, int>> Missing;
  // Why the file cannot be read as it stands (bytes neither GBK nor UTF-8,
  // a line count below the lines it holds), for the user; nothing else is
  // read then.
  std::string Fault;
};

// The marker of an empty cell on disk.
extern const char* const kMemoBlank;

// The cells of a file's bytes: unknown lines and keys out of range are
// passed over; a file with a fault gives no cells.
TMemoColumns ParseMemoColumns(std::string_view bytes);

// The file's bytes for the first `rows` lines of every column (a column with
// fewer lines gives empty cells). Every cell round-trips: empty cells, "0",
// surrounding blanks and quotes included.
std::string FormatMemoColumns(const TMemoColumns& columns, int rows);

// The whole file: UTF-8 after its byte order mark, UTF-16 after its own;
// else UTF-8 when the bytes are UTF-8 and no plausible GBK text (what
// editors write), any other as GBK.
TMemoFile ParseMemoFile(std::string_view bytes);
// The bytes with what the first `rows` lines came from, as far as `origin`
// knows it.
std::string FormatMemoFile(const TMemoColumns& columns, int rows, const TExportedLines& origin);

// Reads a file (a missing file reads as empty); raises EFOpenError when an
// existing file cannot be read or is larger than kMaxMemoFileBytes.
TMemoColumns ReadMemoColumnFile(const std::string& path);
TMemoFile ReadMemoFile(const std::string& path);
// Writes the file anew with the first `rows` rows (at most kMemoRows);
// raises EFCreateError when it cannot be written.
void WriteMemoColumnFile(const std::string& path, const TMemoColumns& columns, int rows,
                         const TExportedLines& origin = {});
