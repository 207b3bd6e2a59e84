// The memo file under failure: writes that fail one by one, programs killed
// in the middle of rewrites, and values from elsewhere that overlap or
// claim more than their blocks. Whatever happens, every record reads back
// whole, with its old values or its new ones, through our reader and
// through dbfread.
#include "platform/db/dbfmemo.h"
#include "platform/db/dbfmemonames.h"
#include "platform/db/dbfmemojournal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "dbtest_support.h"
#include "memoreaders.h"
#include "platform/controls/dialogs.h"
#include "rawwrites.h"
#include "twoprocesses.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfgroup.h"
#include "platform/db/dbtables.h"
#include "platform/runtime/sysutils.h"
#include "support/testenv.h"

namespace fs = std::filesystem;

// Fault injection: while armed, the writes and syncs of the table files are
// counted, and the one whose number is `gFailAt` fails without writing.
namespace {
std::atomic<bool> gArmed{false};
std::atomic<int> gCalls{0};
std::atomic<int> gFailAt{-1};
// While set, every sync fails (a batch syncs only when it writes a group).
std::atomic<bool> gFailSyncs{false};

// While logging, every write and sync of any file, in order.
struct FileEvent {
  bool sync;
  int fd;
  int64_t offset, size;
  int64_t count;  // a table header's record count, -1 for other writes
};
std::atomic<bool> gLogging{false};
std::mutex gLogMutex;
std::vector<FileEvent> gEvents;

void LogEvent(bool sync, int fd, int64_t offset, const void* bytes = nullptr, size_t size = 0) {
  if (!gLogging) return;
  // The header's date and count are written from byte 1 on.
  const auto* b = static_cast<const uint8_t*>(bytes);
  const int64_t count = offset == 1 && size >= 7 ? int64_t(b[3] | b[4] << 8 | b[5] << 16 | uint32_t(b[6]) << 24) : -1;
  std::lock_guard<std::mutex> hold(gLogMutex);
  gEvents.push_back({sync, fd, offset, int64_t(size), count});
}

// A disk that drops in the middle of a write: the first write to
// `gCutFd` lands only half, and from then on (while `gBroken`) every
// write, sync and cut of any file fails.
std::atomic<int> gCutFd{-1};
std::atomic<bool> gBroken{false};
// The cut write lands this many bytes (-1: half of them).
std::atomic<int64_t> gCutLands{-1};
// A cut by the file's name, for a descriptor not open yet: the write to
// `gCutPath` numbered `gCutAtWrite` (from 1) is cut, then the process is
// stopped when `gStopAtCut` (else the disk stays broken); its cut of the
// file stops the process when `gStopAtTruncate`.
std::string gCutPath;
std::atomic<int> gCutAtWrite{0}, gWritesToPath{0};
std::atomic<bool> gStopAtCut{false}, gStopAtTruncate{false};
// While set, removing this file fails (a disk error).
std::string gFailUnlinkOf;

bool Names(int fd, const std::string& path) {
  if (path.empty() || fd < 0) return false;
  char link[4096];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
  return n > 0 && std::string(link, size_t(n)) == path;
}
bool IsCutPath(int fd) { return Names(fd, gCutPath); }
// While set, every write to this file fails (a disk error).
std::string gFailWritesTo;

// A program stopped at its Nth write, sync or cut of any file (counted
// from 1 while `gStopAtCall` is set), before that call does anything.
constexpr int kStopped = 7;
std::atomic<int> gStopAtCall{0}, gStopCalls{0};
void StopHere() {
  if (gStopAtCall > 0 && ++gStopCalls == gStopAtCall) _exit(kStopped);
}

bool FailThisCall(int error) {
  if (gBroken) {
    errno = EIO;
    return true;
  }
  if (!gArmed) return false;
  if (gCalls++ != gFailAt) return false;
  errno = error;
  return true;
}
}  // namespace

// While set, every read of this descriptor fails (a disk error).
std::atomic<int> gFailReadsOf{-1};

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  using Real = ssize_t (*)(int, void*, size_t, off_t);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pread"));
  if (fd >= 0 && fd == gFailReadsOf) {
    errno = EIO;
    return -1;
  }
  return real(fd, buffer, count, offset);
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  using Real = ssize_t (*)(int, const void*, size_t, off_t);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pwrite"));
  StopHere();
  if (FailThisCall(ENOSPC)) return -1;
  if (Names(fd, gFailWritesTo)) {
    errno = EIO;
    return -1;
  }
  const bool byPath = IsCutPath(fd) && ++gWritesToPath == gCutAtWrite;
  if ((fd >= 0 && fd == gCutFd && count > 1) || byPath) {
    gCutFd = -1;
    gBroken = true;
    const size_t lands = gCutLands >= 0 ? std::min(count, size_t(gCutLands.load())) : count / 2;
    const ssize_t landed = lands > 0 ? real(fd, buffer, lands, offset) : 0;
    if (byPath && gStopAtCut) _exit(0);
    return landed;
  }
  LogEvent(false, fd, offset, buffer, count);
  return real(fd, buffer, count, offset);
}

extern "C" int ftruncate(int fd, off_t length) {
  using Real = int (*)(int, off_t);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "ftruncate"));
  StopHere();
  if (gBroken) {
    errno = EIO;
    return -1;
  }
  if (gStopAtTruncate && IsCutPath(fd)) _exit(0);
  return real(fd, length);
}

namespace {
// While set, what a power cut would leave of the files in `gSyncedFolder`:
// each one's bytes at its last sync are copied into `gSyncedCopies` under
// its name, and a sync of the folder marks the names gone from it there
// ("<name>.gone"). See PowerCut.
std::string gSyncedFolder, gSyncedCopies;
const char* const kSyncedNames[] = {"data.DBF", "data.DBT", "data.DBF.rollback"};

void KeepSynced(int fd) {
  char link[4096];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
  if (gSyncedFolder.empty() || n <= 0) return;
  const fs::path path(std::string(link, size_t(n)));
  std::error_code error;
  if (path == gSyncedFolder) {
    for (const char* name : kSyncedNames) {
      const std::string gone = gSyncedCopies + "/" + name + ".gone";
      if (fs::exists(path / name)) fs::remove(gone, error);
      else dbtest::WriteFile(gone, "");
    }
  } else if (path.parent_path() == gSyncedFolder) {
    fs::copy_file(path, gSyncedCopies + "/" + path.filename().string(), fs::copy_options::overwrite_existing, error);
  }
}
}  // namespace

extern "C" int fdatasync(int fd) {
  using Real = int (*)(int);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fdatasync"));
  StopHere();
  if (FailThisCall(EIO)) return -1;
  if (gFailSyncs) {
    errno = EIO;
    return -1;
  }
  LogEvent(true, fd, 0);
  KeepSynced(fd);
  // A stop loses nothing the system holds: the stop tests need the order
  // of the syncs, not the wait for the disk.
  if (gStopAtCall > 0) return 0;
  return real(fd);
}

namespace {
// While set, the rollback file at this path is copied into gKeptRollback
// just before it is removed: the file a stop at that moment leaves.
std::string gKeepRollbackOf;
std::string gKeptRollback;
}  // namespace

extern "C" int unlink(const char* path) {
  using Real = int (*)(const char*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "unlink"));
  if (!gKeepRollbackOf.empty() && gKeepRollbackOf == path) gKeptRollback = dbtest::ReadFile(path);
  if (!gFailUnlinkOf.empty() && gFailUnlinkOf == path) {
    errno = EIO;
    return -1;
  }
  return real(path);
}

namespace {
// While set, renaming any file fails with EPERM (a share that makes files
// but renames none); renames of the protection check's probe are counted.
std::atomic<bool> gFailRenames{false};
std::atomic<int> gProbes{0};
}  // namespace

extern "C" int rename(const char* from, const char* to) {
  using Real = int (*)(const char*, const char*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "rename"));
  if (std::string(from).find(".probe") != std::string::npos) ++gProbes;
  if (gFailRenames) {
    errno = EPERM;
    return -1;
  }
  return real(from, to);
}

namespace {

using namespace memotest;

// The free runs follow the claims: a new value takes the shortest run that
// holds it (the first of equals), else goes after the last claim; blocks
// that overlapping or repeated claims cover are free only when every one
// of them was released.
TEST(MemoSpace, FindsTheShortestRunAndFreesOnlyWhatNoClaimCovers) {
  TMemoSpace space(1);
  EXPECT_EQ(space.Find(3), 1u);
  for (const TMemoExtent& e : {TMemoExtent{1, 3}, TMemoExtent{5, 6}, TMemoExtent{8, 9}, TMemoExtent{12, 20}})
    space.Claim(e);
  // Runs: [3,5) of 2, [6,8) of 2, [9,12) of 3; the end is 20.
  struct Step {
    const char* what;
    std::function<void()> change;
    uint64_t blocks, expected;
  };
  const Step steps[] = {
      {"the first of the shortest", [] {}, 2, 3},
      {"the only one long enough", [] {}, 3, 9},
      {"none long enough", [] {}, 4, 20},
      {"a claim over others", [&] { space.Claim({4, 13}); }, 1, 3},
      {"nothing left between", [&] { space.Claim({3, 4}); }, 1, 20},
      {"still covered by the long claim", [&] { space.Release({5, 6}); }, 1, 20},
      {"the long claim gone", [&] { space.Release({4, 13}); }, 4, 4},
      {"a run too short", [] {}, 5, 20},
      {"a repeated claim", [&] { space.Claim({8, 9}); space.Release({8, 9}); }, 5, 20},
      {"its last release", [&] { space.Release({8, 9}); }, 8, 4},
      {"runs merge up to the base", [&] { space.Release({1, 3}); space.Release({3, 4}); }, 11, 1},
      {"the last claim gone", [&] { space.Release({12, 20}); }, 50, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(space.Find(step.blocks), step.expected);
  }
}

// A table written in order claims value after value: the space keeps one
// range for them, not one a value, whatever is released and claimed again.
TEST(MemoSpace, NeighbouringClaimsKeepOneRange) {
  TMemoSpace space(1);
  for (uint32_t first = 1; first < 2001; first += 2) space.Claim({first, first + 2});
  EXPECT_EQ(space.Ranges(), 1u);
  EXPECT_EQ(space.End(), 2001u);
  struct Step {
    const char* what;
    std::function<void()> change;
    size_t ranges;
    uint64_t blocks, expected;
  };
  const Step steps[] = {
      {"a value released in the middle", [&] { space.Release({101, 103}); }, 2, 2, 101},
      {"claimed again", [&] { space.Claim({101, 103}); }, 1, 2, 2001},
      {"claimed twice over part", [&] { space.Claim({200, 300}); }, 3, 1, 2001},
      {"the second claim gone", [&] { space.Release({200, 300}); }, 1, 1, 2001},
      {"the last value gone", [&] { space.Release({1999, 2001}); }, 1, 1, 1999},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(space.Ranges(), step.ranges);
    EXPECT_EQ(space.Find(step.blocks), step.expected);
  }
}

// Claims given all at once leave the space as claiming them one by one
// does, also where they nest, overlap and repeat; and the releases after
// it free the same runs.
TEST(MemoSpace, ClaimsGivenAtOnceLeaveTheSameRuns) {
  std::mt19937 random(55);
  std::vector<TMemoExtent> claims;
  for (uint32_t i = 0; i < 300; ++i) claims.push_back({600 - 2 * i, 700});  // nested, falling
  for (int i = 0; i < 600; ++i) {
    const uint32_t first = std::uniform_int_distribution<uint32_t>(1, 900)(random);
    claims.push_back({first, first + std::uniform_int_distribution<uint64_t>(0, 30)(random)});
  }
  TMemoSpace one(1), all(1);
  for (const TMemoExtent& claim : claims) one.Claim(claim);
  all.Assign(1, claims);
  auto same = [&] {
    ASSERT_EQ(one.Ranges(), all.Ranges());
    ASSERT_EQ(one.End(), all.End());
    for (uint64_t blocks = 1; blocks < 40; ++blocks) ASSERT_EQ(one.Find(blocks), all.Find(blocks)) << blocks;
  };
  same();
  for (size_t i = 0; i < claims.size(); i += 2) {
    one.Release(claims[i]);
    all.Release(claims[i]);
  }
  same();
}

// The values a table names: names counted up and down, each value's exact
// claim end kept (also past what a slot holds), the flat table grown and
// probed past its last slot, and every value found again after values in
// the middle of a probe chain were dropped. A plain map is the reference.
TEST(MemoNames, CountsNamesAndKeepsEveryProbeChainWhole) {
  TMemoNames names;
  std::map<uint32_t, TNamedValue> expected;
  std::vector<uint32_t> dropped;
  auto add = [&](uint32_t block, uint64_t end) {
    ASSERT_FALSE(names.AddName(block));
    names.Add(block, end);
    expected[block] = TNamedValue{end, 1};
  };
  auto name = [&](uint32_t block) {
    ASSERT_TRUE(names.AddName(block));
    ++expected[block].Names;
  };
  auto drop = [&](uint32_t block) {
    uint64_t end = 0;
    const bool last = names.DropName(block, end);
    auto it = expected.find(block);
    ASSERT_NE(it, expected.end());
    ASSERT_EQ(last, it->second.Names == 1);
    if (!last) {
      --it->second.Names;
      return;
    }
    EXPECT_EQ(end, it->second.End);
    expected.erase(it);
    dropped.push_back(block);
  };
  // Blocks whose probe starts at the flat table's last slot.
  std::vector<uint32_t> atLastSlot;
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"a first name", [&] { add(5, 9); }},
      {"repeated names", [&] { name(5); name(5); }},
      {"a name less", [&] { drop(5); }},
      {"the last names", [&] { drop(5); drop(5); }},
      {"none to drop", [&] { uint64_t end = 7; EXPECT_FALSE(names.DropName(5, end)); EXPECT_EQ(end, 7u); }},
      {"block 0, and claims longer than a slot holds",
       [&] { add(0, 1); add(100, 100 + (uint64_t(1) << 24)); add(200, (uint64_t(1) << 32) + 5); }},
      {"more names than a slot counts", [&] { add(300, 302); for (int i = 0; i < 300; ++i) name(300); }},
      {"down again to one", [&] { for (int i = 0; i < 299; ++i) drop(300); }},
      {"many values: the table grows", [&] { for (uint32_t b = 1000; b < 16000; b += 3) add(b, b + 3); }},
      {"three values probed past the last slot",
       [&] {
         const size_t capacity = names.Capacity();
         for (uint32_t b = 100000; atLastSlot.size() < 3; ++b)
           if (names.HomeSlot(b) == capacity - 1) atLastSlot.push_back(b);
         for (const uint32_t b : atLastSlot) add(b, uint64_t(b) + 1);
         EXPECT_EQ(names.Capacity(), capacity);
       }},
      {"dropped in the middle of their chains",
       [&] { drop(atLastSlot[0]); for (uint32_t b = 1000; b < 16000; b += 9) drop(b); }},
      {"named again after the wrap", [&] { name(atLastSlot[2]); drop(atLastSlot[1]); }},
      {"the large ones dropped", [&] { drop(100); drop(300); drop(200); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    ASSERT_EQ(names.Size(), expected.size());
    for (const auto& value : expected) {
      const auto found = names.Find(value.first);
      ASSERT_TRUE(found) << value.first;
      EXPECT_EQ(found->End, value.second.End) << value.first;
      EXPECT_EQ(found->Names, value.second.Names) << value.first;
    }
    for (const uint32_t block : dropped) EXPECT_FALSE(names.Find(block)) << block;
    // Power of two, at most four fifths full.
    EXPECT_EQ(names.Capacity() & (names.Capacity() - 1), 0u);
    EXPECT_LE(names.Size() * 5, names.Capacity() * 4 + 5 * 3);
  }
  EXPECT_GE(names.Capacity(), 8192u);
  names.Clear();
  EXPECT_EQ(names.Size(), 0u);
  EXPECT_EQ(names.Capacity(), 0u);
  EXPECT_FALSE(names.Find(atLastSlot[2]));
}

// Level III texts end at their first end mark, wherever it lies: in the
// text's own block, blocks later, or nowhere (the text runs to the end of
// the file). A new text goes after the furthest of them, and an unended
// text first gets its end marks, so that it reads as before.
TEST(MemoFile, LevelThreeTextsEndAtTheirFirstEndMark) {
  cwtest::TempDir dir;
  const std::string memo = dir.file("data.DBT");
  TDbfMemo::Create(memo, false, "DATA");
  std::string bytes = dbtest::ReadFile(memo);
  bytes[0] = 5;  // next free block
  bytes += std::string("short\x1A\x1A", 7) + std::string(505, 'x');      // block 1
  bytes += std::string(700, 'l') + "\x1A" + std::string(323, 'y');      // blocks 2 and 3
  bytes += std::string(600, 'u');                                       // 4 and on, unended
  dbtest::WriteFile(memo, bytes);
  auto file = TDbfMemo::Open(memo, false, false);
  EXPECT_EQ(file->Read(1), "short");
  EXPECT_EQ(file->Read(2), std::string(700, 'l'));
  EXPECT_EQ(file->Read(3), std::string(188, 'l'));
  EXPECT_EQ(file->Read(4), std::string(600, 'u'));
  EXPECT_EQ(file->Size(4), 600);
  EXPECT_EQ(file->Extent(2).End, 4u);
  EXPECT_EQ(file->Extent(4).End, 6u);
  TMemoSpace space(file->FirstBlock());
  for (uint32_t block : {1u, 2u, 4u}) space.Claim(file->Extent(block));
  TMemoExtent used;
  EXPECT_EQ(file->Write("new", space, used), 6u);
  EXPECT_EQ(file->Read(6), "new");
  EXPECT_EQ(file->Read(4), std::string(600, 'u'));
  EXPECT_EQ(dbtest::ReadFile(memo).substr(4 * 512 + 600, 2), "\x1A\x1A");
}

// Opens a copy of the table in `base` made in `folder`.
void OpenCopy(TTable& table, const std::string& base, const std::string& folder) {
  CopyTable(base, folder);
  table.SetDatabaseName(folder);
  table.SetTableName("data.DBF");
  table.Open();
}

// Each write and each sync of a post fails in turn: one that rewrites
// record 1 (two memo values, one of them into a free run, and the record)
// and one that adds a record 3. The post reports the failure, every record
// reads whole, the changed one old or new (the new record there or not),
// the table takes the next posts, and dbfread reads the same.
TEST(MemoFile, EachFailingWriteOfAPostLeavesEveryRecordWhole) {
  struct Case {
    const char* what;
    std::function<void(TTable&)> post;
  };
  const Case cases[] = {{"rewrite", [](TTable& t) { Rewrite(t, 1, 1); }},
                        {"append", [](TTable& t) { Append(t, 3, 0); }}};
  for (TDbfLevel level : {dbfLevel3, dbfLevel4})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(int(level)) + " " + c.what);
      cwtest::TempDir dir;
      const std::string base = dir.file("base");
      fs::create_directories(base);
      MakeTable(base, level, 3);
      ASSERT_EQ(Torn(memotest::ReadOurs(base + "/data.DBF"), 3), "");

      // The number of writes and syncs the post makes.
      CopyTable(base, dir.file("count"));
      int calls = 0;
      {
        TTable table;
        table.SetDatabaseName(dir.file("count"));
        table.SetTableName("data.DBF");
        table.Open();
        gCalls = 0;
        gFailAt = -1;
        gArmed = true;
        c.post(table);
        gArmed = false;
        calls = gCalls;
      }
      ASSERT_GE(calls, 5);

      std::vector<std::string> tables;
      std::vector<Records> ours;
      for (int failAt = 0; failAt < calls; ++failAt) {
        SCOPED_TRACE(failAt);
        const std::string folder = dir.file("fail" + std::to_string(failAt));
        TTable table;
        OpenCopy(table, base, folder);
        gCalls = 0;
        gFailAt = failAt;
        gArmed = true;
        // The last two are the journal of record writes (its entry, its
        // head), after the record is stored: the post stands, and other
        // programs read every record again.
        if (failAt >= calls - 2) EXPECT_NO_THROW(c.post(table));
        else EXPECT_THROW(c.post(table), EDatabaseError);
        gArmed = false;
        table.Cancel();
        const Records failed = memotest::ReadOurs(folder + "/data.DBF");
        EXPECT_TRUE(failed.size() == 3 || (failed.size() == 4 && c.what == std::string("append"))) << failed.size();
        EXPECT_EQ(Torn(failed, int(failed.size())), "");
        EXPECT_LE(GenerationOf(failed[1][0]), 1);

        // The table goes on: the next posts land whole.
        Rewrite(table, 2, 1);
        Rewrite(table, 1, 2);
        table.Close();
        const Records after = memotest::ReadOurs(folder + "/data.DBF");
        EXPECT_EQ(Torn(after, int(failed.size())), "");
        EXPECT_EQ(after[1], Whole(1, 2));
        EXPECT_EQ(after[2], Whole(2, 1));
        tables.push_back(folder + "/data.DBF");
        ours.push_back(after);
      }
      ExpectDbfreadAgrees(tables, ours, dir.path().string(),
                          c.what == std::string("append") ? Whole(3, 0) : std::vector<std::string>{});
    }
}

