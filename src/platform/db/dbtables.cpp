#include "platform/db/dbtables.h"

#include <algorithm>
#include <cstdint>

#include "platform/controls/dialogs.h"

namespace {

std::unique_ptr<TField> MakeField(TDataSet* dataSet, const TDbfField& column, int index) {
  switch (column.Type) {
    case 'C': return std::make_unique<TStringField>(dataSet, column.Name, ftString, column.Length, index);
    case 'M': return std::make_unique<TMemoField>(dataSet, column.Name, ftMemo, 0, index);
    case 'B': return std::make_unique<TBlobField>(dataSet, column.Name, ftBlob, 0, index);
    case 'G': return std::make_unique<TGraphicField>(dataSet, column.Name, ftGraphic, 0, index);
    case 'N': return std::make_unique<TField>(dataSet, column.Name, column.Decimals ? ftFloat : ftInteger, column.Length, index);
    case 'F': return std::make_unique<TField>(dataSet, column.Name, ftFloat, column.Length, index);
    case 'I':
    case '+': return std::make_unique<TField>(dataSet, column.Name, ftInteger, column.Length, index);
    case 'L': return std::make_unique<TField>(dataSet, column.Name, ftBoolean, column.Length, index);
    case 'D': return std::make_unique<TField>(dataSet, column.Name, ftDate, column.Length, index);
    default: return std::make_unique<TField>(dataSet, column.Name, ftUnknown, column.Length, index);
  }
}

}  // namespace

TTable::~TTable() {
  try {
    CloseDiscarding();
  } catch (...) {
  }
}

void TTable::CheckInactive() const {
  if (GetActive()) throw EDatabaseError("Cannot perform this operation on an open dataset.");
}

void TTable::SetDatabaseName(const std::string& value) {
  CheckInactive();
  databaseName_ = value;
}

void TTable::SetTableName(const std::string& value) {
  CheckInactive();
  tableName_ = value;
}

void TTable::SetExclusive(bool value) {
  CheckInactive();
  exclusive_ = value;
}

std::string TTable::FileName() const {
  std::string name = tableName_;
  if (ExtractFileExt(name).empty()) name += ".DBF";
  if (!databaseName_.empty()) name = IncludeTrailingPathDelimiter(databaseName_) + name;
  return NativePath(name);
}

TDbfLevel TTable::Level() const {
  CheckActive();
  return file_->Level();
}

void TTable::EmptyTable() {
  if (!GetActive()) {
    TDbfTable::Open(FileName(), true)->Zap();
    return;
  }
  if (!exclusive_) throw EDatabaseError("数据表" + FileName() + "须以独占方式打开才能清空。");
  Cancel();  // every record goes: a pending change too
  file_->Zap();
  Refresh();
}

void TTable::InternalOpen() {
  if (tableName_.empty()) throw EDatabaseError("Missing TableName property.");
  file_ = TDbfTable::Open(FileName(), exclusive_);
  FindLiveRecords();
  const auto& columns = file_->Fields();
  for (size_t i = 0; i < columns.size(); ++i) AddField(MakeField(this, columns[i], int(i)));
  InternalInitRecord();
  idle_ = std::make_unique<TIdleWork>([this] {
    if (State() == dsBrowse && !readingAside_) SettleDigests();
  });
  TellNotices();
}

// A reference another program tore after this table was opened reads as
// the damaged value it is (empty, told once the lock is let go), so that a
// new value can be stored in its place; any other failure is raised as it is.
template <typename TRead>
auto TTable::ReadStoredBlob(const TField& field, const TRead& read, bool& torn) const -> decltype(read()) {
  try {
    return read();
  } catch (const EDatabaseError&) {
    if (!file_->TornSinceOpen(recordIndex_, Column(field), record_)) throw;
  }
  torn = true;
  return read();
}

// Old records found beside the table that were not put back: the user
// hears why, once.
void TTable::TellNotices() const {
  if (!file_) return;
  for (const std::string& notice : file_->TakeNotices()) Dialogs().MessageBox(notice, "数据表", MB_OK | MB_ICONWARNING);
}

