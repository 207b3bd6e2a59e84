// Long documents printed into a PDF file on several threads: the file is
// the one a single thread writes, page for page; a page that fails to draw
// ends the print with the user's file as it was and no work files left.
#include "platform/report/pdfruns.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "pdftest_support.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/jobprogress.h"
#include "platform/controls/progress.h"
#include "platform/controls/stdctrls.h"
#include "platform/dialogs/commdlg.h"
#include "platform/report/printers.h"
#include "platform/report/printtemp.h"
#include "platform/report/qreportpage.h"
#include "platform/runtime/privatetemp.h"
#include "support/testenv.h"
#include "support/childwait.h"

namespace {

// The job the progress window names while a print is finished.
constexpr const char* kFinishJob = "完成打印";

std::string Jpeg(QRgb colour) {
  QImage image(24, 16, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 90);
  return bytes.toStdString();
}

QByteArray Output(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  cwtest::WaitForChild(process);
  return process.readAllStandardOutput();
}

// `actual` holds `pages` pages that render as `expected`'s do, and the
// same text, which `text` gets.
void ExpectSameDocument(const std::string& expected, const std::string& actual, int pages, QByteArray& text) {
  const auto want = pdftest::RenderPdf(expected, 30), got = pdftest::RenderPdf(actual, 30);
  ASSERT_EQ(want.size(), size_t(pages));
  ASSERT_EQ(got.size(), size_t(pages));
  for (int p = 0; p < pages; ++p) EXPECT_TRUE(want[size_t(p)] == got[size_t(p)]) << "page " << p + 1;
  text = Output("pdftotext", {QString::fromStdString(actual), "-"});
  EXPECT_EQ(text, Output("pdftotext", {QString::fromStdString(expected), "-"}));
}

// 取消 clicked in a progress window, through Qt's event path.
void ClickCancel(TProgressWindow& window) {
  QWidget* button = window.CancelButton->Widget();
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Work folders and files the print left in the program's temporary folder.
int RunFoldersLeft() {
  int left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PrivateTempFolder())) {
    const std::string name = entry.path().filename().string();
    left += name.rfind("pdf-", 0) == 0 || name.rfind("job-", 0) == 0;
  }
  return left;
}

class PdfRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("CW_PRINTER_PDF");
    printer.SetPrinterIndex(printer.Printers()->Count() - 1);
    printer.SetPaperSize(105, 148);
    printer.OnFileWritten = [this](const std::string& file) { written.push_back(file); };
  }
  // Page k: its number as text, a box moving down the page, and one of two
  // JPEG photos; the threads that drew pages are counted.
  void DrawPage(int index, QPainter& painter, int dpi, const TPrinter::TJpegDrawer& drawJpeg) {
    {
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
    }
    if (index == failAt) throw std::runtime_error("page failed");
    painter.setPen(Qt::black);
    painter.setFont(QFont("DejaVu Sans", 12));
    painter.drawText(QPoint(dpi / 2, dpi / 2), QString("page %1 张").arg(index + 1));
    painter.fillRect(QRect(dpi / 2, dpi + index * 20, dpi / 2, dpi / 4), Qt::black);
    drawJpeg(QRectF(dpi * 2, dpi, dpi / 2, dpi / 3), photos[size_t(index % 2)]);
  }
  TPrinter::TPageDrawer Drawer() {
    return [this](int index, QPainter& painter, int dpi, const TPrinter::TJpegDrawer& drawJpeg) {
      DrawPage(index, painter, dpi, drawJpeg);
    };
  }

  // Prints `pages` pages into `file` (holding "kept") on `threadCount`
  // threads; a print the user cancels ends silently with the file as it was.
  void PrintUnlessCancelled(bool cancel, int pages, int threadCount, const std::string& file) {
    written.clear();
    if (!cancel) return printer.PrintPages(pages, Drawer(), threadCount);
    EXPECT_THROW(printer.PrintPages(pages, Drawer(), threadCount), EAbort);
    EXPECT_EQ(cwtest::FileContents(file), "kept");
    EXPECT_TRUE(written.empty());
  }
  // The names in the test's folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  cwtest::TempDir dir;
  TPrinter printer;
  std::vector<TQRPictureRef> photos = {std::make_shared<const TQRPicture>(Jpeg(qRgb(200, 0, 0)), 24, 16, 3),
                                       std::make_shared<const TQRPicture>(Jpeg(qRgb(0, 0, 200)), 24, 16, 3)};
  std::vector<std::string> written;
  std::mutex mutex;
  std::set<std::thread::id> threads;
  int failAt = -1;
  rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
  const std::thread::id main = std::this_thread::get_id();
};

