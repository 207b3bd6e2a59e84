#include "platform/db/dbfrollback.h"

#include <algorithm>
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

// The file: magic, state mark, two progress slots, body, digest of the
// body. The mark lies outside the digest, so that marking the file needs
// no other write; it is eight bytes, zero while the group is open and the
// digest turned by a constant of its own once its records are being put
// back, once the file is complete or set aside, so that a damaged mark is
// told from every state. The slots say how far a put-back got and what
// the table's stamp was then (see TProgress); the file of the build before
// ("…B3") has none.
constexpr char kMagic[8] = {'C', 'W', 'R', 'O', 'L', 'L', 'B', '4'};
constexpr char kSlotlessMagic[8] = {'C', 'W', 'R', 'O', 'L', 'L', 'B', '3'};
constexpr char kEarlierMagic[7] = {'C', 'W', 'R', 'O', 'L', 'L', 'B'};
constexpr int64_t kStateAt = sizeof kMagic;
constexpr int64_t kSlotsAt = kStateAt + 8;
constexpr int64_t kSlotSize = 32;
constexpr int64_t kBodyAt = kSlotsAt + 2 * kSlotSize;
constexpr int64_t kSlotlessBodyAt = kStateAt + 8;
enum class TState { kOpen, kPuttingBack, kComplete, kSetAside, kDamaged };
constexpr uint64_t kCompleteTurn = 0xC0AA1E7E5A1EC0DEull, kSetAsideTurn = 0x5E7A51DE0FF1CE55ull,
                   kPuttingBackTurn = 0xBAC4F11E0DDBA11Full, kSlotTurn = 0x51075EA1ED57A3B5ull;
// A write cut short by a stop or a failing disk lands whole sectors of it.
constexpr int64_t kSector = 512;

constexpr uint64_t kFnvStart = 14695981039346656037ull;

