// Reducing a 24-bit picture to 8 bits with each quantiser method and to
// 1 bit by ordered dithering, each beside the platform's own conversion of
// the same picture.
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>
#include <vector>

#include "benchrun.h"
#include "imaging/core/iebitmap.h"
#include "imaging/core/iebitmapcopy.h"
#include "imaging/core/neurquant.h"
#include "imaging/proc/iecolordepth.h"
#include "platform/graphics/graphics.h"

namespace {

// The picture size for every conversion here; each To8Bit iteration writes one index byte per
// pixel.
const int kWidth = BenchSize(1000, 40), kHeight = BenchSize(750, 30);

// Smooth gradients crossed by a coarse pattern: many distinct colours.
TBitmap* Picture() {
  static std::unique_ptr<TBitmap> picture = [] {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      auto* row = reinterpret_cast<TRGB*>(bitmap->ScanLine(y));
      for (int x = 0; x < kWidth; ++x) {
        // tile is 0 to 3 and changes every 50 pixels each way, for example x = 60, y = 10 gives (1
        // ^ 0) & 3 = 1. It offsets the first byte by 40 steps, flips bits of the second and
        // offsets the third by 60 steps, so neighbouring tiles differ in colour.
        const int tile = ((x / 50) ^ (y / 50)) & 3;
        row[x] = TRGB{uint8_t((x * 255 / kWidth + tile * 40) & 255),
                      uint8_t((y * 255 / kHeight) ^ (tile * 16)),
                      uint8_t(((x + y) / 7 + tile * 60) & 255)};
      }
    }
    return bitmap;
  }();
  return picture.get();
}

// The two callers differ only in ncol, 256 or 127; the palette always has 256 entries.
void To8Bit(benchmark::State& state, int ncol) {
  TBitmap* picture = Picture();
  std::vector<TRGB> palette(256);
  for (auto _ : state) {
    // A new picture of indices each time, as the reference's conversion
    // makes a new image.
    std::vector<uint8_t> indices(size_t(kWidth) * kHeight);
    // Construction is inside the timed loop, so whatever it does with the picture and palette is
    // measured along with the per-pixel lookups.
    TIEQuantizer quantizer(picture, palette, ncol);
    uint8_t* out = indices.data();
    for (int y = 0; y < kHeight; ++y) {
      const auto* row = reinterpret_cast<const TRGB*>(picture->ScanLine(y));
      // Each pixel becomes the index that GetRGBIndex returns, narrowed to one byte and written in
      // the source's row order.
      for (int x = 0; x < kWidth; ++x) *out++ = uint8_t(quantizer.GetRGBIndex(row[x]));
    }
    benchmark::DoNotOptimize(indices.data());
  }
}

void BM_To8Bit_NeuQuant256(benchmark::State& state) { To8Bit(state, 256); }
void BM_To8Bit_MedianCut127(benchmark::State& state) { To8Bit(state, 127); }

void BM_To8Bit_Reference_QImage(benchmark::State& state) {
  const QImage source = Picture()->Image().copy();
  for (auto _ : state) {
    // convertToFormat returns a new indexed image on every iteration and leaves source untouched.
    QImage indexed = source.convertToFormat(QImage::Format_Indexed8);
    benchmark::DoNotOptimize(indexed.constBits());
  }
}

void BM_To1Bit_Ordered(benchmark::State& state) {
  // work is reused across iterations. The picture is copied back into it outside the timing, so
  // each conversion starts again from the 24-bit picture.
  TBitmap work;
  for (auto _ : state) {
    state.PauseTiming();
    IECopyBitmap(Picture(), &work);
    state.ResumeTiming();
    TProgressRec progress;
    _ConvertToBWOrdered(&work, progress);
    benchmark::DoNotOptimize(work.ScanLine(0));
  }
}

void BM_To1Bit_Ordered_Reference_QImage(benchmark::State& state) {
  const QImage source = Picture()->Image().copy();
  for (auto _ : state) {
    // The reference is asked for ordered dithering, the same method named on the library side.
    QImage mono = source.convertToFormat(QImage::Format_Mono, Qt::OrderedDither);
    benchmark::DoNotOptimize(mono.constBits());
  }
}

// The same reductions through the pixel buffer, as codecs and views call them.
void ConvertBuffer(benchmark::State& state, TIEPixelFormat target) {
  // The source buffer is filled once from the shared picture. work is reset from it outside the
  // timing before each conversion, so every run starts from the same 24-bit pixels.
  TIEBitmap source;
  source.Location = ieMemory;
  source.CopyFromTBitmap(Picture());
  TIEBitmap work;
  for (auto _ : state) {
    state.PauseTiming();
    work.Assign(&source);
    state.ResumeTiming();
    work.ConvertToPixelFormat(target);
    benchmark::DoNotOptimize(work.GetScanLine(0));
  }
}

void BM_ConvertToPixelFormat_ie8p(benchmark::State& state) { ConvertBuffer(state, ie8p); }
void BM_ConvertToPixelFormat_ie1g(benchmark::State& state) { ConvertBuffer(state, ie1g); }

}  // namespace

BENCHMARK(BM_To8Bit_NeuQuant256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_To8Bit_MedianCut127)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_To8Bit_Reference_QImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_To1Bit_Ordered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_To1Bit_Ordered_Reference_QImage)->Unit(benchmark::kMillisecond);

// These two convert the same picture held as a TIEBitmap, with ConvertToPixelFormat going to ie8p
// and to ie1g.
BENCHMARK(BM_ConvertToPixelFormat_ie8p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertToPixelFormat_ie1g)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
