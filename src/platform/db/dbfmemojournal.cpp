/*
 * Reads and writes the ring of record-write entries in the memo header: Parse loads the head and
 * the kSlots entries from header bytes, Since lists the entries after a reader's last seen number,
 * Encode gives one entry's bytes, and Digest folds the files' state into one number.
 */
#include "platform/db/dbfmemojournal.h"

#include "platform/db/dbfio.h"

namespace {
// The count's top bit carries Ends, so a count keeps 31 bits.
constexpr uint32_t kEndsBit = 0x80000000u;
}  // namespace

void TMemoJournal::Parse(const uint8_t* header) {
  head_ = dbfio::Get32(header + kHeadAt);
  for (int i = 0; i < kSlots; ++i) {
    const uint8_t* p = header + kEntriesAt + i * kEntrySize;
    TJournalEntry& e = slots_[size_t(i)];
    e.Seq = dbfio::Get32(p);
    e.First = dbfio::Get32(p + 4);
    const uint32_t count = dbfio::Get32(p + 8);
    e.Count = count & ~kEndsBit;
    e.Ends = (count & kEndsBit) != 0;
    e.Before = dbfio::Get32(p + 12);
    e.After = dbfio::Get32(p + 16);
  }
}

bool TMemoJournal::Since(uint32_t seen, std::vector<TJournalEntry>& entries) const {
  entries.clear();
  // Unsigned subtraction still counts right when the head has wrapped past zero.
  const uint32_t behind = head_ - seen;
  if (behind > uint32_t(kSlots)) return false;
  for (uint32_t seq = seen + 1; seq != head_ + 1; ++seq) {
    const TJournalEntry& e = slots_[seq % kSlots];
    // Example: seen 3, head 5 reads slots 4 and 5; a slot holding another Seq was overwritten.
    if (e.Seq != seq || seq == 0) return false;
    entries.push_back(e);
  }
  return true;
}

std::array<uint8_t, TMemoJournal::kEntrySize> TMemoJournal::Encode(const TJournalEntry& entry) {
  std::array<uint8_t, kEntrySize> bytes{};
  dbfio::Put32(bytes.data(), entry.Seq);
  dbfio::Put32(bytes.data() + 4, entry.First);
  dbfio::Put32(bytes.data() + 8, entry.Count | (entry.Ends ? kEndsBit : 0));
  dbfio::Put32(bytes.data() + 12, entry.Before);
  dbfio::Put32(bytes.data() + 16, entry.After);
  return bytes;
}

// FNV-1a over the values' bytes.
uint32_t TMemoJournal::Digest(const std::vector<uint64_t>& values) {
  uint32_t hash = 2166136261u;
  for (const uint64_t value : values)
    for (int i = 0; i < 8; ++i) {
      // Each value goes in as 8 bytes, low byte first, whatever the host's byte order.
      hash ^= uint8_t(value >> (8 * i));
      hash *= 16777619u;
    }
  return hash;
}
