#include "platform/report/printers.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdftest_support.h"
#include "platform/dialogs/commdlg.h"
#include "platform/controls/dialogs.h"
#include "platform/graphics/gdi.h"
#include "platform/report/qreportpage.h"
#include "platform/report/qreportspill.h"
#include "support/testenv.h"

namespace {

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("CW_PRINTER_PDF", dir.file("hook.pdf").c_str(), 1); }
  void TearDown() override { unsetenv("CW_PRINTER_PDF"); }
  cwtest::TempDir dir;
};

TEST_F(PrinterTest, ExistsAndPrintsIntoTheHookFile) {
  TPrinter* printer = Printer();
  ASSERT_NE(printer, nullptr);
  EXPECT_TRUE(printer->PrintsToFile());
  ASSERT_GE(printer->Printers()->Count(), 1);
  EXPECT_EQ(printer->Printers()->Get(printer->Printers()->Count() - 1), "PDF");

  printer->SetPaperSize(210, 297);
  printer->BeginDoc();
  EXPECT_TRUE(printer->Printing());
  EXPECT_EQ(printer->PageNumber(), 1);
  printer->Canvas()->Brush->Color = clBlack;
  printer->Canvas()->FillRect({300, 600, 600, 900});
  printer->NewPage();
  printer->EndDoc();
  EXPECT_FALSE(printer->Printing());

  auto pages = pdftest::RenderPdf(dir.file("hook.pdf"), 100);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NEAR(pdftest::PixelsToMm(pages[0].width(), 100), 210, 0.5);
  EXPECT_NEAR(pdftest::PixelsToMm(pages[0].height(), 100), 297, 0.5);
  // 300 pixels at 300 dpi: one inch from the left, two from the top.
  QRect r = pdftest::FirstDarkRect(pages[0]);
  EXPECT_NEAR(pdftest::PixelsToMm(r.left(), 100), 25.4, 0.5);
  EXPECT_NEAR(pdftest::PixelsToMm(r.top(), 100), 50.8, 0.5);
  EXPECT_NEAR(pdftest::PixelsToMm(r.width(), 100), 25.4, 0.5);
  EXPECT_TRUE(pdftest::FirstDarkRect(pages[1]).isEmpty());
}

TEST_F(PrinterTest, JpegsFromManyTemporaryFilesKeepTheirOwnBytesInThePdf) {
  // More files than the PDF's JPEG table numbers (the JPEGs past them are
  // read through their pictures), and pictures with no number of the
  // picture store's, each let go of before the next comes (at the same
  // address): each JPEG still shows its own colour.
  constexpr int kColumns = 20, kRows = 15, kBox = 100;
  std::vector<QColor> colours;
  TPrinter printer;
  printer.FileName = dir.file("files.pdf");
  printer.SetPaperSize(210, 297);
  printer.BeginDoc();
  for (int i = 0; i < kColumns * kRows; ++i) {
    const QColor colour((i * 37) % 256, (i * 101) % 256, 255 - (i * 13) % 256);
    colours.push_back(colour);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "JPG").write(image));
    auto file = std::make_shared<TQRSpillFile>(dir.path().string());
    file->Append(std::string(size_t(i) + 1, 'x'));  // something before it
    const int64_t at = file->Append(bytes.toStdString());
    auto picture = std::make_shared<TQRPicture>(file, at, uint32_t(bytes.size()), 8, 8, 3);
    const QRectF box((i % kColumns) * kBox, (i / kColumns) * kBox, kBox, kBox);
    printer.DrawJpeg(box, picture);
  }
  printer.EndDoc();

  std::ifstream in(dir.file("files.pdf"), std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int jpegs = 0;
  for (size_t at = pdf.find("/DCTDecode"); at != std::string::npos; at = pdf.find("/DCTDecode", at + 1)) ++jpegs;
  EXPECT_EQ(jpegs, kColumns * kRows);
  const std::vector<QImage> pages = pdftest::RenderPdf(dir.file("files.pdf"), 30);
  ASSERT_EQ(pages.size(), 1u);
  for (int i = 0; i < kColumns * kRows; ++i) {
    // The middle of box i: 100 pixels at 300 dpi are 10 at 30.
    const QColor shown = pages[0].pixelColor((i % kColumns) * 10 + 5, (i / kColumns) * 10 + 5);
    EXPECT_NEAR(shown.red(), colours[size_t(i)].red(), 12) << "JPEG " << i;
    EXPECT_NEAR(shown.green(), colours[size_t(i)].green(), 12) << "JPEG " << i;
    EXPECT_NEAR(shown.blue(), colours[size_t(i)].blue(), 12) << "JPEG " << i;
  }
}

