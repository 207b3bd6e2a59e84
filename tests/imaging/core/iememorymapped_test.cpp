/*
 * Tests the temporary-file backing store. AllocateFile creates a file of the exact size, either
 * with the given name or with a generated "pix" name in DefTEMPPATH, and DeAllocate or the
 * destructor deletes it. When DefTEMPPATH is empty the file goes into PrivateTempFolder(). Views
 * come from Map at granule-aligned offsets inside the file and are released by UnMap or by
 * UnMapAll, which releases the newest first. ReAllocateFile resizes an allocated file and keeps
 * its content. TempPathScope swaps the shared DefTEMPPATH global for a single test.
 */
#include "imaging/core/iememorymapped.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/runtime/kernel.h"
#include "platform/runtime/privatetemp.h"
#include "support/testenv.h"

namespace fs = std::filesystem;

namespace {

// Points DefTEMPPATH at a folder for one test and restores it afterwards.
class TempPathScope {
 public:
  // Saves the global before overwriting it, so the destructor restores it even when an ASSERT ends
  // the test early and later tests see the previous folder again.
  explicit TempPathScope(const std::string& path) : saved_(DefTEMPPATH) { DefTEMPPATH = path; }
  ~TempPathScope() { DefTEMPPATH = saved_; }

 private:
  std::string saved_;
};

}  // namespace

TEST(IEMemoryMapped, FileLivesExactlyWhileAllocated) {
  cwtest::TempDir dir;
  TempPathScope scope(dir.path().string());
  TIEMemoryMapped mm;
  EXPECT_FALSE(mm.IsAllocated());
  // An empty name asks for a generated one in the temp folder, and the file is already full size
  // on disk when the call returns.
  ASSERT_TRUE(mm.AllocateFile("", 200000));
  EXPECT_TRUE(mm.IsAllocated());
  // The name is kept in a local so the file can still be checked after DeAllocate.
  const std::string name = mm.FileName();
  EXPECT_EQ(fs::path(name).parent_path(), dir.path());
  EXPECT_EQ(fs::path(name).filename().string().substr(0, 3), "pix");
  ASSERT_TRUE(fs::exists(name));
  EXPECT_EQ(fs::file_size(name), 200000u);

  mm.DeAllocate();
  EXPECT_FALSE(mm.IsAllocated());
  EXPECT_FALSE(fs::exists(name));
  mm.DeAllocate();  // a second time: nothing
  EXPECT_FALSE(mm.IsAllocated());

  // A given name is used as given; the destructor removes it.
  const std::string given = dir.file("given.bin");
  {
    // Scoped so its destructor runs before the existence check below; this shows that a
    // caller-named file is deleted too.
    TIEMemoryMapped owned;
    ASSERT_TRUE(owned.AllocateFile(given, 70000));
    EXPECT_EQ(owned.FileName(), given);
    EXPECT_TRUE(fs::exists(given));
  }
  EXPECT_FALSE(fs::exists(given));
}

// Without a folder of the library's own, the files go into the program's
// work folder, which goes with the program even when a picture is never
// freed.
TEST(IEMemoryMapped, WithoutAFolderOfItsOwnFilesGoIntoTheProgramsWorkFolder) {
  // With an empty DefTEMPPATH the allocation falls back to PrivateTempFolder(). That string ends
  // in a slash, hence the "/" appended to the parent path before comparing.
  TempPathScope scope("");
  TIEMemoryMapped mm;
  ASSERT_TRUE(mm.AllocateFile("", 1000));
  EXPECT_EQ(fs::path(mm.FileName()).parent_path().string() + "/", PrivateTempFolder());
  EXPECT_EQ(IETemporaryFolder(), PrivateTempFolder());
}

TEST(IEMemoryMapped, MissingTempFolderIsCreatedWithItsParents) {
  cwtest::TempDir dir;
  // Three levels that do not exist yet, so the allocation must create the whole chain and not just
  // the last folder.
  const fs::path folder = dir.path() / "a" / "b" / "c";
  TempPathScope scope(folder.string());
  TIEMemoryMapped mm;
  ASSERT_TRUE(mm.AllocateFile("", 1000));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::path(mm.FileName()).parent_path(), folder);
}

TEST(IEMemoryMapped, FailedAllocationsLeaveNoFile) {
  cwtest::TempDir dir;
  TempPathScope scope(dir.path().string());
  struct Case {
    const char* what;
    std::string name;
    uint64_t size;
  } cases[] = {
      {"zero bytes", "", 0},
      {"zero bytes, given name", dir.file("zero.bin"), 0},
      {"more than any disk", "", uint64_t{1} << 62},
      {"folder missing", dir.file("none/x.bin"), 100},
  };
  for (const Case& c : cases) {
    TIEMemoryMapped mm;
    EXPECT_FALSE(mm.AllocateFile(c.name, c.size)) << c.what;
    EXPECT_FALSE(mm.IsAllocated()) << c.what;
    // Map on an object with no file returns null instead of touching a file.
    EXPECT_EQ(mm.Map(0, 1), nullptr) << c.what;
    EXPECT_TRUE(fs::is_empty(dir.path())) << c.what;
  }
}