// Each write and each sync of a batch's group fails in turn, as the batch
// settles before it says it is done: the failure names the records not
// stored, and those keep their old values (the ones the group added are
// gone again). The open table, our reader and dbfread then list the same
// records, and the table takes the next posts.
TEST(MemoFile, EachFailingWriteOfAGroupIsToldAndTakesTheGroupBack) {
  constexpr int kRecords = 4;
  cwtest::TempDir dir;
  const std::string base = dir.file("base");
  fs::create_directories(base);
  MakeTable(base, dbfLevel4, kRecords);
  const Records before = memotest::ReadOurs(base + "/data.DBF");
  ASSERT_EQ(Torn(before, kRecords), "");
  // The group: two records rewritten, two added.
  auto post = [](TTable& table) {
    Rewrite(table, 1, 1);
    Rewrite(table, 2, 1);
    Append(table, kRecords, 1);
    Append(table, kRecords + 1, 1);
  };
  Records after = before;
  after[1] = Whole(1, 1);
  after[2] = Whole(2, 1);
  after.push_back(Whole(kRecords, 1));
  after.push_back(Whole(kRecords + 1, 1));

  // The writes and syncs that settling the group makes.
  int calls = 0;
  {
    TTable table;
    OpenCopy(table, base, dir.file("count"));
    dbfio::DeferredSync batch;
    post(table);
    gCalls = 0;
    gFailAt = -1;
    gArmed = true;
    EXPECT_EQ(dbfio::SettleGroups(), "");
    gArmed = false;
    calls = gCalls;
  }
  ASSERT_GE(calls, 4);

  std::vector<std::string> tables;
  std::vector<Records> ours;
  int takenBack = 0;
  for (int failAt = 0; failAt < calls; ++failAt) {
    SCOPED_TRACE(failAt);
    const std::string folder = dir.file("fail" + std::to_string(failAt));
    TTable table;
    OpenCopy(table, base, folder);
    std::string failure;
    int64_t notStored = 0;
    {
      dbfio::DeferredSync batch;
      post(table);
      const int64_t lostBefore = dbfio::NotStoredCount();
      gCalls = 0;
      gFailAt = failAt;
      gArmed = true;
      failure = dbfio::SettleGroups();
      gArmed = false;
      notStored = dbfio::NotStoredCount() - lostBefore;
    }
    const Records found = memotest::ReadOurs(folder + "/data.DBF");
    if (notStored > 0) {
      ++takenBack;
      EXPECT_EQ(notStored, 4);
      EXPECT_NE(failure.find("4条记录没有存入（第2至3条、第4条之后新加的2条）"), std::string::npos) << failure;
      EXPECT_EQ(found, before);
    } else {
      // Only what came after the group's records were on the disk failed.
      EXPECT_EQ(found, after);
    }
    // The open table lists what the file holds, to its last record.
    EXPECT_EQ(table.RecordCount(), int(found.size()));
    table.Last();
    EXPECT_EQ(table.FieldByName("AAAA")->GetAsString(), found.back()[0]);
    for (int r = 0; r < int(found.size()); ++r) {
      table.First();
      table.MoveBy(r);
      EXPECT_EQ(table.FieldByName("AAAA")->GetAsString(), found[size_t(r)][0]) << r;
      EXPECT_EQ(table.FieldByName("PIC")->GetAsString(), found[size_t(r)][1]) << r;
    }

    // The table goes on: the next posts land whole.
    Rewrite(table, 3, 2);
    Append(table, int(found.size()), 2);
    table.Close();
    Records next = found;
    next[3] = Whole(3, 2);
    next.push_back(Whole(int(found.size()), 2));
    EXPECT_EQ(memotest::ReadOurs(folder + "/data.DBF"), next);
    tables.push_back(folder + "/data.DBF");
    ours.push_back(next);
  }
  EXPECT_GE(takenBack, 3) << "the values' sync, the records' writes and their sync";
  ExpectDbfreadAgrees(tables, ours, dir.path().string());
}

// A group that a post finds old enough is written by that post; when it
// fails, the post goes on (its record was held like the others) and the
// batch hears of the whole group when it settles. The batch's later groups
// are written as usual.
TEST(MemoFile, AGroupThatFailsInTheMiddleOfABatchIsToldWhenItSettles) {
  // The group must still be young when the first post has held its record;
  // a machine that stalls this process longer than a group's age there
  // runs the case again.
  for (int attempt = 1;; ++attempt) {
    cwtest::TempDir dir;
    const std::string folder = dir.path().string();
    MakeTable(folder, dbfLevel4, 4);
    TTable table;
    table.SetDatabaseName(folder);
    table.SetTableName("data.DBF");
    table.Open();
    std::string failure;
    int64_t notStored = 0;
    bool young = true;
    {
      dbfio::DeferredSync batch;
      const int64_t lostBefore = dbfio::NotStoredCount();
      const auto began = std::chrono::steady_clock::now();
      Rewrite(table, 1, 1);
      young = std::chrono::steady_clock::now() - began < TDbfGroup::kAge;
      std::this_thread::sleep_for(TDbfGroup::kAge + std::chrono::milliseconds(50));
      gFailSyncs = true;
      EXPECT_NO_THROW(Rewrite(table, 2, 1));  // the group is now old enough: written, and it fails
      gFailSyncs = false;
      Rewrite(table, 3, 1);
      failure = dbfio::SettleGroups();
      notStored = dbfio::NotStoredCount() - lostBefore;
    }
    if (!young && attempt < 5) continue;
    EXPECT_EQ(notStored, 2);
    EXPECT_NE(failure.find("2条记录没有存入（第2至3条），这些记录保持原来的内容。"), std::string::npos) << failure;
    const Records records = memotest::ReadOurs(folder + "/data.DBF");
    EXPECT_EQ(records, (Records{Whole(0, 0), Whole(1, 0), Whole(2, 0), Whole(3, 1)}));
    for (int r = 0; r < 4; ++r) {
      table.First();
      table.MoveBy(r);
      EXPECT_EQ(table.FieldByName("PIC")->GetAsString(), records[size_t(r)][1]) << r;
    }
    return;
  }
}

// Two programs sharing the table post in turn: each finds the blocks the
// other's records took since it opened, so neither writes over the other's
// values, and both readers see every record whole at the end.
TEST(MemoFile, TwoProgramsPostingInTurnKeepEachOthersValues) {
  constexpr int kRecords = 4;
  cwtest::TempDir dir;
  const std::string folder = dir.path().string();
  MakeTable(folder, dbfLevel4, kRecords);
  TTable one, two;
  for (TTable* table : {&one, &two}) {
    table->SetDatabaseName(folder);
    table->SetTableName("data.DBF");
    table->Open();
  }
  std::vector<int> generation(kRecords, 0);
  for (int g = 1; g <= 12; ++g) {
    Rewrite(one, g % kRecords, g);
    Rewrite(two, (g + 2) % kRecords, g);
    generation[size_t(g % kRecords)] = generation[size_t((g + 2) % kRecords)] = g;
  }
  one.Close();
  two.Close();
  const Records records = memotest::ReadOurs(folder + "/data.DBF");
  ASSERT_EQ(Torn(records, kRecords), "");
  for (int r = 0; r < kRecords; ++r) EXPECT_EQ(records[size_t(r)], Whole(r, generation[size_t(r)]));
  ExpectDbfreadAgrees({folder + "/data.DBF"}, {records}, folder);
}

// A post through the file layer: record r's text and PIC and BARCODE
// values of generation g.
void PostValues(TDbfTable& table, int r, int g) {
  std::vector<uint8_t> record = table.ReadRecord(r);
  TDbfBlobChange change(table);
  dbfvalue::Set(table.Fields()[0], record, Name(r, g));
  dbfvalue::SetBlock(table.Fields()[13], record, change.Write(Value(r, g, 'P')));
  dbfvalue::SetBlock(table.Fields()[15], record, change.Write(Value(r, g, 'B')));
  change.Keep();
  table.WriteRecord(r, record);
}

