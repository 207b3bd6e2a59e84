// Reading a template's pictures as its open does (the template, then its
// layout picture, logo and seal decoded before the card changes) when the
// layout picture is 8000 x 8000 pixels, beside the same template with a
// layout picture of the card's own size. The large picture is read scaled
// down to the card, so its open stays near the card-sized one in time and
// memory. The big JPEG is made in a child process, so its making adds
// nothing to this process's peak memory, which each case reports
// (peak_MB: the process's largest resident size so far).
//
//   bench_layoutpicture_bench [--benchmark_filter=...]
// Arg 0: the card-sized layout picture; arg 1: the 8000 x 8000 one.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "benchrun.h"
#include "designer/cardtemplate.h"
#include "designer/templatepictures.h"
#include "platform/graphics/graphics.h"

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
      row[3 * x + 2] = uchar((x + y) % 256);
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

// The stock template copied twice into a program folder: one naming a
// card-sized layout picture, one an 8000 x 8000 one; both with the stock
// logo and seal.
struct LayoutFolder {
  BenchFolder folder{"cw_layoutpicture_bench"};
  fs::path base = folder.Path();
  std::array<std::string, 2> templates;

  LayoutFolder() {
    fs::create_directories(base / "Mode");
    fs::create_directories(base / "cards");
    const fs::path data = CW_DATA_DIR;
    for (const char* name : {"Untitle.JPG", "SignPic.bmp", "ZhangPic.bmp"})
      fs::copy_file(data / "Mode" / name, base / "Mode" / name);
    CardTemplate design = LoadCardTemplate((data / "Mode" / "未命名.pmt").string());
    const int side = BenchSize(8000, 800);
    const std::array<std::pair<int, int>, 2> sizes = {
        std::pair{std::max(design.pageData[0], 1), std::max(design.pageData[1], 1)}, std::pair{side, side}};
    for (size_t i = 0; i < sizes.size(); ++i) {
      const std::string picture = (base / "cards" / ("layout" + std::to_string(i) + ".jpg")).string();
      WritePictureApart(picture, sizes[i].first, sizes[i].second);
      design.layoutPath = picture;
      design.logoPath = (base / "Mode" / "SignPic.bmp").string();
      design.sealPath = (base / "Mode" / "ZhangPic.bmp").string();
      templates[i] = (base / "cards" / ("card" + std::to_string(i) + ".pmt")).string();
      SaveCardTemplate(templates[i], design);
    }
  }
  std::string Base() const { return base.string() + "/"; }
};

LayoutFolder& Folder() {
  static LayoutFolder folder;
  return folder;
}

double PeakMegabytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void BM_OpenTemplateLayoutPicture(benchmark::State& state) {
  LayoutFolder& f = Folder();
  const std::string& path = f.templates[size_t(state.range(0))];
  for (auto _ : state) {
    const CardTemplate design = LoadCardTemplate(path);
    const TemplatePictures pictures = ReadTemplatePictures(design, path, f.Base());
    if (!pictures.layout.picture) {
      state.SkipWithError(("layout picture not read: " + pictures.layout.fault).c_str());
      break;
    }
    benchmark::DoNotOptimize(pictures.layout.picture->GetWidth());
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_OpenTemplateLayoutPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Folder();  // the pictures are made before any case is timed
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
