#include "platform/db/dbfmemo.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platform/db/dbf.h"
#include "platform/db/dbfio.h"

namespace {

constexpr int kHeaderSize = 512;
// The header's last four bytes count the writes of programs of ours, so that
// each sees when another has written (bytes no reader of the format uses).
constexpr int kWritesAt = kHeaderSize - 4;
static_assert(TMemoJournal::kEnd <= kWritesAt && TMemoJournal::kHeadAt >= 22, "the journal fits between the header's fields");
constexpr uint8_t kLengthMark[4] = {0xFF, 0xFF, 0x08, 0x00};
constexpr char kTextEnd = 0x1A;

}  // namespace

std::unique_ptr<TDbfMemo> TDbfMemo::Open(const std::string& path, bool readOnly, bool lengthHeaders) {
  std::unique_ptr<TDbfMemo> memo(new TDbfMemo);
  memo->path_ = path;
  memo->lengthHeaders_ = lengthHeaders;
  memo->fd_ = open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (memo->fd_ < 0) throw EDatabaseError("备注文件" + path + "不存在或无法打开。");
  memo->Reload();
  return memo;
}

void TDbfMemo::Reload() { ReadHeader(); }

void TDbfMemo::ReadHeader() const {
  textEndsKnown_ = false;
  uint8_t header[kHeaderSize];
  fileSize_ = dbfio::FileSize(fd_);
  if (fileSize_ < kHeaderSize || !dbfio::ReadAt(fd_, 0, header, kHeaderSize))
    throw EDatabaseError("备注文件" + path_ + "不完整（文件被截断）。");
  nextFree_ = dbfio::Get32(header);
  blockSize_ = 512;
  if (lengthHeaders_) {
    uint16_t size = dbfio::Get16(header + 20);
    if (size != 0) blockSize_ = size;
  }
  if (blockSize_ < 64) throw EDatabaseError("备注文件" + path_ + "已损坏（块大小）。");
  // Writers that reuse freed blocks, or never move it on, leave it before
  // values that lie whole in the file, and others leave it past the end:
  // values whole in the file are read all the same, and new ones go past
  // both (a table whose values are not all whole then is a cut file).
  if (nextFree_ == 0) throw EDatabaseError("备注文件" + path_ + "已损坏（下一个空闲块）。");
}

void TDbfMemo::Create(const std::string& path, bool lengthHeaders, const std::string& tableName) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw EDatabaseError("无法建立备注文件" + path + "。");
  uint8_t header[kHeaderSize] = {};
  dbfio::Put32(header, 1);
  if (lengthHeaders) {
    std::memcpy(header + 8, tableName.data(), std::min<size_t>(tableName.size(), 8));
    dbfio::Put16(header + 20, kHeaderSize);
  } else {
    header[16] = 0x03;
  }
  try {
    dbfio::WriteAt(fd, 0, header, kHeaderSize, path);
    dbfio::Flush(fd, path);
  } catch (...) {
    dbfio::Close(fd, path);
    throw;
  }
  dbfio::Close(fd, path);
}

TDbfMemo::~TDbfMemo() {
  if (fd_ >= 0) dbfio::Close(fd_, path_);
}

uint32_t TDbfMemo::FirstBlock() const { return (kHeaderSize + blockSize_ - 1) / blockSize_; }

bool TDbfMemo::NextFreePastEnd() const {
  return nextFree_ > FirstBlock() && int64_t(nextFree_ - 1) * blockSize_ >= fileSize_;
}

// The first block past both the header's next free block and the file.
uint64_t TDbfMemo::EndBlock() const {
  return std::max<uint64_t>(nextFree_, (uint64_t(fileSize_) + blockSize_ - 1) / blockSize_);
}

// Where the first end mark at or after the start of `block` lies; -1 when
// the text runs to the end of the file.
int64_t TDbfMemo::TextEnd(uint32_t block) const {
  if (!textEndsKnown_) {
    const size_t blocks = size_t((fileSize_ + blockSize_ - 1) / blockSize_);
    textEnds_.assign(blocks, -1);
    std::vector<char> chunk(size_t(blockSize_) * 128);
    for (int64_t at = 0; at < fileSize_; at += int64_t(chunk.size())) {
      const int64_t n = std::min<int64_t>(int64_t(chunk.size()), fileSize_ - at);
      if (!dbfio::ReadAt(fd_, at, chunk.data(), n)) break;  // cut meanwhile: no marks past here
      for (int64_t b = 0; b < n; b += blockSize_) {
        const auto from = chunk.begin() + b, to = chunk.begin() + std::min<int64_t>(b + blockSize_, n);
        const auto mark = std::find(from, to, kTextEnd);
        if (mark != to) textEnds_[size_t((at + b) / blockSize_)] = at + (mark - chunk.begin());
      }
    }
    for (size_t b = blocks; b-- > 1;)
      if (textEnds_[b - 1] < 0) textEnds_[b - 1] = textEnds_[b];
    textEndsKnown_ = true;
  }
  return block < textEnds_.size() ? textEnds_[block] : -1;
}

