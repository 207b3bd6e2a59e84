// Writes to a level IV table and its memo file made with plain file
// writes, as a program that takes no lock and keeps no journal makes them,
// and changes to the journal of record writes in the memo header, as a
// stale or forged header would show it. Nothing here opens the table, so
// they can be made while a program of ours holds its lock.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dbtest_support.h"
#include "platform/db/dbfmemojournal.h"

namespace dbtest {

namespace raw {

struct TRecordAt {
  size_t At = 0;  // of the column's bytes in the table file
  int Length = 0;
};

// Where column `column` of record `index` lies in the table file.
inline TRecordAt ColumnAt(const std::string& table, int64_t index, int column) {
  const size_t headerLength = Le16(table, 8), recordLength = Le16(table, 10);
  size_t offset = 1;  // the deletion flag
  for (int c = 0; c < column; ++c) offset += uint8_t(table[32 + size_t(c) * 32 + 16]);
  return {headerLength + size_t(index) * recordLength + offset, uint8_t(table[32 + size_t(column) * 32 + 16])};
}

inline uint32_t BlockIn(const std::string& table, const TRecordAt& at) {
  std::string digits;
  for (size_t i = 0; i < size_t(at.Length); ++i)
    if (table[at.At + i] >= '0' && table[at.At + i] <= '9') digits += table[at.At + i];
  return digits.empty() ? 0 : uint32_t(std::stoul(digits));
}

inline void Put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
}

inline std::string MemoPathOf(const std::string& dbfPath) { return dbfPath.substr(0, dbfPath.size() - 3) + "DBT"; }

// Column `column` of record `index` names `block`, as ten digits.
inline void PutBlock(std::string& table, int64_t index, int column, uint32_t block) {
  const TRecordAt at = ColumnAt(table, index, column);
  const std::string digits = std::to_string(block);
  table.replace(at.At, size_t(at.Length), std::string(size_t(at.Length) - digits.size(), ' ') + digits);
}

// A value with its length header, padded to whole blocks.
inline std::string Content(const std::string& value) {
  std::string content = std::string("\xFF\xFF\x08\x00", 4) + std::string(4, '\0') + value;
  Put32(content, 4, uint32_t(value.size() + 8));
  content.resize((content.size() + 511) / 512 * 512, '\0');
  return content;
}

}  // namespace raw

// New bytes of the same length in the blocks the value of record `index`
// (0-based) in BLOB column `column` takes: the record is not touched.
inline void WriteValueInPlace(const std::string& dbfPath, int64_t index, int column, const std::string& value) {
  const std::string table = ReadFile(dbfPath), memoPath = raw::MemoPathOf(dbfPath);
  std::string memo = ReadFile(memoPath);
  const size_t at = size_t(raw::BlockIn(table, raw::ColumnAt(table, index, column))) * 512;
  if (Le32(memo, at + 4) != value.size() + 8) throw std::runtime_error("the new value differs in length");
  memo.replace(at + 8, value.size(), value);
  WriteFile(memoPath, memo);
}

// A value added where the memo header says the free blocks begin, and
// record `index` named it in column `column`.
inline void AppendValueWithoutLock(const std::string& dbfPath, int64_t index, int column, const std::string& value) {
  const std::string memoPath = raw::MemoPathOf(dbfPath);
  std::string memo = ReadFile(memoPath), table = ReadFile(dbfPath);
  const uint32_t next = Le32(memo, 0);
  const std::string content = raw::Content(value);
  memo.resize(size_t(next) * 512, '\0');
  memo += content;
  raw::Put32(memo, 0, next + uint32_t(content.size() / 512));
  WriteFile(memoPath, memo);
  raw::PutBlock(table, index, column, next);
  WriteFile(dbfPath, table);
}