// A step of the finish that fails names its work file and the cause; only
// a full or unwritable folder is called so.
TEST(WorkFileMessage, CallsTheFolderFullOnlyWhenItIs) {
  cwtest::TempDir dir;
  const std::string file = dir.file("joined.pdf");
  const struct {
    int error;
    bool folder;        // the message is the temporary folder's
    const char* cause;  // else the cause named beside the file
  } cases[] = {{ENOSPC, true, "设备上没有空间"}, {EACCES, true, "权限不够"}, {EROFS, true, "只读文件系统"},
               {EIO, false, "输入/输出错误"},   {EFBIG, false, "文件过大"}, {ENOENT, false, "没有那个文件或目录"},
               {0, false, "内容不是预期的 PDF 文件"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    const std::string message = WorkFileMessage(file, c.error);
    EXPECT_EQ(message.find("已满或无法写入") != std::string::npos, c.folder) << message;
    EXPECT_NE(message.find(c.cause), std::string::npos) << message;
    if (!c.folder) {
      EXPECT_NE(message.find("“" + file + "”"), std::string::npos) << message;
    }
  }
}

// A full folder of the print's own work (in the program's folder inside
// the system's temporary folder, gone once the print stopped) is named as
// the temporary folder the user can make room in; a folder elsewhere as
// itself.
TEST(WorkFileMessage, AFullWorkFolderNamesTheTemporaryFolder) {
  const std::string temp = GetTempPath();
  const std::string work = temp + "cardwright-AbC123/pdf-XyZ789/";
  for (const std::string& message : {WorkFileMessage(work + "joined.pdf", ENOSPC), TempFolderMessage(work, ENOSPC)}) {
    EXPECT_NE(message.find("“" + temp + "”"), std::string::npos) << message;
    EXPECT_EQ(message.find("pdf-XyZ789"), std::string::npos) << message;
    EXPECT_NE(message.find("设备上没有空间"), std::string::npos) << message;
  }
  const std::string elsewhere = "/srv/cards/spill/";
  EXPECT_NE(TempFolderMessage(elsewhere, ENOSPC).find("“" + elsewhere + "”"), std::string::npos);
}

TEST(PdfRunCount, RunsAreLongEnoughAndNoMoreThanTheThreadsThatPay) {
  const struct {
    int pages, threads, runs;
  } cases[] = {{1, 8, 1},    {15, 8, 1},   {16, 8, 2},   {24, 3, 3},  {125, 8, 3}, {249, 8, 3},
               {250, 8, 4},  {1250, 8, 4}, {1250, 4, 4}, {1250, 1, 1}, {1250, 0, 1}, {0, 4, 1}};
  for (const auto& c : cases) EXPECT_EQ(PdfRunCount(c.pages, c.threads), c.runs) << c.pages << " on " << c.threads;
}

TEST_F(PdfRuns, ALongDocumentOnSeveralThreadsIsTheDocumentOneThreadWrites) {
  const int pages = 3 * kLeastPagesPerPdfRun;
  printer.FileName = dir.file("one.pdf");
  printer.PrintPages(pages, Drawer(), 1);
  EXPECT_EQ(threads.size(), 1u);
  threads.clear();
  printer.FileName = dir.file("runs.pdf");
  printer.PrintPages(pages, Drawer(), 3);
  EXPECT_EQ(threads.size(), 3u);
  EXPECT_EQ(written, (std::vector<std::string>{dir.file("one.pdf"), dir.file("runs.pdf")}));
  EXPECT_FALSE(printer.Printing());

  QByteArray text;
  ASSERT_NO_FATAL_FAILURE(ExpectSameDocument(dir.file("one.pdf"), dir.file("runs.pdf"), pages, text));
  EXPECT_TRUE(text.contains("page 24 张")) << text.toStdString();
  // The photos keep their own bytes: each run holds each photo once.
  const QByteArray list = Output("pdfimages", {"-list", QString::fromStdString(dir.file("runs.pdf"))});
  std::set<QByteArray> objects;
  for (const QByteArray& line : list.split('\n').mid(2))
    if (line.simplified().split(' ').value(8) == "jpeg") objects.insert(line.simplified().split(' ').value(10));
  EXPECT_EQ(objects.size(), 6u) << list.toStdString();
  EXPECT_EQ(RunFoldersLeft(), 0);
}

TEST_F(PdfRuns, APageThatFailsEndsThePrintAndTheFileStaysAsItWas) {
  const std::string file = dir.file("cards.pdf");
  std::ofstream(file) << "kept";
  printer.FileName = file;
  const struct {
    int threads, page;
  } cases[] = {{3, 2}, {3, 20}, {1, 2}, {1, 20}};  // on this thread, on another; one thread alone
  for (const auto& c : cases) {
    failAt = c.page;
    EXPECT_THROW(printer.PrintPages(3 * kLeastPagesPerPdfRun, Drawer(), c.threads), std::runtime_error)
        << c.page << " on " << c.threads;
    EXPECT_EQ(cwtest::FileContents(file), "kept") << c.page << " on " << c.threads;
    EXPECT_FALSE(printer.Printing());
  }
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(RunFoldersLeft(), 0);
}

// Failures injected into the finish's work file, on one thread and in
// runs: the message names the file and the real cause, not a full folder,
// and the named file stays as it was with nothing beside it.
TEST_F(PdfRuns, AFailedFinishNamesItsWorkFileAndTheCause) {
  const std::string file = dir.file("cards.pdf");
  std::ofstream(file) << "kept";
  printer.FileName = file;
  struct Case {
    const char* what;
    std::function<void(const std::string& work)> fault;
    const char* cause;
  } cases[] = {
      {"the work file gone", [](const std::string& work) { std::filesystem::remove(work); }, "没有那个文件或目录"},
      {"the work file damaged", [](const std::string& work) { std::ofstream(work) << "not a document"; },
       "内容不是预期的 PDF 文件"},
      // A file size limit halfway through the work file: the rewrite with
      // the JPEGs in stops there.
      {"a file size limit", [this](const std::string& work) {
         ::signal(SIGXFSZ, SIG_IGN);
         ::getrlimit(RLIMIT_FSIZE, &limit);
         rlimit half = limit;
         half.rlim_cur = rlim_t(std::filesystem::file_size(work) / 2);
         ::setrlimit(RLIMIT_FSIZE, &half);
       }, "文件过大"},
  };
  for (const Case& c : cases)
    for (int threads : {1, 3}) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << threads << " threads");
      std::string work;
      TPrinter::OnFinishBegins = [&](const std::string& from) {
        work = from;
        c.fault(from);
      };
      try {
        printer.PrintPages(3 * kLeastPagesPerPdfRun, Drawer(), threads);
        ADD_FAILURE() << "printed";
      } catch (const EPrinter& e) {
        EXPECT_NE(e.Message.find("“" + work + "”"), std::string::npos) << e.Message;
        EXPECT_NE(e.Message.find(c.cause), std::string::npos) << e.Message;
        EXPECT_EQ(e.Message.find("已满"), std::string::npos) << e.Message;
      }
      TPrinter::OnFinishBegins = nullptr;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      EXPECT_EQ(cwtest::FileContents(file), "kept");
      EXPECT_EQ(RunFoldersLeft(), 0);
      EXPECT_FALSE(printer.Printing());
    }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"cards.pdf"});
  EXPECT_TRUE(written.empty());
}

