/*
 * Fills a rectangle with one colour, marks a grid of dots in a rectangle, or gamma-corrects a
 * whole picture, each in place. _Fill writes pf24bit pixels through IEForEachPixel24 and pf1bit
 * pixels bit by bit, and leaves other formats alone. _PaintMark and _IEGammaCorrect act only on
 * 24-bit pictures. The gamma pass builds one 256-entry table and an identity table, then maps each
 * channel through whichever of the two its flag picks.
 */
#include "imaging/proc/iefill.h"

#include <array>
#include <cmath>
#include <numeric>

#include "imaging/core/ievalues.h"
#include "imaging/proc/ieworker.h"
#include "platform/graphics/graphics.h"

void _Fill(TBitmap* Bitmap, int x1, int y1, int x2, int y2, const TRGB& Color, const TIEProgressEvent& OnProgress,
           TObject* Sender) {
  if (!Bitmap) return;
  if (Bitmap->GetPixelFormat() == pf24bit) {
    IEForEachPixel24(Bitmap, x1, y1, x2, y2, OnProgress, Sender, [&](TRGB& p) { p = Color; });
    return;
  }
  // On pf1bit only red decides: any nonzero red sets the bits, zero clears them. Green and blue
  // are not read, and no progress is reported.
  if (Bitmap->GetPixelFormat() != pf1bit) return;
  const TIEWorkRect r(Bitmap, x1, y1, x2, y2);
  for (int y = r.y1; y < r.y2; ++y) {
    uint8_t* row = Bitmap->ScanLine(y);
    for (int x = r.x1; x < r.x2; ++x) {
      // Bit 7 of each byte is the leftmost pixel: x = 10 lies in byte 1 under mask 0x80 >> 2 =
      // 0x20.
      const uint8_t bit = uint8_t(0x80 >> (x & 7));
      row[x >> 3] = Color.r ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
    }
  }
}

void _PaintMark(TBitmap* Bitmap, int x1, int y1, int x2, int y2, int Spacing, const TRGB& Color,
                const TIEProgressEvent& OnProgress, TObject* Sender) {
  if (!IEIs24Bit(Bitmap)) return;
  const TIEWorkRect r(Bitmap, x1, y1, x2, y2);
  if (r.Empty()) return;
  // Counters run 0, 1, ..., Spacing and back to 0.
  const auto next = [Spacing](int counter) { return counter + 1 > Spacing ? 0 : counter + 1; };
  const TIERowProgress progress(OnProgress, Sender, r.y1, r.y2);
  int rowCounter = 0;
  for (int y = r.y1; y < r.y2; ++y) {
    // Counting starts at the rectangle's corner, not at the picture's origin. With Spacing 2, rows
    // r.y1, r.y1 + 3, ... and the same columns get a dot. Spacing 0 or less marks every pixel.
    if (rowCounter == 0) {
      TRGB* row = IERGBRow(Bitmap, y);
      int columnCounter = 0;
      for (int x = r.x1; x < r.x2; ++x) {
        if (columnCounter == 0) row[x] = Color;
        columnCounter = next(columnCounter);
      }
    }
    rowCounter = next(rowCounter);
    // Progress is reported for every row, whether or not it was marked.
    progress.Row(y);
  }
}

void _IEGammaCorrect(TBitmap* Bitmap, double Gamma, TIEChannels Channels, const TIEProgressEvent& OnProgress,
                     TObject* Sender) {
  // The negated test also turns away a NaN gamma.
  if (!IEIs24Bit(Bitmap) || !(Gamma > 0)) return;
  std::array<uint8_t, 256> table;
  // With Gamma 2, i = 64 gives sqrt(0.251) * 255 ≈ 127.8 before rounding and clamping.
  for (int i = 0; i < 256; ++i) table[i] = IEClampByte(IERoundSmall(IEPower(i / 255.0, 1 / Gamma) * 255));
  // The identity table lets one loop serve any channel mask.
  std::array<uint8_t, 256> same;
  std::iota(same.begin(), same.end(), 0);
  const auto& red = Channels & iecRed ? table : same;
  const auto& green = Channels & iecGreen ? table : same;
  const auto& blue = Channels & iecBlue ? table : same;
  // The whole picture is processed; there is no rectangle.
  const int width = Bitmap->GetWidth(), height = Bitmap->GetHeight();
  for (int y = 0; y < height; ++y) {
    TRGB* row = IERGBRow(Bitmap, y);
    for (int x = 0; x < width; ++x) row[x] = TRGB{blue[row[x].b], green[row[x].g], red[row[x].r]};
    IEReportRow(OnProgress, Sender, y, height);
  }
}
