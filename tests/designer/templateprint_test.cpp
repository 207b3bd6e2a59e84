// A template printed to the queues of a print scheduler of the test's own:
// what the template stores of its page stays as it was through previews
// and prints, the page picked in any printer dialog is the template's and
// comes back with it, and every job carries the template's name.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>

#include "anotherprocess.h"
#include "cardprogram.h"
#include "designer/cardtemplate.h"
#include "designer/mainlibrary.h"
#include "platform/report/printers.h"
#include "records/dbpicsu.h"
#include "records/prev.h"
#include "designer/templatepage.h"
#include "platform/dialogs/commdlg.h"
#include "platform/report/printdialog.h"
#include "platform/report/pdftest_support.h"
#include "support/privatecups.h"
#include "support/control_input.h"
#include "support/realdialog.h"
#include "support/childwait.h"

using cardtest::CardProgram;
namespace fs = std::filesystem;

namespace {

class TemplatePrint : public cwtest::WithPrivateCups<::testing::Test> {
 protected:
  static void SetUpTestSuite() {
    WithPrivateCups::SetUpTestSuite();
    if (!cups_->Started()) return;
    cups_->AddQueue("cwa3", "", "-o PageSize=A3");
    cups_->AddMarginsQueue("cwedges", 15, 25, 10, 20);
  }
  void SetUp() override {
    if (!cups_->Started()) GTEST_SKIP() << "no private print scheduler: " << cups_->Why();
    cups_->Use();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    Printer()->OnJobSent = nullptr;
    Printer()->ChoosePrinter("");
    cups_->Admin("lpadmin -d cwpdf");
    cups_->Leave();
    // The queues seen here are forgotten: the tests after print into a file.
    setenv("CW_PRINTER_PDF", program.Home().File("print.pdf").c_str(), 1);
    Printer()->RefreshPrinters();
  }

  // The program on `file` (the stock template when empty), printing to
  // the scheduler's queues.
  TMainForm* Start(const std::string& file = "") {
    TMainForm* f = program.MakeMainForm(file.empty() ? std::vector<std::string>{} : std::vector<std::string>{file});
    FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
    PrevForm = program.MakeKeptForm<TPrevForm>();
    f->OnActivate = nullptr;
    f->Show();
    unsetenv("CW_PRINTER_PDF");
    Printer()->RefreshPrinters();
    const auto said = Printer()->OnJobSent;
    Printer()->OnJobSent = [this, said](const std::string& queue, int job) {
      jobs.push_back(job);
      said(queue, job);
    };
    return f;
  }
  // 文件→打印 of the first page.
  void PrintFirstPage(TMainForm* f) {
    program.dialogs.AnswerInput("1");
    program.dialogs.AnswerInput("1");
    f->NPrint->Click();
  }
  // The name the scheduler keeps for `job`.
  static std::string JobTitle(int job) {
    cups_job_t* list = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
    std::string title;
    for (int i = 0; i < count; ++i)
      if (list[i].id == job) title = list[i].title;
    cupsFreeJobs(count, list);
    return title;
  }

