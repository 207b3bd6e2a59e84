#include "platform/db/dbf.h"

#include <algorithm>
#include <cerrno>
#include <QCoreApplication>
#include <QTimer>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <unistd.h>

#include "platform/db/dbfio.h"
#include "platform/db/dbfmemo.h"
#include "platform/db/dbfrollback.h"

namespace {

constexpr uint8_t kHeaderEnd = 0x0D;
constexpr uint8_t kFileEnd = 0x1A;
constexpr uint8_t kProductionIndexFlag = 0x01;

struct HeaderLayout {
  int descriptorsAt;
  int descriptorSize;
};

HeaderLayout LayoutOf(TDbfLevel level) {
  // Level 7 puts a 32-byte language driver name and 4 reserved bytes before
  // the column descriptors, which are 48 bytes each.
  return level == dbfLevel7 ? HeaderLayout{68, 48} : HeaderLayout{32, 32};
}

int MaxNameLength(TDbfLevel level) { return level == dbfLevel7 ? 31 : 10; }

uint8_t VersionByte(TDbfLevel level, bool memo) {
  switch (level) {
    case dbfLevel3: return memo ? 0x83 : 0x03;
    case dbfLevel4: return memo ? 0x8B : 0x03;
    case dbfLevel5: return memo ? 0x8D : 0x05;
    case dbfLevel7: return memo ? 0x8C : 0x04;
  }
  return 0x03;
}

bool LevelOfVersion(uint8_t version, TDbfLevel& level) {
  switch (version & 0x07) {
    case 3: level = (version & 0x78) ? dbfLevel4 : dbfLevel3; return true;
    case 4: level = dbfLevel7; return true;
    case 5: level = dbfLevel5; return true;
  }
  return false;
}

void PutDate(uint8_t* p) {
  std::time_t now = std::time(nullptr);
  std::tm tm {};
  localtime_r(&now, &tm);
  p[0] = uint8_t(tm.tm_year);  // years since 1900
  p[1] = uint8_t(tm.tm_mon + 1);
  p[2] = uint8_t(tm.tm_mday);
}

std::string MemoPathOf(const std::string& tablePath) { return NativePath(ChangeFileExt(tablePath, ".DBT")); }

[[noreturn]] void Corrupt(const std::string& path, const std::string& what) {
  throw EDatabaseError("数据表" + path + "已损坏（" + what + "）。");
}

bool IsBlankByte(uint8_t b) { return b == ' ' || b == 0; }

constexpr uint8_t kDeletedFlag = '*';

}  // namespace

// Table files ----------------------------------------------------------------

