// Which records other programs wrote, as this program found out at the
// times it took the table's lock. Each such finding starts a new epoch;
// a record a program loaded (or a value it read) in an earlier epoch may
// have been written over by another program when a later finding names
// it. A finding the journal cannot narrow down names every record.
#pragma once

#include <cstdint>
#include <vector>

class TOtherWrites {
 public:
  uint64_t Epoch() const { return epoch_; }
  // A new finding: the records it names follow (Records), or all of them.
  void Begin() { ++epoch_; }
  void Everything() {
    all_ = epoch_;
    ranges_.clear();
  }
  void Records(int64_t first, int64_t count) {
    if (ranges_.size() == kRanges) {
      // The oldest range goes; to stay on the safe side every record
      // counts as written then.
      all_ = ranges_.front().Epoch;
      ranges_.erase(ranges_.begin());
    }
    ranges_.push_back({first, first + count, epoch_});
  }
  // How many times other programs may have written record `index` after
  // epoch `since`: each range stands for one hold of the lock (one journal
  // entry); kMany when the findings could not tell.
  static constexpr int kMany = 1 << 30;
  int Times(int64_t index, uint64_t since) const {
    if (all_ > since) return kMany;
    int times = 0;
    for (const TRange& range : ranges_)
      if (range.Epoch > since && index >= range.First && index < range.End) ++times;
    return times;
  }

 private:
  static constexpr size_t kRanges = 256;
  struct TRange {
    int64_t First, End;
    uint64_t Epoch;
  };
  uint64_t epoch_ = 0, all_ = 0;
  std::vector<TRange> ranges_;
};
