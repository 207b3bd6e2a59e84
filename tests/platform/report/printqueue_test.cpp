// Printing to queues of a print scheduler the test starts itself
// (tests/support/privatecups.py), never the machine's: the job reaches the
// queue whole, or the print says why.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRect>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/dialogs.h"
#include "platform/db/dbtables.h"
#include "platform/db/dbtest_support.h"
#include "pdftest_support.h"
#include "platform/dialogs/commdlg.h"
#include "platform/report/printdialog.h"
#include "platform/report/printers.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportctrls.h"
#include "platform/report/printsystem.h"
#include "pdftest_support.h"
#include "support/privatecups.h"
#include "support/realdialog.h"
#include "support/realquestion.h"
#include "support/testenv.h"

namespace fs = std::filesystem;

namespace {

std::string Shell(const std::string& command) { return cwtest::PrivateCups::Shell(command); }

using cwtest::WhenDialogShows;

// The scheduler, started once for the whole suite.
class PrintQueueTest : public cwtest::WithPrivateCups<::testing::Test> {
 protected:
  static fs::path folder() { return cups_->Folder(); }
  static std::string Socket() { return cups_->Socket(); }
  static void UseSystemless() { cups_->Leave(); }
  static void UseServer() { cups_->Use(); }
  static void Admin(const std::string& args) { cups_->Admin(args); }

  void SetUp() override {
    if (!cups_->Started()) GTEST_SKIP() << "no private print scheduler: " << cups_->Why();
    UseServer();
    unsetenv("CW_PRINTER_PDF");
    printer = std::make_unique<TPrinter>();
    printer->OnJobSent = [this](const std::string& queue, int job) { sent.push_back({queue, job}); };
    printer->OnFileWritten = [this](const std::string& file) { written.push_back(file); };
  }
  void TearDown() override { UseServer(); }

  // A card table of eight records named "card 1" to "card 8".
  void MakeEightCards(TTable& table) {
    dbtest::CreateCardTable(table, dir.path().string() + "/", 60);
    for (int i = 1; i <= 8; ++i) {
      table.Append();
      table.FieldByName("AAAA")->SetAsString("card " + std::to_string(i));
      table.Post();
    }
  }

  // `count` pages, page k saying "第k页 name" in a large font.
  void PrintPages(int count, const std::string& name) {
    printer->PrintPages(count, [&](int index, QPainter& painter, int dpi, const TPrinter::TJpegDrawer&) {
      QFont font("Noto Sans CJK SC");
      font.setPixelSize(dpi / 3);
      painter.setFont(font);
      painter.drawText(dpi, dpi, QString::fromStdString("第" + std::to_string(index + 1) + "页 " + name));
    });
  }
  // The file the PDF queue wrote for `job`.
  std::string Output(int job) { return cups_->Output(job); }
  static int PdfPages(const std::string& pdf) {
    const std::string info = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
  }

  std::unique_ptr<TPrinter> printer;
  struct TSent {
    std::string Queue;
    int Job;
  };
  std::vector<TSent> sent;
  std::vector<std::string> written;
  cwtest::TempDir dir;
};

// The user's own print settings (lpoptions) in the test's home folder.
void WriteLpoptions(const std::string& text) {
  const fs::path folder = fs::path(std::getenv("HOME")) / ".cups";
  if (text.empty()) {
    fs::remove(folder / "lpoptions");
    return;
  }
  fs::create_directories(folder);
  std::ofstream(folder / "lpoptions") << text;
}

TEST_F(PrintQueueTest, TheDefaultQueueIsTheOneShownAndTheOnePrintedTo) {
  TStrings* names = printer->Printers();
  ASSERT_EQ(names->Count(), 3);
  EXPECT_EQ(names->Get(0), "cwpdf");
  EXPECT_EQ(names->Get(1), "cwsecond");
  EXPECT_EQ(names->Get(2), "PDF");
  EXPECT_EQ(printer->GetPrinterIndex(), -1);
  EXPECT_EQ(printer->TargetQueue(), "cwpdf");
  EXPECT_EQ(printer->TargetIndex(), 0);
  EXPECT_FALSE(printer->PrintsToFile());
  // The queue's PPD lays pages out at 300 dpi.
  EXPECT_EQ(printer->Resolution(), 300);

  // The second queue made the default: the setup dialog, confirmed as it
  // stands, shows it and leaves printing on the default.
  Admin("lpadmin -d cwsecond");
  TScriptedDialogs dialogs;
  int shown = -2;
  dialogs.AnswerDialog([&](TCommonDialog* dialog) {
    shown = static_cast<TPrinterSetupDialog*>(dialog)->PrinterIndex;
    return true;
  });
  TPrinterSetupDialog setup(nullptr);
  TPrinter* kept = Printer();
  ASSERT_TRUE(setup.Execute());
  EXPECT_EQ(shown, -1);
  EXPECT_EQ(kept->TargetQueue(), "cwsecond");
  EXPECT_EQ(kept->TargetIndex(), 1);
  Admin("lpadmin -d cwpdf");
  kept->RefreshPrinters();
  EXPECT_EQ(kept->TargetQueue(), "cwpdf");
}

TEST_F(PrintQueueTest, AJobReachesTheQueueWholeWithItsNameAndCopies) {
  printer->Title = "卡片报表";
  printer->ProposedFileName = [] { return std::string("员工卡"); };
  printer->SetPaperSize(148, 210);
  printer->JobCopies = 2;
  PrintPages(3, "工门黄");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Queue, "cwpdf");
  EXPECT_TRUE(written.empty());
  EXPECT_GT(printer->LastJobBytes(), 0);
  const std::string out = Output(sent[0].Job);
  ASSERT_TRUE(fs::exists(out)) << out;
  // The job carries the template's name.
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "cwpdf", 0, CUPS_WHICHJOBS_ALL);
  std::string title;
  for (int i = 0; i < count; ++i)
    if (jobs[i].id == sent[0].Job) title = jobs[i].title;
  cupsFreeJobs(count, jobs);
  EXPECT_EQ(title, "员工卡");
  // Two copies of three pages, one after another, on A5.
  EXPECT_EQ(PdfPages(out), 6);
  const std::string text = Shell("pdftotext '" + out + "' - 2>/dev/null");
  for (const char* page : {"第1页 工门黄", "第2页 工门黄", "第3页 工门黄"}) EXPECT_NE(text.find(page), std::string::npos) << text;
  EXPECT_LT(text.find("第3页"), text.rfind("第1页"));
  const std::string info = Shell("pdfinfo '" + out + "' 2>/dev/null");
  EXPECT_NE(info.find("(A5)"), std::string::npos) << info;
}