uint64_t FnvOn(uint64_t h, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

uint64_t Fnv(const uint8_t* p, size_t n) { return FnvOn(kFnvStart, p, n); }

void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

// The state `mark` says, against the digest stored at the file's end.
TState StateOf(uint64_t mark, uint64_t storedDigest) {
  if (mark == 0) return TState::kOpen;
  if (mark == (storedDigest ^ kCompleteTurn)) return TState::kComplete;
  if (mark == (storedDigest ^ kSetAsideTurn)) return TState::kSetAside;
  if (mark == (storedDigest ^ kPuttingBackTurn)) return TState::kPuttingBack;
  return TState::kDamaged;
}

// Reads little-endian fields from the file's bytes, failing past their end.
struct TReader {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  size_t end = bytes.size();
  bool ranOut = false;  // a field went past the end
  bool Get(uint64_t& v, int n) {
    if (end - at < size_t(n)) return !(ranOut = true);
    v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(bytes[at + size_t(i)]) << (8 * i);
    at += size_t(n);
    return true;
  }
  bool Take(std::vector<uint8_t>& out, uint64_t n) {
    if (end - at < n) return !(ranOut = true);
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

// The largest file a group leaves: its records twice over and the table's
// end. A larger one is not read (nor used).
constexpr int64_t kLargestFile = int64_t(1) << 30;

std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::vector<uint8_t> bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  const int64_t size = dbfio::FileSize(fd);
  if (size > 0 && size <= kLargestFile) {
    bytes.resize(size_t(size));
    if (!dbfio::ReadAt(fd, 0, bytes.data(), size)) bytes.clear();
  }
  close(fd);
  return bytes;
}

// Where the body of a file of ours starts, by its magic; 0 for none.
int64_t BodyAtOf(const uint8_t* magic, int64_t size) {
  if (size < int64_t(sizeof kMagic)) return 0;
  if (std::memcmp(magic, kMagic, sizeof kMagic) == 0) return kBodyAt;
  if (std::memcmp(magic, kSlotlessMagic, sizeof kMagic) == 0) return kSlotlessBodyAt;
  return 0;
}

uint64_t MarkOf(TState state, uint64_t storedDigest) {
  const uint64_t turn = state == TState::kComplete      ? kCompleteTurn
                        : state == TState::kPuttingBack ? kPuttingBackTurn
                                                        : kSetAsideTurn;
  return storedDigest ^ turn;
}

// Opens the file at `path` for writing its mark when it is one of ours:
// its descriptor, where its body starts and the digest it ends with; -1
// when it is not.
int OpenToMark(const std::string& path, int64_t& bodyAt, uint64_t& digest) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return -1;
  const int64_t size = dbfio::FileSize(fd);
  uint8_t magic[sizeof kMagic], stored[8];
  bodyAt = dbfio::ReadAt(fd, 0, magic, sizeof magic) ? BodyAtOf(magic, size) : 0;
  if (bodyAt == 0 || size < bodyAt + 8 || !dbfio::ReadAt(fd, size - 8, stored, 8)) {
    close(fd);
    return -1;
  }
  digest = Get64(stored);
  return fd;
}

// Writes the mark of `state` in place, turned from the digest the file
// ends with; false when the file cannot be written or is not one of ours.
bool MarkState(const std::string& path, TState state, bool sync) {
  int64_t bodyAt = 0;
  uint64_t digest = 0;
  const int fd = OpenToMark(path, bodyAt, digest);
  if (fd < 0) return false;
  std::vector<uint8_t> mark;
  Put(mark, MarkOf(state, digest), 8);
  bool done = pwrite(fd, mark.data(), 8, kStateAt) == 8;
  if (done && sync) done = fdatasync(fd) == 0;
  close(fd);
  return done;
}

// How far a put-back got, in a slot of its file: its first `Step` writes
// are on the table (synced before the slot is written), and the table's
// stamp (size and change time) was `Stamp` right after them. The slot
// written last (`Seq`) holds; the two take turns, so that a slot cut as it
// is written leaves the one before. A slot's check is turned by the
// digest of the table's bytes the put-back never writes (see Untouched),
// so that it reads only beside a table whose other bytes are as they were
// when the put-back began; the build before turned it by nothing.
struct TProgress {
  bool Known = false;
  uint32_t Seq = 0, Step = 0;
  dbfio::FileStamp Stamp;
};

std::vector<uint8_t> SlotBytes(const TProgress& progress, uint64_t digest, uint64_t untouched) {
  std::vector<uint8_t> slot;
  Put(slot, progress.Seq, 4);
  Put(slot, progress.Step, 4);
  Put(slot, uint64_t(progress.Stamp.Size), 8);
  Put(slot, uint64_t(progress.Stamp.ChangedNs), 8);
  Put(slot, Fnv(slot.data(), slot.size()) ^ digest ^ kSlotTurn ^ untouched, 8);
  return slot;
}

// The slots of the file's `bytes` (of our format with slots) that read
// with `untouched` (0: as the build before wrote them).
TProgress ProgressOf(const std::vector<uint8_t>& bytes, uint64_t digest, uint64_t untouched) {
  TProgress progress;
  for (int64_t at = kSlotsAt; at < kBodyAt; at += kSlotSize) {
    const uint8_t* slot = bytes.data() + at;
    if (Get64(slot + 24) != (Fnv(slot, 24) ^ digest ^ kSlotTurn ^ untouched)) continue;
    const uint32_t seq = uint32_t(Get64(slot));
    if (progress.Known && seq <= progress.Seq) continue;
    progress.Known = true;
    progress.Seq = seq;
    progress.Step = uint32_t(Get64(slot) >> 32);
    progress.Stamp.Size = int64_t(Get64(slot + 8));
    progress.Stamp.ChangedNs = int64_t(Get64(slot + 16));
  }
  return progress;
}

// The put-back's record of its progress in its file, from the mark on.
class TProgressLog {
 public:
  TProgressLog() = default;
  TProgressLog(const TProgressLog&) = delete;
  TProgressLog& operator=(const TProgressLog&) = delete;
  ~TProgressLog() {
    if (fd_ >= 0) close(fd_);
  }
  // Marks the file at `path` as being put back, with the table's stamp
  // before the first write back (slot `seq`), and syncs it: false when
  // that is not on the disk, and nothing may be written back. `untouched`
  // turns every slot's check (0 where the table could not be read).
  bool Begin(const std::string& path, uint32_t seq, const dbfio::FileStamp& stamp, uint64_t untouched) {
    untouched_ = untouched;
    int64_t bodyAt = 0;
    fd_ = OpenToMark(path, bodyAt, digest_);
    if (fd_ < 0) return false;
    slots_ = bodyAt == kBodyAt;
    std::vector<uint8_t> bytes;
    Put(bytes, MarkOf(TState::kPuttingBack, digest_), 8);
    if (slots_) {
      seq_ = seq + seq % 2;  // the first slot's turn
      const std::vector<uint8_t> slot = SlotBytes({true, seq_, 0, stamp}, digest_, untouched_);
      bytes.insert(bytes.end(), slot.begin(), slot.end());
    }
    return pwrite(fd_, bytes.data(), bytes.size(), kStateAt) == ssize_t(bytes.size()) && fdatasync(fd_) == 0;
  }
  // The first `step` writes are on the table's disk, whose stamp is now
  // `stamp`. A slot that cannot be written leaves the one before: the next
  // open then judges by the table's bytes.
  void Step(uint32_t step, const dbfio::FileStamp& stamp) noexcept {
    if (!slots_) return;
    ++seq_;
    const std::vector<uint8_t> slot = SlotBytes({true, seq_, step, stamp}, digest_, untouched_);
    if (pwrite(fd_, slot.data(), slot.size(), kSlotsAt + (seq_ % 2) * kSlotSize) != ssize_t(slot.size())) --seq_;
  }

 private:
  int fd_ = -1;
  uint64_t digest_ = 0, untouched_ = 0;
  uint32_t seq_ = 0;
  bool slots_ = false;
};

struct TParsed {
  enum { kNone, kEarlier, kOurs } Format = kNone;
  TState State = TState::kOpen;
  bool Whole = false;       // the digest matches: every byte as written
  bool Sound = false;       // it holds a group as our writer writes one
  bool Short = false;       // it ends before its last field: a prefix of a file
  bool EndKnown = false;    // the table's old end and the count were read
  uint64_t Digest = 0;      // the body's digest, as stored
  TProgress Progress;       // how far a put-back got, in slots as the build before wrote them
  TRollback Rollback;
};

// Whether the records and the table's end are a group as our writer keeps
// one: the old end as long as its count and tail say (whole records may
// stand past its count: an append of ours stopped before its count, kept
// as they are), records in rising order, the changed ones below the old count
// with their old bytes, the added ones just after it and the new count
// their end. Nothing else can be put back, whatever its digest.
bool Sound(const TRollback& rb) {
  const TTableEnd& end = rb.End;
  if (end.HeaderLength < 32 || end.RecordLength < 1 || end.Count < 0) return false;
  const int64_t counted = end.HeaderLength + end.Count * end.RecordLength;
  if (end.Size < counted || end.Size - counted != int64_t(end.Tail.size())) return false;
  int64_t nextAdded = end.Count;
  for (const auto& [index, record] : rb.Records) {
    if (int64_t(record.New.size()) != end.RecordLength) return false;
    if (index < end.Count) {
      if (int64_t(record.Old.size()) != end.RecordLength) return false;
    } else if (!record.Old.empty() || index != nextAdded++) {
      return false;
    }
  }
  return rb.NewCount == nextAdded;
}

// The file's contents; of a damaged file, as much as reads in order.
TParsed Parse(const std::vector<uint8_t>& bytes) {
  TParsed parsed;
  const int64_t bodyAt = BodyAtOf(bytes.data(), int64_t(bytes.size()));
  if (bodyAt == 0 || bytes.size() < size_t(bodyAt)) {
    if (bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kEarlierMagic, sizeof kEarlierMagic) == 0 &&
        bodyAt == 0)
      parsed.Format = TParsed::kEarlier;
    return parsed;
  }
  parsed.Format = TParsed::kOurs;
  size_t end = bytes.size();
  const uint64_t stored = end >= size_t(bodyAt) + 8 ? Get64(bytes.data() + end - 8) : 0;
  parsed.State = StateOf(Get64(bytes.data() + kStateAt), stored);
  if (end >= size_t(bodyAt) + 8 && stored == Fnv(bytes.data() + bodyAt, end - 8 - size_t(bodyAt))) {
    parsed.Whole = true;
    parsed.Digest = stored;
    end -= 8;
    if (bodyAt == kBodyAt) parsed.Progress = ProgressOf(bytes, stored, 0);
  }
  TReader r{bytes, size_t(bodyAt), end};
  TRollback& rb = parsed.Rollback;
  uint64_t header, length, count, size, tail, next, records;
  if (!r.Get(header, 4) || !r.Get(length, 4) || !r.Get(count, 4) || !r.Get(size, 8) || !r.Get(tail, 4) ||
      length == 0 || length > 0xFFFF || header > 0xFFFF || size > (uint64_t(1) << 40) ||
      !r.Take(rb.End.Tail, tail) || !r.Get(next, 4) || !r.Get(records, 4)) {
    parsed.Whole = false;
    parsed.Short = r.ranOut;
    return parsed;
  }
  rb.End.HeaderLength = int(header);
  rb.End.RecordLength = int(length);
  rb.End.Count = int64_t(count);
  rb.End.Size = int64_t(size);
  rb.NewCount = int64_t(next);
  parsed.EndKnown = true;
  int64_t last = -1;
  for (uint64_t i = 0; i < records; ++i) {
    uint64_t index, hasOld;
    TRollback::TRecord record;
    if (!r.Get(index, 4) || !r.Get(hasOld, 1) || hasOld > 1 || int64_t(index) <= last ||
        (hasOld && !r.Take(record.Old, length)) || !r.Take(record.New, length)) {
      parsed.Whole = false;
      parsed.Short = r.ranOut;
      return parsed;
    }
    last = int64_t(index);
    rb.Records[last] = std::move(record);
  }
  if (r.at != end) parsed.Whole = false;
  parsed.Sound = Sound(rb);
  return parsed;
}

