/*
 * Implements the framework's object assignment and its streams: an abstract stream whose checked
 * helpers sit on the subclasses' Read, Write and Seek, a memory stream over a block that
 * TMemoryStream owns and grows with realloc, and a file stream over a POSIX descriptor guarded by
 * flock. ReadBuffer and WriteBuffer turn short transfers into exceptions, and CopyFrom,
 * LoadFromStream and the save helpers rely on that. A memory stream keeps memory_, size_,
 * position_ and capacity_ in step; after a Seek the position may lie past the size, where reads
 * give nothing and writes zero-fill the gap. Opening a file maps the mode and share bits onto open
 * flags and a lock, and raises EFOpenError or EFCreateError on failure.
 */
#include "platform/runtime/classes.h"
#include "platform/runtime/savestream.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <typeinfo>

// TPersistent ---------------------------------------------------------------

namespace {

// Gives the dynamic type's demangled name for error text, "nil" for null, and falls back to the
// raw typeid name when demangling fails.
std::string ClassName(const TObject* object) {
  if (!object) return "nil";
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
  std::string result = status == 0 && name ? name : typeid(*object).name();
  std::free(name);
  return result;
}

}  // namespace

// A null source cannot dispatch AssignTo, so it raises with "nil" as the source name; otherwise
// the source decides whether it can copy into this, and the default AssignTo refuses.
void TPersistent::Assign(TPersistent* source) {
  if (source) {
    source->AssignTo(this);
    return;
  }
  throw EConvertError("Cannot assign a " + ClassName(source) + " to a " + ClassName(this));
}

void TPersistent::AssignTo(TPersistent* dest) {
  throw EConvertError("Cannot assign a " + ClassName(this) + " to a " + ClassName(dest));
}

// TStream -------------------------------------------------------------------

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // A negative count raises, a zero count succeeds without calling Read, and any short Read
  // raises, so callers either get all count bytes or an exception.
  if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError("读取数据流出错");
}

// Same contract as ReadBuffer, for writing.
void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count < 0 || (count != 0 && Write(buffer, count) != count))
    throw EWriteError("写入数据流出错");
}