// Length of the content at `block` and where its bytes start; -1 when the
// block does not hold a whole content. A content may lie past the header's
// next free block, and, in a file of small blocks, inside the part of the
// header this program's own counters use (other writers start their
// values right after the 64 bytes of theirs).
int64_t TDbfMemo::ContentLength(uint32_t block, int64_t* start) const {
  if (block == 0 || block >= EndBlock()) return -1;
  int64_t offset = int64_t(block) * blockSize_;
  if (lengthHeaders_) {
    uint8_t head[8];
    if (offset + 8 > fileSize_ || !dbfio::ReadAt(fd_, offset, head, 8)) return -1;
    if (std::memcmp(head, kLengthMark, 4) != 0) return -1;
    uint32_t length = dbfio::Get32(head + 4);  // counts the 8 header bytes
    if (length < 8 || offset + int64_t(length) > fileSize_) return -1;
    *start = offset + 8;
    return int64_t(length) - 8;
  }
  // Text ends at the first end mark; an unended text runs to the end of file.
  *start = offset;
  const int64_t end = TextEnd(block);
  return (end < 0 ? fileSize_ : end) - offset;
}

TMemoExtent TDbfMemo::Extent(uint32_t block, bool* whole) const {
  int64_t start = 0;
  int64_t length = ContentLength(block, &start);
  if (length < 0) {
    ReadHeader();
    length = ContentLength(block, &start);
  }
  if (whole) *whole = length >= 0;
  if (length < 0) return {block, std::max<uint64_t>(uint64_t(block) + 1, EndBlock())};
  // With its length header, or with the two end marks a text ends with.
  const int64_t end = start + length + (lengthHeaders_ ? 0 : 2);
  return {block, std::max<uint64_t>(uint64_t(block) + 1, (uint64_t(end) + blockSize_ - 1) / blockSize_)};
}

bool TDbfMemo::Whole(uint32_t block) const {
  int64_t start = 0;
  if (block == 0 || ContentLength(block, &start) >= 0) return true;
  // Another program may have added the content since the header was read.
  ReadHeader();
  return ContentLength(block, &start) >= 0;
}

void TDbfMemo::Check(uint32_t block) const {
  if (!Whole(block)) throw EDatabaseError("备注文件" + path_ + "已损坏（第" + std::to_string(block) + "块）。");
}

// The content's length and where its bytes start; a reference past what
// the header said is looked up again after reading it (Check).
int64_t TDbfMemo::FoundLength(uint32_t block, int64_t* start) const {
  int64_t length = ContentLength(block, start);
  if (length < 0) {
    Check(block);
    length = ContentLength(block, start);
  }
  return length;
}

int64_t TDbfMemo::Size(uint32_t block) const {
  int64_t start = 0;
  return block == 0 ? 0 : FoundLength(block, &start);
}

std::string TDbfMemo::Read(uint32_t block) const {
  if (block == 0) return {};
  int64_t start = 0;
  const int64_t length = FoundLength(block, &start);
  std::string data(size_t(length), '\0');
  if (!dbfio::ReadAt(fd_, start, data.data(), length))
    throw EDatabaseError("备注文件" + path_ + "不完整（文件被截断）。");
  return data;
}

// The bytes a content takes on disk, before padding to whole blocks.
std::string TDbfMemo::Content(const std::string& data) const {
  if (lengthHeaders_) {
    if (data.size() > 0xFFFFFFFFull - 8) throw EDatabaseError(std::to_string(data.size()) + "字节的BLOB数据过大。");
    uint8_t head[8];
    std::memcpy(head, kLengthMark, 4);
    dbfio::Put32(head + 4, uint32_t(data.size() + 8));
    return std::string(reinterpret_cast<char*>(head), 8) + data;
  }
  if (data.find(kTextEnd) != std::string::npos)
    throw EDatabaseError("备注文件" + path_ + "只能存放文本，无法存入这些数据。");
  return data + std::string(2, kTextEnd);
}

// Whether the file's last block holds an end mark (level III): a text that
// runs to the end of the file has none there.
bool TDbfMemo::TailEnded() const {
  const int64_t from = (fileSize_ - 1) / blockSize_ * blockSize_;
  std::string tail(size_t(fileSize_ - from), '\0');
  return !dbfio::ReadAt(fd_, from, tail.data(), int64_t(tail.size())) || tail.find(kTextEnd) != std::string::npos;
}

