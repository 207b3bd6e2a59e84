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
#include <unordered_map>
#include <vector>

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

// What the user is told when a page or picture in the file does not read
// back as it was written.
inline constexpr char kSpillDamaged[] = "临时文件中的打印页面已损坏，打印已停止。";

// Where a page or a picture lies in the temporary file.
struct TQRFilePlace {
  int64_t Offset = -1;  // -1: not in the file
  uint32_t Length = 0;
};

// Where each picture number lies in the temporary file. A print numbers
// about three pictures a card, so a place takes 8 bytes: its offset in the
// high 40 bits and its length in the low 24. The rare place that does not
// fit (a picture of 16 MiB or more, or past 1 TiB of file) is kept aside
// in full. The places are kept in blocks that never move, so the table
// grows without ever being copied.
class TQRFilePlaces {
 public:
  // The place of picture `id` (Offset -1 when it is not in the file).
  TQRFilePlace Get(uint32_t id) const;
  bool Filed(uint32_t id) const { return Get(id).Offset >= 0; }
  void Set(uint32_t id, TQRFilePlace place);
  // Forgets every place and gives back their memory.
  void Clear();

  // A place in 8 bytes: kNotFiled for one not in the file, kAside (24 bits
  // of length all set) for one kept aside.
  static constexpr uint64_t kNotFiled = 0;
  static constexpr uint64_t kAside = 0xFFFFFF;
  static uint64_t Pack(TQRFilePlace place);
  // The place packed in `packed` (neither kNotFiled nor marked aside).
  static TQRFilePlace Unpack(uint64_t packed) { return {int64_t(packed >> 24), uint32_t(packed & kAside)}; }

 private:
  static constexpr size_t kBlock = 8192;  // places a block (64 KiB)
  std::vector<std::unique_ptr<uint64_t[]>> blocks_;
  std::unordered_map<uint32_t, TQRFilePlace> aside_;
};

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
