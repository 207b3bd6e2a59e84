/*
 * Tests the text, number, date, path and file helpers. Numbers are parsed strictly and raise
 * EConvertError with a Chinese message, while rounding raises EInvalidOp outside the int64 range.
 * File names accept both separators and come out with '/'. Existing folders and files are found
 * ignoring letter case, but the parts that do not exist keep the spelling as written. System error
 * texts are given in Chinese.
 */
#include "platform/runtime/sysutils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>

#include "support/testenv.h"

namespace {

// The default one-byte content is what FileSizeOf expects to be 1.
void Touch(const std::string& path, const std::string& content = "x") { std::ofstream(path) << content; }

}  // namespace

// Leading blanks and a sign are accepted, and hex is written with '$', 0x or 0X. The smallest int
// is written as -2147483647 - 1 because the literal 2147483648 is not an int.
TEST(SysUtils, StrToIntAcceptsDecimalAndHex) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"12", 12},          {"  -7", -7},       {"+5", 5},
               {"$1F", 31},         {"0x10", 16},       {"-0X10", -16},
               {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    EXPECT_EQ(StrToIntDef(c.text, 99), c.value) << c.text;
  }
}

TEST(SysUtils, StrToIntRejectsWhatIsNotAWholeNumber) {
  // A trailing blank is refused though a leading one is accepted. Neither "0x" nor "$" alone has
  // digits, 2147483648 overflows an int, and a decimal point is not a whole number.
  for (const char* text : {"", "abc", "12abc", "1 ", "0x", "$", "-", "2147483648", "99999999999999999999", "1.5"}) {
    EXPECT_THROW(StrToInt(text), EConvertError) << text;
    EXPECT_EQ(StrToIntDef(text, -3), -3) << text;
    // On failure TryStrToInt leaves its output at the 42 it held.
    int v = 42;
    EXPECT_FALSE(TryStrToInt(text, v)) << text;
    EXPECT_EQ(v, 42) << text;
  }
  try {
    StrToInt("abc");
    FAIL();
  } catch (const EConvertError& e) {
    // The message quotes the text it was given.
    EXPECT_EQ(e.Message, "'abc'不是有效的整数值");
  }
  try {
    StrToFloat("1.5x");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'1.5x'不是有效的浮点数值");
  }
}

// Halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and -2.5 gives -2. Any
// other fraction rounds to the nearest, so 2.5001 gives 3. 1e15 + 0.5 is stored exactly, so it too
// goes to the even 1e15.
TEST(SysUtils, RoundHalvesToEvenAndTruncGoesTowardZero) {
  struct Case {
    double in;
    int64_t round, trunc;
  } cases[] = {{0.5, 0, 0},  {1.5, 2, 1},   {2.5, 2, 2},   {-0.5, 0, 0}, {-1.5, -2, -1},
               {-2.5, -2, -2}, {2.4999, 2, 2}, {2.5001, 3, 2}, {-2.7, -3, -2}, {1e15 + 0.5, 1000000000000000, 1000000000000000}};
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.in), c.round) << c.in;
    EXPECT_EQ(Trunc(c.in), c.trunc) << c.in;
  }
  EXPECT_DOUBLE_EQ(Frac(-2.25), -0.25);
  // NaN, the infinities and ±1e19, which is beyond int64's roughly 9.22e18, raise EInvalidOp and
  // return no value.
  for (double bad : {double(NAN), double(INFINITY), 1e19, -1e19}) {
    EXPECT_THROW(Round(bad), EInvalidOp) << bad;
    EXPECT_THROW(Trunc(bad), EInvalidOp) << bad;
  }
}

TEST(SysUtils, DateIsTodaysLocalMidnight) {
  using namespace std::chrono;
  const TDateTime today = Date();
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  const sys_days day{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
  const sys_days origin{year{1899} / December / 30};
  // A TDateTime counts days from 1899-12-30, so today's local midnight is a whole number. For
  // example, 2000-01-01 gives 36526.
  EXPECT_EQ(today, static_cast<double>((day - origin).count()));
  EXPECT_EQ(static_cast<double>((sys_days{year{2000} / January / 1} - origin).count()), 36526.0);
}

TEST(SysUtils, FloatTextRoundTrips) {
  // Gives the shortest text that reads back to the same double, with an upper-case E, no '+' and
  // no leading zeros in the exponent.
  EXPECT_EQ(FloatToStr(1.5), "1.5");
  EXPECT_EQ(FloatToStr(100), "100");
  EXPECT_EQ(FloatToStr(0.1), "0.1");
  EXPECT_EQ(FloatToStr(1e20), "1E20");
  EXPECT_EQ(FloatToStr(-2.5e-7), "-2.5E-7");
  for (double v : {0.0, 1.5, -3.25, 123456.789, 1e-7, 6.02e23})
    EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(v)), v) << v;
  // Surrounding blanks are accepted, while a decimal comma, inf and nan are refused.
  EXPECT_DOUBLE_EQ(StrToFloat(" 2.5 "), 2.5);
  for (const char* bad : {"", "abc", "1,5", "inf", "nan", "1.5x"}) {
    double v = 7;
    EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
    EXPECT_EQ(v, 7) << bad;
  }
  EXPECT_THROW(StrToFloat("x"), EConvertError);
}