TEST_F(PrinterTest, DeviceCapsDescribeThePage) {
  TPrinter printer;
  printer.FileName = dir.file("caps.pdf");
  printer.Orientation = poLandscape;
  printer.SetPaperSize(210, 297);
  printer.BeginDoc();
  HDC dc = printer.Handle();
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), printer.Resolution());
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), printer.PageWidth());
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), printer.PageHeight());
  EXPECT_GT(printer.PageWidth(), printer.PageHeight());
  EXPECT_NEAR(GetDeviceCaps(dc, HORZSIZE), 297, 1);
  printer.EndDoc();
  EXPECT_TRUE(std::filesystem::exists(dir.file("caps.pdf")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("hook.pdf")));
}

// A paper of the user's a fraction of a millimetre off a standard one
// (160 x 230) is the page's size as given, never that paper's: to the
// whole point a PDF page keeps.
TEST_F(PrinterTest, APaperOfTheUsersKeepsItsHundredths) {
  TPrinter printer;
  printer.FileName = dir.file("own.pdf");
  printer.SetPaperSize(160.25, 230.75);
  printer.BeginDoc();
  const double point = printer.Resolution() / 72.0;
  EXPECT_NEAR(printer.PageWidth(), 160.25 / 25.4 * printer.Resolution(), point);
  EXPECT_NEAR(printer.PageHeight(), 230.75 / 25.4 * printer.Resolution(), point);
  printer.EndDoc();
  QProcess info;
  info.start("pdfinfo", {QString::fromStdString(dir.file("own.pdf"))});
  info.waitForFinished(-1);
  const QString text = QString::fromUtf8(info.readAllStandardOutput());
  const QStringList words = text.mid(text.indexOf("Page size:") + 10).simplified().split(' ');
  ASSERT_GE(words.size(), 3);
  EXPECT_NEAR(words[0].toDouble() * 25.4 / 72, 160.25, 0.36);
  EXPECT_NEAR(words[2].toDouble() * 25.4 / 72, 230.75, 0.36);
}

TEST_F(PrinterTest, MisuseAndUnwritableOutputRaise) {
  TPrinter printer;
  EXPECT_THROW(printer.NewPage(), EPrinter);
  EXPECT_THROW(printer.EndDoc(), EPrinter);
  EXPECT_THROW(printer.SetPaperSize(0, 297), EPrinter);

  printer.FileName = dir.file("no/such/folder/out.pdf");
  EXPECT_THROW(printer.BeginDoc(), EPrinter);
  EXPECT_FALSE(printer.Printing());

  printer.FileName = dir.file("twice.pdf");
  printer.BeginDoc();
  EXPECT_THROW(printer.BeginDoc(), EPrinter);
  EXPECT_THROW(printer.SetPrinterIndex(0), EPrinter);
  printer.Abort();
  EXPECT_TRUE(printer.Aborted());
  EXPECT_FALSE(printer.Printing());
}

// A file the print cannot go into is said before anything is drawn: the
// message names the file, its folder and the cause.
TEST_F(PrinterTest, AnOutputFolderItCannotWriteInIsNamedWithTheCause) {
  std::ofstream(dir.file("plain")) << "not a folder";
  std::filesystem::create_directories(dir.file("locked"));
  std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_exec);
  const struct {
    const char* folder;
    const char* cause;
  } cases[] = {{"missing", "没有那个文件或目录"}, {"plain", "不是目录"}, {"locked", "权限不够"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // The system's administrator writes in any folder of the disk.
    if (std::string(c.folder) == "locked" && ::geteuid() == 0) continue;
    TPrinter printer;
    printer.FileName = dir.file(std::string(c.folder) + "/cards.pdf");
    try {
      printer.BeginDoc();
      ADD_FAILURE() << "began";
    } catch (const EPrinter& e) {
      EXPECT_NE(e.Message.find("“" + printer.FileName + "”"), std::string::npos) << e.Message;
      EXPECT_NE(e.Message.find("“" + dir.file(c.folder) + "”"), std::string::npos) << e.Message;
      EXPECT_NE(e.Message.find(c.cause), std::string::npos) << e.Message;
    }
    EXPECT_FALSE(printer.Printing());
  }
  std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::owner_all);
}