  // 打开模板 of `file` through its dialog.
  void Open(TMainForm* f, const std::string& file) {
    program.dialogs.AnswerDialog([file](TCommonDialog* dialog) {
      static_cast<TOpenDialog*>(dialog)->FileName = file;
      return true;
    });
    QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
  }
  // The next dialog runs as the program shows it; `user` acts on it with
  // clicks once it is up.
  void Face(const QString& title, std::function<void(QDialog*)> user) {
    program.dialogs.AnswerDialog([title, user](TCommonDialog* dialog) {
      QTimer::singleShot(0, [title, user] { cwtest::WhenDialogShows(title, user); });
      return dialog->RunPlatformDialog();
    });
  }
  // A click on the button (a radio button's on its mark).
  static void Click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    QTest::mouseClick(button, Qt::LeftButton, {}, radio ? QPoint(6, button->height() / 2) : button->rect().center());
  }
  // The radio button captioned `text` (纵向, 横向).
  static QRadioButton* Radio(QDialog* dialog, const QString& text) {
    for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
      if (radio->text() == text) return radio;
    return nullptr;
  }
  static void ClickOk(QDialog* dialog) {
    auto* box = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QAbstractButton* ok = box->button(QDialogButtonBox::Ok);
    if (!ok)
      for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) ok = button;
    Click(ok);
  }
  // The preview's 打印设置 with `user` on the real page setup dialog.
  void PreviewPageSetup(TMainForm* f, std::function<void(QDialog*)> user) {
    f->NPreview->Click();
    Face("PageSetup", user);
    cwtest::ClickMiddle(PrevForm->BSetPaper);
    PrevForm->Hide();
  }
  // The stock card on the 210 x 148 mm card sheet, saved as mine/sheet.pmt.
  std::string CardSheetTemplate() {
    CardTemplate design = LoadCardTemplate(program.Data("Mode/未命名.pmt"));
    design.pageData[69] = 148;
    design.pageData[70] = DMPAPER_A5;
    const std::string file = program.Home().File("mine/sheet.pmt");
    fs::create_directories(fs::path(file).parent_path());
    SaveCardTemplate(file, design);
    return file;
  }
  // The queue `print` sends its one job to.
  std::string QueueOfJob(const std::function<void()>& print) {
    jobs.clear();
    std::string sentTo;
    const auto said = Printer()->OnJobSent;
    Printer()->OnJobSent = [&](const std::string& queue, int job) {
      sentTo = queue;
      said(queue, job);
    };
    print();
    Printer()->OnJobSent = said;
    return sentTo;
  }
  // The pages of the PDF as pdfinfo counts them.
  static int PdfPages(const std::string& pdf) {
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(pdf)});
    info.waitForFinished(-1);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const qsizetype at = text.indexOf("Pages:");
    return at < 0 ? 0 : text.mid(at + 6).simplified().section(' ', 0, 0).toInt();
  }
  // The first page's size in millimetres as the PDF says it, width first.
  static std::pair<double, double> PdfPageMm(const std::string& pdf) {
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(pdf)});
    info.waitForFinished(-1);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const qsizetype at = text.indexOf("Page size:");
    if (at < 0) return {0, 0};
    const QStringList words = text.mid(at + 10).simplified().split(' ');
    if (words.size() < 3) return {0, 0};
    return {words[0].toDouble() * 25.4 / 72, words[2].toDouble() * 25.4 / 72};
  }

  CardProgram program;
  std::vector<int> jobs;
};

// A template storing a page length of 148 keeps it through a preview, a
// print to an A3 queue and a save, as another run of the program reads it.
TEST_F(TemplatePrint, ATemplatesOwnPageOutlivesPreviewPrintAndSave) {
  CardTemplate design = LoadCardTemplate(program.Data("Mode/未命名.pmt"));
  design.pageData[69] = 148;
  const std::string file = program.Home().File("mine/短页.pmt");
  fs::create_directories(fs::path(file).parent_path());
  SaveCardTemplate(file, design);
  TMainForm* f = Start(file);
  ASSERT_DOUBLE_EQ(f->QuickRep1->Page.Length, 148);

  f->NPreview->Click();
  PrevForm->Hide();
  Printer()->ChoosePrinter("cwa3");
  PrintFirstPage(f);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(JobTitle(jobs[0]), "短页");
  EXPECT_DOUBLE_EQ(f->QuickRep1->Page.Length, 148);
  EXPECT_DOUBLE_EQ(f->QuickRep1->Page.Width, 210);

  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(cardtest::ReadTemplateInAnotherProcess(file).pageData[69], 148);
}