std::unique_ptr<TDbfTable> TDbfTable::Open(const std::string& path, bool exclusive) {
  std::unique_ptr<TDbfTable> table(new TDbfTable);
  table->path_ = NativePath(path);
  const char* name = table->path_.c_str();
  table->fd_ = open(name, O_RDWR | O_CLOEXEC);
  if (table->fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    table->fd_ = open(name, O_RDONLY | O_CLOEXEC);
    table->readOnly_ = true;
  }
  if (table->fd_ < 0) {
    if (errno == ENOENT) throw EDatabaseError("数据表" + table->path_ + "不存在。");
    throw EDatabaseError("无法打开数据表" + table->path_ + "：" + SysErrorMessage(errno));
  }
  if (flock(table->fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
    throw ETableBusy("数据表" + table->path_ + "正被另一个程序使用。");
  try {
    table->ReadHeader();
  } catch (const ETableBusy&) {
    throw;
  } catch (const EDatabaseError& e) {
    // What the open found before it failed (old records not put back) is
    // told with the failure, not lost with the table.
    const std::vector<std::string> notices = table->TakeNotices();
    if (notices.empty()) throw;
    std::string text = e.what();
    for (const std::string& notice : notices) text += "\n" + notice;
    throw EDatabaseError(text);
  }
  return table;
}

TDbfTable::~TDbfTable() {
  try {
    CommitGroup();
  } catch (const EDatabaseError& e) {
    // The records held back are lost (their values are named by no
    // record); the batch's end reports it.
    dbfio::KeepLateFailure(e.what());
  }
  dbfio::Dismiss(this);
  lock_.reset();
  if (fd_ >= 0) dbfio::Close(fd_, path_);  // also drops the lock
}

void TDbfTable::ReadHeader() {
  // Read while no other program writes (a post of another program ends
  // first; this one waits for it).
  std::optional<dbfio::TableLock> reading;
  if (lockDepth_ == 0) {
    RestoreOldRecords();
    reading.emplace(fd_, false, path_);
  }
  const int64_t size = dbfio::FileSize(fd_);
  uint8_t head[32];
  if (size < 32 || !dbfio::ReadAt(fd_, 0, head, 32)) Corrupt(path_, "文件头过短");
  if (!LevelOfVersion(head[0], level_))
    throw EDatabaseError("数据表" + path_ + "不是III、IV、5或7级的dBASE数据表。");
  const HeaderLayout layout = LayoutOf(level_);
  headerLength_ = dbfio::Get16(head + 8);
  recordLength_ = dbfio::Get16(head + 10);
  if (headerLength_ < layout.descriptorsAt + 1 || headerLength_ > size) Corrupt(path_, "文件头长度");
  if (recordLength_ < 1) Corrupt(path_, "记录长度");
  count_ = HeaderCount();

  std::vector<uint8_t> header(static_cast<size_t>(headerLength_));
  if (!dbfio::ReadAt(fd_, 0, header.data(), headerLength_)) Corrupt(path_, "文件头");
  fields_.clear();
  int pos = layout.descriptorsAt;
  int offset = 1;
  while (pos < headerLength_ && header[size_t(pos)] != kHeaderEnd) {
    if (pos + layout.descriptorSize > headerLength_) Corrupt(path_, "字段描述");
    const uint8_t* d = header.data() + pos;
    TDbfField field;
    const int nameBytes = level_ == dbfLevel7 ? 32 : 11;
    field.Name.assign(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), nameBytes));
    field.Name = TrimRight(field.Name);
    const uint8_t* typeBytes = d + (level_ == dbfLevel7 ? 32 : 11);
    field.Type = char(typeBytes[0]);
    field.Length = level_ == dbfLevel7 ? typeBytes[1] : d[16];
    field.Decimals = level_ == dbfLevel7 ? typeBytes[2] : d[17];
    field.Offset = offset;
    if (field.Name.empty() || field.Length == 0) Corrupt(path_, "第" + std::to_string(fields_.size() + 1) + "个字段描述");
    offset += field.Length;
    if (offset > recordLength_) Corrupt(path_, "记录长度");
    fields_.push_back(field);
    pos += layout.descriptorSize;
  }
  if (pos >= headerLength_) Corrupt(path_, "字段描述没有结束标记");
  if (fields_.empty()) Corrupt(path_, "没有字段");
  if (headerLength_ + count_ * recordLength_ > size) throw EDatabaseError("数据表" + path_ + "不完整（文件被截断）。");

  bool needsMemo = false;
  for (const TDbfField& f : fields_) needsMemo |= f.IsBlob();
  if (needsMemo && !memo_) memo_ = TDbfMemo::Open(MemoPathOf(path_), readOnly_, level_ != dbfLevel3);
  blobColumns_.clear();
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].IsBlob()) blobColumns_.push_back(i);
  if (memo_) claims_ = std::make_unique<TMemoClaims>(*memo_, blobColumns_.size());
  if (memo_) {
    memo_->Reload();
    ReadClaims(true);
    // Values not whole beside a header whose next free block lies past
    // the end: the memo file was cut, not a record write.
    if (memo_->NextFreePastEnd() && !damaged_.empty())
      throw EDatabaseError("备注文件" + MemoPathOf(path_) + "不完整（文件被截断）。");
    memoSeen_ = memo_->Mark();
    seenDigest_ = Digest(memoSeen_);
  }
  tableSeen_ = dbfio::StampOf(fd_);
}

void TDbfTable::Reload() {
  CommitGroup();
  ReadHeader();
  // What other programs wrote is taken in without being told apart.
  otherWrites_.Begin();
  otherWrites_.Everything();
}

std::vector<uint8_t> TDbfTable::BlankRecord() const {
  std::vector<uint8_t> record(size_t(recordLength_), ' ');
  for (const TDbfField& f : fields_) dbfvalue::Clear(f, record);
  return record;
}

std::vector<uint8_t> TDbfTable::ReadRecord(int64_t index) const {
  if (index < 0 || index >= count_) throw EDatabaseError("第" + std::to_string(index + 1) + "条记录不在数据表" + path_ + "中。");
  if (const std::vector<uint8_t>* held = group_.Find(index)) return *held;
  return RecordOnDisk(index);
}

std::vector<uint8_t> TDbfTable::RecordOnDisk(int64_t index) const {
  std::vector<uint8_t> record(static_cast<size_t>(recordLength_));
  if (!dbfio::ReadAt(fd_, headerLength_ + index * recordLength_, record.data(), recordLength_))
    throw EDatabaseError("数据表" + path_ + "不完整（文件被截断）。");
  return record;
}

void TDbfTable::CheckWritable() const {
  if (readOnly_) throw EDatabaseError("数据表" + path_ + "是只读的。");
}

// The record count, the date of the last change, and on the first change the
// production index flag: the index file is never kept up to date here, so
// the table stops claiming one rather than let other programs trust a stale
// index.
void TDbfTable::StampHeader(int64_t count) {
  uint8_t head[32];
  if (!dbfio::ReadAt(fd_, 0, head, 32)) Corrupt(path_, "文件头过短");
  PutDate(head + 1);
  dbfio::Put32(head + 4, uint32_t(count));
  own_.WriteAt(fd_, 1, head + 1, 7, path_);
  if (!touched_ && (head[28] & kProductionIndexFlag)) {
    head[28] = 0;
    own_.WriteAt(fd_, 28, head + 28, 1, path_);
  }
  dbfio::Flush(fd_, path_);
  touched_ = true;
}

bool TDbfTable::HoldsOnDisk(int64_t index) const {
  try {
    return index >= 0 && index < HeaderCount() && headerLength_ + (index + 1) * recordLength_ <= dbfio::FileSize(fd_);
  } catch (const EDatabaseError&) {
    return false;
  }
}

