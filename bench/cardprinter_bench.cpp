// The card batch printed through 文件→打印's path (TQuickRep::Print via the
// program's printer object) to a printer queue, beside the same print into
// a PDF file in the same run: the stock template on a table of card holders
// (thirteen Chinese texts and a 25 KB JPEG photo of their own each). The
// queue belongs to a print scheduler the bench starts itself
// (tests/support/privatecups.py, root only), so the figure is the
// program's: preparing, drawing the document and handing it over, not the
// queue's own conversion afterwards.
//
//   bench_cardprinter_bench --benchmark_filter=BM_CardsToFile/500
//   bench_cardprinter_bench --benchmark_filter=BM_CardsToQueue/500
//
// bench/cardprinter.sh runs each in a fresh process and reads its peak
// memory. Counters: "s" (the print), "MB" (the bytes of the file, or the
// bytes handed to the queue), "pages", and for a file "longest_wait_s":
// the longest an event posted to the GUI thread waited during the print
// (eventwaits.h), which stays under a second when the window answers
// throughout; "prepare_s" (the cards' preparation, of "s"), "cpu_ms/card"
// (every thread's CPU time) and the finish's steps the progress window
// showed ("finish_steps_shown", the most it counted of its total).
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cups/cups.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchapp.h"
#include "benchrun.h"
#include "mainwindow.h"
#include "eventwaits.h"
#include "designer/main.h"
#include "imaging/io/pixio.h"
#include "platform/controls/forms.h"
#include "platform/controls/progress.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfio.h"
#include "platform/db/dbtables.h"
#include "platform/report/printers.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportcounted.h"
#include "platform/runtime/sysutils.h"
#include "records/dbpicsu.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A 300 x 400 portrait-like photo (about 25 KB as JPEG).
std::string PhotoJpeg() {
  QImage photo(300, 400, QImage::Format_RGB32);
  QPainter painter(&photo);
  QLinearGradient back(0, 0, 300, 400);
  back.setColorAt(0, QColor(120, 160, 210));
  back.setColorAt(1, QColor(40, 70, 120));
  painter.fillRect(photo.rect(), back);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(220, 180, 150));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(150, 160), 75, 95);
  for (int y = 0; y < 400; y += 3) painter.fillRect(0, y, 300, 1, QColor(0, 0, 0, (y * 7) % 40));
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  photo.save(&buffer, "JPG", 85);
  return bytes.toStdString();
}

// The photo in bytes of its own for each record (a comment segment).
std::string PhotoOfRecord(const std::string& photo, int record) {
  const std::string text = "card " + std::to_string(record);
  const size_t length = text.size() + 2;
  std::string comment = {'\xFF', '\xFE', char(length >> 8), char(length & 0xFF)};
  return photo.substr(0, 2) + comment + text + photo.substr(2);
}

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The program's window with the stock template on `records` card holders.
struct CardProgram {
  BenchFolder folder{"cw_cardprinter_bench"};
  fs::path base = folder.Path();
  TMainForm* main = nullptr;

  explicit CardProgram(int records) {
    fs::create_directories(base / "program");
    fs::copy(CW_DATA_DIR, base / "program" / "data", fs::copy_options::recursive);
    main = ShowMainWindow(base, base / "program" / "data");
    main->ShowHints = false;
    if (!main->PicOne->GetVisible()) {
      if (PhotoShown) main->NShowPhoto->Click();
      main->NShowPhoto->Click();
      main->PlaceArmedItem(main->PicOne->GetLeft(), main->PicOne->GetTop());
    }
    main->PlacePrintTwins();
    MakeTable(records);
    PaintShownWindows();
  }
  ~CardProgram() {
    FormPicEdit->Free();
    main->Free();
  }

  void MakeTable(int records) {
    const fs::path cards = base / "cards";
    fs::create_directories(cards);
    std::vector<TDbfField> columns;
    for (char c = 'A'; c <= 'M'; ++c) columns.push_back({std::string(4, c), 'C', 60, 0, 0});
    for (const char* name : {"PIC", "BACKGROUND", "BARCODE"}) columns.push_back({name, 'B', 10, 0, 0});
    TDbfTable::Create((cards / "data.DBF").string(), dbfLevel4, columns);
    const std::string photo = PhotoJpeg();
    TTable* table = FormPicEdit->Table1;
    table->Close();
    table->SetDatabaseName(cards.string() + "/");
    table->SetTableName("data.DBF");
    table->Open();
    table->DisableControls();
    // The table is made in the set-up: its posts need not wait for the disk.
    const dbfio::NoDiskSync quick;
    for (int i = 1; i <= records; ++i) {
      table->Append();
      for (char c = 'A'; c <= 'M'; ++c)
        table->FieldByName(std::string(4, c))->SetAsString("工门黄" + std::string(1, c) + std::to_string(i));
      table->FieldByName("PIC")->SetAsString(PhotoOfRecord(photo, i));
      table->Post();
    }
    table->EnableControls();
    table->First();
  }
};