// Looked at once a batch (the first post in it), not at every post.
void TTable::WarnUnprotectedBatch() {
  const uint64_t batch = dbfio::Batch();
  if (toldUnprotected_ || batch == 0 || batch == batchLookedAt_) return;
  batchLookedAt_ = batch;
  if (file_->BatchesProtected()) return;
  toldUnprotected_ = true;
  Dialogs().MessageBox("数据表" + file_->Path() + "所在的文件夹里不能建立保存原来记录的文件" +
                           "（文件夹不允许建立或改名文件，或那里有另一个用户的同名文件），" +
                           "这次批量存入如果在中途停止（程序被关闭或断电），已经写入的记录无法恢复成原来的内容。" +
                           "\n\n如果要避免这种情况，请先把数据表复制到可以写入的文件夹再存入。",
                       "数据表", MB_OK | MB_ICONWARNING);
}

void TTable::InternalClose() {
  idle_.reset();
  file_.reset();
  toldUnprotected_ = false;
  batchLookedAt_ = 0;
  live_.clear();
  record_.clear();
  loaded_.clear();
  newBlobs_.clear();
  seenBlobs_.clear();
  settledDigests_.clear();
  digestsDue_ = false;
  readMark_ = {};
}

void TTable::FindLiveRecords() {
  live_.clear();
  live_.reserve(size_t(file_->PhysicalCount()));
  for (int64_t i = 0; i < file_->PhysicalCount(); ++i)
    if (file_->ReadRecord(i)[0] != kDeletedFlag) live_.push_back(uint32_t(i));
}

// Records a batch added are gone again when their group could not be
// stored: the live ones end before the table's count.
int TTable::InternalRecordCount() const {
  if (!file_) return 0;
  const auto end = uint32_t(std::min<int64_t>(file_->PhysicalCount(), UINT32_MAX));
  return int(std::lower_bound(live_.begin(), live_.end(), end) - live_.begin());
}

void TTable::InternalRefresh() {
  file_->Reload();
  FindLiveRecords();
  TellNotices();
}

void TTable::InternalLoad(int index) {
  // The cursor may still be on a record of a group that was not stored.
  recordIndex_ = live_.at(size_t(std::max(0, std::min(index, InternalRecordCount() - 1))));
  // No mark of the files here (a walk pays none): the first BLOB read
  // looks at them.
  if (dbfio::Deferring()) file_->HoldForBatch();
  record_ = file_->ReadRecord(recordIndex_);
  refsAt_ = ++steps_;
  loaded_ = record_;
  loadEpoch_ = file_->Epoch();
  seenBlobs_.clear();
  newBlobs_.clear();
  settledDigests_.clear();
  if (!readingAside_) cancelling_ = false;
  digestsDue_ = !readingAside_ && !dbfio::Deferring();
}

void TTable::SettleDigests() {
  if (!digestsDue_ || !file_ || recordIndex_ < 0) return;
  digestsDue_ = false;
  try {
    file_->ReadShared([&] {
      const std::vector<uint8_t> stored = file_->ReadRecord(recordIndex_);
      for (size_t i = 0; i < file_->Fields().size(); ++i) {
        const TDbfField& field = file_->Fields()[i];
        if (!field.IsBlob() || seenBlobs_.count(int(i)) || newBlobs_.count(int(i))) continue;
        std::copy_n(stored.begin() + field.Offset, field.Length, loaded_.begin() + field.Offset);
        std::copy_n(stored.begin() + field.Offset, field.Length, record_.begin() + field.Offset);
        settledDigests_[int(i)] = BlobDigest(file_->ReadBlob(field, stored));
      }
      loadEpoch_ = file_->Epoch();
    });
  } catch (const EDatabaseError&) {
    settledDigests_.clear();  // a damaged value shows when it is read
  }
}