// A zero count rewinds the source and copies all of it; any other count starts at the source's
// current position. E.g. 150000 bytes go as 65536, 65536 and 18928, each checked, so a short
// source raises with part of the data already written.
int64_t TStream::CopyFrom(TStream* source, int64_t count) {
  if (count == 0) {
    source->SetPosition(0);
    count = source->GetSize();
  }
  if (count < 0) throw EReadError("读取数据流出错");
  constexpr int64_t kChunk = 64 * 1024;
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(count, kChunk)));
  for (int64_t left = count; left > 0;) {
    int64_t n = std::min(left, kChunk);
    source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

// Seeks to the end and back, so it needs a seekable stream; e.g. at position 40 in a 100-byte
// stream it returns 100 and leaves the position at 40.
int64_t TStream::GetSize() {
  int64_t pos = Seek(0, soCurrent);
  int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

// The base stream cannot resize, so the request is ignored; the memory and file streams override
// it.
void TStream::SetSize(int64_t) {}

// Memory streams ----------------------------------------------------------------

namespace {

// Position `offset` from `origin`, or -1 when it would be negative or overflow.
int64_t TargetPosition(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size) {
  // E.g. offset -10 from soEnd with size 100 gives 90; offset -5 from soBeginning gives -1, as
  // does a sum past the int64 range.
  int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position : size;
  int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
  return target;
}

}  // namespace

int64_t TCustomMemoryStream::Read(void* buffer, int64_t count) {
  // A position at or beyond size_ reads as end of data; e.g. position 90, size 100, count 50
  // copies 10 bytes.
  if (count <= 0 || position_ >= size_) return 0;
  int64_t n = std::min(count, size_ - position_);
  std::memcpy(buffer, memory_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

// A target past the end is accepted without growing the block; a -1 target leaves the position
// unchanged.
int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = TargetPosition(offset, origin, position_, size_);
  if (target < 0) return -1;
  position_ = target;
  return position_;
}

// Writes the whole block regardless of the current position, which is left alone.
void TCustomMemoryStream::SaveToStream(TStream* stream) { stream->WriteBuffer(memory_, size_); }

// Commit runs only after the whole block is written, so an exception from SaveToStream skips it.
void TCustomMemoryStream::SaveToFile(const std::string& name) {
  TSaveFileStream file(name);
  SaveToStream(&file);
  file.Commit();
}

// Only the pointer and size change; the position is left as it is and the caller keeps ownership
// of the memory.
void TCustomMemoryStream::SetPointer(void* ptr, int64_t size) {
  memory_ = static_cast<uint8_t*>(ptr);
  size_ = size;
}

TMemoryStream::~TMemoryStream() { Clear(); }

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  int64_t end = 0;
  // A non-positive count or an end past the int64 range writes nothing and reports 0.
  if (count <= 0 || __builtin_add_overflow(position_, count, &end)) return 0;
  // E.g. position 10, size 4, count 3: end is 13, capacity grows to at least 13, bytes 4 to 9 are
  // zeroed and size becomes 13.
  if (end > size_) {
    if (end > capacity_) SetCapacity(end);
    // A write past the end leaves no stale bytes in the gap.
    if (position_ > size_) std::memset(memory_ + size_, 0, static_cast<size_t>(position_ - size_));
    size_ = end;
  }
  std::memcpy(memory_ + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size");
  int64_t old = size_;
  // SetCapacity also shrinks the block; growth is zero-filled so the new tail reads as zeros, and
  // a position past the new size is pulled back to it.
  SetCapacity(size);
  if (size > old) std::memset(memory_ + old, 0, static_cast<size_t>(size - old));
  size_ = size;
  if (position_ > size) position_ = size;
}

// Resets every counter so the stream is empty and reusable; the destructor runs it to free the
// block.
void TMemoryStream::Clear() {
  std::free(memory_);
  memory_ = nullptr;
  size_ = position_ = capacity_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream) {
  // Rewinds the source and copies it whole into a block sized for it; an empty source gives an
  // empty stream and a zero-count ReadBuffer that touches nothing.
  stream->SetPosition(0);
  int64_t count = stream->GetSize();
  if (count < 0) throw EReadError("Stream read error");
  SetSize(count);
  stream->ReadBuffer(memory_, count);
}

void TMemoryStream::LoadFromFile(const std::string& name) {
  // Read access with a shared lock, so other readers may open the file while opens that need an
  // exclusive lock are refused.
  TFileStream file(name, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TMemoryStream::SetCapacity(int64_t capacity) {
  // Grows in 8 KB blocks, and by at least a quarter, so that many small
  // writes do not copy the block over and over.
  constexpr int64_t kBlock = 8192;
  // E.g. capacity_ 0 asking for 100 gives 8192; capacity_ 8192 asking for 8193 is first raised to
  // 10240, then rounded to 16384. Shrinking skips the quarter rule.
  if (capacity > capacity_ && capacity_ > 0) capacity = std::max(capacity, capacity_ + capacity_ / 4);
  // Keeps the rounding below from overflowing.
  if (capacity > std::numeric_limits<int64_t>::max() - kBlock) OutOfMemoryError();
  capacity = (capacity + kBlock - 1) / kBlock * kBlock;
  if (capacity == capacity_) return;
  // A rounded request of 0 frees the block instead of calling realloc with size 0.
  if (capacity == 0) {
    std::free(memory_);
    memory_ = nullptr;
  } else {
    if (static_cast<uint64_t>(capacity) > std::numeric_limits<size_t>::max()) OutOfMemoryError();
    void* grown = std::realloc(memory_, static_cast<size_t>(capacity));
    // When realloc fails the old block stays in memory_ unchanged.
    if (!grown) throw EStreamError("Out of memory while expanding memory stream");
    memory_ = static_cast<uint8_t*>(grown);
  }
  capacity_ = capacity;
}

// TFileStream -------------------------------------------------------------------

namespace {

// Picks the create or open wording and exception class, so callers can tell a failed fmCreate from
// a failed open.
[[noreturn]] void RaiseOpenError(const std::string& name, bool creating, const std::string& reason) {
  std::string text = (creating ? "无法创建文件\"" : "无法打开文件\"") + name + "\"。" + reason;
  if (creating) throw EFCreateError(text);
  throw EFOpenError(text);
}

// The lock that stands in for the platform's share mode; 0 for none.
int LockForShareMode(uint16_t mode) {
  // Only the share bits count: exclusive and deny-read take an exclusive lock, deny-write a shared
  // one, compat and deny-none none.
  switch (mode & 0xF0) {
    case fmShareExclusive:
    case fmShareDenyRead:
      return LOCK_EX;
    case fmShareDenyWrite:
      return LOCK_SH;
    default:
      return 0;
  }
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : fileName_(fileName) {
  // fmCreate is matched as the whole value 0xFFFF before any bits are read; it opens read-write
  // without O_TRUNC so the emptying waits for the lock.
  const bool creating = mode == fmCreate;
  int flags = O_CLOEXEC;
  int lock = LOCK_EX;  // a new file is held exclusively, as the platform does
  if (creating) {
    flags |= O_RDWR | O_CREAT;
  } else {
    // The access value 3 is no mode and fails with EINVAL.
    switch (mode & 3) {
      case fmOpenRead: flags |= O_RDONLY; break;
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: RaiseOpenError(fileName, false, SysErrorMessage(EINVAL));
    }
    lock = LockForShareMode(mode);
  }
  // E.g. fmOpenRead | fmShareDenyWrite opens O_RDONLY and takes LOCK_SH.
  fd_ = ::open(NativePath(fileName).c_str(), flags, 0666);
  if (fd_ < 0) RaiseOpenError(fileName, creating, SysErrorMessage(errno));
  struct stat st;
  std::string failure;
  // The checks stop at the first failure: directories, a missing owner-write bit when writing, a
  // lock held elsewhere (non-blocking, so opening never waits), then truncation for fmCreate.
  if (::fstat(fd_, &st) != 0) {
    failure = SysErrorMessage(errno);
  } else if (S_ISDIR(st.st_mode)) {
    failure = SysErrorMessage(EISDIR);
  } else if ((flags & (O_WRONLY | O_RDWR)) && !(st.st_mode & S_IWUSR)) {
    // The read-only attribute holds for every user, as on the platform.
    failure = SysErrorMessage(EACCES);
  } else if (lock && ::flock(fd_, lock | LOCK_NB) != 0) {
    failure = errno == EWOULDBLOCK
                  ? "另一个程序正在使用此文件，进程无法访问。"
                  : SysErrorMessage(errno);
  } else if (creating && ::ftruncate(fd_, 0) != 0) {
    // Emptied only once the lock is held, so a file in use elsewhere keeps its data.
    failure = SysErrorMessage(errno);
  }
  // The descriptor is closed and reset before raising, because no destructor runs for a
  // constructor that throws.
  if (!failure.empty()) {
    ::close(fd_);
    fd_ = -1;
    RaiseOpenError(fileName, creating, failure);
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  // Moves at most 1 GiB per call, retries calls interrupted by a signal and stops at end of file
  // or an error, returning the bytes moved so ReadBuffer can spot a short read.
  while (done < count) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30));
    ssize_t n = ::read(fd_, out + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  // Same loop as Read, for writing.
  while (done < count) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30));
    ssize_t n = ::write(fd_, in + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  // lseek gives the new offset or -1, the same failure value as the memory stream's Seek.
  return ::lseek(fd_, offset, whence);
}

void TFileStream::SetSize(int64_t size) {
  // Seeking first leaves the position at the new size; the message carries the system error text.
  if (size < 0 || Seek(size, soBeginning) != size || ::ftruncate(fd_, size) != 0)
    throw EStreamError("无法改变文件\"" + fileName_ + "\"的大小。" + SysErrorMessage(errno));
}
