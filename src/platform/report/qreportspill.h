// The temporary file that takes prepared pages and their pictures once the
// ones kept in memory pass a bound, so that a report of any number of cards
// prepares, previews and prints in bounded memory.
//
// The file is made in the system's temporary folder and taken off its
// folder at once: only the open file stays, and the system frees it when
// the last holder lets go of it, whether the report ends, fails or the
// program is killed. Nothing is ever left behind.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TQRSpillFile {
 public:
  // Raises EPrinter when no file can be made in `folder` (the system's
  // temporary folder when empty).
  explicit TQRSpillFile(const std::string& folder = {});
  ~TQRSpillFile();
  TQRSpillFile(const TQRSpillFile&) = delete;
  TQRSpillFile& operator=(const TQRSpillFile&) = delete;

  // Adds `bytes` at the end (one writer at a time) and returns where they
  // start. Raises EPrinter naming the folder when they cannot be written
  // (a full disk): the print stops there.
  int64_t Append(std::string_view bytes);
  // The `length` bytes at `offset`; any thread may read. Raises EPrinter
  // when they cannot be read whole.
  std::string Read(int64_t offset, size_t length) const;
  int64_t Size() const { return size_; }
  const std::string& Folder() const { return folder_; }

  // For tests: writes that would take the files past `bytes` in total fail
  // as on a full disk; a negative bound (the default) never fails.
  static void FailWritesPast(int64_t bytes);

 private:
  int fd_ = -1;
  std::string folder_;
  std::atomic<int64_t> size_{0};
};

using TQRSpillFileRef = std::shared_ptr<TQRSpillFile>;

// Bytes of the file read and written in order, in the machine's byte order
// (the file never outlives the process that wrote it).
class TQRSpillWriter {
 public:
  template <typename T>
  void Put(const T& value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void PutBytes(std::string_view bytes) {
    Put(uint32_t(bytes.size()));
    bytes_.append(bytes);
  }
  std::string& Bytes() { return bytes_; }

 private:
  std::string bytes_;
};

class TQRSpillReader {
 public:
  explicit TQRSpillReader(std::string_view bytes) : bytes_(bytes) {}
  explicit TQRSpillReader(std::string&&) = delete;  // the bytes must outlive it
  template <typename T>
  T Get() {
    T value{};
    Take(&value, sizeof value);
    return value;
  }
  std::string_view GetBytes() {
    const uint32_t length = Get<uint32_t>();
    Need(length);
    std::string_view bytes = bytes_.substr(at_, length);
    at_ += length;
    return bytes;
  }

 private:
  void Need(size_t length) const;
  void Take(void* to, size_t length);
  std::string_view bytes_;
  size_t at_ = 0;
};
