/*
 * Checks the runtime kernel functions the program calls: temporary paths and file names, files
 * mapped into memory, memory totals and allocated blocks, handle-based global memory, a recursive
 * lock, thread ids, the tick counter and the debug-output sink. Each test works on files in its
 * own cwtest::TempDir and checks both results and refusals, such as views off the allocation
 * granularity, stale handles or sizes that cannot be had. Hooks that replace global behaviour, the
 * unmap observer and the tick source, are set back to nullptr before the test ends so later tests
 * get the default behaviour.
 */
#include "platform/runtime/kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "support/sanitizer.h"
#include "support/testenv.h"

namespace fs = std::filesystem;

// GetTempPath uses TMPDIR and adds the trailing slash, falling back to /tmp/ when it is unset; the
// old value is restored for later tests.
TEST(KernelTempFiles, TempPathFollowsTmpdirWithTrailingSlash) {
  std::string saved = std::getenv("TMPDIR");
  setenv("TMPDIR", "/some/where", 1);
  EXPECT_EQ(GetTempPath(), "/some/where/");
  unsetenv("TMPDIR");
  EXPECT_EQ(GetTempPath(), "/tmp/");
  setenv("TMPDIR", saved.c_str(), 1);
}

// With number 0, each call creates a new empty file named from the first three letters of the
// prefix plus hex digits, so "pixel" gives pix…; twenty calls must yield twenty distinct names.
TEST(KernelTempFiles, UniqueNamesAreNewEmptyFiles) {
  cwtest::TempDir dir;
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    std::string name = GetTempFileName(dir.path().string(), "pixel", 0);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(std::regex_match(fs::path(name).filename().string(), std::regex("pix[0-9A-F]+\\.tmp")))
        << name;
    EXPECT_EQ(fs::path(name).parent_path(), dir.path());
    ASSERT_TRUE(fs::exists(name));
    EXPECT_EQ(fs::file_size(name), 0u);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 20u);

  // A given number only composes the name.
  std::string composed = GetTempFileName(dir.path().string(), "ab", 0x1F);
  // 0x1F is written as upper-case hex, giving ab1F.tmp, and no file is created for it.
  EXPECT_EQ(composed, dir.file("ab1F.tmp"));
  EXPECT_FALSE(fs::exists(composed));

  // A folder that does not exist yields an empty name.
  EXPECT_EQ(GetTempFileName(dir.file("missing"), "pix", 0), "");
}

TEST(KernelFileMapping, ViewsShareTheFileAndRespectGranularityAndBounds) {
  cwtest::TempDir dir;
  int fd = CreateTemporaryFile(dir.file("map.bin"));
  ASSERT_GE(fd, 0);
  // Three granularities plus 100 bytes, so the last view starts on the granularity and ends
  // exactly at the end of the file.
  const uint64_t size = 3 * kAllocationGranularity + 100;
  ASSERT_TRUE(SetFileSizeReserved(fd, size));
  EXPECT_EQ(GetFileSizeOfHandle(fd), static_cast<int64_t>(size));

  auto* first = static_cast<uint8_t*>(MapViewOfFile(fd, 0, size));
  auto* last = static_cast<uint8_t*>(MapViewOfFile(fd, 3 * kAllocationGranularity, 100));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  last[99] = 0x5A;
  // Both views show the same file bytes: offset 99 of the last view is byte size - 1 of the
  // whole-file view.
  EXPECT_EQ(first[size - 1], 0x5A);

  struct Case {
    uint64_t offset;
    size_t length;
  } refused[] = {
      {0, 0},                                   // empty view
      {4096, 16},                               // not on the granularity
      {3 * kAllocationGranularity, 101},        // one byte past the end
      {4 * kAllocationGranularity, 1},          // starts past the end
      {0, static_cast<size_t>(size) + 1},
  };
  for (const Case& c : refused) EXPECT_EQ(MapViewOfFile(fd, c.offset, c.length), nullptr) << c.offset << "+" << c.length;

  // Unmapping twice or unmapping nullptr is ignored; the byte written through the views is in the
  // file on disk after closing.
  UnmapViewOfFile(last);
  UnmapViewOfFile(last);     // already gone: ignored
  UnmapViewOfFile(nullptr);  // unknown: ignored
  UnmapViewOfFile(first);
  CloseFileHandle(fd);

  std::ifstream in(dir.file("map.bin"), std::ios::binary);
  in.seekg(static_cast<std::streamoff>(size - 1));
  EXPECT_EQ(in.get(), 0x5A);
}