// Three copies of pages 1 and 2, to a queue and into a file: one whole
// copy after another when collated, else each page three times over.
TEST_F(PrintQueueTest, CopiesComeCollatedOrPageByPageAsAsked) {
  TQRPrinter pages;
  pages.BeginDoc(210, 297);
  for (const char* text : {"第1页", "第2页"}) {
    pages.NewPage();
    TQRDrawing d;
    d.Kind = TQRDrawing::dkText;
    d.X = d.Y = 600;
    d.FontHeight = -240;
    d.FontName = "Noto Sans CJK SC";
    d.Text = text;
    pages.AddDrawing(std::move(d));
  }
  pages.EndDoc();
  const std::string file = dir.file("copies.pdf");
  for (const char* to : {"cwpdf", "PDF"})
    for (const bool collate : {true, false}) {
      SCOPED_TRACE(std::string(to) + (collate ? " collated" : " page by page"));
      printer->ChoosePrinter(to);
      printer->FileName = file;
      sent.clear();
      EXPECT_EQ(pages.Print(printer.get(), 1, 2, 3, collate), 6);
      std::string printed = file;
      if (printer->PrintsToFile()) {
        ASSERT_TRUE(sent.empty());
      } else {
        ASSERT_EQ(sent.size(), 1u);
        printed = Output(sent[0].Job);
      }
      EXPECT_EQ(pdftest::PagesSaid(printed), collate ? "121212" : "111222");
    }
}

TEST_F(PrintQueueTest, APrintToAFileLeavesTheFileAloneForTheNextPrintToAQueue) {
  const std::string file = dir.file("a.pdf");
  printer->ChoosePrinter("PDF");
  printer->FileName = file;
  PrintPages(1, "file");
  ASSERT_EQ(written.size(), 1u);
  const std::string before = cwtest::FileContents(file);
  ASSERT_FALSE(before.empty());
  printer->SetPrinterIndex(0);
  PrintPages(1, "queue");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(cwtest::FileContents(file), before);
  EXPECT_EQ(written.size(), 1u);
  EXPECT_NE(Shell("pdftotext '" + Output(sent[0].Job) + "' - 2>/dev/null").find("第1页 queue"), std::string::npos);
}

