// Files saved through a temporary name: the old file survives every failed
// or abandoned save, and the targets a plain create refuses stay refused.
#include "platform/runtime/savestream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/runtime/classes.h"
#include "platform/runtime/inifiles.h"
#include "platform/runtime/sysutils.h"
#include "support/testenv.h"

namespace {

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

size_t EntriesIn(const std::filesystem::path& dir) {
  return size_t(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(SaveFileStream, OnlyACommittedSaveReplacesTheFile) {
  cwtest::TempDir dir;
  const std::string path = dir.file("card.bin");
  Write(path, "old contents");
  ::chmod(path.c_str(), 0640);

  {  // abandoned half-way, as when a writer throws
    TSaveFileStream file(path);
    file.WriteBuffer("new", 3);
  }
  EXPECT_EQ(cwtest::FileContents(path), "old contents");
  EXPECT_EQ(EntriesIn(dir.path()), 1u) << "the temporary file was left behind";

  {
    TSaveFileStream file(path);
    file.WriteBuffer("new", 3);
    file.Commit();
  }
  EXPECT_EQ(cwtest::FileContents(path), "new");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the file keeps its permissions";
  EXPECT_EQ(EntriesIn(dir.path()), 1u);

  // A new file appears only whole, and a name written with backslashes works.
  const std::string fresh = dir.path().string() + "\\fresh.bin";
  {
    TSaveFileStream file(fresh);
    file.WriteBuffer("abc", 3);
    EXPECT_FALSE(std::filesystem::exists(dir.file("fresh.bin")));
    file.Commit();
  }
  EXPECT_EQ(cwtest::FileContents(dir.file("fresh.bin")), "abc");
}

TEST(SaveFileStream, RefusesWhatCreatingTheFileWouldRefuse) {
  cwtest::TempDir dir;
  const std::string readOnly = dir.file("ro.bin"), busy = dir.file("busy.bin");
  Write(readOnly, "keep");
  ::chmod(readOnly.c_str(), 0444);
  Write(busy, "in use");
  std::filesystem::create_directory(dir.file("folder"));

  EXPECT_THROW(TSaveFileStream{readOnly}, EFCreateError);
  EXPECT_THROW(TSaveFileStream{dir.file("folder")}, EFCreateError);
  EXPECT_THROW(TSaveFileStream{dir.file("missing/x.bin")}, EFCreateError);
  {
    TFileStream reader(busy, fmOpenRead | fmShareDenyWrite);
    EXPECT_THROW(TSaveFileStream{busy}, EFCreateError);
  }
  EXPECT_NO_THROW(TSaveFileStream{busy});
  EXPECT_EQ(cwtest::FileContents(readOnly), "keep");
  EXPECT_EQ(cwtest::FileContents(busy), "in use");
  EXPECT_EQ(EntriesIn(dir.path()), 3u);
}

// Where no temporary file can be made beside the target (here its name
// leaves no room for the temporary's suffix; a full disk or a folder that
// takes no new files does the same) nothing is written: the save fails
// naming the file and the old one stays whole.
TEST(SaveFileStream, WithoutATemporaryFileTheOldFileStaysWhole) {
  cwtest::TempDir dir;
  const std::string path = dir.file(std::string(250, 'n') + ".ini");
  Write(path, "old contents");
  try {
    TSaveFileStream file(path);
    file.WriteBuffer("new", 3);
    file.Commit();
    FAIL() << "the save did not fail";
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message.find("无法在它旁边建立临时文件"), std::string::npos) << e.Message;
  }
  std::string why;
  EXPECT_FALSE(ReplaceFileContents(path, "new", &why));
  EXPECT_NE(why.find("无法在它旁边建立临时文件"), std::string::npos) << why;
  EXPECT_EQ(cwtest::FileContents(path), "old contents");
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

}  // namespace
