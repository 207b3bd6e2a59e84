#include "platform/runtime/placefile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/runtime/kernel.h"
#include "platform/runtime/privatetemp.h"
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

// Run by a kill test only: puts CW_PLACE_FROM under CW_PLACE_TO in the
// way CW_PLACE_WAY says and is killed at its step, its work folder under
// CW_PLACE_TMP.
TEST(PutFileInPlaceChild, IsKilledAtItsStep) {
  const char* way = std::getenv("CW_PLACE_WAY");
  if (way == nullptr) GTEST_SKIP() << "a child of the kill test";
  ::setenv("TMPDIR", std::getenv("CW_PLACE_TMP"), 1);
  const std::string step = way;
  PlaceFileTest.Copy = true;
  PlaceFileTest.NoUnnamed = step == "copying";
  PlaceFileTest.OnStep = [step](const char* now) {
    if (step == now) ::raise(SIGKILL);
  };
  std::string why;
  PutFileInPlace(std::getenv("CW_PLACE_FROM"), std::getenv("CW_PLACE_TO"), why);
  ::_exit(3);  // not killed: the step never came
}

// Killed right after the whole file is linked under its marked name, or
// halfway through a named copy (a file system without unnamed files): the
// name holds the old file, and what was left beside it goes at the next
// file put into that folder, or at the next start. Names that only look
// alike, a running program's and another user's stay.
TEST(PutFileInPlace, AKillLeavesTheOldFileAndWhatItLeftBesideGoesLater) {
  const std::string old(5000, 'o'), fresh(80000, 'n');
  struct Case {
    const char* step;
    bool start;  // cleared by the next start, else by the next file put in place
  } cases[] = {{"linked", false}, {"linked", true}, {"copying", false}, {"copying", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step << (c.start ? ", the next start" : ", the next file"));
    cwtest::TempDir dir, tmp;
    const fs::path folder = dir.path() / "out", target = folder / "cards.pdf", work = dir.path() / "work.pdf";
    fs::create_directories(folder);
    std::ofstream(target) << old;
    std::ofstream(work) << fresh;
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("CW_PLACE_WAY", c.step, 1);
      ::setenv("CW_PLACE_TMP", tmp.path().c_str(), 1);
      ::setenv("CW_PLACE_FROM", work.c_str(), 1);
      ::setenv("CW_PLACE_TO", target.c_str(), 1);
      ::execl("/proc/self/exe", "child", "--gtest_filter=PutFileInPlaceChild.*", nullptr);
      ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(cwtest::FileContents(target.string()), old);
    // The window: one marked name beside it, whole or half the new file.
    std::vector<std::string> names = Entries(folder);
    ASSERT_EQ(names.size(), 2u);
    const std::string left = names[0] == "cards.pdf" ? names[1] : names[0];
    EXPECT_EQ(left.rfind("cards.pdf.~cardwright-" + std::to_string(child) + "-", 0), 0u) << left;
    EXPECT_EQ(fs::file_size(folder / left), c.step == std::string("linked") ? fresh.size() : fresh.size() / 2);

    // Beside it: names that must stay (a running program's, look-alikes,
    // another user's) and one of a run ended since (its process number
    // now this program's, started at another time).
    std::vector<std::string> stay = {"cards.pdf", "cards.pdf.~cardwright-" + std::to_string(::getpid()) + "-0-0",
                                     "cards.pdf.~cardwright-x-1-0", "notes.~cardwright-"};
    const std::string others = "photo.jpg.~cardwright-" + std::to_string(child) + "-1-c0";
    const std::string ended = "cards.pdf.~cardwright-" + std::to_string(::getpid()) + "-1-3";
    for (size_t i = 1; i < stay.size(); ++i) std::ofstream(folder / stay[i]) << "x";
    if (::getuid() == 0) {
      std::ofstream(folder / others) << "x";
      ASSERT_EQ(::chown((folder / others).c_str(), 65534, 65534), 0);
      stay.push_back(others);
    }
    // The start clears what the killed program noted; a print into the
    // folder every ended run's name.
    if (!c.start) std::ofstream(folder / ended) << "x";
    if (c.start) {
      const std::string savedTmp = GetTempPath();
      ::setenv("TMPDIR", tmp.path().c_str(), 1);
      EXPECT_EQ(RemoveLeftTempFolders(), 1);
      ::setenv("TMPDIR", savedTmp.c_str(), 1);
    } else {
      std::ofstream(dir.path() / "next.pdf") << "next";
      std::string why;
      ASSERT_TRUE(PutFileInPlace((dir.path() / "next.pdf").string(), (folder / "next.pdf").string(), why)) << why;
    }
    if (!c.start) stay.push_back("next.pdf");
    std::sort(stay.begin(), stay.end());
    EXPECT_EQ(Entries(folder), stay);
  }
}

}  // namespace
