// PDF files written side by side joined into one document: numbers
// shifted only where they are references, pages in order, every table
// entry at its object, and damaged parts refused with the target kept.
#include "platform/report/pdfjoin.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

#include <filesystem>
#include <fstream>

#include "platform/report/pdfxref.h"
#include "support/testenv.h"
#include "support/childwait.h"

namespace {

// ShiftedPdfObject adds the offset (100 here) to N in an "N G obj" header and in each "N G R"
// reference, keeping G. Bare numbers, names ending in digits, literal and hex strings, and stream
// bytes stay as written.
TEST(PdfJoin, ShiftsObjectNumbersOnlyWhereTheyAreReferences) {
  struct Case {
    const char* what;
    QByteArray object, expected;
  };
  // In the strings case, escaped and nested balanced parentheses both stay inside the literal
  // string, so its look-alike references keep their numbers; "Rx" and "objects" are not the R and
  // obj keywords.
  const Case cases[] = {
      {"header and references", "7 0 obj\n<<\n/Parent 3 0 R\n/Kids [4 0 R 12 0 R]\n>>\nendobj\n",
       "107 0 obj\n<<\n/Parent 103 0 R\n/Kids [104 0 R 112 0 R]\n>>\nendobj\n"},
      {"names with digits and numbers that are no references",
       "5 0 obj\n<< /F7 9 0 R /Im3 4 0 R /MediaBox [0 0 595.000000 842.000000] /W [1 [500 0 0]] /N 3 >>\nendobj\n",
       "105 0 obj\n<< /F7 109 0 R /Im3 104 0 R /MediaBox [0 0 595.000000 842.000000] /W [1 [500 0 0]] /N 3 >>\nendobj\n"},
      {"a reference at the end of a line and one before a delimiter", "1 0 obj\n[2 0 R\n3 0 R]\nendobj",
       "101 0 obj\n[102 0 R\n103 0 R]\nendobj"},
      {"strings keep what looks like references",
       "1 0 obj\n<< /Title (Card 1 0 R \\(2 0 R\\) (3 0 R)) /Key <31203020> /Next 2 0 R >>\nendobj\n",
       "101 0 obj\n<< /Title (Card 1 0 R \\(2 0 R\\) (3 0 R)) /Key <31203020> /Next 102 0 R >>\nendobj\n"},
      {"stream data is copied as it is",
       "4 0 obj\n<<\n/Length 5 0 R\n>>\nstream\n1 0 R 2 0 obj (\nendstream\nendobj\n",
       "104 0 obj\n<<\n/Length 105 0 R\n>>\nstream\n1 0 R 2 0 obj (\nendstream\nendobj\n"},
      {"a reference with another generation", "2 0 obj\n[3 1 R]\nendobj\n", "102 0 obj\n[103 1 R]\nendobj\n"},
      {"a keyword starting like a reference", "2 0 obj\n[3 0 Rx 4 0 objects]\nendobj\n",
       "102 0 obj\n[3 0 Rx 4 0 objects]\nendobj\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShiftedPdfObject(c.object, 100), c.expected) << c.what;
}

// A document of `pages` pages, each saying "<name> page <n>" over a picture
// of its own colour and one picture all pages share.
void WriteDocument(const std::string& file, const QString& name, int pages, const QString& title) {
  // On A6 at 100 dpi, each page draws its own 10x10 image (red channel 40 * p) and the shared blue
  // one, so every page uses two images.
  QPdfWriter writer(QString::fromStdString(file));
  writer.setResolution(100);
  writer.setPageSize(QPageSize(QPageSize::A6));
  writer.setTitle(title);
  QImage shared(20, 20, QImage::Format_RGB32);
  shared.fill(qRgb(0, 0, 200));
  QPainter painter(&writer);
  for (int p = 1; p <= pages; ++p) {
    // newPage only between pages, so the document has exactly `pages` pages.
    if (p > 1) writer.newPage();
    QImage own(10, 10, QImage::Format_RGB32);
    own.fill(qRgb(40 * p, 100, 0));
    painter.drawImage(QRect(10, 40, 100, 100), own);
    painter.drawImage(QRect(150, 40, 40, 40), shared);
    painter.drawText(QPoint(10, 20), name + " page " + QString::number(p));
  }
}

struct ToolRun {
  QByteArray out, err;
};
// Waits for the tool to exit before reading both channels, so each holds the whole output.
ToolRun RunTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  cwtest::WaitForChild(process);
  return {process.readAllStandardOutput(), process.readAllStandardError()};
}

// Every entry of the file's table names the object written at its offset.
void ExpectTableMatchesObjects(const std::string& file) {
  QFile in(QString::fromStdString(file));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  TPdfXref xref;
  ASSERT_TRUE(ReadPdfXref(in, xref));
  // Each offset comes from the file's cross-reference table; the object found there must open with
  // its own number and generation 0, which 24 bytes are enough to show.
  for (const auto& [offset, number] : xref.objects) {
    in.seek(offset);
    EXPECT_TRUE(in.read(24).startsWith(QByteArray::number(number) + " 0 obj")) << number;
  }
}

TEST(PdfJoin, JoinsDocumentsWithTheirPagesInOrder) {
  cwtest::TempDir dir;
  const std::vector<std::pair<QString, int>> parts = {{"alpha", 3}, {"beta", 1}, {"gamma", 2}};
  std::vector<std::string> files;
  for (const auto& [name, pages] : parts) {
    files.push_back(dir.file(name.toStdString() + ".pdf"));
    WriteDocument(files.back(), name, pages, "title of " + name);
  }
  const std::string joined = dir.file("joined.pdf");
  ASSERT_TRUE(JoinPdfFiles(files, joined));
  ExpectTableMatchesObjects(joined);

  const ToolRun info = RunTool("pdfinfo", {QString::fromStdString(joined)});
  EXPECT_TRUE(info.err.isEmpty()) << info.err.toStdString();
  EXPECT_TRUE(info.out.contains("Pages:           6")) << info.out.toStdString();
  // The title expected is alpha's, the first part's.
  EXPECT_TRUE(info.out.contains("title of alpha")) << info.out.toStdString();
  const ToolRun text = RunTool("pdftotext", {"-layout", QString::fromStdString(joined), "-"});
  EXPECT_TRUE(text.err.isEmpty()) << text.err.toStdString();
  // pdftotext ends each page with a form feed, so splitting on it gives one piece per page plus
  // whatever follows the last.
  const QList<QByteArray> pages = text.out.split('\f');
  const char* expected[] = {"alpha page 1", "alpha page 2", "alpha page 3",
                            "beta page 1",  "gamma page 1", "gamma page 2"};
  ASSERT_GE(pages.size(), 6);
  for (int p = 0; p < 6; ++p) EXPECT_TRUE(pages[p].contains(expected[p])) << p << ": " << pages[p].toStdString();
  // Each page shows its own picture and the shared one.
  const ToolRun list = RunTool("pdfimages", {"-list", QString::fromStdString(joined)});
  // pdfimages -list prints two header lines, then one line per image drawn: 6 pages with 2 images
  // each give 12.
  EXPECT_EQ(list.out.count("\n") - 2, 12) << list.out.toStdString();
}

TEST(PdfJoin, DamagedPartsAreRefusedAndTheTargetKept) {
  cwtest::TempDir dir;
  const std::string good = dir.file("good.pdf"), target = dir.file("target.pdf");
  WriteDocument(good, "good", 2, "good");
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The target holds 14 known bytes, so any write to it shows.
  std::ofstream(target, std::ios::binary) << "what was there";

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string moved = bytes;  // object 4's table entry points a byte further
  // Cross-reference entries are 20 bytes each, and the free entry for object 0 opens the table, so
  // 4 * 20 bytes on is object 4's entry.
  const size_t entry = moved.find("0000000000 65535 f ") + 4 * 20;
  // Index 9 is the last of the ten offset digits; it is raised by one, or lowered from 9 so it
  // stays a digit, leaving the entry off its object.
  moved[entry + 9] = char(moved[entry + 9] == '9' ? '8' : moved[entry + 9] + 1);
  std::string huge = bytes;  // a table declaring more entries than the file holds
  // 7 is the length of the searched text, so count is where the table's entry count begins.
  const size_t count = huge.find("xref\n0 ") + 7;
  huge.replace(count, huge.find('\n', count) - count, "100000000");
  std::string noRoot = bytes;
  // The replacement has the same length, so every offset in the table stays right and only the
  // missing catalog key is at fault.
  noRoot.replace(noRoot.find("/Root"), 5, "/Roo ");
  // Each damaged file follows a good one, so the good part alone must not be enough to get the
  // target written.
  const Case cases[] = {
      {"cut short", bytes.substr(0, bytes.size() / 2)},
      {"no table", bytes.substr(0, bytes.find("xref"))},
      {"a table entry off its object", moved},
      {"no catalog", noRoot},
      {"a table longer than the file", huge},
      {"not a PDF", "hello"},
  };
  for (const Case& c : cases) {
    const std::string damaged = dir.file("damaged.pdf");
    // trunc makes each case's file hold only that case's bytes.
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_FALSE(JoinPdfFiles({good, damaged}, target)) << c.what;
    std::ifstream kept(target, std::ios::binary);
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()) ==
                "what was there")
        << c.what;
  }
  // A missing part and an empty list are refused too; the target still holds its 14 original
  // bytes.
  EXPECT_FALSE(JoinPdfFiles({good, dir.file("missing.pdf")}, target));
  EXPECT_FALSE(JoinPdfFiles({}, target));
  EXPECT_EQ(std::filesystem::file_size(target), 14u);
}

}  // namespace
