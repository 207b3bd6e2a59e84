// 打开 of a template through the main window when its layout picture is
// 8000 x 8000 pixels, beside the same template with a layout picture of
// the card's own size; and the read of the pictures alone. The large
// picture is read scaled down to the card, so its open stays near the
// card-sized one in time and memory. The big JPEG is made in a child
// process, so its making adds nothing to this process's peak memory, which
// each case reports (peak_MB: the process's largest resident size so far;
// the run prints it before the first open too).
//
//   bench_layoutpicture_bench [--benchmark_filter=...]
// Arg 0: the card-sized layout picture; arg 1: the 8000 x 8000 one.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "benchapp.h"
#include "benchrun.h"
#include "mainwindow.h"
#include "designer/cardtemplate.h"
#include "designer/main.h"
#include "designer/templatepictures.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/sysutils.h"
#include "records/dbpicsu.h"

namespace {

namespace fs = std::filesystem;

// A JPEG of w x h: a gradient with a few shapes, as a scanned card is.
void WritePicture(const std::string& path, int w, int h) {
  QImage image(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = uchar(x * 255 / w);
      row[3 * x + 1] = uchar(y * 255 / h);
      row[3 * x + 2] = uchar(255 - (x + y) * 255 / (w + h));
    }
  }
  QPainter painter(&image);
  painter.setBrush(Qt::darkBlue);
  painter.drawEllipse(w / 4, h / 4, w / 3, h / 3);
  painter.end();
  if (!image.save(QString::fromStdString(path), "JPEG", 85)) throw std::runtime_error("cannot write " + path);
}

// Made by a child process: its memory is not this one's.
void WritePictureApart(const std::string& path, int w, int h) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start the picture maker");
  if (child == 0) {
    try {
      WritePicture(path, w, h);
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("cannot make " + path);
}

// A program folder with the stock data, a private desktop, the window
// with the bundled template open, and two copies of the stock template:
// one naming a card-sized layout picture, one an 8000 x 8000 one.
struct CardProgram {
  BenchFolder folder{"cw_layoutpicture_bench"};
  fs::path base = folder.Path();
  std::array<std::string, 2> templates;
  TMainForm* main = nullptr;

  CardProgram() {
    fs::create_directories(base / "program");
    fs::create_directories(base / "cards");
    fs::copy(CW_DATA_DIR, base / "program" / "data", fs::copy_options::recursive);
    const fs::path data = base / "program" / "data";
    CardTemplate design = LoadCardTemplate((data / "Mode" / "未命名.pmt").string());
    const int side = BenchSize(8000, 800);
    const std::array<std::pair<int, int>, 2> sizes = {
        std::pair{std::max(design.pageData[0], 1), std::max(design.pageData[1], 1)}, std::pair{side, side}};
    for (size_t i = 0; i < sizes.size(); ++i) {
      const std::string picture = (base / "cards" / ("layout" + std::to_string(i) + ".jpg")).string();
      WritePictureApart(picture, sizes[i].first, sizes[i].second);
      design.layoutPath = picture;
      design.logoPath = (data / "Mode" / "SignPic.bmp").string();
      design.sealPath = (data / "Mode" / "ZhangPic.bmp").string();
      templates[i] = (base / "cards" / ("card" + std::to_string(i) + ".pmt")).string();
      SaveCardTemplate(templates[i], design);
    }
    main = ShowMainWindow(base, data);
    PaintShownWindows();
  }
  ~CardProgram() {
    FormPicEdit->Free();
    main->Free();
  }

  // 打开 of the template as the recent list and the command line open one:
  // named, without a dialog.
  void Open(const std::string& path) {
    main->TemplatePath = path;
    main->OpenNoDialog = true;
    main->NOpen->Click();
  }
};

// Made in main and gone before the application is: the window needs it.
std::unique_ptr<CardProgram> gProgram;
CardProgram& Program() { return *gProgram; }

double PeakMegabytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// The whole open: the template read, its pictures read, the card laid out
// and shown with them.
void BM_OpenTemplateWithLayoutPicture(benchmark::State& state) {
  CardProgram& program = Program();
  const std::string& path = program.templates[size_t(state.range(0))];
  for (auto _ : state) {
    program.Open(path);
    if (program.main->TemplatePath != path) {
      state.SkipWithError("the template was not opened");
      break;
    }
    benchmark::DoNotOptimize(program.main->ImageTemp->GetPicture()->GetWidth());
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_OpenTemplateWithLayoutPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The pictures alone, as the open reads them before the card changes.
void BM_ReadTemplatePictures(benchmark::State& state) {
  CardProgram& program = Program();
  const std::string& path = program.templates[size_t(state.range(0))];
  const CardTemplate design = LoadCardTemplate(path);
  for (auto _ : state) {
    const TemplatePictures pictures = ReadTemplatePictures(design, path, DataDir);
    if (!pictures.layout.picture) {
      state.SkipWithError(("layout picture not read: " + pictures.layout.fault).c_str());
      break;
    }
    benchmark::DoNotOptimize(pictures.layout.picture->GetWidth());
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_ReadTemplatePictures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("CW_BENCH_SYSTEM_HEAP")) KeepFreedHeap();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  gProgram = std::make_unique<CardProgram>();  // made before any case is timed
  std::printf("peak before any open: %.1f MB\n", PeakMegabytes());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gProgram.reset();
  return 0;
}