// The header's record count, or none when the first record's place holds
// the end-of-file mark: an emptying that stopped after writing that mark
// (readers that read on to the mark list no record either).
int64_t TDbfTable::HeaderCount() const {
  uint8_t count[4];
  if (!dbfio::ReadAt(fd_, 4, count, 4)) Corrupt(path_, "文件头过短");
  const int64_t counted = dbfio::Get32(count);
  uint8_t flag = 0;
  if (counted > 0 && dbfio::ReadAt(fd_, headerLength_, &flag, 1) && flag == kFileEnd) return 0;
  return counted;
}

void TDbfTable::WriteRecord(int64_t index, const std::vector<uint8_t>& record) {
  CheckWritable();
  if (int(record.size()) != recordLength_ || index < 0 || index >= count_)
    throw EDatabaseError("第" + std::to_string(index + 1) + "条记录不在数据表" + path_ + "中。");
  if (Grouping()) {
    BeginGroup();
    NameRecord(index, record.data(), false);
    Hold(index, record);
    return;
  }
  TLock lock(*this);
  try {
    own_.WriteAt(fd_, headerLength_ + index * recordLength_, record.data(), recordLength_, path_);
    dbfio::Flush(fd_, path_);
  } catch (...) {
    ClaimsLost();  // the record may have landed or not
    written_.Untracked = true;
    throw;
  }
  NameRecord(index, record.data(), false);
  StampHeader(HeaderCount());
  Wrote(index, index, false);
}

void TDbfTable::MarkDeleted(int64_t index) {
  CheckWritable();
  if (Grouping()) {
    BeginGroup();
    std::vector<uint8_t> record = ReadRecord(index);
    record[0] = kDeletedFlag;
    Hold(index, record);
    return;
  }
  TLock lock(*this);
  ReadRecord(index);  // is there
  const bool untracked = written_.Untracked;
  written_.Untracked = true;  // until the flag is written whole
  own_.WriteAt(fd_, headerLength_ + index * recordLength_, &kDeletedFlag, 1, path_);
  dbfio::Flush(fd_, path_);
  StampHeader(HeaderCount());
  written_.Untracked = untracked;
  Wrote(index, index, false);
}

int64_t TDbfTable::AppendRecord(const std::vector<uint8_t>& record) {
  CheckWritable();
  if (int(record.size()) != recordLength_) throw EDatabaseError("记录与数据表" + path_ + "的结构不符。");
  if (Grouping()) {
    BeginGroup();
    const int64_t index = count_;
    if (index >= 0xFFFFFFFFll) throw EDatabaseError("数据表" + path_ + "已满。");
    count_ = index + 1;
    NameRecord(index, record.data(), true);
    Hold(index, record);
    return index;
  }
  TLock lock(*this);
  // Another program sharing the table may have added records meanwhile.
  const int64_t index = HeaderCount();
  if (index >= 0xFFFFFFFFll) throw EDatabaseError("数据表" + path_ + "已满。");
  std::vector<uint8_t> bytes(record);
  bytes.push_back(kFileEnd);
  try {
    own_.WriteAt(fd_, headerLength_ + index * recordLength_, bytes.data(), int64_t(bytes.size()), path_);
    dbfio::Flush(fd_, path_);
  } catch (...) {
    ClaimsLost();
    written_.Untracked = true;
    throw;
  }
  NameRecord(index, record.data(), true);
  StampHeader(index + 1);
  count_ = index + 1;
  Wrote(index, index, true);
  return index;
}

void TDbfTable::Zap() {
  CheckWritable();
  CommitGroup();
  TLock lock(*this);
  written_.Untracked = true;
  // The end mark at the first record first, then the count, then the cut:
  // wherever this stops, every reader finds no record.
  own_.WriteAt(fd_, headerLength_, &kFileEnd, 1, path_);
  dbfio::SyncNow(fd_, path_);
  count_ = 0;
  StampHeader(0);
  dbfio::SyncNow(fd_, path_);
  own_.Truncate(fd_, headerLength_ + 1, path_);
  dbfio::SyncNow(fd_, path_);
  if (!memo_) return;
  memo_->Reset();
  claims_->Clear();
}

uint32_t TDbfTable::BlockOf(const TDbfField& field, const std::vector<uint8_t>& record) const {
  return BlockAt(field, record.data());
}

uint32_t TDbfTable::BlockAt(const TDbfField& field, const uint8_t* record) const {
  const uint8_t* p = record + field.Offset;
  if (field.Length == 4) return dbfio::Get32(p);
  uint64_t block = 0;
  bool digits = false, ended = false;
  for (int i = 0; i < field.Length; ++i) {
    if (IsBlankByte(p[i])) {
      ended = digits;
      continue;
    }
    if (p[i] < '0' || p[i] > '9' || ended) Corrupt(path_, "字段" + field.Name + "的BLOB引用");
    digits = true;
    block = block * 10 + (p[i] - '0');
    if (block > 0xFFFFFFFFull) Corrupt(path_, "字段" + field.Name + "的BLOB引用");
  }
  return uint32_t(block);
}

std::string TDbfTable::ReadBlob(const TDbfField& field, const std::vector<uint8_t>& record) const {
  try {
    uint32_t block = BlockOf(field, record);
    return block && memo_ ? memo_->Read(block) : std::string();
  } catch (const EDatabaseError&) {
    if (Damaged(field, record)) return {};
    throw;
  }
}