// The finish makes the document whole in the work folder (JPEGs in, the
// character maps mended) and gives it its name last: a print stopped
// between those steps leaves the named file as it was, nothing beside it,
// and one that goes on leaves a mended file alone in its folder.
TEST_F(PdfRuns, AFinishStoppedHalfWayLeavesTheNamedFileAsItWasAndNothingBesideIt) {
  const std::string file = dir.file("cards.pdf");
  const auto besideFile = [&] { return Names(); };
  printer.FileName = file;
  struct Case {
    const char* what;
    bool before;  // a file of that name is there before the print
    int threads;
  } cases[] = {{"new file, one thread", false, 1}, {"old file, one thread", true, 1}, {"old file, runs", true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file);
    if (c.before) std::ofstream(file) << "kept";
    const auto names = besideFile();
    TPrinter::OnFinishStep = [] { throw std::runtime_error("stopped after the JPEGs"); };
    EXPECT_THROW(printer.PrintPages(3 * kLeastPagesPerPdfRun, Drawer(), c.threads), std::runtime_error);
    TPrinter::OnFinishStep = nullptr;
    EXPECT_EQ(besideFile(), names);
    if (c.before) {
      EXPECT_EQ(cwtest::FileContents(file), "kept");
    }
    EXPECT_EQ(RunFoldersLeft(), 0);
    EXPECT_FALSE(printer.Printing());
  }
  EXPECT_TRUE(written.empty());
  // Unstopped, the file under the name is the mended one.
  printer.PrintPages(3 * kLeastPagesPerPdfRun, Drawer(), 3);
  EXPECT_EQ(besideFile(), std::vector<std::string>{"cards.pdf"});
  const QByteArray text = Output("pdftotext", {QString::fromStdString(file), "-"});
  EXPECT_TRUE(text.contains("page 24 张")) << text.toStdString();
  EXPECT_EQ(RunFoldersLeft(), 0);
}