// SetFileSizeReserved both grows and shrinks the file, down to zero, and returns false without
// resizing when the space cannot be had.
TEST(KernelFileMapping, SizingGrowsShrinksAndRefusesWhatCannotBeHad) {
  cwtest::TempDir dir;
  int fd = CreateTemporaryFile(dir.file("size.bin"));
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SetFileSizeReserved(fd, 200000));
  ASSERT_TRUE(SetFileSizeReserved(fd, 10));
  EXPECT_EQ(GetFileSizeOfHandle(fd), 10);
  ASSERT_TRUE(SetFileSizeReserved(fd, 0));
  EXPECT_EQ(GetFileSizeOfHandle(fd), 0);
  // Far more than any disk here: refused, and the file keeps its size.
  ASSERT_TRUE(SetFileSizeReserved(fd, 4096));
  EXPECT_FALSE(SetFileSizeReserved(fd, uint64_t{1} << 62));
  EXPECT_EQ(GetFileSizeOfHandle(fd), 4096);
  CloseFileHandle(fd);

  // Failure is signalled by -1, both from a create in a missing folder and from the size of an
  // invalid handle.
  EXPECT_EQ(CreateTemporaryFile(dir.file("no/such/folder.bin")), -1);
  EXPECT_EQ(GetFileSizeOfHandle(-1), -1);
}

// The observer gets each view's address as it is unmapped, in that order, b before a; it is reset
// before seen goes out of scope.
TEST(KernelFileMapping, ObserverSeesUnmapsInOrder) {
  cwtest::TempDir dir;
  int fd = CreateTemporaryFile(dir.file("obs.bin"));
  ASSERT_TRUE(SetFileSizeReserved(fd, kAllocationGranularity));
  std::vector<void*> seen;
  SetUnmapViewObserver([&](void* address) { seen.push_back(address); });
  void* a = MapViewOfFile(fd, 0, 10);
  void* b = MapViewOfFile(fd, 0, 20);
  UnmapViewOfFile(b);
  UnmapViewOfFile(a);
  SetUnmapViewObserver(nullptr);
  EXPECT_EQ(seen, (std::vector<void*>{b, a}));
  CloseFileHandle(fd);
}

TEST(KernelMemory, PhysicalMemoryIsSixtyFourBitAndPlausible) {
  uint64_t total = GetTotalPhysicalMemory();
  uint64_t available = GetAvailablePhysicalMemory();
  // 64 << 20 is 64 MiB; available memory must be above zero and no more than the total.
  EXPECT_GT(total, uint64_t{64} << 20);
  EXPECT_GT(available, 0u);
  EXPECT_LE(available, total);
}

// Blocks of four 2 MiB large pages (8 MiB) or more must start on a 2 MiB boundary; one byte less
// stays on ordinary pages. Each block is released with std::free.
TEST(KernelMemory, PictureBlocksHoldTheirSizeAndLargeOnesSitOnLargePages) {
  constexpr size_t kLargePage = size_t{2} << 20;
  struct TCase {
    size_t size;
    bool largePages;
  };
  for (const TCase c : {TCase{1, false}, TCase{4 * kLargePage - 1, false}, TCase{4 * kLargePage, true},
                        TCase{4 * kLargePage + 3, true}}) {
    SCOPED_TRACE(c.size);
    auto* block = static_cast<uint8_t*>(AllocatePictureBlock(c.size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, c.size);  // every byte is there (the sanitizers check)
    EXPECT_EQ(block[c.size - 1], 0x5A);
    if (c.largePages) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargePage, 0u);
    }
    std::free(block);
  }
  // Rounding up to whole large pages must not wrap around.
  if (cwtest::kHugeAllocationsFail) {
    // Rounding SIZE_MAX or SIZE_MAX - 2 MiB up to a whole large page would wrap past zero, so both
    // must return nullptr; checked only where huge allocations are known to fail.
    EXPECT_EQ(AllocatePictureBlock(SIZE_MAX), nullptr);
    EXPECT_EQ(AllocatePictureBlock(SIZE_MAX - kLargePage), nullptr);
  }
}