// CPU seconds of the whole process (every thread) so far.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// What a print took: in all, and of it the cards' preparation.
struct TPrintTimes {
  double seconds = 0, prepareSeconds = 0;
};

// Prints every card as 文件→打印 does once the range is answered.
TPrintTimes PrintAll(TQuickRep* report) {
  using std::chrono::duration;
  const auto start = Clock::now();
  PrepareCounted(report);
  const double prepared = duration<double>(Clock::now() - start).count();
  report->PrinterSettings.FirstPage = 1;
  report->PrinterSettings.LastPage = report->PageCount();
  report->Print();
  return {duration<double>(Clock::now() - start).count(), prepared};
}

// The counts of the print's finish the progress window showed, and the
// most it counted: the finish counts there rather than leaving the window
// on its last page. Looked at by a timer of the event loop, as a user
// would: a progress observer would have every step of the whole print
// shown and so slow down what is measured.
struct TFinishShown {
  TFinishShown() {
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      for (int i = 0; i < Screen->FormCount(); ++i) {
        auto* window = dynamic_cast<TProgressWindow*>(Screen->Forms(i));
        if (!window || window->Job != "完成打印" || window->Done() == last) continue;
        last = window->Done();
        ++steps;
        counted = std::max(counted, window->Done());
        total = std::max(total, window->Total());
      }
    });
    timer.start();
  }
  QTimer timer;
  int steps = 0, counted = 0, total = 0, last = -1;
};

void BM_CardsToFile(benchmark::State& state) {
  CardProgram program(int(state.range(0)));
  TPrinter* printer = Printer();
  const std::string pdf = (program.base / "cards.pdf").string();
  printer->ChoosePrinter("PDF");
  printer->FileName = pdf;
  const int cards = int(state.range(0));
  TPrintTimes times;
  TFinishShown finish;
  TEventWaits waits;
  const double cpuStart = CpuSeconds();
  for (auto _ : state) {
    const TPrintTimes one = PrintAll(program.main->QuickRep1);
    times.seconds += one.seconds;
    times.prepareSeconds += one.prepareSeconds;
  }
  const double cpu = CpuSeconds() - cpuStart;
  // The longest the program kept an event waiting while it printed.
  state.counters["longest_wait_s"] = waits.Stop();
  state.counters["s"] = times.seconds / state.iterations();
  state.counters["prepare_s"] = times.prepareSeconds / state.iterations();
  state.counters["cpu_ms/card"] = 1000 * cpu / (double(cards) * state.iterations());
  state.counters["finish_steps_shown"] = finish.steps;
  state.counters["finish_counted"] = finish.counted;
  state.counters["finish_total"] = finish.total;
  state.counters["MB"] = double(fs::file_size(pdf)) / 1e6;
  state.counters["pages"] = program.main->QuickRep1->PageCount();
}

void BM_CardsToQueue(benchmark::State& state) {
  CardProgram program(int(state.range(0)));
  const std::string helper = std::string(CW_SOURCE_DIR) + "/tests/support/privatecups.py";
  const fs::path cups = program.base / "cups";
  fs::create_directories(cups);
  fs::permissions(program.base, fs::perms::all, fs::perm_options::add);
  fs::permissions(cups, fs::perms::all, fs::perm_options::add);
  const std::string socket = Shell("/usr/bin/python3 " + helper + " start " + cups.string() + " 2>&1");
  // Stopped however the bench ends.
  struct TStop {
    std::string command;
    ~TStop() { Shell(command); }
  } stop{"/usr/bin/python3 " + helper + " stop " + cups.string()};
  if (socket.find("cups.sock") == std::string::npos) {
    state.SkipWithError(("no private print scheduler: " + socket).c_str());
    for (auto _ : state) {
    }
    return;
  }
  setenv("CUPS_SERVER", (cups / "cups.sock").c_str(), 1);
  cupsSetServer(nullptr);  // the client library reads CUPS_SERVER once
  TPrinter* printer = Printer();
  printer->RefreshPrinters();
  printer->ChoosePrinter("cwpdf");
  double seconds = 0;
  for (auto _ : state) seconds += PrintAll(program.main->QuickRep1).seconds;
  state.counters["s"] = seconds / state.iterations();
  state.counters["MB"] = double(printer->LastJobBytes()) / 1e6;
  state.counters["pages"] = program.main->QuickRep1->PageCount();
}

// Resident memory now, in megabytes.
double ResidentMB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