TEST(SysUtils, CopyAndPosCountFromOneAndNeverThrow) {
  // Positions start at 1. A start of 0 acts as 1, a count past the end is cut off, and a start
  // past the end or a negative count gives "".
  EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
  EXPECT_EQ(Copy("abcdef", 5, 100), "ef");
  EXPECT_EQ(Copy("abcdef", 7, 1), "");
  EXPECT_EQ(Copy("abcdef", 3, -1), "");
  EXPECT_EQ(Pos("cd", "abcdcd"), 3);
  EXPECT_EQ(Pos("x", "abc"), 0);
  // Pos counts from 1, with 0 meaning not found; an empty needle also gives 0.
  EXPECT_EQ(Pos("", "abc"), 0);
}

TEST(SysUtils, TextHelpers) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  // Only ASCII letters change case, and the Chinese bytes pass through untouched.
  EXPECT_EQ(UpperCase("abc中z"), "ABC中Z");
  EXPECT_EQ(LowerCase("ABC中Z"), "abc中z");
  EXPECT_EQ(CompareText("Mode", "MODE"), 0);
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  // Ignoring case, a text that is a prefix of another sorts first.
  EXPECT_GT(CompareText("abcd", "ABC"), 0);
  EXPECT_TRUE(SameText("Section1", "SECTION1"));
  EXPECT_EQ(StringReplaceAll("a.b.c", ".", "::"), "a::b::c");
  EXPECT_EQ(Format("%s-%03d", "id", 7), "id-007");
  // Format has no fixed length limit: 5000 characters come back whole.
  EXPECT_EQ(Format("%s", std::string(5000, 'z').c_str()).size(), 5000u);
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // The width is a minimum, and -1 is printed as a 32-bit value, giving eight F digits.
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToStr(-1234567890123), "-1234567890123");
}

TEST(SysUtils, FileNamePartsAcceptBothSeparators) {
  // A backslash is read as a separator and written back as '/'.
  EXPECT_EQ(ExtractFilePath("Mode\\data\\a.pmt"), "Mode/data/");
  EXPECT_EQ(ExtractFileDir("Mode\\data\\a.pmt"), "Mode/data");
  EXPECT_EQ(ExtractFileName("Mode\\data/a.pmt"), "a.pmt");
  // Only the last part of a name can hold the extension.
  EXPECT_EQ(ExtractFileExt("dir.x/name"), "");
  EXPECT_EQ(ExtractFileExt("a.b.JPG"), ".JPG");
  EXPECT_EQ(ChangeFileExt("dir.x/name", ".bmp"), "dir.x/name.bmp");
  EXPECT_EQ(ChangeFileExt("a/b.jpg", ".bmp"), "a/b.bmp");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a\\b"), "a/b/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a\\b\\"), "a/b");
  // "." and ".." are removed after backslashes become '/'.
  EXPECT_EQ(ExpandFileName("/x/./y/../z\\w"), "/x/z/w");
}

TEST(SysUtils, RelativePathsStartAtNoRootOrDrive) {
  const std::pair<const char*, bool> cases[] = {
      {"card.pmt", true},        {"Cards/staff.pmt", true}, {"../card.pmt", true}, {"", true},
      {"/home/a/card.pmt", false}, {"\\Mode\\a.pmt", false}, {"D:\\My Cards\\a.pmt", false}, {"d:a.pmt", false},
      {"1:card.pmt", true}};
  // A name is absolute when it starts with / or \, or with a letter and a colon. "d:a.pmt"
  // therefore counts as absolute, while "1:" is no drive and the empty name counts as relative.
  for (const auto& [name, relative] : cases) EXPECT_EQ(IsRelativePath(name), relative) << name;
}

// What a failed file operation tells the user reads in the program's
// language; numbers it has no text for keep the system's own.
TEST(SysUtils, SystemErrorTextsAreChinese) {
  EXPECT_EQ(SysErrorMessage(ENOENT), "没有那个文件或目录");
  EXPECT_EQ(SysErrorMessage(EACCES), "权限不够");
  EXPECT_EQ(SysErrorMessage(ENOSPC), "设备上没有空间");
  EXPECT_EQ(SysErrorMessage(EROFS), "只读文件系统");
  EXPECT_EQ(SysErrorMessage(EISDIR), "是一个目录");
  // A number with no Chinese text falls back to strerror's text.
  EXPECT_EQ(SysErrorMessage(EHOSTDOWN), std::strerror(EHOSTDOWN));
}

