// The print preview window through its buttons: paging, zooming, page
// setup, page-range printing into a PDF and pages saved as pictures.
#include "records/prev.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QInputDialog>
#include <QProcess>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "designer/cardprogram.h"
#include "platform/db/dbtables.h"
#include "platform/db/dbtest_support.h"
#include "platform/graphics/fonts.h"
#include "platform/report/pdftest_support.h"
#include "platform/report/printers.h"
#include "platform/runtime/kernel.h"
#include "platform/report/qreportctrls.h"
#include "platform/controls/qt_input.h"
#include "platform/controls/progress.h"
#include "platform/controls/stdctrls.h"
#include "records/dbpicsu.h"
#include "imaging/view/qrdbpix.h"
#include "imaging/view/qrpix.h"
#include "support/privatecups.h"
#include "support/control_input.h"
#include "support/realdialog.h"
#include "support/realquestion.h"
#include "support/childwait.h"

using cardtest::CardProgram;
namespace fs = std::filesystem;

namespace {

// A report of `records` cards, ten to an A4 page: each card a band of one
// inch, holding a black box 12.7 mm right of and 6.35 mm below the band's
// corner, 25.4 x 12.7 mm, and its record number as text.
class PreviewWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ScreenPixelsPerInch(), 96);
    TDbfTable::Create(program.Data("cards.DBF"), dbfLevel4, dbtest::CardColumns());
    table.SetDatabaseName(program.DataFolder().string());
    table.SetTableName("cards.DBF");
    table.Open();
    AddRecords(25);
    report = new TQuickRep(&holder);
    report->SetParent(&holder);
    report->DataSet = &table;
    auto* band = new TQRBand(&holder);
    band->SetParent(report);
    band->SetHeight(96);
    auto* box = new TQRLabel(&holder);
    box->SetParent(band);
    box->SetBounds(48, 24, 96, 48);
    box->SetColor(clBlack);
    auto* number = new TQRSysData(&holder);
    number->SetParent(band);
    number->SetBounds(200, 24, 100, 20);
    number->Data = qrsDetailNo;
    form = program.MakeKeptForm<TPrevForm>();
    form->OpenReport(report);
    program.dialogs.Records.clear();
  }

  void AddRecords(int count) {
    for (int i = 0; i < count; ++i) {
      table.Append();
      table.Post();
    }
  }

  static void Press(TToolButton* button) { WindowClick(button, {button->GetWidth() / 2, button->GetHeight() / 2}); }
  std::string Status() const { return form->StatusBar1->GetSimpleText(); }
  std::string PdfFile() const { return program.Home().File("print.pdf"); }

  // A page setup answer: `user` changes the dialog as the user would.
  void AnswerPageSetup(std::function<void(TPageSetupDialog*)> user, bool ok = true) {
    program.dialogs.AnswerDialog([user, ok](TCommonDialog* dialog) {
      user(static_cast<TPageSetupDialog*>(dialog));
      return ok;
    });
  }
  // The page setup as the program shows it: `user` acts on the real
  // dialog with keys and clicks.
  void FacePageSetup(std::function<void(QDialog*)> user) {
    program.dialogs.AnswerDialog([user](TCommonDialog* dialog) {
      QTimer::singleShot(0, [user] { cwtest::WhenDialogShows("PageSetup", user); });
      return dialog->RunPlatformDialog();
    });
  }
  static void ClickOk(QDialog* dialog) {
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }
  void AnswerSaveAs(const std::string& name, int filterIndex) {
    program.dialogs.AnswerDialog([name, filterIndex](TCommonDialog* dialog) {
      return static_cast<TSaveDialog*>(dialog)->ChooseFiles({name}, filterIndex);
    });
  }

  CardProgram program;
  TTable table;
  TForm holder{nullptr};
  TQuickRep* report = nullptr;
  TPrevForm* form = nullptr;
};

TEST_F(PreviewWindow, PagesThroughTheReportWithItsButtons) {
  EXPECT_EQ(form->GetCaption(), "预览");
  EXPECT_TRUE(form->GetVisible());
  EXPECT_EQ(form->QRPreview1->GetQRPrinter(), report->QRPrinter);
  EXPECT_EQ(Status(), "第1页共3页");
  struct Step {
    TToolButton* TPrevForm::*button;
    int page;
  } steps[] = {{&TPrevForm::ToolButton5, 2}, {&TPrevForm::ToolButton5, 3}, {&TPrevForm::ToolButton5, 3},
               {&TPrevForm::ToolButton4, 2}, {&TPrevForm::ToolButton3, 1}, {&TPrevForm::ToolButton4, 1},
               {&TPrevForm::ToolButton6, 3}, {&TPrevForm::ToolButton3, 1}};
  for (const Step& step : steps) {
    TToolButton* button = form->*step.button;
    SCOPED_TRACE(button->GetCaption());
    button->SetEnabled(true);  // a disabled button takes no click: press it anyway
    Press(button);
    EXPECT_EQ(form->QRPreview1->GetPageNumber(), step.page);
    EXPECT_EQ(Status(), "第" + std::to_string(step.page) + "页共3页");
    EXPECT_EQ(form->ToolButton3->GetEnabled(), step.page > 1);
    EXPECT_EQ(form->ToolButton4->GetEnabled(), step.page > 1);
    EXPECT_EQ(form->ToolButton5->GetEnabled(), step.page < 3);
    EXPECT_EQ(form->ToolButton6->GetEnabled(), step.page < 3);
  }
}