// Two programs posting in turn read again only the records the other one
// wrote (the journal in the memo header tells them), and keep each other's
// values; a write the journal does not tell (a program of another kind)
// makes the next post read every record, as does one that falls out of
// the journal.
TEST(MemoFile, APostAfterAnotherProgramsPostReadsOnlyWhatItWrote) {
  constexpr int kRecords = 8;
  cwtest::TempDir dir;
  const std::string folder = dir.path().string(), path = folder + "/data.DBF";
  MakeTable(folder, dbfLevel4, kRecords);
  auto one = TDbfTable::Open(path, false), two = TDbfTable::Open(path, false);
  const uint64_t readsOne = one->ClaimsReads(), readsTwo = two->ClaimsReads();
  std::vector<int> generation(kRecords, 0);
  int textChanged = 0;  // record 5's generation when its text was changed
  auto post = [&](TDbfTable& table, int r, int g) {
    PostValues(table, r, g);
    generation[size_t(r)] = g;
  };
  for (int g = 1; g <= 30; ++g) {
    post(*one, g % kRecords, g);
    post(*two, (g * 3 + 1) % kRecords, g);
  }
  EXPECT_EQ(one->ClaimsReads(), readsOne);
  EXPECT_EQ(two->ClaimsReads(), readsTwo);

  struct Step {
    const char* what;
    std::function<void()> write;
  };
  const Step steps[] = {
      {"a record rewritten by another kind of program",
       [&] {
         std::string bytes = dbtest::ReadFile(path);
         const int64_t headerLength = dbtest::Le16(bytes, 8), recordLength = dbtest::Le16(bytes, 10);
         bytes[size_t(headerLength + 5 * recordLength + 2)] = 'x';  // inside record 5's text
         const auto changed = fs::last_write_time(path);
         dbtest::WriteFile(path, bytes);
         // Another tick of the file clock than the last post's.
         fs::last_write_time(path, changed + std::chrono::seconds(1));
         textChanged = generation[5];
         generation[5] = -2;
       }},
      {"more posts than the journal keeps", [&] { for (int i = 0; i < 20; ++i) post(*one, i % 3, 40 + i); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const uint64_t reads = two->ClaimsReads();
    step.write();
    post(*two, 7, 100);
    EXPECT_EQ(two->ClaimsReads(), reads + 1);
    post(*two, 6, 100);
    EXPECT_EQ(two->ClaimsReads(), reads + 1);
  }
  one.reset();
  two.reset();
  const Records records = memotest::ReadOurs(path);
  ASSERT_EQ(records.size(), size_t(kRecords));
  for (int r = 0; r < kRecords; ++r) {
    if (generation[size_t(r)] == -2) continue;
    EXPECT_EQ(records[size_t(r)], Whole(r, generation[size_t(r)])) << r;
  }
  EXPECT_EQ(records[5][1], Whole(5, textChanged)[1]);
  EXPECT_EQ(records[5][3], Whole(5, textChanged)[3]);
}

// The other program's posts read from the journal, when one of its
// records was rewritten twice meanwhile and its last value went into the
// first blocks of a value it had given up, running further: the post that
// follows them claims that value as far as it runs now, and writes over
// none of it. Each step is a post of program 1 or 2: "1:0g9" gives record
// 0 its values of generation 9.
TEST(MemoFile, PostsReadFromTheJournalClaimValuesAsLongAsTheyAreNow) {
  constexpr int kRecords = 4;
  struct Case {
    const char* what;
    const char* steps;
    int reused;  // a record whose last value starts where its first one did (-1: none checked)
  };
  const Case cases[] = {
      {"a record rewritten twice, into blocks it gave up", "1:0g9 2:2g23 1:0g21 1:0g7 2:3g26", 0},
      {"both programs posting over many rounds",
       "1:1g33 1:1g22 1:0g15 2:3g25 2:3g15 2:2g10 1:0g12 2:3g47 1:0g45 1:1g45 2:3g39 2:2g19 1:0g7 1:0g34 1:1g45 "
       "1:0g44 2:2g29 2:2g35 1:0g26 1:0g9 2:2g23 1:1g14 1:0g4 1:1g22 1:0g24 1:0g21 1:1g21 1:0g7 2:2g16 2:3g26",
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cwtest::TempDir dir;
    const std::string folder = dir.path().string(), path = folder + "/data.DBF";
    MakeTable(folder, dbfLevel4, kRecords);
    auto one = TDbfTable::Open(path, false), two = TDbfTable::Open(path, false);
    std::vector<int> generation(kRecords, 0);
    std::vector<uint32_t> firstBlocks, lastBlocks;
    for (std::istringstream in(c.steps); !in.eof();) {
      int program = 0, r = 0, g = 0;
      char colon = 0, gee = 0;
      ASSERT_TRUE(in >> program >> colon >> r >> gee >> g);
      TDbfTable& table = program == 1 ? *one : *two;
      PostValues(table, r, g);
      generation[size_t(r)] = g;
      if (r != c.reused) continue;
      const std::vector<uint8_t> record = table.ReadRecord(r);
      lastBlocks = {table.BlobBlock(table.Fields()[13], record), table.BlobBlock(table.Fields()[15], record)};
      if (firstBlocks.empty()) firstBlocks = lastBlocks;
    }
    if (c.reused >= 0) {
      const bool reused = std::find_first_of(lastBlocks.begin(), lastBlocks.end(), firstBlocks.begin(),
                                             firstBlocks.end()) != lastBlocks.end();
      EXPECT_TRUE(reused) << "the last values took other blocks: the case no longer shows the fault";
    }
    one.reset();
    two.reset();
    const Records records = memotest::ReadOurs(path);
    ASSERT_EQ(records.size(), size_t(kRecords));
    for (int r = 0; r < kRecords; ++r) EXPECT_EQ(records[size_t(r)], Whole(r, generation[size_t(r)])) << r;
  }
}

// What the journal of record writes cannot be trusted with: a program
// that takes no lock writing while one of ours holds the lock (its value
// goes after the memo header's next free block, or into free blocks
// between values, where the header and the files' sizes stay as they
// were; a record names it), and an entry forged to mark record 3 as the
// last record. The program that held the lock and the other desk then
// read every record before their next values, and their posts replace no
// value but their own: the foreign value stays in both readers.
TEST(MemoFile, AJournalThatCannotTellEveryWriteIsNotFollowed) {
  const dbfio::NoDiskSync quick;  // the order of the writes is what counts here
  constexpr int kRecords = 8;
  const std::string kForeign(700, 'F');
  enum TWrite { kAppended, kIntoFreeBlocks, kIntoFreeBlocksInABatch, kForged };
  struct Case {
    const char* what;
    TWrite write;
    bool holderPosts;  // the program that held the lock posts next, else the other desk
  };
  const Case cases[] = {
      {"a writer that takes no lock, after the values; the other desk posts", kAppended, false},
      {"a writer that takes no lock, after the values; the holder posts", kAppended, true},
      {"a writer that takes no lock, into free blocks; the other desk posts", kIntoFreeBlocks, false},
      {"a writer that takes no lock, into free blocks; the holder posts", kIntoFreeBlocks, true},
      {"a writer that takes no lock, into free blocks while a batch holds the lock", kIntoFreeBlocksInABatch, true},
      {"a forged last record", kForged, false},
  };
  cwtest::TempDir dir;
  std::vector<std::string> tables;
  std::vector<Records> ours;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = (dir.path() / std::to_string(tables.size())).string(), path = folder + "/data.DBF",
                      memoPath = folder + "/data.DBT";
    fs::create_directories(folder);
    MakeTable(folder, dbfLevel4, kRecords);
    auto one = TDbfTable::Open(path, false), two = TDbfTable::Open(path, false);
    PostValues(*two, 1, 1);
    Records expected = memotest::ReadOurs(path);
    // Record 5 names a value put in by plain writes to the files.
    auto writeWithoutLock = [&] {
      if (c.write == kAppended) dbtest::AppendValueWithoutLock(path, 5, 13, kForeign);
      else dbtest::WriteValueIntoFreeBlocks(path, 5, 13, kForeign);
      expected[5][1] = kForeign;
    };
    TDbfTable& next = c.holderPosts ? *one : *two;
    const uint64_t reads = next.ClaimsReads();
    const int posted[] = {7, 6, 4};
    if (c.write == kIntoFreeBlocksInABatch) {
      // The batch's load takes the lock; the writes come before its posts.
      dbfio::DeferredSync batch;
      one->HoldForBatch();
      writeWithoutLock();
      for (const int r : posted) PostValues(*one, r, 2);
    } else {
      // Our program writes record 2 under its lock, the other one meanwhile.
      std::vector<uint8_t> record = one->ReadRecord(2);
      TDbfBlobChange change(*one);
      dbfvalue::Set(one->Fields()[0], record, Name(2, 1));
      dbfvalue::SetBlock(one->Fields()[13], record, change.Write(Value(2, 1, 'P')));
      if (c.write == kAppended) writeWithoutLock();
      change.Keep();
      one->WriteRecord(2, record);
      if (c.write == kIntoFreeBlocks) writeWithoutLock();
      expected[2][0] = Name(2, 1);
      expected[2][1] = Value(2, 1, 'P');
    }
    if (c.write == kForged) {
      // The last entry, its digests kept, now says record 3 was appended.
      const auto changed = fs::last_write_time(memoPath);
      dbtest::ForgeLastEntry(memoPath, 3);
      fs::last_write_time(memoPath, changed);
    }
    if (c.write != kIntoFreeBlocksInABatch)
      for (const int r : posted) PostValues(next, r, 2);
    for (const int r : posted) expected[size_t(r)] = Whole(r, 2);
    EXPECT_EQ(next.ClaimsReads(), reads + 1) << "every record read once";
    one.reset();
    two.reset();
    const Records records = memotest::ReadOurs(path);
    ASSERT_EQ(records.size(), expected.size());
    for (size_t r = 0; r < records.size(); ++r) EXPECT_TRUE(records[r] == expected[r]) << "record " << r;
    tables.push_back(path);
    ours.push_back(records);
  }
  ExpectDbfreadAgrees(tables, ours, dir.path().string());
}

// A child rewrites the records over and over and is killed at a random
// moment, forty times: every record reads whole after each kill, in both
// readers, and the table goes on from there.
TEST(MemoFile, AProgramKilledInTheMiddleOfRewritesLeavesEveryRecordWhole) {
  constexpr int kRecords = 6, kKills = 40;
  cwtest::TempDir dir;
  const std::string folder = dir.path().string();
  MakeTable(folder, dbfLevel4, kRecords);
  std::mt19937 random(4141);
  std::vector<std::string> tables;
  std::vector<Records> ours;
  int lost = 0;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      dbfio::SetDiskSync(false);  // a kill loses nothing the kernel holds
      try {
        TTable table;
        table.SetDatabaseName(folder);
        table.SetTableName("data.DBF");
        table.Open();
        int g = 0;
        for (table.First(); !table.Eof(); table.Next()) g = std::max(g, GenerationOf(table.FieldByName("AAAA")->GetAsString()));
        for (bool told = false;; told = true) {
          ++g;
          for (int r = 0; r < kRecords; ++r) Rewrite(table, (r + g) % kRecords, g);
          if (!told && write(ready[1], "x", 1) != 1) _exit(3);
        }
      } catch (...) {
        _exit(2);
      }
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child could not rewrite the table";
    close(ready[0]);
    usleep(useconds_t(std::uniform_int_distribution<int>(0, 3000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);

    const Records records = memotest::ReadOurs(folder + "/data.DBF");
    ASSERT_EQ(Torn(records, kRecords), "");
    // The records of one sweep are one generation or the one before: a
    // kill between the memo values and the record shows as the old one.
    int newest = 0;
    for (const auto& record : records) newest = std::max(newest, GenerationOf(record[0]));
    for (const auto& record : records) lost += GenerationOf(record[0]) < newest - 1;
    const std::string copy = dir.file("kill" + std::to_string(round));
    CopyTable(folder, copy);
    tables.push_back(copy + "/data.DBF");
    ours.push_back(records);
  }
  EXPECT_EQ(lost, 0) << "a record went back more than one rewrite";
  ExpectDbfreadAgrees(tables, ours, dir.path().string());
}

// The descriptor this process has open on `name` (a file of `folder`).
int OpenDescriptorOf(const std::string& path) {
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error) == fs::path(path)) return std::stoi(entry.path().filename().string());
  }
  return -1;
}

// Emptying the table stopped at each of its writes and syncs: wherever it
// stops, our reader and dbfread list the same records, all of them or
// none (the end mark at the first record goes first, then the count, then
// the cut), and the table opens.
TEST(MemoFile, AnEmptyingStoppedAtEachStepListsTheSameRecordsEverywhere) {
  constexpr int kRecords = 5;
  cwtest::TempDir dir;
  const std::string base = dir.file("base");
  fs::create_directories(base);
  MakeTable(base, dbfLevel4, kRecords);
  const Records before = memotest::ReadOurs(base + "/data.DBF");
  int calls = 0;
  {
    CopyTable(base, dir.file("count"));
    auto table = TDbfTable::Open(dir.file("count") + "/data.DBF", true);
    gCalls = 0;
    gFailAt = -1;
    gArmed = true;
    table->Zap();
    gArmed = false;
    calls = gCalls;
  }
  ASSERT_GE(calls, 3);
  std::vector<std::string> tables;
  std::vector<Records> ours;
  int emptied = 0;
  for (int failAt = 0; failAt <= calls; ++failAt) {
    SCOPED_TRACE(failAt);
    const std::string folder = dir.file("stop" + std::to_string(failAt));
    CopyTable(base, folder);
    {
      auto table = TDbfTable::Open(folder + "/data.DBF", true);
      gCalls = 0;
      gFailAt = failAt;
      gArmed = true;
      try {
        table->Zap();
      } catch (const EDatabaseError&) {
      }
      gArmed = false;
    }
    const Records found = memotest::ReadOurs(folder + "/data.DBF");
    EXPECT_TRUE(found.empty() || found == before) << found.size();
    emptied += found.empty();
    tables.push_back(folder + "/data.DBF");
    ours.push_back(found);
  }
  EXPECT_GE(emptied, calls - 1) << "empty once the end mark is on the file";
  ExpectDbfreadAgrees(tables, ours, dir.path().string());
}

// A group's write cut in half by a disk that then fails every call, so
// that taking the group back fails too: the record cut in two is named as
// neither old nor new, and none is said to keep its old contents unless
// it does. The group's old records wait beside the table and go back at
// the next write of the same program and at the next open of another: the
// open table, our reader and dbfread then agree on the old records.
TEST(MemoFile, AGroupCutShortWhoseRollbackFailsGoesBackAtTheNextOpen) {
  constexpr int kRecords = 6;
  cwtest::TempDir dir;
  const std::string folder = dir.file("cut"), copy = dir.file("copy");
  fs::create_directories(folder);
  MakeTable(folder, dbfLevel4, kRecords);
  const Records before = memotest::ReadOurs(folder + "/data.DBF");
  TScriptedDialogs dialogs;
  TTable table;
  table.SetDatabaseName(folder);
  table.SetTableName("data.DBF");
  table.Open();
  std::string failure;
  int64_t notStored = 0;
  {
    dbfio::DeferredSync batch;
    const int64_t lostBefore = dbfio::NotStoredCount();
    // Three neighbours in one write: its half ends inside the second.
    for (int r = 1; r <= 3; ++r) Rewrite(table, r, 1);
    Append(table, kRecords, 1);
    gCutFd = OpenDescriptorOf(fs::canonical(folder + "/data.DBF").string());
    ASSERT_GE(gCutFd, 0);
    failure = dbfio::SettleGroups();
    gBroken = false;
    gCutFd = -1;
    notStored = dbfio::NotStoredCount() - lostBefore;
  }
  EXPECT_EQ(notStored, 4);
  EXPECT_NE(failure.find("4条记录没有存入（第2至4条、第6条之后新加的1条）"), std::string::npos) << failure;
  EXPECT_NE(failure.find("第3条只写了一部分"), std::string::npos) << failure;
  EXPECT_NE(failure.find("第2条暂时是新的内容"), std::string::npos) << failure;
  EXPECT_NE(failure.find("第4条保持原来的内容"), std::string::npos) << failure;
  EXPECT_NE(failure.find("下次打开时恢复"), std::string::npos) << failure;
  ASSERT_TRUE(fs::exists(folder + "/data.DBF.rollback"));

  // Another program opens the files as the failure left them.
  CopyTable(folder, copy);
  fs::copy_file(folder + "/data.DBF.rollback", copy + "/data.DBF.rollback");
  EXPECT_EQ(memotest::ReadOurs(copy + "/data.DBF"), before);
  EXPECT_FALSE(fs::exists(copy + "/data.DBF.rollback"));

  // The failing program's next post puts the old records back first, and
  // asks nothing about a record that was not among them.
  Rewrite(table, 5, 2);
  EXPECT_TRUE(dialogs.Records.empty()) << dialogs.Records.front().Text;
  EXPECT_FALSE(fs::exists(folder + "/data.DBF.rollback"));
  Records after = before;
  after[5] = Whole(5, 2);
  EXPECT_EQ(memotest::ReadOurs(folder + "/data.DBF"), after);
  table.Refresh();
  EXPECT_EQ(table.RecordCount(), kRecords);
  for (int r = 0; r < kRecords; ++r) {
    table.First();
    table.MoveBy(r);
    EXPECT_EQ(table.FieldByName("AAAA")->GetAsString(), after[size_t(r)][0]) << r;
    EXPECT_EQ(table.FieldByName("PIC")->GetAsString(), after[size_t(r)][1]) << r;
  }
  table.Close();
  ExpectDbfreadAgrees({copy + "/data.DBF", folder + "/data.DBF"}, {before, after}, dir.path().string());
}

