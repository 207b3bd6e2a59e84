// The table component: a data set over one dBASE table file.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/idlework.h"
#include "platform/db/db.h"
#include "platform/db/dbf.h"

class TTable : public TDataSet {
 public:
  TTable() = default;
  ~TTable() override;

  // The folder of the table (any separators and letter case, as the system
  // writes paths) and its file name; ".DBF" is added to a name without an
  // extension. Neither may change while the table is open.
  std::string GetDatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& value);
  std::string GetTableName() const { return tableName_; }
  void SetTableName(const std::string& value);
  // Opening for the sole use of this program.
  bool GetExclusive() const { return exclusive_; }
  void SetExclusive(bool value);
  // The table file's path on disk.
  std::string FileName() const;
  // Removes every record. A closed table is opened exclusively for it; an
  // open one must be exclusive.
  void EmptyTable();
  // The file's dBASE level (while open).
  TDbfLevel Level() const;
  // How the window the user works in names a field (a grid's column title,
  // a picture's name): the question about a field another program changed
  // too names it so. Without one, the field's own name.
  using TFieldNaming = std::function<std::string(const std::string& fieldName)>;
  void SetFieldNaming(TFieldNaming naming) { naming_ = std::move(naming); }
  const TFieldNaming& GetFieldNaming() const { return naming_; }

  // Records by their number in the file, as dBASE numbers them (1-based,
  // deleted records counted): a number stays with its record while other
  // programs delete and append, until the file is packed or emptied.
  // The file's records, deleted ones counted, as last read.
  int64_t PhysicalRecordCount() const;
  // The current record's number; 0 for a new one.
  int64_t PhysicalRecNo() const;
  // The numbers of the visible records, in their order, as last read.
  std::vector<int64_t> VisiblePhysicalRecNos() const;
  // Makes the visible record with that number current (a pending change
  // is posted first, as a move posts it); false when the table lists no
  // such record.
  bool GotoPhysicalRecNo(int64_t recNo);
  // During an edit: `value` is what the user was shown of text field
  // `field` before this record was loaded (a line exported from the table
  // earlier). The post compares the stored value with it, so a field
  // another program changed since and this edit changes too is asked
  // about, as for a value shown at the load.
  void SetShownText(const TField& field, const std::string& value);

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  int InternalRecordCount() const override;
  void InternalLoad(int index) override;
  void InternalEdit(int index) override;
  void InternalCancelEdit(int index) override;
  void InternalCancelled() override { cancelling_ = false; }
  void InternalReadAside(int index, const std::function<void()>& read) override;
  void InternalReadTogether(const std::function<void()>& read) override;
  void InternalInitRecord() override;
  int InternalPost(bool inserting) override;
  void InternalDelete(int index) override;
  void InternalRefresh() override;
  bool InternalGetText(const TField& field, std::string& value) const override;
  void InternalSetText(const TField& field, const std::string& value) override;
  void InternalClearField(const TField& field) override;
  std::string InternalGetBlob(const TField& field) const override;
  int64_t InternalBlobSize(const TField& field) const override;
  void InternalSetBlob(const TField& field, const std::string& data) override;

 private:
  static constexpr uint8_t kDeletedFlag = '*';
  void CheckInactive() const;
  void FindLiveRecords();
  void TellNotices() const;
  // A stored value read by `read`; `torn` is set when its reference turned
  // out torn since the open (then it reads as empty and is to be told).
  template <typename TRead>
  auto ReadStoredBlob(const TField& field, const TRead& read, bool& torn) const -> decltype(read());
  // Before the first post of a batch into a folder where its old records
  // cannot be kept beside the table: the user hears that a stop in its
  // middle cannot be put back.
  void WarnUnprotectedBatch();
  // Forgets records a batch added whose group could not be stored.
  void DropUnstored() { live_.resize(size_t(InternalRecordCount())); }
  const TDbfField& Column(const TField& field) const { return file_->Fields()[size_t(field.Index)]; }

  // Posting beside other programs (dbtablepost.cpp): a post writes the
  // fields this program changed since it loaded the record and keeps the
  // rest as stored now; a field both changed is the user's choice.
  int PostNew();
  int PostChanges();
  bool ChangedHere(size_t column) const;
  bool ChangedThere(size_t column, const std::vector<uint8_t>& stored) const;
  bool BlobChangedThere(size_t column, const std::vector<uint8_t>& stored) const;
  bool BlobSurelyChanged(size_t column, const std::vector<uint8_t>& stored) const;
  std::vector<size_t> Conflicts(const std::vector<uint8_t>& stored) const;
  void AskAbout(size_t column, const std::vector<uint8_t>& stored);
  std::string RecordName(const std::vector<uint8_t>& stored) const;
  // The current record as stored now. One the file no longer holds (a copy
  // without it put back, the file cut) is gone (ERecordDeleted, ending
  // with `outcome`), not damage.
  std::vector<uint8_t> StoredRecord(const std::string& outcome) const;
  std::string FieldTitle(const TDbfField& field) const;
  // Before a BLOB value is read: another program may have given the record
  // new values since it was loaded (and its old blocks to another record).
  void FollowStoredValues() const;

  // A BLOB value of the current record as this program last saw it: its
  // reference, the table's epoch then (TDbfTable::Epoch) and its bytes once
  // they were read. Blocks are given up and filled again, so a reference
  // alone does not tell that the value is still the one seen.
  struct TSeenBlob {
    uint32_t Block = 0;
    uint64_t Epoch = 0;
    std::optional<std::string> Bytes;
    std::optional<uint64_t> Digest;  // of the value as the desk settled, when it was kept
  };
  TSeenBlob SeenBlob(size_t column) const;
  // A digest of each BLOB value of the record, unread: a post can tell
  // then whether another program stored another value since, however
  // often it wrote the record. A load reads no value (a walk pays for
  // none); the digests are taken when the desk settles on the record (the
  // message loop idle, which a person's look at the record needs, or an
  // edit begun), however it was loaded, from the values stored then, which
  // become the ones the record names (a value the desk read stays the one
  // it read). Inside a batch the load holds the table's lock up to the post
  // instead, so nothing is stored in between.
  void SettleDigests();
  static uint64_t BlobDigest(const std::string& value);
  bool StoredMoreThanOnce(const TSeenBlob& seen) const;
  // Whether a BLOB read belongs to the open ReadTogether round: the
  // record it began on is still loaded and shown, so the lock and the
  // files' mark taken at its start still hold for it.
  bool InRound() const { return roundAt_ != 0 && roundAt_ == refsAt_ && State() == dsBrowse; }
  // A BLOB value of the record read in the open round, from the files the
  // first time.
  const std::string& RoundBlob(const TField& field) const;

  std::string databaseName_, tableName_;
  bool exclusive_ = false;
  std::unique_ptr<TDbfTable> file_;
  std::vector<uint32_t> live_;  // physical index of each record not deleted (a header counts 32 bits)
  // The current record's bytes (BLOB references move on with the values
  // read), and as they were stored when it was loaded: what the user was
  // shown, which a post compares with (an edit does not load it again).
  mutable std::vector<uint8_t> record_;
  std::vector<uint8_t> loaded_;
  int64_t recordIndex_ = -1;      // its physical index, -1 for a new one
  std::map<int, std::string> newBlobs_;  // BLOB contents set since the record was loaded
  uint64_t loadEpoch_ = 0;
  std::map<int, uint64_t> settledDigests_;  // BLOB values as the desk settled (SettleDigests)
  bool digestsDue_ = false;              // the digests are still to be taken
  std::unique_ptr<TIdleWork> idle_;      // settles the digests while the user looks
  bool readingAside_ = false;            // a load for a grid row, not the current record
  bool toldUnprotected_ = false;         // since the open
  uint64_t batchLookedAt_ = 0;           // the batch whose protection was looked at
  bool cancelling_ = false;              // the controls take a cancelled edit in
  mutable std::map<int, TSeenBlob> seenBlobs_;  // BLOB values read while browsing since the load
  // The files' mark at the last BLOB read, and when (in steps_) it was taken
  // and the record's references were read: a record read after a mark that
  // still holds names the values stored now.
  mutable TDbfTable::TChangeMark readMark_;
  mutable uint64_t readMarkAt_ = 0, refsAt_ = 0, steps_ = 0;
  // The open ReadTogether round: refsAt_ when it began (0 for none) and
  // the BLOB values read in it.
  uint64_t roundAt_ = 0;
  mutable std::map<int, std::string> roundBlobs_;
  mutable bool roundTorn_ = false;  // a reference torn since the open was met in the round
  TFieldNaming naming_;
};
