/*
 * Colour adjustments applied to a rectangle of a platform bitmap, each reporting progress through
 * OnProgress and Sender. Contrast, channel offsets and thresholds build one 256-entry level table
 * per channel and hand the three to IEApplyLevelTables. The HSL, HSV, gray, colour-cast and 24-bit
 * negative passes give IEForEachPixel24 a per-pixel lambda. _Merge and the 1-bit negative walk the
 * rows themselves through TIEWorkRect and TIERowProgress, so they skip the picture when the
 * clipped rectangle is empty.
 */
#include "imaging/proc/ieadjust.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "imaging/core/ievalues.h"
#include "imaging/proc/iecolormodels.h"
#include "imaging/proc/ieworker.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics.h"

namespace {

// factor is the contrast scale in 16.16 fixed point, so each level moves away from the channel
// mean by that scale, then is clamped to a byte; for example factor 131072 (scale 2) and mean 128
// send 100 to 72 and 200 to 272, clamped to 255.
TIELevelTable ContrastTable(int64_t factor, int mean) {
  TIELevelTable table;
  for (int v = 0; v < 256; ++v) table[v] = IEClampByte(mean + factor * (v - mean) / 65536);
  return table;
}

// A plain offset table: level v becomes v + amount, clamped to 0..255, so amount 40 sends 230 to
// 255.
TIELevelTable AddTable(int64_t amount) {
  TIELevelTable table;
  for (int v = 0; v < 256; ++v) table[v] = IEClampByte(v + amount);
  return table;
}

}  // namespace

void _ContrastRGB(TBitmap* bitmap, int c, int meanR, int meanG, int meanB, int x1, int y1, int x2, int y2,
                  const TIEProgressEvent& OnProgress, TObject* Sender) {
  // Positive c raises the scale by a tenth per step (c = 10 gives 2); negative c lowers it by a
  // tenth of its square root (c = -25 gives 0.5, c = -100 gives 0, which flattens every level to
  // its mean).
  const double scale = c >= 0 ? 1 + c / 10.0 : 1 - std::sqrt(-double(c)) / 10;
  const int64_t factor = static_cast<int64_t>(scale * 65536);
  // The same factor is used for all channels, but each table is centred on its own channel's mean.
  IEApplyLevelTables(bitmap, ContrastTable(factor, meanR), ContrastTable(factor, meanG), ContrastTable(factor, meanB),
              x1, y1, x2, y2, OnProgress, Sender);
}

void _HSLvar(TBitmap* bitmap, int hue, int saturation, int lightness, int x1, int y1, int x2, int y2,
             const TIEProgressEvent& OnProgress, TObject* Sender) {
  // Hue is given in degrees and saturation and lightness in percent; all three become offsets on
  // the 0..1 scale RGB2HSL returns, and HSL2RGB clamps the results rather than wrapping them.
  const double dh = hue / 360.0, ds = saturation / 100.0, dl = lightness / 100.0;
  IEForEachPixel24(bitmap, x1, y1, x2, y2, OnProgress, Sender, [&](TRGB& p) {
    double h, s, l;
    RGB2HSL(p, h, s, l);
    HSL2RGB(p, h + dh, s + ds, l + dl);
  });
}

void _HSVvar(TBitmap* bitmap, int hue, int saturation, int value, int x1, int y1, int x2, int y2,
             const TIEProgressEvent& OnProgress, TObject* Sender) {
  // Clamped first so that huge shifts cannot overflow; HSV2RGB clamps again.
  hue = std::clamp(hue, -1000, 1000);
  saturation = std::clamp(saturation, -1000, 1000);
  value = std::clamp(value, -1000, 1000);
  IEForEachPixel24(bitmap, x1, y1, x2, y2, OnProgress, Sender, [&](TRGB& p) {
    int h, s, v;
    RGB2HSV(p, h, s, v);
    // RGB2HSV yields hue 0..359 and saturation and value 0..99, so the shifts are in those units.
    HSV2RGB(p, h + hue, s + saturation, v + value);
  });
}

void _IntensityRGBall(TBitmap* bitmap, int r, int g, int b, int x1, int y1, int x2, int y2,
                      const TIEProgressEvent& OnProgress, TObject* Sender) {
  // Each channel gets its own offset; results past either end stop at 0 or 255.
  IEApplyLevelTables(bitmap, AddTable(r), AddTable(g), AddTable(b), x1, y1, x2, y2, OnProgress, Sender);
}

void _ConvertToGray(TBitmap* bitmap, int x1, int y1, int x2, int y2, const TIEProgressEvent& OnProgress,
                    TObject* Sender) {
  IEForEachPixel24(bitmap, x1, y1, x2, y2, OnProgress, Sender, [](TRGB& p) {
    // The same gray level goes into all three bytes, so the picture stays 24-bit.
    const uint8_t level = uint8_t(_RGBToGray(p));
    p = TRGB{level, level, level};
  });
}

