#include "imaging/view/barcodeprint.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/graphics.h"

namespace {

// Bars and spaces in modules, starting with a bar.
const std::vector<int> kRuns = {1, 1, 2, 1, 3, 2, 1, 1, 2, 3, 1, 1, 1, 2, 2};
constexpr int kModule = 3, kLeft = 7, kBarRows = 40, kRows = 60;

bool BarAt(int x) {
  if (x < kLeft) return false;
  int at = kLeft;
  for (size_t i = 0; i < kRuns.size(); ++i) {
    at += kRuns[i] * kModule;
    if (x < at) return i % 2 == 0;
  }
  return false;
}

int Width() {
  int modules = 0;
  for (int r : kRuns) modules += r;
  return kLeft + modules * kModule + 9;
}

// The barcode as a 24-bit picture, or as a 1-bit one whose dark colour is
// palette entry `darkIndex`; turned a quarter when asked (bars along the
// rows). Below the bars a few rows stay blank, as under a caption.
void Barcode(TBitmap& picture, bool oneBit, int darkIndex, bool turned) {
  const int w = turned ? kRows : Width(), h = turned ? Width() : kRows;
  picture.SetPixelFormat(oneBit ? pf1bit : pf24bit);
  picture.SetSize(w, h);
  if (oneBit) {
    TPaletteEntry colours[2] = {};
    colours[darkIndex] = {0, 0, 0, 0};
    colours[1 - darkIndex] = {255, 255, 255, 0};
    picture.SetPaletteEntries(0, 2, colours);
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const int along = turned ? y : x, across = turned ? x : y;
      const bool dark = across < kBarRows && BarAt(along);
      if (oneBit) {
        const bool bit = (dark ? darkIndex : 1 - darkIndex) == 1;
        if (bit) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        else row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
      } else {
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = dark ? 0 : 255;
      }
    }
  }
}

// A 1-bit barcode (the barcode batch's form) is measured from its bits:
// whichever palette entry is the dark one, it gives the grid and the
// printed dots of the same picture in 24 bits.
TEST(BarcodeGrid, OneBitPicturesMeasureAsTheirTwentyFourBitSelves) {
  struct Case {
    bool oneBit;
    int darkIndex;
    bool turned;
  } cases[] = {{false, 0, false}, {true, 0, false}, {true, 1, false},
               {false, 0, true},  {true, 0, true},  {true, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.oneBit ? "1-bit, dark entry " : "24-bit ") << c.darkIndex
                                    << (c.turned ? ", turned" : ""));
    TBitmap picture;
    Barcode(picture, c.oneBit, c.darkIndex, c.turned);
    const TBarcodeGrid grid = IEFindBarcodeGrid(picture);
    EXPECT_EQ(grid.Pixels, kModule);
    EXPECT_EQ(grid.Turned, c.turned);
    EXPECT_EQ(grid.Phase, kLeft % kModule);
    if (grid.Pixels != kModule) continue;

    TQRPictureSettings settings;
    settings.Size = {0, 0, 60, 60};  // millimetres: room for several dots a module
    const TBarcodePlacement placed = IEBarcodePlacement(settings, grid, picture.GetWidth(), picture.GetHeight(), 300);
    ASSERT_GT(placed.Dots, 0);
    TBitmap printed;
    IEResampleBarcode(picture, grid, placed, printed);
    // Along the middle of the bars, every dot is dark exactly where its
    // module is a bar.
    const int lines = c.turned ? printed.GetWidth() : printed.GetHeight();
    const int n = c.turned ? printed.GetHeight() : printed.GetWidth();
    const int line = lines * kBarRows / kRows / 2;
    for (int i = 0; i < n; ++i) {
      const int x = c.turned ? line : i, y = c.turned ? i : line;
      const bool dark = !(printed.ScanLine(y)[x >> 3] & (0x80 >> (x & 7)));
      const int module = i / placed.Dots;
      ASSERT_EQ(dark, BarAt(grid.Phase + module * kModule)) << "dot " << i;
    }
  }
}

// The dots a module are the most that leave the bars ten modules of light
// on both sides inside the box, the picture's own light margins counted
// (this one has about two modules before its bars and three after); a box
// too short for that still gets the most dots that fit, as a barcode that
// fits at all always prints.
TEST(BarcodeGrid, TheBarsKeepAQuietZoneInsideTheBoxWhenItHasTheRoom) {
  struct Case {
    int lengthDots;  // the box along the bars
    bool turned;
    int dots;
    bool quiet;  // the box has room for the quiet zones
  } cases[] = {{29, false, 1, false}, {40, false, 1, false}, {58, false, 1, true},
               {200, false, 4, true}, {200, true, 4, true},  {1000, false, 22, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lengthDots << " dots" << (c.turned ? ", turned" : ""));
    TBitmap picture;
    Barcode(picture, true, 0, c.turned);
    const TBarcodeGrid grid = IEFindBarcodeGrid(picture);
    ASSERT_EQ(grid.Pixels, kModule);
    // A page pixel of the box's edge is its frame's: one dot more.
    const double lengthMm = (c.lengthDots + 1) * 25.4 / 300, acrossMm = 10;
    TQRPictureSettings settings;
    settings.Size = {0, 0, c.turned ? acrossMm : lengthMm, c.turned ? lengthMm : acrossMm};
    const TBarcodePlacement placed = IEBarcodePlacement(settings, grid, picture.GetWidth(), picture.GetHeight(), 300);
    EXPECT_EQ(placed.Dots, c.dots);
    if (placed.Dots != c.dots) continue;
    TBitmap printed;
    IEResampleBarcode(picture, grid, placed, printed);
    // The light before the first bar and after the last one, in page
    // pixels (two a dot), from the box's edges.
    const int n = c.turned ? printed.GetHeight() : printed.GetWidth();
    const int line = (c.turned ? printed.GetWidth() : printed.GetHeight()) * kBarRows / kRows / 2;
    auto dark = [&](int i) {
      const int x = c.turned ? line : i, y = c.turned ? i : line;
      return !(printed.ScanLine(y)[x >> 3] & (0x80 >> (x & 7)));
    };
    int first = 0, last = n - 1;
    while (first < n && !dark(first)) ++first;
    while (last >= 0 && !dark(last)) --last;
    ASSERT_LT(first, n);
    const TQRPicturePlacement& r = placed.Placement;
    const int boxFrom = c.turned ? r.Y0 : r.X0, boxTo = (c.turned ? r.Y1 : r.X1) + 1;
    const int at = c.turned ? r.Yi : r.Xi;
    const int before = at - boxFrom + 2 * first, after = boxTo - (at + 2 * (last + 1));
    EXPECT_GE(before, 0);
    EXPECT_GE(after, 0);
    const int quiet = 2 * kBarcodeQuietModules * placed.Dots;
    EXPECT_EQ(before >= quiet && after >= quiet, c.quiet) << before << " and " << after << " of " << quiet;
  }
}

}  // namespace