// Settles the groups waiting on the table in `folder` with its next write
// to the table file landing only half (the disk dropped), then the disk
// back for what follows.
void SettleWithItsTableWriteCut(const std::string& folder) {
  gCutFd = OpenDescriptorOf(fs::canonical(folder + "/data.DBF").string());
  dbfio::SettleGroups();
  gBroken = false;
  gCutFd = -1;
}

// A group cut short whose own rollback failed, in `folder`: records 1 and
// 2 hold the group's bytes (2 cut in two), 3 its old ones, the append did
// not land; the old records wait in the rollback file. Returns the records
// as they were before the group.
Records LeaveAGroupCutShort(const std::string& folder) {
  constexpr int kRecords = 6;
  fs::create_directories(folder);
  MakeTable(folder, dbfLevel4, kRecords);
  const Records before = memotest::ReadOurs(folder + "/data.DBF");
  TScriptedDialogs dialogs;
  TTable table;
  table.SetDatabaseName(folder);
  table.SetTableName("data.DBF");
  table.Open();
  {
    dbfio::DeferredSync batch;
    for (int r = 1; r <= 3; ++r) Rewrite(table, r, 1);
    Append(table, kRecords, 1);
    SettleWithItsTableWriteCut(folder);
  }
  table.Close();
  return before;
}

// Writes made by a program that knows nothing of the rollback file.
namespace plain {
std::string Dbf(const std::string& folder) { return folder + "/data.DBF"; }
void SetName(const std::string& folder, int64_t index, const std::string& name) {
  std::string table = dbtest::ReadFile(Dbf(folder));
  const auto at = dbtest::raw::ColumnAt(table, index, 0);
  table.replace(at.At, size_t(at.Length), (name + std::string(size_t(at.Length), ' ')).substr(0, size_t(at.Length)));
  dbtest::WriteFile(Dbf(folder), table);
}
void SetCount(std::string& table, uint32_t count) { dbtest::raw::Put32(table, 4, count); }
// Copies of record 0 added after the last one.
void Append(const std::string& folder, int copies) {
  std::string table = dbtest::ReadFile(Dbf(folder));
  const size_t header = dbtest::Le16(table, 8), length = dbtest::Le16(table, 10);
  const uint32_t count = dbtest::Le32(table, 4);
  table.resize(header + count * length);
  for (int i = 0; i < copies; ++i) table += table.substr(header, length);
  table += '\x1A';
  SetCount(table, count + uint32_t(copies));
  dbtest::WriteFile(Dbf(folder), table);
}
void Empty(const std::string& folder) {
  std::string table = dbtest::ReadFile(Dbf(folder));
  table.resize(dbtest::Le16(table, 8));
  table += '\x1A';
  SetCount(table, 0);
  dbtest::WriteFile(Dbf(folder), table);
}
// The first record packed away: the others move up one place.
void PackFirst(const std::string& folder) {
  std::string table = dbtest::ReadFile(Dbf(folder));
  const size_t header = dbtest::Le16(table, 8), length = dbtest::Le16(table, 10);
  table.erase(header, length);
  SetCount(table, dbtest::Le32(table, 4) - 1);
  dbtest::WriteFile(Dbf(folder), table);
}
}  // namespace plain

// The records a table holds, read with its rollback file out of the way.
Records AsLeft(const std::string& folder, const std::string& scratch) {
  CopyTable(folder, scratch);
  return memotest::ReadOurs(scratch + "/data.DBF");
}

// Case `n`'s own copy of the table in `base` with its rollback file.
std::string CopyCase(const cwtest::TempDir& dir, int n, const std::string& base) {
  const std::string folder = dir.file("case" + std::to_string(n));
  CopyTable(base, folder);
  fs::copy_file(base + "/data.DBF.rollback", folder + "/data.DBF.rollback");
  return folder;
}

// A rollback file waits beside the table while another program writes the
// table (a plain writer that knows nothing of the file, or a copy of the
// files put back). The next open of ours puts the old records back only
// while the table holds what the group wrote, or a cut between that and
// the old bytes, and nothing past the old count but the group's own:
// another program's name, picture, appended records, emptying, packing
// or another table of the same layout stay as they are, the file is set
// aside (renamed, not deleted) and the user is told, once. A damaged file
// is said to be damaged, naming the records that hold other bytes than the
// old ones. Our reader and dbfread agree on every table afterwards.
TEST(MemoFile, AStaleRollbackFileNeverUndoesAnotherProgramsWrites) {
  cwtest::TempDir dir;
  const std::string base = dir.file("base"), other = dir.file("other");
  const Records before = LeaveAGroupCutShort(base);
  ASSERT_TRUE(fs::exists(base + "/data.DBF.rollback"));
  fs::create_directories(other);
  MakeTable(other, dbfLevel4, 4);
  struct Case {
    const char* name;
    std::function<void(const std::string&)> plain;
    const char* notice;  // "" when the old records go back
  } cases[] = {
      {"nothing else", [](const std::string&) {}, ""},
      {"a name outside the group", [](const std::string& f) { plain::SetName(f, 5, "plain5"); }, ""},
      {"a name the group wrote", [](const std::string& f) { plain::SetName(f, 1, "plain1"); }, "又被改动过"},
      {"a picture the group wrote",
       [](const std::string& f) { dbtest::AppendValueWithoutLock(plain::Dbf(f), 1, 1, "plain picture"); }, "又被改动过"},
      {"five appended records", [](const std::string& f) { plain::Append(f, 5); }, "又被改动过"},
      {"emptied", [](const std::string& f) { plain::Empty(f); }, "又被改动过"},
      {"packed", [](const std::string& f) { plain::PackFirst(f); }, "又被改动过"},
      {"another table copied over", [&](const std::string& f) { CopyTable(other, f); }, "又被改动过"},
      {"a damaged rollback file",
       [](const std::string& f) {
         std::string bytes = dbtest::ReadFile(f + "/data.DBF.rollback");
         bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
         dbtest::WriteFile(f + "/data.DBF.rollback", bytes);
       },
       "已损坏"},
  };
  std::vector<std::string> tables;
  std::vector<Records> ours;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = CopyCase(dir, ++n, base);
    c.plain(folder);
    const bool putBack = std::string(c.notice).empty();
    Records expected = putBack ? before : AsLeft(folder, folder + "-asleft");
    if (std::string(c.name) == "a name outside the group") expected[5][0] = "plain5";
    TScriptedDialogs dialogs;
    TTable table;
    table.SetDatabaseName(folder);
    table.SetTableName("data.DBF");
    table.Open();
    EXPECT_EQ(dialogs.Records.size(), putBack ? 0u : 1u);
    if (!putBack && !dialogs.Records.empty()) {
      const std::string& text = dialogs.Records[0].Text;
      EXPECT_NE(text.find(c.notice), std::string::npos) << text;
      EXPECT_NE(text.find("已改名为" + folder + "/data.DBF.rollback.1"), std::string::npos) << text;
      if (std::string(c.notice) == "已损坏") {
        EXPECT_NE(text.find("第3条可能只写了一部分"), std::string::npos) << text;
        EXPECT_NE(text.find("第2条可能是那次没有存完的存入写下的内容"), std::string::npos) << text;
      }
    }
    EXPECT_FALSE(fs::exists(folder + "/data.DBF.rollback"));
    EXPECT_EQ(fs::exists(folder + "/data.DBF.rollback.1"), !putBack) << "set aside, not deleted";
    EXPECT_EQ(table.RecordCount(), int(expected.size()));
    table.Close();
    table.Open();  // told once
    EXPECT_EQ(dialogs.Records.size(), putBack ? 0u : 1u);
    table.Close();
    EXPECT_EQ(memotest::ReadOurs(folder + "/data.DBF"), expected);
    tables.push_back(folder + "/data.DBF");
    ours.push_back(expected);
  }
  ExpectDbfreadAgrees(tables, ours, dir.path().string());
}

// The rollback file's fields, for files made on purpose.
namespace rollbackfile {
std::string Path(const std::string& folder) { return folder + "/data.DBF.rollback"; }
// Where the body starts: after the mark and, in our writer's files, the
// put-back's two progress slots (the build before wrote none: "…B3").
size_t BodyAt(const std::string& file) { return file.size() > 7 && file[7] == '3' ? 16 : 80; }
size_t CountAt(const std::string& file) { return BodyAt(file) + 8; }
size_t TailLengthAt(const std::string& file) { return BodyAt(file) + 20; }
size_t NewCountAt(const std::string& file) { return TailLengthAt(file) + 4 + dbtest::Le32(file, TailLengthAt(file)); }
// The body's digest, after a change to it: a file as a writer that knows
// the format would make it.
void Redigest(std::string& file) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = BodyAt(file); i + 8 < file.size(); ++i) h = (h ^ uint8_t(file[i])) * 1099511628211ull;
  for (int i = 0; i < 8; ++i) file[file.size() - 8 + size_t(i)] = char(h >> (8 * i));
}
// The put-back's progress slots sealed as the build before sealed them
// (by the body's digest alone, not by the table's other bytes).
void SealSlotsAsBefore(std::string& file) {
  auto le64 = [&](size_t at) { return uint64_t(dbtest::Le32(file, at)) | uint64_t(dbtest::Le32(file, at + 4)) << 32; };
  const uint64_t digest = le64(file.size() - 8);
  for (const size_t at : {size_t(16), size_t(48)}) {
    if (file.substr(at, 32) == std::string(32, '\0')) continue;
    uint64_t h = 14695981039346656037ull;
    for (size_t i = at; i < at + 24; ++i) h = (h ^ uint8_t(file[i])) * 1099511628211ull;
    h ^= digest ^ 0x51075EA1ED57A3B5ull;
    for (int i = 0; i < 8; ++i) file[at + 24 + size_t(i)] = char(h >> (8 * i));
  }
}
void Change(const std::string& folder, const std::function<void(std::string&)>& change) {
  std::string file = dbtest::ReadFile(Path(folder));
  change(file);
  dbtest::WriteFile(Path(folder), file);
}
// A file made to cut the table in `folder` back to `oldCount` records: it
// says the group added every record past that count (their bytes as they
// stand) and changed the first record from what it holds to something
// else, as if that write had not landed; or, `puttingBack`, that its put-back
// has already written every old record. The table's old end it keeps is
// what stands past that count, or, `endMarkOnly`, the end mark alone.
void MakeCountCut(const std::string& folder, uint32_t oldCount, bool puttingBack, bool endMarkOnly = false) {
  const std::string table = dbtest::ReadFile(folder + "/data.DBF");
  const size_t header = dbtest::Le16(table, 8), length = dbtest::Le16(table, 10);
  const uint32_t count = dbtest::Le32(table, 4);
  const size_t counted = header + oldCount * length;
  const std::string tail = endMarkOnly ? std::string("\x1A") : table.substr(counted);
  auto put = [](std::string& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b += char(v >> (8 * i));
  };
  std::string b = "CWROLLB3" + std::string(8, '\0');
  put(b, header, 4);
  put(b, length, 4);
  put(b, oldCount, 4);
  put(b, counted + tail.size(), 8);
  put(b, tail.size(), 4);
  b += tail;
  put(b, count, 4);
  put(b, count - oldCount + (puttingBack ? 0 : 1), 4);
  if (!puttingBack) {
    put(b, 0, 4);
    b += '\1' + table.substr(header, length) + std::string(length, 'X');
  }
  for (uint32_t i = oldCount; i < count; ++i) {
    put(b, i, 4);
    b += '\0' + table.substr(header + i * length, length);
  }
  b += std::string(8, '\0');
  Redigest(b);
  if (puttingBack) {
    const uint64_t mark = dbtest::Le32(b, b.size() - 8) | uint64_t(dbtest::Le32(b, b.size() - 4)) << 32;
    for (int i = 0; i < 8; ++i) b[8 + size_t(i)] = char((mark ^ 0xBAC4F11E0DDBA11Full) >> (8 * i));
  }
  dbtest::WriteFile(Path(folder), b);
}
}  // namespace rollbackfile

// A group that shortens record 1's name, cut short like LeaveAGroupCutShort
// (record 1 holds the group's name, 2 is cut in two, 3 keeps its old one).
Records LeaveAShorteningGroupCutShort(const std::string& folder) {
  fs::create_directories(folder);
  MakeTable(folder, dbfLevel4, 6);
  TScriptedDialogs dialogs;
  TTable table;
  dbtest::OpenIn(table, folder);
  table.First();
  table.MoveBy(1);
  table.Edit();
  table.FieldByName("AAAA")->SetAsString("ZHANGSANFENG");
  table.Post();
  table.Close();
  const Records before = memotest::ReadOurs(folder + "/data.DBF");
  table.Open();
  {
    dbfio::DeferredSync batch;
    for (int r = 1; r <= 3; ++r) {
      table.First();
      table.MoveBy(r);
      table.Edit();
      table.FieldByName("AAAA")->SetAsString("LI");
      table.Post();
    }
    SettleWithItsTableWriteCut(folder);
  }
  table.Close();
  return before;
}

// A group of five appends whole on a table with 1,024 bytes after its end
// mark, stopped as it marked its file complete: the file as it was then.
void LeaveAppendsWholeOverSlack(const std::string& folder) {
  fs::create_directories(folder);
  MakeTable(folder, dbfLevel4, 4);
  dbtest::WriteFile(folder + "/data.DBF", dbtest::ReadFile(folder + "/data.DBF") + std::string(1024, 'S'));
  TTable table;
  dbtest::OpenIn(table, folder);
  {
    dbfio::DeferredSync batch;
    for (int r = 4; r < 9; ++r) Append(table, r, 1);
    gKeepRollbackOf = rollbackfile::Path(folder);
    dbfio::SettleGroups();
    gKeepRollbackOf.clear();
  }
  table.Close();
  gKeptRollback.replace(8, 8, std::string(8, '\0'));  // the complete mark not yet written
  dbtest::WriteFile(rollbackfile::Path(folder), gKeptRollback);
}