// Whether `now` (placed at file offset `at`) is what was there before
// (`old`) or what the group wrote (`next`), or a write of `next` over `old`
// cut short as a write can be cut: whole sectors of either, and inside a
// sector one cut at most, the group's bytes before it and the old ones
// after (a write lands from its start). Once the old bytes are being put
// back (`puttingBack`), a write of them over that may be cut too: old
// bytes before its cut, then what the group's write left. Bytes past the
// end of one of them must be the other's.
bool Between(const std::vector<uint8_t>& now, const std::vector<uint8_t>& old, const std::vector<uint8_t>& next,
             int64_t at, bool puttingBack) {
  char label = 0;  // 'o' or 'n': whose bytes the last differing one was
  size_t lastLabelled = 0;
  int groupCuts = 0, putBackCuts = 0;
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
      // The put-back's cut lies before the group's, each one at most.
      if (!onSector && here == 'o' && ++groupCuts > 1) return false;
      if (!onSector && here == 'n' && (!puttingBack || groupCuts > 0 || ++putBackCuts > 1)) return false;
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

// What the group left past the old count: the old end with the records
// it added and the end mark after them written over it.
std::vector<uint8_t> GroupEnd(const TRollback& rb) {
  std::vector<uint8_t> added;
  for (const auto& [index, record] : rb.Records)
    if (index >= rb.End.Count) added.insert(added.end(), record.New.begin(), record.New.end());
  if (!added.empty()) added.push_back(0x1A);
  std::vector<uint8_t> groupEnd = rb.End.Tail;
  if (groupEnd.size() < added.size()) groupEnd.resize(added.size());
  std::copy(added.begin(), added.end(), groupEnd.begin());
  return groupEnd;
}

// What the table holds where the group wrote, against what it wrote:
// false when anything there is another program's.
struct TCheck {
  bool Ours = true;
  std::vector<int64_t> Changed;  // records that do not hold their old bytes
  std::vector<int64_t> Torn;     // records that hold neither old nor new bytes
  std::vector<int64_t> Group;    // records that hold the group's bytes, not their old ones
  bool Whole = true;             // everything the group wrote is there
  bool OldEnd = true;            // the table ends as it did before the group
};

TCheck Check(int fd, const TRollback& rb) {
  TCheck check;
  const TTableEnd& end = rb.End;
  const int64_t length = end.RecordLength;
  uint8_t head[12];
  if (!dbfio::ReadAt(fd, 0, head, 12) || dbfio::Get16(head + 8) != end.HeaderLength ||
      dbfio::Get16(head + 10) != end.RecordLength) {
    check.Ours = check.Whole = check.OldEnd = false;
    return check;
  }
  const int64_t count = dbfio::Get32(head + 4);
  if (count != end.Count && count != rb.NewCount) check.Ours = false;
  for (const auto& [index, record] : rb.Records) {
    if (index >= end.Count) continue;
    const std::vector<uint8_t> now = ReadBytes(fd, end.HeaderLength + index * length, length);
    if (now.size() != size_t(length)) {
      check.Ours = check.Whole = false;
      continue;
    }
    if (now != record.Old) check.Changed.push_back(index);
    if (now != record.New) check.Whole = false;
    if (now != record.Old && now != record.New) check.Torn.push_back(index);
    if (now == record.New && now != record.Old) check.Group.push_back(index);
    if (!Between(now, record.Old, record.New, end.HeaderLength + index * length, false)) check.Ours = false;
  }
  // Past the old count: the old end of the file with the records the group
  // added and the end mark after them written over it; nothing beyond. A
  // group never makes the file shorter.
  const int64_t counted = end.HeaderLength + end.Count * length;
  const std::vector<uint8_t> groupEnd = GroupEnd(rb);
  const int64_t size = dbfio::FileSize(fd);
  if (size < end.Size || size > counted + int64_t(groupEnd.size())) {
    check.Ours = check.Whole = check.OldEnd = false;
    return check;
  }
  const std::vector<uint8_t> now = ReadBytes(fd, counted, size - counted);
  if (size > counted && now.empty()) check.Ours = false;
  if (!Between(now, end.Tail, groupEnd, counted, false)) check.Ours = false;
  if (count != rb.NewCount || now != groupEnd) check.Whole = false;
  check.OldEnd = count == end.Count && now == end.Tail;
  // A group that adds records writes its count once they are all on the
  // disk: its count over anything less is another program's write.
  if (count == rb.NewCount && count != end.Count && !check.Whole) check.Ours = false;
  return check;
}

// The records named, the first few, then how many: "第1至4条、第9条等共12条".
std::string Named(const std::vector<int64_t>& records) {
  std::string names = RecordRanges(records);
  if (names.size() >= 3 && names.compare(names.size() - 3, 3, "等") == 0)
    names += "共" + std::to_string(records.size()) + "条";
  return names;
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
  if (!MarkState(path, TState::kSetAside, true)) Ignore(path);
  // While it stays there, later groups have no file of their own.
  return "留在" + path + "，不再使用；它留在那里时，这个文件夹里的批量存入在中途停止后无法恢复原来的记录，" +
         "请把它移到别处";
}

std::string TableName(const std::string& tablePath) { return "数据表" + tablePath; }

// Whether the file at `path` was set aside where it lies (a folder that
// renames no file).
bool SetAsideInPlace(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t head[kStateAt + 8], stored[8];
  const int64_t size = dbfio::FileSize(fd);
  const bool read = pread(fd, head, sizeof head, 0) == ssize_t(sizeof head);
  const int64_t bodyAt = read ? BodyAtOf(head, size) : 0;
  const bool aside = bodyAt > 0 && size >= bodyAt + 8 && pread(fd, stored, 8, size - 8) == 8 &&
                     StateOf(Get64(head + kStateAt), Get64(stored)) == TState::kSetAside;
  // The earlier format's single byte, as its program set files aside.
  const bool earlierAside = size > kStateAt && pread(fd, head, kStateAt + 1, 0) == kStateAt + 1 &&
                            std::memcmp(head, kEarlierMagic, sizeof kEarlierMagic) == 0 && head[7] == '2' &&
                            head[kStateAt] == 2;
  close(fd);
  return aside || earlierAside;
}

// Empty files this program found where none can be removed: each waits
// for the next group there (see Drop).
std::mutex gEmptyMutex;
std::set<std::string> gEmptyWaiting;

// Writes `bytes` as the whole file at `path` and syncs it; raises
// EDatabaseError.
void WriteWhole(int fd, const std::string& path, const std::vector<uint8_t>& bytes) {
  try {
    dbfio::WriteAt(fd, 0, bytes.data(), int64_t(bytes.size()), path);
    dbfio::Truncate(fd, int64_t(bytes.size()), path);
  } catch (...) {
    close(fd);
    throw;
  }
  SyncAndClose(fd, path);
}

}  // namespace