// A document longer than a run may be is cut into more runs than threads;
// each thread takes the next run when it is done, and the pages still
// come out in order, as one thread writes them.
TEST(PdfRunsCut, RunsShorterThanTheDocumentKeepItsPagesInOrder) {
  cwtest::TempDir dir;
  const int pages = 20;
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::set<int> drawn;
  auto write = [&](int threadCount, int mostPages, const std::string& file) {
    TPdfRunsSetup setup;
    setup.Layout = QPageLayout(QPageSize(QSizeF(105, 148), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF());
    setup.MostPagesARun = mostPages;
    WritePdfInRuns(
        pages, threadCount, setup,
        [&](int page, QPainter& painter) {
          {
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
            EXPECT_TRUE(drawn.insert(page).second) << "page " << page << " drawn twice";
          }
          painter.setFont(QFont("DejaVu Sans", 12));
          painter.drawText(QPoint(150, 150), QString("page %1 of the cut").arg(page + 1));
          painter.fillRect(QRect(150, 300 + page * 40, 150, 75), Qt::black);
        },
        [&](const std::string& joined) { return std::filesystem::copy_file(joined, file); });
  };
  write(1, pages, dir.file("one.pdf"));
  threads.clear();
  drawn.clear();
  write(2, 3, dir.file("cut.pdf"));  // 8 runs on 2 threads (7 would leave one idle for a run)
  EXPECT_EQ(threads.size(), 2u);
  EXPECT_EQ(drawn.size(), size_t(pages));
  QByteArray text;
  ASSERT_NO_FATAL_FAILURE(ExpectSameDocument(dir.file("one.pdf"), dir.file("cut.pdf"), pages, text));
  EXPECT_TRUE(text.contains("page 20 of the cut")) << text.toStdString();
  EXPECT_EQ(RunFoldersLeft(), 0);
}

// The user names the file once for the whole document.
TEST_F(PdfRuns, TheFileIsAskedForOnce) {
  TScriptedDialogs dialogs;
  int asked = 0;
  dialogs.AnswerDialog([&](TCommonDialog* dialog) {
    ++asked;
    return static_cast<TSaveDialog*>(dialog)->ChooseFiles({dir.file("asked.pdf")});
  });
  printer.PrintPages(2 * kLeastPagesPerPdfRun, Drawer(), 2);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(written, std::vector<std::string>{dir.file("asked.pdf")});
  EXPECT_EQ(pdftest::RenderPdf(dir.file("asked.pdf"), 20).size(), size_t(2 * kLeastPagesPerPdfRun));
}

// After the file dialog the pages are counted in the report's progress
// window, on this thread only, whichever thread draws them; its 取消 stops
// the print, and the named file stays as it was.
TEST_F(PdfRuns, ThePagesAreCountedAfterTheDialogAndCancelDropsTheDocument) {
  TScriptedDialogs dialogs;
  const std::string file = dir.file("cards.pdf");
  std::ofstream(file) << "kept";
  const int pages = 3 * kLeastPagesPerPdfRun;
  SetProgressMoment(std::chrono::milliseconds(0));
  for (const int threadCount : {1, 3}) {
    for (const bool cancel : {false, true}) {
      SCOPED_TRACE(std::to_string(threadCount) + (cancel ? " threads, cancelled" : " threads"));
      bool asked = false;
      dialogs.AnswerDialog([&](TCommonDialog* dialog) {
        asked = true;
        return static_cast<TSaveDialog*>(dialog)->ChooseFiles({file});
      });
      dialogs.Answer(IDYES);  // the file there may be replaced
      std::vector<int> counts;
      SetProgressObserver([&](TProgressWindow& w) {
        EXPECT_TRUE(asked);
        if (w.Job == kFinishJob) return;  // the finish after the pages (below)
        EXPECT_EQ(w.Job, "打印");
        EXPECT_EQ(w.Total(), pages);
        EXPECT_EQ(std::this_thread::get_id(), main);
        counts.push_back(w.Done());
        if (cancel && !w.Stopped()) {
          ClickCancel(w);
        }
      });
      PrintUnlessCancelled(cancel, pages, threadCount, file);
      if (!cancel) {
        EXPECT_EQ(pdftest::RenderPdf(file, 20).size(), size_t(pages));
        ASSERT_FALSE(counts.empty());
        EXPECT_EQ(counts.back(), pages);
      }
      SetProgressObserver({});
      ASSERT_FALSE(counts.empty());
      EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
      EXPECT_FALSE(printer.Printing());
      EXPECT_EQ(RunFoldersLeft(), 0);
      std::ofstream(file) << "kept";
    }
  }
  SetProgressMoment(std::chrono::milliseconds(330));
}

// Once the pages are drawn, the finish (the runs joined, the JPEGs put in,
// the character maps mended, the file named) counts in the same progress
// window, on a thread of its own while the window's thread answers: an
// event posted while the finish is at work is handled before it ends, and
// 取消 clicked there stops the print with the named file as it was and
// nothing beside it. On one thread and in runs.
TEST_F(PdfRuns, TheFinishCountsInTheProgressWindowWhichAnswersAndStopsIt) {
  const std::string file = dir.file("cards.pdf");
  printer.FileName = file;
  const int pages = 3 * kLeastPagesPerPdfRun;
  SetProgressMoment(std::chrono::milliseconds(0));
  for (const int threadCount : {1, 3}) {
    for (const bool cancel : {false, true}) {
      SCOPED_TRACE(std::to_string(threadCount) + (cancel ? " threads, cancelled" : " threads"));
      std::ofstream(file) << "kept";
      TProgressWindow* window = nullptr;
      std::vector<int> counts;
      int total = 0;
      SetProgressObserver([&](TProgressWindow& w) {
        window = &w;
        if (w.Job != kFinishJob) return;
        counts.push_back(w.Done());
        total = w.Total();
      });
      bool offTheWindowsThread = false, handled = false;
      TPrinter::OnFinishStep = [&] {
        offTheWindowsThread = std::this_thread::get_id() != main;
        if (!offTheWindowsThread) return;  // it could never be handled meanwhile
        std::promise<void> heard;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
              handled = true;
              EXPECT_EQ(window->Job, kFinishJob);
              if (cancel) {
                ClickCancel(*window);
                EXPECT_TRUE(window->Stopped());
              }
              heard.set_value();
            },
            Qt::QueuedConnection);
        heard.get_future().wait();
      };
      PrintUnlessCancelled(cancel, pages, threadCount, file);
      if (!cancel) {
        EXPECT_EQ(written, std::vector<std::string>{file});
        const QByteArray text = Output("pdftotext", {QString::fromStdString(file), "-"});
        EXPECT_TRUE(text.contains("page 24 张")) << text.toStdString();
        ASSERT_FALSE(counts.empty());
        EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
        EXPECT_GT(total, 2);
        EXPECT_EQ(counts.back(), total);
      }
      TPrinter::OnFinishStep = nullptr;
      SetProgressObserver({});
      EXPECT_TRUE(offTheWindowsThread);
      EXPECT_TRUE(handled);
      EXPECT_EQ(Names(), std::vector<std::string>{"cards.pdf"});
      EXPECT_EQ(RunFoldersLeft(), 0);
      EXPECT_FALSE(printer.Printing());
    }
  }
  SetProgressMoment(std::chrono::milliseconds(330));
}