int64_t TDbfTable::BlobSize(const TDbfField& field, const std::vector<uint8_t>& record) const {
  try {
    uint32_t block = BlockOf(field, record);
    return block && memo_ ? memo_->Size(block) : 0;
  } catch (const EDatabaseError&) {
    if (Damaged(field, record)) return 0;
    throw;
  }
}

uint32_t TDbfTable::BlobBlock(const TDbfField& field, const std::vector<uint8_t>& record) const {
  try {
    return BlockOf(field, record);
  } catch (const EDatabaseError&) {
    if (Damaged(field, record)) return 0;
    throw;
  }
}

namespace {
std::string ReferenceBytes(const TDbfField& field, const uint8_t* record) {
  return std::string(reinterpret_cast<const char*>(record) + field.Offset, size_t(field.Length));
}

// Damaged references the user was told of in this run: an open or a
// reload that finds them again says nothing new.
std::mutex gToldMutex;
std::set<std::string> gToldDamage;
}  // namespace

bool TDbfTable::TornSinceOpen(int64_t index, const TDbfField& field, const std::vector<uint8_t>& record) {
  if (Damaged(field, record)) return true;
  if (index < 0 || int(record.size()) < field.Offset + field.Length) return false;
  uint32_t block = 0;
  try {
    block = BlockAt(field, record.data());
  } catch (const EDatabaseError&) {
    NoteDamaged(index, field, record.data(), 0);
    return true;
  }
  if (block == 0 || !memo_ || memo_->Whole(block)) return false;
  NoteDamaged(index, field, record.data(), block);
  return true;
}

bool TDbfTable::Damaged(const TDbfField& field, const std::vector<uint8_t>& record) const {
  return !damaged_.empty() && int(record.size()) >= field.Offset + field.Length &&
         damaged_.count({field.Offset, ReferenceBytes(field, record.data())}) > 0;
}

void TDbfTable::NoteDamaged(int64_t index, const TDbfField& field, const uint8_t* record, uint32_t block) {
  const std::string bytes = ReferenceBytes(field, record);
  damaged_.insert({field.Offset, bytes});
  {
    std::lock_guard<std::mutex> hold(gToldMutex);
    if (!gToldDamage.insert(path_ + '\0' + std::to_string(index) + '\0' + field.Name + '\0' + bytes).second) return;
  }
  const std::string where = block ? "它指向备注文件的第" + std::to_string(block) + "块，那里没有一个完整的内容"
                                  : "它不是备注文件中的块号";
  damagedTold_.push_back({RecordRanges({index}) + "记录的字段" + field.Name, where});
}

namespace {
// Damaged values a message names before it says how many there are.
constexpr size_t kDamagedNamed = 8;
}  // namespace

std::string TDbfTable::DamagedNotice() {
  std::vector<std::pair<std::string, std::string>> told;
  told.swap(damagedTold_);
  if (told.empty()) return "";
  const std::string table = "数据表" + path_ + "中";
  if (told.size() == 1)
    return table + told[0].first + "已损坏（" + told[0].second +
           "），现在读作空的。这条记录可能在一次没有存完的存入中只写了一部分，请检查它，并重新存入这个字段的内容。";
  std::string names;
  for (size_t i = 0; i < told.size() && i < kDamagedNamed; ++i)
    names += (i ? "；" : "") + told[i].first + "（" + told[i].second + "）";
  if (told.size() > kDamagedNamed) names += "等";
  return table + std::to_string(told.size()) + "个字段的内容已损坏，现在读作空的：" + names +
         "。这些记录可能在一次没有存完的存入中只写了一部分，请检查它们，并重新存入这些字段的内容。";
}

uint32_t TDbfTable::WriteBlob(const TDbfField& field, const std::string& data) {
  (void)field;  // every BLOB column shares the one memo file
  TDbfBlobChange change(*this);
  const uint32_t block = change.Write(data);
  change.Keep();
  return block;
}

TDbfTable::TLock::TLock(TDbfTable& table) : table_(table) {
  if (table_.lockDepth_ == 0) {
    table_.lock_.emplace(table_.fd_, true, table_.path_);
    try {
      table_.Locked();
    } catch (...) {
      table_.lock_.reset();
      throw;
    }
  }
  ++table_.lockDepth_;
}

TDbfTable::TLock::~TLock() {
  if (--table_.lockDepth_ > 0) return;
  table_.Unlocking();
  table_.lock_.reset();
}

namespace {
// The most records one journal entry names: more are read as the whole
// table is.
constexpr int64_t kJournalRecords = 4096;
}  // namespace

uint32_t TDbfTable::Digest(const TMemoMark& memo) const {
  const dbfio::FileStamp table = dbfio::StampOf(fd_);
  return TMemoJournal::Digest({uint64_t(table.Size), uint64_t(table.ChangedNs), uint64_t(memo.File.Size),
                               memo.NextFree, memo.Writes});
}