std::string PathOf(const std::string& tablePath) { return tablePath + ".rollback"; }

bool Keep(const std::string& tablePath, const TRollback& rb) {
  std::vector<uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
  Put(bytes, 0, 8);  // open
  bytes.resize(size_t(kBodyAt), 0);  // no put-back yet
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
  // Never over one set aside in place: it keeps what it kept (the user
  // was told that groups there have no file meanwhile).
  if (SetAsideInPlace(path)) return false;
  // Made whole under another name and renamed, so that the file appears
  // only whole: an empty or cut one is then damage. Where no file can be
  // made, an existing one (emptied where none can be removed) is reused.
  const std::string fresh = path + ".new";
  // A name left there by a stop, or planted (a link to another file), goes
  // first; the file is then made new, through no link and over no file.
  if (unlink(fresh.c_str()) != 0 && errno != ENOENT && !FolderRefuses(errno))
    throw EDatabaseError("无法删除" + fresh + "：" + SysErrorMessage(errno));
  int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) {
    try {
      WriteWhole(fd, fresh, bytes);
      if (rename(fresh.c_str(), path.c_str()) == 0) {
        SyncFolder(path);
        return true;
      }
      if (!FolderRefuses(errno)) throw EDatabaseError("无法写入" + path + "：" + SysErrorMessage(errno));
    } catch (...) {
      unlink(fresh.c_str());
      throw;
    }
    unlink(fresh.c_str());
  } else if (!FolderRefuses(errno) && errno != EEXIST) {
    // (One that stays, another user's in a folder with the sticky bit,
    // is a name this program cannot have.)
    throw EDatabaseError("无法写入" + fresh + "：" + SysErrorMessage(errno));
  }
  fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && (FolderRefuses(errno) || errno == ENOENT || errno == ELOOP)) return false;
  if (fd < 0) throw EDatabaseError("无法写入" + path + "：" + SysErrorMessage(errno));
  try {
    WriteWhole(fd, path, bytes);
  } catch (...) {
    // Not whole: an empty one waits for nothing.
    truncate(path.c_str(), 0);
    throw;
  }
  return true;
}