// A card opened from the template library, untitled as it is, prints under
// the library template's name as the menu shows it; a card opened from a
// file afterwards under its file's name.
TEST_F(TemplatePrint, JobsAreNamedAfterTheTemplate) {
  TMainForm* f = Start();
  Printer()->ChoosePrinter("cwpdf");
  struct Case {
    const char* category;
    const char* entry;
    const char* title;
  } cases[] = {{"工作证", "竖", "工作证（竖）"}, {"收据", "1", "收据"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TLibraryEntry* chosen = nullptr;
    for (int i = 0; i < f->ComponentCount(); ++i)
      if (auto* entry = dynamic_cast<TLibraryEntry*>(f->Components(i));
          entry && entry->Category == c.category && entry->GetCaption() == c.entry)
        chosen = entry;
    ASSERT_NE(chosen, nullptr);
    f->MarkDesignSaved();  // nothing to ask about the card on the screen
    chosen->Click();
    jobs.clear();
    PrintFirstPage(f);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(JobTitle(jobs[0]), c.title);
  }
  f->MarkDesignSaved();
  program.dialogs.AnswerDialog([this](TCommonDialog* dialog) {
    static_cast<TOpenDialog*>(dialog)->FileName = program.Data("Mode/未命名.pmt");
    return true;
  });
  f->NOpen->Click();
  jobs.clear();
  PrintFirstPage(f);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(JobTitle(jobs[0]), "未命名");
}

// Every paper the page setup offers, upright and across, picked in each
// of the three dialogs (the paper in the preview's 打印设置, the orientation
// there, in 页面设置 or in 打印机设置): the template saved on it holds it, as
// another process reads it; the next template opened is on its own page
// (the stock card's A4, upright); the saved one reopens on its page, asks
// the queue for that paper and prints pages of that size. Each dialog
// shows the page as it prints before the choice.
TEST_F(TemplatePrint, APagePickedInAnyDialogIsTheTemplatesAndComesBackWithIt) {
  const std::string stock = program.Data("Mode/未命名.pmt");
  TMainForm* f = Start();
  Printer()->ChoosePrinter("cwpdf");
  struct Paper {
    const char* name;
    int code;           // the page setup's entry
    double shortSide, longSide;
    const char* media;  // what the job asks the queue for
  } papers[] = {{"A4", DMPAPER_A4, 210, 297, "iso_a4_210x297mm"},
                {"A5", DMPAPER_A5, 148, 210, "iso_a5_148x210mm"},
                {"B5", DMPAPER_B5, 182, 257, "jis_b5_182x257mm"},
                {"Letter", DMPAPER_LETTER, 215.9, 279.4, "na_letter_8.5x11in"},
                {"own size", DMPAPER_USER, 130.5, 190.5, "custom_130.5x190.5mm_130.5x190.5mm"}};
  enum Where { kPreviewSetup, kPrintDialog, kPrinterSetup };
  const char* whereNames[] = {"打印设置", "页面设置", "打印机设置"};
  int n = 0;
  for (const Paper& paper : papers)
    for (bool across : {false, true})
      for (Where where : {kPreviewSetup, kPrintDialog, kPrinterSetup}) {
        SCOPED_TRACE(testing::Message() << paper.name << (across ? " 横向 in " : " 纵向 in ") << whereNames[where]);
        const std::string file = program.Home().File("pages/" + std::to_string(++n) + ".pmt");
        fs::create_directories(fs::path(file).parent_path());
        SaveCardTemplate(file, LoadCardTemplate(stock));
        Open(f, file);
        // Whatever the case before left, this template is on its own page.
        TQRPage& page = f->QuickRep1->Page;
        EXPECT_EQ(page.GetPaperSize(), TQRPaperSize::A4);
        EXPECT_DOUBLE_EQ(page.PageWidth(), 210);
        EXPECT_DOUBLE_EQ(page.PageLength(), 297);

        const bool turnHere = where == kPreviewSetup;
        PreviewPageSetup(f, [&](QDialog* d) {
          auto* papersBox = d->findChild<QComboBox*>("Paper");
          papersBox->setCurrentIndex(papersBox->findData(paper.code));
          if (paper.code == DMPAPER_USER) {
            d->findChild<QDoubleSpinBox*>("PaperWidth")->setValue(paper.shortSide);
            d->findChild<QDoubleSpinBox*>("PaperLength")->setValue(paper.longSide);
          }
          Click(d->findChild<QRadioButton*>(turnHere && across ? "Landscape" : "Portrait"));
          ClickOk(d);
        });
        if (where == kPrintDialog) {
          Face("打印", [&](QDialog* d) {
            EXPECT_TRUE(d->findChild<QRadioButton*>("portrait")->isChecked());
            Click(d->findChild<QRadioButton*>(across ? "landscape" : "portrait"));
            ClickOk(d);
          });
          f->NSetPaper->Click();
        } else if (where == kPrinterSetup) {
          Face("打印设置", [&](QDialog* d) {
            EXPECT_TRUE(Radio(d, "纵向")->isChecked());
            Click(Radio(d, across ? "横向" : "纵向"));
            ClickOk(d);
          });
          f->FilePrintSetup->Click();
        }
        EXPECT_EQ(program.dialogs.Pending(), 0u);
        const double wide = across ? paper.longSide : paper.shortSide;
        const double longSide = across ? paper.shortSide : paper.longSide;
        QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
        const CardTemplate saved = cardtest::ReadTemplateInAnotherProcess(file);
        const TemplatePage held = PageOfTemplate(saved);
        EXPECT_NEAR(held.width, wide, 0.005);
        EXPECT_NEAR(held.length, longSide, 0.005);
        EXPECT_EQ(saved.pageData[70], paper.code);
        EXPECT_EQ(saved.pageData[69], int(longSide));

        Open(f, stock);
        EXPECT_DOUBLE_EQ(page.PageWidth(), 210);
        EXPECT_DOUBLE_EQ(page.PageLength(), 297);
        Open(f, file);
        EXPECT_NEAR(page.PageWidth(), wide, 0.005);
        EXPECT_NEAR(page.PageLength(), longSide, 0.005);
        jobs.clear();
        PrintFirstPage(f);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(cwtest::JobAttribute(jobs[0], "media"), paper.media);
        const std::string pdf = program.Home().File("pages/" + std::to_string(n) + ".pdf");
        ASSERT_EQ(f->QuickRep1->QRPrinter->ExportToPdf(pdf, 1, 1), 1);
        const auto [pdfWidth, pdfLength] = PdfPageMm(pdf);
        EXPECT_NEAR(pdfWidth, wide, 0.2);
        EXPECT_NEAR(pdfLength, longSide, 0.2);
        f->MarkDesignSaved();
      }
}

// The 210 x 148 mm card sheet of a template prints lying across: 页面设置
// and 打印机设置 show 横向, the preview's 打印设置 A5 横向; 纵向 picked in
// either turns it upright, and 横向 turns it back.
TEST_F(TemplatePrint, TheCardSheetShowsAsItPrintsAndTurnsAsPicked) {
  const std::string file = CardSheetTemplate();
  TMainForm* f = Start(file);
  TQRPage& page = f->QuickRep1->Page;
  ASSERT_DOUBLE_EQ(page.PageWidth(), 210);
  ASSERT_DOUBLE_EQ(page.PageLength(), 148);
  PreviewPageSetup(f, [](QDialog* d) {
    EXPECT_EQ(d->findChild<QComboBox*>("Paper")->currentData().toInt(), DMPAPER_A5);
    EXPECT_TRUE(d->findChild<QRadioButton*>("Landscape")->isChecked());
    d->reject();
  });
  const struct {
    const char* dialog;
    bool shownAcross;
    bool pickAcross;
  } steps[] = {{"打印", true, false}, {"打印", false, true}, {"打印设置", true, false}, {"打印设置", false, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << step.dialog << (step.pickAcross ? " 横向" : " 纵向"));
    Face(step.dialog, [&](QDialog* d) {
      EXPECT_EQ(Radio(d, "横向")->isChecked(), step.shownAcross);
      EXPECT_EQ(Radio(d, "纵向")->isChecked(), !step.shownAcross);
      Click(Radio(d, step.pickAcross ? "横向" : "纵向"));
      ClickOk(d);
    });
    (std::string(step.dialog) == "打印" ? f->NSetPaper : f->FilePrintSetup)->Click();
    EXPECT_DOUBLE_EQ(page.PageWidth(), step.pickAcross ? 210 : 148);
    EXPECT_DOUBLE_EQ(page.PageLength(), step.pickAcross ? 148 : 210);
  }
}

// The ink of every page of `pdf` (whatever is not white), in millimetres
// from each edge, the least of the pages: left, top, right, bottom.
TQueueMargins InkClearOfEdges(const std::string& pdf) {
  constexpr int dpi = 50;
  const std::vector<QImage> pages = pdftest::RenderPdf(pdf, dpi);
  if (pages.empty()) return {-1, -1, -1, -1};
  TQueueMargins least{1e9, 1e9, 1e9, 1e9};
  for (const QImage& page : pages) {
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        if (qGray(page.pixel(x, y)) < 240) ink |= QRect(x, y, 1, 1);
    if (ink.isNull()) continue;
    least.Left = std::min(least.Left, pdftest::PixelsToMm(ink.left(), dpi));
    least.Top = std::min(least.Top, pdftest::PixelsToMm(ink.top(), dpi));
    least.Right = std::min(least.Right, pdftest::PixelsToMm(page.width() - 1 - ink.right(), dpi));
    least.Bottom = std::min(least.Bottom, pdftest::PixelsToMm(page.height() - 1 - ink.bottom(), dpi));
  }
  return least;
}

// Every page of `pdf` keeps its ink at least `clear` from the edges (within
// a pixel of the render).
void ExpectInkClear(const std::string& pdf, const TQueueMargins& clear) {
  const TQueueMargins ink = InkClearOfEdges(pdf);
  EXPECT_GE(ink.Left, clear.Left - 0.6);
  EXPECT_GE(ink.Top, clear.Top - 0.6);
  EXPECT_GE(ink.Right, clear.Right - 0.6);
  EXPECT_GE(ink.Bottom, clear.Bottom - 0.6);
}

// The default printer changed by the print system's user while the program
// runs, before its first print and between two: 文件→打印 sends each job to
// the default as it is then, its cards inside what that printer prints on.
TEST_F(TemplatePrint, EachPrintGoesToTheDefaultPrinterLaidOutForIt) {
  TMainForm* f = Start();  // the queues read as the program starts: cwpdf the default
  const struct {
    const char* queue;
    TQueueMargins clear;
  } prints[] = {{"cwedges", {15, 25, 10, 20}}, {"cwpdf", {0, 0, 0, 0}}, {"cwedges", {15, 25, 10, 20}}};
  for (const auto& p : prints) {
    SCOPED_TRACE(p.queue);
    cups_->Admin(std::string("lpadmin -d ") + p.queue);
    const std::string sentTo = QueueOfJob([&] { PrintFirstPage(f); });
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(sentTo, p.queue);
    ExpectInkClear(cups_->Output(jobs[0]), p.clear);
  }
}

// The default printer changed by the print system's user while the preview
// is open, before it opens and after its 打印设置, to a printer of fewer
// cards a page and back: the preview's 打印 lays the pages out for that
// printer before it proposes their range, the preview shows those pages,
// and the proposed range sends every card, inside what the printer prints
// on.
TEST_F(TemplatePrint, ThePreviewsPrintSendsEveryCardToTheDefaultPrinterAsItIsThen) {
  const std::string sheet = CardSheetTemplate();
  TMainForm* f = Start(sheet);
  // Forty holders, 卡001 to 卡040.
  TTable* table = FormPicEdit->Table1;
  const fs::path folder = program.Home().File("forty");
  fs::create_directories(folder);
  for (const char* name : {"data.DBF", "data.DBT", "data.MDX"})
    fs::copy_file(program.DataFolder() / "Mode" / "DATA" / name, folder / name);
  table->Close();
  table->SetDatabaseName(folder.string() + "/");
  table->Open();
  const int stock = table->RecordCount();
  for (int n = 1; n <= 40; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "卡%03d", n);
    if (n <= stock) {
      table->SetRecNo(n);
      table->Edit();
    } else {
      table->Append();
    }
    table->FieldByName("AAAA")->SetAsString(name);
    table->Post();
  }
  table->First();
  ASSERT_EQ(table->RecordCount(), 40);
  const TQueueMargins edgeToEdge{0, 0, 0, 0}, edges{15, 25, 10, 20};
  enum When { kWhileOpen, kBeforeItOpens, kAfterItsSetup };
  const struct {
    const char* name;
    When when;
    const char* from;
    const char* to;
    TQueueMargins clear;
  } cases[] = {
      {"while the preview is open", kWhileOpen, "cwpdf", "cwedges", edges},
      {"before the preview opens", kBeforeItOpens, "cwpdf", "cwedges", edges},
      {"after the preview's 打印设置", kAfterItsSetup, "cwpdf", "cwedges", edges},
      {"back to edge to edge while the preview is open", kWhileOpen, "cwedges", "cwpdf", edgeToEdge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cups_->Admin(std::string("lpadmin -d ") + c.from);
    if (c.when == kBeforeItOpens) cups_->Admin(std::string("lpadmin -d ") + c.to);
    f->NPreview->Click();
    if (c.when == kAfterItsSetup) {
      Face("PageSetup", [](QDialog* d) { ClickOk(d); });
      cwtest::ClickMiddle(PrevForm->BSetPaper);
    }
    cups_->Admin(std::string("lpadmin -d ") + c.to);
    program.dialogs.Records.clear();
    program.dialogs.AcceptInput();
    program.dialogs.AcceptInput();
    const std::string sentTo = QueueOfJob([] { cwtest::ClickMiddle(PrevForm->BPrint); });
    const std::string shown = PrevForm->StatusBar1->GetSimpleText();
    PrevForm->Hide();
    for (const TDialogRecord& r : program.dialogs.Records)
      EXPECT_NE(r.Kind, TDialogRecord::Message) << r.Text;  // no 页码超出范围！ nor any other
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(sentTo, c.to);
    const std::string pdf = cups_->Output(jobs[0]);
    // The preview shows the pages sent.
    const int pages = PdfPages(pdf);
    EXPECT_NE(shown.find("共" + std::to_string(pages) + "页"), std::string::npos) << shown << " / " << pages;
    QProcess text;
    text.start("pdftotext", {QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(cwtest::WaitForChild(text));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    for (int n = 1; n <= 40; ++n) {
      const QString name = QString("卡%1").arg(n, 3, 10, QChar('0'));
      EXPECT_EQ(words.count(name), 1) << name.toStdString();
    }
    ExpectInkClear(pdf, c.clear);
  }
}

// 份数 3 picked in 页面设置 prints three copies of the card on the screen,
// and both range questions (文件→打印 and the preview's 打印) say so before
// anything is sent; the next templates opened print one copy of every page,
// their range questions saying nothing of copies, and 页面设置 shows 全部
// again rather than the range picked for the first card.
TEST_F(TemplatePrint, CopiesAndRangeAreTheCardsOwnAndCopiesSaidBeforeSending) {
  const std::string sheet = CardSheetTemplate();
  TMainForm* f = Start();
  Printer()->ChoosePrinter("cwpdf");
  Face("打印", [](QDialog* d) {
    d->findChild<QSpinBox*>("copies")->setValue(3);
    Click(d->findChild<QRadioButton*>("pageRange"));
    ClickOk(d);
  });
  f->NSetPaper->Click();
  ASSERT_EQ(f->QuickRep1->PrinterSettings.FirstPage, 1);
  // The range questions of the next print, and the job's copies.
  auto print = [&](bool fromPreview) {
    program.dialogs.Records.clear();
    jobs.clear();
    if (fromPreview) {
      f->NPreview->Click();
      program.dialogs.AnswerInput("1");
      program.dialogs.AnswerInput("1");
      cwtest::ClickMiddle(PrevForm->BPrint);
      PrevForm->Hide();
    } else {
      PrintFirstPage(f);
    }
    std::vector<std::string> prompts;
    for (const TDialogRecord& r : program.dialogs.Records)
      if (r.Kind == TDialogRecord::Input) prompts.push_back(r.Text);
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_EQ(jobs.size(), 1u);
    const std::string copies = jobs.empty() ? "" : cwtest::JobAttribute(jobs[0], "copies");
    return std::make_pair(prompts, copies.empty() ? std::string("1") : copies);
  };
  for (bool fromPreview : {false, true}) {
    SCOPED_TRACE(fromPreview ? "the preview's 打印" : "文件→打印");
    const auto [prompts, copies] = print(fromPreview);
    EXPECT_EQ(copies, "3");
    for (const std::string& prompt : prompts)
      EXPECT_NE(prompt.find("共打印 3 份"), std::string::npos) << prompt;
  }
  for (const std::string& file : {sheet, program.Data("Mode/未命名.pmt")}) {
    SCOPED_TRACE(file);
    f->MarkDesignSaved();
    Open(f, file);
    EXPECT_EQ(f->QuickRep1->PrinterSettings.Copies, 1);
    EXPECT_EQ(f->QuickRep1->PrinterSettings.FirstPage, 0);
    EXPECT_EQ(f->QuickRep1->PrinterSettings.LastPage, 0);
    bool allShown = false;
    Face("打印", [&](QDialog* d) {
      allShown = d->findChild<QRadioButton*>("allPages")->isChecked();
      d->reject();
    });
    f->NSetPaper->Click();
    EXPECT_TRUE(allShown);
    for (bool fromPreview : {false, true}) {
      const auto [prompts, copies] = print(fromPreview);
      EXPECT_EQ(copies, "1");
      for (const std::string& prompt : prompts) EXPECT_EQ(prompt.find("份"), std::string::npos) << prompt;
    }
  }
}

}  // namespace
