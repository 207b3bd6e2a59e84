#include "platform/db/dbfrollback.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/db/dbf.h"
#include "platform/db/dbfio.h"
#include "platform/runtime/sysutils.h"

namespace dbfrollback {

namespace {

constexpr char kMagic[8] = {'C', 'W', 'R', 'O', 'L', 'L', 'B', '1'};

uint64_t Fnv(const uint8_t* p, size_t n) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Reads little-endian fields from the file's bytes, failing past their end.
struct TReader {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  bool Get(uint64_t& v, int n) {
    if (bytes.size() - at < size_t(n)) return false;
    v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(bytes[at + size_t(i)]) << (8 * i);
    at += size_t(n);
    return true;
  }
  bool Take(std::vector<uint8_t>& out, uint64_t n) {
    if (bytes.size() - at < n) return false;
    out.assign(bytes.begin() + long(at), bytes.begin() + long(at + n));
    at += size_t(n);
    return true;
  }
};

// The folder's entries on the disk: the file's creation or removal stays.
void SyncFolder(const std::string& path) {
  const std::string dir = ExtractFileDir(path);
  const std::string folder = dir.empty() ? "." : dir;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw EDatabaseError("无法写入" + folder + "：" + SysErrorMessage(errno));
  try {
    dbfio::SyncNow(fd, folder);
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
}

std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::vector<uint8_t> bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  const int64_t size = dbfio::FileSize(fd);
  if (size > 0) {
    bytes.resize(size_t(size));
    if (!dbfio::ReadAt(fd, 0, bytes.data(), size)) bytes.clear();
  }
  close(fd);
  return bytes;
}

struct TParsed {
  TTableEnd End;
  std::map<int64_t, std::vector<uint8_t>> Old;
};

// The file's contents when it is whole (its digest matches).
bool Parse(const std::vector<uint8_t>& bytes, TParsed& parsed) {
  if (bytes.size() < sizeof kMagic + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
  TReader digest{bytes, bytes.size() - 8};
  uint64_t stored = 0;
  if (!digest.Get(stored, 8) || stored != Fnv(bytes.data(), bytes.size() - 8)) return false;
  const std::vector<uint8_t> body(bytes.begin(), bytes.end() - 8);
  TReader r{body, sizeof kMagic};
  uint64_t header, length, count, size, tail, records;
  if (!r.Get(header, 4) || !r.Get(length, 4) || !r.Get(count, 4) || !r.Get(size, 8) || !r.Get(tail, 4) || length == 0)
    return false;
  parsed.End = {int(header), int(length), int64_t(count), int64_t(size), {}};
  if (!r.Take(parsed.End.Tail, tail) || !r.Get(records, 4)) return false;
  for (uint64_t i = 0; i < records; ++i) {
    uint64_t index;
    std::vector<uint8_t> old;
    if (!r.Get(index, 4) || !r.Take(old, length)) return false;
    parsed.Old[int64_t(index)] = std::move(old);
  }
  return r.at == body.size();
}

}  // namespace

std::string PathOf(const std::string& tablePath) { return tablePath + ".rollback"; }

void Keep(const std::string& tablePath, const TTableEnd& end, const std::map<int64_t, std::vector<uint8_t>>& old) {
  std::vector<uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
  Put(bytes, uint64_t(end.HeaderLength), 4);
  Put(bytes, uint64_t(end.RecordLength), 4);
  Put(bytes, uint64_t(end.Count), 4);
  Put(bytes, uint64_t(end.Size), 8);
  Put(bytes, end.Tail.size(), 4);
  bytes.insert(bytes.end(), end.Tail.begin(), end.Tail.end());
  Put(bytes, old.size(), 4);
  for (const auto& [index, record] : old) {
    Put(bytes, uint64_t(index), 4);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  Put(bytes, Fnv(bytes.data(), bytes.size()), 8);
  const std::string path = PathOf(tablePath);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw EDatabaseError("无法写入" + path + "：" + SysErrorMessage(errno));
  try {
    dbfio::WriteAt(fd, 0, bytes.data(), int64_t(bytes.size()), path);
    dbfio::SyncNow(fd, path);
    close(fd);
    SyncFolder(path);
  } catch (...) {
    close(fd);
    unlink(path.c_str());  // not whole: it would be dropped unread anyway
    throw;
  }
}

void Drop(const std::string& tablePath) {
  const std::string path = PathOf(tablePath);
  if (unlink(path.c_str()) != 0 && errno != ENOENT)
    throw EDatabaseError("无法删除" + path + "：" + SysErrorMessage(errno));
  SyncFolder(path);
}

bool Pending(const std::string& tablePath) { return access(PathOf(tablePath).c_str(), F_OK) == 0; }

bool Restore(const std::string& tablePath, int fd, std::vector<int64_t>* restored) {
  if (!Pending(tablePath)) return false;
  TParsed parsed;
  uint8_t head[12];
  const bool whole = Parse(ReadWhole(PathOf(tablePath)), parsed);
  // A file for another layout was not written for this table.
  const bool fits = whole && dbfio::ReadAt(fd, 0, head, 12) && dbfio::Get16(head + 8) == parsed.End.HeaderLength &&
                    dbfio::Get16(head + 10) == parsed.End.RecordLength;
  if (fits) {
    const TTableEnd& end = parsed.End;
    for (const auto& [index, record] : parsed.Old) {
      dbfio::WriteAt(fd, end.HeaderLength + index * end.RecordLength, record.data(), end.RecordLength, tablePath);
      if (restored) restored->push_back(index);
    }
    const int64_t counted = end.HeaderLength + end.Count * end.RecordLength;
    if (!end.Tail.empty()) dbfio::WriteAt(fd, counted, end.Tail.data(), int64_t(end.Tail.size()), tablePath);
    dbfio::Truncate(fd, std::max(end.Size, counted), tablePath);
    dbfio::SyncNow(fd, tablePath);
    uint8_t count[4];
    dbfio::Put32(count, uint32_t(end.Count));
    dbfio::WriteAt(fd, 4, count, 4, tablePath);
    dbfio::SyncNow(fd, tablePath);
  }
  Drop(tablePath);
  return fits;
}

}  // namespace dbfrollback
