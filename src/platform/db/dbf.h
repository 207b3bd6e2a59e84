// dBASE table files: the .DBF record file of levels III, IV, 5 and 7 with its
// .DBT memo file. This is the file edge of the data access layer: it checks
// every length and offset it reads, writes in an order that leaves the table
// readable after a failure part way, and holds the operating-system locks
// that keep two programs from damaging one table.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/db/dbfgroup.h"
#include "platform/db/dbfio.h"
#include "platform/db/dbfmemo.h"
#include "platform/db/dbfmemoclaims.h"
#include "platform/db/dbfotherwrites.h"
#include "platform/db/dbfrollback.h"
#include "platform/runtime/sysutils.h"

// Every failure of the data access layer.
CW_DECLARE_EXCEPTION(EDatabaseError, Exception)
// The table is held by another program (opened for its sole use, or locked
// longer than this one waits): it may succeed when tried again later.
CW_DECLARE_EXCEPTION(ETableBusy, EDatabaseError)

enum TDbfLevel { dbfLevel3 = 3, dbfLevel4 = 4, dbfLevel5 = 5, dbfLevel7 = 7 };

// Language driver byte of a table whose text is GBK (code page 936).
constexpr uint8_t kDbfLanguageGbk = 0x7A;

// One column as the header declares it.
struct TDbfField {
  std::string Name;  // as stored (ASCII)
  char Type = 'C';   // 'C' text, 'N'/'F' number, 'D' date, 'L' logical,
                     // 'M' memo, 'B' binary, 'G' OLE, 'I'/'+' long, ...
  int Length = 0;
  int Decimals = 0;
  int Offset = 0;  // in the record, after the deletion flag byte

  // Held in the memo file, the record keeps only a block number.
  bool IsBlob() const { return Type == 'M' || Type == 'B' || Type == 'G'; }
};

// An open table file. Records are addressed by their physical index
// (0-based, deleted ones included); a record is its raw bytes, the deletion
// flag first.
//
// The table keeps the memo blocks its records name in memory (a
// TMemoSpace), read at open and kept current by its own writes; when the
// files show that another program wrote since this one last held the
// lock, they are read again from the records before the next value is
// stored. Inside a deferred-sync scope (dbfio::DeferredSync) the records
// are held back and written in groups: the values of a group's records are
// synced to the disk before the records are written, and the blocks those
// records gave up are free only once the records are synced in turn. The
// table stays locked while it holds a group back. A group that cannot be
// written is taken back whole: its records keep what they had on the disk,
// the ones it added are gone, and the failure names them.
class TDbfTable final : private dbfio::GroupWriter {
 public:
  // Opens `path` (a .DBF) and its memo file when a column needs one.
  // Shared opening lets other programs open the table too; exclusive opening
  // fails while anyone else has it open. A file that cannot be written is
  // opened read-only. Raises EDatabaseError for a missing, truncated or
  // corrupt table or memo file, ETableBusy while another program holds it.
  static std::unique_ptr<TDbfTable> Open(const std::string& path, bool exclusive);

  // Writes a new empty table (and its memo file when a column needs one) in
  // the given level, with GBK as its language. Replaces existing files.
  static void Create(const std::string& path, TDbfLevel level, const std::vector<TDbfField>& fields);

  ~TDbfTable();

  TDbfLevel Level() const { return level_; }
  const std::vector<TDbfField>& Fields() const { return fields_; }
  int RecordLength() const { return recordLength_; }
  bool ReadOnly() const { return readOnly_; }
  const std::string& Path() const { return path_; }

  // Records the header counts, deleted ones included.
  int64_t PhysicalCount() const { return count_; }
  // Reads the header again (another program may have added records).
  void Reload();

  std::vector<uint8_t> ReadRecord(int64_t index) const;
  // Rewrites an existing record.
  void WriteRecord(int64_t index, const std::vector<uint8_t>& record);
  // Marks a record deleted: its flag byte alone, under the lock.
  void MarkDeleted(int64_t index);
  // Adds a record at the end and returns its index: the record is written
  // and flushed before the header counts it.
  int64_t AppendRecord(const std::vector<uint8_t>& record);
  // Removes every record and empties the memo file.
  void Zap();

  // A blank record: live flag and every byte blank.
  std::vector<uint8_t> BlankRecord() const;

  // BLOB columns: the content a record points to, and storing a new content
  // (returns the block number to put in the record; 0 for an empty one) in
  // blocks no stored record names. A post stores its contents through a
  // TDbfBlobChange instead, which keeps the table locked up to its record.
  // A reference found damaged at open (it names no value's start, or is
  // no number: a record write cut in its middle) reads as an empty value
  // and block 0; the user is told of it once.
  std::string ReadBlob(const TDbfField& field, const std::vector<uint8_t>& record) const;
  int64_t BlobSize(const TDbfField& field, const std::vector<uint8_t>& record) const;
  uint32_t BlobBlock(const TDbfField& field, const std::vector<uint8_t>& record) const;
  // Record `index`'s reference in `field`, whose value could not be read,
  // was torn by another program's write cut short since the open (it is
  // no number, or names no whole value): it is then a damaged value, read
  // as empty and told as the open tells one. A read that fails on the disk
  // raises its error.
  bool TornSinceOpen(int64_t index, const TDbfField& field, const std::vector<uint8_t>& record);
  uint32_t WriteBlob(const TDbfField& field, const std::string& data);