namespace {
// Whether a file left at `path` can be written in place (Keep's way where
// no file can be made or renamed there).
bool WritableInPlace(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), W_OK) == 0;
}

// Whether a file made beside `path` can be renamed there: one made under
// a name of this process's own and renamed once, then removed (a share
// may make files but rename none).
bool RenamesThere(const std::string& path) {
  const std::string made = path + ".probe" + std::to_string(getpid()), renamed = made + "r";
  const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  close(fd);
  const bool done = rename(made.c_str(), renamed.c_str()) == 0;
  unlink(done ? renamed.c_str() : made.c_str());
  return done;
}
}  // namespace

bool CanKeep(const std::string& tablePath) {
  const std::string path = PathOf(tablePath), fresh = path + ".new";
  if (SetAsideInPlace(path)) return false;
  const std::string dir = ExtractFileDir(path);
  const std::string folder = dir.empty() ? "." : dir;
  struct stat folderStat, st;
  if (stat(folder.c_str(), &folderStat) != 0) return false;
  // Where no file can be made, one left there is written in place.
  if (access(folder.c_str(), W_OK | X_OK) != 0) return WritableInPlace(path);
  // With the sticky bit another user's file by either name stays where it
  // is: the file is then written in place, when it can be.
  const uid_t me = geteuid();
  if ((folderStat.st_mode & S_ISVTX) && me != 0 && folderStat.st_uid != me)
    for (const std::string& name : {path, fresh})
      if (lstat(name.c_str(), &st) == 0 && st.st_uid != me) return WritableInPlace(path);
  return RenamesThere(path) || WritableInPlace(path);
}

void Complete(const std::string& tablePath) noexcept { MarkState(PathOf(tablePath), TState::kComplete, false); }

void Drop(const std::string& tablePath) {
  const std::string path = PathOf(tablePath);
  if (unlink(path.c_str()) == 0) return SyncFolder(path);
  if (errno == ENOENT) return;
  const int error = errno;
  // Where no file can be removed an empty one waits for the next group.
  const int fd = FolderRefuses(error) ? open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC) : -1;
  if (fd < 0) throw EDatabaseError("无法删除" + path + "：" + SysErrorMessage(error));
  SyncAndClose(fd, path);
  std::lock_guard<std::mutex> hold(gEmptyMutex);
  gEmptyWaiting.insert(path);
}

bool Pending(const std::string& tablePath) {
  const std::string path = PathOf(tablePath);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || Ignored(path)) return false;
  if (st.st_size == 0) {
    std::lock_guard<std::mutex> hold(gEmptyMutex);
    return gEmptyWaiting.count(path) == 0;
  }
  // A file set aside waits for nothing (one marked complete still goes).
  return !SetAsideInPlace(path);
}

