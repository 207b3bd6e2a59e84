#include "platform/db/dbfmemonames.h"

namespace {
constexpr size_t kFirstCapacity = 16;
}  // namespace

// Fibonacci hashing: blocks handed out in order spread evenly over the slots.
size_t TMemoNames::HomeSlot(uint32_t block) const {
  return slots_.empty() ? 0 : size_t((uint64_t(block) * 0x9E3779B97F4A7C15ull) >> shift_);
}

size_t TMemoNames::Locate(uint32_t block) const {
  if (slots_.empty()) return kNone;
  const size_t mask = slots_.size() - 1;
  for (size_t at = HomeSlot(block);; at = (at + 1) & mask) {
    const TSlot& slot = slots_[at];
    if (slot.Info == 0) return kNone;
    if (slot.Block == block) return at;
  }
}

bool TMemoNames::AddName(uint32_t block) {
  const size_t at = Locate(block);
  if (at != kNone) {
    TSlot& slot = slots_[at];
    if ((slot.Info & kNamesMask) < kNamesMask) {
      ++slot.Info;
      return true;
    }
    // More names than the slot counts: the value moves to the large ones.
    large_[block] = TNamedValue{uint64_t(block) + (slot.Info >> 8), kNamesMask + 1};
    EraseSlot(at);
    return true;
  }
  if (large_.empty()) return false;
  const auto it = large_.find(block);
  if (it == large_.end()) return false;
  ++it->second.Names;
  return true;
}

void TMemoNames::Add(uint32_t block, uint64_t end) {
  if (end <= block || end - block > kMaxBlocks) {
    large_[block] = TNamedValue{end, 1};
    return;
  }
  Insert(block, uint32_t(end - block) << 8 | 1);
}

bool TMemoNames::DropName(uint32_t block, uint64_t& end) {
  const size_t at = Locate(block);
  if (at != kNone) {
    TSlot& slot = slots_[at];
    if ((slot.Info & kNamesMask) > 1) {
      --slot.Info;
      return false;
    }
    end = uint64_t(block) + (slot.Info >> 8);
    EraseSlot(at);
    return true;
  }
  const auto it = large_.find(block);
  if (it == large_.end() || --it->second.Names > 0) return false;
  end = it->second.End;
  large_.erase(it);
  return true;
}

std::optional<TNamedValue> TMemoNames::Find(uint32_t block) const {
  const size_t at = Locate(block);
  if (at != kNone) return TNamedValue{uint64_t(block) + (slots_[at].Info >> 8), slots_[at].Info & kNamesMask};
  const auto it = large_.find(block);
  if (it == large_.end()) return std::nullopt;
  return it->second;
}

void TMemoNames::Clear() {
  std::vector<TSlot>().swap(slots_);
  size_ = 0;
  shift_ = 64;
  large_.clear();
}

void TMemoNames::Insert(uint32_t block, uint32_t info) {
  // At most four fifths of the slots in use: a probe stays a few slots long.
  if ((size_ + 1) * 5 > slots_.size() * 4) Grow();
  const size_t mask = slots_.size() - 1;
  size_t at = HomeSlot(block);
  while (slots_[at].Info != 0) at = (at + 1) & mask;
  slots_[at] = TSlot{block, info};
  ++size_;
}

// The entries after the emptied slot move back into it when their probe
// passes it, so that every probe chain stays unbroken.
void TMemoNames::EraseSlot(size_t at) {
  const size_t mask = slots_.size() - 1;
  size_t hole = at;
  for (size_t next = (hole + 1) & mask; slots_[next].Info != 0; next = (next + 1) & mask) {
    const size_t home = HomeSlot(slots_[next].Block);
    if (((next - home) & mask) >= ((next - hole) & mask)) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole] = TSlot{};
  --size_;
}

// The larger array is made before anything moves: a failure leaves the
// table as it was.
void TMemoNames::Grow() {
  std::vector<TSlot> old(slots_.empty() ? kFirstCapacity : slots_.size() * 2);
  old.swap(slots_);
  shift_ = 64;
  for (size_t c = slots_.size(); c > 1; c >>= 1) --shift_;
  const size_t mask = slots_.size() - 1;
  for (const TSlot& slot : old) {
    if (slot.Info == 0) continue;
    size_t at = HomeSlot(slot.Block);
    while (slots_[at].Info != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}
