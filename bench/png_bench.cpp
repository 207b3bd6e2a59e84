// A 4000 x 3000 PNG loaded through TPixIO beside libpng decoding the same
// file directly into one buffer (the floor any PNG reader stands on).
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "benchrun.h"
#include "imaging/core/iebitmap.h"
#include "imaging/io/pixio.h"
#include "platform/runtime/classes.h"

namespace {

const int kWidth = BenchSize(4000, 64);
const int kHeight = BenchSize(3000, 48);

// A smooth photo-like picture with some texture, as RGB rows.
const std::vector<uint8_t>& PhotoPng() {
  // Encoded into memory once, on first use, and shared by both benchmarks, which both call
  // PhotoPng before their timed loops.
  static const std::vector<uint8_t> png = [] {
    std::vector<uint8_t> row(static_cast<size_t>(kWidth) * 3);
    std::vector<uint8_t> out;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // libpng reports a write error by jumping back here, where it becomes an exception.
    if (setjmp(png_jmpbuf(p))) throw std::runtime_error("libpng could not write");
    // Each write callback appends its bytes to out through a lambda with no captures, which can
    // convert to the plain function pointer libpng takes. The flush callback is null.
    png_set_write_fn(
        p, &out,
        [](png_structp s, png_bytep data, size_t n) {
          auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(s));
          o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(p, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    // A linear congruential generator with a fixed seed, so every run encodes the same noise.
    uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        noise = noise * 1103515245 + 12345;
        uint8_t* px = &row[static_cast<size_t>(x) * 3];
        // Bytes 0 and 1 rise from 0 toward 255 across the width and down the height. For example,
        // x = 2000 of 4000 gives 2000 * 255 / 4000 = 127.
        px[0] = static_cast<uint8_t>(x * 255 / kWidth);
        px[1] = static_cast<uint8_t>(y * 255 / kHeight);
        // A 6-bit tile pattern of 0 to 63 plus the top noise bits masked to 0 to 31, so this byte
        // stays between 0 and 94.
        px[2] = static_cast<uint8_t>(((x ^ y) & 0x3F) + ((noise >> 24) & 0x1F));
      }
      png_write_row(p, row.data());
    }
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    return out;
  }();
  return png;
}

// The PNG is copied into a memory stream once. Each iteration rewinds it, so only decoding is
// timed and no file is touched.
void BM_PngLoadThroughPixIO(benchmark::State& state) {
  const std::vector<uint8_t>& png = PhotoPng();
  TMemoryStream stream;
  stream.WriteBuffer(png.data(), static_cast<int64_t>(png.size()));
  TPixIO io(nullptr);
  io.IEBitmap->Location = ieMemory;
  for (auto _ : state) {
    stream.SetPosition(0);
    io.LoadFromStreamPNG(&stream);
    // A failed load marks the run as an error instead of timing work that did not finish.
    if (io.Aborting) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(io.IEBitmap->GetScanLine(0));
  }
}
BENCHMARK(BM_PngLoadThroughPixIO)->Unit(benchmark::kMillisecond);

// The read cursor for the libpng read callback: the next byte and how many bytes are left.
struct TMemoryInput {
  const uint8_t* data;
  size_t left;
};

void BM_PngDecodeWithLibpng(benchmark::State& state) {
  const std::vector<uint8_t>& png = PhotoPng();
  // One buffer of three bytes a pixel with no row padding, allocated once before the loop and
  // overwritten on each decode.
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  for (auto _ : state) {
    TMemoryInput in{png.data(), png.size()};
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // On any libpng error during this iteration, control returns here; the run is marked as failed
    // and the loop is left.
    if (setjmp(png_jmpbuf(p))) {
      state.SkipWithError("decode failed");
      break;
    }
    png_set_read_fn(p, &in, [](png_structp s, png_bytep data, size_t n) {
      auto* i = static_cast<TMemoryInput*>(png_get_io_ptr(s));
      // Asking for more bytes than are left raises a libpng error, which jumps back to the setjmp
      // above.
      if (n > i->left) png_error(s, "short");
      std::memcpy(data, i->data, n);
      i->data += n;
      i->left -= n;
    });
    png_read_info(p, info);
    // Requests B, G, R order; png_read_update_info then applies the transform before any row is
    // read.
    png_set_bgr(p);
    png_read_update_info(p, info);
    for (int y = 0; y < kHeight; ++y) png_read_row(p, &pixels[static_cast<size_t>(y) * kWidth * 3], nullptr);
    png_read_end(p, nullptr);
    png_destroy_read_struct(&p, &info, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_PngDecodeWithLibpng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
