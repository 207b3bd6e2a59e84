// Repainting a 1920 x 1080 image view of a 6000 x 4000 picture at 33 and
// 200 percent, beside QPainter drawing the same scaled part of the same
// picture into an image of the same size.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "benchrun.h"
#include "imaging/view/pixview.h"
#include "platform/controls/controls.h"

namespace {

const int kSrcW = BenchSize(6000, 120), kSrcH = BenchSize(4000, 80), kViewW = BenchSize(1920, 64),
          kViewH = BenchSize(1080, 36);

// A per-channel pattern in which channel c steps by c + 1 along x and by 3 - c along y, so the
// three bytes of a pixel differ and change at different rates. For example, x = 2, y = 1, c = 0
// gives 2 + 3 = 5.
uint8_t Pattern(int x, int y, int c) { return static_cast<uint8_t>(x * (c + 1) + y * (3 - c)); }

// Built once through Rig and shared by both benchmarks, which call Rig before their loops, so
// filling the picture is never timed.
struct ViewRig {
  TWinControl parent{nullptr};
  TPixView* view;
  ViewRig() {
    // The parent is made 50 pixels larger each way than the view it holds.
    parent.SetBounds(0, 0, kViewW + 50, kViewH + 50);
    view = new TPixView(&parent);
    view->SetParent(&parent);
    view->SetBorderStyle(bsNone);
    view->SetBounds(0, 0, kViewW, kViewH);
    TBitmap* b = view->GetFBitmap();
    b->SetPixelFormat(pf24bit);
    b->SetSize(kSrcW, kSrcH);
    for (int y = 0; y < kSrcH; ++y) {
      uint8_t* row = b->ScanLine(y);
      for (int x = 0; x < kSrcW; ++x)
        for (int c = 0; c < 3; ++c) row[x * 3 + c] = Pattern(x, y, c);
    }
    view->Update();
  }
};

ViewRig& Rig() {
  static ViewRig rig;
  return rig;
}

// The argument is the zoom in percent, 33 or 200. The scroll position 1000, 700 is the same as in
// the QPainter benchmark, so both draw the same part of the picture.
void BM_ViewRepaint(benchmark::State& state) {
  ViewRig& rig = Rig();
  rig.view->SetZoom(double(state.range(0)));
  rig.view->SetViewXY(1000, 700);
  const TRect all = Rect(0, 0, kViewW, kViewH);
  for (auto _ : state) {
    // Marks the whole view as needing paint and then paints it at once through UpdateWindow, so
    // each iteration is one full repaint.
    rig.view->UpdateRect(all);
    UpdateWindow(rig.view);
    benchmark::DoNotOptimize(rig.view->ClientImage().constBits());
  }
}
BENCHMARK(BM_ViewRepaint)->Arg(33)->Arg(200)->Unit(benchmark::kMillisecond);

// The same source rectangle, scaled to the same target, with QPainter.
void BM_QPainterScaled(benchmark::State& state) {
  ViewRig& rig = Rig();
  rig.view->SetZoom(double(state.range(0)));
  rig.view->SetViewXY(1000, 700);
  // One repaint before reading the fields, so SrcX through DstH hold the source and target
  // rectangles for this zoom and position; QPainter then draws exactly that part into that place.
  UpdateWindow(rig.view);
  const QImage& source = rig.view->GetFBitmap()->Image();
  const QRect from(rig.view->SrcX, rig.view->SrcY, rig.view->SrcW, rig.view->SrcH);
  const QRect to(rig.view->OffsetX, rig.view->OffsetY, rig.view->DstW, rig.view->DstH);
  QImage target(kViewW, kViewH, QImage::Format_RGB32);
  // A new painter on each iteration, ended before the pixels are read.
  for (auto _ : state) {
    QPainter painter(&target);
    painter.drawImage(to, source, from);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_QPainterScaled)->Arg(33)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
