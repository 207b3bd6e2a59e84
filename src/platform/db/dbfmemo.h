// The .DBT memo file of a dBASE table: numbered blocks after a header that
// holds the next free block. Level III stores text ended by two 0x1A bytes;
// levels IV, 5 and 7 put an 8-byte header with the length before each
// content, so they hold any bytes.
//
// A content, once a record names it, is never written over: a new value
// goes into blocks that no record names (a run between contents, or new
// blocks after all of them), and the blocks of the value it replaces are
// free once no record names them any more. The file keeps the plain layout
// every reader of the format knows; which blocks are free follows from the
// records, so no free list is kept on disk.
#pragma once

#include <algorithm>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/dbfio.h"
#include "platform/db/dbfmemojournal.h"
#include "platform/db/dbfmemospace.h"

// What tells that another program wrote to a memo file: the file's size and
// change time, its next free block, and the count of writes that programs
// of ours keep in the header.
struct TMemoMark {
  dbfio::FileStamp File;
  uint32_t NextFree = 0, Writes = 0;
  TMemoJournal Journal;  // which records programs of ours wrote
  bool operator==(const TMemoMark& other) const {
    return File == other.File && NextFree == other.NextFree && Writes == other.Writes;
  }
};

class TDbfMemo {
 public:
  // `lengthHeaders`: the IV/5/7 layout. Raises EDatabaseError for a missing,
  // truncated or corrupt file.
  static std::unique_ptr<TDbfMemo> Open(const std::string& path, bool readOnly, bool lengthHeaders);
  static void Create(const std::string& path, bool lengthHeaders, const std::string& tableName);
  ~TDbfMemo();

  // Raises EDatabaseError when `block` does not point at a whole content.
  // A reference past what the header said at the last read makes it read
  // the header again first (another program may have added the content).
  void Check(uint32_t block) const;
  // Whether `block` points at a whole content, looked up as Check does; a
  // header that cannot be read raises EDatabaseError, so a failing disk is
  // never taken for a torn reference.
  bool Whole(uint32_t block) const;
  std::string Read(uint32_t block) const;
  int64_t Size(uint32_t block) const;
  // The blocks the content at `block` claims, as far as its length (or its
  // end mark) reaches, even where that runs over other contents. A block
  // that holds no whole content claims everything from it to the end
  // (and `whole`, when given, is set false).
  TMemoExtent Extent(uint32_t block, bool* whole = nullptr) const;
  // Stores `data` in blocks that `space` has free (TMemoSpace::Find). The
  // content is flushed before the header takes in blocks past its next
  // free block. Returns the first block and sets `used` to the blocks it
  // took; claiming them in `space` is left to the caller.
  uint32_t Write(const std::string& data, TMemoSpace& space, TMemoExtent& used);
  // The first block after the header (with this program's counters and
  // journal in it), where new values may go.
  uint32_t FirstBlock() const;
  // Whether the header's next free block lies past the file's end (as the
  // header was last read): the file was cut, or another writer left it so.
  bool NextFreePastEnd() const;
  // A value a record names lies inside that header (another writer put
  // it right after its own, shorter one): the counters and the journal are
  // not written from now on, so that no write of ours lands on it. Other
  // programs' writes are then seen by the files' stamps alone.
  void ValueInHeader(uint32_t block) {
    if (block != 0 && block < FirstBlock()) valuesInHeader_ = true;
  }
  // Counts a write in the header, for other programs to see (Mark).
  void CountWrite();
  // The file as it is now, read from the disk.
  TMemoMark Mark() const;
  // Whether `mark` shows the next free block and size as this program's
  // own reads and writes left them (no other program added contents).
  bool AsLeft(const TMemoMark& mark) const { return mark.NextFree == nextFree_ && mark.File.Size == fileSize_; }
  // Whether claims ending at block `end` lie inside the file `mark` shows.
  bool Holds(uint64_t end, const TMemoMark& mark) const {
    return end <= std::max<uint64_t>(mark.NextFree, (uint64_t(mark.File.Size) + blockSize_ - 1) / blockSize_);
  }
  // Adds an entry to the journal of record writes in the header.
  void Journal(const TJournalEntry& entry);
  // From the table's lock taken: whether a program that takes no lock
  // wrote to the file since (its stamp moved between writes of ours).
  void Watch() { own_.Watch(fd_); }
  bool OthersWrote() const { return own_.Others(fd_); }
  // Pushes the contents written so far to the disk now.
  void Sync();
  // A change that can be given back: Undo returns the blocks added after
  // the old end since BeginChange (header and file length), unless another
  // program has added contents since. Blocks in use are never touched.
  void BeginChange();
  void Undo() noexcept;
  void EndChange();
  // Drops every content.
  void Reset();
  // Reads the header again (another program may have added contents).
  void Reload();

 private:
  TDbfMemo() = default;
  void ReadHeader() const;
  uint64_t EndBlock() const;
  bool TailEnded() const;
  int64_t ContentLength(uint32_t block, int64_t* start) const;
  int64_t FoundLength(uint32_t block, int64_t* start) const;
  int64_t TextEnd(uint32_t block) const;
  std::string Content(const std::string& data) const;

  struct TUndo {
    bool Active = false;
    uint32_t NextFree = 0, WrittenNextFree = 0;
    int64_t FileSize = 0;
  };

  std::string path_;
  int fd_ = -1;
  bool lengthHeaders_ = true;
  // Read from the header, and again when a reference points past them.
  mutable uint32_t blockSize_ = 512;
  mutable uint32_t nextFree_ = 1;
  mutable int64_t fileSize_ = 0;
  TUndo undo_;
  bool valuesInHeader_ = false;
  dbfio::OwnWrites own_;
  // Level III: for each block, where the first end mark at or after its
  // start lies (-1: none before the end of the file). Found in one pass over
  // the file when first needed, dropped whenever the file may have changed,
  // so that an unended text costs no pass of its own.
  mutable std::vector<int64_t> textEnds_;
  mutable bool textEndsKnown_ = false;
};
