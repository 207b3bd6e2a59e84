/*
 * Tests for IEForceDirectories, IEDirectoryExists and _getfilesize, run inside a cwtest::TempDir
 * so that created folders and files stay in one temporary place. Paths mix forward and back
 * slashes. Relative names are resolved against a current directory that the test switches to and
 * then restores. Sizes are checked for a normal file, an empty file, a missing file and a
 * directory.
 */
#include "imaging/core/iefiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/sysutils.h"
#include "support/testenv.h"

namespace fs = std::filesystem;

TEST(ForceDirectories, CreatesEveryMissingLevelWithEitherSeparator) {
  cwtest::TempDir temp;
  const std::string root = temp.path().string();
  // A trailing separator, as in the second tail, must not break the call or add an empty level.
  for (const std::string tail : {"/a/b/c", "\\d\\e\\", "/f\\g/h"}) {
    IEForceDirectories(root + tail);
    EXPECT_TRUE(IEDirectoryExists(root + tail)) << tail;
  }
  EXPECT_TRUE(fs::is_directory(temp.path() / "a" / "b" / "c"));
  EXPECT_TRUE(fs::is_directory(temp.path() / "d" / "e"));
  EXPECT_TRUE(fs::is_directory(temp.path() / "f" / "g" / "h"));
  // Existing folders are left alone.
  IEForceDirectories(root + "/a/b");
  EXPECT_TRUE(fs::is_directory(temp.path() / "a" / "b" / "c"));
}

TEST(ForceDirectories, RelativeNamesAndErrors) {
  cwtest::TempDir temp;
  const std::string previous = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(temp.path().string()));
  // A bare name lives in the current folder.
  EXPECT_NO_THROW(IEForceDirectories("single"));
  EXPECT_NO_THROW(IEForceDirectories("rel\\deeper"));
  // Restoring the previous current directory keeps later tests from running inside the temporary
  // folder.
  SetCurrentDir(previous);
  EXPECT_TRUE(fs::is_directory(temp.path() / "single"));
  EXPECT_TRUE(fs::is_directory(temp.path() / "rel" / "deeper"));

  try {
    IEForceDirectories("");
    FAIL() << "an empty path must raise";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Cannot Create Directory");
  }
  // A folder under a file cannot be made; that is not reported.
  std::ofstream(temp.file("plain")) << "x";
  EXPECT_NO_THROW(IEForceDirectories(temp.file("plain") + "/sub"));
  EXPECT_FALSE(IEDirectoryExists(temp.file("plain") + "/sub"));
  // The file stays a file and is not turned into a folder.
  EXPECT_FALSE(IEDirectoryExists(temp.file("plain")));
}

TEST(FileSize, SizesAndMissingFiles) {
  cwtest::TempDir temp;
  std::ofstream(temp.file("five.bin"), std::ios::binary) << "12345";
  std::ofstream(temp.file("empty.bin"), std::ios::binary);
  EXPECT_EQ(_getfilesize(temp.file("five.bin")), 5);
  EXPECT_EQ(_getfilesize(temp.file("empty.bin")), 0);
  EXPECT_EQ(_getfilesize(temp.file("missing.bin")), -1);
  // A directory reports -1, the same as a missing file.
  EXPECT_EQ(_getfilesize(temp.path().string()), -1);
}