// Rollback files damaged, made on purpose or left beside a table another
// program wrote: a file that cannot be used is never dropped in silence
// nor lets the table grow; the user is told, with the records the file
// lists that do not hold their old bytes (torn ones, and ones holding the
// dead group's bytes); a group whole on the disk stays. Each table is
// checked record by record by our reader and by dbfread.
TEST(MemoFile, EveryUnusableRollbackFileIsToldAndNothingGrows) {
  cwtest::TempDir dir;
  const std::string cut = dir.file("cut"), shortened = dir.file("shortened"), slack = dir.file("slack");
  const Records before = LeaveAGroupCutShort(cut);
  LeaveAShorteningGroupCutShort(shortened);
  LeaveAppendsWholeOverSlack(slack);
  const std::string twelve = dir.file("twelve");
  fs::create_directories(twelve);
  MakeTable(twelve, dbfLevel4, 12);
  fs::copy_file(cut + "/data.DBF.rollback", twelve + "/data.DBF.rollback");  // each case makes its own
  const Records slackWhole = AsLeft(slack, dir.file("slack-asleft"));
  ASSERT_EQ(slackWhole.size(), 9u);
  using rollbackfile::Change;
  // A count of 3 under 12 records: whole records past a count are what an
  // append of ours stopped before its count leaves, but not a group's
  // count over a record it never wrote, nor a put-back without the stamps
  // it leaves.
  const char* const kFewer = "又被改动过";
  struct Case {
    const char* name;
    const std::string& base;
    std::function<void(const std::string&)> make;
    std::vector<const char*> notice;  // each in the one message; none when nothing is told
    bool putBack;
  } cases[] = {
      {"a damaged state byte", cut, [](const std::string& f) { Change(f, [](std::string& b) { b[8] ^= 1; }); },
       {"已损坏", "第3条可能只写了一部分", "第2条可能是那次没有存完的存入写下的内容"}, false},
      {"a garbled file", cut,
       [](const std::string& f) {
         Change(f, [](std::string& b) {
           std::mt19937 random(77);
           for (size_t i = 60; i < b.size() - 40; ++i) b[i] = char(random());
         });
       },
       {"已损坏"}, false},
      {"a zeroed file", cut, [](const std::string& f) { Change(f, [](std::string& b) { b.assign(b.size(), '\0'); }); },
       {"已损坏"}, false},
      {"an emptied file", cut, [](const std::string& f) { Change(f, [](std::string& b) { b.clear(); }); },
       {"已损坏（文件是空的"}, false},
      {"a count of 5,000", cut,
       [](const std::string& f) {
         Change(f, [](std::string& b) {
           dbtest::raw::Put32(b, rollbackfile::CountAt(b), 5000);
           rollbackfile::Redigest(b);
         });
       },
       {"已损坏"}, false},
      {"a new count of 4,294,967,295", cut,
       [](const std::string& f) {
         Change(f, [](std::string& b) {
           dbtest::raw::Put32(b, rollbackfile::NewCountAt(b), 0xFFFFFFFFu);
           rollbackfile::Redigest(b);
         });
       },
       {"已损坏"}, false},
      {"records appended by another program", cut, [](const std::string& f) { plain::Append(f, 2); },
       {"又被改动过", "第3条只写了一部分", "第2条是那次没有存完的存入写下的内容"}, false},
      {"another program's name shaped as a cut", shortened, [](const std::string& f) { plain::SetName(f, 1, "ZHAN"); },
       {"又被改动过"}, false},
      {"the group's own cut", shortened, [](const std::string&) {}, {}, true},
      {"a group whole over bytes after the end mark", slack, [](const std::string&) {}, {}, false},
      {"a count of 3 under 12 records, the first record left unwritten", twelve,
       [](const std::string& f) { rollbackfile::MakeCountCut(f, 3, false); }, {kFewer}, false},
      {"a count of 3 under 12 records, its put-back all but done", twelve,
       [](const std::string& f) { rollbackfile::MakeCountCut(f, 3, true); }, {kFewer}, false},
      {"a group's count of 12 on the disk over the first record it never wrote", twelve,
       [](const std::string& f) { rollbackfile::MakeCountCut(f, 3, false, true); }, {"又被改动过"}, false},
  };
  std::vector<std::string> tables;
  std::vector<Records> ours;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = CopyCase(dir, ++n, c.base);
    c.make(folder);
    const auto sizeBefore = fs::file_size(folder + "/data.DBF");
    const Records expected = c.putBack ? (&c.base == &cut ? before : Records{}) : AsLeft(folder, folder + "-asleft");
    TScriptedDialogs dialogs;
    TTable table;
    dbtest::OpenIn(table, folder);
    EXPECT_EQ(dialogs.Records.size(), c.notice.empty() ? 0u : 1u);
    const std::string told = dialogs.Records.empty() ? "" : dialogs.Records[0].Text;
    for (const char* part : c.notice) EXPECT_NE(told.find(part), std::string::npos) << told;
    EXPECT_FALSE(fs::exists(rollbackfile::Path(folder)));
    EXPECT_LE(fs::file_size(folder + "/data.DBF"), sizeBefore) << "never grown";
    if (!c.putBack) {
      EXPECT_EQ(table.RecordCount(), int(expected.size()));
    }
    table.Close();
    table.Open();  // told once
    EXPECT_EQ(dialogs.Records.size(), c.notice.empty() ? 0u : 1u);
    table.Close();
    const Records now = memotest::ReadOurs(folder + "/data.DBF");
    if (c.putBack) {
      EXPECT_EQ(now[1][0], "ZHANGSANFENG");
      EXPECT_EQ(now[2][0], Name(2, 0));
    } else {
      EXPECT_EQ(now, expected);
    }
    tables.push_back(folder + "/data.DBF");
    ours.push_back(now);
  }
  ExpectDbfreadAgrees(tables, ours, dir.path().string());
}

// The owner of files another user left in a shared folder.
constexpr uid_t kOtherOwner = 65533;

// Runs `body` as another program in a folder where the table's files can
// be written but no file can be made or removed (a folder of another
// owner): the folder loses its write bits, the files are writable by all,
// and the child gives up root when it has it. Returns the child's code.
int AsAnotherUser(const std::string& folder, fs::perms folderPerms, const std::function<int()>& body,
                  fs::perms othersFiles = fs::perms(0644));
int InAFolderThatTakesNoNewFile(const std::string& folder, const std::function<int()>& body) {
  return AsAnotherUser(folder,
                       fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec,
                       body);
}

// Runs `body` as another program of another user (the table's files
// writable by all) in `folder` with `folderPerms`. Returns its code.
int AsAnotherUser(const std::string& folder, fs::perms folderPerms, const std::function<int()>& body,
                  fs::perms othersFiles) {
  std::vector<std::pair<fs::path, fs::perms>> opened;
  for (fs::path p = folder; p.has_relative_path() && p != cwtest::RunRoot().parent_path(); p = p.parent_path()) {
    opened.emplace_back(p, fs::status(p).permissions());
    fs::permissions(p, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
  }
  for (const auto& entry : fs::directory_iterator(folder))
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  // Another user's files keep their owner's modes.
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat st;
    if (stat(entry.path().c_str(), &st) == 0 && st.st_uid == kOtherOwner) fs::permissions(entry.path(), othersFiles);
  }
  fs::permissions(folder, folderPerms);
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(5);
    int code = 2;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  int status = 0;
  waitpid(child, &status, 0);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
  for (const auto& [path, perms] : opened) fs::permissions(path, perms);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a folder where the table's files can be written but no file made or
// removed, a batch still stores its records (its old ones kept in memory),
// and a rollback file left there never blocks an open: one that fits goes
// back once and is emptied, one that no longer fits is marked and told
// about once, and neither writes the old records again over what another
// program wrote since.
TEST(MemoFile, AFolderThatTakesNoNewFileStillTakesBatchesAndOpens) {
  cwtest::TempDir dir;
  const std::string batch = dir.file("batch"), left = dir.file("left"), stale = dir.file("stale");
  fs::create_directories(batch);
  MakeTable(batch, dbfLevel4, 4);
  const Records before = LeaveAGroupCutShort(dir.file("cut"));
  for (const std::string& folder : {left, stale}) {
    CopyTable(dir.file("cut"), folder);
    fs::copy_file(dir.file("cut") + "/data.DBF.rollback", folder + "/data.DBF.rollback");
  }
  plain::SetName(stale, 1, "plain1");
  const Records staleAsLeft = AsLeft(stale, dir.file("stale-asleft"));

  // Every code names the step that failed.
  auto opens = [](const std::string& folder, const char* notice) {
    return [folder, notice] {
      TScriptedDialogs dialogs;
      TTable table;
      dbtest::OpenIn(table, folder);
      table.Close();
      table.Open();
      table.Close();
      if (dialogs.Records.size() != (*notice ? 1u : 0u)) return 10 + int(dialogs.Records.size());
      if (*notice && dialogs.Records[0].Text.find(notice) == std::string::npos) return 20;
      return 0;
    };
  };
  // The user hears before the batch that a stop in its middle cannot be
  // put back, once.
  auto toldUnprotected = [](const TScriptedDialogs& dialogs) {
    return dialogs.Records.size() == 1 && dialogs.Records[0].Text.find("已经写入的记录无法恢复") != std::string::npos;
  };
  EXPECT_EQ(InAFolderThatTakesNoNewFile(batch,
                                        [&] {
                                          TScriptedDialogs dialogs;
                                          TTable table;
                                          dbtest::OpenIn(table, batch);
                                          dbfio::DeferredSync group;
                                          for (int r = 0; r < 4; ++r) Rewrite(table, r, 1);
                                          if (!toldUnprotected(dialogs)) return 40;
                                          return dbfio::SettleGroups().empty() ? 0 : 30;
                                        }),
            0);
  EXPECT_EQ(memotest::ReadOurs(batch + "/data.DBF"), (Records{Whole(0, 1), Whole(1, 1), Whole(2, 1), Whole(3, 1)}));
  EXPECT_FALSE(fs::exists(batch + "/data.DBF.rollback"));

  EXPECT_EQ(InAFolderThatTakesNoNewFile(left, opens(left, "")), 0);
  EXPECT_EQ(fs::file_size(left + "/data.DBF.rollback"), 0u) << "emptied where it cannot be removed";
  plain::SetName(left, 1, "plain1");
  EXPECT_EQ(InAFolderThatTakesNoNewFile(left, opens(left, "")), 0);
  Records leftExpected = before;
  leftExpected[1][0] = "plain1";

  EXPECT_EQ(InAFolderThatTakesNoNewFile(stale, opens(stale, "中途停止后无法恢复原来的记录")), 0);
  EXPECT_EQ(InAFolderThatTakesNoNewFile(stale, opens(stale, "")), 0) << "told once";
  EXPECT_TRUE(fs::exists(stale + "/data.DBF.rollback")) << "kept for whoever looks";
  // A later batch there keeps its old records in memory, not in that file.
  const std::string setAside = dbtest::ReadFile(stale + "/data.DBF.rollback");
  EXPECT_EQ(InAFolderThatTakesNoNewFile(stale,
                                        [&] {
                                          TScriptedDialogs dialogs;
                                          TTable table;
                                          dbtest::OpenIn(table, stale);
                                          dbfio::DeferredSync group;
                                          Rewrite(table, 4, 2);
                                          if (!toldUnprotected(dialogs)) return 40;
                                          return dbfio::SettleGroups().empty() ? 0 : 30;
                                        }),
            0);
  EXPECT_EQ(dbtest::ReadFile(stale + "/data.DBF.rollback"), setAside);
  Records staleAfter = staleAsLeft;
  staleAfter[4] = Whole(4, 2);

  EXPECT_EQ(memotest::ReadOurs(left + "/data.DBF"), leftExpected);
  EXPECT_EQ(memotest::ReadOurs(stale + "/data.DBF"), staleAfter);
  ExpectDbfreadAgrees({batch + "/data.DBF", left + "/data.DBF", stale + "/data.DBF"},
                      {memotest::ReadOurs(batch + "/data.DBF"), leftExpected, staleAfter}, dir.path().string());
}

// A group whole on the disk (its records and count synced) is marked
// complete before its rollback file goes: a stop just before the removal
// leaves a file that the next open drops without putting anything back,
// and so does one whose mark was lost while the group's records hold all
// it wrote.
TEST(MemoFile, AGroupWholeOnTheDiskIsNotUndoneByItsLeftoverFile) {
  cwtest::TempDir dir;
  const std::string folder = dir.path().string();
  MakeTable(folder, dbfLevel4, 4);
  std::string kept;
  {
    TTable table;
    table.SetDatabaseName(folder);
    table.SetTableName("data.DBF");
    table.Open();
    dbfio::DeferredSync batch;
    for (int r = 0; r < 4; ++r) Rewrite(table, r, 1);
    // The file as it stands when the group is whole, before its removal.
    gKeepRollbackOf = folder + "/data.DBF.rollback";
    dbfio::SettleGroups();
    kept = gKeptRollback;
    gKeepRollbackOf.clear();
  }
  ASSERT_GT(kept.size(), 8u);
  // As marked, and with the mark lost (a power cut before it reached the
  // disk): the records as the group left them tell it is whole.
  for (const bool markLost : {false, true}) {
    SCOPED_TRACE(markLost ? "mark lost" : "marked");
    std::string file = kept;
    if (markLost) file.replace(8, 8, std::string(8, '\0'));
    dbtest::WriteFile(folder + "/data.DBF.rollback", file);
    const Records after = memotest::ReadOurs(folder + "/data.DBF");
    EXPECT_EQ(after, (Records{Whole(0, 1), Whole(1, 1), Whole(2, 1), Whole(3, 1)}));
    EXPECT_FALSE(fs::exists(folder + "/data.DBF.rollback"));
  }
}

// A batch writes its records in groups, and keeps on the disk the order a
// single post keeps: a group's values are synced before its records are
// written, the records are synced before the header counts them, and a
// block a record gave up takes a new value only once that record is
// synced. So a power cut at any moment leaves every record whole, with far
// fewer syncs than posts.
TEST(MemoFile, ABatchSyncsValuesBeforeTheRecordsThatNameThem) {
  constexpr int kRecords = 30, kGenerations = 4;
  cwtest::TempDir dir;
  const std::string folder = fs::canonical(dir.path()).string();
  MakeTable(folder, dbfLevel4, kRecords);
  TTable table;
  table.SetDatabaseName(folder);
  table.SetTableName("data.DBF");
  table.Open();
  const int dbf = OpenDescriptorOf(folder + "/data.DBF"), dbt = OpenDescriptorOf(folder + "/data.DBT");
  ASSERT_GE(dbf, 0);
  ASSERT_GE(dbt, 0);
  const std::string head = dbtest::ReadFile(folder + "/data.DBF");
  const int64_t headerLength = dbtest::Le16(head, 8), recordLength = dbtest::Le16(head, 10);
  gEvents.clear();
  gLogging = true;
  {
    dbfio::DeferredSync batch;
    for (int g = 1; g <= kGenerations; ++g) {
      for (int r = 0; r < kRecords; ++r) Rewrite(table, r, g);
      Append(table, kRecords + g - 1, g);
    }
  }
  gLogging = false;
  table.Close();

  bool valuesUnsynced = false, recordsUnsynced = false;
  int64_t counted = kRecords, written = 0, synced = 0;  // records the header counts, written, synced
  int syncs = 0, recordWrites = 0;
  for (size_t i = 0; i < gEvents.size(); ++i) {
    SCOPED_TRACE(i);
    const FileEvent& e = gEvents[i];
    if (e.fd != dbf && e.fd != dbt) continue;
    if (e.sync) {
      ++syncs;
      if (e.fd == dbt) valuesUnsynced = false;
      else recordsUnsynced = false, synced = written;
    } else if (e.fd == dbt) {
      EXPECT_FALSE(recordsUnsynced) << "a value written before the records of the group before were synced";
      valuesUnsynced = true;
    } else if (e.offset >= headerLength) {
      EXPECT_FALSE(valuesUnsynced) << "a record written before its values were synced";
      recordsUnsynced = true;
      written = std::max(written, (e.offset + e.size - headerLength) / recordLength);
      ++recordWrites;
    } else if (e.count >= 0) {
      EXPECT_LE(e.count, std::max(counted, synced)) << "the header counted records before they were synced";
      counted = e.count;
    }
  }
  EXPECT_EQ(counted, kRecords + kGenerations);
  EXPECT_GT(syncs, 0);
  EXPECT_LT(syncs, kRecords * kGenerations / 4) << "a batch syncs once a group, not once a post";
  EXPECT_LT(recordWrites, kRecords * kGenerations) << "neighbouring records go in one write";
  const Records records = ReadOurs(folder + "/data.DBF");
  ASSERT_EQ(records.size(), size_t(kRecords + kGenerations));
  for (int r = 0; r < kRecords; ++r) EXPECT_EQ(records[size_t(r)], Whole(r, kGenerations));
  for (int g = 1; g <= kGenerations; ++g) EXPECT_EQ(records[size_t(kRecords + g - 1)], Whole(kRecords + g - 1, g));
}


// Settles the batch waiting on the table in `folder` and leaves the files
// as a stop after its records were synced and before the header counted
// the added ones leaves them: the count `count` again, and the rollback
// file as it was then (open: the group not yet whole) beside the table.
void SettleAsStoppedBeforeItsCount(const std::string& folder, uint32_t count) {
  gKeepRollbackOf = rollbackfile::Path(folder);
  dbfio::SettleGroups();
  gKeepRollbackOf.clear();
  std::string table = dbtest::ReadFile(folder + "/data.DBF");
  plain::SetCount(table, count);
  dbtest::WriteFile(folder + "/data.DBF", table);
  gKeptRollback.replace(8, 8, std::string(8, '\0'));
  dbtest::WriteFile(rollbackfile::Path(folder), gKeptRollback);
}

// A table of 12 records whose batch (records 1-9 rewritten, two added) was
// stopped after its records were synced and before the header counted the
// added ones: the rollback file as that stop leaves it waits beside the
// table, and the next open puts the old records back. Returns the records
// as they were before the batch.
Records LeaveAGroupStoppedBeforeItsCount(const std::string& folder) {
  fs::create_directories(folder);
  MakeTable(folder, dbfLevel4, 12);
  const Records before = memotest::ReadOurs(folder + "/data.DBF");
  {
    TTable table;
    dbtest::OpenIn(table, folder);
    dbfio::DeferredSync batch;
    for (int r = 0; r < 9; ++r) Rewrite(table, r, 1);
    Append(table, 12, 1);
    Append(table, 13, 1);
    SettleAsStoppedBeforeItsCount(folder, 12);
  }
  return before;
}

// Putting a group back is itself cut short: by a disk that fails in the
// middle of its first write (and every write after it), by a stop in the
// middle of its second (the end mark) or of its last write (the count), by a stop as it
// cuts the table back to its old end, and by a removal of the rollback
// file that fails. The next open finishes what was begun, tells nothing,
// and leaves every record old, for our reader and dbfread alike.
TEST(MemoFile, APutBackCutShortIsFinishedByTheNextOpen) {
  cwtest::TempDir dir;
  const std::string base = dir.file("base");
  const Records before = LeaveAGroupStoppedBeforeItsCount(base);
  // The put-back's writes to the table: the nine neighbouring records in
  // one, the end mark, the count.
  constexpr int kLastWrite = 3;
  struct Case {
    const char* name;
    int cutAt;  // the table write cut (0: none)
    bool stop, stopAtTruncate, failRemoval;
  } cases[] = {
      {"its first write cut, the disk failing from there", 1, false, false, false},
      {"stopped in its second write", 2, true, false, false},
      {"stopped in its last write", kLastWrite, true, false, false},
      {"stopped as it cuts the table", 0, false, true, false},
      {"its removal of the file failing", 0, false, false, true},
  };
  std::vector<std::string> tables;
  std::vector<Records> ours;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = CopyCase(dir, ++n, base);
    const std::string dbf = fs::canonical(folder + "/data.DBF").string();
    const int code = dbtest::InAnotherProgram([&] {
      TScriptedDialogs dialogs;
      gCutPath = dbf;
      gCutAtWrite = c.cutAt;
      gStopAtCut = c.stop;
      gStopAtTruncate = c.stopAtTruncate;
      if (c.failRemoval) gFailUnlinkOf = rollbackfile::Path(folder);
      try {
        TTable table;
        dbtest::OpenIn(table, folder);
      } catch (const EDatabaseError&) {
        return c.cutAt ? 0 : 3;  // the disk failed under the open
      }
      return c.cutAt || c.stopAtTruncate ? 4 : 0;  // the cut never came
    });
    EXPECT_EQ(code, 0);
    if (!c.failRemoval) {
      EXPECT_TRUE(fs::exists(rollbackfile::Path(folder))) << "the put-back did not finish";
    }
    TScriptedDialogs dialogs;
    TTable table;
    dbtest::OpenIn(table, folder);
    EXPECT_TRUE(dialogs.Records.empty()) << dialogs.Records.front().Text;
    EXPECT_EQ(table.RecordCount(), 12);
    table.Close();
    EXPECT_FALSE(fs::exists(rollbackfile::Path(folder)));
    EXPECT_FALSE(fs::exists(rollbackfile::Path(folder) + ".1")) << "nothing set aside";
    EXPECT_EQ(memotest::ReadOurs(folder + "/data.DBF"), before);
    tables.push_back(folder + "/data.DBF");
    ours.push_back(before);
  }
  ExpectDbfreadAgrees(tables, ours, dir.path().string());
}