// With no printer and no test hook, a print into a PDF file asks for the
// file as a print-to-file printer does: a save dialog through the dialog
// service proposing the document's name in the home folder, later in the
// folder chosen last; the file lands where the user said and the printer
// tells where; a cancelled dialog prints nothing, silently.
class PrintToAskedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("CW_PRINTER_PDF");
    printer.SetPrinterIndex(printer.Printers()->Count() - 1);  // the PDF file
    printer.OnFileWritten = [this](const std::string& file) { written.push_back(file); };
  }
  // Prints one page with a black box; false when the print was called off.
  bool PrintOnePage() {
    try {
      printer.BeginDoc();
    } catch (const EAbort&) {
      return false;
    }
    printer.Canvas()->Brush->Color = clBlack;
    printer.Canvas()->FillRect({300, 600, 600, 900});
    printer.EndDoc();
    return true;
  }
  // The next save dialog: what it proposed is kept, then the user types a
  // name and presses OK, or presses Cancel.
  void Answer(const std::string& typed) {
    dialogs.AnswerDialog([this, typed](TCommonDialog* dialog) {
      auto* save = dynamic_cast<TSaveDialog*>(dialog);
      if (!save) return false;
      proposed.push_back({save->DialogCaption(), save->FileName, save->StartFolder()});
      return save->ChooseFiles({typed});
    });
  }
  void Cancel() {
    dialogs.AnswerDialog([this](TCommonDialog* dialog) {
      proposed.push_back({dialog->DialogCaption(), static_cast<TSaveDialog*>(dialog)->FileName,
                          static_cast<TSaveDialog*>(dialog)->StartFolder()});
      return false;
    });
  }

  struct Proposal {
    std::string Caption, Name, Folder;
    bool operator==(const Proposal&) const = default;
  };
  cwtest::TempDir dir;
  TScriptedDialogs dialogs;
  TPrinter printer;
  std::vector<Proposal> proposed;
  std::vector<std::string> written;
};

TEST_F(PrintToAskedFile, AsksForTheFileAndPrintsWhereTheUserSaid) {
  ASSERT_TRUE(printer.PrintsToFile());
  const std::string home = QDir::homePath().toStdString();
  const std::string before = GetCurrentDir();
  printer.Title = "名片";
  Answer(dir.file("第一批"));  // the extension is added
  ASSERT_TRUE(PrintOnePage());
  printer.ProposedFileName = [] { return "员工卡"; };
  Cancel();
  EXPECT_FALSE(PrintOnePage());
  EXPECT_FALSE(printer.Printing());
  Answer("第二批.pdf");  // typed in the folder the dialog shows
  ASSERT_TRUE(PrintOnePage());
  EXPECT_EQ(proposed, (std::vector<Proposal>{{"打印到文件", "名片.pdf", home},
                                             {"打印到文件", "员工卡.pdf", dir.path().string()},
                                             {"打印到文件", "员工卡.pdf", dir.path().string()}}));
  EXPECT_EQ(written, (std::vector<std::string>{dir.file("第一批.pdf"), dir.file("第二批.pdf")}));
  for (const std::string& file : written) EXPECT_EQ(pdftest::RenderPdf(file, 30).size(), 1u) << file;
  EXPECT_EQ(GetCurrentDir(), before);
  EXPECT_EQ(dialogs.Pending(), 0u);

  // A file named by the caller is printed without a question.
  printer.FileName = dir.file("named.pdf");
  ASSERT_TRUE(PrintOnePage());
  EXPECT_EQ(proposed.size(), 3u);
  EXPECT_EQ(written.back(), dir.file("named.pdf"));
}

// Replacing a file is the user's choice, asked by the dialog.
TEST_F(PrintToAskedFile, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  const std::string file = dir.file("cards.pdf");
  std::ofstream(file) << "kept";
  Answer(file);
  dialogs.Answer(IDNO);
  EXPECT_FALSE(PrintOnePage());
  EXPECT_EQ(cwtest::FileContents(file), "kept");
  Answer(file);
  dialogs.Answer(IDYES);
  ASSERT_TRUE(PrintOnePage());
  EXPECT_EQ(pdftest::RenderPdf(file, 30).size(), 1u);
}

}  // namespace