void _Merge(TBitmap* bitmap, TBitmap* other, int percent, int x1, int y1, int x2, int y2,
            const TIEProgressEvent& OnProgress, TObject* Sender) {
  // Only a 24-bit bitmap can be merged; a missing other picture leaves it unchanged.
  if (!IEIs24Bit(bitmap) || !other) return;
  const TIEWorkRect r(bitmap, x1, y1, x2, y2);
  if (r.Empty()) return;
  TBitmap stretched;
  stretched.SetPixelFormat(pf24bit);
  stretched.SetSize(r.Width(), r.Height());
  // The other picture is stretched to exactly the work rectangle's size, so its row y - r.y1 and
  // column x - r.x1 line up with the bitmap's pixel (x, y).
  stretched.GetCanvas()->StretchDraw(TRect{0, 0, r.Width(), r.Height()}, other);
  // percent weights the bitmap's own pixels; for example percent 70 with own level 200 and other
  // level 100 gives 0.7 * 200 + 0.3 * 100 = 170.
  const double own = percent / 100.0, theirs = (100 - percent) / 100.0;
  const auto mix = [&](uint8_t v, uint8_t w) { return IEClampByte(IERoundSmall(v * own + w * theirs)); };
  const TIERowProgress progress(OnProgress, Sender, r.y1, r.y2);
  for (int y = r.y1; y < r.y2; ++y) {
    TRGB* row = IERGBRow(bitmap, y);
    const TRGB* with = IERGBRow(&stretched, y - r.y1);
    for (int x = r.x1; x < r.x2; ++x) {
      const TRGB& w = with[x - r.x1];
      // TRGB is built blue, green, red, matching its byte order.
      row[x] = TRGB{mix(row[x].b, w.b), mix(row[x].g, w.g), mix(row[x].r, w.r)};
    }
    progress.Row(y);
  }
}

void _CastColorRange(TBitmap* bitmap, const TRGB& first, const TRGB& last, const TRGB& cast, int x1, int y1,
                     int x2, int y2, const TIEProgressEvent& OnProgress, TObject* Sender) {
  IEForEachPixel24(bitmap, x1, y1, x2, y2, OnProgress, Sender, [&](TRGB& p) {
    // The range is an inclusive box in RGB: a pixel is replaced only when each of its channels
    // lies between the matching channels of first and last.
    if (first.r <= p.r && p.r <= last.r && first.g <= p.g && p.g <= last.g && first.b <= p.b && p.b <= last.b)
      p = cast;
  });
}

void _Threshold(TBitmap* bitmap, const TRGB& downLimit, const TRGB& upLimit, const TRGB& downValue,
                const TRGB& upValue, int x1, int y1, int x2, int y2, const TIEProgressEvent& OnProgress,
                TObject* Sender) {
  // Limits of 0 and 255 on every channel leave the bitmap unchanged without building tables.
  if (downLimit == TRGB{0, 0, 0} && upLimit == TRGB{255, 255, 255}) return;
  const auto table = [](uint8_t down, uint8_t up, uint8_t downTo, uint8_t upTo) {
    TIELevelTable t;
    for (int v = 0; v < 256; ++v) {
      // Levels at or below the lower limit become downTo; the upper test then sees that replaced
      // level, so a downTo above up also ends as upTo; for example down 50, up 200, downTo 0, upTo
      // 255 send 30 to 0, 100 to 100 and 220 to 255.
      int level = v <= down ? downTo : v;
      t[v] = uint8_t(level > up ? upTo : level);
    }
    return t;
  };
  IEApplyLevelTables(bitmap, table(downLimit.r, upLimit.r, downValue.r, upValue.r),
              table(downLimit.g, upLimit.g, downValue.g, upValue.g),
              table(downLimit.b, upLimit.b, downValue.b, upValue.b), x1, y1, x2, y2, OnProgress, Sender);
}

void _Negative(TBitmap* bitmap, int x1, int y1, int x2, int y2, const TIEProgressEvent& OnProgress,
               TObject* Sender) {
  if (!bitmap) return;
  // 24-bit bitmaps have each channel inverted; 1-bit bitmaps have their bits flipped; other pixel
  // formats are left as they are.
  if (bitmap->GetPixelFormat() == pf24bit) {
    IEForEachPixel24(bitmap, x1, y1, x2, y2, OnProgress, Sender,
                     [](TRGB& p) { p = TRGB{uint8_t(255 - p.b), uint8_t(255 - p.g), uint8_t(255 - p.r)}; });
    return;
  }
  if (bitmap->GetPixelFormat() != pf1bit) return;
  const TIEWorkRect r(bitmap, x1, y1, x2, y2);
  if (r.Empty()) return;
  const TIERowProgress progress(OnProgress, Sender, r.y1, r.y2);
  for (int y = r.y1; y < r.y2; ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    // Bits run most significant first, so x = 10 flips mask 0x20 in byte 1.
    for (int x = r.x1; x < r.x2; ++x) row[x >> 3] ^= uint8_t(0x80 >> (x & 7));
    progress.Row(y);
  }
}
