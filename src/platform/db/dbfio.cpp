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
std::map<int, std::string> gDirty;
std::vector<GroupWriter*> gWriters;
std::string gLateFailure;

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
  if (gLateFailure.empty()) gLateFailure = failure;
}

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
  ++gDeferDepth;
}

DeferredSync::~DeferredSync() noexcept(false) {
  {
    std::lock_guard<std::mutex> hold(gDeferMutex);
    if (gDeferDepth > 1) {
      --gDeferDepth;
      return;
    }
  }
  // The held-back records go to the files first, their values synced
  // before them; then every file is pushed once. Every file is pushed even
  // when one fails; the first failure is raised unless the scope is
  // already being left by an exception.
  std::string failure;
  try {
    CommitGroups();
  } catch (const EDatabaseError& e) {
    failure = e.what();
  }
  std::map<int, std::string> dirty;
  {
    std::lock_guard<std::mutex> hold(gDeferMutex);
    --gDeferDepth;
    dirty.swap(gDirty);
    if (failure.empty()) failure = gLateFailure;
    gLateFailure.clear();
  }
  for (const auto& [fd, what] : dirty) {
    try {
      Sync(fd, what);
    } catch (const EDatabaseError& e) {
      if (failure.empty()) failure = e.what();
    }
  }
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
// waiting for it holds a read lock on one byte beyond that range.
constexpr off_t kWaitingAt = off_t(1) << 62;

bool SetLock(int fd, short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether another program waits for the table lock.
bool OthersWaiting(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kWaitingAt;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

TableLock::TableLock(int fd, bool write, const std::string& what) : fd_(fd) {
  const short type = write ? F_WRLCK : F_RDLCK;
  // A program that has just posted lets the ones waiting go first.
  for (int waited = 0; waited < 1000 && OthersWaiting(fd_); ++waited) Pause(1);
  if (SetLock(fd_, type, 0, kWaitingAt)) return;
  // The lock may be this program's own, held by a group of writes.
  CommitGroups();
  SetLock(fd_, F_RDLCK, kWaitingAt, 1);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
  bool locked = false;
  while (!(locked = SetLock(fd_, type, 0, kWaitingAt)) && std::chrono::steady_clock::now() < until) Pause(1);
  SetLock(fd_, F_UNLCK, kWaitingAt, 1);
  if (!locked) throw ETableBusy("数据表" + what + "已被另一个程序锁定。");
}

TableLock::~TableLock() { SetLock(fd_, F_UNLCK, 0, kWaitingAt); }

FileStamp StampOf(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return {};
  return {int64_t(st.st_size), int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace dbfio