TEST_F(PreviewWindow, OnePageLeavesEveryPageButtonDisabled) {
  table.First();
  while (table.RecordCount() > 3) table.Delete();
  form->OpenReport(report);
  for (TToolButton* button : {form->ToolButton5, form->ToolButton6}) {
    button->SetEnabled(true);
    Press(button);
    EXPECT_EQ(Status(), "第1页共1页");
    for (TToolButton* any : {form->ToolButton3, form->ToolButton4, form->ToolButton5, form->ToolButton6})
      EXPECT_FALSE(any->GetEnabled()) << any->GetCaption();
  }
}

TEST_F(PreviewWindow, NewPagesShowAtFullSizeAndCloseDropsThem) {
  form->QRPreview1->SetZoom(40);
  form->ProgressBar1->SetPosition(0);
  report->Prepare();
  EXPECT_EQ(form->QRPreview1->GetZoom(), 100);
  EXPECT_EQ(form->ProgressBar1->GetPosition(), 100);
  Press(form->TBClose);
  EXPECT_FALSE(form->GetVisible());
  EXPECT_EQ(report->QRPrinter->PageCount(), 0);
}

// Pages prepared afresh are counted in the report's progress window; its
// 取消 stops them and the window closes with no pages.
TEST_F(PreviewWindow, FreshPagesAreCountedAndCancelClosesTheWindow) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "to the end");
    AddRecords(1);  // the pages shown no longer show the table
    std::vector<int> counts;
    SetProgressObserver([&](TProgressWindow& w) {
      EXPECT_EQ(w.Job, "准备打印页");
      EXPECT_EQ(w.Total(), table.RecordCount());
      counts.push_back(w.Done());
      if (cancel && !w.Stopped()) {
        QWidget* button = w.CancelButton->Widget();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
      }
    });
    form->OpenReport(report);
    SetProgressObserver({});
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(form->GetVisible(), !cancel);
    if (cancel) {
      EXPECT_EQ(report->QRPrinter->PageCount(), 0);
      EXPECT_LT(counts.back(), table.RecordCount());
    } else {
      EXPECT_EQ(counts.back(), table.RecordCount());
      EXPECT_EQ(report->QRPrinter->PageCount(), 3);
      EXPECT_EQ(Status(), "第1页共3页");
    }
  }
}

// Escape in the window does what 关闭 does.
TEST_F(PreviewWindow, EscapeClosesItAsItsCloseButtonDoes) {
  report->Prepare();
  ASSERT_GT(report->QRPrinter->PageCount(), 0);
  form->Show();
  QTest::keyClick(form->QRPreview1->Widget(), Qt::Key_Escape);
  EXPECT_FALSE(form->GetVisible());
  EXPECT_EQ(report->QRPrinter->PageCount(), 0);
}

TEST_F(PreviewWindow, ZoomsInFivesBetweenFiveAndTwoHundred) {
  TQRPreview* preview = form->QRPreview1;
  ASSERT_EQ(preview->GetZoom(), 100);
  for (int i = 0; i < 20; ++i) Press(form->ToolButton12);
  EXPECT_EQ(preview->GetZoom(), 200);
  Press(form->ToolButton12);
  EXPECT_EQ(preview->GetZoom(), 200);
  Press(form->ToolButton7);
  EXPECT_EQ(preview->GetZoom(), 100);
  for (int i = 0; i < 19; ++i) Press(form->ToolButton13);
  EXPECT_EQ(preview->GetZoom(), 5);
  Press(form->ToolButton13);
  EXPECT_EQ(preview->GetZoom(), 5);

  // The fitting zooms are the preview control's.
  Press(form->ToolButton8);
  const int fit = preview->GetZoom();
  preview->ZoomToFit();
  EXPECT_EQ(preview->GetZoom(), fit);
  Press(form->ToolButton9);
  const int width = preview->GetZoom();
  preview->ZoomToWidth();
  EXPECT_EQ(preview->GetZoom(), width);
  EXPECT_GT(width, fit);
}

TEST_F(PreviewWindow, PrintsAPageRangeIntoThePdfAtItsPlace) {
  program.dialogs.AnswerInput("2");
  program.dialogs.AnswerInput(" 3 ");
  Press(form->BPrint);
  ASSERT_EQ(program.dialogs.Records.size(), 2u);
  EXPECT_EQ(program.dialogs.Records[0].Caption, "打印范围设置    ");
  EXPECT_EQ(program.dialogs.Records[0].Text, "请输入起始页码           ");
  EXPECT_EQ(program.dialogs.Records[1].Text, "请输入结束页码           ");
  const int dpi = 150;
  std::vector<QImage> pages = pdftest::RenderPdf(PdfFile(), dpi);
  ASSERT_EQ(pages.size(), 2u);
  // Page 2 starts with card 11 at the top margin: its box at 10 + 12.7 mm
  // across and 10 + 6.35 mm down.
  const QRect box = pdftest::FirstDarkRect(pages[0]);
  EXPECT_NEAR(pdftest::PixelsToMm(box.left(), dpi), 22.7, 0.3);
  EXPECT_NEAR(pdftest::PixelsToMm(box.top(), dpi), 16.35, 0.3);
  EXPECT_NEAR(pdftest::PixelsToMm(box.width(), dpi), 25.4, 0.3);
  EXPECT_NEAR(pdftest::PixelsToMm(box.height(), dpi), 12.7, 0.3);
  // Five cards on the last page (21..25), ten on page 2.
  EXPECT_EQ(pdftest::DarkRunsDown(pages[0], box.center().x()), 10);
  EXPECT_EQ(pdftest::DarkRunsDown(pages[1], box.center().x()), 5);
  // The record numbers stay text.
  QProcess text;
  text.start("pdftotext", {QString::fromStdString(PdfFile()), "-"});
  ASSERT_TRUE(cwtest::WaitForChild(text));
  const QString words = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(words.contains("11")) << words.toStdString();
  EXPECT_TRUE(words.contains("25"));
  EXPECT_FALSE(words.contains("\n10\n"));
}