// The record keeps the values its desk was shown: a post compares with
// them, and what another program stored since is looked at then.
void TTable::InternalEdit(int index) {
  const int64_t physical = live_.at(size_t(std::max(0, std::min(index, InternalRecordCount() - 1))));
  if (physical != recordIndex_) InternalLoad(index);
  SettleDigests();
  const std::vector<uint8_t> stored = StoredRecord("不能修改。");
  if (stored[0] == kDeletedFlag)
    throw ERecordDeleted(RecordName(stored) + "已被另一个程序删除，不能修改。");
}

// A cancelled edit keeps what the desk was shown: the texts as loaded,
// the pictures as they were followed, and what counts as seen (a reload
// would take another program's newer values as seen, never shown).
void TTable::InternalCancelEdit(int index) {
  const int64_t physical = live_.at(size_t(std::max(0, std::min(index, InternalRecordCount() - 1))));
  if (physical != recordIndex_) return InternalLoad(index);
  for (const TDbfField& column : file_->Fields())
    if (!column.IsBlob()) std::copy_n(loaded_.begin() + column.Offset, column.Length, record_.begin() + column.Offset);
  record_[0] = loaded_[0];
  newBlobs_.clear();
  // What the controls read now to show the record again was not shown
  // yet: the value a change is compared with stays the one shown before.
  cancelling_ = true;
}

