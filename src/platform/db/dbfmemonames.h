// The values an open table's records name in its memo file, by first
// block: how many names each has (records, and contents of a post before
// its record) and where its claim ends. A table keeps one entry a value for
// as long as it is open, so an entry is 8 bytes in a flat open-addressing
// table (linear probing, a power-of-two count of slots filled to at most
// four fifths, deletion by shifting the probe chain back, so no tombstones);
// the rare value whose claim or name count does not fit goes to a small
// ordered map with its exact end. Every operation is O(1) amortised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

struct TNamedValue {
  uint64_t End = 0;  // the block after its claim
  uint32_t Names = 0;
};

class TMemoNames {
 public:
  // One name more for the value at `block`; false (and nothing changed)
  // when it has none yet.
  bool AddName(uint32_t block);
  // The first name of the value at `block`, which has none yet; its claim
  // ends before block `end`.
  void Add(uint32_t block, uint64_t end);
  // One name less for the value at `block`. True when that was its last:
  // the value is dropped and `end` says where its claim ended. False when
  // it keeps names, or had none.
  bool DropName(uint32_t block, uint64_t& end);
  std::optional<TNamedValue> Find(uint32_t block) const;
  // Drops every value and gives the memory back.
  void Clear();

  size_t Size() const { return size_ + large_.size(); }
  // The flat table's slots, and the one where `block`'s probe starts.
  size_t Capacity() const { return slots_.size(); }
  size_t HomeSlot(uint32_t block) const;

 private:
  // Info: the value's names in the low byte (1 to 255), its claim's length
  // in blocks above them (1 to 2^24 - 1); 0 marks an empty slot.
  struct TSlot {
    uint32_t Block = 0;
    uint32_t Info = 0;
  };
  static constexpr uint32_t kNamesMask = 0xFF;
  static constexpr uint64_t kMaxBlocks = (uint64_t(1) << 24) - 1;
  static constexpr size_t kNone = size_t(-1);

  size_t Locate(uint32_t block) const;
  void Insert(uint32_t block, uint32_t info);
  void EraseSlot(size_t at);
  void Grow();

  std::vector<TSlot> slots_;
  size_t size_ = 0;  // slots in use
  unsigned shift_ = 64;  // 64 - log2(slots)
  std::map<uint32_t, TNamedValue> large_;  // values that do not fit a slot
};