// A group cut short whose own rollback failed (or a program stopped in
// the middle of a group) left its old records beside the table: they go
// back before anything reads or writes the records, unless another
// program wrote the table since (the user is told then).
bool TDbfTable::RestoreOldRecords(std::vector<int64_t>* restored) {
  if (readOnly_ && !unrestorableTold_) {
    // Told once: nothing here can change while the table stays unwritable.
    unrestorableTold_ = true;
    const std::string notice = dbfrollback::UnrestorableNotice(path_, fd_);
    if (!notice.empty()) notices_.push_back(notice);
  }
  if (readOnly_ || !dbfrollback::Pending(path_)) return false;
  std::optional<dbfio::TableLock> writing;
  if (!lock_) writing.emplace(fd_, true, path_);
  dbfrollback::TPutBack put = dbfrollback::Restore(path_, fd_);
  if (!put.Notice.empty()) notices_.push_back(put.Notice);
  if (restored) *restored = std::move(put.Restored);
  return put.Done;
}

std::vector<std::string> TDbfTable::TakeNotices() {
  std::vector<std::string> notices;
  notices.swap(notices_);
  // Every damaged value found in one message, however many there are.
  const std::string damaged = DamagedNotice();
  if (!damaged.empty()) notices.push_back(damaged);
  return notices;
}

void TDbfTable::Locked() {
  written_ = TWritten{};
  // Other programs' writes are found before the old records go back, so
  // that putting them back names only them.
  if (memo_) {
    const TMemoMark now = memo_->Mark();
    if (!(dbfio::StampOf(fd_) == tableSeen_) || !(now == memoSeen_)) {
      memo_->Reload();
      // Files this program could not take in when it let the lock go last
      // (its own journal entry failed) differ by its own write.
      const bool others = !leftUnread_;
      if (others) otherWrites_.Begin();
      if (!CatchUp(now)) {
        ClaimsLost();
        if (others) otherWrites_.Everything();
      }
    }
  }
  std::vector<int64_t> restored;
  if (RestoreOldRecords(&restored)) {
    count_ = HeaderCount();
    written_.Untracked = true;
    ClaimsLost();
    // What this program loaded of those records is written over.
    otherWrites_.Begin();
    for (size_t i = 0, j = 0; i < restored.size(); i = j) {
      for (j = i + 1; j < restored.size() && restored[j] == restored[j - 1] + 1;) ++j;
      otherWrites_.Records(restored[i], int64_t(j - i));
    }
  }
  if (!memo_) return;
  leftUnread_ = false;
  lockDigest_ = Digest(memo_->Mark());
  lockCount_ = HeaderCount();
  own_.Watch(fd_);
  memo_->Watch();
  writesWithoutLock_ = false;
}

// A program that takes no lock may write while this one holds it: a value
// it puts into free blocks between values leaves the memo header and the
// files' sizes as they were, and the record it names it from is one this
// program does not read again. Only the files' stamps, moved since a
// write of ours, show it.
void TDbfTable::NoteWritesWithoutLock() {
  if (writesWithoutLock_ || !memo_ || (!own_.Others(fd_) && !memo_->OthersWrote())) return;
  writesWithoutLock_ = true;
  ClaimsLost();
  otherWrites_.Begin();
  otherWrites_.Everything();
}

bool TDbfTable::CatchUp(const TMemoMark& now) {
  if (!claims_->Known()) return false;
  std::vector<TJournalEntry> entries;
  if (!now.Journal.Since(memoSeen_.Journal.Head(), entries) || entries.empty()) return false;
  uint32_t digest = seenDigest_;
  for (const TJournalEntry& entry : entries) {
    if (entry.Before != digest) return false;
    digest = entry.After;
  }
  if (digest != Digest(now)) return false;
  try {
    std::vector<TMemoClaims::TRewrite> rewrites;
    for (const TJournalEntry& entry : entries) ReadRecordClaims(entry.First, entry.Count, entry.Ends, rewrites);
    claims_->Rewritten(rewrites);
    // What the entries cannot hide: the claims as caught up must take in
    // every record the header counts and lie inside the memo file.
    if (claims_->Records() < HeaderCount() || !memo_->Holds(claims_->Space().End(), now)) return false;
  } catch (const EDatabaseError&) {
    return false;
  }
  for (const TJournalEntry& entry : entries) otherWrites_.Records(entry.First, entry.Count);
  return true;
}

// The records' blocks as the file holds them now.
void TDbfTable::ReadRecordClaims(int64_t first, int64_t count, bool ends, std::vector<TMemoClaims::TRewrite>& rewrites) {
  constexpr int64_t kChunk = 256;
  std::vector<uint8_t> records;
  for (int64_t from = first; from < first + count; from += kChunk) {
    const int64_t n = std::min(kChunk, first + count - from);
    records.resize(size_t(n * recordLength_));
    if (!dbfio::ReadAt(fd_, headerLength_ + from * recordLength_, records.data(), n * recordLength_))
      throw EDatabaseError("数据表" + path_ + "不完整（文件被截断）。");
    for (int64_t i = 0; i < n; ++i) {
      TMemoClaims::TRewrite& rewrite = rewrites.emplace_back();
      rewrite.Index = from + i;
      for (const size_t c : blobColumns_) rewrite.Blocks.push_back(BlockAt(fields_[c], records.data() + i * recordLength_));
      rewrite.Ends = ends && from + i == first + count - 1;
    }
  }
}

