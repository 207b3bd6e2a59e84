// The records a table holds back inside a deferred-sync scope, written
// as one group: each with the bytes it had on the disk, so that a group
// that cannot be written is taken back whole, and the blocks its records
// gave up, free only once the group is on the disk.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TDbfGroup {
 public:
  // A group is written when it is this large or this old, so that another
  // program waits for the table no longer than that.
  static constexpr size_t kRecords = 1000;
  static constexpr std::chrono::milliseconds kAge{250};
  // While one lives, no group is written for its age (tests that stop a
  // batch at a given write of its one group, however slow the machine).
  struct THoldOpen {
    THoldOpen();
    ~THoldOpen();
    THoldOpen(const THoldOpen&) = delete;
    THoldOpen& operator=(const THoldOpen&) = delete;
  };

  struct THeld {
    std::vector<uint8_t> Old;  // as on the disk; empty for a record added by the group
    std::vector<uint8_t> New;
  };

  bool Empty() const { return held_.empty(); }
  // Starts a group over a table whose header counts `storedCount` records.
  void Begin(int64_t storedCount);
  int64_t StoredCount() const { return storedCount_; }
  // Record `index` is to hold `record`; `old` is what the disk holds (read
  // only for the first hold of an index: `NeedsOld`).
  bool NeedsOld(int64_t index) const { return index < storedCount_ && held_.count(index) == 0; }
  void Hold(int64_t index, std::vector<uint8_t> old, const std::vector<uint8_t>& record);
  // The record as held, nullptr when it is not.
  const std::vector<uint8_t>* Find(int64_t index) const;
  // Large or old enough to be written now.
  bool Due() const;
  const std::map<int64_t, THeld>& Held() const { return held_; }
  void GiveUp(uint32_t block) { givenUp_.push_back(block); }
  const std::vector<uint32_t>& GivenUp() const { return givenUp_; }
  // The held records in runs of neighbours, each as its first index and
  // bytes; `endMark` follows the last run (an appended last record).
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> Runs(int recordLength, int endMark) const;
  // Ends the group: what it held is forgotten, the blocks given up are
  // handed back.
  std::vector<uint32_t> End();

 private:
  std::map<int64_t, THeld> held_;
  std::vector<uint32_t> givenUp_;
  int64_t storedCount_ = 0;
  std::chrono::steady_clock::time_point began_;
};

// The records a failed group did not store, in words: "第3条、第5至9条".
std::string RecordRanges(const std::vector<int64_t>& indexes);

// What a failed group left, as the file holds it after the group was
// taken back. The records it added are named by the place they followed,
// which no later append takes: "第1200条之后新加的3条".
struct TNotStored {
  std::vector<int64_t> Kept;  // changed records that hold their old bytes
  std::vector<int64_t> Torn;  // changed records that hold neither the old bytes nor the new
  std::vector<int64_t> Undone;  // changed records that hold the new bytes until the old are put back
  int64_t Added = 0;          // records it added that the table does not hold
  int64_t After = 0;          // the records the table held before the group
  bool Pending = false;       // the old records are put back at the next open
  int64_t Count() const { return int64_t(Kept.size() + Torn.size() + Undone.size()) + Added; }
  // What the failure adds, from a new line; "" when every record was stored.
  std::string Text() const;
};
