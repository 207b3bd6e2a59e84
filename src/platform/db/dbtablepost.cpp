// A table's post beside other programs that share the file: it writes only
// what this program changed since it loaded the record, under the table's
// lock, and takes every other field from the record as stored now. Where
// another program changed a field this one changed too, the user chooses
// whose value stays; a record another program deleted takes no post.
#include <algorithm>
#include <functional>
#include <string_view>

#include "platform/controls/dialogs.h"
#include "platform/controls/questionescape.h"
#include "platform/db/dbtables.h"

namespace {

bool SameBytes(const TDbfField& column, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return std::equal(a.begin() + column.Offset, a.begin() + column.Offset + column.Length, b.begin() + column.Offset);
}

void CopyColumn(const TDbfField& column, const std::vector<uint8_t>& from, std::vector<uint8_t>& to) {
  std::copy_n(from.begin() + column.Offset, column.Length, to.begin() + column.Offset);
}

}  // namespace

int TTable::InternalPost(bool inserting) {
  WarnUnprotectedBatch();
  DropUnstored();
  const int at = inserting ? PostNew() : PostChanges();
  dbfio::CountPosted();
  TellNotices();
  return at;
}

int TTable::PostNew() {
  // BLOB contents go to free memo blocks before the record that points at
  // them, all under one lock; a failure while they are written leaves the
  // table as it was.
  std::vector<uint8_t> record = record_;
  record[0] = ' ';
  TDbfBlobChange change(*file_);
  for (const auto& [index, data] : newBlobs_)
    dbfvalue::SetBlock(file_->Fields()[size_t(index)], record, change.Write(data));
  change.Keep();
  live_.push_back(uint32_t(file_->AppendRecord(record)));
  record_ = loaded_ = record;
  newBlobs_.clear();
  return int(live_.size()) - 1;
}

int TTable::PostChanges() {
  for (;;) {
    std::vector<uint8_t> stored;
    std::vector<size_t> conflicts;
    {
      TDbfBlobChange change(*file_);  // the lock, up to the record's write
      stored = StoredRecord("修改没有保存。");
      if (stored[0] == kDeletedFlag)
        throw ERecordDeleted(RecordName(stored) + "已被另一个程序删除，修改没有保存。");
      conflicts = Conflicts(stored);
      if (conflicts.empty()) {
        // The stored record with this program's changes: the other fields
        // and the BLOB references it did not change are the ones stored now
        // (the blocks named at the load may hold another value by now).
        std::vector<uint8_t> record = stored;
        for (size_t i = 0; i < file_->Fields().size(); ++i)
          if (!file_->Fields()[i].IsBlob() && ChangedHere(i)) CopyColumn(file_->Fields()[i], record_, record);
        for (const auto& [index, data] : newBlobs_)
          dbfvalue::SetBlock(file_->Fields()[size_t(index)], record, change.Write(data));
        // A record write that reports a failure may still have landed
        // (only its flush failed): from here on the contents stay.
        change.Keep();
        file_->WriteRecord(recordIndex_, record);
        record_ = loaded_ = record;
        newBlobs_.clear();
        return int(std::find(live_.begin(), live_.end(), recordIndex_) - live_.begin());
      }
    }
    // Asked with the table unlocked, so that the other program is not kept
    // waiting for the user; what it stores meanwhile is looked at again.
    for (const size_t column : conflicts) AskAbout(column, stored);
  }
}

bool TTable::ChangedHere(size_t column) const {
  if (file_->Fields()[column].IsBlob()) return newBlobs_.count(int(column)) > 0;
  return !SameBytes(file_->Fields()[column], record_, loaded_);
}

bool TTable::ChangedThere(size_t column, const std::vector<uint8_t>& stored) const {
  const TDbfField& field = file_->Fields()[column];
  if (field.IsBlob()) return BlobChangedThere(column, stored);
  // Another program storing what this one typed is no conflict.
  return !SameBytes(field, stored, loaded_) && !SameBytes(field, stored, record_);
}

// The standard library's 64-bit hash of the bytes, eight at a step: every
// load of a desk digests each picture the record names, so a byte-by-byte
// hash would cost a browse in the grid as much as reading the pictures
// again. The digests never leave this program.
uint64_t TTable::BlobDigest(const std::string& value) { return std::hash<std::string_view>{}(value); }

TTable::TSeenBlob TTable::SeenBlob(size_t column) const {
  auto seen = seenBlobs_.find(int(column));
  if (seen != seenBlobs_.end()) return seen->second;
  const auto digest = settledDigests_.find(int(column));
  return {file_->BlobBlock(file_->Fields()[column], loaded_), loadEpoch_, std::nullopt,
          digest == settledDigests_.end() ? std::nullopt : std::optional<uint64_t>(digest->second)};
}

// A value is told apart from the one seen by its bytes: the reference
// alone may name blocks that were given up and filled again since.
bool TTable::BlobChangedThere(size_t column, const std::vector<uint8_t>& stored) const {
  const TDbfField& field = file_->Fields()[column];
  const TSeenBlob seen = SeenBlob(column);
  const uint32_t block = file_->BlobBlock(field, stored);
  if (block == 0 && seen.Block == 0) return false;
  if (block == seen.Block && !seen.Bytes && !StoredMoreThanOnce(seen)) return false;
  const std::string value = file_->ReadBlob(field, stored);
  if (value == newBlobs_.at(int(column))) return false;  // what this program stores too
  if (seen.Bytes) return value != *seen.Bytes;
  return !seen.Digest || BlobDigest(value) != *seen.Digest;
}

