#include "platform/db/dbfrollback.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/dbf.h"
#include "platform/db/dbfgroup.h"
#include "platform/db/dbfio.h"
#include "platform/runtime/sysutils.h"

namespace dbfrollback {

namespace {

// The file: magic, state byte, body, digest of the body. The state byte
// lies outside the digest, so that marking the file needs no other write.
constexpr char kMagic[8] = {'C', 'W', 'R', 'O', 'L', 'L', 'B', '2'};
constexpr char kEarlierMagic[8] = {'C', 'W', 'R', 'O', 'L', 'L', 'B', '1'};
constexpr int64_t kStateAt = sizeof kMagic;
constexpr int64_t kBodyAt = kStateAt + 1;
enum : uint8_t { kOpen = 0, kComplete = 1, kSetAside = 2 };
// A write cut short by a stop or a failing disk lands whole sectors of it.
constexpr int64_t kSector = 512;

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
  size_t end = bytes.size();
  bool Get(uint64_t& v, int n) {
    if (end - at < size_t(n)) return false;
    v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(bytes[at + size_t(i)]) << (8 * i);
    at += size_t(n);
    return true;
  }
  bool Take(std::vector<uint8_t>& out, uint64_t n) {
    if (end - at < n) return false;
    out.assign(bytes.begin() + long(at), bytes.begin() + long(at + n));
    at += size_t(n);
    return true;
  }
};

// Files this program could neither remove, rename nor mark: left alone
// for the rest of the run, so that an open never puts their records back
// a second time.
std::mutex gIgnoredMutex;
std::set<std::string> gIgnored;

bool Ignored(const std::string& path) {
  std::lock_guard<std::mutex> hold(gIgnoredMutex);
  return gIgnored.count(path) > 0;
}

void Ignore(const std::string& path) {
  std::lock_guard<std::mutex> hold(gIgnoredMutex);
  gIgnored.insert(path);
}

// A folder where the table's files can be written but no file made or
// removed (another owner's folder, a share with the sticky bit).
bool FolderRefuses(int error) { return error == EACCES || error == EPERM; }

// Syncs `fd` (named `name` in a failure) and closes it, whatever the sync did.
void SyncAndClose(int fd, const std::string& name) {
  try {
    dbfio::SyncNow(fd, name);
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
}

// The folder's entries on the disk: the file's creation or removal stays.
void SyncFolder(const std::string& path) {
  const std::string dir = ExtractFileDir(path);
  const std::string folder = dir.empty() ? "." : dir;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw EDatabaseError("无法写入" + folder + "：" + SysErrorMessage(errno));
  SyncAndClose(fd, folder);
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

// Writes the state byte in place; false when the file cannot be written.
bool MarkState(const std::string& path, uint8_t state, bool sync) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool done = pwrite(fd, &state, 1, kStateAt) == 1;
  if (done && sync) done = fdatasync(fd) == 0;
  close(fd);
  return done;
}

struct TParsed {
  enum { kNone, kEarlier, kOurs } Format = kNone;
  uint8_t State = kOpen;
  bool Whole = false;       // the digest matches: every byte as written
  bool EndKnown = false;    // the table's old end and the count were read
  TRollback Rollback;
};

// The file's contents; of a damaged file, as much as reads in order.
TParsed Parse(const std::vector<uint8_t>& bytes) {
  TParsed parsed;
  if (bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kEarlierMagic, sizeof kMagic) == 0)
    parsed.Format = TParsed::kEarlier;
  if (bytes.size() < size_t(kBodyAt) || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return parsed;
  parsed.Format = TParsed::kOurs;
  parsed.State = bytes[size_t(kStateAt)];
  size_t end = bytes.size();
  if (end >= size_t(kBodyAt) + 8) {
    TReader digest{bytes, end - 8};
    uint64_t stored = 0;
    if (digest.Get(stored, 8) && stored == Fnv(bytes.data() + kBodyAt, end - 8 - size_t(kBodyAt))) {
      parsed.Whole = true;
      end -= 8;
    }
  }
  TReader r{bytes, size_t(kBodyAt), end};
  TRollback& rb = parsed.Rollback;
  uint64_t header, length, count, size, tail, next, records;
  if (!r.Get(header, 4) || !r.Get(length, 4) || !r.Get(count, 4) || !r.Get(size, 8) || !r.Get(tail, 4) ||
      length == 0 || length > 0xFFFF || !r.Take(rb.End.Tail, tail) || !r.Get(next, 4) || !r.Get(records, 4)) {
    parsed.Whole = false;
    return parsed;
  }
  rb.End.HeaderLength = int(header);
  rb.End.RecordLength = int(length);
  rb.End.Count = int64_t(count);
  rb.End.Size = int64_t(size);
  rb.NewCount = int64_t(next);
  parsed.EndKnown = true;
  for (uint64_t i = 0; i < records; ++i) {
    uint64_t index, hasOld;
    TRollback::TRecord record;
    if (!r.Get(index, 4) || !r.Get(hasOld, 1) || (hasOld && !r.Take(record.Old, length)) || !r.Take(record.New, length)) {
      parsed.Whole = false;
      return parsed;
    }
    rb.Records[int64_t(index)] = std::move(record);
  }
  if (r.at != end) parsed.Whole = false;
  return parsed;
}

// Whether `now` (placed at file offset `at`) is what was there before
// (`old`) or what the group wrote (`next`), or a write of `next` over `old`
// cut short: whole sectors of either, and one cut anywhere. Bytes past
// the end of one of them must be the other's.
bool Between(const std::vector<uint8_t>& now, const std::vector<uint8_t>& old, const std::vector<uint8_t>& next,
             int64_t at) {
  char label = 0;  // 'o' or 'n': whose bytes the last differing one was
  size_t lastLabelled = 0;
  int cuts = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    const bool hasOld = i < old.size(), hasNext = i < next.size();
    const bool isOld = hasOld && now[i] == old[i], isNext = hasNext && now[i] == next[i];
    if (!isOld && !isNext) return false;
    if (isOld && isNext) continue;  // both agree here
    const char here = isOld ? 'o' : 'n';
    if (label != 0 && here != label) {
      // The cut lies after the last labelled byte, at or before this one.
      const int64_t from = at + int64_t(lastLabelled) + 1, to = at + int64_t(i);
      const bool onSector = (to / kSector) * kSector >= from;
      if (!onSector && ++cuts > 1) return false;
    }
    label = here;
    lastLabelled = i;
  }
  return true;
}

std::vector<uint8_t> ReadBytes(int fd, int64_t at, int64_t count) {
  std::vector<uint8_t> bytes;
  if (count <= 0) return bytes;
  bytes.resize(size_t(count));
  if (!dbfio::ReadAt(fd, at, bytes.data(), count)) bytes.clear();
  return bytes;
}

// What the table holds where the group wrote, against what it wrote:
// false when anything there is another program's.
struct TCheck {
  bool Ours = true;
  std::vector<int64_t> Changed;  // records that do not hold their old bytes
  std::vector<int64_t> Torn;     // records that hold neither old nor new bytes
  bool Whole = true;             // everything the group wrote is there
};

TCheck Check(int fd, const TRollback& rb) {
  TCheck check;
  const TTableEnd& end = rb.End;
  const int64_t length = end.RecordLength;
  uint8_t head[12];
  if (!dbfio::ReadAt(fd, 0, head, 12) || dbfio::Get16(head + 8) != end.HeaderLength ||
      dbfio::Get16(head + 10) != end.RecordLength) {
    check.Ours = false;
    return check;
  }
  const int64_t count = dbfio::Get32(head + 4);
  if (count != end.Count && count != rb.NewCount) check.Ours = false;
  for (const auto& [index, record] : rb.Records) {
    if (index >= end.Count) continue;
    const std::vector<uint8_t> now = ReadBytes(fd, end.HeaderLength + index * length, length);
    if (now.size() != size_t(length)) {
      check.Ours = false;
      continue;
    }
    if (now != record.Old) check.Changed.push_back(index);
    if (now != record.New) check.Whole = false;
    if (now != record.Old && now != record.New) check.Torn.push_back(index);
    if (!Between(now, record.Old, record.New, end.HeaderLength + index * length)) check.Ours = false;
  }
  // Past the old count: the old end of the file against the records the
  // group added and the end mark after them; nothing beyond both.
  const int64_t counted = end.HeaderLength + end.Count * length;
  std::vector<uint8_t> added;
  for (const auto& [index, record] : rb.Records)
    if (index >= end.Count) added.insert(added.end(), record.New.begin(), record.New.end());
  if (!added.empty()) added.push_back(0x1A);
  const int64_t size = dbfio::FileSize(fd);
  if (size > std::max(end.Size, counted + int64_t(added.size()))) check.Ours = false;
  const std::vector<uint8_t> now = ReadBytes(fd, counted, size - counted);
  if (size > counted && now.empty()) check.Ours = false;
  if (!Between(now, end.Tail, added, counted)) check.Ours = false;
  if (count != rb.NewCount || (!added.empty() && now != added)) check.Whole = false;
  return check;
}

// A file that cannot be used goes out of the way, kept for whoever wants
// to look at it: renamed, else marked in place, else left alone for this
// run. Returns where it is now, in words.
std::string SetAside(const std::string& path) {
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = path + "." + std::to_string(n);
    struct stat st;
    if (lstat(aside.c_str(), &st) == 0) continue;
    if (rename(path.c_str(), aside.c_str()) == 0) {
      try {
        SyncFolder(aside);
      } catch (const EDatabaseError&) {
      }
      return "已改名为" + aside;
    }
    break;
  }
  if (!MarkState(path, kSetAside, true)) Ignore(path);
  return "留在" + path + "，不再使用";
}

