// Printing to queues of a print scheduler the test starts itself
// (tests/support/privatecups.py), never the machine's: the job reaches the
// queue whole, or the print says why.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/dialogs.h"
#include "platform/dialogs/commdlg.h"
#include "platform/report/printdialog.h"
#include "platform/report/printers.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportctrls.h"
#include "platform/report/printsystem.h"
#include "support/privatecups.h"
#include "support/testenv.h"

namespace fs = std::filesystem;

namespace {

std::string Shell(const std::string& command) { return cwtest::PrivateCups::Shell(command); }

// Runs `user` on the modal Qt dialog titled `title` once it shows.
void WhenDialogShows(const QString& title, std::function<void(QDialog*)> user) {
  auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!shown || shown->windowTitle() != title) {
    QTimer::singleShot(10, [title, user] { WhenDialogShows(title, user); });
    return;
  }
  user(shown);
}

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

}  // namespace