void TDbfTable::Wrote(int64_t first, int64_t last, bool ends) {
  if (written_.First < 0 || first < written_.First) written_.First = first;
  if (last >= written_.Last) {
    written_.Last = last;
    written_.Ends = ends;
  }
}

void TDbfTable::Unlocking() noexcept {
  if (memo_) {
    try {
      NoteWritesWithoutLock();
      TMemoMark now = memo_->Mark();
      const TWritten& w = written_;
      // An entry only for files as this program's own writes left them: a
      // program that takes no lock may have written meanwhile.
      const bool asLeft =
          !writesWithoutLock_ && memo_->AsLeft(now) && HeaderCount() == (w.Ends ? w.Last + 1 : lockCount_);
      if (w.First >= 0 && !w.Untracked && w.Last - w.First < kJournalRecords && asLeft) {
        TJournalEntry entry;
        entry.Seq = now.Journal.Head() + 1;
        entry.First = uint32_t(w.First);
        entry.Count = uint32_t(w.Last - w.First + 1);
        entry.Ends = w.Ends;
        entry.Before = lockDigest_;
        entry.After = Digest(now);
        memo_->Journal(entry);
        now = memo_->Mark();
      }
      memoSeen_ = now;
      seenDigest_ = Digest(now);
    } catch (const EDatabaseError&) {
      memoSeen_ = TMemoMark{};  // read again at the next lock
      leftUnread_ = true;
    }
  }
  tableSeen_ = dbfio::StampOf(fd_);
  written_ = TWritten{};
}

// Whole records past the header's count (an append that stopped before the
// header took it in) count too, up to an end-of-file mark: other readers
// read on to that mark, so their values stay as they are.
void TDbfTable::ReadClaims(bool check) {
  claims_->Lost();
  const size_t columns = blobColumns_.size();
  const int64_t size = dbfio::FileSize(fd_);
  const int64_t counted = HeaderCount();
  const int64_t present = std::max<int64_t>(0, (size - headerLength_) / recordLength_);
  constexpr int64_t kChunk = 1024;
  std::vector<uint32_t> recordBlocks;
  recordBlocks.reserve(size_t(std::min(present, counted)) * columns);
  std::vector<uint8_t> records;
  bool ended = false;
  for (int64_t first = 0; first < present && !ended; first += kChunk) {
    const int64_t n = std::min(kChunk, present - first);
    records.resize(size_t(n * recordLength_));
    if (!dbfio::ReadAt(fd_, headerLength_ + first * recordLength_, records.data(), n * recordLength_))
      throw EDatabaseError("数据表" + path_ + "不完整（文件被截断）。");
    for (int64_t i = 0; i < n && !ended; ++i) {
      const uint8_t* record = records.data() + i * recordLength_;
      const bool uncounted = first + i >= counted;
      if (uncounted && record[0] == kFileEnd) {
        ended = true;
        break;
      }
      for (const size_t c : blobColumns_) {
        uint32_t block = 0;
        try {
          block = BlockAt(fields_[c], record);
        } catch (const EDatabaseError&) {
          // Bytes past the records that are no reference name nothing; a
          // counted record's is a damaged value of that record.
          if (!uncounted) NoteDamaged(first + i, fields_[c], record, 0);
        }
        recordBlocks.push_back(block);
      }
    }
  }
  // Records held back in a group name what they will name once written.
  for (const auto& [index, held] : group_.Held()) {
    const size_t at = size_t(index) * columns;
    if (recordBlocks.size() < at + columns) recordBlocks.resize(at + columns, 0);
    for (size_t c = 0; c < columns; ++c) recordBlocks[at + c] = BlockAt(fields_[blobColumns_[c]], held.New.data());
  }
  // A counted record's reference that names no value's start (a record
  // write cut in its middle) is a damaged value of that record, not a
  // damaged table: it reads as empty, and the blocks from it to the end
  // stay claimed.
  claims_->Assign(std::move(recordBlocks), group_.GivenUp(), [&](uint32_t block, size_t record) {
    if (!check || record >= size_t(counted)) return;
    try {
      memo_->Check(block);
    } catch (const EDatabaseError&) {
      const std::vector<uint8_t> bytes = RecordOnDisk(int64_t(record));
      for (const size_t c : blobColumns_)
        if (BlockAt(fields_[c], bytes.data()) == block) NoteDamaged(int64_t(record), fields_[c], bytes.data(), block);
    }
  });
}

void TDbfTable::NeedClaims() {
  if (memo_ && !claims_->Known()) ReadClaims(false);
}

void TDbfTable::NameRecord(int64_t index, const uint8_t* record, bool ends) {
  if (!memo_ || !claims_->Known()) return;
  std::vector<uint32_t> now(blobColumns_.size());
  try {
    for (size_t c = 0; c < now.size(); ++c) now[c] = BlockAt(fields_[blobColumns_[c]], record);
  } catch (const EDatabaseError&) {
    ClaimsLost();  // read from the records again when needed
    return;
  }
  // The blocks a record gives up are free at once when its write is on the
  // disk; in a group, once the group's records are.
  claims_->SetRecord(index, now, ends, [this](uint32_t block) {
    if (groupLock_) group_.GiveUp(block);
    else claims_->Unname(block);
  });
}