std::string TableName(const std::string& tablePath) { return "数据表" + tablePath; }

// Whether the file at `path` was set aside where it lies (a folder that
// renames no file).
bool SetAsideInPlace(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[kBodyAt];
  const bool aside = pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) &&
                     std::memcmp(head, kMagic, sizeof kMagic) == 0 && uint8_t(head[kStateAt]) == kSetAside;
  close(fd);
  return aside;
}

}  // namespace

std::string PathOf(const std::string& tablePath) { return tablePath + ".rollback"; }

bool Keep(const std::string& tablePath, const TRollback& rb) {
  std::vector<uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
  bytes.push_back(kOpen);
  Put(bytes, uint64_t(rb.End.HeaderLength), 4);
  Put(bytes, uint64_t(rb.End.RecordLength), 4);
  Put(bytes, uint64_t(rb.End.Count), 4);
  Put(bytes, uint64_t(rb.End.Size), 8);
  Put(bytes, rb.End.Tail.size(), 4);
  bytes.insert(bytes.end(), rb.End.Tail.begin(), rb.End.Tail.end());
  Put(bytes, uint64_t(rb.NewCount), 4);
  Put(bytes, rb.Records.size(), 4);
  for (const auto& [index, record] : rb.Records) {
    Put(bytes, uint64_t(index), 4);
    bytes.push_back(record.Old.empty() ? 0 : 1);
    bytes.insert(bytes.end(), record.Old.begin(), record.Old.end());
    bytes.insert(bytes.end(), record.New.begin(), record.New.end());
  }
  Put(bytes, Fnv(bytes.data() + kBodyAt, bytes.size() - size_t(kBodyAt)), 8);
  const std::string path = PathOf(tablePath);
  // An existing file (one emptied where none can be removed) is reused,
  // but never one set aside in place: it keeps what it kept.
  if (SetAsideInPlace(path)) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 && FolderRefuses(errno) && access(path.c_str(), F_OK) != 0) return false;
  if (fd < 0) throw EDatabaseError("无法写入" + path + "：" + SysErrorMessage(errno));
  try {
    try {
      dbfio::WriteAt(fd, 0, bytes.data(), int64_t(bytes.size()), path);
    } catch (...) {
      close(fd);
      throw;
    }
    SyncAndClose(fd, path);
    SyncFolder(path);
  } catch (...) {
    // Not whole: it would be dropped unused anyway.
    if (unlink(path.c_str()) != 0) truncate(path.c_str(), 0);
    throw;
  }
  return true;
}

