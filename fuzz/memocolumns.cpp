// The memo column file reader over arbitrary bytes: it never crashes, gives
// columns of one length within the row limit, and what it gives (the cells
// and what the lines came from) is written and read back unchanged once the
// first write has settled what GBK text cannot hold. A file the window
// refuses (a fault, or saved cells without their keys) is a clean answer:
// nothing of it is written back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "records/memocolumns.h"

namespace {

void CheckShape(const TMemoColumns& columns) {
  for (const auto& column : columns)
    if (column.size() != columns[0].size() || column.size() > size_t(kMemoRows)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TMemoFile first = ParseMemoFile(std::string(reinterpret_cast<const char*>(data), size));
  CheckShape(first.Columns);
  if (first.Origin.Lines.size() > first.Columns[0].size()) std::abort();
  if (!first.Fault.empty() || !first.Missing.empty()) return 0;
  const int rows = int(first.Columns[0].size());
  const TMemoFile second = ParseMemoFile(FormatMemoFile(first.Columns, rows, first.Origin));
  CheckShape(second.Columns);
  // Every cell written has its key, in bytes that read back.
  if (!second.Missing.empty() || !second.Fault.empty()) std::abort();
  const TMemoFile third = ParseMemoFile(FormatMemoFile(second.Columns, rows, second.Origin));
  if (third.Columns != second.Columns || third.Origin.Lines.size() != second.Origin.Lines.size()) std::abort();
  for (size_t i = 0; i < third.Origin.Lines.size(); ++i)
    if (third.Origin.Lines[i].RecNo != second.Origin.Lines[i].RecNo ||
        third.Origin.Lines[i].Cells != second.Origin.Lines[i].Cells)
      std::abort();
  return 0;
}
