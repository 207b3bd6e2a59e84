// Loading through TPixIO beside the work it cannot avoid: a 4000 x 3000
// JPEG against libjpeg-turbo decoding the same file directly, and a 24-bit
// BMP of the same size loaded and saved against reading and writing the
// same bytes. Compare the pairs' times (targets: JPEG 1.15, BMP 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "benchrun.h"
#include "benchrun.h"
#include "imaging/core/iebitmap.h"
#include "imaging/io/pixio.h"

namespace {

// Width and height of the one picture that is written as both the JPEG and the BMP, so each pair
// of benchmarks works from the same pixels.
const int kWidth = BenchSize(4000, 64);
const int kHeight = BenchSize(3000, 48);

// Writes the test picture once into the bench folder as a JPEG and as a BMP. bmpCopy and bmpSaved
// are only targets that the BMP benchmarks overwrite on every iteration.
struct TFiles {
  BenchFolder folder{"cw_pixio_bench"};
  std::string jpeg, bmp, bmpCopy, bmpSaved;

  TFiles() {
    jpeg = (folder / "big.jpg").string();
    bmp = (folder / "big.bmp").string();
    bmpCopy = (folder / "copy.bmp").string();
    bmpSaved = (folder / "saved.bmp").string();
    TPixIO io(nullptr);
    TIEBitmap& picture = *io.IEBitmap;
    // Location is set before Allocate, as each loader benchmark below sets it on its own bitmap
    // before loading.
    picture.Location = ieMemory;
    picture.Allocate(kWidth, kHeight, ie24RGB);
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* row = picture.GetScanLine(y);
      for (int x = 0; x < kWidth; ++x) {
        // Byte 0 changes at every pixel (x ^ y), while bytes 1 and 2 change only every few columns
        // or rows, so the picture mixes fine detail with smooth areas.
        row[x * 3] = static_cast<uint8_t>(x ^ y);
        row[x * 3 + 1] = static_cast<uint8_t>(x / 16 + y / 8);
        row[x * 3 + 2] = static_cast<uint8_t>(y / 12);
      }
    }
    // The quality is set before the first save, which is the JPEG; the same io then writes the BMP
    // from the same pixels.
    io.IOParams->JPEG_Quality = 90;
    io.SaveToFile(jpeg);
    io.SaveToFile(bmp);
  }
};

// Made on the first call and kept for the rest of the process. The JPEG benchmarks call this
// before their loops; the BMP ones call it inside, where it costs only the lookup once the files
// exist.
TFiles& Files() {
  static TFiles files;
  return files;
}

// The whole file in one read call, as the loader reads it.
std::vector<uint8_t> ReadAll(const std::string& name) {
  // Opened at the end so that tellg gives the file size. The vector is sized to it, then the
  // stream is rewound and read in one call.
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> bytes(size_t(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

void BM_JpegLoadThroughPixIO(benchmark::State& state) {
  const std::string& name = Files().jpeg;
  TPixIO io(nullptr);
  io.IEBitmap->Location = ieMemory;
  for (auto _ : state) {
    io.LoadFromFile(name);
    benchmark::DoNotOptimize(io.IEBitmap->GetScanLine(0));
  }
}
BENCHMARK(BM_JpegLoadThroughPixIO)->Unit(benchmark::kMillisecond);

void BM_JpegDecodeDirectly(benchmark::State& state) {
  const std::string& name = Files().jpeg;
  std::vector<uint8_t> pixels;
  for (auto _ : state) {
    const std::vector<uint8_t> bytes = ReadAll(name);
    // A fresh decompressor on every iteration, created and destroyed inside the timed loop like
    // the file read.
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    // Asks libjpeg-turbo to write the pixels in B, G, R byte order directly, so no channel swap
    // follows the decode.
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    // Rows are rounded up to a multiple of 4 bytes, the alignment of BMP rows. For example, width
    // 4000 gives 12000 bytes, already aligned, and width 65 gives 195, which rounds up to 196.
    const size_t stride = (size_t(cinfo.output_width) * 3 + 3) & ~size_t{3};
    pixels.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
      // The buffer is filled from the bottom: the first decoded scan line goes to row
      // output_height - 1 and the last to row 0.
      JSAMPROW row = pixels.data() + stride * (cinfo.output_height - 1 - cinfo.output_scanline);
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_JpegDecodeDirectly)->Unit(benchmark::kMillisecond);

// Times a full load of the BMP followed by a save of the same pixels to bmpSaved.
void BM_BmpLoadAndSaveThroughPixIO(benchmark::State& state) {
  TPixIO io(nullptr);
  io.IEBitmap->Location = ieMemory;
  for (auto _ : state) {
    io.LoadFromFile(Files().bmp);
    io.SaveToFile(Files().bmpSaved);
  }
}
BENCHMARK(BM_BmpLoadAndSaveThroughPixIO)->Unit(benchmark::kMillisecond);

// The floor for the BMP pair: the same bytes are read in one call and written to bmpCopy,
// truncating what the last iteration left there.
void BM_BmpReadAndWriteBytes(benchmark::State& state) {
  for (auto _ : state) {
    const std::vector<uint8_t> bytes = ReadAll(Files().bmp);
    std::ofstream out(Files().bmpCopy, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
}
BENCHMARK(BM_BmpReadAndWriteBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