// A value put into the first run of memo blocks that no record names and
// that holds it, as a program that takes no lock and finds free blocks
// from the records would; record `index` names it in column `column`. The
// memo header and the files' sizes stay as they were. Returns its block.
inline uint32_t WriteValueIntoFreeBlocks(const std::string& dbfPath, int64_t index, int column,
                                         const std::string& value) {
  const std::string memoPath = raw::MemoPathOf(dbfPath);
  std::string memo = ReadFile(memoPath), table = ReadFile(dbfPath);
  const uint32_t next = Le32(memo, 0), count = Le32(table, 4);
  std::vector<bool> named(next, false);
  named[0] = true;  // the header
  for (int c = 0; table[32 + size_t(c) * 32] != '\x0D'; ++c) {
    const char type = table[32 + size_t(c) * 32 + 11];
    if (type != 'M' && type != 'B' && type != 'G') continue;
    for (uint32_t r = 0; r < count; ++r) {
      const uint32_t block = raw::BlockIn(table, raw::ColumnAt(table, r, c));
      if (block == 0) continue;
      const uint32_t end = block + (Le32(memo, size_t(block) * 512 + 4) + 511) / 512;
      for (uint32_t b = block; b < end && b < next; ++b) named[b] = true;
    }
  }
  const std::string content = raw::Content(value);
  const uint32_t blocks = uint32_t(content.size() / 512);
  for (uint32_t first = 1; first + blocks <= next; ++first) {
    if (std::find(named.begin() + first, named.begin() + first + blocks, true) != named.begin() + first + blocks)
      continue;
    memo.replace(size_t(first) * 512, content.size(), content);
    WriteFile(memoPath, memo);
    raw::PutBlock(table, index, column, first);
    // Where file times are coarse, a write in the tick of our program's
    // last one leaves the time as it was: the writer comes a tick later.
    const auto before = std::filesystem::last_write_time(dbfPath);
    WriteFile(dbfPath, table);
    while (std::filesystem::last_write_time(dbfPath) == before) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      WriteFile(dbfPath, table);
    }
    return first;
  }
  throw std::runtime_error("no free run holds the value");
}

// The journal's bytes as they were in `oldHeader` (the memo header read
// earlier), the rest of the header as it is.
inline void PutJournalBack(const std::string& memoPath, const std::string& oldHeader) {
  std::string memo = ReadFile(memoPath);
  memo.replace(TMemoJournal::kHeadAt, TMemoJournal::kEnd - TMemoJournal::kHeadAt,
               oldHeader.substr(TMemoJournal::kHeadAt, TMemoJournal::kEnd - TMemoJournal::kHeadAt));
  WriteFile(memoPath, memo);
}

inline TJournalEntry Entry(const std::string& memo, uint32_t seq) {
  TMemoJournal journal;
  journal.Parse(reinterpret_cast<const uint8_t*>(memo.data()));
  std::vector<TJournalEntry> entries;
  if (!journal.Since(seq - 1, entries) || entries.empty()) throw std::runtime_error("no such journal entry");
  return entries.front();
}

inline uint32_t JournalHead(const std::string& memo) { return Le32(memo, TMemoJournal::kHeadAt); }

// The last entry, its digests kept, made to say that record `index` was
// appended: the table would end there.
inline void ForgeLastEntry(const std::string& memoPath, uint32_t index) {
  std::string memo = ReadFile(memoPath);
  TJournalEntry forged = Entry(memo, JournalHead(memo));
  forged.First = index;
  forged.Count = 1;
  forged.Ends = true;
  const auto bytes = TMemoJournal::Encode(forged);
  memo.replace(size_t(TMemoJournal::SlotAt(forged.Seq)), bytes.size(), std::string(bytes.begin(), bytes.end()));
  WriteFile(memoPath, memo);
}

// The entry `back` entries before the last one gone (its slot emptied).
inline void DropJournalEntry(const std::string& memoPath, uint32_t back) {
  std::string memo = ReadFile(memoPath);
  const uint32_t seq = JournalHead(memo) - back;
  memo.replace(size_t(TMemoJournal::SlotAt(seq)), TMemoJournal::kEntrySize, std::string(TMemoJournal::kEntrySize, '\0'));
  WriteFile(memoPath, memo);
}

}  // namespace dbtest