  // Times the claims were read from every record: at open, and after a
  // write the journal of record writes does not tell.
  uint64_t ClaimsReads() const { return claims_ ? claims_->Reads() : 0; }

  // Inside a deferred-sync scope: a record is loaded under the group's
  // lock (taken now when no group holds it), so that no other program
  // writes between a batch's load and its post.
  void HoldForBatch();

  // Writes the records held back in a deferred-sync scope now (their
  // values synced first) and lets the lock go. A failure raises
  // EDatabaseError naming the records not stored.
  void CommitGroup() override;

  // Whether a batch's groups keep their old records beside the table, so
  // that a stop in the middle of one is put back at the next open.
  bool BatchesProtected() const { return readOnly_ || !memo_ || dbfrollback::CanKeep(path_); }

  // What the user is to be told that no failure carries (old records
  // found beside the table that could not be put back), once.
  std::vector<std::string> TakeNotices();

  // Reading beside other programs (dbfsharedread.cpp). Two marks differ
  // when any program wrote to the files between them.
  struct TChangeMark {
    dbfio::FileStamp Table;
    TMemoMark Memo;
    bool operator==(const TChangeMark& other) const { return Table == other.Table && Memo == other.Memo; }
  };
  TChangeMark ChangeMark() const;
  // Whether the file on disk still holds record `index` (its header counts
  // it and its bytes are there): a copy put back in its place may not.
  bool HoldsOnDisk(int64_t index) const;
  // Runs `read` under the table's read lock (under this program's write
  // lock when it holds it), so that a record and the values it names are
  // read as they stood together: no post of ours frees and refills a
  // value's blocks in between.
  void ReadShared(const std::function<void()>& read) const;

  // Other programs' writes, as found each time this program takes the
  // lock (or reads the header again): how many times they may have
  // written record `index` after epoch `since` (TOtherWrites::kMany when
  // the journal cannot tell). A single write of a program of ours never
  // puts a new value in the blocks the record named before it.
  uint64_t Epoch() const { return otherWrites_.Epoch(); }
  int OthersWroteTimes(int64_t index, uint64_t since) const { return otherWrites_.Times(index, since); }

 private:
  TDbfTable() = default;
  void ReadHeader();
  void CheckWritable() const;
  void StampHeader(int64_t count);
  int64_t HeaderCount() const;
  uint32_t BlockOf(const TDbfField& field, const std::vector<uint8_t>& record) const;
  uint32_t BlockAt(const TDbfField& field, const uint8_t* record) const;
  // Whether the reference `field` holds in `record` was found damaged.
  bool Damaged(const TDbfField& field, const std::vector<uint8_t>& record) const;
  // Record `index`'s reference in `field` is damaged (`block`: the block
  // it names, 0 when it is no number): it reads as empty, and is told.
  void NoteDamaged(int64_t index, const TDbfField& field, const uint8_t* record, uint32_t block);
  friend class TDbfBlobChange;

  // The blocks the records name: read from the records (also whole records
  // past the header's count, up to an end-of-file mark); at open each
  // counted record's references are checked too.
  void ReadClaims(bool check);
  void NeedClaims();
  // Record `index` now names what `record` names; `ends` drops the slots
  // after it (an append writes the end-of-file mark after its record).
  void NameRecord(int64_t index, const uint8_t* record, bool ends);
  void ClaimsLost() {
    if (claims_) claims_->Lost();
  }
  std::vector<uint8_t> RecordOnDisk(int64_t index) const;
  // Other programs' writes since this one last let the lock go: the
  // records the journal names are read again when it chains from the
  // files as this program left them, else every record before the next
  // value is stored. This program's own writes go into the journal.
  void Locked();
  // Writes of a program that takes no lock while this one held it: the
  // claims are read again before the next value is stored, other
  // programs' writes are taken as unknown, and no journal entry hides them.
  void NoteWritesWithoutLock();
  bool RestoreOldRecords(std::vector<int64_t>* restored = nullptr);
  void Unlocking() noexcept;
  uint32_t Digest(const TMemoMark& memo) const;
  bool CatchUp(const TMemoMark& now);
  // The blocks of records [first, first + count) as the file holds them
  // now; `ends`: the last was appended.
  void ReadRecordClaims(int64_t first, int64_t count, bool ends, std::vector<TMemoClaims::TRewrite>& rewrites);
  // Records [first, last] were written under the lock; `ends`: the last
  // was appended.
  void Wrote(int64_t first, int64_t last, bool ends);
  // Deferred-sync groups.
  bool Grouping() const;
  void BeginGroup();
  void Hold(int64_t index, const std::vector<uint8_t>& record);
  // Takes a group that failed back; `reached`: its records may be on the
  // file. Returns what the failure adds: the records not stored.
  std::string DropGroup(bool reached);
  // Writes the records the group replaces beside the table, synced (kept
  // in memory too, for taking a failed group back).
  void KeepOldRecords();