// A value never read (a batch sets values it does not show) is known by
// its reference only, which one write of the record cannot fill with
// another value: a post of ours puts a new value in blocks no record
// names, and the record names its old ones until it is written. Twice
// (the second may take the blocks the first gave up), or written in a
// way the journal does not tell, the value may be another one.
bool TTable::StoredMoreThanOnce(const TSeenBlob& seen) const {
  return file_->OthersWroteTimes(recordIndex_, seen.Epoch) > 1;
}

// Whether the question can say the other program stored a new value:
// not when the one this program loaded was never read and the record's
// reference is still the same.
bool TTable::BlobSurelyChanged(size_t column, const std::vector<uint8_t>& stored) const {
  const TSeenBlob seen = SeenBlob(column);
  return seen.Bytes || seen.Digest || file_->BlobBlock(file_->Fields()[column], stored) != seen.Block;
}

std::vector<size_t> TTable::Conflicts(const std::vector<uint8_t>& stored) const {
  std::vector<size_t> conflicts;
  for (size_t i = 0; i < file_->Fields().size(); ++i)
    if (ChangedHere(i) && ChangedThere(i, stored)) conflicts.push_back(i);
  return conflicts;
}

std::string TTable::RecordName(const std::vector<uint8_t>& stored) const {
  const auto at = std::find(live_.begin(), live_.end(), recordIndex_);
  std::string name = "第" + std::to_string(at - live_.begin() + 1) + "条记录";
  // Its first text names it for the user (the card holder's name).
  for (const TDbfField& column : file_->Fields())
    if (column.Type == 'C') {
      const std::string text = dbfvalue::Get(column, stored);
      if (!text.empty()) name += "（" + text + "）";
      break;
    }
  return name;
}

// One question a field: 是 keeps this program's value, 否 (also Escape and
// the default button) keeps the one stored, which leaves the file as the
// other program left it.
void TTable::AskAbout(size_t column, const std::vector<uint8_t>& stored) {
  const TDbfField& field = file_->Fields()[column];
  std::string text = RecordName(stored) + "的字段" + FieldTitle(field);
  if (field.IsBlob() && BlobSurelyChanged(column, stored))
    text += "已被另一个程序存入了新的内容，这里也改了它。\n\n要用这里的内容替换另一个程序存入的内容吗？"
            "\n选“否”则保留另一个程序存入的内容。";
  else if (field.IsBlob())
    text += "可能已被另一个程序存入了新的内容（这里没有显示过原来的内容，而另一个程序在这期间改写过数据表），这里也改了它。"
            "\n\n要用这里的内容替换现在存着的内容吗？\n选“否”则保留现在存着的内容。";
  else
    text += "已被另一个程序改为“" + dbfvalue::Get(field, stored) + "”，这里改为“" + dbfvalue::Get(field, record_) +
            "”。\n\n要用这里的值替换另一个程序存入的值吗？\n选“否”则保留另一个程序存入的值。";
  const unsigned flags = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_ESCAPEASNO;
  const bool keepMine = Dialogs().MessageBox(text, "记录已被另一个程序修改", flags) == IDYES;
  // Either way the stored value is now what this program has seen.
  CopyColumn(field, stored, loaded_);
  if (field.IsBlob())
    seenBlobs_[int(column)] = {file_->BlobBlock(field, stored), file_->Epoch(), std::nullopt,
                               BlobDigest(file_->ReadBlob(field, stored))};
  if (keepMine) return;
  CopyColumn(field, stored, record_);
  newBlobs_.erase(int(column));
}

std::vector<uint8_t> TTable::StoredRecord(const std::string& outcome) const {
  try {
    return file_->ReadRecord(recordIndex_);
  } catch (const EDatabaseError&) {
    if (file_->HoldsOnDisk(recordIndex_)) throw;
    throw ERecordDeleted(RecordName(loaded_) + "已不在数据表中（数据表已被换成没有这条记录的一份，或被截短），" + outcome);
  }
}

std::string TTable::FieldTitle(const TDbfField& field) const {
  const std::string title = naming_ ? naming_(field.Name) : std::string();
  return title.empty() ? field.Name : title;
}

void TTable::FollowStoredValues() const {
  if (recordIndex_ < 0) return;
  const TDbfTable::TChangeMark now = file_->ChangeMark();
  if (now == readMark_ && refsAt_ > readMarkAt_) return;  // read after a mark that still holds
  if (!(now == readMark_)) {
    readMark_ = now;
    readMarkAt_ = ++steps_;
  }
  const std::vector<uint8_t> stored = file_->ReadRecord(recordIndex_);
  for (size_t i = 0; i < file_->Fields().size(); ++i)
    if (file_->Fields()[i].IsBlob() && !newBlobs_.count(int(i))) CopyColumn(file_->Fields()[i], stored, record_);
  refsAt_ = ++steps_;
}