void Complete(const std::string& tablePath) noexcept { MarkState(PathOf(tablePath), kComplete, false); }

void Drop(const std::string& tablePath) {
  const std::string path = PathOf(tablePath);
  if (unlink(path.c_str()) == 0) return SyncFolder(path);
  if (errno == ENOENT) return;
  const int error = errno;
  // Where no file can be removed an empty one waits for the next group.
  const int fd = FolderRefuses(error) ? open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC) : -1;
  if (fd < 0) throw EDatabaseError("无法删除" + path + "：" + SysErrorMessage(error));
  SyncAndClose(fd, path);
}

bool Pending(const std::string& tablePath) {
  const std::string path = PathOf(tablePath);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || st.st_size == 0 || Ignored(path)) return false;
  // A file set aside waits for nothing (one marked complete still goes).
  return !SetAsideInPlace(path);
}

TPutBack PutBack(const std::string& tablePath, int fd, const TRollback& rb) {
  TPutBack result;
  const TCheck check = Check(fd, rb);
  result.Torn = check.Torn;
  if (!check.Ours) return result;
  const TTableEnd& end = rb.End;
  for (const int64_t index : check.Changed) {
    const std::vector<uint8_t>& old = rb.Records.at(index).Old;
    dbfio::WriteAt(fd, end.HeaderLength + index * end.RecordLength, old.data(), end.RecordLength, tablePath);
    result.Restored.push_back(index);
  }
  const int64_t counted = end.HeaderLength + end.Count * end.RecordLength;
  if (!end.Tail.empty()) dbfio::WriteAt(fd, counted, end.Tail.data(), int64_t(end.Tail.size()), tablePath);
  dbfio::Truncate(fd, std::max(end.Size, counted), tablePath);
  dbfio::SyncNow(fd, tablePath);
  uint8_t count[4];
  dbfio::Put32(count, uint32_t(end.Count));
  dbfio::WriteAt(fd, 4, count, 4, tablePath);
  dbfio::SyncNow(fd, tablePath);
  result.Done = true;
  return result;
}

