/*
 * Tests a folder list, file list and filter combo wired together. The folder list sets the
 * process's current directory and passes its folder to the linked file list, which the filter
 * combo narrows by mask. The test builds a temporary tree, opens a folder by double-click,
 * switches filters, and checks that a missing folder throws without moving anything.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "control_log.h"
#include "platform/controls/filectrl.h"
#include "support/testenv.h"

namespace {

TEST(FolderFormTest, FolderListMovesTheCurrentFolderAndDrivesTheFileList) {
  cwtest::TempDir dir;
  std::filesystem::create_directories(dir.path() / "b" / "inner");
  std::filesystem::create_directories(dir.path() / "A");
  for (const char* name : {"x.JPG", "y.bmp", "z.txt"}) std::ofstream(dir.path() / "b" / name) << "1";
  // SetDirectory changes the process's current directory, so it is saved here and restored at the
  // end.
  std::string keep = GetCurrentDir();

  TDirectoryListBox folders(nullptr);
  TFileListBox files(nullptr);
  TFilterComboBox filter(nullptr);
  folders.FileList = &files;
  filter.FileList = &files;
  std::vector<std::string> changes;
  folders.OnChange = [&](TObject*) { changes.push_back(folders.GetDirectory()); };

  // The trailing slash is dropped: GetDirectory returns the path without it.
  folders.SetDirectory(dir.path().string() + "/");
  EXPECT_EQ(folders.GetDirectory(), dir.path().string());
  EXPECT_EQ(GetCurrentDir(), dir.path().string());
  int count = folders.GetItems()->Count();
  EXPECT_EQ(folders.GetItems()->Get(count - 2), "A");  // sub-folders follow the chain, sorted
  EXPECT_EQ(folders.GetItems()->Get(count - 1), "b");
  // Double-clicking a sub-folder opens it.
  folders.SetItemIndex(count - 1);
  folders.Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, XY(2, folders.ItemRect(count - 1).Top + 1));
  EXPECT_EQ(folders.GetDirectory(), (dir.path() / "b").string());
  // Folder b holds three files and the sub-folder inner, and the file list counts only the three
  // files.
  EXPECT_EQ(files.GetItems()->Count(), 3);

  // The first filter is chosen at once, and *.jpg matches x.JPG, so mask matching ignores case.
  filter.SetFilter("JPG|*.jpg|BMP|*.bmp");
  EXPECT_EQ(filter.GetText(), "JPG");
  EXPECT_EQ(files.GetItems()->Text(), "x.JPG\r\n");
  filter.Select(1);
  EXPECT_EQ(files.GetItems()->Text(), "y.bmp\r\n");
  filter.SetFilter("JPG|*.jpg|BMP|*.bmp");  // the same filter keeps the choice
  EXPECT_EQ(filter.GetText(), "BMP");
  files.SetItemIndex(0);
  EXPECT_EQ(files.GetFileName(), (dir.path() / "b" / "y.bmp").string());

  // A missing folder throws and leaves the directory at b.
  EXPECT_THROW(folders.SetDirectory((dir.path() / "missing").string()), EInOutError);
  EXPECT_EQ(folders.GetDirectory(), (dir.path() / "b").string());
  // Two changes: the first SetDirectory and the double-click into b. The failed call fires none.
  EXPECT_EQ(changes.size(), 2u);
  SetCurrentDir(keep);
}

}  // namespace