bool TDbfTable::Grouping() const { return memo_ && !readOnly_ && dbfio::Deferring(); }

void TDbfTable::BeginGroup() {
  if (groupLock_) return;
  groupLock_ = std::make_unique<TLock>(*this);
  group_.Begin(HeaderCount());
  count_ = group_.StoredCount();
  dbfio::Enlist(this);
  // A group is written when the program waits (a message box, the end of a
  // batch's loop) as well, so that it holds the table no longer than that.
  if (QCoreApplication::instance())
    QTimer::singleShot(int(TDbfGroup::kAge.count()), QCoreApplication::instance(), [] { dbfio::CommitGroupsLater(); });
}

void TDbfTable::HoldForBatch() {
  if (!Grouping()) return;
  // A walk that posts nothing lets the lock go as often as a group would
  // (a group with records is written by its next post).
  if (groupLock_ && group_.Empty() && group_.Due()) CommitGroup();
  BeginGroup();
}

void TDbfTable::Hold(int64_t index, const std::vector<uint8_t>& record) {
  group_.Hold(index, group_.NeedsOld(index) ? RecordOnDisk(index) : std::vector<uint8_t>(), record);
  if (!group_.Due()) return;
  try {
    CommitGroup();
  } catch (const EDatabaseError& e) {
    // The post itself was held like the others before it: the batch hears
    // of the whole group before it says it is done.
    dbfio::KeepLateFailure(e.what());
  }
}

void TDbfTable::CommitGroup() {
  dbfio::Dismiss(this);
  if (!groupLock_) return;
  if (!group_.Empty()) {
    const bool appended = count_ > group_.StoredCount();
    bool reached = false;  // the records may be on the file
    try {
      // The values first, on the disk, and the records the group replaces
      // beside the table; then the records that name the values, runs of
      // neighbours in one write each; then the header's count; then the
      // old records go.
      memo_->Sync();
      KeepOldRecords();
      reached = true;
      for (const auto& [first, bytes] : group_.Runs(recordLength_, appended ? kFileEnd : -1))
        own_.WriteAt(fd_, headerLength_ + first * recordLength_, bytes.data(), int64_t(bytes.size()), path_);
      // A count goes to the disk after the records it takes in; a date
      // alone goes with them.
      if (!appended) StampHeader(count_);
      dbfio::SyncNow(fd_, path_);
      if (appended) {
        StampHeader(count_);
        dbfio::SyncNow(fd_, path_);
      }
    } catch (const EDatabaseError& e) {
      written_.Untracked = true;
      throw EDatabaseError(std::string(e.what()) + DropGroup(reached));
    }
    // The group is whole on the disk: a stop from here on must not undo
    // it, so its file says so before it goes. A file that cannot go is
    // dropped unused by the next open.
    if (rollbackKept_) {
      dbfrollback::Complete(path_);
      try {
        dbfrollback::Drop(path_);
      } catch (const EDatabaseError&) {
      }
    }
    rollback_ = {};
    Wrote(group_.Held().begin()->first, group_.Held().rbegin()->first, appended);
  }
  const std::vector<uint32_t> givenUp = group_.End();
  if (claims_ && claims_->Known())
    for (const uint32_t block : givenUp) claims_->Unname(block);
  groupLock_.reset();
}

void TDbfTable::KeepOldRecords() {
  rollback_ = {};
  dbfrollback::TTableEnd& end = rollback_.End;
  end = {headerLength_, recordLength_, group_.StoredCount(), dbfio::FileSize(fd_), {}};
  const int64_t counted = headerLength_ + end.Count * recordLength_;
  if (end.Size > counted) {
    end.Tail.resize(size_t(end.Size - counted));
    if (!dbfio::ReadAt(fd_, counted, end.Tail.data(), end.Size - counted)) end.Tail.clear();
  }
  rollback_.NewCount = count_;
  for (const auto& [index, held] : group_.Held()) rollback_.Records[index] = {held.Old, held.New};
  // Where the folder takes no new file the old records stay in memory: the
  // group is still taken back whole when it fails, only a stop of the
  // program in the middle of it leaves what it got to.
  rollbackKept_ = dbfrollback::Keep(path_, rollback_);
}

// A failed group's records go back to what they were (the ones it added
// are cut off, the end-of-file mark after the stored count again), from
// the old records kept beside the table; then what the file holds tells
// which records were not stored. Should that fail too, the old records
// stay beside the table and are put back at the next open or write. The
// values the group wrote stay, named by no record, and the claims are read
// again.
std::string TDbfTable::DropGroup(bool reached) {
  bool putBack = false;
  if (reached) {
    try {
      own_.Own(fd_, [&] { putBack = dbfrollback::PutBack(path_, fd_, rollback_, rollbackKept_).Done; });
    } catch (const EDatabaseError&) {
      // The file itself says below which records it holds.
    }
  }
  if (putBack && rollbackKept_) {
    dbfrollback::Complete(path_);
    try {
      dbfrollback::Drop(path_);
    } catch (const EDatabaseError&) {
    }
  }
  const int64_t stored = group_.StoredCount();
  int64_t counted = stored;
  try {
    counted = HeaderCount();
  } catch (const EDatabaseError&) {
  }
  TNotStored lost;
  lost.After = stored;
  lost.Pending = reached && !putBack && rollbackKept_ && dbfrollback::Pending(path_);
  for (const auto& [index, held] : group_.Held()) {
    std::vector<uint8_t> now(static_cast<size_t>(recordLength_));
    const bool read =
        !reached || dbfio::ReadAt(fd_, headerLength_ + index * recordLength_, now.data(), recordLength_);
    const bool isNew = reached && read && index < counted && now == held.New;
    if (isNew && !lost.Pending) continue;  // stored after all
    if (held.Old.empty()) ++lost.Added;
    else if (isNew) lost.Undone.push_back(index);  // until the old one is put back
    else if (!reached || (read && now == held.Old)) lost.Kept.push_back(index);
    else lost.Torn.push_back(index);
  }
  count_ = counted;
  group_.End();
  rollback_ = {};
  ClaimsLost();
  groupLock_.reset();
  dbfio::CountNotStored(lost.Count());
  return lost.Text();
}