  // The table's write lock for as long as it lives; nested ones (a record
  // written inside a post) leave it to the outermost.
  class TLock {
   public:
    explicit TLock(TDbfTable& table);
    ~TLock();
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

   private:
    TDbfTable& table_;
  };

  std::string path_;
  int fd_ = -1;
  bool readOnly_ = false;
  TDbfLevel level_ = dbfLevel3;
  std::vector<TDbfField> fields_;
  int64_t count_ = 0;
  int headerLength_ = 0;
  int recordLength_ = 0;
  bool touched_ = false;  // written to since it was opened
  int lockDepth_ = 0;
  std::optional<dbfio::TableLock> lock_;  // while lockDepth_ > 0
  std::unique_ptr<TDbfMemo> memo_;

  // The memo blocks in use, with the memo file.
  std::vector<size_t> blobColumns_;  // the BLOB fields' indexes
  std::unique_ptr<TMemoClaims> claims_;
  // The files as this program left them when it last let the lock go, and
  // their digest; the files when it took the lock; what it wrote since.
  dbfio::FileStamp tableSeen_;
  TMemoMark memoSeen_;
  uint32_t seenDigest_ = 0, lockDigest_ = 0;
  int64_t lockCount_ = 0;  // the header's count when it took the lock
  struct TWritten {
    int64_t First = -1, Last = -1;
    bool Ends = false;
    bool Untracked = false;  // written in a way the journal does not tell
  };
  TWritten written_;
  TOtherWrites otherWrites_;
  bool leftUnread_ = false;  // the files as this program left them are not known
  dbfio::OwnWrites own_;     // the table file's own writes while locked
  bool writesWithoutLock_ = false;  // seen in this hold of the lock

  // The group held back, and the table's lock while it is.
  TDbfGroup group_;
  std::unique_ptr<TLock> groupLock_;
  dbfrollback::TRollback rollback_;  // the group being written, with what it replaces
  bool rollbackKept_ = false;        // and its file beside the table
  std::vector<std::string> notices_;
  bool unrestorableTold_ = false;  // a dead batch beside a table this program cannot write
  // The references found damaged: the field's offset with its bytes.
  std::set<std::pair<int, std::string>> damaged_;
  // Those not told yet: the record and field, and what is wrong.
  std::vector<std::pair<std::string, std::string>> damagedTold_;
  // One message for every damaged value not told yet; "" for none.
  std::string DamagedNotice();
};

// One post's BLOB contents. While it lives the table stays locked, so the
// record that will point at the contents is written under the same lock
// (no other program of ours can take their blocks for free meanwhile).
// Each content goes into blocks that no record (deleted ones too) claims
// and none of this post's contents took: committed values are never
// written over, whatever their lengths claim or however they overlap. Unless Keep is called (the record is about to be written), the
// blocks the contents added at the end of the memo file are given back
// when it ends; the record's old values were never touched.
class TDbfBlobChange {
 public:
  explicit TDbfBlobChange(TDbfTable& table);
  ~TDbfBlobChange();
  // The block number to put in the record; 0 for an empty content.
  uint32_t Write(const std::string& data);
  void Keep();
  TDbfBlobChange(const TDbfBlobChange&) = delete;
  TDbfBlobChange& operator=(const TDbfBlobChange&) = delete;

 private:
  TDbfTable& table_;
  std::optional<TDbfTable::TLock> lock_;
  std::vector<uint32_t> written_;  // blocks named by this post until its record does
  uint64_t claimsRead_ = 0;
  bool started_ = false, kept_ = false;
};

// Field values in the record bytes. Text is UTF-8 in memory and GBK in the
// record; a text longer than its column is cut on a character boundary.
namespace dbfvalue {
// The value as text, trailing blanks removed; "" for a blank column.
std::string Get(const TDbfField& field, const std::vector<uint8_t>& record);
bool IsBlank(const TDbfField& field, const std::vector<uint8_t>& record);
// Raises EDatabaseError for a value the column cannot hold.
void Set(const TDbfField& field, std::vector<uint8_t>& record, const std::string& value);
void Clear(const TDbfField& field, std::vector<uint8_t>& record);
void SetBlock(const TDbfField& field, std::vector<uint8_t>& record, uint32_t block);
}  // namespace dbfvalue