namespace {

// One write of a put-back, in the order they are made: the old bytes of
// each run of neighbouring records, the table's old end, the cut back to
// its old size, the old count. The plan follows from the file alone, so
// that the next open knows what a put-back cut short had written.
struct TStep {
  enum { kRecords, kEnd, kCut, kCount } Kind = kRecords;
  int64_t At = 0;
  std::vector<uint8_t> Bytes;   // what it writes at `At`
  std::vector<uint8_t> Before;  // what the group wrote there (records)
};

std::vector<TStep> PlanOf(const TRollback& rb) {
  const TTableEnd& end = rb.End;
  std::vector<TStep> plan;
  int64_t next = -1;
  for (const auto& [index, record] : rb.Records) {
    if (index >= end.Count) break;
    if (plan.empty() || index != next)
      plan.push_back({TStep::kRecords, end.HeaderLength + index * end.RecordLength, {}, {}});
    plan.back().Bytes.insert(plan.back().Bytes.end(), record.Old.begin(), record.Old.end());
    plan.back().Before.insert(plan.back().Before.end(), record.New.begin(), record.New.end());
    next = index + 1;
  }
  if (!end.Tail.empty()) plan.push_back({TStep::kEnd, end.HeaderLength + end.Count * end.RecordLength, end.Tail, {}});
  plan.push_back({TStep::kCut, end.Size, {}, {}});
  std::vector<uint8_t> count(4);
  dbfio::Put32(count.data(), uint32_t(end.Count));
  plan.push_back({TStep::kCount, 4, count, {}});
  return plan;
}

// The digest of the table's bytes a put-back never writes: all before
// the old end but its records and the count (nothing for a table that
// cannot be read). WithCount adds the count the table had when the
// put-back began. Never 0, so that a slot turned by it never reads as one
// turned by nothing.
std::optional<uint64_t> Untouched(int fd, const TRollback& rb) {
  const TTableEnd& end = rb.End;
  const int64_t counted = end.HeaderLength + end.Count * end.RecordLength;
  uint64_t h = kFnvStart;
  std::vector<uint8_t> chunk;
  auto take = [&](int64_t from, int64_t to) {
    for (int64_t at = from; at < to;) {
      const int64_t n = std::min<int64_t>(to - at, int64_t(1) << 20);
      chunk.resize(size_t(n));
      if (!dbfio::ReadAt(fd, at, chunk.data(), n)) return false;
      h = FnvOn(h, chunk.data(), chunk.size());
      at += n;
    }
    return true;
  };
  if (!take(0, 4)) return std::nullopt;
  int64_t from = 8;
  for (const auto& [index, record] : rb.Records) {
    if (index >= end.Count) break;
    const int64_t at = end.HeaderLength + index * end.RecordLength;
    if (!take(from, at)) return std::nullopt;
    from = at + end.RecordLength;
  }
  if (!take(from, counted)) return std::nullopt;
  return h;
}

uint64_t WithCount(uint64_t untouched, int64_t count) {
  uint8_t bytes[4];
  dbfio::Put32(bytes, uint32_t(count));
  return FnvOn(untouched, bytes, 4) | 1;
}

// The same with the count the table has now; 0 when it cannot be read.
uint64_t UntouchedNow(int fd, const TRollback& rb) {
  uint8_t head[8];
  const std::optional<uint64_t> untouched = Untouched(fd, rb);
  return untouched && dbfio::ReadAt(fd, 0, head, 8) ? WithCount(*untouched, dbfio::Get32(head + 4)) : 0;
}

// Whether the table's bytes are as a put-back of ours that got as far as
// `progress` says left them, against its plan: the records of its first
// steps hold exactly their old bytes; those of the step after them their
// old bytes, the dead group's, or a write of the old over the group's cut
// short; those of the later steps what the group left (or their old bytes
// already); its size, count and end as one of those steps leaves them.
// `beginCount`: the count the table had when the put-back began (-1: not
// known, then that or the group's). `landed`: the step after the last
// recorded one must show its write (a slot of the build before, whose
// table may have been written by another program since).
bool AsLeft(int fd, const TRollback& rb, const TProgress& progress, int64_t beginCount, bool landed) {
  const TTableEnd& end = rb.End;
  uint8_t head[12];
  if (!dbfio::ReadAt(fd, 0, head, 12) || dbfio::Get16(head + 8) != end.HeaderLength ||
      dbfio::Get16(head + 10) != end.RecordLength)
    return false;
  const std::vector<TStep> plan = PlanOf(rb);
  const size_t done = progress.Step;
  if (done > plan.size()) return false;
  bool shows = done == plan.size();  // the step after the last one done shows its write
  const int64_t size = dbfio::FileSize(fd), count = dbfio::Get32(head + 4);
  const int64_t counted = end.HeaderLength + end.Count * end.RecordLength;
  const std::vector<uint8_t> groupEnd = GroupEnd(rb);
  if (size != progress.Stamp.Size && size != end.Size) return false;
  if (size < end.Size || size > counted + int64_t(groupEnd.size())) return false;
  const std::vector<uint8_t> past = ReadBytes(fd, counted, size - counted);
  if (size > counted && past.empty()) return false;
  char endPhase = 'n';  // the old end's write: done, pending or not begun
  bool cutDone = false;
  for (size_t j = 0; j < plan.size(); ++j) {
    const TStep& step = plan[j];
    const bool isDone = j < done, pending = j == done;
    switch (step.Kind) {
      case TStep::kRecords: {
        const std::vector<uint8_t> now = ReadBytes(fd, step.At, int64_t(step.Bytes.size()));
        if (now.size() != step.Bytes.size()) return false;
        if (isDone ? now != step.Bytes : !Between(now, step.Bytes, step.Before, step.At, pending)) return false;
        if (pending) shows = now != step.Before || step.Bytes == step.Before;
        break;
      }
      case TStep::kEnd: {
        endPhase = isDone ? 'd' : pending ? 'p' : 'n';
        if (pending) {
          const size_t n = std::min(past.size(), end.Tail.size());
          shows = !std::equal(past.begin(), past.begin() + long(n), groupEnd.begin()) ||
                  std::equal(end.Tail.begin(), end.Tail.end(), groupEnd.begin());
        }
        break;
      }
      case TStep::kCut:
        cutDone = isDone;
        if (pending) shows = size == end.Size;
        break;
      case TStep::kCount:
        if (isDone ? count != end.Count
                   : count != end.Count && count != (beginCount >= 0 ? beginCount : rb.NewCount))
          return false;
        if (pending) shows = count == end.Count || end.Count == rb.NewCount;
        break;
    }
  }
  if (landed && !shows) return false;
  // Past the old count: the old end once it is written back (alone once
  // the table is cut), what the group left before, a cut between them
  // while it is written.
  const bool tailAsOld =
      past.size() >= end.Tail.size() && std::equal(end.Tail.begin(), end.Tail.end(), past.begin());
  if (cutDone) return size == end.Size && tailAsOld;
  if (endPhase == 'd' && !tailAsOld) return false;
  return Between(past, end.Tail, groupEnd, counted, endPhase != 'n');
}

// How far a put-back cut short got, where the next open may finish it:
// the table's bytes as it left them (see AsLeft) beside its slots, which
// read only where the bytes it never writes are as they were when it
// began (`file`: the rollback file's bytes). A slot of the build before
// holds where the table's stamp is unmoved since, or its bytes show the
// write it was making. Nothing where the table is another program's.
std::optional<TProgress> Resumable(int fd, const TRollback& rb, const std::vector<uint8_t>& file,
                                   const TParsed& parsed) {
  const bool slots = BodyAtOf(file.data(), int64_t(file.size())) == kBodyAt && file.size() >= size_t(kBodyAt);
  if (const std::optional<uint64_t> untouched = slots ? Untouched(fd, rb) : std::nullopt)
    for (const int64_t count : {rb.End.Count, rb.NewCount}) {
      const TProgress progress = ProgressOf(file, parsed.Digest, WithCount(*untouched, count));
      if (progress.Known && AsLeft(fd, rb, progress, count, false)) return progress;
    }
  const TProgress& earlier = parsed.Progress;
  if (earlier.Known && (dbfio::StampOf(fd) == earlier.Stamp || AsLeft(fd, rb, earlier, -1, true))) return earlier;
  return std::nullopt;
}

// Writes the old records and the table's old end back, step by step
// (`rb`: a group the table holds; a file beside it, `fileKept`, is marked
// first with the table's stamp, and each step's stamp after it, so that a
// put-back cut short is finished by the next open and another program's
// write after it is told from it). `seq`: after which progress slot.
// `unmarked` set when the mark cannot be written: nothing is written back.
TPutBack PutBackFrom(const std::string& tablePath, int fd, const TRollback& rb, bool fileKept, uint32_t seq,
                     bool* unmarked) {
  TPutBack result;
  const TTableEnd& end = rb.End;
  for (const auto& [index, record] : rb.Records)
    if (index < end.Count && ReadBytes(fd, end.HeaderLength + index * end.RecordLength, end.RecordLength) != record.Old)
      result.Restored.push_back(index);
  TProgressLog log;
  if (fileKept && !log.Begin(PathOf(tablePath), seq, dbfio::StampOf(fd), UntouchedNow(fd, rb))) {
    if (unmarked) *unmarked = true;
    result.Restored.clear();
    return result;
  }
  const std::vector<TStep> plan = PlanOf(rb);
  for (size_t j = 0; j < plan.size(); ++j) {
    const TStep& step = plan[j];
    if (step.Kind == TStep::kCut)
      dbfio::Truncate(fd, step.At, tablePath);
    else
      dbfio::WriteAt(fd, step.At, step.Bytes.data(), int64_t(step.Bytes.size()), tablePath);
    // On the disk before its slot says so, so that a power cut leaves no
    // slot ahead of the table; the count last, over what it counts.
    if (fileKept || step.Kind == TStep::kCut || step.Kind == TStep::kCount) dbfio::SyncNow(fd, tablePath);
    log.Step(uint32_t(j + 1), dbfio::StampOf(fd));
  }
  result.Done = true;
  return result;
}

}  // namespace