TEST_F(PrintQueueTest, APrintThatCannotReachItsQueueSaysWhy) {
  struct Case {
    const char* name;
    std::function<void()> before, after;
    const char* queue;
    const char* says;
  };
  const Case cases[] = {
      {"rejecting", [] { Admin("cupsreject cwsecond"); }, [] { Admin("cupsaccept cwsecond"); }, "cwsecond",
       "不接受打印作业"},
      {"removed", [] {}, [] {}, "removed-after-start", "找不到打印机“removed-after-start”"},
      {"no scheduler", [] { UseSystemless(); }, [] { UseServer(); }, "cwpdf", "打印系统没有运行"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer->ChoosePrinter(c.queue);
    c.before();
    const size_t outputs = Shell("ls " + (folder() / "out").string()).size();
    try {
      PrintPages(1, c.name);
      ADD_FAILURE() << "printed";
    } catch (const EPrinter& e) {
      EXPECT_NE(e.Message.find(c.says), std::string::npos) << e.Message;
    }
    c.after();
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(printer->Printing());
    EXPECT_EQ(Shell("ls " + (folder() / "out").string()).size(), outputs);
  }
}

TEST_F(PrintQueueTest, ADefaultPrinterThatIsGoneIsNamedBeforeTheFileIsAskedFor) {
  ASSERT_EQ(printer->TargetQueue(), "cwpdf");
  UseSystemless();
  TScriptedDialogs dialogs;
  dialogs.AnswerDialog([&](TCommonDialog* dialog) {
    return static_cast<TSaveDialog*>(dialog)->ChooseFiles({dir.file("fallback.pdf")});
  });
  PrintPages(1, "fallback");
  ASSERT_EQ(dialogs.Records.size(), 2u);
  EXPECT_EQ(dialogs.Records[0].Kind, TDialogRecord::Message);
  EXPECT_NE(dialogs.Records[0].Text.find("默认打印机“cwpdf”"), std::string::npos) << dialogs.Records[0].Text;
  EXPECT_EQ(dialogs.Records[1].Kind, TDialogRecord::Common);
  EXPECT_EQ(written, std::vector<std::string>{dir.file("fallback.pdf")});
}

// The dialogs' own faces, with the second queue the default: 打印机设置
// shows it and, confirmed as it stands, leaves printing there; the print
// dialog of 页面设置 shows it too, and the first queue can be picked there.
TEST_F(PrintQueueTest, ThePrinterDialogsShowThePrinterThatPrints) {
  Admin("lpadmin -d cwsecond");
  TPrinter* global = Printer();
  global->SetPrinterIndex(-1);
  TScriptedDialogs dialogs;
  auto face = [&](const QString& title, std::function<void(QDialog*, QComboBox*)> user) {
    dialogs.AnswerDialog([title, user](TCommonDialog* d) {
      QTimer::singleShot(0, [title, user] {
        WhenDialogShows(title, [user](QDialog* q) { user(q, q->findChild<QComboBox*>("printer")); });
      });
      return d->RunPlatformDialog();
    });
  };
  face("打印设置", [](QDialog* q, QComboBox* printers) {
    ASSERT_NE(printers, nullptr);
    EXPECT_EQ(printers->currentText(), "cwsecond");
    QTest::mouseClick(q->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  TPrinterSetupDialog setup(nullptr);
  ASSERT_TRUE(setup.Execute());
  EXPECT_EQ(global->GetPrinterIndex(), -1);
  EXPECT_EQ(global->TargetQueue(), "cwsecond");

  face("打印", [](QDialog* q, QComboBox* printers) {
    ASSERT_NE(printers, nullptr);
    EXPECT_EQ(printers->currentText(), "cwsecond");
    printers->setFocus();
    QTest::keyClick(printers, Qt::Key_Up);
    EXPECT_EQ(printers->currentText(), "cwpdf");
    QTest::mouseClick(q->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  TPrintDialog print(nullptr);
  print.PrinterIndex = -1;
  ASSERT_TRUE(print.Execute());
  EXPECT_EQ(print.PrinterIndex, 0);
  Admin("lpadmin -d cwpdf");
  global->RefreshPrinters();
}

// A report's copies, chosen in its print dialog, are made by the queue from
// one document; the printer's next document is one copy again.
TEST_F(PrintQueueTest, AReportsCopiesAreTheQueuesToMake) {
  TPrinter* global = Printer();
  global->RefreshPrinters();
  global->SetPrinterIndex(-1);
  global->OnJobSent = [this](const std::string& queue, int job) { sent.push_back({queue, job}); };
  TQuickRep report;
  report.Page.Columns = 1;
  auto* band = new TQRBand;
  band->SetParent(&report);
  band->SetHeight(300);
  auto* label = new TQRLabel;
  label->SetParent(band);
  label->SetCaption("副本卡片");
  report.Prepare();
  report.PrinterSettings.Copies = 3;
  EXPECT_EQ(report.Print(), 3);
  EXPECT_EQ(global->JobCopies, 1);
  ASSERT_EQ(sent.size(), 1u);
  const std::string out = Output(sent[0].Job);
  EXPECT_EQ(PdfPages(out), 3);
  const std::string text = Shell("pdftotext '" + out + "' - 2>/dev/null");
  size_t copies = 0;
  for (size_t at = text.find("副本卡片"); at != std::string::npos; at = text.find("副本卡片", at + 1)) ++copies;
  EXPECT_EQ(copies, 3u);
  global->OnJobSent = nullptr;
}

// Answers the next printer dialog titled `title` (the report's 打印 of
// 页面设置, or 打印设置) through its face: checks that it shows `shows` (when
// given) and whether it notes that printer, picks the entry whose text
// holds `pick` (when given) and confirms.
void AnswerPrinterDialog(TScriptedDialogs& dialogs, const QString& title, const std::string& shows,
                         const std::string& pick, bool noted) {
  dialogs.AnswerDialog([=](TCommonDialog* d) {
    QTimer::singleShot(0, [=] {
      WhenDialogShows(title, [=](QDialog* q) {
        auto* printers = q->findChild<QComboBox*>("printer");
        auto* note = q->findChild<QLabel*>("printerNote");
        ASSERT_NE(printers, nullptr);
        ASSERT_NE(note, nullptr);
        if (!shows.empty()) {
          EXPECT_EQ(printers->currentText().toStdString(), shows) << title.toStdString();
        }
        EXPECT_EQ(note->isVisibleTo(q), noted) << note->text().toStdString();
        printers->setFocus();
        for (int i = 0; !pick.empty() && i < printers->count() &&
                        printers->currentText().toStdString().find(pick) == std::string::npos;
             ++i)
          QTest::keyClick(printers, i == 0 ? Qt::Key_Home : Qt::Key_Down);
        for (QAbstractButton* button : q->findChild<QDialogButtonBox*>()->buttons())
          if (q->findChild<QDialogButtonBox*>()->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            QTest::mouseClick(button, Qt::LeftButton);
            break;
          }
      });
    });
    return d->RunPlatformDialog();
  });
}

// The report's print dialog (文件→页面设置) run on its face.
void RunReportPrintDialog(TScriptedDialogs& dialogs, const std::string& shows, const std::string& pick) {
  AnswerPrinterDialog(dialogs, "打印", shows, pick, false);
  TQuickRep report;
  EXPECT_TRUE(report.PrinterSetup());
}

// 打印机设置 run on its face.
void RunPrinterSetup(TScriptedDialogs& dialogs, const std::string& shows, const std::string& pick, bool noted) {
  AnswerPrinterDialog(dialogs, "打印设置", shows, pick, noted);
  TPrinterSetupDialog setup(nullptr);
  EXPECT_TRUE(setup.Execute());
}

// The job number in what lp said ("request id is QUEUE-N (1 file(s))").
int LpJob(const std::string& said) {
  const size_t at = said.find("request id is ");
  const size_t dash = at == std::string::npos ? std::string::npos : said.find(' ', at + 14);
  return dash == std::string::npos ? 0 : std::atoi(said.c_str() + said.rfind('-', dash) + 1);
}

// What a user of the print system expects of the program's printing, each
// case a print of a sheet of cards (a report on its own page) or a print
// with no page of its own: where the job goes (or that none goes
// anywhere), what the user is told, what the printer dialogs show when
// opened just before and confirmed, and what the job carries.
TEST_F(PrintQueueTest, PrintsWhereAndAsThePrintSystemsUserExpects) {
  ASSERT_TRUE(cups_->AddQueue("cwa5", "", "-o PageSize=A5"));
  ASSERT_TRUE(cups_->AddQueue("cwgone", ""));
  ASSERT_TRUE(cups_->AddQueue("财务部打印机", "财务部 三楼"));
  TPrinter* global = Printer();
  struct Case {
    const char* name;
    // Run before 打印机设置 opens, before the print, and at the end.
    std::function<void()> before, beforePrint, after;
    const char* choose;  // the queue chosen first; empty: the default
    const char* pick;    // the entry picked in 打印机设置 by words it shows
    const char* shows;   // what 打印机设置 shows, confirmed as it stands
    bool noted;          // and whether it says that printer is out of reach
    const char* queue;   // where the job goes; empty: nowhere
    const char* says;    // what the user is told (a message or the error)
    const char* jobHas;  // an attribute of the job and its value
    const char* paper;   // the paper of the job's pages
    bool freshPrinter;   // printed by a printer object new to a print system that is down
    const char* pickFirst = "";  // picked in 页面设置 before 打印机设置
    bool noPage = false;   // a print with no page of its own (底图→打印)
    bool likeLp = false;   // the job's queue and sides are those of lp's job
  };
  auto none = [] {};
  const Case cases[] = {
      {"the user's default and saved options",
       [] { WriteLpoptions("Default cwa5\nDest cwsecond sides=two-sided-long-edge copies=4\n"); }, none,
       [] { WriteLpoptions(""); }, "", "", "cwa5", false, "cwa5", "", "", "A4", false},
      {"an instance as the default",
       [] { WriteLpoptions("Dest cwsecond/duplex sides=two-sided-long-edge\nDefault cwsecond/duplex\n"); }, none,
       [] { WriteLpoptions(""); }, "", "", "cwsecond/duplex", false, "cwsecond/duplex", "", "sides=two-sided-long-edge",
       "A4", false, "", false, true},
      {"saved media, no page",
       [] { WriteLpoptions("Dest cwsecond media=A5 sides=two-sided-long-edge\n"); }, none, [] { WriteLpoptions(""); },
       "cwsecond", "", "", false, "cwsecond", "", "media=iso_a5_148x210mm", "A5", false, "", true},
      {"saved media, a sheet",
       [] { WriteLpoptions("Dest cwsecond media=A5 sides=two-sided-long-edge\n"); }, none, [] { WriteLpoptions(""); },
       "cwsecond", "", "", false, "cwsecond", "", "media=iso_a4_210x297mm", "A4", false},
      {"LPDEST naming a removed queue", [] { setenv("LPDEST", "cwremoved", 1); }, none, [] { unsetenv("LPDEST"); },
       "", "", "cwremoved  (已不存在)", true, "", "找不到打印机“cwremoved”", "", "", false},
      {"a saved option under the print's own",
       [] { WriteLpoptions("Dest cwsecond sides=two-sided-long-edge copies=4\n"); }, none, [] { WriteLpoptions(""); },
       "cwsecond", "", "", false, "cwsecond", "", "sides=two-sided-long-edge", "A4", false},
      {"a queue picked by its description", none, none, none, "", "财务部 三楼", "", false, "财务部打印机", "", "", "A4",
       false},
      {"a printer picked in 页面设置, then another in 打印机设置", none, none, none, "", "财务部 三楼", "", false,
       "财务部打印机", "", "", "A4", false, "cwa5"},
      {"a chosen queue removed", [] { Admin("lpadmin -x cwgone"); }, none, none, "cwgone", "", "cwgone  (已不存在)",
       true, "", "找不到打印机“cwgone”", "", "", false},
      {"the scheduler restarting while the dialog opens", [] { cups_->Halt(); },
       [] {
         EXPECT_TRUE(cups_->Resume());
         UseServer();
       },
       none, "cwsecond", "", "cwsecond", true, "cwsecond", "", "", "A4", false},
      {"a stopped queue", [] { Admin("cupsdisable -r 'paper jam' cwsecond"); }, none,
       [] {
         Admin("cancel -a cwsecond");
         Admin("cupsenable cwsecond");
       },
       "cwsecond", "", "", false, "cwsecond", "打印机“cwsecond”已停止（paper jam）", "", "", false},
      {"a rejecting queue's reason", [] { Admin("cupsreject -r 'out of toner' cwsecond"); }, none,
       [] { Admin("cupsaccept cwsecond"); }, "cwsecond", "", "", false, "", "现在不接受打印作业（out of toner）", "", "",
       false},
      {"the print system down at start", [] { UseSystemless(); }, none, [] { UseServer(); }, "", "", "", false, "",
       "打印系统没有运行", "", "", true},
      {"an A5 queue, a sheet", none, none, none, "cwa5", "", "", false, "cwa5", "",
       "media=iso_a4_210x297mm", "A4", false},
      {"a default changed while running, no page", none,
       [] {
         Printer()->PageWidth();  // the old default's paper taken
         Admin("lpadmin -d cwa5");
       },
       [] { Admin("lpadmin -d cwpdf"); }, "", "", "", false, "cwa5", "", "media=iso_a5_148x210mm", "A5", false, "",
       true},
      {"the small queue, no page", none, none, none, "cwa5", "", "", false, "cwa5", "",
       "media=iso_a5_148x210mm", "A5", false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    global->RefreshPrinters();
    global->SetPrinterIndex(-1);
    if (*c.choose) global->ChoosePrinter(c.choose);
    c.before();
    std::unique_ptr<TPrinter> fresh;
    if (c.freshPrinter) fresh = std::make_unique<TPrinter>();
    TPrinter* used = fresh ? fresh.get() : global;
    sent.clear();
    written.clear();
    used->OnJobSent = [this](const std::string& queue, int job) { sent.push_back({queue, job}); };
    used->OnFileWritten = [this](const std::string& file) { written.push_back(file); };
    TScriptedDialogs dialogs;
    if (*c.pickFirst) RunReportPrintDialog(dialogs, "", c.pickFirst);
    if (*c.shows || *c.pick) RunPrinterSetup(dialogs, c.shows, c.pick, c.noted);
    const size_t dialogsBefore = dialogs.Records.size();
    c.beforePrint();
    if (c.freshPrinter)
      dialogs.AnswerDialog(
          [this](TCommonDialog* d) { return static_cast<TSaveDialog*>(d)->ChooseFiles({dir.file("down.pdf")}); });
    const size_t outputs = Shell("ls " + (folder() / "out").string()).size();
    std::string told;
    int proposed = 0;
    {
      TQuickRep report;
      report.Page.SetPaperSize(TQRPaperSize::Default);
      auto* band = new TQRBand;
      band->SetParent(&report);
      band->SetHeight(200);
      auto* label = new TQRLabel;
      label->SetParent(band);
      label->SetCaption(std::string("卡片 ") + c.name);
      try {
        if (c.noPage) {
          used->UseQueuePaper();
          used->PrintPages(1, [&c](int, QPainter& painter, int dpi, const TPrinter::TJpegDrawer&) {
            QFont font("Noto Sans CJK SC");
            font.setPixelSize(dpi / 6);
            painter.setFont(font);
            painter.drawText(dpi, dpi, QString::fromStdString(std::string("卡片 ") + c.name));
          });
          proposed = std::string(c.paper) == "A5" ? int(TQRPaperSize::A5) : int(TQRPaperSize::A4);
        } else {
          report.Prepare();
          // The page setup proposes the paper the report is laid out on.
          proposed = PageSetupOfPage(report.Page).PaperSize;
          report.QRPrinter->Print(used, 1, report.PageCount());
        }
      } catch (const EPrinter& e) {
        told = e.Message;
      }
    }
    for (const TDialogRecord& r : dialogs.Records)
      if (r.Kind == TDialogRecord::Message) told += r.Text;
    // The program's job is the one lp makes of the same destination.
    std::string lpSaid;
    if (c.likeLp && sent.size() == 1) lpSaid = Shell("lp -t likelp '" + Output(sent[0].Job) + "' 2>&1");
    // Nothing asks for a file but where the print goes into one.
    size_t fileDialogs = 0;
    for (size_t i = dialogsBefore; i < dialogs.Records.size(); ++i)
      if (dialogs.Records[i].Kind == TDialogRecord::Common) ++fileDialogs;
    EXPECT_EQ(fileDialogs, c.freshPrinter ? 1u : 0u);
    c.after();
    if (*c.says) {
      EXPECT_NE(told.find(c.says), std::string::npos) << told;
    } else {
      EXPECT_EQ(told, "");
    }
    if (*c.queue) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].Queue, c.queue);
      if (*c.jobHas) {
        const std::string has = c.jobHas;
        const std::string name = has.substr(0, has.find('='));
        EXPECT_EQ(name + "=" + cwtest::JobAttribute(sent[0].Job, name.c_str()), has);
        // The print's own copies win over the saved ones.
        EXPECT_EQ(cwtest::JobAttribute(sent[0].Job, "copies"), "1");
      }
      if (c.likeLp) {
        const int lpJob = LpJob(lpSaid);
        ASSERT_GT(lpJob, 0) << lpSaid;
        for (const char* attribute : {"job-printer-uri", "sides"})
          EXPECT_EQ(cwtest::JobAttribute(sent[0].Job, attribute), cwtest::JobAttribute(lpJob, attribute)) << attribute;
      }
      if (*c.pickFirst) {
        // Every dialog that shows a printer shows the one that printed.
        const std::string label = global->PrinterLabel(global->TargetIndex());
        RunReportPrintDialog(dialogs, label, "");
        RunPrinterSetup(dialogs, label, "", false);
        EXPECT_EQ(global->TargetName(), c.queue);
      }
      if (*c.paper) {
        EXPECT_EQ(proposed, std::string(c.paper) == "A5" ? int(TQRPaperSize::A5) : int(TQRPaperSize::A4));
        const std::string out = Output(sent[0].Job);
        EXPECT_NE(Shell("pdfinfo '" + out + "' 2>/dev/null").find(std::string("(") + c.paper + ")"), std::string::npos)
            << out;
        const std::string text = Shell("pdftotext '" + out + "' - 2>/dev/null");
        EXPECT_NE(text.find(std::string("卡片 ") + c.name), std::string::npos) << text;
      }
    } else {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(Shell("ls " + (folder() / "out").string()).size(), outputs);
    }
    if (c.freshPrinter) {
      // Told before the file is asked for, and printed into it.
      ASSERT_EQ(dialogs.Records.size(), 2u);
      EXPECT_EQ(dialogs.Records[0].Kind, TDialogRecord::Message);
      EXPECT_EQ(dialogs.Records[1].Kind, TDialogRecord::Common);
      EXPECT_EQ(written, std::vector<std::string>{dir.file("down.pdf")});
    }
  }
  global->SetPrinterIndex(-1);
  global->OnJobSent = nullptr;
  global->OnFileWritten = nullptr;
  Admin("lpadmin -x cwa5");
  Admin("lpadmin -x '财务部打印机'");
  global->RefreshPrinters();
}

// A printer that cannot print near the paper's edges: what it prints on is
// the page less those margins, which a picture placed at its corner keeps
// clear of; a PDF file prints on the whole page.
TEST_F(PrintQueueTest, ThePrintableAreaLeavesOutTheQueuesHardwareMargins) {
  // The PDF queue's own description, with a quarter inch (18 points) its
  // printer cannot print on around A4.
  std::string ppd = cwtest::FileContents("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"*HWMargins: 0 0 0 0", "*HWMargins: 18 18 18 18"},
           {"*ImageableArea A4/A4: \"0 0 595 842\"", "*ImageableArea A4/A4: \"18 18 577 824\""}}) {
    const size_t at = ppd.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    ppd.replace(at, from.size(), to);
  }
  const std::string file = (folder() / "margins.ppd").string();
  std::ofstream(file) << ppd;
  Admin("lpadmin -p cwmargins -E -v cups-pdf:/ -P " + file);
  printer->RefreshPrinters();
  printer->ChoosePrinter("cwmargins");
  ASSERT_EQ(printer->Resolution(), 300);
  const TRect area = printer->PrintableArea();
  // A quarter inch at 300 dpi on each side of the page.
  EXPECT_EQ(area.Left, 75);
  EXPECT_EQ(area.Top, 75);
  EXPECT_EQ(area.Right, printer->PageWidth() - 75);
  EXPECT_EQ(area.Bottom, printer->PageHeight() - 75);
  printer->ChoosePrinter("PDF");
  const TRect whole = printer->PrintableArea();
  EXPECT_EQ(whole.Left, 0);
  EXPECT_EQ(whole.Top, 0);
  EXPECT_EQ(whole.Right, printer->PageWidth());
  Admin("lpadmin -x cwmargins");
}

// The dark areas of a page picture, each as its box (pixels touching
// along a side are one area).
std::vector<QRect> DarkAreas(const QImage& page) {
  std::vector<QRect> areas;
  std::vector<char> seen(size_t(page.width()) * size_t(page.height()), 0);
  std::vector<QPoint> todo;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      if (seen[size_t(y) * page.width() + x] || !pdftest::Dark(page, x, y)) continue;
      QRect box(x, y, 1, 1);
      todo.push_back({x, y});
      seen[size_t(y) * page.width() + x] = 1;
      while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        box |= QRect(p, QSize(1, 1));
        for (const QPoint& n : {QPoint(p.x() + 1, p.y()), QPoint(p.x() - 1, p.y()), QPoint(p.x(), p.y() + 1),
                                QPoint(p.x(), p.y() - 1)}) {
          if (n.x() < 0 || n.y() < 0 || n.x() >= page.width() || n.y() >= page.height()) continue;
          char& s = seen[size_t(n.y()) * page.width() + n.x()];
          if (s || !pdftest::Dark(page, n.x(), n.y())) continue;
          s = 1;
          todo.push_back(n);
        }
      }
      areas.push_back(box);
    }
  return areas;
}

// A sheet of black 88.9 x 56.9 mm cards of `table`'s records, two columns
// asked for, with a page footer holding a small black page number; the
// card `cardLeft` pixels into its band.
void BuildCardSheet(TQuickRep& report, TTable& table, int cardLeft = 0) {
  report.DataSet = &table;
  report.Page.Columns = 2;
  report.Page.ColumnSpace = 2;
  auto* detail = new TQRBand;
  detail->SetParent(&report);
  detail->SetHeight(234);  // 61.9 mm: a card and 5 mm below it
  auto* card = new TQRLabel;
  card->SetParent(detail);
  card->SetBounds(cardLeft, 0, 336, 215);  // 88.9 x 56.9 mm
  card->SetColor(clBlack);
  if (cardLeft) {
    detail->Card = card;
    // A blank label at the band's edge, as a card's designer keeps one.
    auto* blank = new TQRLabel;
    blank->SetParent(detail);
    blank->SetBounds(0, 0, 8, 13);
  }
  auto* footer = new TQRBand;
  footer->BandType = rbPageFooter;
  footer->SetParent(&report);
  footer->SetHeight(20);
  auto* number = new TQRLabel;
  number->SetParent(footer);
  number->SetBounds(0, 0, 40, 20);
  number->SetColor(clBlack);
}

// The first page of a printed card sheet (BuildCardSheet) laid out as
// `sheet`: `cards` whole cards, nothing larger than the page number beside
// them, and no ink nearer an edge than `clear` (millimetres left, top,
// right, bottom, as the sheet lies).
void ExpectCardSheet(const std::string& pdf, const TQRPage& sheet, int cards, const TQueueMargins& clear) {
  constexpr int dpi = 72;
  const std::vector<QImage> pages = pdftest::RenderPdf(pdf, dpi);
  ASSERT_FALSE(pages.empty());
  const QImage& page = pages[0];
  // A queue may turn a page that lies wider than long back upright.
  const bool turned = (sheet.PageWidth() > sheet.PageLength()) != (page.width() > page.height());
  int whole = 0;
  QRect ink;
  for (const QRect& area : DarkAreas(page)) {
    ink |= area;
    double w = pdftest::PixelsToMm(area.width(), dpi), h = pdftest::PixelsToMm(area.height(), dpi);
    if (turned) std::swap(w, h);
    // A card, or the page number: nothing larger (cards over each other).
    if (std::abs(w - 88.9) < 1.5 && std::abs(h - 56.9) < 1.5)
      ++whole;
    else
      EXPECT_TRUE(w < 12 && h < 7) << w << " x " << h << " mm at " << area.x() << "," << area.y();
  }
  EXPECT_EQ(whole, cards);
  const double left = turned ? clear.Top : clear.Left, top = turned ? clear.Left : clear.Top;
  const double right = turned ? clear.Bottom : clear.Right, bottom = turned ? clear.Right : clear.Bottom;
  const double tolerance = 0.6;
  EXPECT_GE(pdftest::PixelsToMm(ink.left(), dpi), left - tolerance);
  EXPECT_GE(pdftest::PixelsToMm(ink.top(), dpi), top - tolerance);
  EXPECT_GE(pdftest::PixelsToMm(page.width() - 1 - ink.right(), dpi), right - tolerance);
  EXPECT_GE(pdftest::PixelsToMm(page.height() - 1 - ink.bottom(), dpi), bottom - tolerance);
}

// A sheet of black 89 x 57 mm cards, two columns asked for, with a page
// footer, printed to queues of other papers and margins: every card whole
// on the paper the sheet asks for, none over another, no ink within 3 mm of
// an edge nor where the printer cannot print (on a 210 x 148 page too); a paper picked in 页面设置
// that is too narrow for the columns takes fewer, and one that holds no
// card is refused naming both sizes.
TEST_F(PrintQueueTest, CardsStayWholeOnTheirPaperInsideWhatThePrinterPrints) {
  ASSERT_TRUE(cups_->AddQueue("cwa5", "", "-o PageSize=A5"));
  ASSERT_TRUE(cups_->AddMarginsQueue("cwedges", 15, 25, 10, 20));
  TPrinter* global = Printer();
  global->RefreshPrinters();
  global->OnJobSent = [this](const std::string& queue, int job) { sent.push_back({queue, job}); };
  TTable table;
  MakeEightCards(table);
  struct Case {
    const char* name;
    const char* queue;
    TQRPaperSize paper;  // the page's paper (页面设置); Custom is 105 x 148 mm
    const char* media;   // what the job asks for; empty: refused
    int cards;           // whole cards on the first page
    double left, top, right, bottom;  // ink at least this far from the edges (mm)
    int cardLeft = 0;  // the card picture's place on its band (pixels)
    double length = 0;  // the page's length, where not its paper's (mm)
  } cases[] = {
      {"the A5 queue", "cwa5", TQRPaperSize::Default, "iso_a4_210x297mm", 8, 10, 10, 3, 3},
      {"the margins queue", "cwedges", TQRPaperSize::Default, "iso_a4_210x297mm", 6, 15, 25, 10, 20},
      // Reaching 92.9 mm from the band's edge, more than the 90 mm column:
      // still two columns of cards, each card whole within its column; the
      // card named, the blank below the fourth needs no room in the column.
      {"the margins queue, the card 4 mm into its band", "cwedges", TQRPaperSize::Default, "iso_a4_210x297mm", 8,
       15, 25, 10, 20, 15},
      // A template's 210 x 148 page is A5 turned, inside that paper's
      // margins turned: the larger of each pair.
      {"210 x 148 on the margins queue", "cwedges", TQRPaperSize::Default, "iso_a5_148x210mm", 1, 25, 15, 25, 15, 0,
       148},
      {"A5 picked: one column", "cwa5", TQRPaperSize::A5, "iso_a5_148x210mm", 2, 10, 10, 3, 3},
      {"A6 picked: no card fits", "cwa5", TQRPaperSize::Custom, "", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    global->ChoosePrinter(c.queue);
    TQuickRep report;
    BuildCardSheet(report, table, c.cardLeft);
    report.Page.SetPaperSize(c.paper);
    if (c.paper == TQRPaperSize::Custom) {
      report.Page.Width = 105;
      report.Page.Length = 148;
    }
    if (c.length > 0) report.Page.Length = c.length;
    if (!*c.media) {
      try {
        report.Print();
        ADD_FAILURE() << "printed";
      } catch (const EQRError& e) {
        EXPECT_NE(e.Message.find("88.9 x 61.9"), std::string::npos) << e.Message;
        EXPECT_NE(e.Message.find("105.0 x 148.0"), std::string::npos) << e.Message;
      }
      EXPECT_TRUE(sent.empty());
      continue;
    }
    report.Print();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(cwtest::JobAttribute(sent[0].Job, "media"), c.media);
    ExpectCardSheet(Output(sent[0].Job), report.Page, c.cards, {c.left, c.top, c.right, c.bottom});
  }
  global->ChoosePrinter("");
  global->OnJobSent = nullptr;
  Admin("lpadmin -x cwa5");
  Admin("lpadmin -x cwedges");
  global->RefreshPrinters();
}

// The default printer changed by the print system's user while the program
// runs: before its first print (the queues read as it started) and then
// between prints of the same sheet, each print's pages are laid out for
// the queue its job goes to, inside what that queue's printer prints on.
TEST_F(PrintQueueTest, EachPrintIsLaidOutForTheDefaultPrinterAsItIsThen) {
  ASSERT_TRUE(cups_->AddMarginsQueue("cwedges", 15, 25, 10, 20));
  TPrinter* global = Printer();
  global->ChoosePrinter("");
  global->RefreshPrinters();  // as the program started: cwpdf the default
  ASSERT_EQ(global->TargetQueue(), "cwpdf");
  global->OnJobSent = [this](const std::string& queue, int job) { sent.push_back({queue, job}); };
  TTable table;
  MakeEightCards(table);
  TQuickRep report;
  BuildCardSheet(report, table);
  const struct {
    const char* queue;  // made the default before the print
    int cards;          // whole cards on the first page
    TQueueMargins clear;
  } prints[] = {{"cwedges", 6, {15, 25, 10, 20}}, {"cwpdf", 8, {3, 3, 3, 3}}, {"cwedges", 6, {15, 25, 10, 20}}};
  for (const auto& p : prints) {
    SCOPED_TRACE(p.queue);
    Admin(std::string("lpadmin -d ") + p.queue);
    sent.clear();
    report.Print();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Queue, p.queue);
    ExpectCardSheet(Output(sent[0].Job), report.Page, p.cards, p.clear);
  }
  Admin("lpadmin -d cwpdf");
  global->OnJobSent = nullptr;
  Admin("lpadmin -x cwedges");
  global->RefreshPrinters();
}

// The print system down when the program starts: 打印机设置 says so, and
// the PDF file it shows, confirmed, stays chosen once the scheduler runs.
// A sheet on a paper of its own going to a queue that does not offer that
// paper asks first, naming both papers: Escape or 否 sends nothing, 是 sends
// the sheet on its own paper. A queue that offers the paper, by name or as
// a size of the user's, asks nothing.
TEST_F(PrintQueueTest, AQueueLackingTheSheetsPaperIsToldBeforeAnythingIsSent) {
  ASSERT_TRUE(cups_->AddPaperQueue("cwonlya5", "A5"));
  printer->RefreshPrinters();
  auto click = [](const char* button) {
    return [button](QMessageBox* box) { QTest::mouseClick(cwtest::BoxButton(box, button), Qt::LeftButton); };
  };
  const struct {
    const char* name;
    const char* queue;
    double width, length;
    std::function<void(QMessageBox*)> user;
    bool asked, sent;
    const char* media;
    const char* paper = "A4 (210 x 297 mm)";  // as the question names it
  } cases[] = {
      {"Escape", "cwonlya5", 210, 297, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, true, false,
       ""},
      {"否", "cwonlya5", 210, 297, click("否(&N)"), true, false, ""},
      {"是", "cwonlya5", 210, 297, click("是(&Y)"), true, true, "iso_a4_210x297mm"},
      {"the queue's own paper", "cwonlya5", 148, 210, nullptr, false, true, "iso_a5_148x210mm"},
      {"a queue with the paper", "cwpdf", 210, 297, nullptr, false, true, "iso_a4_210x297mm"},
      {"a size of the user's", "cwpdf", 100, 160, nullptr, false, true, ""},
      // 160 x 230 mm is a named paper (prc_7) the queue does not list, but
      // a size it takes as one of the user's.
      {"a size of the user's that is a named paper", "cwpdf", 160, 230, nullptr, false, true, ""},
      {"a size typed to the hundredth", "cwpdf", 160.25, 230.75, nullptr, false, true, ""},
      // Asked of a queue without sizes of the user's, it is named as typed.
      {"that size on a queue of one paper", "cwonlya5", 160, 230,
       [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, true, false, "", "160 x 230 mm"},
  };
  const fs::path out = folder() / "out";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    printer->ChoosePrinter(c.queue);
    printer->SetPaperSize(c.width, c.length);
    TScriptedDialogs dialogs;
    std::string said;
    cwtest::TRealQuestion question(dialogs, "模板的纸张是", [&said, &c](QMessageBox* box) {
      said = box->text().toStdString();
      c.user(box);
    });
    sent.clear();
    const auto outputs = std::distance(fs::directory_iterator(out), fs::directory_iterator());
    try {
      PrintPages(1, c.name);
    } catch (const EAbort&) {
    }
    EXPECT_EQ(question.Shown, c.asked ? 1 : 0);
    if (c.asked) {
      EXPECT_EQ(said, std::string("模板的纸张是") + c.paper +
                          "，打印机“cwonlya5”的纸张是A5 (148 x 210 mm)，它没有模板的这种纸张。\n仍按模板的纸张打印吗？");
    }
    ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
    if (!c.sent) {
      EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), outputs);
      continue;
    }
    if (*c.media) {
      EXPECT_EQ(cwtest::JobAttribute(sent[0].Job, "media"), c.media);
    }
    const std::vector<QImage> pages = pdftest::RenderPdf(Output(sent[0].Job), 72);
    ASSERT_EQ(pages.size(), 1u);
    // A printer that has the paper prints on it; one that lacks it puts the
    // page on what it has.
    if (c.asked) continue;
    EXPECT_NEAR(pdftest::PixelsToMm(std::min(pages[0].width(), pages[0].height()), 72), c.width, 1);
    EXPECT_NEAR(pdftest::PixelsToMm(std::max(pages[0].width(), pages[0].height()), 72), c.length, 1);
  }
  printer->ChoosePrinter("");
  Admin("lpadmin -x cwonlya5");
}

TEST_F(PrintQueueTest, ThePdfFileConfirmedWhileThePrintSystemIsDownStaysChosen) {
  UseSystemless();
  TPrinter fresh;
  EXPECT_TRUE(fresh.PrintsToFile());
  EXPECT_NE(fresh.TargetNote().find("打印系统没有运行"), std::string::npos) << fresh.TargetNote();
  fresh.ConfirmPrinter(-1);
  UseServer();
  fresh.RefreshPrinters();
  EXPECT_EQ(fresh.TargetName(), "PDF");
  EXPECT_EQ(fresh.TargetNote(), "");
  fresh.FileName = dir.file("kept.pdf");
  fresh.OnJobSent = [this](const std::string& queue, int job) { sent.push_back({queue, job}); };
  fresh.PrintPages(1, [](int, QPainter& painter, int dpi, const TPrinter::TJpegDrawer&) {
    painter.drawText(dpi, dpi, "kept");
  });
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(fs::exists(dir.file("kept.pdf")));
  // Never confirmed, the default queue takes the print once there is one.
  UseSystemless();
  TPrinter unconfirmed;
  UseServer();
  unconfirmed.RefreshPrinters();
  EXPECT_EQ(unconfirmed.TargetName(), "cwpdf");
}

}  // namespace