// A link planted under the rollback file's temporary name (a shared folder
// anyone may write in): a batch neither writes through it nor keeps it, and
// the file it points to is left as it was. A name left by a stop goes too.
TEST(MemoFile, ALinkPlantedAsTheRollbackFilesTemporaryNameIsNotFollowed) {
  cwtest::TempDir dir;
  const std::string folder = dir.file("table"), target = dir.file("elsewhere.bin");
  fs::create_directories(folder);
  MakeTable(folder, dbfLevel4, 4);
  const std::string targetBytes = "\x7F" "ELF not to be touched";
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "a link" : "a file left by a stop");
    dbtest::WriteFile(target, targetBytes);
    const std::string fresh = rollbackfile::Path(folder) + ".new";
    if (link) fs::create_symlink(target, fresh);
    else dbtest::WriteFile(fresh, "CWROLLB3 left by a stop");
    TScriptedDialogs dialogs;
    TTable table;
    dbtest::OpenIn(table, folder);
    {
      dbfio::DeferredSync batch;
      for (int r = 0; r < 4; ++r) Rewrite(table, r, link ? 1 : 2);
      EXPECT_EQ(dbfio::SettleGroups(), "");
    }
    table.Close();
    EXPECT_TRUE(dialogs.Records.empty()) << dialogs.Records.front().Text;
    EXPECT_EQ(dbtest::ReadFile(target), targetBytes);
    EXPECT_FALSE(fs::exists(fs::symlink_status(fresh)));
    EXPECT_FALSE(fs::exists(rollbackfile::Path(folder)));
    const int g = link ? 1 : 2;
    EXPECT_EQ(memotest::ReadOurs(folder + "/data.DBF"), (Records{Whole(0, g), Whole(1, g), Whole(2, g), Whole(3, g)}));
  }
}

// A batch giving records 1-9 new pictures, stopped in the middle of its
// table write so that 第4条's picture reference holds the start of the new
// one and the end of the old one (a block inside another value), in `folder` through `run` (another
// program, or another user's). Returns the records as the stop leaves
// them, the torn picture read as empty.
Records LeaveATornPicture(const std::string& folder, const Records& before,
                          const std::function<int(const std::string&, const std::function<int()>&)>& run,
                          const char* warning) {
  const std::string dbf = fs::canonical(folder + "/data.DBF").string();
  const std::string head = dbtest::ReadFile(dbf);
  const int64_t recordLength = dbtest::Le16(head, 10);
  // The bytes of the write that land: up to the reference's last digit.
  constexpr int64_t kPicAt = 1 + 20 * 13 + 9;
  const int64_t cut = 3 * recordLength + kPicAt;
  const int code = run(folder, [&] {
    TScriptedDialogs dialogs;
    TTable table;
    dbtest::OpenIn(table, folder);
    gCutPath = dbf;
    gCutAtWrite = 1;
    gCutLands = cut;
    gStopAtCut = true;
    TDbfGroup::THoldOpen oneGroup;  // however slow the machine
    dbfio::DeferredSync batch;
    for (int r = 0; r < 9; ++r) Rewrite(table, r, 1);
    // Told before the batch when its old records cannot be kept.
    const bool told = !dialogs.Records.empty() && dialogs.Records[0].Text.find(warning) != std::string::npos;
    if (dialogs.Records.size() != (*warning ? 1u : 0u) || (*warning && !told)) return 30;
    dbfio::SettleGroups();
    return 31;  // the stop never came
  });
  EXPECT_EQ(code, 0);
  Records left = before;
  for (int r = 0; r < 3; ++r) left[size_t(r)] = Whole(r, 1);
  left[3] = {Name(3, 1), "", "", before[3][3]};
  return left;
}

// Opens the table in `folder` twice and checks what the user is told: one
// message holding each of `notices` (each part of it in the message), no
// other, none the second time. Returns 0 when it holds.
int OpensTellingOnce(const std::string& folder, const std::vector<std::vector<std::string>>& notices) {
  TScriptedDialogs dialogs;
  TTable table;
  try {
    dbtest::OpenIn(table, folder);
    table.Close();
    table.Open();
    table.Close();
  } catch (const EDatabaseError&) {
    return 50;
  }
  int code = 0;
  if (dialogs.Records.size() != notices.size()) code = 10 + int(dialogs.Records.size());
  for (size_t i = 0; i < notices.size() && code == 0; ++i)
    for (const std::string& part : notices[i])
      if (dialogs.Records[i].Text.find(part) == std::string::npos) code = 20 + int(i);
  for (const auto& record : dialogs.Records)
    if (code != 0) std::fprintf(stderr, "told: %s\n", record.Text.c_str());
  return code;
}

// A record write cut in the middle of a picture reference, with a rollback
// file that can put it back or one that cannot be used (damaged, beside
// another program's write, another user's in a folder with the sticky bit,
// none at all in a folder that renames nothing): the table opens every
// time. The torn reference is a damaged value of its record, read as
// empty and named; every notice of the open is shown once. Our reader and
// dbfread agree on every other value.
TEST(MemoFile, ATornPictureReferenceNeverMakesTheTableUnopenable) {
  cwtest::TempDir dir;
  const std::string base = dir.file("base"), complete = dir.file("complete");
  fs::create_directories(base);
  MakeTable(base, dbfLevel4, 12);
  const Records before = memotest::ReadOurs(base + "/data.DBF");
  // Another user's rollback file, of a group whole on the disk, that no
  // one else may remove or write over.
  fs::create_directories(complete);
  MakeTable(complete, dbfLevel4, 2);
  {
    TTable table;
    dbtest::OpenIn(table, complete);
    dbfio::DeferredSync batch;
    Rewrite(table, 0, 1);
    gKeepRollbackOf = rollbackfile::Path(complete);
    dbfio::SettleGroups();
    gKeepRollbackOf.clear();
  }
  const std::string othersFile = gKeptRollback;
  auto here = [](const std::string&, const std::function<int()>& body) { return dbtest::InAnotherProgram(body); };
  auto sticky = [](const std::string& f, const std::function<int()>& body) {
    return AsAnotherUser(f, fs::perms::all | fs::perms::sticky_bit, body);
  };
  auto renamesNothing = [](const std::string& f, const std::function<int()>& body) {
    return InAFolderThatTakesNoNewFile(f, body);
  };
  const std::vector<std::string> tornNamed = {"第4条记录的字段PIC已损坏", "读作空的"};
  const char* unprotected = "中途停止（程序被关闭或断电），已经写入的记录无法恢复";
  struct Case {
    const char* name;
    std::function<int(const std::string&, const std::function<int()>&)> run;
    std::function<void(const std::string&)> after;  // what happens to the folder after the stop
    const char* warning;  // told before the batch
    std::vector<std::vector<std::string>> notices;
    bool putBack;
    bool othersFile = false;  // another user's rollback file waits there
  } cases[] = {
      {"the rollback file intact", here, [](const std::string&) {}, "", {}, true},
      {"the rollback file damaged", here,
       [](const std::string& f) {
         rollbackfile::Change(f, [](std::string& b) { b[b.size() / 2] = char(b[b.size() / 2] ^ 0x55); });
       },
       "", {{"已损坏，没有用它恢复记录", "第4", "可能只写了一部分", "第1至3条可能是那次没有存完的存入写下的内容"}, tornNamed}, false},
      {"another program's write", here, [](const std::string& f) { plain::SetName(f, 1, "plain1"); }, "",
       {{"又被改动过", "第4条只写了一部分"}, tornNamed}, false},
      {"another user's rollback file in a folder with the sticky bit", sticky, [](const std::string&) {},
       unprotected, {tornNamed}, false, true},
      {"a folder that renames nothing", renamesNothing, [](const std::string&) {}, unprotected, {tornNamed}, false},
  };
  std::vector<std::string> tables;
  std::vector<Records> ours, theirs;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir.file("case" + std::to_string(++n));
    CopyTable(base, folder);
    if (c.othersFile) {
      dbtest::WriteFile(rollbackfile::Path(folder), othersFile);
      ASSERT_EQ(chown(rollbackfile::Path(folder).c_str(), kOtherOwner, kOtherOwner), 0);
    }
    Records expected = LeaveATornPicture(folder, before, c.run, c.warning);
    c.after(folder);
    if (std::string(c.name) == "another program's write") expected[1][0] = "plain1";
    if (c.putBack) expected = before;
    EXPECT_EQ(c.run(folder, [&] { return OpensTellingOnce(folder, c.notices); }), 0);
    TScriptedDialogs dialogs;
    EXPECT_EQ(memotest::ReadOurs(folder + "/data.DBF"), expected);
    tables.push_back(folder + "/data.DBF");
    ours.push_back(expected);
  }
  // dbfread reads a torn reference as whatever its block holds: every
  // other value is compared.
  const std::vector<Records> read = memotest::ReadWithDbfread(tables, dir.path().string());
  ASSERT_EQ(read.size(), tables.size()) << "python3 with dbfread missing";
  for (size_t t = 0; t < tables.size(); ++t) {
    Records dbfread = read[t];
    ASSERT_EQ(dbfread.size(), ours[t].size()) << tables[t];
    if (ours[t][3][1].empty() && !before[3][1].empty()) dbfread[3][1].clear();
    EXPECT_TRUE(memotest::DbfreadSees(dbfread, ours[t])) << tables[t];
  }
}

