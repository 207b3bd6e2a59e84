/*
 * Compares two bitmaps byte by byte over the overlap of their sizes, keeping per-channel sums of
 * squared and absolute differences and the largest difference. It then folds each channel's PSNR,
 * MSE, RMSE, largest difference and mean absolute error into a low and high value across the three
 * channels. The result is true only when no byte of the overlap differs.
 */
#include "imaging/proc/iecompare.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "imaging/proc/ieworker.h"
#include "platform/graphics/graphics.h"

bool _IEComputeDiff(TBitmap* First, TBitmap* Second, TIEImageDiff& Diff) {
  Diff = TIEImageDiff();
  const int width = std::min(First->GetWidth(), Second->GetWidth());
  const int height = std::min(First->GetHeight(), Second->GetHeight());
  // Blue, green, red: the byte order of a pixel.
  int64_t squares[3] = {}, absolutes[3] = {};
  int largest[3] = {};
  for (int y = 0; y < height; ++y) {
    const auto* a = reinterpret_cast<const uint8_t*>(IERGBRow(First, y));
    const auto* b = reinterpret_cast<const uint8_t*>(IERGBRow(Second, y));
    // Walks the row's bytes, and i % 3 picks the channel: byte 7 is pixel 2's green and adds to
    // index 1.
    for (int i = 0; i < width * 3; ++i) {
      const int d = b[i] - a[i], k = i % 3;
      squares[k] += d * d;
      absolutes[k] += std::abs(d);
      largest[k] = std::max(largest[k], std::abs(d));
    }
  }
  // An empty picture has no differences.
  const double pixels = std::max(1.0, double(width) * double(height));
  const auto fold = [](double value, double& low, double& high) {
    low = std::min(low, value);
    high = std::max(high, value);
  };
  bool equal = true;
  for (int k = 0; k < 3; ++k) {
    // Means divide by the pixel count of the overlap, not the byte count. For example, squares of
    // 400 over 100 pixels give mse 4, rmse 2 and PSNR 20·log10(127.5) ≈ 42.1.
    const double mse = double(squares[k]) / pixels, rmse = std::sqrt(mse);
    // An identical channel reports 0 rather than the infinite PSNR the formula would give.
    fold(mse != 0 ? 20 * std::log10(255 / rmse) : 0, Diff.PsnrMin, Diff.PsnrMax);
    fold(mse, Diff.MseMin, Diff.MseMax);
    fold(rmse, Diff.RmseMin, Diff.RmseMax);
    fold(largest[k], Diff.MaxDiffMin, Diff.MaxDiffMax);
    fold(double(absolutes[k]) / pixels, Diff.MaeMin, Diff.MaeMax);
    // Equality rests on the largest difference alone, so one differing byte anywhere makes the
    // result false.
    if (largest[k] != 0) equal = false;
  }
  return equal;
}
