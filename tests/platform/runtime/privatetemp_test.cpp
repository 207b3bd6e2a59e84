#include "platform/runtime/privatetemp.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/runtime/kernel.h"
#include "support/testenv.h"

namespace fs = std::filesystem;

namespace {

TEST(PrivateTempFolder, IsTheRunsOwnFolderUnderTheSystemTemporaryFolder) {
  const std::string folder = PrivateTempFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(fs::path(folder).parent_path().parent_path(), fs::path(GetTempPath()).parent_path());
  EXPECT_NE(fs::path(folder).parent_path().filename().string().find("cardwright-"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);  // no other user reads the work pictures
  EXPECT_EQ(PrivateTempFolder(), folder);
}

TEST(PrivateTempFolder, IsMadeAgainWhenRemovedAndLeavesOtherFilesAlone) {
  const fs::path other = fs::path(GetTempPath()) / "someone-elses.tmp";
  { std::ofstream(other) << "x"; }
  const std::string folder = PrivateTempFolder();
  fs::remove_all(folder);
  const std::string again = PrivateTempFolder();
  ASSERT_FALSE(again.empty());
  EXPECT_TRUE(fs::is_directory(again));
  EXPECT_TRUE(fs::exists(other));
  fs::remove(other);
}

}  // namespace

namespace {

// A run of this test program that makes its own work folder in `tmp`,
// told by its input how to end.
class ChildRun {
 public:
  explicit ChildRun(const fs::path& tmp) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("no pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      ::setenv("CW_TEMP_CHILD_DIR", tmp.c_str(), 1);
      ::execl("/proc/self/exe", "child", "--gtest_filter=PrivateTempFolderChild.*", nullptr);
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = ::fdopen(out[0], "r");
    // The child says its folder once it is made.
    char line[4096];
    while (std::fgets(line, sizeof line, output_)) {
      const std::string text = line;
      if (text.rfind("FOLDER ", 0) == 0) {
        folder = text.substr(7, text.size() - 8);
        break;
      }
    }
  }
  ~ChildRun() {
    if (pid_ > 0) End("exit");
  }
  // Sends the child signal `number` and waits for it: its wait status.
  int Signal(int number) {
    ::kill(pid_, number);
    ::close(input_);
    std::fclose(output_);
    ::waitpid(pid_, &status_, 0);
    pid_ = -1;
    return status_;
  }
  // Tells the child to end ("kill": killed at once; else normally) and
  // waits for it.
  void End(const char* how) {
    const std::string word = std::string(how) + "\n";
    if (::write(input_, word.data(), word.size()) < 0) {
    }
    ::close(input_);
    // Read to its end: a child that cannot write its report would die of
    // it rather than end as told.
    char line[4096];
    while (std::fgets(line, sizeof line, output_)) {
    }
    std::fclose(output_);
    ::waitpid(pid_, &status_, 0);
    pid_ = -1;
  }
  pid_t Pid() const { return pid_; }
  // The wait status of a child that ended.
  int Status() const { return status_; }

  std::string folder;

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  int input_ = -1;
  FILE* output_ = nullptr;
};

}  // namespace

// Run by ChildRun only: the folder, files in it and in a folder of its
// own (as a print's runs have), then the end it is told or a signal.
TEST(PrivateTempFolderChild, HoldsItsFolderUntilTold) {
  const char* tmp = std::getenv("CW_TEMP_CHILD_DIR");
  if (tmp == nullptr) GTEST_SKIP() << "a child of the left-folder test";
  ::setenv("TMPDIR", tmp, 1);
  RemovePrivateTempOnSignals();
  const std::string folder = PrivateTempFolder();
  std::ofstream(folder + "run0.pdf") << "half a print";
  fs::create_directories(folder + "pdf-abcdef/deeper");
  std::ofstream(folder + "pdf-abcdef/run1.pdf") << "a run";
  fs::create_symlink(tmp, folder + "pdf-abcdef/link");  // removed, not followed
  std::printf("FOLDER %s\n", folder.c_str());
  std::fflush(stdout);
  char word[16] = {};
  if (std::fgets(word, sizeof word, stdin) && std::string(word).rfind("kill", 0) == 0) ::raise(SIGKILL);
}

TEST(PrivateTempFolder, AStartRemovesTheFoldersOfProgramsNoLongerRunning) {
  cwtest::TempDir tmp;
  const std::string savedTmp = GetTempPath();
  ChildRun killed(tmp.path()), running(tmp.path()), ending(tmp.path());
  for (const ChildRun* child : {&killed, &running, &ending}) ASSERT_TRUE(fs::is_directory(child->folder));
  killed.End("kill");
  ending.End("exit");
  EXPECT_TRUE(fs::is_directory(killed.folder));  // the kill left it
  EXPECT_FALSE(fs::exists(ending.folder));      // a normal end leaves nothing

  // Folders of the name without the running program's mark: one just
  // made (its program may be about to mark it) and one long left.
  const fs::path fresh = tmp.path() / "cardwright-Fresh1", stale = tmp.path() / "cardwright-Stale1";
  for (const fs::path& folder : {fresh, stale}) fs::create_directories(folder / "pdf-abcdef");
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(2));
  // Others' files that only look alike.
  const fs::path lookAlike = tmp.path() / "cardwright-File12", otherName = tmp.path() / "cardwright-pages-x";
  std::ofstream(lookAlike) << "x";
  fs::create_directories(otherName);

  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  EXPECT_EQ(RemoveLeftTempFolders(), 2);
  ::setenv("TMPDIR", savedTmp.c_str(), 1);
  EXPECT_FALSE(fs::exists(killed.folder));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fs::path(running.folder) / "run0.pdf"));
  EXPECT_TRUE(fs::is_directory(fresh));
  EXPECT_TRUE(fs::exists(lookAlike));
  EXPECT_TRUE(fs::is_directory(otherName));
  running.End("exit");
  EXPECT_FALSE(fs::exists(running.folder));
}

// SIGTERM, SIGINT and SIGHUP remove the work folder with all it holds (a
// link's target stays), then end the program as the signal would; a signal
// the program was started with ignored stays ignored.
TEST(PrivateTempFolder, TerminatingSignalsRemoveTheFolder) {
  cwtest::TempDir tmp;
  const fs::path beside = tmp.path() / "someone-elses.tmp";
  std::ofstream(beside) << "x";
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(number);
    ChildRun child(tmp.path());
    ASSERT_TRUE(fs::exists(fs::path(child.folder) / "pdf-abcdef" / "run1.pdf"));
    const int status = child.Signal(number);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
    EXPECT_FALSE(fs::exists(child.folder));
  }
  EXPECT_TRUE(fs::exists(beside));

  struct sigaction ignored {}, before {};
  ignored.sa_handler = SIG_IGN;
  ::sigaction(SIGHUP, &ignored, &before);  // the child starts with it ignored
  ChildRun child(tmp.path());
  ::sigaction(SIGHUP, &before, nullptr);
  ::kill(child.Pid(), SIGHUP);
  child.End("exit");  // it still ran, and ended normally
  EXPECT_EQ(child.Status(), 0);
  EXPECT_FALSE(fs::exists(child.folder));
}