// The table files' bytes from a copy, for the checks of what another
// program left: the count and everything after the header.
std::string RecordsAndCount(const std::string& folder) {
  const std::string table = dbtest::ReadFile(folder + "/data.DBF");
  return table.substr(4, 4) + table.substr(dbtest::Le16(table, 8));
}

// A batch over twelve records giving records 1, 3, 5 and 7 their next
// generation and "T<r>V<r>" in their second column (blank before), and
// adding a record; stopped once its records are on the disk, before its
// count. Returns the table's records and count as they were before it;
// `left`: as the group left them.
std::string LeaveASparseGroupStoppedBeforeItsCount(const std::string& folder, std::string* left = nullptr) {
  fs::create_directories(folder);
  MakeTable(folder, dbfLevel4, 12);
  const std::string before = RecordsAndCount(folder);
  {
    TTable table;
    dbtest::OpenIn(table, folder);
    dbfio::DeferredSync batch;
    for (int r = 1; r < 8; r += 2) {
      table.First();
      table.MoveBy(r);
      table.Edit();
      table.FieldByName("AAAA")->SetAsString(Name(r, 1));
      table.FieldByName("BBBB")->SetAsString("T" + std::to_string(r) + "V" + std::to_string(r));
      table.FieldByName("PIC")->SetAsString(Value(r, 1, 'P'));
      table.Post();
    }
    Append(table, 12, 1);
    SettleAsStoppedBeforeItsCount(folder, 12);
  }
  if (left) *left = RecordsAndCount(folder);
  return before;
}

// Runs an open of the table in `folder` in another program, stopped before
// its put-back's write `write` (counted among its writes to the table).
void StopAPutBackBeforeItsWrite(const std::string& folder, int write) {
  const std::string dbf = fs::canonical(folder + "/data.DBF").string();
  const int code = dbtest::InAnotherProgram([&] {
    TScriptedDialogs dialogs;
    gCutPath = dbf;
    gCutAtWrite = write;
    gCutLands = 0;
    gStopAtCut = true;
    TTable table;
    dbtest::OpenIn(table, folder);
    return 4;  // the stop never came
  });
  ASSERT_EQ(code, 0);
}

// A put-back stopped before its third write (records 1 and 3 hold their
// old bytes again, 5 and 7 and the added one the dead batch's), then
// another program writes the table before our next open. That open puts
// the records back only where the table is as the put-back left it (its
// stamp unmoved, or the bytes of the write it was making); another
// program's write is kept as it stands and told, even where its bytes
// equal the dead batch's or end like them.
TEST(MemoFile, AnotherProgramsWriteAfterAStoppedPutBackIsKeptAndTold) {
  cwtest::TempDir dir;
  const std::string base = dir.file("base");
  std::string left;
  const std::string before = LeaveASparseGroupStoppedBeforeItsCount(base, &left);
  const auto setColumn = [](const std::string& folder, int64_t index, int column, const std::string& value) {
    std::string table = dbtest::ReadFile(plain::Dbf(folder));
    const auto at = dbtest::raw::ColumnAt(table, index, column);
    table.replace(at.At, size_t(at.Length), (value + std::string(size_t(at.Length), ' ')).substr(0, size_t(at.Length)));
    dbtest::WriteFile(plain::Dbf(folder), table);
  };
  // The table file with `recordsAndCount` in place of its own.
  const auto writeBack = [](const std::string& folder, const std::string& recordsAndCount) {
    std::string table = dbtest::ReadFile(plain::Dbf(folder));
    const size_t header = dbtest::Le16(table, 8);
    table = table.substr(0, 4) + recordsAndCount.substr(0, 4) + table.substr(8, header - 8) + recordsAndCount.substr(4);
    dbtest::WriteFile(plain::Dbf(folder), table);
  };
  std::string whole = left;
  dbtest::raw::Put32(whole, 0, 13);
  struct Case {
    const char* name;
    std::function<void(const std::string&)> write;
    bool kept;
  } cases[] = {
      {"nothing", [](const std::string&) {}, false},
      {"a backup holding the batch's whole result", [&](const std::string& f) { writeBack(f, whole); }, true},
      {"the same corrections again",
       [&](const std::string& f) {
         for (const int r : {1, 3}) {
           setColumn(f, r, 0, Name(r, 1));
           setColumn(f, r, 1, "T" + std::to_string(r) + "V" + std::to_string(r));
         }
       },
       true},
      {"a value ending like the batch's", [&](const std::string& f) { setColumn(f, 1, 1, "  V1"); }, true},
      {"another value", [&](const std::string& f) { setColumn(f, 7, 0, "OTHER"); }, true},
      {"an append", [](const std::string& f) { plain::Append(f, 1); }, true},
      {"the backup from before the batch", [&](const std::string& f) { writeBack(f, before); }, false},
  };
  std::vector<std::string> tables;
  std::vector<Records> ours;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = CopyCase(dir, ++n, base);
    StopAPutBackBeforeItsWrite(folder, 3);
    c.write(folder);
    const std::string written = RecordsAndCount(folder);
    TScriptedDialogs dialogs;
    TTable table;
    dbtest::OpenIn(table, folder);
    table.Close();
    if (c.kept) {
      ASSERT_EQ(dialogs.Records.size(), 1u);
      EXPECT_NE(dialogs.Records[0].Text.find("又被改动过"), std::string::npos) << dialogs.Records[0].Text;
      EXPECT_EQ(RecordsAndCount(folder), written) << "another program's write undone";
      EXPECT_TRUE(fs::exists(rollbackfile::Path(folder) + ".1")) << "set aside";
    } else {
      EXPECT_TRUE(dialogs.Records.empty()) << dialogs.Records.front().Text;
      EXPECT_EQ(RecordsAndCount(folder), before);
    }
    EXPECT_FALSE(fs::exists(rollbackfile::Path(folder)));
    tables.push_back(folder + "/data.DBF");
    ours.push_back(memotest::ReadOurs(folder + "/data.DBF"));
  }
  ExpectDbfreadAgrees(tables, ours, dir.path().string(), Whole(12, 1));
}

// The next open of the table in `folder` puts the records and count
// `before` back without a word, and the rollback file goes.
void ExpectPutBackSilently(const std::string& folder, const std::string& before) {
  TScriptedDialogs dialogs;
  TTable opened;
  dbtest::OpenIn(opened, folder);
  opened.Close();
  EXPECT_TRUE(dialogs.Records.empty()) << dialogs.Records.front().Text;
  EXPECT_EQ(RecordsAndCount(folder), before);
  EXPECT_FALSE(fs::exists(rollbackfile::Path(folder)));
}

// A put-back of the build before stopped before its third write (its
// slots sealed by the body's digest alone) is finished as that build
// finished it: where the table's stamp is unmoved since, or its bytes show
// the write it was making; else kept and told.
TEST(MemoFile, APutBackStoppedByTheBuildBeforeIsFinishedAsItWas) {
  cwtest::TempDir dir;
  for (const bool touched : {false, true}) {
    SCOPED_TRACE(touched ? "touched" : "as it was left");
    const std::string folder = dir.file(touched ? "touched" : "left");
    const std::string before = LeaveASparseGroupStoppedBeforeItsCount(folder);
    StopAPutBackBeforeItsWrite(folder, 3);
    rollbackfile::Change(folder, rollbackfile::SealSlotsAsBefore);
    if (!touched) {
      ExpectPutBackSilently(folder, before);
      continue;
    }
    ASSERT_EQ(utimensat(AT_FDCWD, plain::Dbf(folder).c_str(), nullptr, 0), 0);
    const std::string written = RecordsAndCount(folder);
    TScriptedDialogs dialogs;
    TTable table;
    dbtest::OpenIn(table, folder);
    table.Close();
    ASSERT_EQ(dialogs.Records.size(), 1u);
    EXPECT_NE(dialogs.Records[0].Text.find("又被改动过"), std::string::npos) << dialogs.Records[0].Text;
    EXPECT_EQ(RecordsAndCount(folder), written);
  }
}

