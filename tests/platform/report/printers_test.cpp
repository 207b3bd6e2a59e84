#include "platform/report/printers.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pdftest_support.h"
#include "platform/dialogs/commdlg.h"
#include "platform/controls/dialogs.h"
#include "platform/graphics/gdi.h"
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