TPutBack PutBack(const std::string& tablePath, int fd, const TRollback& rb, bool fileKept) {
  const TCheck check = Check(fd, rb);
  if (!check.Ours) {
    TPutBack result;
    result.Torn = check.Torn;
    return result;
  }
  TPutBack result = PutBackFrom(tablePath, fd, rb, fileKept, 0, nullptr);
  result.Torn = check.Torn;
  return result;
}

namespace {

// An empty file where files can be removed: no group of ours leaves one
// there (a file appears only whole), so it was emptied afterwards and what
// it listed is lost. One that cannot be removed waits for the next group.
TPutBack RestoreEmpty(const std::string& tablePath) {
  TPutBack result;
  const std::string path = PathOf(tablePath);
  if (unlink(path.c_str()) != 0) {
    if (FolderRefuses(errno)) {
      std::lock_guard<std::mutex> hold(gEmptyMutex);
      gEmptyWaiting.insert(path);
    } else {
      Ignore(path);
    }
    return result;
  }
  try {
    SyncFolder(path);
  } catch (const EDatabaseError&) {
  }
  result.Notice = TableName(tablePath) + "旁边保存原来记录的文件已损坏（文件是空的，已删除），没有用它恢复记录。" +
                  "无法知道哪些记录受到了影响，请检查数据表。";
  return result;
}

// A file cut while it was written (no record is written before the file
// is whole): what it lists reads as it was, and the table holds its old
// records and end.
bool CutWhileWritten(const TParsed& parsed, const TCheck& check) {
  if (!parsed.Short || !parsed.EndKnown || parsed.State != TState::kOpen || !check.Changed.empty() || !check.OldEnd) return false;
  for (const auto& [index, record] : parsed.Rollback.Records)
    if (index < parsed.Rollback.End.Count && record.Old.empty()) return false;
  return true;
}

}  // namespace

