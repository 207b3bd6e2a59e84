/*
 * Keeps an unnamed temporary file that only grows at its end, a table of where each numbered
 * picture lies in it, and a reader that walks bytes read back from it. Append writes a record with
 * positioned writes and returns its offset. Callers file that offset in TQRFilePlaces and later
 * pass it, with the length, to Read. Records are laid out by TQRSpillWriter and walked by
 * TQRSpillReader, which checks each read against the bytes it was given.
 */
#include "platform/report/qreportspill.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/report/printers.h"
#include "platform/report/printtemp.h"
#include "platform/runtime/kernel.h"

namespace {

std::atomic<int64_t> gFailPast{-1};


}  // namespace

void TQRSpillFile::FailWritesPast(int64_t bytes) { gFailPast = bytes; }

TQRSpillFile::TQRSpillFile(const std::string& folder) : folder_(folder.empty() ? GetTempPath() : folder) {
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  std::string pattern = folder_ + "cardwright-pages-XXXXXX";
  // mkostemp fills the XXXXXX of pattern in place, so the unlink below names the file actually
  // made; O_CLOEXEC keeps the descriptor out of programs started later.
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) throw EPrinter(TempFolderMessage(folder_, errno));
  // Off the folder at once: the system frees it with the last holder.
  ::unlink(pattern.c_str());
}

TQRSpillFile::~TQRSpillFile() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TQRSpillFile::Append(std::string_view bytes) {
  const int64_t at = size_;
  const int64_t failPast = gFailPast;
  // The test bound counts the file's size plus this write: with a bound of 100 and 90 bytes filed,
  // a 20-byte append fails before any byte is written.
  if (failPast >= 0 && at + int64_t(bytes.size()) > failPast) throw EPrinter(TempFolderMessage(folder_, ENOSPC));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(at + int64_t(done)));
    if (n < 0 && errno == EINTR) continue;
    // A write that moves zero bytes makes no progress, so it is reported as a full disk.
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      // What was written in part is never pointed at; the file stays as it was.
      if (::ftruncate(fd_, off_t(at)) != 0) {
      }
      throw EPrinter(TempFolderMessage(folder_, error));
    }
    done += size_t(n);
  }
  // size_ moves only after every byte is down, so a reader never sees a size that covers a
  // half-written record; the returned offset is the old end.
  size_ = at + int64_t(bytes.size());
  return at;
}

std::string TQRSpillFile::Read(int64_t offset, size_t length) const {
  std::string bytes(length, '\0');
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd_, bytes.data() + done, length - done, off_t(offset + int64_t(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EPrinter("无法读回临时文件夹“" + folder_ + "”中的打印页面，打印已停止。");
    done += size_t(n);
  }
  return bytes;
}

uint64_t TQRFilePlaces::Pack(TQRFilePlace place) {
  if (place.Offset < 0) return kNotFiled;
  // A length of 0 would make a place at offset 0 read as not filed.
  if (place.Length == 0 || place.Length >= kAside || uint64_t(place.Offset) >= uint64_t(1) << 40) return kAside;
  // Example: offset 4096 with length 100 packs to 4096 << 24 | 100, and Unpack shifts the offset
  // back down and masks the length out.
  return uint64_t(place.Offset) << 24 | place.Length;
}

TQRFilePlace TQRFilePlaces::Get(uint32_t id) const {
  const size_t block = id / kBlock;
  if (block >= blocks_.size()) return {};
  const uint64_t packed = blocks_[block][id % kBlock];
  if (packed == kNotFiled) return {};
  if ((packed & kAside) == kAside) return aside_.at(id);
  return Unpack(packed);
}

void TQRFilePlaces::Set(uint32_t id, TQRFilePlace place) {
  const size_t block = id / kBlock;
  while (blocks_.size() <= block) blocks_.push_back(std::make_unique<uint64_t[]>(kBlock));  // zeroed: not filed
  const uint64_t packed = Pack(place);
  if (packed == kAside) {
    aside_[id] = place;
  } else {
    aside_.erase(id);
  }
  blocks_[block][id % kBlock] = packed;
}

void TQRFilePlaces::Clear() {
  decltype(blocks_)().swap(blocks_);
  decltype(aside_)().swap(aside_);
}

void TQRSpillReader::Need(size_t length) const {
  if (length > bytes_.size() - at_) throw EPrinter(kSpillDamaged);
}

void TQRSpillReader::Take(void* to, size_t length) {
  Need(length);
  std::memcpy(to, bytes_.data() + at_, length);
  at_ += length;
}