// When the finished file is about to take its name the print can no longer
// stop: the window says so, its 取消 is disabled, and a click on it does
// nothing; the file is the new one.
TEST_F(PdfRuns, OnceTheFileTakesItsNameTheWindowSaysItCanNoLongerStop) {
  const std::string file = dir.file("cards.pdf");
  std::ofstream(file) << "kept";
  printer.FileName = file;
  SetProgressMoment(std::chrono::milliseconds(0));
  bool seen = false;
  SetProgressObserver([&](TProgressWindow& w) {
    if (w.CanStop()) return;
    seen = true;
    EXPECT_EQ(w.Job, kFinishJob);
    EXPECT_EQ(w.Text->GetCaption(), "正在完成…");
    EXPECT_FALSE(w.CancelButton->GetEnabled());
    ClickCancel(w);
    EXPECT_FALSE(w.Stopped());
  });
  printer.PrintPages(3 * kLeastPagesPerPdfRun, Drawer(), 3);
  SetProgressObserver({});
  SetProgressMoment(std::chrono::milliseconds(330));
  EXPECT_TRUE(seen);
  EXPECT_EQ(written, std::vector<std::string>{file});
  const QByteArray text = Output("pdftotext", {QString::fromStdString(file), "-"});
  EXPECT_TRUE(text.contains("page 24 张")) << text.toStdString();
}

// Run by the kill test only: a print killed while its finish is at work.
TEST_F(PdfRuns, KilledInTheFinishChild) {
  const char* file = std::getenv("CW_FINISH_KILL_FILE");
  if (file == nullptr) GTEST_SKIP() << "a child of the kill test";
  printer.FileName = file;
  SetProgressMoment(std::chrono::milliseconds(0));
  TPrinter::OnFinishStep = [] { ::raise(SIGKILL); };
  printer.PrintPages(3 * kLeastPagesPerPdfRun, Drawer(), 3);
}

// A print killed during its finish leaves the old file under the name and
// nothing beside it.
TEST_F(PdfRuns, AKillDuringTheFinishLeavesTheOldFileUnderTheName) {
  const std::string file = dir.file("cards.pdf");
  std::ofstream(file) << "kept";
  const pid_t child = ::fork();
  if (child == 0) {
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    ::setenv("CW_FINISH_KILL_FILE", file.c_str(), 1);
    ::execl("/proc/self/exe", "child", "--gtest_filter=PdfRuns.KilledInTheFinishChild", nullptr);
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(cwtest::FileContents(file), "kept");
  EXPECT_EQ(Names(), std::vector<std::string>{"cards.pdf"});
}

}  // namespace
