// The table's rewrite of one record's BLOB values over arbitrary table and
// memo bytes, as a post makes it: the new values go to free memo blocks and
// the record moves to them. Every other record then reads as before (its
// bytes and its values), the rewritten one reads its new values (or, when
// the rewrite fails, its old ones), and the table opens again the same.
//
// Input: 2 bytes, the record to rewrite (little-endian, taken modulo the
// record count); 2 bytes, the length of the new values; then as for `dbf`:
// the table's length as 4 little-endian bytes, the .DBF, then the .DBT.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzfile.h"
#include "platform/db/dbf.h"

namespace {

constexpr int64_t kRecordsChecked = 256;

struct TStored {
  std::vector<uint8_t> bytes;
  std::vector<std::string> blobs;  // per column, "" for other columns
};

std::vector<TStored> ReadAll(const TDbfTable& table) {
  std::vector<TStored> records;
  for (int64_t i = 0; i < std::min(table.PhysicalCount(), kRecordsChecked); ++i) {
    TStored stored{table.ReadRecord(i), {}};
    for (const TDbfField& field : table.Fields())
      stored.blobs.push_back(field.IsBlob() ? table.ReadBlob(field, stored.bytes) : std::string());
    records.push_back(stored);
  }
  return records;
}

void Compare(const std::vector<TStored>& now, const std::vector<TStored>& expected) {
  if (now.size() != expected.size()) std::abort();
  for (size_t i = 0; i < now.size(); ++i)
    if (now[i].bytes != expected[i].bytes || now[i].blobs != expected[i].blobs) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const uint32_t which = data[0] | data[1] << 8, length = data[2] | data[3] << 8;
  data += 4;
  size -= 4;
  const size_t tableLength = std::min<size_t>(size - 4, data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24);
  const TFuzzFile tableFile("blobrewrite", ".DBF"), memoFile("blobrewrite", ".DBT");
  tableFile.Write(data + 4, tableLength);
  if (4 + tableLength < size) memoFile.Write(data + 4 + tableLength, size - 4 - tableLength);

  std::unique_ptr<TDbfTable> table;
  std::vector<TStored> before;
  try {
    table = TDbfTable::Open(tableFile.Name(), true);
    if (table->PhysicalCount() == 0) return 0;
    before = ReadAll(*table);
  } catch (const EDatabaseError&) {
    return 0;
  }
  const int64_t index = int64_t(which % uint64_t(std::min(table->PhysicalCount(), kRecordsChecked)));
  std::vector<TStored> expected = before;
  TStored& rewritten = expected[size_t(index)];
  try {
    TDbfBlobChange change(*table);
    for (size_t f = 0; f < table->Fields().size(); ++f) {
      const TDbfField& field = table->Fields()[f];
      if (!field.IsBlob()) continue;
      std::string value(length + f, '\0');
      for (size_t i = 0; i < value.size(); ++i) value[i] = char('A' + (i + f) % 26);  // no text end mark
      dbfvalue::SetBlock(field, rewritten.bytes, change.Write(value));
      rewritten.blobs[f] = value;
    }
    change.Keep();
    table->WriteRecord(index, rewritten.bytes);
  } catch (const EDatabaseError&) {
    expected = before;  // nothing was written to the record
  }
  Compare(ReadAll(*table), expected);
  table.reset();
  table = TDbfTable::Open(tableFile.Name(), true);  // must not raise
  Compare(ReadAll(*table), expected);
  return 0;
}