// The current record comes back as it was, not read again, for the same
// reason.
void TTable::InternalReadAside(int index, const std::function<void()>& read) {
  struct TCurrent {
    int64_t Index;
    std::vector<uint8_t> Record, Loaded;
    std::map<int, std::string> NewBlobs;
    std::map<int, TSeenBlob> Seen;
    std::map<int, uint64_t> Digests;
    bool DigestsDue;
    uint64_t Epoch, RefsAt;
  };
  TCurrent saved{recordIndex_,           std::move(record_),    std::move(loaded_),
                 std::move(newBlobs_),   std::move(seenBlobs_), std::move(settledDigests_),
                 digestsDue_,            loadEpoch_,            refsAt_};
  auto restore = [&] {
    readingAside_ = false;
    settledDigests_ = std::move(saved.Digests);
    digestsDue_ = saved.DigestsDue;
    recordIndex_ = saved.Index;
    record_ = std::move(saved.Record);
    loaded_ = std::move(saved.Loaded);
    newBlobs_ = std::move(saved.NewBlobs);
    seenBlobs_ = std::move(saved.Seen);
    loadEpoch_ = saved.Epoch;
    refsAt_ = saved.RefsAt;
  };
  try {
    readingAside_ = true;
    InternalLoad(index);
    read();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// One lock and one look at the files' mark for the whole round, where each
// BLOB read alone takes its own: a card's pictures read their fields a few
// times each.
void TTable::InternalReadTogether(const std::function<void()>& read) {
  if (roundAt_ != 0 || State() != dsBrowse || recordIndex_ < 0) return read();
  roundTorn_ = false;
  file_->ReadShared([&] {
    FollowStoredValues();
    struct TRoundEnds {
      TTable& table;
      ~TRoundEnds() {
        table.roundAt_ = 0;
        table.roundBlobs_.clear();
      }
    } ends{*this};
    roundAt_ = refsAt_;
    read();
  });
  if (roundTorn_) TellNotices();  // once the lock is let go
}

const std::string& TTable::RoundBlob(const TField& field) const {
  auto cached = roundBlobs_.find(field.Index);
  if (cached == roundBlobs_.end()) {
    bool torn = false;
    std::string value = ReadStoredBlob(field, [&] { return file_->ReadBlob(Column(field), record_); }, torn);
    roundTorn_ = roundTorn_ || torn;
    cached = roundBlobs_.emplace(field.Index, std::move(value)).first;
  }
  return cached->second;
}

void TTable::InternalInitRecord() {
  record_ = file_->BlankRecord();
  loaded_ = record_;
  recordIndex_ = -1;
  newBlobs_.clear();
  seenBlobs_.clear();
  settledDigests_.clear();
  digestsDue_ = false;
}

void TTable::InternalDelete(int index) {
  DropUnstored();
  file_->MarkDeleted(live_.at(size_t(index)));
  live_.erase(live_.begin() + index);
  TellNotices();
}

bool TTable::InternalGetText(const TField& field, std::string& value) const {
  if (dbfvalue::IsBlank(Column(field), record_)) return false;
  value = dbfvalue::Get(Column(field), record_);
  return true;
}

void TTable::InternalSetText(const TField& field, const std::string& value) {
  if (file_->ReadOnly()) throw EDatabaseError("数据表" + file_->Path() + "是只读的。");
  dbfvalue::Set(Column(field), record_, value);
}

void TTable::InternalClearField(const TField& field) {
  if (Column(field).IsBlob()) newBlobs_[field.Index].clear();
  else dbfvalue::Clear(Column(field), record_);
}

std::string TTable::InternalGetBlob(const TField& field) const {
  auto it = newBlobs_.find(field.Index);
  if (it != newBlobs_.end()) return it->second;
  // A round is a walk (a print) over records no control shows: what it
  // reads is nothing a change replaces, and the next load forgets it.
  if (InRound()) return RoundBlob(field);
  std::string value;
  bool torn = false;
  file_->ReadShared([&] {
    FollowStoredValues();
    value = ReadStoredBlob(field, [&] { return file_->ReadBlob(Column(field), record_); }, torn);
  });
  if (torn) TellNotices();  // once the lock is let go
  // Shown while browsing, the value is the one a change of it replaces;
  // read during an edit, it was not what the change was made on.
  if (State() == dsBrowse && recordIndex_ >= 0 && !cancelling_)
    seenBlobs_[field.Index] = {file_->BlobBlock(Column(field), record_), file_->Epoch(), value, std::nullopt};
  return value;
}

int64_t TTable::InternalBlobSize(const TField& field) const {
  auto it = newBlobs_.find(field.Index);
  if (it != newBlobs_.end()) return int64_t(it->second.size());
  // In a round a size is asked before the value is read: both come from
  // one read.
  if (InRound()) return int64_t(RoundBlob(field).size());
  int64_t size = 0;
  bool torn = false;
  file_->ReadShared([&] {
    FollowStoredValues();
    size = ReadStoredBlob(field, [&] { return file_->BlobSize(Column(field), record_); }, torn);
  });
  if (torn) TellNotices();  // once the lock is let go
  return size;
}

void TTable::InternalSetBlob(const TField& field, const std::string& data) {
  if (file_->ReadOnly()) throw EDatabaseError("数据表" + file_->Path() + "是只读的。");
  newBlobs_[field.Index] = data;
}

int64_t TTable::PhysicalRecordCount() const { return file_ ? file_->PhysicalCount() : 0; }

int64_t TTable::PhysicalRecNo() const {
  return State() == dsInsert || recordIndex_ < 0 || IsEmpty() ? 0 : recordIndex_ + 1;
}

std::vector<int64_t> TTable::VisiblePhysicalRecNos() const {
  std::vector<int64_t> numbers(static_cast<size_t>(InternalRecordCount()));
  for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = int64_t(live_[i]) + 1;
  return numbers;
}

bool TTable::GotoPhysicalRecNo(int64_t recNo) {
  CheckActive();
  if (recNo < 1 || recNo > UINT32_MAX) return false;
  const auto end = live_.begin() + InternalRecordCount();
  const auto at = std::lower_bound(live_.begin(), end, uint32_t(recNo - 1));
  if (at == end || *at != uint32_t(recNo - 1)) return false;
  SetRecNo(int(at - live_.begin()) + 1);
  return PhysicalRecNo() == recNo;
}

void TTable::SetShownText(const TField& field, const std::string& value) {
  if (State() != dsEdit || Column(field).IsBlob()) throw EDatabaseError("SetShownText: not a text field in edit state");
  dbfvalue::Set(Column(field), loaded_, value);
}