// A put-back whose mark cannot be written (its file fails every write)
// writes nothing back and says so; the file stays as it was, and the next
// run puts the records back.
TEST(MemoFile, APutBackWhoseMarkCannotBeWrittenWritesNothingBack) {
  cwtest::TempDir dir;
  const std::string folder = dir.file("table");
  const std::string before = LeaveASparseGroupStoppedBeforeItsCount(folder);
  const std::string table = RecordsAndCount(folder), file = dbtest::ReadFile(rollbackfile::Path(folder));
  const std::string rollbackPath = fs::canonical(rollbackfile::Path(folder)).string();
  const int code = dbtest::InAnotherProgram([&] {
    TScriptedDialogs dialogs;
    gFailWritesTo = rollbackPath;
    TTable opened;
    dbtest::OpenIn(opened, folder);
    opened.Close();
    opened.Open();  // told once
    if (dialogs.Records.size() != 1) return 5;
    const std::string& told = dialogs.Records[0].Text;
    return told.find("无法写入") != std::string::npos && told.find("没有写回任何记录") != std::string::npos ? 0 : 6;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(RecordsAndCount(folder), table) << "nothing written back";
  EXPECT_EQ(dbtest::ReadFile(rollbackfile::Path(folder)), file);
  ExpectPutBackSilently(folder, before);
}

// What a power cut at the stop of a run that kept its synced files (see
// KeepSynced) leaves in `folder`, which holds the files as they were on
// the disk before that run (`copies`: what it kept).
void PowerCut(const std::string& folder, const std::string& copies) {
  for (const char* name : kSyncedNames) {
    const std::string kept = copies + "/" + name, path = folder + "/" + name;
    if (fs::exists(kept + ".gone")) fs::remove(path);
    else if (fs::exists(kept)) fs::copy_file(kept, path, fs::copy_options::overwrite_existing);
  }
}

// What moves the table's change time and nothing else, after a stop.
struct TStampMove {
  const char* name;
  std::function<void(const std::string& folder)> move;
};
std::vector<TStampMove> StampMoves() {
  return {
      {"touch", [](const std::string& f) { ASSERT_EQ(utimensat(AT_FDCWD, plain::Dbf(f).c_str(), nullptr, 0), 0); }},
      {"chmod to the same mode",
       [](const std::string& f) {
         struct stat st;
         ASSERT_EQ(stat(plain::Dbf(f).c_str(), &st), 0);
         ASSERT_EQ(chmod(plain::Dbf(f).c_str(), st.st_mode & 07777), 0);
       }},
      {"copied out and back with their times",
       [](const std::string& f) {
         const std::string out = f + "-out";
         fs::create_directories(out);
         for (const auto& entry : fs::directory_iterator(f)) {
           const fs::path there = out / entry.path().filename();
           const auto time = fs::last_write_time(entry.path());
           fs::copy_file(entry.path(), there);
           fs::copy_file(there, entry.path(), fs::copy_options::overwrite_existing);
           fs::last_write_time(entry.path(), time);
         }
       }},
      {"a hard link", [](const std::string& f) { ASSERT_EQ(link(plain::Dbf(f).c_str(), (f + "/backup.DBF").c_str()), 0); }},
  };
}

// A dead batch's rollback file beside a table this program can only read
// (another user's files): the open tells that its records may be the dead
// batch's and who can put them back, once, and changes nothing; the
// next open by a user who can write the table puts them back.
TEST(MemoFile, ADeadBatchBesideATableThatCannotBeWrittenIsTold) {
  cwtest::TempDir dir;
  const std::string folder = dir.file("table");
  const std::string before = LeaveASparseGroupStoppedBeforeItsCount(folder);
  const std::string table = RecordsAndCount(folder), file = dbtest::ReadFile(rollbackfile::Path(folder));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().string());
  // Owned by another user, who alone may write them.
  for (const std::string& name : names) ASSERT_EQ(chown(name.c_str(), kOtherOwner, kOtherOwner), geteuid() == 0 ? 0 : -1);
  const int code = AsAnotherUser(folder, fs::perms(0755), [&] {
    for (const std::string& name : names) chmod(name.c_str(), 0444);  // where this user owns them
    TScriptedDialogs dialogs;
    TTable opened;
    dbtest::OpenIn(opened, folder);
    if (opened.PhysicalRecordCount() != 12) return 5;
    opened.Close();
    opened.Open();
    if (dialogs.Records.size() != 2) return 10 + int(dialogs.Records.size());
    for (const auto& told : dialogs.Records)
      for (const char* part : {"没有存完的批量存入", "第2条、第4条、第6条、第8条可能还是那次存入中途写下的内容", "无法写入",
                               "能写入这个数据表的用户打开它"})
        if (told.Text.find(part) == std::string::npos) {
          std::fprintf(stderr, "told: %s\n", told.Text.c_str());
          return 20;
        }
    return 0;
  }, fs::perms(0444));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(RecordsAndCount(folder), table) << "nothing changed";
  EXPECT_EQ(dbtest::ReadFile(rollbackfile::Path(folder)), file);
  for (const std::string& name : names) {
    if (geteuid() == 0) {
      ASSERT_EQ(chown(name.c_str(), 0, 0), 0);
    }
    fs::permissions(name, fs::perms(0644));
  }
  ExpectPutBackSilently(folder, before);
}

// A batch that changes a record and adds one, over a table where an
// append of ours stopped before its count (a whole record stands past
// it), stopped at each write, sync and cut it makes (between its added
// records and its count too); after each stop, the next open's put-back
// stopped at each of its own, as it stands, after what moves only the
// table's change time, and after a power cut there (what was not synced
// lost); then a clean open. Every record is as before the batch (or, once
// its count is on the disk, as the batch left them), nothing is said, and
// our reader and dbfread agree.
TEST(MemoFile, EveryStopOfABatchAndOfItsPutBackLeavesEveryRecordOld) {
  cwtest::TempDir dir;
  const std::string base = dir.file("base");
  fs::create_directories(base);
  MakeTable(base, dbfLevel4, 4);
  {
    TTable table;
    dbtest::OpenIn(table, base);
    Append(table, 4, 0);
  }
  {
    std::string table = dbtest::ReadFile(plain::Dbf(base));
    plain::SetCount(table, 4);  // the append stopped before its count
    dbtest::WriteFile(plain::Dbf(base), table);
  }
  const Records before = memotest::ReadOurs(plain::Dbf(base));
  ASSERT_EQ(before.size(), 4u);
  Records after = before;
  after[2] = Whole(2, 1);
  after.push_back(Whole(4, 1));
  const auto stopAt = [](int call, const std::function<void()>& run) {
    return dbtest::InAnotherProgram([&] {
      TScriptedDialogs dialogs;
      dbfio::SetDiskSync(true);  // its syncs are among the stops
      TDbfGroup::THoldOpen oneGroup;  // however slow the machine
      gStopCalls = 0;
      gStopAtCall = call;
      run();
      return 0;
    });
  };
  const std::vector<TStampMove> moves = StampMoves();
  std::vector<std::string> tables;
  std::vector<Records> ours;
  int stops = 0, putBacks = 0;
  dbfio::NoDiskSync noWait;  // the checks' own opens: the order of their writes is all they need
  for (int call = 1;; ++call) {
    const std::string stopped = dir.file("batch" + std::to_string(call));
    CopyTable(base, stopped);
    const int code = stopAt(call, [&] {
      TTable table;
      dbtest::OpenIn(table, stopped);
      dbfio::DeferredSync batch;
      Rewrite(table, 2, 1);
      Append(table, 4, 1);
      if (!dbfio::SettleGroups().empty()) _exit(3);
    });
    if (code == 0) break;
    ASSERT_EQ(code, kStopped) << "batch stop " << call;
    ++stops;
    for (int putBackCall = 1;; ++putBackCall) {
      SCOPED_TRACE("batch stopped at call " + std::to_string(call) + ", its put-back at " + std::to_string(putBackCall));
      const std::string folder = stopped + "-" + std::to_string(putBackCall);
      const auto copyStopped = [&](const std::string& to) {
        CopyTable(stopped, to);
        if (fs::exists(rollbackfile::Path(stopped))) fs::copy_file(rollbackfile::Path(stopped), rollbackfile::Path(to));
      };
      copyStopped(folder);
      const std::string synced = folder + "-synced";
      fs::create_directories(synced);
      const int opened = stopAt(putBackCall, [&] {
        gSyncedFolder = fs::canonical(folder).string();
        gSyncedCopies = synced;
        TTable table;
        dbtest::OpenIn(table, folder);
      });
      ASSERT_TRUE(opened == 0 || opened == kStopped) << opened;
      putBacks += opened == kStopped;
      // As the stop left it, then each move of the change time, then a
      // power cut at the stop.
      std::vector<std::pair<std::string, std::function<void(const std::string&)>>> afters = {
          {"", [](const std::string&) {}}};
      if (opened == kStopped) {
        for (const TStampMove& m : moves) afters.emplace_back(m.name, m.move);
        afters.emplace_back("a power cut", [&](const std::string& f) { PowerCut(f, synced); });
      }
      std::vector<std::string> folders;  // each made before any is opened
      for (const auto& after : afters) {
        const std::string moved = after.first.empty() ? folder : folder + "-" + std::to_string(folders.size());
        if (after.first == "a power cut") copyStopped(moved);
        else if (!after.first.empty()) fs::copy(folder, moved);
        folders.push_back(moved);
      }
      for (size_t i = 0; i < afters.size(); ++i) {
        const auto& [name, move] = afters[i];
        SCOPED_TRACE(name);
        const std::string& moved = folders[i];
        move(moved);
        TScriptedDialogs dialogs;
        const Records now = [&] {
          TTable table;
          dbtest::OpenIn(table, moved);
          table.Close();
          return memotest::ReadOurs(plain::Dbf(moved));
        }();
        EXPECT_TRUE(dialogs.Records.empty()) << dialogs.Records.front().Text;
        EXPECT_TRUE(now == before || now == after) << memotest::Torn(now, int(now.size()));
        EXPECT_FALSE(fs::exists(rollbackfile::Path(moved)));
        tables.push_back(plain::Dbf(moved));
        ours.push_back(now);
      }
      if (opened == 0) break;
    }
  }
  EXPECT_GT(stops, 10);
  EXPECT_GT(putBacks, 5);
  EXPECT_NE(std::find(ours.begin(), ours.end(), before), ours.end());
  EXPECT_NE(std::find(ours.begin(), ours.end(), after), ours.end());
  ExpectDbfreadAgrees(tables, ours, dir.path().string(), Whole(4, 0));
}

// The memo file of the table in `folder` laid out again as another writer
// lays it: blocks of `blockSize` bytes after a header of `first` blocks,
// the values in record order, and the header's next free block at
// `nextFree` (0: after the last value).
void LayMemoOut(const std::string& folder, uint32_t blockSize, uint32_t first, uint32_t nextFree) {
  const std::string dbf = folder + "/data.DBF", dbt = folder + "/data.DBT";
  std::string table = dbtest::ReadFile(dbf);
  const std::string memo = dbtest::ReadFile(dbt);
  std::string out(size_t(first) * blockSize, '\0');
  for (uint32_t r = 0; r < dbtest::Le32(table, 4); ++r)
    for (int column = 13; column < 16; ++column) {
      const auto at = dbtest::raw::ColumnAt(table, r, column);
      const uint32_t block = dbtest::raw::BlockIn(table, at);
      if (block == 0) continue;
      const std::string value = dbtest::PlainBlobOf(memo, std::to_string(block));
      dbtest::raw::PutBlock(table, r, column, uint32_t(out.size() / blockSize));
      std::string content = std::string("\xFF\xFF\x08\x00", 4) + std::string(4, '\0') + value;
      dbtest::raw::Put32(content, 4, uint32_t(value.size() + 8));
      content.resize((content.size() + blockSize - 1) / blockSize * blockSize, '\0');
      out += content;
    }
  dbtest::raw::Put32(out, 0, nextFree ? nextFree : uint32_t(out.size() / blockSize));
  out[20] = char(blockSize & 0xFF);
  out[21] = char(blockSize >> 8);
  dbtest::WriteFile(dbt, out);
  dbtest::WriteFile(dbf, table);
}

// Memo files laid out by other writers: the header's next free block
// before the values (a writer that reuses freed blocks, or one that never
// moves it on) or past the file's end (a file cut after its header was
// written), and blocks of 64 bytes right after a header of 64. Every
// value reads as dbfread reads it (which takes every block as 512 bytes,
// so only there) and as a plain reading of the layout does, and a post
// and an append write over none of them (nor over the header's own fields
// of such a file).
TEST(MemoFile, ValuesWholeInTheMemoFileAreReadWhateverItsHeaderSays) {
  constexpr int kRecords = 6;
  cwtest::TempDir dir;
  struct Case {
    const char* name;
    uint32_t blockSize, first, nextFree;
  } cases[] = {
      {"512-byte blocks, the next free block the first", 512, 1, 1},
      {"512-byte blocks, the next free block inside the values", 512, 1, 4},
      {"512-byte blocks, the next free block past the file's end", 512, 1, 600},
      {"64-byte blocks after a 64-byte header", 64, 1, 0},
      {"64-byte blocks after a 64-byte header, the next free block the first", 64, 1, 1},
  };
  std::vector<std::string> tables;
  std::vector<Records> ours;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir.file("case" + std::to_string(++n));
    fs::create_directories(folder);
    MakeTable(folder, dbfLevel4, kRecords);
    const Records before = memotest::ReadOurs(folder + "/data.DBF");
    LayMemoOut(folder, c.blockSize, c.first, c.nextFree);
    const std::string header = dbtest::ReadFile(folder + "/data.DBT").substr(4, 60);
    TScriptedDialogs dialogs;
    EXPECT_EQ(memotest::ReadOurs(folder + "/data.DBF"), before);
    {
      TTable table;
      dbtest::OpenIn(table, folder);
      Rewrite(table, 2, 1);
      Append(table, kRecords, 1);
    }
    EXPECT_TRUE(dialogs.Records.empty()) << dialogs.Records.front().Text;
    Records after = before;
    after[2] = Whole(2, 1);
    after.push_back(Whole(kRecords, 1));
    EXPECT_EQ(memotest::ReadOurs(folder + "/data.DBF"), after);
    EXPECT_EQ(dbtest::ReadFile(folder + "/data.DBT").substr(4, 60), header) << "the header's own fields";
    const dbtest::PlainTable plain = dbtest::ReadPlain(folder + "/data.DBF");
    ASSERT_EQ(plain.records.size(), after.size());
    for (size_t r = 0; r < after.size(); ++r) {
      EXPECT_EQ(dbtest::ReadPlainBlob(folder + "/data.DBT", plain.records[r][13]), after[r][1]) << r;
      EXPECT_EQ(dbtest::ReadPlainBlob(folder + "/data.DBT", plain.records[r][15]), after[r][3]) << r;
    }
    if (c.blockSize != 512) continue;
    tables.push_back(folder + "/data.DBF");
    ours.push_back(after);
  }
  ExpectDbfreadAgrees(tables, ours, dir.path().string());
}

// Several damaged values of one table are told in one message naming each.
TEST(MemoFile, SeveralDamagedValuesAreToldInOneMessage) {
  cwtest::TempDir dir;
  const std::string folder = dir.file("table");
  fs::create_directories(folder);
  MakeTable(folder, dbfLevel4, 6);
  std::string table = dbtest::ReadFile(folder + "/data.DBF");
  const uint32_t past = uint32_t(fs::file_size(folder + "/data.DBT") / 512 + 40);
  for (const int r : {1, 3, 4}) dbtest::raw::PutBlock(table, r, 13, past + uint32_t(r));
  dbtest::WriteFile(folder + "/data.DBF", table);
  TScriptedDialogs dialogs;
  TTable opened;
  dbtest::OpenIn(opened, folder);
  ASSERT_EQ(dialogs.Records.size(), 1u);
  const std::string& told = dialogs.Records[0].Text;
  EXPECT_NE(told.find("3个字段的内容已损坏"), std::string::npos) << told;
  for (const char* record : {"第2条记录的字段PIC", "第4条记录的字段PIC", "第5条记录的字段PIC"})
    EXPECT_NE(told.find(record), std::string::npos) << told;
  opened.Close();
  opened.Open();
  EXPECT_EQ(dialogs.Records.size(), 1u) << "told once";
}

// A desk that had the table open before another program tore record 3's
// picture reference (a record write cut short: the reference no number,
// or naming no whole value): the value reads as empty (in a print's walk
// too), told once however often it is read, and a new picture stored on the record reads back, in
// our reader and in dbfread. A memo file that cannot be read is no torn
// value: its read fails and nothing is told.
TEST(MemoFile, AReferenceTornAfterTheOpenReadsAsADamagedValueThatCanBeStoredAgain) {
  cwtest::TempDir dir;
  const std::string base = dir.file("base");
  fs::create_directories(base);
  MakeTable(base, dbfLevel4, 5);
  const Records before = memotest::ReadOurs(base + "/data.DBF");
  constexpr int kPic = 13;
  struct Tear {
    const char* name;
    std::function<void(std::string&)> tear;
  } const tears[] = {
      {"no number", [](std::string& t) { t.replace(size_t(dbtest::raw::ColumnAt(t, 2, kPic).At), 4, "1 2x"); }},
      {"a block past the values", [](std::string& t) { dbtest::raw::PutBlock(t, 2, kPic, 900); }},
  };
  std::vector<std::string> tables;
  std::vector<Records> ours;
  for (const Tear& c : tears) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir.file(std::string("case") + std::to_string(tables.size()));
    CopyTable(base, folder);
    TScriptedDialogs dialogs;
    TTable desk;
    dbtest::OpenIn(desk, folder);
    std::string table = dbtest::ReadFile(folder + "/data.DBF");
    c.tear(table);
    dbtest::WriteFile(folder + "/data.DBF", table);
    desk.First();
    desk.MoveBy(2);
    // Read as a print's walk reads a card, again as its retries do, then
    // alone.
    std::string read = "not read";
    for (int i = 0; i < 3; ++i)
      ASSERT_NO_THROW(desk.ReadTogether([&] { read = desk.FieldByName("PIC")->GetAsString(); }));
    EXPECT_EQ(read, "");
    read = "not read";
    for (int i = 0; i < 3; ++i) ASSERT_NO_THROW(read = desk.FieldByName("PIC")->GetAsString());
    EXPECT_EQ(read, "");
    ASSERT_EQ(dialogs.Records.size(), 1u);
    EXPECT_NE(dialogs.Records[0].Text.find("第3条记录的字段PIC已损坏"), std::string::npos) << dialogs.Records[0].Text;
    desk.Edit();
    desk.FieldByName("PIC")->SetAsString("new picture");
    ASSERT_NO_THROW(desk.Post());
    desk.Close();
    Records expected = before;
    expected[2][1] = "new picture";
    EXPECT_EQ(memotest::ReadOurs(folder + "/data.DBF"), expected);
    EXPECT_EQ(dialogs.Records.size(), 1u) << "told once";
    tables.push_back(folder + "/data.DBF");
    ours.push_back(expected);
  }
  ExpectDbfreadAgrees(tables, ours, dir.path().string());

  // The disk fails under the memo file: the read raises its error.
  const std::string folder = dir.file("failing");
  CopyTable(base, folder);
  TScriptedDialogs dialogs;
  TTable desk;
  dbtest::OpenIn(desk, folder);
  desk.First();
  desk.MoveBy(2);
  gFailReadsOf = OpenDescriptorOf(folder + "/data.DBT");
  ASSERT_GE(gFailReadsOf, 0);
  EXPECT_THROW(desk.FieldByName("PIC")->GetAsString(), EDatabaseError);
  gFailReadsOf = -1;
  EXPECT_TRUE(dialogs.Records.empty());
  EXPECT_EQ(desk.FieldByName("PIC")->GetAsString(), before[2][1]);
}

// The warning that a batch cannot be put back after a stop is shown
// exactly when no rollback file can be kept: a folder whose renames fail
// with EPERM is warned of (and the batch still stores its records), a
// folder with the sticky bit where another user's rollback file can be
// written in place is not, nor a plain folder. Whether a batch is
// protected is looked at once a batch, not at each post.
TEST(MemoFile, TheUnprotectedBatchWarningIsShownExactlyWhenNoRollbackFileCanBeKept) {
  cwtest::TempDir dir;
  const char* unprotected = "中途停止（程序被关闭或断电），已经写入的记录无法恢复";
  // Runs two batches of three posts each in `folder`: 0 when the warning
  // came once and only when `warned`, and each batch looked once.
  const auto batches = [&](const std::string& folder, bool warned) {
    TScriptedDialogs dialogs;
    TTable table;
    dbtest::OpenIn(table, folder);
    for (int batch = 0; batch < 2; ++batch) {
      const int probes = gProbes;
      dbfio::DeferredSync scope;
      for (int r = 0; r < 3; ++r) Rewrite(table, r, batch + 1);
      if (!dbfio::SettleGroups().empty()) return 10;
      if (gProbes - probes > 1) return 11;
    }
    table.Close();
    if (memotest::ReadOurs(folder + "/data.DBF")[2] != Whole(2, 2)) return 12;
    const bool told = dialogs.Records.size() == 1 && dialogs.Records[0].Text.find(unprotected) != std::string::npos;
    return (warned ? told : dialogs.Records.empty()) ? 0 : 13;
  };
  const std::string plain = dir.file("plain"), eperm = dir.file("eperm"), sticky = dir.file("sticky");
  for (const std::string& f : {plain, eperm, sticky}) {
    fs::create_directories(f);
    MakeTable(f, dbfLevel4, 4);
  }
  EXPECT_EQ(dbtest::InAnotherProgram([&] { return batches(plain, false); }), 0) << "a plain folder";
  EXPECT_EQ(dbtest::InAnotherProgram([&] {
              gFailRenames = true;
              return batches(eperm, true);
            }),
            0)
      << "renames failing with EPERM";
  // Another user's rollback file, left empty by a finished group.
  dbtest::WriteFile(rollbackfile::Path(sticky), "");
  ASSERT_EQ(chown(rollbackfile::Path(sticky).c_str(), kOtherOwner, kOtherOwner), 0);
  EXPECT_EQ(AsAnotherUser(sticky, fs::perms::all | fs::perms::sticky_bit, [&] { return batches(sticky, false); },
                          fs::perms(0666)),
            0)
      << "another user's writable rollback file in a folder with the sticky bit";
}

}  // namespace
