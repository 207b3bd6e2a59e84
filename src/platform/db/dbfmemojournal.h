// Which records programs of ours wrote, kept in the memo header (bytes no
// reader of the format uses), so that another program of ours that sees
// the files changed reads those records again instead of all of them.
//
// Each time a program of ours lets the table's lock go after writing
// records, it adds an entry: the records it wrote (one range), and a
// digest of the files as they were when it took the lock and as it leaves
// them. A reader follows the entries since it last held the lock only when
// they chain from the files as it left them to the files as they are now:
// any other write (a program of another kind, a post that failed part way,
// entries overwritten in the ring) breaks the chain, and the claims are
// read from every record as before.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct TJournalEntry {
  uint32_t Seq = 0;  // counts from 1; 0 is no entry
  uint32_t First = 0, Count = 0;  // the records written
  bool Ends = false;  // the last of them was appended (nothing follows it)
  uint32_t Before = 0, After = 0;  // digests of the files
};

class TMemoJournal {
 public:
  static constexpr int kHeadAt = 184;  // the last entry's number
  static constexpr int kEntriesAt = 188;
  static constexpr int kSlots = 16;
  static constexpr int kEntrySize = 20;
  static constexpr int kEnd = kEntriesAt + kSlots * kEntrySize;  // where the write count begins

  // From the memo header's first kEnd bytes.
  void Parse(const uint8_t* header);
  uint32_t Head() const { return head_; }
  // The entries after `seen` up to the head, oldest first; false when one
  // of them is no longer there.
  bool Since(uint32_t seen, std::vector<TJournalEntry>& entries) const;
  // Where the entry and the head go in the header, as bytes.
  static std::array<uint8_t, kEntrySize> Encode(const TJournalEntry& entry);
  static int SlotAt(uint32_t seq) { return kEntriesAt + int(seq % kSlots) * kEntrySize; }

  // A digest of the files' state (sizes, change time, next free block,
  // write count).
  static uint32_t Digest(const std::vector<uint64_t>& values);

 private:
  uint32_t head_ = 0;
  std::array<TJournalEntry, kSlots> slots_{};
};
