// Byte-level helpers shared by the table and memo files: positioned reads
// and writes that either move every byte or raise, and little-endian fields.
#pragma once

#include <cstdint>
#include <string>

namespace dbfio {

// Reads exactly `count` bytes at `offset`; false when the file is shorter.
bool ReadAt(int fd, int64_t offset, void* buffer, int64_t count);
// How many positioned reads the table and memo files had so far, for the
// benches and tests of what a walk over the records costs.
uint64_t ReadCount();
// Writes every byte at `offset` or raises EDatabaseError naming `what`.
void WriteAt(int fd, int64_t offset, const void* buffer, int64_t count, const std::string& what);
// Pushes written bytes to the disk, so that later writes cannot overtake them.
void Flush(int fd, const std::string& what);
// Whether Flush waits for the disk (on by default). Tests that write
// thousands of records turn it off: the order of the writes stays, only the
// wait for the disk goes.
void SetDiskSync(bool on);
// Turns the wait off for a scope (a table a test or a bench makes in its
// set-up) and on again when it ends.
struct NoDiskSync {
  NoDiskSync() { SetDiskSync(false); }
  ~NoDiskSync() { SetDiskSync(true); }
  NoDiskSync(const NoDiskSync&) = delete;
  NoDiskSync& operator=(const NoDiskSync&) = delete;
};
// How many times the files were pushed to the disk so far (counted whether
// or not SetDiskSync lets the push wait), for tests of when syncs happen.
uint64_t SyncCount();
// Closes an open table or memo file; what a deferred-sync scope left
// unsynced in it goes to the disk first, while the descriptor still names it.
void Close(int fd, const std::string& what) noexcept;

// A batch of writes that syncs once at its end instead of once per write:
// inside the scope Flush only marks the file dirty; the scope's end (also
// when left by an exception) pushes every dirty file once, and a file
// closed meanwhile is pushed by its close. Scopes nest; the outermost syncs.
class DeferredSync {
 public:
  DeferredSync();
  ~DeferredSync() noexcept(false);
  DeferredSync(const DeferredSync&) = delete;
  DeferredSync& operator=(const DeferredSync&) = delete;
};
void Truncate(int fd, int64_t size, const std::string& what);
int64_t FileSize(int fd);

// Pushes written bytes to the disk now, also inside a deferred-sync scope.
void SyncNow(int fd, const std::string& what);
// Whether a deferred-sync scope is open.
bool Deferring();
// The outermost deferred-sync scope open now, by a number no other scope
// of this run has; 0 when none is.
uint64_t Batch();

// A table that holds writes back inside a deferred-sync scope and writes
// them as one group: enlisted while it holds some, it is asked to write
// them before the scope's end syncs the files, and before this program
// waits for a table lock (it may be the one holding it).
class GroupWriter {
 public:
  virtual void CommitGroup() = 0;

 protected:
  ~GroupWriter() = default;
};
void Enlist(GroupWriter* writer);
void Dismiss(GroupWriter* writer) noexcept;
// Asks every enlisted writer to write its group now.
void CommitGroups();
// The same from a timer while the program waits: a failure is kept and
// raised at the end of the deferred-sync scope.
void CommitGroupsLater() noexcept;
// Keeps a failure to write a group where no caller can hear it (a close,
// a post whose record filled the group), to raise at the end of the
// deferred-sync scope. Failures of different groups are all kept.
void KeepLateFailure(const std::string& failure) noexcept;
// Records that groups failed to store, counted as they fail (their
// records keep the values they had), so that a batch can say how many of
// its posts were stored.
void CountNotStored(int64_t records) noexcept;
int64_t NotStoredCount() noexcept;
// Posts that returned, counted as they return (a post's record may still
// be in a group that fails later), so that a batch stopped by an error can
// say how many of its records were stored.
void CountPosted() noexcept;
int64_t PostedCount() noexcept;
// Writes every group held back and pushes every file the scope left dirty
// now, inside the scope: what a batch does before it says it is done.
// Returns the failures (the kept ones too), "" when all is on the disk.
std::string SettleGroups() noexcept;

// How long a post or an open waits for another program's lock.
constexpr int kLockWaitMs = 8000;

// The table's operating-system lock: a write lock held for the duration of
// one write (or one group of them), a read lock while an open reads the
// table. Both wait for another program's lock up to kLockWaitMs, then
// raise. A program that waits shows it, so that a program that posts
// again and again lets it in between two of its posts.
class TableLock {
 public:
  TableLock(int fd, bool write, const std::string& what);
  ~TableLock();
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;

 private:
  int fd_;
};

// The size and last change of a file, to tell whether someone wrote to it.
struct FileStamp {
  int64_t Size = -1;
  int64_t ChangedNs = 0;
  bool operator==(const FileStamp& other) const { return Size == other.Size && ChangedNs == other.ChangedNs; }
};
// The change time (st_ctim), which every write moves and no writer can set
// back, unlike the time a file says it was modified.
FileStamp StampOf(int fd);

// A file's writes while this program holds the table's lock: its own go
// through here, each leaving the file's stamp kept, so that a stamp that
// moved since shows a write of a program that takes no lock. A write in
// the same tick of the file clock as one of ours shows only where the
// system gives a file whose time was just read a finer time at its next
// change (Linux does for ext4, XFS, Btrfs and tmpfs).
class OwnWrites {
 public:
  // The lock taken: another program's writes count from here.
  void Watch(int fd) {
    stamp_ = StampOf(fd);
    others_ = false;
  }
  template <typename Write>
  void Own(int fd, Write&& write) {
    if (!(StampOf(fd) == stamp_)) others_ = true;
    try {
      write();
    } catch (...) {
      stamp_ = StampOf(fd);
      throw;
    }
    stamp_ = StampOf(fd);
  }
  void WriteAt(int fd, int64_t offset, const void* buffer, int64_t count, const std::string& what) {
    Own(fd, [&] { dbfio::WriteAt(fd, offset, buffer, count, what); });
  }
  void Truncate(int fd, int64_t size, const std::string& what) {
    Own(fd, [&] { dbfio::Truncate(fd, size, what); });
  }
  // Whether another program wrote to the file since Watch.
  bool Others(int fd) const { return others_ || !(StampOf(fd) == stamp_); }

 private:
  FileStamp stamp_;
  bool others_ = false;
};

inline uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace dbfio