TDbfBlobChange::TDbfBlobChange(TDbfTable& table) : table_(table) {
  // A read-only table takes no lock: its record write refuses the post.
  if (!table.readOnly_) lock_.emplace(table);
}

TDbfBlobChange::~TDbfBlobChange() {
  if (started_ && !kept_) table_.memo_->Undo();
  // From here on the record names the contents, or nothing does.
  if (started_ && table_.claims_->Known() && table_.claims_->Reads() == claimsRead_)
    for (const uint32_t block : written_) table_.claims_->Unname(block);
}

uint32_t TDbfBlobChange::Write(const std::string& data) {
  table_.CheckWritable();
  if (!table_.memo_) throw EDatabaseError("数据表" + table_.path_ + "没有备注文件。");
  if (data.empty()) return 0;
  if (!started_) {
    table_.memo_->BeginChange();
    started_ = true;
    // Before the claims find room for the post's values (a value may not
    // be named before its own record is written, so never between them).
    table_.NoteWritesWithoutLock();
    table_.NeedClaims();
    claimsRead_ = table_.claims_->Reads();
  }
  TMemoExtent used;
  const uint32_t block = table_.memo_->Write(data, table_.claims_->Space(), used);
  table_.claims_->Name(block, &used);
  written_.push_back(block);
  return block;
}

void TDbfBlobChange::Keep() {
  if (started_ && !kept_) {
    // Other programs read the claims again before they store a value.
    table_.memo_->CountWrite();
    table_.memo_->EndChange();
  }
  kept_ = true;
}

void TDbfTable::Create(const std::string& path, TDbfLevel level, const std::vector<TDbfField>& definitions) {
  const std::string native = NativePath(path);
  const HeaderLayout layout = LayoutOf(level);
  std::vector<TDbfField> fields(definitions);
  bool memo = false;
  int recordLength = 1;
  for (TDbfField& f : fields) {
    if (f.IsBlob() && f.Length == 0) f.Length = 10;
    if (f.Name.empty() || int(f.Name.size()) > MaxNameLength(level) || f.Length < 1 || f.Length > 255)
      throw EDatabaseError("无法在数据表" + native + "中建立字段" + f.Name + "。");
    f.Offset = recordLength;
    recordLength += f.Length;
    memo |= f.IsBlob();
  }
  const int headerLength = layout.descriptorsAt + int(fields.size()) * layout.descriptorSize + 1;
  if (fields.empty() || recordLength > 0xFFFF || headerLength > 0xFFFF)
    throw EDatabaseError("无法用这些字段建立数据表" + native + "。");

  std::vector<uint8_t> header(size_t(headerLength), 0);
  header[0] = VersionByte(level, memo);
  PutDate(header.data() + 1);
  dbfio::Put16(header.data() + 8, uint16_t(headerLength));
  dbfio::Put16(header.data() + 10, uint16_t(recordLength));
  header[29] = kDbfLanguageGbk;
  for (size_t i = 0; i < fields.size(); ++i) {
    uint8_t* d = header.data() + layout.descriptorsAt + i * layout.descriptorSize;
    std::memcpy(d, fields[i].Name.data(), fields[i].Name.size());
    uint8_t* typeBytes = d + (level == dbfLevel7 ? 32 : 11);
    typeBytes[0] = uint8_t(fields[i].Type);
    if (level == dbfLevel7) {
      typeBytes[1] = uint8_t(fields[i].Length);
      typeBytes[2] = uint8_t(fields[i].Decimals);
    } else {
      d[16] = uint8_t(fields[i].Length);
      d[17] = uint8_t(fields[i].Decimals);
    }
  }
  header.back() = kHeaderEnd;
  header.push_back(kFileEnd);

  if (memo) TDbfMemo::Create(MemoPathOf(native), level != dbfLevel3, UpperCase(ChangeFileExt(ExtractFileName(native), "")));
  int fd = open(native.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw EDatabaseError("无法建立数据表" + native + "：" + SysErrorMessage(errno));
  try {
    dbfio::WriteAt(fd, 0, header.data(), int64_t(header.size()), native);
    dbfio::Flush(fd, native);
  } catch (...) {
    dbfio::Close(fd, native);
    throw;
  }
  dbfio::Close(fd, native);
}