TEST(SysUtils, NativePathMatchesExistingNamesIgnoringCase) {
  cwtest::TempDir dir;
  std::string root = dir.path().string();
  ASSERT_TRUE(ForceDirectories(root + "\\Mode\\DATA"));
  Touch(root + "/Mode/DATA/data.DBF");

  // Each existing part is matched ignoring case and returned in its spelling on disk.
  EXPECT_EQ(NativePath(root + "\\Mode\\DATA\\data.DBF"), root + "/Mode/DATA/data.DBF");
  EXPECT_EQ(NativePath(root + "\\mode\\data\\DATA.dbf"), root + "/Mode/DATA/data.DBF");
  // Missing components stay as written, also below a missing folder.
  EXPECT_EQ(NativePath(root + "\\MODE\\new\\Sub\\x.ini"), root + "/Mode/new/Sub/x.ini");
  EXPECT_TRUE(FileExists(root + "\\MODE\\data\\data.dbf"));
  EXPECT_TRUE(DirectoryExists(root + "\\mode\\Data\\"));
  // A folder is no file and a file is no folder. FileSizeOf gives -1 for a missing name.
  EXPECT_FALSE(FileExists(root + "\\mode\\data"));
  EXPECT_FALSE(DirectoryExists(root + "\\mode\\data\\data.dbf"));
  EXPECT_EQ(FileSizeOf(root + "/MODE/data/DATA.DBF"), 1);
  EXPECT_EQ(FileSizeOf(root + "/nothing"), -1);

  // Creating resolves to the folder that is there in another case...
  EXPECT_FALSE(CreateDir(root + "/Mode/data"));
  // ...and where both spellings exist, the exact one wins.
  ASSERT_TRUE(std::filesystem::create_directory(root + "/Mode/data"));
  // Where both spellings exist, each name resolves to itself.
  EXPECT_EQ(NativePath(root + "/Mode/data"), root + "/Mode/data");
  EXPECT_EQ(NativePath(root + "/Mode/DATA"), root + "/Mode/DATA");
}

TEST(SysUtils, RelativeNamesResolveFromTheCurrentFolder) {
  cwtest::TempDir dir;
  std::string before = GetCurrentDir();
  ASSERT_TRUE(ForceDirectories(dir.file("Work/Mode")));
  // "work" finds the folder "Work".
  ASSERT_TRUE(SetCurrentDir(dir.file("work")));
  Touch("Mode/a.pmt");
  // A relative name stays relative after matching, while ExpandFileName below makes it absolute
  // from the current folder.
  EXPECT_EQ(NativePath("mode\\A.PMT"), "Mode/a.pmt");
  EXPECT_EQ(ExpandFileName("x\\..\\y"), dir.file("Work/y"));
  // The folder is put back before the last check; a missing folder makes SetCurrentDir return
  // false.
  ASSERT_TRUE(SetCurrentDir(before));
  EXPECT_FALSE(SetCurrentDir(dir.file("missing")));
}

TEST(SysUtils, ReadOnlyAttributeGuardsTheFile) {
  cwtest::TempDir dir;
  std::string name = dir.file("PMstart.ini");
  // A missing file gives -1 as its attributes.
  EXPECT_EQ(FileGetAttr(name), -1);
  Touch(name);
  EXPECT_EQ(FileGetAttr(name) & faReadOnly, 0);
  EXPECT_EQ(FileSetAttr(name, faReadOnly), 0);
  EXPECT_EQ(FileGetAttr(name) & faReadOnly, faReadOnly);
  // A read-only file is not deleted.
  EXPECT_FALSE(DeleteFile(name));
  EXPECT_EQ(FileSetAttr(name, 0), 0);
  EXPECT_EQ(FileGetAttr(name) & faReadOnly, 0);
  EXPECT_EQ(FileGetAttr(dir.path().string()) & faDirectory, faDirectory);
  // Setting attributes returns 0 on success and nonzero for a missing file.
  EXPECT_NE(FileSetAttr(dir.file("missing"), 0), 0);
  EXPECT_TRUE(DeleteFile(name));
  EXPECT_FALSE(DeleteFile(name));
}

TEST(SysUtils, RenameNeverReplacesAFile) {
  cwtest::TempDir dir;
  Touch(dir.file("a"), "A");
  Touch(dir.file("b"), "B");
  // RenameFile returns false when the target exists, and "b" keeps its contents.
  EXPECT_FALSE(RenameFile(dir.file("a"), dir.file("b")));
  // "A" finds "a" ignoring case.
  EXPECT_TRUE(RenameFile(dir.file("A"), dir.file("c")));
  EXPECT_TRUE(FileExists(dir.file("c")));
  EXPECT_FALSE(FileExists(dir.file("a")));
  // An empty name makes no folder; backslashes in the name below make nested folders.
  EXPECT_FALSE(ForceDirectories(""));
  EXPECT_TRUE(ForceDirectories(dir.file("x\\y\\z")));
  EXPECT_TRUE(DirectoryExists(dir.file("x/y/z")));
}