TPutBack Restore(const std::string& tablePath, int fd) {
  TPutBack result;
  if (!Pending(tablePath)) return result;
  const std::string path = PathOf(tablePath);
  const TParsed parsed = Parse(ReadWhole(path));
  const TRollback& rb = parsed.Rollback;
  auto dropQuietly = [&] {
    try {
      Drop(tablePath);
    } catch (const EDatabaseError&) {
      if (!MarkState(path, kComplete, true)) Ignore(path);
    }
  };
  if (parsed.Format == TParsed::kOurs && parsed.State != kOpen) {
    dropQuietly();
    return result;
  }
  if (parsed.Format == TParsed::kOurs && !parsed.Whole) {
    // Cut while it was written (no record is written before it is whole):
    // then every record it names holds its old bytes and the count is
    // the old one, and it goes. Anything else is damage: the records it
    // names that hold other bytes are said.
    const TCheck check = parsed.EndKnown ? Check(fd, rb) : TCheck{false, {}, {}};
    uint8_t head[8];
    const bool oldCount = parsed.EndKnown && dbfio::ReadAt(fd, 0, head, 8) && dbfio::Get32(head + 4) == rb.End.Count;
    if (parsed.EndKnown && check.Changed.empty() && oldCount) {
      dropQuietly();
      return result;
    }
    result.Torn = check.Changed;
    result.Notice = TableName(tablePath) + "旁边保存原来记录的文件已损坏，没有用它恢复记录（文件" + SetAside(path) + "）。" +
                    (result.Torn.empty() ? "无法知道哪些记录受到了影响，请检查数据表。"
                                         : RecordRanges(result.Torn) + "可能只写了一部分，请检查这些记录。");
    return result;
  }
  if (parsed.Format != TParsed::kOurs) {
    result.Notice = TableName(tablePath) + "旁边有一次没有存完的批量存入留下的文件，但无法确认数据表之后没有改动过，" +
                    "所以没有用它恢复记录（文件" + SetAside(path) + "）。请检查数据表。";
    return result;
  }
  // A group whole on the disk whose mark did not reach it (a power cut
  // after its last sync) stays as it is.
  const TCheck check = Check(fd, rb);
  if (check.Ours && check.Whole) {
    dropQuietly();
    return result;
  }
  result = PutBack(tablePath, fd, rb);
  if (!result.Done) {
    result.Notice = TableName(tablePath) + "在一次没有存完的批量存入之后又被改动过，那次存入前的记录没有恢复，" +
                    "以免改掉之后存入的内容（原来的记录保存在文件中，" + SetAside(path) + "）。请检查数据表。";
    return result;
  }
  // From here the file is spent: marked first, so that a removal that
  // fails cannot put the records back a second time.
  if (!MarkState(path, kComplete, true)) Ignore(path);
  dropQuietly();
  return result;
}

}  // namespace dbfrollback
