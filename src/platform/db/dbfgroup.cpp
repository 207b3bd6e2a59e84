/*
 * Holds back the record writes of a deferred-sync group and words what a failed group left
 * unstored. A group starts at Begin, and Hold collects each record's first on-disk bytes and
 * latest new bytes. Once Due says so, Runs packs the records into contiguous writes, and End
 * empties the group and hands over the blocks its records gave up.
 */
#include "platform/db/dbfgroup.h"

#include <algorithm>
#include <atomic>

namespace {
// Ranges a failure names before it says how many more there are.
constexpr size_t kRangesNamed = 8;
// Counts the live THoldOpen scopes; while any lives, a group is never due by age alone.
std::atomic<int> gHeldOpen{0};
}  // namespace

TDbfGroup::THoldOpen::THoldOpen() { ++gHeldOpen; }
TDbfGroup::THoldOpen::~THoldOpen() { --gHeldOpen; }

void TDbfGroup::Begin(int64_t storedCount) {
  storedCount_ = storedCount;
  began_ = std::chrono::steady_clock::now();
}

void TDbfGroup::Hold(int64_t index, std::vector<uint8_t> old, const std::vector<uint8_t>& record) {
  const auto [it, first] = held_.try_emplace(index);
  if (first) it->second.Old = std::move(old);  // later holds keep what the disk had
  it->second.New = record;
}

const std::vector<uint8_t>* TDbfGroup::Find(int64_t index) const {
  const auto it = held_.find(index);
  return it == held_.end() ? nullptr : &it->second.New;
}

bool TDbfGroup::Due() const {
  return held_.size() >= kRecords || (gHeldOpen == 0 && std::chrono::steady_clock::now() - began_ >= kAge);
}

std::vector<std::pair<int64_t, std::vector<uint8_t>>> TDbfGroup::Runs(int recordLength, int endMark) const {
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> runs;
  for (const auto& [index, held] : held_) {
    // A run starting at index with n bytes covers n / recordLength records, so the next index
    // joins it only when it follows on: with recordLength 10, indexes 4, 5 and 7 give a run at 4
    // of 20 bytes and a run at 7.
    if (runs.empty() || index != runs.back().first + int64_t(runs.back().second.size()) / recordLength)
      runs.emplace_back(index, std::vector<uint8_t>());
    runs.back().second.insert(runs.back().second.end(), held.New.begin(), held.New.end());
  }
  // A negative endMark adds nothing; otherwise its byte follows the last run only.
  if (endMark >= 0 && !runs.empty()) runs.back().second.push_back(uint8_t(endMark));
  return runs;
}

std::vector<uint32_t> TDbfGroup::End() {
  held_.clear();
  std::vector<uint32_t> givenUp;
  // Swapping leaves givenUp_ empty for the next group.
  givenUp.swap(givenUp_);
  return givenUp;
}

std::string RecordRanges(const std::vector<int64_t>& indexes) {
  std::string text;
  size_t ranges = 0;
  for (size_t i = 0; i < indexes.size();) {
    size_t j = i;
    while (j + 1 < indexes.size() && indexes[j + 1] == indexes[j] + 1) ++j;
    // Past kRangesNamed ranges, the rest are only marked as more, not named.
    if (++ranges > kRangesNamed) {
      text += "等";
      break;
    }
    if (!text.empty()) text += "、";
    text += "第" + std::to_string(indexes[i] + 1);
    if (j > i) text += "至" + std::to_string(indexes[j] + 1);
    text += "条";
    i = j + 1;
  }
  return text;
}

std::string TNotStored::Text() const {
  if (Count() == 0) return "";
  // Kept, Torn and Undone are merged and sorted so that one range list names them all.
  std::vector<int64_t> changed(Kept);
  changed.insert(changed.end(), Torn.begin(), Torn.end());
  changed.insert(changed.end(), Undone.begin(), Undone.end());
  std::sort(changed.begin(), changed.end());
  std::string names = RecordRanges(changed);
  const std::string added = (After > 0 ? "第" + std::to_string(After) + "条之后" : std::string()) + "新加的" +
                            std::to_string(Added) + "条";
  if (Added > 0) names += (names.empty() ? "" : "、") + added;
  std::string text = "\n" + std::to_string(Count()) + "条记录没有存入（" + names + "）";
  // With only kept records, only added ones, or just those two, one sentence covers them; any torn
  // or undone record makes each kind be told on its own.
  if (Torn.empty() && Undone.empty() && Added == 0) {
    text += "，这些记录保持原来的内容。";
  } else if (Torn.empty() && Undone.empty() && Kept.empty()) {
    text += "，这些新加的记录没有加入数据表。";
  } else if (Torn.empty() && Undone.empty()) {
    text += "：改动的" + std::to_string(Kept.size()) + "条保持原来的内容，新加的" + std::to_string(Added) +
            "条没有加入数据表。";
  } else {
    std::vector<std::string> parts;
    if (!Torn.empty()) parts.push_back(RecordRanges(Torn) + "只写了一部分，既不是原来的内容也不是新的内容");
    if (!Undone.empty()) parts.push_back(RecordRanges(Undone) + "暂时是新的内容");
    text += "：" + parts[0] + (parts.size() > 1 ? "；" + parts[1] : std::string());
    if (!Kept.empty()) text += "；" + RecordRanges(Kept) + "保持原来的内容";
    if (Added > 0) text += "；" + added + "没有加入数据表";
    text += "。";
  }
  // Pending adds that the old records wait beside the table for its next open.
  if (Pending) text += "原来的记录保存在数据表旁边，数据表下次打开时恢复。";
  return text;
}