TEST(IEMemoryMapped, ViewsReadAndWriteTheFileAtGranuleOffsets) {
  cwtest::TempDir dir;
  TIEMemoryMapped mm;
  // Five granules, so a whole-file view and a view starting two granules in can both exist at
  // once.
  const uint64_t size = 5 * kAllocationGranularity;
  ASSERT_TRUE(mm.AllocateFile(dir.file("v.bin"), size));
  auto* whole = static_cast<uint8_t*>(mm.Map(0, size));
  auto* third = static_cast<uint8_t*>(mm.Map(2 * kAllocationGranularity, 10));
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(third, nullptr);
  // Both views map the same file, so a write through one shows at the matching offset of the
  // other.
  std::memcpy(third, "row", 3);
  EXPECT_EQ(std::memcmp(whole + 2 * kAllocationGranularity, "row", 3), 0);
  EXPECT_EQ(mm.Map(100, 10), nullptr);   // not on a granule
  EXPECT_EQ(mm.Map(size, 1), nullptr);   // past the end
  // UnMap takes the address that Map returned.
  mm.UnMap(third);
  mm.UnMap(third);  // not ours any more: ignored
  mm.UnMap(whole);
}

TEST(IEMemoryMapped, UnMapAllUnmapsTheLastMappedFirst) {
  cwtest::TempDir dir;
  TIEMemoryMapped mm;
  ASSERT_TRUE(mm.AllocateFile(dir.file("u.bin"), 3 * kAllocationGranularity));
  void* first = mm.Map(0, 10);
  void* second = mm.Map(kAllocationGranularity, 10);
  void* third = mm.Map(2 * kAllocationGranularity, 10);
  std::vector<void*> order;
  // The observer records each view address as it is released, which lets the test see the order
  // without reaching into the object's view list.
  SetUnmapViewObserver([&](void* address) { order.push_back(address); });
  mm.UnMapAll();
  SetUnmapViewObserver(nullptr);
  EXPECT_EQ(order, (std::vector<void*>{third, second, first}));
  // UnMapAll releases views only; the file stays allocated.
  EXPECT_TRUE(mm.IsAllocated());
}

TEST(IEMemoryMapped, ReAllocateResizesAndKeepsContent) {
  cwtest::TempDir dir;
  TIEMemoryMapped mm;
  // Resizing needs an existing file, so this call returns false.
  EXPECT_FALSE(mm.ReAllocateFile(100));  // not allocated
  ASSERT_TRUE(mm.AllocateFile(dir.file("r.bin"), 100));
  auto* view = static_cast<uint8_t*>(mm.Map(0, 100));
  // Writes the last of the original 100 bytes, so the check after growing shows the old content
  // survives.
  view[99] = 42;
  mm.UnMap(view);

  ASSERT_TRUE(mm.ReAllocateFile(3 * kAllocationGranularity));
  EXPECT_EQ(mm.Size(), 3 * kAllocationGranularity);
  EXPECT_EQ(fs::file_size(mm.FileName()), 3 * kAllocationGranularity);
  auto* grown = static_cast<uint8_t*>(mm.Map(0, 3 * kAllocationGranularity));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown[99], 42);
  mm.UnMap(grown);

  // What cannot be had leaves the file as it was.
  EXPECT_FALSE(mm.ReAllocateFile(uint64_t{1} << 62));
  // Zero is refused like an impossible size, and neither failure changes Size() or the length on
  // disk.
  EXPECT_FALSE(mm.ReAllocateFile(0));
  EXPECT_EQ(mm.Size(), 3 * kAllocationGranularity);
  EXPECT_EQ(fs::file_size(mm.FileName()), 3 * kAllocationGranularity);

  // Shrinking is allowed, and Map then rejects any view that reaches past byte 50.
  ASSERT_TRUE(mm.ReAllocateFile(50));
  EXPECT_EQ(fs::file_size(mm.FileName()), 50u);
  EXPECT_EQ(mm.Map(0, 51), nullptr);
}

TEST(IEMemoryMapped, FreeMemoryIsTheAvailablePhysicalMemory) {
  // The free amount must be non-zero and can never exceed the total physical memory.
  uint64_t free = IEGetFreeMemory();
  EXPECT_GT(free, 0u);
  EXPECT_LE(free, GetTotalPhysicalMemory());
}
