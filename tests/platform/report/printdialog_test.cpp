// The report's print dialog: what a choice keeps, and a report's print
// making the copies and taking the orientation the dialog chose.
#include "platform/report/printdialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/controls/dialogs.h"
#include "platform/report/pdftest_support.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportctrls.h"
#include "support/testenv.h"

namespace {

TEST(PrintDialog, ChoicesStayWithinThePagesAndCopiesItOffers) {
  struct Case {
    int copies;
    TPrintRange range;
    int from, to;
    bool taken;
    int keptCopies, keptFrom, keptTo;
  } cases[] = {
      {2, prAllPages, 1, 5, true, 2, 1, 5},      {0, prAllPages, 1, 5, true, 1, 1, 5},
      {5000, prPageNums, 2, 3, true, 999, 2, 3}, {1, prPageNums, 0, 9, true, 1, 1, 5},
      {1, prPageNums, 4, 2, false, 7, 1, 1},     {1, prAllPages, 4, 2, true, 1, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.copies) + " " + std::to_string(c.from) + ".." + std::to_string(c.to));
    TPrintDialog dialog(nullptr);
    dialog.Copies = 7;
    dialog.MinPage = 1;
    dialog.MaxPage = 5;
    EXPECT_EQ(dialog.Choose(-1, c.copies, true, c.range, c.from, c.to), c.taken);
    EXPECT_EQ(dialog.Copies, c.keptCopies);
    EXPECT_EQ(dialog.FromPage, c.keptFrom);
    EXPECT_EQ(dialog.ToPage, c.keptTo);
    EXPECT_EQ(dialog.Landscape, c.taken);
  }
}

// A one-page report printed after its print dialog chose two landscape
// copies: two landscape pages; the page range chosen there limits the next
// print.
TEST(PrintDialog, TheReportPrintsWhatItsDialogChose) {
  cwtest::TempDir dir;
  const std::string pdf = dir.file("report.pdf");
  setenv("CW_PRINTER_PDF", pdf.c_str(), 1);
  TQuickRep report;
  report.Page.Columns = 1;
  auto* band = new TQRBand;
  band->SetParent(&report);
  band->SetHeight(300);
  auto* label = new TQRLabel;
  label->SetParent(band);
  label->SetCaption("卡片");
  report.Prepare();
  ASSERT_EQ(report.PageCount(), 1);

  TScriptedDialogs dialogs;
  dialogs.AnswerDialog([](TCommonDialog* d) {
    auto* dialog = dynamic_cast<TPrintDialog*>(d);
    EXPECT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->MaxPage, 1);
    return dialog && dialog->Choose(-1, 2, true, prAllPages, 1, 1, false);
  });
  ASSERT_TRUE(report.PrinterSetup());
  EXPECT_EQ(report.Page.Orientation, poLandscape);
  EXPECT_FALSE(report.PrinterSettings.Collate);
  EXPECT_EQ(report.Print(), 2);
  std::vector<QImage> pages = pdftest::RenderPdf(pdf, 10);
  ASSERT_EQ(pages.size(), 2u);
  for (const QImage& page : pages) EXPECT_GT(page.width(), page.height());
  int first = 0, last = 0;
  report.ProposedRange(first, last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 1);
  // Cancelled: the choice stays.
  EXPECT_FALSE(report.PrinterSetup());
  EXPECT_EQ(report.PrinterSettings.Copies, 2);
  unsetenv("CW_PRINTER_PDF");
}

}  // namespace