// Locks are counted: after two GlobalLock calls, GlobalUnlock returns true while one lock remains
// and false once the count is zero or stays there; GlobalFree returns 0 on success.
TEST(KernelMemory, GlobalBlocksLockCountAndRefuseStaleHandles) {
  HGLOBAL h = GlobalAlloc(GHND, 1000);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(GlobalSize(h), 1000u);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::count(p, p + 1000, 0), 1000);  // zero-initialised
  std::memset(p, 7, 1000);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_TRUE(GlobalUnlock(h));   // still locked once
  EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
  EXPECT_FALSE(GlobalUnlock(h));  // not locked at all
  EXPECT_EQ(GlobalFree(h), 0u);

  // A freed or made-up handle is refused, never dereferenced.
  for (HGLOBAL stale : {h, HGLOBAL{0}, HGLOBAL{12345}}) {
    EXPECT_EQ(GlobalLock(stale), nullptr);
    EXPECT_EQ(GlobalSize(stale), 0u);
    EXPECT_EQ(GlobalFree(stale), stale);
  }

  // A zero-size block still gets a nonzero handle and reports size 0.
  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(empty, 0u);
  EXPECT_EQ(GlobalSize(empty), 0u);
  EXPECT_EQ(GlobalFree(empty), 0u);

  if (cwtest::kHugeAllocationsFail) {
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_MAX / 2), 0u);
  }
}

// Enter/Acquire and Release/Leave nest on one thread without blocking; two threads adding 10000
// each must total exactly 20000.
TEST(KernelThreads, CriticalSectionIsRecursiveAndExcludesOtherThreads) {
  TCriticalSection cs;
  int counter = 0;
  auto work = [&] {
    for (int i = 0; i < 10000; ++i) {
      cs.Enter();
      cs.Acquire();
      ++counter;
      cs.Release();
      cs.Leave();
    }
  };
  std::thread t1(work), t2(work);
  t1.join();
  t2.join();
  EXPECT_EQ(counter, 20000);

  // Thread ids are nonzero, differ between threads and stay the same on one thread.
  uint32_t main = GetCurrentThreadId();
  uint32_t other = 0;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(main, 0u);
  EXPECT_NE(other, main);
  EXPECT_EQ(GetCurrentThreadId(), main);
}

// 0xFFFFFFF0 plus 0x20 wraps to 0x10 in uint32_t, the same wrap as the real counter.
TEST(KernelTime, TickCountCanBeReplacedAndRestored) {
  uint32_t fake = 0xFFFFFFF0u;
  SetTickCountSource([&] { return fake; });
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  fake += 0x20;  // wraps like the real counter
  EXPECT_EQ(GetTickCount(), 0x10u);
  SetTickCountSource(nullptr);

  uint32_t before = GetTickCount();
  Sleep(30);
  // Unsigned subtraction gives the right elapsed time even across a wrap; the real counter must
  // show at least the 30 ms slept.
  uint32_t elapsed = GetTickCount() - before;
  EXPECT_GE(elapsed, 30u);
  EXPECT_LT(elapsed, 5000u);
}

// One line, then four threads of 50 lines each: 1 + 200 = 201 lines, with the first line and its
// non-ASCII text intact.
TEST(KernelDebugOutput, LinesReachTheSinkFromManyThreads) {
  ClearDebugOutput();
  OutputDebugString("[Paint] 错误");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) OutputDebugString("t" + std::to_string(t));
    });
  for (auto& t : threads) t.join();
  std::vector<std::string> lines = DebugOutputLines();
  ASSERT_EQ(lines.size(), 201u);
  EXPECT_EQ(lines[0], "[Paint] 错误");
  ClearDebugOutput();
  EXPECT_TRUE(DebugOutputLines().empty());
}