uint32_t TDbfMemo::Write(const std::string& data, TMemoSpace& space, TMemoExtent& used) {
  if (data.empty()) return 0;
  std::string content = Content(data);
  const uint64_t blocks = (content.size() + blockSize_ - 1) / blockSize_;
  content.resize(size_t(blocks * blockSize_), '\0');
  // A text that runs to the end of the file gets its end marks there first,
  // so that it reads as before when something is added after it.
  if (!lengthHeaders_ && fileSize_ > int64_t(FirstBlock()) * blockSize_ && !TailEnded()) {
    const char marks[2] = {kTextEnd, kTextEnd};
    own_.WriteAt(fd_, fileSize_, marks, 2, path_);
    dbfio::Flush(fd_, path_);
    space.Claim({uint32_t(fileSize_ / blockSize_), (uint64_t(fileSize_) + 2 + blockSize_ - 1) / blockSize_});
    fileSize_ += 2;
    textEndsKnown_ = false;
  }
  const uint64_t block = space.Find(blocks);
  if (block + blocks > 0xFFFFFFFFull) throw EDatabaseError("备注文件" + path_ + "已满。");
  own_.WriteAt(fd_, int64_t(block) * blockSize_, content.data(), int64_t(content.size()), path_);
  dbfio::Flush(fd_, path_);
  textEndsKnown_ = false;
  fileSize_ = std::max<int64_t>(fileSize_, int64_t(block + blocks) * blockSize_);
  if (block + blocks > nextFree_) {
    uint8_t next[4];
    dbfio::Put32(next, uint32_t(block + blocks));
    own_.WriteAt(fd_, 0, next, 4, path_);
    dbfio::Flush(fd_, path_);
    nextFree_ = uint32_t(block + blocks);
    if (undo_.Active) undo_.WrittenNextFree = nextFree_;
  }
  used = {uint32_t(block), block + blocks};
  return uint32_t(block);
}

void TDbfMemo::CountWrite() {
  if (valuesInHeader_) return;
  uint8_t count[4];
  if (!dbfio::ReadAt(fd_, kWritesAt, count, 4)) throw EDatabaseError("备注文件" + path_ + "不完整（文件被截断）。");
  dbfio::Put32(count, dbfio::Get32(count) + 1);
  own_.WriteAt(fd_, kWritesAt, count, 4, path_);
}

TMemoMark TDbfMemo::Mark() const {
  TMemoMark mark;
  mark.File = dbfio::StampOf(fd_);
  uint8_t header[kHeaderSize];
  if (dbfio::ReadAt(fd_, 0, header, kHeaderSize)) {
    mark.NextFree = dbfio::Get32(header);
    mark.Writes = dbfio::Get32(header + kWritesAt);
    mark.Journal.Parse(header);
  }
  return mark;
}

// The entry before the head that names it: a reader that finds the head
// finds the entry (a torn pair shows as an entry of another number).
void TDbfMemo::Journal(const TJournalEntry& entry) {
  if (valuesInHeader_) return;
  const auto bytes = TMemoJournal::Encode(entry);
  own_.WriteAt(fd_, TMemoJournal::SlotAt(entry.Seq), bytes.data(), int64_t(bytes.size()), path_);
  uint8_t head[4];
  dbfio::Put32(head, entry.Seq);
  own_.WriteAt(fd_, TMemoJournal::kHeadAt, head, 4, path_);
}

void TDbfMemo::Sync() { dbfio::SyncNow(fd_, path_); }

void TDbfMemo::BeginChange() {
  Reload();
  undo_ = TUndo{true, nextFree_, nextFree_, fileSize_};
}

void TDbfMemo::EndChange() { undo_ = TUndo{}; }

void TDbfMemo::Undo() noexcept {
  if (!undo_.Active) return;
  const TUndo undo = undo_;
  undo_ = TUndo{};
  try {
    // Contents another program added after ours keep the tail.
    uint8_t header[4];
    if (!dbfio::ReadAt(fd_, 0, header, 4) || dbfio::Get32(header) != undo.WrittenNextFree) return;
    if (undo.WrittenNextFree != undo.NextFree) {
      dbfio::Put32(header, undo.NextFree);
      own_.WriteAt(fd_, 0, header, 4, path_);
      dbfio::Flush(fd_, path_);
    }
    // Also the part of a content whose write failed past the end.
    if (dbfio::FileSize(fd_) > undo.FileSize) own_.Truncate(fd_, undo.FileSize, path_);
    Reload();
  } catch (const EDatabaseError&) {
    // The post already fails with its own error; blocks no record names
    // are left over, which the next value may take.
  }
}

void TDbfMemo::Reset() {
  uint8_t next[4];
  dbfio::Put32(next, FirstBlock());
  own_.WriteAt(fd_, 0, next, 4, path_);
  dbfio::Flush(fd_, path_);
  int64_t size = int64_t(FirstBlock()) * blockSize_;
  own_.Truncate(fd_, size, path_);
  nextFree_ = FirstBlock();
  fileSize_ = size;
  textEndsKnown_ = false;
}
