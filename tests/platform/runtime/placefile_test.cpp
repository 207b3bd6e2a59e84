#include "platform/runtime/placefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/testenv.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const fs::path& file) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  return info.st_mode & 07777;
}

// The work file takes the name whole, on the same file system (a rename)
// and from another (a copy that has no name until whole: /dev/shm is a
// memory file system where the machine has one), keeping an old file's
// permissions; nothing else shows beside it.
TEST(PutFileInPlace, TheWorkFileTakesTheNameWholeAndNothingIsLeftBesideIt) {
  cwtest::TempDir dir;
  const fs::path target = dir.path() / "out" / "cards.pdf";
  fs::create_directories(target.parent_path());
  struct stat disk {}, shm {};
  ::stat(dir.path().c_str(), &disk);
  const bool otherFileSystem = ::stat("/dev/shm", &shm) == 0 && shm.st_dev != disk.st_dev && ::access("/dev/shm", W_OK) == 0;
  struct Case {
    const char* what;
    fs::path work;
    bool oldFile;
  } cases[] = {{"same file system, new name", dir.path() / "work1.pdf", false},
               {"same file system, over an old file", dir.path() / "work2.pdf", true},
               {"another file system", fs::path("/dev/shm") / ("cw-work-" + std::to_string(::getpid())), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.work.string().rfind("/dev/shm", 0) == 0 && !otherFileSystem) continue;
    fs::remove(target);
    if (c.oldFile) {
      std::ofstream(target) << "old";
      ::chmod(target.c_str(), 0640);
    }
    std::ofstream(c.work) << "new document";
    ::chmod(c.work.c_str(), 0600);
    std::string why;
    ASSERT_TRUE(PutFileInPlace(c.work.string(), target.string(), why)) << why;
    EXPECT_EQ(cwtest::FileContents(target.string()), "new document");
    EXPECT_FALSE(fs::exists(c.work));
    EXPECT_EQ(Entries(target.parent_path()), std::vector<std::string>{"cards.pdf"});
    if (c.oldFile) {
      EXPECT_EQ(ModeOf(target), 0640u);
    } else {
      EXPECT_NE(ModeOf(target) & 0044, 0u);  // readable as the user's files are, not 0600
    }
  }
}

TEST(PutFileInPlace, AFolderThatCannotTakeItLeavesTheWorkFileAndSaysWhy) {
  cwtest::TempDir dir;
  const std::string work = dir.file("work.pdf");
  std::ofstream(work) << "new document";
  std::string why;
  EXPECT_FALSE(PutFileInPlace(work, dir.file("missing/cards.pdf"), why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(cwtest::FileContents(work), "new document");
}

}  // namespace
