// Memo column files: the keys with a separator, the older joined keys,
// cells that must survive ("0", blanks, quotes, Chinese, long texts), the
// 3000-row limit, and the file's bytes.
#include "records/memocolumns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QString>

#include "platform/db/dbtest_support.h"
#include "platform/runtime/gbk.h"
#include "support/testenv.h"

namespace {

// Old-form file bytes: "[Section1]" and the given key=value lines, in GBK.
std::string OldFile(const std::vector<std::string>& lines) {
  std::string text = "[Section1]\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return Utf8ToGbk(text);
}

TMemoColumns Rows(const std::vector<std::vector<std::string>>& byColumn) {
  TMemoColumns columns;
  for (size_t c = 0; c < byColumn.size(); ++c) columns[c] = byColumn[c];
  return columns;
}

// 3000 rows of 13 columns with Chinese, empty cells, "0", blanks around
// texts, quotes and long texts.
TMemoColumns BulkColumns() {
  TMemoColumns columns;
  const std::string names[] = {"张三", "李四", "王小红", "欧阳修文", "Li Lei"};
  for (int r = 0; r < kMemoRows; ++r)
    for (int c = 0; c < kMemoColumns; ++c) {
      std::string cell;
      switch ((r + c) % 8) {
        case 0: cell = names[r % 5] + std::to_string(r); break;
        case 1: cell = ""; break;
        case 2: cell = "0"; break;
        case 3: cell = "  前后有空格 "; break;
        case 4: cell = "\"引号\""; break;
        case 5: cell = std::string(40, 'x') + "很长的地址：北京市海淀区中关村大街" + std::to_string(r * c); break;
        case 6: cell = "a=b;[c]"; break;
        default: cell = std::to_string(r * 13 + c); break;
      }
      columns[size_t(c)].push_back(cell);
    }
  return columns;
}

TEST(MemoColumns, BulkFileRoundTripsEveryCellInOnePass) {
  cwtest::TempDir dir;
  const std::string path = dir.file("bulk.mem");
  const TMemoColumns columns = BulkColumns();
  WriteMemoColumnFile(path, columns, kMemoRows);
  const TMemoColumns back = ReadMemoColumnFile(path);
  for (int c = 0; c < kMemoColumns; ++c) {
    SCOPED_TRACE(c);
    ASSERT_EQ(back[size_t(c)].size(), size_t(kMemoRows));
    EXPECT_EQ(back[size_t(c)], columns[size_t(c)]);
  }

  // On disk: GBK text, CR LF lines, the separator in every key, empty cells
  // as the blank marker; column 1 row 10 and column 11 row 0 are two keys.
  const std::string bytes = dbtest::ReadFile(path);
  EXPECT_EQ(bytes.rfind("[Section1]\r\n", 0), 0u);
  EXPECT_NE(bytes.find(Utf8ToGbk("MemoData0_0=张三0\r\n")), std::string::npos);
  EXPECT_NE(bytes.find("MemoData1_10="), std::string::npos);
  EXPECT_NE(bytes.find("MemoData11_0="), std::string::npos);
  EXPECT_NE(bytes.find(Utf8ToGbk("MemoData1_0=I空白I\r\n")), std::string::npos);
  EXPECT_NE(bytes.find("MemoData2_0=0\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("\xE5\xBC\xA0"), std::string::npos);  // no UTF-8 of 张
}

TEST(MemoColumns, OlderJoinedKeysAreReadAsTheyWereWritten) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::vector<std::string>> expected;  // by column
  } cases[] = {
      {"the blank marker comes back empty and does not end the rows",
       {"MemoData00=甲", "MemoData01=I空白I", "MemoData02=丙", "MemoData10=1", "MemoData11=2", "MemoData12=3"},
       {{"甲", "", "丙"}, {"1", "2", "3"}}},
      {"a missing column-0 cell ends every column",
       {"MemoData00=甲", "MemoData10=1", "MemoData11=2", "MemoData12=3"},
       {{"甲"}, {"1"}}},
      {"a zero in column 0 ends the rows", {"MemoData00=甲", "MemoData01=0", "MemoData02=丙"}, {{"甲"}, {""}}},
      {"a shorter column gives empty cells",
       {"MemoData00=甲", "MemoData01=乙", "MemoData02=丙", "MemoData20=x"},
       {{"甲", "乙", "丙"}, {"", "", ""}, {"x", "", ""}}},
      {"names ignore case, values lose blanks and one pair of quotes",
       {"memodata00 =  \" 甲 \"  ", "MEMODATA01=乙"},
       {{" 甲 ", "乙"}}},
      {"column 11 row 0 and column 1 row 10 share their key",
       [] {
         std::vector<std::string> lines;
         for (int r = 0; r <= 10; ++r) lines.push_back("MemoData0" + std::to_string(r) + "=r" + std::to_string(r));
         for (int r = 0; r < 10; ++r) lines.push_back("MemoData1" + std::to_string(r) + "=b" + std::to_string(r));
         lines.push_back("MemoData110=eleven");
         return lines;
       }(),
       {}},
      {"no section, no cells", {}, {{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TMemoColumns got = ParseMemoColumns(OldFile(c.lines));
    if (std::string(c.what).find("share") != std::string::npos) {
      ASSERT_EQ(got[0].size(), 11u);
      EXPECT_EQ(got[1][10], "eleven");
      EXPECT_EQ(got[11][0], "eleven");
      continue;
    }
    for (int col = 0; col < kMemoColumns; ++col) {
      const size_t rows = c.expected[0].size();
      std::vector<std::string> want = size_t(col) < c.expected.size() ? c.expected[size_t(col)]
                                                                       : std::vector<std::string>(rows);
      EXPECT_EQ(got[size_t(col)], want) << "column " << col;
    }
  }
}

TEST(MemoColumns, ReadingTakesOnlyTheFirstSectionAndKeysInRange) {
  const std::string text =
      "; a note\n[Other]\nMemoData0_0=elsewhere\n[ section1 ]\nMemoData0_0=甲\nMemoData0_0=second\n"
      "MemoData0_2=丙\nMemoData13_0=out\nMemoData0_x=bad\nMemoData00001_0=bad\nnot a key\n"
      "[Section1]\nMemoData0_5=later section\n";
  const TMemoFile file = ParseMemoFile(Utf8ToGbk(text));
  const TMemoColumns& got = file.Columns;
  // Rows run to the highest row found; missing cells are empty, and named.
  EXPECT_EQ(got[0], (std::vector<std::string>{"甲", "", "丙"}));
  EXPECT_EQ(got[12], (std::vector<std::string>{"", "", ""}));
  ASSERT_EQ(file.Missing.size(), size_t(3 * kMemoColumns - 2));
  EXPECT_EQ(file.Missing[0], (std::pair<int, int>{0, 1}));
}

// Which encoding a file is read in, and the files refused with the reason
// named: GBK whose bytes happen to be valid UTF-8 stays GBK; an editor's
// UTF-8 (with or without its mark) and UTF-16 with its mark are read as
// such; bytes neither GBK nor UTF-8, UTF-16 without its mark, more keys
// than any such file holds (read in a moment, not seconds) and a line
// count below the lines held are named, nothing read.
TEST(MemoColumns, EachFileIsReadInItsEncodingOrRefusedSayingWhy) {
  const std::string text = "[Section1]\r\nMemoData0_0=郑英\r\nMemoData1_0=女\r\nLineCount=1\r\n";
  const auto utf16 = [](const std::string& utf8, bool big) {
    const std::u16string wide = QString::fromStdString(utf8).toStdU16String();
    std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : wide) {
      const char hi = char(u >> 8), lo = char(u & 0xFF);
      out += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::string fault;  // empty: read as 郑英 / 女
  } cases[] = {
      {"GBK whose bytes are valid UTF-8", Utf8ToGbk(text), ""},
      {"UTF-8 without its mark", text, ""},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + text, ""},
      {"UTF-16 little-endian with its mark", utf16(text, false), ""},
      {"UTF-16 big-endian with its mark", utf16(text, true), ""},
      {"UTF-16 without its mark", utf16(text, false).substr(2), "文件第1行有空字节（0），不是文本（可能是没有字节顺序标记的 UTF-16 文件）"},
      {"bytes neither GBK nor UTF-8", "[Section1]\r\nMemoData0_0=ok\r\nMemoData0_1=\x81\r\n", "文件第3行有既不是 GBK 也不是 UTF-8 的字节"},
      {"a mark for UTF-8 over GBK bytes", "\xEF\xBB\xBF" + Utf8ToGbk("[Section1]\r\nMemoData0_0=张三\r\n"),
       "文件第2行有不是 UTF-8 的字节（文件开头标明是 UTF-8）"},
      {"more keys than any memo column file holds", [] {
         std::string many = "[Section1]\r\n";
         for (int k = 0; k <= (2 * kMemoColumns + 1) * kMemoRows + 64; ++k) many += "K" + std::to_string(k) + "=1\r\n";
         return many;
       }(),
       "文件的 [Section1] 有超过 81064 个键，不是备注列文件"},
      {"a line count below the lines held", text + "MemoData0_1=李四\r\n", "文件的 LineCount 是 1，却有第 2 行的数据（文件被改过）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TMemoFile file = ParseMemoFile(c.bytes);
    EXPECT_EQ(file.Fault, c.fault);
    if (!c.fault.empty()) {
      EXPECT_TRUE(file.Columns[0].empty());
      continue;
    }
    EXPECT_EQ(file.Columns[0], (std::vector<std::string>{"郑英"}));
    EXPECT_EQ(file.Columns[1], (std::vector<std::string>{"女"}));
  }
  // The GBK bytes of 郑英/女 are valid UTF-8: the case above is real.
  EXPECT_EQ(GbkToUtf8(Utf8ToGbk("郑英/女")), "郑英/女");
  const std::string gbk = Utf8ToGbk("郑英/女");
  EXPECT_EQ(QString::fromUtf8(gbk.data(), qsizetype(gbk.size())).toStdString(), "֣Ӣ/Ů");
}

// Files the build before read are read as it did: a euro sign, which this
// program's own 保存 writes as the code page's 0x80, and NUL bytes a writer
// padded the file's end with; a NUL inside a cell (which no field can
// store) is dropped. Whatever is read, 另存为 writes in a form 打开 reads back.
TEST(MemoColumns, AEuroSignAndNulBytesAreReadAsBeforeAndSavedAsRead) {
  const std::string text = "[Section1]\r\nMemoData0_0=郑英\r\nMemoData1_0=价€5\r\nLineCount=1\r\n";
  ASSERT_NE(Utf8ToGbk(text).find('\x80'), std::string::npos);
  std::string utf16 = "\xFF\xFE";
  for (char16_t u : QString::fromStdString(text).toStdU16String()) utf16 += std::string{char(u & 0xFF), char(u >> 8)};
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a euro sign as 0x80", Utf8ToGbk(text)},
      {"a NUL tail after GBK", Utf8ToGbk(text) + std::string(16, '\0')},
      {"a NUL tail after UTF-8 with its mark", "\xEF\xBB\xBF" + text + std::string(3, '\0')},
      {"a NUL tail after UTF-16 with its mark", utf16 + std::string(4, '\0')},
      {"a NUL inside a cell, UTF-8 with its mark",
       "\xEF\xBB\xBF[Section1]\r\nMemoData0_0=郑" + std::string(1, '\0') + "英\r\nMemoData1_0=价€5\r\nLineCount=1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TMemoFile file = ParseMemoFile(c.bytes);
    EXPECT_EQ(file.Fault, "");
    EXPECT_EQ(file.Columns[0], (std::vector<std::string>{"郑英"}));
    EXPECT_EQ(file.Columns[1], (std::vector<std::string>{"价€5"}));
    const TMemoFile saved = ParseMemoFile(FormatMemoFile(file.Columns, 1, file.Origin));
    EXPECT_EQ(saved.Fault, "");
    EXPECT_EQ(saved.Columns, file.Columns);
  }
}

TEST(MemoColumns, WritingKeepsToTheRowLimitAndReplacesTheFile) {
  cwtest::TempDir dir;
  const std::string path = dir.file("long.mem");
  TMemoColumns columns;
  for (int r = 0; r < kMemoRows + 500; ++r) columns[0].push_back("行" + std::to_string(r));
  columns[5] = {"only", "two"};
  WriteMemoColumnFile(path, columns, kMemoRows + 500);
  TMemoColumns back = ReadMemoColumnFile(path);
  ASSERT_EQ(back[0].size(), size_t(kMemoRows));
  EXPECT_EQ(back[0].back(), "行2999");
  EXPECT_EQ(back[5][1], "two");
  EXPECT_EQ(back[5][2], "");

  // A shorter save leaves no rows of the longer one behind.
  WriteMemoColumnFile(path, Rows({{"一", "二"}}), 2);
  back = ReadMemoColumnFile(path);
  EXPECT_EQ(back[0], (std::vector<std::string>{"一", "二"}));
  EXPECT_EQ(back[5], (std::vector<std::string>{"", ""}));

  // Nothing in column 0: no keys, nothing read back.
  WriteMemoColumnFile(path, Rows({{}, {"ignored"}}), 0);
  EXPECT_EQ(dbtest::ReadFile(path), "[Section1]\r\n");
  EXPECT_TRUE(ReadMemoColumnFile(path)[1].empty());
  EXPECT_TRUE(ReadMemoColumnFile(dir.file("missing.mem"))[0].empty());
  EXPECT_THROW(WriteMemoColumnFile(dir.file("no/such/folder.mem"), columns, 1), EFCreateError);
}

// A file larger than any 13 columns of lines is refused before it is read
// whole, and columns that would make one are not written.
TEST(MemoColumns, FilesLargerThanAnyColumnsAreRefused) {
  cwtest::TempDir dir;
  const std::string huge = dir.file("huge.mem");
  std::ofstream(huge).put('[');
  std::filesystem::resize_file(huge, uintmax_t(kMaxMemoFileBytes) + 1);
  EXPECT_THROW(ReadMemoColumnFile(huge), EFOpenError);

  const std::string path = dir.file("kept.mem");
  WriteMemoColumnFile(path, Rows({{"一"}}), 1);
  const std::string before = dbtest::ReadFile(path);
  TMemoColumns wide;
  wide[0].assign(2, std::string(size_t(kMaxMemoFileBytes / 2), 'x'));
  EXPECT_THROW(WriteMemoColumnFile(path, wide, 2), EFCreateError);
  EXPECT_EQ(dbtest::ReadFile(path), before);
}

// What the lines came from goes through the file under keys the cells'
// readers skip; a file an editor saved as UTF-8 (with or without its byte
// order mark) reads as the GBK one; a saved line or column without its keys
// is named, not read as empty; a file of more lines than a column holds
// says how many it has.
TEST(MemoColumns, AFileKeepsWhereItsLinesCameFrom) {
  TMemoColumns columns = Rows({{"张三", "李四", "新生"}, {"", "男"}, {" ", "\"引号\""}});
  TExportedLines origin{"/data/学生/data.DBF", 7, {}};
  origin.Lines.push_back({3, {"张三", " ", " "}});
  origin.Lines.push_back({5, {"李四", "I空白I", "  两边  "}});
  const std::string gbk = FormatMemoFile(columns, 3, origin);
  EXPECT_NE(gbk.find("LineCount=3\r\n"), std::string::npos);
  EXPECT_NE(gbk.find("FromRec_1=5\r\n"), std::string::npos);
  EXPECT_EQ(gbk.find("FromRec_2"), std::string::npos);  // line 3 came from nothing

  // The cells as the older readers take them: the new keys are no cells.
  EXPECT_EQ(ParseMemoColumns(gbk), ParseMemoColumns(FormatMemoColumns(columns, 3)));
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"GBK", gbk}, {"UTF-8", GbkToUtf8(gbk)}, {"UTF-8 with its mark", "\xEF\xBB\xBF" + GbkToUtf8(gbk)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TMemoFile file = ParseMemoFile(c.bytes);
    EXPECT_TRUE(file.Missing.empty());
    EXPECT_EQ(file.FileLines, 3);
    EXPECT_EQ(file.Columns[0], (std::vector<std::string>{"张三", "李四", "新生"}));
    EXPECT_EQ(file.Columns[2], (std::vector<std::string>{" ", "\"引号\"", ""}));
    EXPECT_EQ(file.Origin.Table, origin.Table);
    EXPECT_EQ(file.Origin.PhysicalCount, 7);
    ASSERT_EQ(file.Origin.Lines.size(), 2u);
    EXPECT_EQ(file.Origin.Lines[1].RecNo, 5);
    // The marker is an empty cell: a text that is the marker reads empty.
    EXPECT_EQ(file.Origin.Lines[1].Cells, (TLineCells{"李四", "", "  两边  "}));
    EXPECT_EQ(file.Origin.Lines[0].Cells[12], "");
  }

  // Keys removed: a line's, a column's, a line's record number.
  const auto without = [&gbk](const std::string& part) {
    std::string out;
    for (size_t start = 0, end; start < gbk.size(); start = end + 2) {
      end = gbk.find("\r\n", start);
      const std::string line = gbk.substr(start, end - start);
      if (line.find(part) == std::string::npos) out += line + "\r\n";
    }
    return out;
  };
  EXPECT_EQ(ParseMemoFile(without("_1=")).Missing.size(), size_t(2 * kMemoColumns + 1));
  std::vector<std::pair<int, int>> column{{1, 0}, {1, 1}, {1, 2}};
  EXPECT_EQ(ParseMemoFile(without("MemoData1_")).Missing, column);
  EXPECT_EQ(ParseMemoFile(without("FromRec_0")).Missing, (std::vector<std::pair<int, int>>{{-1, 0}}));

  // More lines than a column holds: the first kMemoRows read, all counted.
  std::string text = "[Section1]\r\nMemoData0_4999=last\r\n";
  const TMemoFile big = ParseMemoFile(text);
  EXPECT_EQ(big.FileLines, 5000);
  EXPECT_EQ(big.Columns[0].size(), size_t(kMemoRows));
}

}  // namespace
