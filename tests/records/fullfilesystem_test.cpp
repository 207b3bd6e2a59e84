// Saving over existing files on a small file system that is full: once with
// no space left, once with no free inode. Every save path (pictures in each
// writable format, a card template, a memo column file, an INI file, a
// BLOB saved to a file, a table post with a BLOB) reports the failure and
// leaves the old file byte for byte, with no temporary file beside it.
// (A post needs no new file, so with only the inodes gone it succeeds and
// the table reads back whole.)
// The file system is a tmpfs the test mounts, so it runs as root only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "designer/cardtemplate.h"
#include "imaging/core/iebitmap.h"
#include "imaging/io/pixio.h"
#include "platform/db/dbf.h"
#include "platform/db/dbtables.h"
#include "platform/runtime/inifiles.h"
#include "records/memocolumns.h"
#include "support/gifhooks.h"
#include "support/testenv.h"

namespace {

namespace fs = std::filesystem;

const char* const kPictureFormats[] = {"bmp", "jpg", "png", "tif", "gif", "pcx", "tga", "ppm", "jp2", "j2k"};

std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files[entry.path().filename()] = cwtest::FileContents(entry.path());
  return files;
}

// A picture of a few colours (a GIF holds it as it is) in small squares.
void Pattern(TPixIO& io, int width, int height) {
  io.IEBitmap->Allocate(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      io.IEBitmap->SetPixels_ie24RGB(x, y, TRGB{uint8_t(x / 4 % 4 * 80), uint8_t(y / 4 % 4 * 80), uint8_t((x + y) / 4 % 2 * 200)});
}

class FullFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root; not tested";
    char name[] = "/tmp/cw-full-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    point_ = name;
    if (::mount("tmpfs", name, "tmpfs", 0, "size=4m,nr_inodes=64") != 0) {
      const std::string why = std::strerror(errno);
      ::rmdir(name);
      point_.clear();
      GTEST_SKIP() << "a tmpfs cannot be mounted here (" << why << "); not tested";
    }
    dir_ = point_ / "cards";
    fs::create_directory(dir_);
  }
  void TearDown() override {
    table_.Close();
    if (point_.empty()) return;
    ::umount2(point_.c_str(), MNT_DETACH);
    ::rmdir(point_.c_str());
  }

  std::string File(const std::string& name) const { return (dir_ / name).string(); }

  // The old files every save replaces.
  void MakeOldFiles() {
    TPixIO io(nullptr);
    Pattern(io, 40, 30);
    for (const char* ext : kPictureFormats) {
      io.SaveToFile(File(std::string("old.") + ext));
      ASSERT_FALSE(io.Aborting) << ext;
    }
    CardTemplate design;
    design.logoPath = "logo.bmp";
    SaveCardTemplate(File("card.dat"), design);
    TMemoColumns columns;
    columns[0] = {"一", "二"};
    WriteMemoColumnFile(File("columns.mem"), columns, 2);
    TIniFile(File("settings.ini")).WriteString("Section1", "PMstart0", "1");

    TDbfTable::Create(File("data.DBF"), dbfLevel4, {{"NAME", 'C', 20, 0, 0}, {"PIC", 'B', 10, 0, 0}});
    table_.SetDatabaseName(dir_.string());
    table_.SetTableName("data.DBF");
    table_.Open();
    table_.Append();
    table_.FieldByName("NAME")->SetAsString("张三");
    table_.FieldByName("PIC")->SetAsString(std::string(3000, 'p'));
    table_.Post();
    dynamic_cast<TBlobField*>(table_.FieldByName("PIC"))->SaveToFile(File("photo.bin"));
  }

  // Every save over the old files, each answering whether it failed.
  std::map<std::string, std::function<bool()>> Saves() {
    std::map<std::string, std::function<bool()>> saves;
    for (const char* ext : kPictureFormats) {
      const std::string name = File(std::string("old.") + ext);
      saves[std::string("picture .") + ext] = [name] {
        TPixIO io(nullptr);
        Pattern(io, 120, 90);
        try {
          io.SaveToFile(name);
        } catch (const Exception&) {
          return true;
        }
        return io.Aborting;
      };
    }
    const auto raises = [](const std::function<void()>& save) {
      try {
        save();
      } catch (const Exception&) {
        return true;
      }
      return false;
    };
    saves["card template"] = [this, raises] {
      CardTemplate design;
      design.logoPath = std::string(5000, 'x');
      return raises([&] { SaveCardTemplate(File("card.dat"), design); });
    };
    saves["memo column file"] = [this, raises] {
      TMemoColumns columns;
      columns[0].assign(200, std::string(40, 'c'));
      return raises([&] { WriteMemoColumnFile(File("columns.mem"), columns, 200); });
    };
    saves["INI file"] = [this, raises] {
      return raises([&] { TIniFile(File("settings.ini")).WriteString("Section1", "Long", std::string(5000, 'v')); });
    };
    saves["BLOB to a file"] = [this, raises] {
      return raises([&] { dynamic_cast<TBlobField*>(table_.FieldByName("PIC"))->SaveToFile(File("photo.bin")); });
    };
    saves["table post with a BLOB"] = [this, raises] {
      const bool failed = raises([&] {
        table_.Edit();
        table_.FieldByName("PIC")->SetAsString(std::string(64 * 1024, 'q'));  // more than the old blocks
        table_.Post();
      });
      if (failed) table_.Cancel();
      return failed;
    };
    return saves;
  }

  // Takes the last of the file system's space or of its inodes.
  void Fill(bool inodes) {
    if (inodes) {
      for (int i = 0;; ++i) {
        const int fd = ::open((point_ / ("inode" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) {
          ASSERT_EQ(errno, ENOSPC);
          return;
        }
        ::close(fd);
      }
    }
    const int fd = ::open((point_ / "filler").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, "f", 1) > 0) {
    }
    ::close(fd);
  }

  void SaveOnFullFileSystem(bool inodes) {
    ASSERT_NO_FATAL_FAILURE(MakeOldFiles());
    const std::map<std::string, std::string> before = Contents(dir_);
    std::map<std::string, std::function<bool()>> saves = Saves();
    ASSERT_NO_FATAL_FAILURE(Fill(inodes));
    for (auto& [what, save] : saves) {
      SCOPED_TRACE(what);
      // With inodes gone but space left, a post that grows the memo file
      // needs no new file, so it succeeds; the table must then read back
      // whole, the new BLOB in full. (Last in the map, so no check after it
      // compares against the table files it rightly changed.)
      if (inodes && what == "table post with a BLOB") {
        EXPECT_FALSE(save()) << "the post failed with space left";
        table_.Close();
        table_.Open();
        ASSERT_EQ(table_.RecordCount(), 1);
        table_.First();
        EXPECT_EQ(table_.FieldByName("NAME")->GetAsString(), "张三");
        EXPECT_TRUE(table_.FieldByName("PIC")->GetAsString() == std::string(64 * 1024, 'q')) << "the BLOB did not read back whole";
        continue;
      }
      EXPECT_TRUE(save()) << "the save did not report the failure";
      const std::map<std::string, std::string> after = Contents(dir_);
      std::set<std::string> names;
      for (const auto& file : after) names.insert(file.first);
      for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name << " is gone";
        EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
        names.erase(name);
      }
      EXPECT_TRUE(names.empty()) << "left behind: " << *names.begin();
    }
  }

  // The same saves with room left all succeed, so a failure reported on the
  // full file system is the full file system's doing; none leaves a
  // temporary file either.
  void SaveWithRoomLeft() {
    ASSERT_NO_FATAL_FAILURE(MakeOldFiles());
    const std::map<std::string, std::string> before = Contents(dir_);
    for (auto& [what, save] : Saves()) {
      SCOPED_TRACE(what);
      EXPECT_FALSE(save()) << "the save failed with room left";
      std::set<std::string> names;
      for (const auto& file : Contents(dir_)) names.insert(file.first);
      for (const auto& file : before) EXPECT_EQ(names.erase(file.first), 1u) << file.first << " is gone";
      EXPECT_TRUE(names.empty()) << "left behind: " << *names.begin();
    }
  }

  cwtest::TGifHooks gifHooks_;  // the GIF coder, as the program installs it
  fs::path point_, dir_;
  TTable table_;
};

TEST_F(FullFileSystem, SavesWithRoomLeftSucceed) { SaveWithRoomLeft(); }

TEST_F(FullFileSystem, SavesWithNoSpaceLeftFailAndKeepTheOldFiles) { SaveOnFullFileSystem(false); }

TEST_F(FullFileSystem, SavesWithNoFreeInodeFailAndKeepTheOldFiles) { SaveOnFullFileSystem(true); }

}  // namespace
