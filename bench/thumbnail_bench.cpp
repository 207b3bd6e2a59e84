// Thumbnails of a folder of 500 pictures of 3000 x 2000 JPEG: the time the
// thumbnail view takes to fill its first screen and to fill every cell
// (paging through the folder), beside decoding the same files in one thread
// with libjpeg-turbo's scaled decode at the same reduction (1/8, the
// smallest that still covers a 100 x 100 cell).
//
// The folder is generated once (CW_THUMB_BENCH_DIR, else a folder in the
// system's temporary directory) and reused by later runs.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "benchapp.h"
#include "benchrun.h"
#include "imaging/view/mview.h"
#include "platform/controls/controls.h"
#include "platform/controls/forms.h"

namespace {

const int kCount = BenchSize(500, 4), kW = BenchSize(3000, 96), kH = BenchSize(2000, 64);
constexpr int kViewW = 1280, kViewH = 800;

// The folder of full-size pictures is kept for later runs; a smoke run
// makes its small pictures in a folder of its own.
std::filesystem::path Folder() {
  if (SmokeRun()) {
    static BenchFolder own("cardwright-thumb-smoke");
    return own.Path();
  }
  if (const char* d = std::getenv("CW_THUMB_BENCH_DIR")) return d;
  return std::filesystem::temp_directory_path() / "cardwright-thumb-bench";
}

std::string PictureName(const std::filesystem::path& folder, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "p%03d.jpg", i);
  return (folder / name).string();
}
std::string PictureName(int i) { return PictureName(Folder(), i); }

// Smooth gradients with a per-picture tint, so that each file differs and
// compresses as photographs do, not as flat colour. The pictures are made
// in a folder of this run's own and moved into place whole, so that a run
// beside it never reads half a folder.
void MakeFolder() {
  const std::filesystem::path folder = Folder();
  if (std::filesystem::exists(PictureName(kCount - 1))) return;
  std::filesystem::create_directories(folder.parent_path());
  BenchFolder making(folder.filename().string() + "-making", folder.parent_path());
  std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
  tjhandle handle = tjInitCompress();
  for (int i = 0; i < kCount; ++i) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint8_t* p = &rgb[(size_t(y) * kW + x) * 3];
        p[0] = uint8_t(x / 12 + i);
        p[1] = uint8_t(y / 8 + 3 * i);
        p[2] = uint8_t((x + y) / 20 + (x * y >> 14));
      }
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, rgb.data(), kW, 0, kH, TJPF_RGB, &jpeg, &size, TJSAMP_420, 85, TJFLAG_FASTDCT);
    std::ofstream(PictureName(making.Path(), i), std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg), std::streamsize(size));
    tjFree(jpeg);
  }
  tjDestroy(handle);
  std::error_code ignored;
  if (SmokeRun()) {
    for (int i = 0; i < kCount; ++i) std::filesystem::rename(PictureName(making.Path(), i), PictureName(i), ignored);
  } else {
    // Another run that finished first keeps its folder; this one's goes.
    std::filesystem::rename(making.Path(), folder, ignored);
  }
}

struct Rig {
  TWinControl parent{nullptr};
  TPixMView* view;
  Rig() {
    parent.SetBounds(0, 0, kViewW, kViewH);
    view = new TPixMView(&parent);
    view->SetParent(&parent);
    view->SetBorderStyle(bsNone);
    view->SetBounds(0, 0, kViewW, kViewH);
    view->StoreType = ietThumb;
    view->SetGridWidth(-1);
    for (int i = 0; i < kCount; ++i) {
      view->InsertImageEx(i);
      view->SetImageFileName(i, PictureName(i));
    }
  }
  ~Rig() { delete view; }
  bool ScreenLoaded() {
    for (int i = 0; i < view->GetImageCount(); ++i)
      if (view->IsVisible(i) && !view->HasPixels(i)) return false;
    return true;
  }
  // Runs the event loop, as a program does, until every cell in sight
  // holds its thumbnail: the view paints itself when shown or scrolled and
  // when its loads land.
  void FillScreen() {
    while (true) {
      Application->HandleMessage();
      if (ScreenLoaded()) return;
    }
  }
  int VisibleCount() {
    int n = 0;
    for (int i = 0; i < view->GetImageCount(); ++i) n += view->IsVisible(i);
    return n;
  }
};

// The user waits for the cells to fill, not for the view to go away.
void CloseUntimed(benchmark::State& state, std::unique_ptr<Rig>& rig) {
  state.PauseTiming();
  rig.reset();
  state.ResumeTiming();
}

void BM_ViewFirstScreen(benchmark::State& state) {
  MakeFolder();
  int shown = 0;
  for (auto _ : state) {
    auto rig = std::make_unique<Rig>();
    rig->FillScreen();
    shown = rig->VisibleCount();
    CloseUntimed(state, rig);
  }
  state.counters["pictures"] = shown;
}
BENCHMARK(BM_ViewFirstScreen)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewAllPages(benchmark::State& state) {
  MakeFolder();
  for (auto _ : state) {
    auto rig = std::make_unique<Rig>();
    for (;;) {
      rig->FillScreen();
      if (rig->view->GetViewY() >= rig->view->GetMaximumViewY()) break;
      rig->view->SetViewY(rig->view->GetViewY() + kViewH);
    }
    for (int i = 0; i < kCount; ++i)
      if (!rig->view->HasPixels(i)) state.SkipWithError("a picture was not loaded");
    CloseUntimed(state, rig);
  }
}
BENCHMARK(BM_ViewAllPages)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole file in one read call, as the view's loader reads it.
std::vector<unsigned char> ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  std::vector<unsigned char> bytes(size_t(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

// The reference: scaled decodes one after the other in this thread, each
// into a picture of its own, as the view makes one for every thumbnail.
void ScaledDecode(int count) {
  tjhandle handle = tjInitDecompress();
  for (int i = 0; i < count; ++i) {
    const std::vector<unsigned char> jpeg = ReadAll(PictureName(i));
    int w = 0, h = 0, sub = 0, space = 0;
    tjDecompressHeader3(handle, jpeg.data(), (unsigned long)jpeg.size(), &w, &h, &sub, &space);
    const int sw = TJSCALED(w, (tjscalingfactor{1, 8})), sh = TJSCALED(h, (tjscalingfactor{1, 8}));
    std::vector<uint8_t> out(size_t(sw) * sh * 3);
    tjDecompress2(handle, jpeg.data(), (unsigned long)jpeg.size(), out.data(), sw, 0, sh, TJPF_BGR, 0);
    benchmark::DoNotOptimize(out.data());
  }
  tjDestroy(handle);
}

void BM_TurboScaledDecode(benchmark::State& state) {
  MakeFolder();
  for (auto _ : state) ScaledDecode(int(state.range(0)));
}
// 96 = the cells of the first screen (12 columns x 8 rows in 1280 x 800).
BENCHMARK(BM_TurboScaledDecode)->Arg(std::min(96, kCount))->Arg(kCount)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The view's loads hand their results to the GUI thread through the event
// loop, so the bench runs one.
int main(int argc, char** argv) { return RunBenchmarksInApplication(argc, argv); }