TPutBack Restore(const std::string& tablePath, int fd) {
  TPutBack result;
  if (!Pending(tablePath)) return result;
  const std::string path = PathOf(tablePath);
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && st.st_size == 0) return RestoreEmpty(tablePath);
  const std::vector<uint8_t> bytes = ReadWhole(path);
  const TParsed parsed = Parse(bytes);
  const TRollback& rb = parsed.Rollback;
  auto dropQuietly = [&] {
    try {
      Drop(tablePath);
    } catch (const EDatabaseError&) {
      if (!MarkState(path, TState::kComplete, true)) Ignore(path);
    }
  };
  if (parsed.Format == TParsed::kOurs && parsed.State == TState::kComplete) {
    dropQuietly();
    return result;
  }
  if (parsed.Format == TParsed::kNone ||
      (parsed.Format == TParsed::kOurs && (!parsed.Whole || !parsed.Sound ||
                                          (parsed.State != TState::kOpen && parsed.State != TState::kPuttingBack)))) {
    // Cut while it was written, it goes. Anything else is damage: the
    // records it lists that hold other bytes than their old ones are said.
    TCheck check;
    if (parsed.EndKnown) check = Check(fd, rb);
    // Nothing to put back: every record it lists and the table's end as
    // they were, or its whole body's group on the disk whatever its mark.
    if ((!parsed.Whole && CutWhileWritten(parsed, check)) ||
        (parsed.Whole && parsed.Sound && check.Ours && check.Whole)) {
      dropQuietly();
      return result;
    }
    // What it lists may itself be damaged: records holding neither its
    // old bytes nor its new ones may be torn, the others hold what the
    // dead group wrote.
    result.Torn = check.Changed;
    std::string records;
    if (!check.Torn.empty()) records += Named(check.Torn) + "可能只写了一部分，";
    if (!check.Group.empty()) records += Named(check.Group) + "可能是那次没有存完的存入写下的内容，";
    result.Notice = TableName(tablePath) + "旁边保存原来记录的文件已损坏，没有用它恢复记录（文件" + SetAside(path) + "）。" +
                    (records.empty() ? "无法知道哪些记录受到了影响，请检查数据表。" : records + "请检查这些记录。");
    return result;
  }
  if (parsed.Format == TParsed::kEarlier) {
    result.Notice = TableName(tablePath) + "旁边有一次没有存完的批量存入留下的文件，但无法确认数据表之后没有改动过，" +
                    "所以没有用它恢复记录（文件" + SetAside(path) + "）。请检查数据表。";
    return result;
  }
  // A group whole on the disk whose mark did not reach it (a power cut
  // after its last sync) stays as it is. A put-back that began is finished
  // where the table is as it left it.
  const bool puttingBack = parsed.State == TState::kPuttingBack;
  const TCheck check = Check(fd, rb);
  if (!puttingBack && check.Ours && check.Whole) {
    dropQuietly();
    return result;
  }
  bool unmarked = false;
  if (!puttingBack && check.Ours) {
    result = PutBackFrom(tablePath, fd, rb, true, 0, &unmarked);
  } else if (const std::optional<TProgress> progress = puttingBack ? Resumable(fd, rb, bytes, parsed) : std::nullopt) {
    result = PutBackFrom(tablePath, fd, rb, true, progress->Seq + 1, &unmarked);
  }
  result.Torn = check.Torn;
  if (unmarked) {
    // Left for the next run: nothing was written back.
    Ignore(path);
    result.Notice = TableName(tablePath) + "旁边有一次没有存完的批量存入留下的原来的记录，但保存它们的文件" + path +
                    "无法写入，所以没有写回任何记录；下次打开数据表时再试。" +
                    (check.Changed.empty() ? std::string() : Named(check.Changed) + "现在不是原来的内容，") +
                    "请检查数据表。";
    return result;
  }
  if (!result.Done) {
    std::string records;
    if (!check.Torn.empty()) records += Named(check.Torn) + "只写了一部分，既不是原来的内容也不是新的内容；";
    if (!check.Group.empty()) records += Named(check.Group) + "是那次没有存完的存入写下的内容；";
    if (!records.empty()) records.replace(records.size() - 3, 3, "。");
    result.Notice = TableName(tablePath) + "在一次没有存完的批量存入之后又被改动过，那次存入前的记录没有恢复，" +
                    "以免改掉之后存入的内容（原来的记录保存在文件中，" + SetAside(path) + "）。" + records +
                    "请检查数据表。";
    return result;
  }
  // From here the file is spent: marked first, so that a removal that
  // fails cannot put the records back a second time.
  if (!MarkState(path, TState::kComplete, true)) Ignore(path);
  dropQuietly();
  return result;
}

std::string UnrestorableNotice(const std::string& tablePath, int fd) {
  const std::string path = PathOf(tablePath);
  struct stat st;
  if (!Pending(tablePath) || (stat(path.c_str(), &st) == 0 && st.st_size == 0)) return "";
  const TParsed parsed = Parse(ReadWhole(path));
  if (parsed.Format == TParsed::kOurs && parsed.State == TState::kComplete) return "";
  std::string records = "有些记录";
  if (parsed.EndKnown) {
    const TCheck check = Check(fd, parsed.Rollback);
    if (parsed.Whole && parsed.Sound && parsed.State == TState::kOpen && check.Ours && check.Whole) return "";
    if (parsed.Whole && parsed.Sound && check.Ours) records = check.Changed.empty() ? "" : Named(check.Changed);
  }
  if (records.empty()) return "";
  return TableName(tablePath) + "旁边有一次没有存完的批量存入留下的原来的记录（文件" + path + "），数据表中" + records +
         "可能还是那次存入中途写下的内容。这个数据表无法写入，所以没有恢复原来的记录；" +
         "请让能写入这个数据表的用户打开它，原来的记录会在打开时恢复。";
}

}  // namespace dbfrollback