TEST_F(PreviewWindow, PrintingChecksTheRangeAgainstTheTableAsItIsNow) {
  // Ten more cards since the preview was opened: a fourth page.
  AddRecords(10);
  program.dialogs.AnswerInput("4");
  program.dialogs.AnswerInput("4");
  Press(form->BPrint);
  EXPECT_TRUE(program.Messages().size() == 2u) << program.Messages().back();
  ASSERT_EQ(pdftest::RenderPdf(PdfFile(), 30).size(), 1u);
  EXPECT_EQ(Status(), "第1页共4页");

  struct Case {
    const char *first, *last;
  } refused[] = {{"0", "2"}, {"1", "5"}, {"5", "5"}, {"2", "-1"}, {"3", "2"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    fs::remove(PdfFile());
    program.dialogs.Records.clear();
    program.dialogs.AnswerInput(c.first);
    program.dialogs.AnswerInput(c.last);
    Press(form->BPrint);
    EXPECT_EQ(program.Messages().back(), "页码超出范围！");
    EXPECT_FALSE(fs::exists(PdfFile()));
  }

  // Cancelling either box prints nothing; a word that is no number is
  // reported by the application.
  program.dialogs.Records.clear();
  program.dialogs.AnswerInput("", false);
  Press(form->BPrint);
  program.dialogs.AnswerInput("1");
  program.dialogs.AnswerInput("", false);
  Press(form->BPrint);
  program.dialogs.AnswerInput("一");
  program.dialogs.AnswerInput("2");
  Press(form->BPrint);
  EXPECT_FALSE(fs::exists(PdfFile()));
  ASSERT_EQ(program.dialogs.Records.size(), 6u);
  EXPECT_EQ(program.dialogs.Records.back().Kind, TDialogRecord::Message);
  EXPECT_NE(program.dialogs.Records.back().Text.find("一"), std::string::npos);
}

// The preview's 打印 prints the pages it shows while nothing they come from
// changed, and prepares them anew after any change to the table, the
// page, a printable or its picture.
TEST_F(PreviewWindow, PrintingPreparesAgainOnlyAfterAChange) {
  auto* picture = new TQRImage(&holder);
  picture->SetBounds(400, 10, 40, 40);
  picture->Picture->SetPixelFormat(pf24bit);
  picture->Picture->SetSize(8, 8);
  int prepared = 0;
  const auto shown = form->QRPreview1->OnProgressUpdate;
  form->QRPreview1->OnProgressUpdate = [&](TObject* sender, int percent) {
    prepared += percent == 100;
    shown(sender, percent);
  };
  TQRPrintable* box = report->Bands(0)->Printables()[0];
  struct Case {
    const char* change;
    std::function<void()> make;
    int prepares;
  } cases[] = {
      {"a picture put on the card", [&] { picture->SetParent(report->Bands(0)); }, 1},
      {"none", [] {}, 0},
      {"a record added", [&] { AddRecords(1); }, 1},
      {"a field edited", [&] {
         table.First();
         table.Edit();
         table.FieldByName("AAAA")->SetAsString("改");
         table.Post();
       }, 1},
      {"a record deleted", [&] { table.Delete(); }, 1},
      {"only the cursor moved", [&] { table.Next(); table.Prior(); }, 0},
      {"a box moved", [&] { box->SetLeft(box->GetLeft() + 1); }, 1},
      {"a box's font", [&] { box->GetFont()->Height -= 2; }, 1},
      {"a box's text", [&] { box->SetCaption("新"); }, 1},
      {"a box no longer printed", [&] { box->SetEnabled(false); }, 1},
      {"the page's margin", [&] { report->Page.LeftMargin += 1; }, 1},
      {"a picture's pixels", [&] { picture->Picture->ScanLine(0)[0] ^= 0xFF; }, 1},
      {"the pages dropped", [&] { report->QRPrinter->Cleanup(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.make();
    fs::remove(PdfFile());
    prepared = 0;
    program.dialogs.AnswerInput("1");
    program.dialogs.AnswerInput("1");
    Press(form->BPrint);
    EXPECT_EQ(prepared, c.prepares);
    EXPECT_EQ(pdftest::RenderPdf(PdfFile(), 20).size(), 1u);
    EXPECT_EQ(Status(), "第1页共" + std::to_string(report->PageCount()) + "页");
  }
}

TEST_F(PreviewWindow, PageSetupOpensOnTheReportsPageAndKeepsHundredths) {
  report->Page.LeftMargin = 12.7;
  form->OpenReport(report);
  EXPECT_EQ(form->SetupMarginLeft, 1270);
  form->ToolButton5->Click();
  AnswerPageSetup([](TPageSetupDialog* d) {
    // Opened with the report's paper, orientation and margins.
    EXPECT_EQ(d->PaperSize, DMPAPER_A4);
    EXPECT_EQ(d->Orientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(d->MarginLeft, 1270);
    EXPECT_EQ(d->MarginTop, 1000);
    d->SetPaper(DMPAPER_A5);
    d->Orientation = DMORIENT_LANDSCAPE;
    d->MarginLeft = 1555;
    d->MarginTop = 805;
    d->MarginRight = 1270;
    d->MarginBottom = 0;
  });
  Press(form->BSetPaper);
  EXPECT_EQ(program.dialogs.Pending(), 0u);
  EXPECT_EQ(report->Page.GetPaperSize(), TQRPaperSize::A5);
  EXPECT_EQ(report->Page.Orientation, poLandscape);
  EXPECT_DOUBLE_EQ(report->Page.LeftMargin, 15.55);
  EXPECT_DOUBLE_EQ(report->Page.TopMargin, 8.05);
  EXPECT_DOUBLE_EQ(report->Page.RightMargin, 12.7);
  EXPECT_DOUBLE_EQ(report->Page.BottomMargin, 0);
  EXPECT_EQ(form->SetupPaperSize, DMPAPER_A5);
  EXPECT_EQ(form->SetupOrientation, 2);
  EXPECT_EQ(form->SetupMarginLeft, 1555);
  EXPECT_EQ(form->SetupMarginTop, 805);
  // Prepared again on the new paper, shown from page 1: an A5 page lying
  // down holds fewer cards.
  EXPECT_EQ(form->QRPreview1->GetPageNumber(), 1);
  EXPECT_NEAR(report->QRPrinter->PaperWidthMm(), 210, 0.01);
  EXPECT_GT(report->PageCount(), 3);
  EXPECT_EQ(Status(), "第1页共" + std::to_string(report->PageCount()) + "页");

  // A paper of its own size (wide enough for a card within the margins)
  // keeps that size, and opens again with it.
  AnswerPageSetup([](TPageSetupDialog* d) {
    EXPECT_EQ(d->PaperSize, DMPAPER_A5);
    EXPECT_EQ(d->MarginLeft, 1555);
    d->PaperSize = DMPAPER_USER;
    d->PaperWidth = 13000;
    d->PaperLength = 19000;
    d->Orientation = DMORIENT_PORTRAIT;
  });
  Press(form->BSetPaper);
  EXPECT_EQ(report->Page.GetPaperSize(), TQRPaperSize::Custom);
  EXPECT_DOUBLE_EQ(report->Page.Width, 130);
  EXPECT_DOUBLE_EQ(report->Page.Length, 190);
  EXPECT_EQ(form->SetupPaperSize, kPageSetupOwnSize);
  // ... and prints on it.
  program.dialogs.AnswerInput("1");
  program.dialogs.AnswerInput("1");
  Press(form->BPrint);
  const std::vector<QImage> printed = pdftest::RenderPdf(PdfFile(), 72);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NEAR(pdftest::PixelsToMm(printed[0].width(), 72), 130, 0.5);
  EXPECT_NEAR(pdftest::PixelsToMm(printed[0].height(), 72), 190, 0.5);
  AnswerPageSetup(
      [](TPageSetupDialog* d) {
        EXPECT_EQ(d->PaperSize, DMPAPER_USER);
        EXPECT_EQ(d->PaperWidth, 13000);
        EXPECT_EQ(d->PaperLength, 19000);
        d->SetPaper(DMPAPER_A3);
      },
      false);

  // Cancelled: nothing changes, the pages are prepared all the same.
  AddRecords(30);
  Press(form->BSetPaper);
  EXPECT_EQ(report->Page.GetPaperSize(), TQRPaperSize::Custom);
  EXPECT_EQ(form->SetupPaperSize, kPageSetupOwnSize);
  EXPECT_EQ(Status(), "第1页共" + std::to_string(report->PageCount()) + "页");
  EXPECT_EQ(report->QRPrinter->PageCount(), report->PageCount());
  EXPECT_GT(report->PageCount(), 5);
}

// A card template's page (the report's A4 at a stored length of 148 mm)
// opens in the real page setup as it prints, A5 lying across; 确定 with
// nothing touched changes nothing, and a margin typed changes that margin
// alone.
TEST_F(PreviewWindow, PageSetupConfirmedAsItOpenedChangesNothing) {
  report->Page.Length = 148;
  report->Page.LeftMargin = 12.345;
  form->OpenReport(report);
  const int pages = report->PageCount();
  auto pageIsTheTemplates = [this](double top) {
    EXPECT_EQ(report->Page.GetPaperSize(), TQRPaperSize::A4);
    EXPECT_DOUBLE_EQ(report->Page.Width, 210);
    EXPECT_DOUBLE_EQ(report->Page.Length, 148);
    EXPECT_EQ(report->Page.Orientation, poPortrait);
    EXPECT_DOUBLE_EQ(report->Page.LeftMargin, 12.345);
    EXPECT_DOUBLE_EQ(report->Page.TopMargin, top);
  };
  FacePageSetup([](QDialog* d) {
    EXPECT_EQ(d->findChild<QComboBox*>("Paper")->currentData().toInt(), DMPAPER_A5);
    EXPECT_TRUE(d->findChild<QRadioButton*>("Landscape")->isChecked());
    EXPECT_DOUBLE_EQ(d->findChild<QDoubleSpinBox*>("MarginLeft")->value(), 12.34);
    ClickOk(d);
  });
  Press(form->BSetPaper);
  EXPECT_EQ(program.dialogs.Pending(), 0u);
  pageIsTheTemplates(10);
  EXPECT_EQ(report->PageCount(), pages);

  FacePageSetup([](QDialog* d) {
    auto* top = d->findChild<QDoubleSpinBox*>("MarginTop");
    top->setFocus();
    top->selectAll();
    QTest::keyClicks(top, "15.5");
    ClickOk(d);
  });
  Press(form->BSetPaper);
  pageIsTheTemplates(15.5);

  // Printed, the pages are 210 x 148 mm.
  program.dialogs.AnswerInput("1");
  program.dialogs.AnswerInput("1");
  Press(form->BPrint);
  const std::vector<QImage> printed = pdftest::RenderPdf(PdfFile(), 72);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NEAR(pdftest::PixelsToMm(printed[0].width(), 72), 210, 0.5);
  EXPECT_NEAR(pdftest::PixelsToMm(printed[0].height(), 72), 148, 0.5);
}

// A size of the user's typed to the hundredth in the real page setup is the
// page's to the hundredth, upright and across, and opens again as typed; a
// side beyond 3276.7 mm cannot be typed, as the dialog says beside the sides.
TEST_F(PreviewWindow, ASizeTypedToTheHundredthIsKeptAsTyped) {
  form->OpenReport(report);
  // Types `text` over the box's value.
  auto type = [](QDialog* d, const char* box, const char* text) {
    auto* spin = d->findChild<QDoubleSpinBox*>(box);
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, text);
    return spin->value();
  };
  for (bool across : {false, true}) {
    SCOPED_TRACE(across ? "横向" : "纵向");
    FacePageSetup([&](QDialog* d) {
      auto* papers = d->findChild<QComboBox*>("Paper");
      papers->setCurrentIndex(papers->findData(DMPAPER_USER));
      EXPECT_TRUE(d->findChild<QLabel*>("PaperLimits")->isVisible());
      EXPECT_NE(d->findChild<QLabel*>("PaperLimits")->text().indexOf("3276.7"), -1);
      EXPECT_LE(type(d, "PaperLength", "5000"), 3276.7);
      type(d, "PaperWidth", "160.25");
      type(d, "PaperLength", "230.75");
      QTest::mouseClick(d->findChild<QRadioButton*>(across ? "Landscape" : "Portrait"), Qt::LeftButton, {},
                        QPoint(6, 6));
      ClickOk(d);
    });
    Press(form->BSetPaper);
    EXPECT_DOUBLE_EQ(report->Page.PageWidth(), across ? 230.75 : 160.25);
    EXPECT_DOUBLE_EQ(report->Page.PageLength(), across ? 160.25 : 230.75);
    FacePageSetup([](QDialog* d) {
      EXPECT_DOUBLE_EQ(d->findChild<QDoubleSpinBox*>("PaperWidth")->value(), 160.25);
      EXPECT_DOUBLE_EQ(d->findChild<QDoubleSpinBox*>("PaperLength")->value(), 230.75);
      d->reject();
    });
    Press(form->BSetPaper);
  }
}

// The page setup is for the printer the next print goes to: the one chosen
// in 打印机设置, else the default queue (a print scheduler of the test's
// own, two queues), else the PDF file.
class PreviewWindowOnQueues : public cwtest::WithPrivateCups<PreviewWindow> {
 protected:
  void SetUp() override {
    if (!cups_->Started()) GTEST_SKIP() << "no private print scheduler: " << cups_->Why();
    PreviewWindow::SetUp();
    cups_->Use();
    unsetenv("CW_PRINTER_PDF");
    Printer()->RefreshPrinters();
  }
  void TearDown() override {
    Printer()->ChoosePrinter("");
    cups_->Leave();
    Printer()->RefreshPrinters();
  }
};

TEST_F(PreviewWindowOnQueues, PageSetupIsForThePrinterTheNextPrintGoesTo) {
  const struct {
    const char* chosen;  // "" for none
    const char* shown;
  } cases[] = {{"", "cwpdf"}, {"cwsecond", "cwsecond"}, {"PDF", "PDF"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    Printer()->ChoosePrinter(c.chosen);
    std::string shown;
    AnswerPageSetup([&](TPageSetupDialog* d) {
      shown = d->PrinterName;
      // Opened on the report's own page all the same.
      EXPECT_EQ(d->PaperSize, DMPAPER_A4);
    });
    Press(form->BSetPaper);
    EXPECT_EQ(program.dialogs.Pending(), 0u);
    EXPECT_EQ(shown, c.shown);
  }
}

// The page setup shows the printer as 打印设置 and 页面设置 show it: a chosen
// queue removed since is marked, with their note beside it.
TEST_F(PreviewWindowOnQueues, PageSetupMarksAQueueGoneAsThePrinterDialogsDo) {
  ASSERT_TRUE(cups_->AddQueue("cwgoneprev", ""));
  Printer()->RefreshPrinters();
  const struct {
    const char* name;
    std::function<void()> before;
    const char* shown;
    bool noted;
  } cases[] = {
      {"a listed queue", [] {}, "打印机：cwgoneprev", false},
      {"the queue removed", [] { cups_->Admin("lpadmin -x cwgoneprev"); }, "打印机：cwgoneprev  (已不存在)", true},
  };
  Printer()->ChoosePrinter("cwgoneprev");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    std::string shown, note;
    bool noteShown = false;
    FacePageSetup([&](QDialog* d) {
      shown = d->findChild<QLabel*>("Printer")->text().toStdString();
      auto* said = d->findChild<QLabel*>("printerNote");
      note = said->text().toStdString();
      noteShown = said->isVisible();
      QTest::keyClick(d, Qt::Key_Escape);
    });
    Press(form->BSetPaper);
    EXPECT_EQ(program.dialogs.Pending(), 0u);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(noteShown, c.noted);
    EXPECT_EQ(note, Printer()->TargetNote());
    if (c.noted) {
      EXPECT_NE(note.find("“cwgoneprev”已不存在"), std::string::npos) << note;
    }
  }
}

// The preview's 打印 called off at either page-range box, by Escape or by
// 取消 on the real box, sends nothing to the queue.
TEST_F(PreviewWindowOnQueues, EscapeOrCancelOnEitherRangeBoxSendsNoJob) {
  const fs::path out = fs::path(cups_->Folder()) / "out";
  const auto written = std::distance(fs::directory_iterator(out), fs::directory_iterator());
  int sent = 0;
  Printer()->OnJobSent = [&sent](const std::string&, int) { ++sent; };
  for (const char* prompt : {"请输入起始页码", "请输入结束页码"})
    for (const bool escape : {true, false}) {
      SCOPED_TRACE(std::string(prompt) + (escape ? " Escape" : " 取消"));
      if (std::string(prompt) == "请输入结束页码") program.dialogs.AcceptInput();
      cwtest::TRealInput box(program.dialogs, prompt, [escape](QInputDialog* d) { cwtest::RefuseInput(d, escape); });
      Press(form->BPrint);
      EXPECT_EQ(box.Shown, 1);
      EXPECT_EQ(program.dialogs.Pending(), 0u);
    }
  Printer()->OnJobSent = nullptr;
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), written);
  // Nothing said: the records are the range boxes alone.
  for (const TDialogRecord& r : program.dialogs.Records) EXPECT_EQ(r.Kind, TDialogRecord::Input) << r.Text;
}

// The page pictures of the report, each read back.
class PagePictures : public PreviewWindow {
 protected:
  // Answers the two questions, then the rest in order.
  void AnswerQuestions(bool mirror, bool all) {
    program.dialogs.Answer(mirror ? IDYES : IDNO);
    program.dialogs.Answer(all ? IDYES : IDNO);
  }
  std::string Folder() const { return program.Home().File("pictures") + "/"; }
  void SetUp() override {
    PreviewWindow::SetUp();
    fs::create_directories(Folder());
  }
};

TEST_F(PagePictures, AllPagesGoIntoAFolderNamedAsTheChosenFile) {
  struct Case {
    std::string chosen;
    int filter;
    std::string folder, extension;
  } cases[] = {
      {"cards.jpg", 1, "cards", ".jpg"},
      {"sixlet", 4, "sixlet", ".PNG"},  // no extension: the whole name
      {"page.set.bmp", 3, "page.set", ".bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    AnswerQuestions(false, true);
    AnswerSaveAs(Folder() + c.chosen, c.filter);
    Press(form->BSaveAsPic);
    EXPECT_EQ(program.dialogs.Pending(), 0u);
    for (int page = 1; page <= 3; ++page) {
      const std::string name = Folder() + c.folder + "/第" + std::to_string(page) + "页" + c.extension;
      QImage picture(QString::fromStdString(name));
      ASSERT_FALSE(picture.isNull()) << name;
      // A4 at screen resolution.
      EXPECT_NEAR(picture.width(), 794, 1);
      EXPECT_NEAR(picture.height(), 1123, 1);
    }
    EXPECT_FALSE(fs::exists(Folder() + c.folder + "/第4页" + c.extension));
    EXPECT_EQ(program.Messages().back(), "保存完毕：共 3 页，保存在 " + Folder() + c.folder + "/。");
  }
  EXPECT_EQ(program.dialogs.Records[0].Text, "保存为背面镜像图吗？");
  EXPECT_EQ(program.dialogs.Records[0].Caption, "任君选择");
  EXPECT_EQ(program.dialogs.Records[1].Text, "所有页都保存为图吗？否则将只让您保存特定的页。 ");
}

// 否 acts on both questions of 保存为图 (pages unmirrored; one page asked
// for), so Escape and the close box answer neither: the real box stays
// until 否 is clicked, the other question and the page number then being
// answered by script (the page number cancelled: nothing is written).
TEST_F(PagePictures, EscapeAnswersNeitherQuestionOfThePagePictures) {
  for (const char* question : {"保存为背面镜像图吗？", "所有页都保存为图吗？"}) {
    SCOPED_TRACE(question);
    program.dialogs.Records.clear();
    program.dialogs.Answer(IDNO);
    program.dialogs.AnswerInput("1", false);
    bool stayed = false;
    cwtest::TRealQuestion real(program.dialogs, question, [&](QMessageBox* box) {
      stayed = cwtest::SurvivesEscapeAndClose(box);
      if (stayed) QTest::mouseClick(cwtest::BoxButton(box, "否(&N)"), Qt::LeftButton);
    });
    Press(form->BSaveAsPic);
    cwtest::Settle();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(real.Answer, IDNO);
    EXPECT_EQ(program.dialogs.Pending(), 0u);
    ASSERT_FALSE(program.dialogs.Records.empty());
    EXPECT_EQ(program.dialogs.Records.back().Kind, TDialogRecord::Input);
  }
  EXPECT_TRUE(fs::is_empty(Folder()));
}

// The pages are counted in a progress window; its 取消 stops them after
// the page being written, and the message says how many were saved.
TEST_F(PagePictures, AllPagesAreCountedAndStopOnCancel) {
  std::vector<std::string> counts;
  SetProgressObserver([&](TProgressWindow& w) {
    EXPECT_EQ(w.Job, "保存为图");
    counts.push_back(w.Text->GetCaption());
    // Mid-run, a real click on the window's buttons is not delivered.
    if (w.Done() == 0) {
      EXPECT_FALSE(cwtest::ClickGetsThrough(form->BSaveAsPic));
    }
    if (w.Done() == 1) {
      QWidget* button = w.CancelButton->Widget();
      QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
  });
  AnswerQuestions(false, true);
  AnswerSaveAs(Folder() + "cards.bmp", 3);
  Press(form->BSaveAsPic);
  SetProgressObserver({});
  EXPECT_EQ(counts, (std::vector<std::string>{"已完成 0 / 3", "已完成 1 / 3"}));
  EXPECT_TRUE(fs::is_regular_file(Folder() + "cards/第1页.bmp"));
  EXPECT_FALSE(fs::exists(Folder() + "cards/第2页.bmp"));
  EXPECT_EQ(program.Messages().back(), "已停止：保存了 1 页（共 3 页）。");
}

// A page that cannot be written stops the pages at it with the error shown;
// the pages before it stay, none after it is written.
TEST_F(PagePictures, AnUnwritablePageStopsThePagesWithItsName) {
  const std::string folder = Folder() + "cards/";
  fs::create_directories(folder + "第2页.bmp");  // a folder where the page would go
  AnswerQuestions(false, true);
  AnswerSaveAs(Folder() + "cards.bmp", 3);
  Press(form->BSaveAsPic);
  EXPECT_EQ(program.dialogs.Pending(), 0u);
  ASSERT_EQ(program.dialogs.Records.size(), 4u);
  EXPECT_NE(program.dialogs.Records[3].Text.find(folder + "第2页.bmp"), std::string::npos)
      << program.dialogs.Records[3].Text;
  EXPECT_EQ(program.dialogs.Records[3].Flags & MB_ICONMASK, unsigned(MB_ICONSTOP));
  EXPECT_TRUE(fs::is_regular_file(folder + "第1页.bmp"));
  EXPECT_FALSE(fs::exists(folder + "第3页.bmp"));

  // One chosen page that cannot be written says so too.
  program.dialogs.Records.clear();
  AnswerQuestions(false, false);
  program.dialogs.AnswerInput("2");
  AnswerSaveAs(folder + "第2页.bmp", 3);
  Press(form->BSaveAsPic);
  ASSERT_EQ(program.dialogs.Records.size(), 5u);
  EXPECT_NE(program.dialogs.Records[4].Text.find("第2页.bmp"), std::string::npos);
}

TEST_F(PagePictures, OnePageTakesOneExtensionAndMirrorsOnRequest) {
  struct Case {
    bool mirror;
    std::string typed, saved;
    int filter;
  } cases[] = {
      {false, "plain.bmp", "plain.bmp", 3},
      {true, "mirror", "mirror.bmp", 3},
      {false, "photo.jpeg", "photo.jpeg", 2},
      {false, "photo.jpg", "photo.jpg", 1},
      {false, "odd.jpg", "odd.jpg.bmp", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    AnswerQuestions(c.mirror, false);
    program.dialogs.AnswerInput(" 2 ");
    AnswerSaveAs(Folder() + c.typed, c.filter);
    Press(form->BSaveAsPic);
    EXPECT_TRUE(fs::exists(Folder() + c.saved));
  }
  EXPECT_EQ(program.dialogs.Records[2].Caption, "页码");
  EXPECT_EQ(program.dialogs.Records[2].Text, "您要保存第几页？                  ");
  EXPECT_EQ(fs::directory_iterator(Folder()) == fs::directory_iterator(), false);
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 5);

  // The mirror is the page flipped left to right, pixel for pixel.
  QImage plain(QString::fromStdString(Folder() + "plain.bmp"));
  QImage mirrored(QString::fromStdString(Folder() + "mirror.bmp"));
  ASSERT_FALSE(plain.isNull());
  ASSERT_EQ(plain.size(), mirrored.size());
  EXPECT_EQ(plain.convertToFormat(QImage::Format_RGB32).mirrored(true, false),
            mirrored.convertToFormat(QImage::Format_RGB32));
  // Page 2's first card sits at 22.7 mm from the left, on the right when
  // mirrored.
  const QRect box = pdftest::FirstDarkRect(plain);
  EXPECT_NEAR(pdftest::PixelsToMm(box.left(), 96), 22.7, 0.4);
  EXPECT_NEAR(pdftest::PixelsToMm(box.top(), 96), 16.35, 0.4);
}

TEST_F(PagePictures, AWrongPageSavesNothing) {
  struct Case {
    std::string answer, message;
    bool asksFile;
  } cases[] = {
      {"四", "你的输入有误，这不是有效的数字，应该输入阿拉伯数字！", false},
      {"4", "您所选的页码超出范围！", true},
      {"0", "您所选的页码超出范围！", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    program.dialogs.Records.clear();
    AnswerQuestions(false, false);
    program.dialogs.AnswerInput(c.answer);
    if (c.asksFile) AnswerSaveAs(Folder() + "wrong.jpg", 1);
    Press(form->BSaveAsPic);
    EXPECT_EQ(program.dialogs.Pending(), 0u);
    EXPECT_EQ(program.Messages().back(), c.message);
  }
  // A cancelled save dialog or page box ends the command quietly.
  AnswerQuestions(false, true);
  Press(form->BSaveAsPic);
  AnswerQuestions(false, false);
  program.dialogs.AnswerInput("", false);
  Press(form->BSaveAsPic);
  EXPECT_EQ(program.dialogs.Pending(), 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 0);
}

TEST(PagePictureNames, FolderBesideTheChosenFileAndOneExtension) {
  struct Case {
    std::string chosen;
    int page;
    std::string extension, expected;
  } cases[] = {
      {"/p/abcde.jpg", 1, ".jpg", "/p/abcde/第1页.jpg"},
      {"/p/abcdef", 12, ".PNG", "/p/abcdef/第12页.PNG"},
      {"/p/q.r/s.tiff", 3, ".TIFF", "/p/q.r/s/第3页.TIFF"},
      {"/p/.jpg", 2, ".jpg", "/p/.jpg/第2页.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(PagePictureName(c.chosen, c.page, c.extension), c.expected) << c.chosen;
  const char* extensions[] = {".jpg", ".jpg", ".bmp", ".PNG", ".Gif", ".TIFF", ".PCX", ".TGA", ".PXM"};
  for (int filter = 1; filter <= 9; ++filter) EXPECT_EQ(PagePictureExtension(filter), extensions[filter - 1]);
  EXPECT_TRUE(HasPagePictureExtension("a.JPEG", 1));
  EXPECT_TRUE(HasPagePictureExtension("a.tif", 6));
  EXPECT_FALSE(HasPagePictureExtension("a.jpg", 4));
  EXPECT_FALSE(HasPagePictureExtension("jpg", 1));
}

TEST(PreviewOfTheCard, OpeningTheCardReportAttachesItAndPlacesTheTwins) {
  CardProgram program;
  TMainForm* main = program.MakeMainForm();
  FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
  PrevForm = program.MakeKeptForm<TPrevForm>();
  main->PicOne->SetBounds(31, 32, 33, 34);
  main->PicOne->SetVisible(true);
  main->BarcodeSet->SetBounds(41, 42, 43, 44);
  main->BarcodeSet->SetVisible(false);
  main->SignPic->SetBounds(5, 6, 7, 8);
  main->QuickRep1->Page.LeftMargin = 7.25;
  // As the designer's preview command does it.
  PrevForm->OpenReport(main->QuickRep1);
  EXPECT_EQ(PrevForm->QRPreview1->GetQRPrinter(), main->QuickRep1->QRPrinter);
  EXPECT_EQ(PrevForm->SetupMarginLeft, 725);
  const int pages = main->QuickRep1->PageCount();
  ASSERT_GE(pages, 1);
  EXPECT_EQ(PrevForm->StatusBar1->GetSimpleText(), "第1页共" + std::to_string(pages) + "页");
  EXPECT_EQ(PrevForm->ProgressBar1->GetPosition(), 100);
  EXPECT_EQ(main->QRDBPicOne->GetBoundsRect(), Bounds(31, 32, 33, 34));
  EXPECT_TRUE(main->QRDBPicOne->GetEnabled());
  EXPECT_EQ(main->QRDBBarCode->GetBoundsRect(), Bounds(41, 42, 43, 44));
  EXPECT_FALSE(main->QRDBBarCode->GetEnabled());
  EXPECT_EQ(main->QRSignPic->GetBoundsRect(), Bounds(5, 6, 7, 8));
}

TEST(PreviewStart, LeavesOtherProgramsTemporaryFilesAlone) {
  CardProgram program;
  const fs::path temp = GetTempPath();
  const fs::path files[] = {temp / "qrp0001.tmp", temp / "ima0002.tmp", temp / "QRPdone"};
  for (const fs::path& file : files) std::ofstream(file) << "x";
  auto* form = MakeForm<TPrevForm>(Application);
  program.Keep(form);
  for (const fs::path& file : files) {
    EXPECT_TRUE(fs::exists(file)) << file;
    fs::remove(file);
  }
}

}  // namespace
