#include "platform/db/dbfio.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/dbf.h"

namespace dbfio {

namespace {
std::atomic<uint64_t> gReads{0};
}  // namespace

uint64_t ReadCount() { return gReads.load(std::memory_order_relaxed); }

bool ReadAt(int fd, int64_t offset, void* buffer, int64_t count) {
  gReads.fetch_add(1, std::memory_order_relaxed);
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    ssize_t n = pread(fd, p, size_t(count), off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    offset += n;
    count -= n;
  }
  return true;
}

void WriteAt(int fd, int64_t offset, const void* buffer, int64_t count, const std::string& what) {
  auto* p = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    ssize_t n = pwrite(fd, p, size_t(count), off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EDatabaseError("无法写入" + what + "：" + SysErrorMessage(n < 0 ? errno : ENOSPC));
    p += n;
    offset += n;
    count -= n;
  }
}

namespace {
std::atomic<bool> gDiskSync{true};
std::atomic<uint64_t> gSyncs{0};
// The open deferred-sync scopes and the files they left dirty (descriptor
// to name for the error text).
std::mutex gDeferMutex;
int gDeferDepth = 0;
uint64_t gBatch = 0;  // the outermost scopes begun so far
std::map<int, std::string> gDirty;
std::vector<GroupWriter*> gWriters;
std::string gLateFailure;
std::atomic<int64_t> gNotStored{0};
std::atomic<int64_t> gPosted{0};
// Waiting marks of programs that did not take the lock when let go first
// (a program stopped while it waited), by descriptor: not waited for again
// while their mark stays.
std::vector<int> gIdleWaiters;

void Sync(int fd, const std::string& what) {
  ++gSyncs;
  if (!gDiskSync) return;
  if (fdatasync(fd) != 0 && errno != EINVAL)
    throw EDatabaseError("无法写入" + what + "：" + SysErrorMessage(errno));
}
}  // namespace

void SetDiskSync(bool on) { gDiskSync = on; }

void SyncNow(int fd, const std::string& what) {
  Sync(fd, what);
  std::lock_guard<std::mutex> hold(gDeferMutex);
  gDirty.erase(fd);  // nothing left for the scope's end to push
}

bool Deferring() {
  std::lock_guard<std::mutex> hold(gDeferMutex);
  return gDeferDepth > 0;
}

void Enlist(GroupWriter* writer) {
  std::lock_guard<std::mutex> hold(gDeferMutex);
  if (std::find(gWriters.begin(), gWriters.end(), writer) == gWriters.end()) gWriters.push_back(writer);
}

void Dismiss(GroupWriter* writer) noexcept {
  std::lock_guard<std::mutex> hold(gDeferMutex);
  gWriters.erase(std::remove(gWriters.begin(), gWriters.end(), writer), gWriters.end());
}

void CommitGroups() {
  std::vector<GroupWriter*> writers;
  {
    std::lock_guard<std::mutex> hold(gDeferMutex);
    writers = gWriters;
  }
  // Each one dismisses itself; every group is written even when one fails.
  std::string failure;
  for (GroupWriter* writer : writers) {
    try {
      writer->CommitGroup();
    } catch (const EDatabaseError& e) {
      if (failure.empty()) failure = e.what();
    }
  }
  if (!failure.empty()) throw EDatabaseError(failure);
}

void KeepLateFailure(const std::string& failure) noexcept {
  std::lock_guard<std::mutex> hold(gDeferMutex);
  if (gLateFailure.find(failure) != std::string::npos) return;
  if (!gLateFailure.empty()) gLateFailure += "\n";
  gLateFailure += failure;
}

void CountNotStored(int64_t records) noexcept { gNotStored += records; }

int64_t NotStoredCount() noexcept { return gNotStored; }

void CountPosted() noexcept { ++gPosted; }

int64_t PostedCount() noexcept { return gPosted; }

void CommitGroupsLater() noexcept {
  try {
    CommitGroups();
  } catch (const EDatabaseError& e) {
    KeepLateFailure(e.what());
  }
}

uint64_t SyncCount() { return gSyncs; }

void Flush(int fd, const std::string& what) {
  {
    std::lock_guard<std::mutex> hold(gDeferMutex);
    if (gDeferDepth > 0) {
      gDirty.emplace(fd, what);
      return;
    }
  }
  Sync(fd, what);
}

void Close(int fd, const std::string& what) noexcept {
  bool dirty;
  {
    std::lock_guard<std::mutex> hold(gDeferMutex);
    dirty = gDirty.erase(fd) > 0;
  }
  try {
    if (dirty) Sync(fd, what);
  } catch (const EDatabaseError&) {
    // A close cannot report; the bytes are written, only the wait failed.
  }
  close(fd);
}

DeferredSync::DeferredSync() {
  std::lock_guard<std::mutex> hold(gDeferMutex);
  if (gDeferDepth++ == 0) ++gBatch;
}

uint64_t Batch() {
  std::lock_guard<std::mutex> hold(gDeferMutex);
  return gDeferDepth > 0 ? gBatch : 0;
}

namespace {
// Writes the groups, then pushes the files taken from the dirty list (the
// whole list when `leaving`, as the outermost scope ends); every file is
// pushed even when one fails. Returns the failures, the kept ones too.
std::string Settle(bool leaving) noexcept {
  std::string failure;
  try {
    CommitGroups();
  } catch (const EDatabaseError& e) {
    failure = e.what();
  }
  std::map<int, std::string> dirty;
  std::string late;
  {
    std::lock_guard<std::mutex> hold(gDeferMutex);
    if (leaving) --gDeferDepth;
    dirty.swap(gDirty);
    late.swap(gLateFailure);
  }
  // A failure kept earlier names its groups; the one just raised may be
  // the same text again.
  if (!late.empty() && late.find(failure) != std::string::npos) failure = late;
  else if (!late.empty()) failure = late + "\n" + failure;
  for (const auto& [fd, what] : dirty) {
    try {
      Sync(fd, what);
    } catch (const EDatabaseError& e) {
      if (failure.find(e.what()) == std::string::npos) failure += (failure.empty() ? "" : "\n") + std::string(e.what());
    }
  }
  return failure;
}
}  // namespace

std::string SettleGroups() noexcept { return Settle(false); }

DeferredSync::~DeferredSync() noexcept(false) {
  {
    std::lock_guard<std::mutex> hold(gDeferMutex);
    if (gDeferDepth > 1) {
      --gDeferDepth;
      return;
    }
  }
  // The held-back records go to the files first, their values synced
  // before them; then every file is pushed once. The first failure is
  // raised unless the scope is already being left by an exception.
  const std::string failure = Settle(true);
  if (!failure.empty() && std::uncaught_exceptions() == 0) throw EDatabaseError(failure);
}

void Truncate(int fd, int64_t size, const std::string& what) {
  if (ftruncate(fd, off_t(size)) != 0) throw EDatabaseError("无法写入" + what + "：" + SysErrorMessage(errno));
}

int64_t FileSize(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 ? int64_t(st.st_size) : -1;
}

namespace {

// The table lock covers the file's bytes (and far past them); a program
// waiting for it holds a read lock on one of the two bytes beyond that
// range, the other one at each of its tries, so that others see it move.
constexpr off_t kWaitingAt = off_t(1) << 62;
// How long a program that has just posted looks for a waiter that moves,
// and how long it then goes on without looking when none did.
constexpr auto kWatchWaiters = std::chrono::milliseconds(20);
constexpr auto kIdleWaitersKept = std::chrono::seconds(1);

bool SetLock(int fd, short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether another program holds a lock on [start, start + length).
bool Held(int fd, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  return fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// Which of the two waiting bytes other programs hold.
int WaitingMarks(int fd) { return int(Held(fd, kWaitingAt, 1)) | int(Held(fd, kWaitingAt + 1, 1)) << 1; }

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Descriptors whose waiters did not move when last watched, until when.
std::mutex gIdleMutex;
std::map<int, std::chrono::steady_clock::time_point> gIdleUntil;

// Whether a program waiting for the lock moves: its mark changes bytes
// within a few of its tries. A program stopped while it waited does not,
// and is then not watched again for a while, so that it holds nobody back.
bool WaiterMoves(int fd) {
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard<std::mutex> hold(gIdleMutex);
    const auto idle = gIdleUntil.find(fd);
    if (idle != gIdleUntil.end() && now < idle->second) return false;
    gIdleUntil.erase(fd);
  }
  // Mostly nobody waits: one look at both bytes says so.
  if (!Held(fd, kWaitingAt, 2)) return false;
  const int first = WaitingMarks(fd);
  if (first == 0) return false;
  for (const auto until = now + kWatchWaiters; std::chrono::steady_clock::now() < until;) {
    Pause(1);
    const int marks = WaitingMarks(fd);
    if (marks == 0) return false;  // it has gone
    if (marks != first) return true;
  }
  std::lock_guard<std::mutex> hold(gIdleMutex);
  gIdleUntil[fd] = std::chrono::steady_clock::now() + kIdleWaitersKept;
  return false;
}

}  // namespace

TableLock::TableLock(int fd, bool write, const std::string& what) : fd_(fd) {
  const short type = write ? F_WRLCK : F_RDLCK;
  // A program that has just posted lets a waiting one go first, until it
  // has taken the lock.
  if (WaiterMoves(fd_))
    for (int waited = 0; waited < 1000 && WaitingMarks(fd_) != 0 && !Held(fd_, 0, kWaitingAt); ++waited) Pause(1);
  if (SetLock(fd_, type, 0, kWaitingAt)) return;
  // The lock may be this program's own, held by a group of writes.
  CommitGroups();
  int side = 0;
  SetLock(fd_, F_RDLCK, kWaitingAt, 1);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
  bool locked = false;
  while (!(locked = SetLock(fd_, type, 0, kWaitingAt)) && std::chrono::steady_clock::now() < until) {
    Pause(1);
    side ^= 1;
    SetLock(fd_, F_RDLCK, kWaitingAt + side, 1);
    SetLock(fd_, F_UNLCK, kWaitingAt + (side ^ 1), 1);
  }
  SetLock(fd_, F_UNLCK, kWaitingAt, 2);
  if (!locked) throw ETableBusy("数据表" + what + "已被另一个程序锁定。");
}

TableLock::~TableLock() { SetLock(fd_, F_UNLCK, 0, kWaitingAt); }

FileStamp StampOf(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return {};
  return {int64_t(st.st_size), int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

}  // namespace dbfio