// One card picture (85.6 x 54 mm at 300 dpi) printed as the single card
// window's print dialog prints it with its settings as they open (fitted
// between 1-inch margins, centred), after drawing its page preview, onto
// the printer's canvas; the memory the process took at its peak (during
// the first print) and what a print still holds afterwards.
void PrintCardPicture(benchmark::State& state, TPrinter* printer, const fs::path& folder) {
  QImage card(1011, 638, QImage::Format_RGB888);
  card.fill(QColor(240, 236, 220));
  QPainter painter(&card);
  painter.setFont(QFont("Noto Sans CJK SC", 40));
  painter.drawText(60, 120, "工门黄 员工卡");
  painter.fillRect(700, 150, 240, 320, QColor(90, 120, 170));
  painter.end();
  const std::string file = (folder / "temPic3.bmp").string();
  card.save(QString::fromStdString(file), "BMP");
  TPixIO io(nullptr);
  io.LoadFromFile(file);
  auto print = [&] {
    TBitmap preview;
    io.PreviewPrintImage(&preview, 400, 500, printer, 1, 1, 1, 1, ievpCENTER, iehpCENTER, iesFITTOPAGE, 6, 4, 1);
    printer->BeginDoc();
    io.PrintImage(printer->Canvas(), 1, 1, 1, 1, ievpCENTER, iehpCENTER, iesFITTOPAGE, 6, 4, 1);
    printer->EndDoc();
  };
  const double before = ResidentMB();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    print();
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // The first print also sets up the PDF writer and the print system once
  // a process; a second one shows what a print keeps.
  const double afterFirst = ResidentMB();
  print();
  state.counters["s"] = seconds / state.iterations();
  state.counters["dpi"] = printer->Resolution();
  state.counters["peak_MB"] = double(usage.ru_maxrss) / 1e3;
  state.counters["before_MB"] = before;  // resident before the first print
  state.counters["first_held_MB"] = afterFirst - before;
  state.counters["held_MB"] = ResidentMB() - afterFirst;
}

void BM_CardPictureToFile(benchmark::State& state) {
  BenchFolder folder{"cw_cardpicture_bench"};
  TPrinter* printer = Printer();
  printer->ChoosePrinter("PDF");
  printer->FileName = (folder / "card.pdf").string();
  PrintCardPicture(state, printer, folder.Path());
  state.counters["MB"] = double(fs::file_size(folder / "card.pdf")) / 1e6;
}
BENCHMARK(BM_CardPictureToFile)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// To the scheduler's 300 dpi queue, or (argument 1200) to a queue whose
// PPD lays pages out at 1,200 dpi.
void BM_CardPictureToQueue(benchmark::State& state) {
  BenchFolder folder{"cw_cardpicture_bench"};
  fs::permissions(folder.Path(), fs::perms::all, fs::perm_options::add);
  const std::string helper = std::string(CW_SOURCE_DIR) + "/tests/support/privatecups.py";
  const std::string socket = Shell("/usr/bin/python3 " + helper + " start " + (folder / "cups").string() + " 2>&1");
  struct TStop {
    std::string command;
    ~TStop() { Shell(command); }
  } stop{"/usr/bin/python3 " + helper + " stop " + (folder / "cups").string()};
  if (socket.find("cups.sock") == std::string::npos) {
    state.SkipWithError(("no private print scheduler: " + socket).c_str());
    for (auto _ : state) {
    }
    return;
  }
  std::string queue = "cwpdf";
  if (state.range(0) == 1200) queue = Trim(Shell("/usr/bin/python3 " + helper + " fine " + (folder / "cups").string()));
  setenv("CUPS_SERVER", (folder / "cups" / "cups.sock").c_str(), 1);
  cupsSetServer(nullptr);
  TPrinter* printer = Printer();
  printer->RefreshPrinters();
  printer->ChoosePrinter(queue);
  if (printer->Resolution() != state.range(0)) {
    state.SkipWithError(("the queue " + queue + " is not at the resolution asked for").c_str());
    for (auto _ : state) {
    }
    return;
  }
  PrintCardPicture(state, printer, folder.Path());
  state.counters["MB"] = double(printer->LastJobBytes()) / 1e6;
}

// 5,000 cards show that a print's memory does not grow with its cards.
void CardCounts(benchmark::internal::Benchmark* b) {
  b->Arg(20);
  if (!SmokeRun()) b->Arg(500)->Arg(5000);
}
// Into a file also 1,000 and 50,000 cards, the sizes benched beside the
// build before.
void FileCardCounts(benchmark::internal::Benchmark* b) {
  CardCounts(b);
  if (!SmokeRun()) b->Arg(1000)->Arg(50000);
}
BENCHMARK(BM_CardsToFile)->Apply(FileCardCounts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The queue needs a scheduler of its own, which the smoke run of the
  // test suite does not start.
  if (!SmokeRun()) {
    benchmark::RegisterBenchmark("BM_CardsToQueue", BM_CardsToQueue)
        ->Apply(CardCounts)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_CardPictureToQueue", BM_CardPictureToQueue)
        ->Arg(300)
        ->Arg(1200)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
  }
  return RunBenchmarksInApplication(argc, argv);
}
