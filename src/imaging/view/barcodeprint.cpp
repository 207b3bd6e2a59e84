#include "imaging/view/barcodeprint.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <vector>

#include "imaging/core/iedrawdib.h"
#include "platform/graphics/graphics.h"
#include "platform/report/qreportprinter.h"

namespace {

// The dark pixels of a picture (darker than middle grey): read from the
// bits of a 1-bit picture (the barcode batch's), whose two colours are each
// dark or not; one byte each for any other picture.
class TDarkMask {
 public:
  explicit TDarkMask(const TBitmap& picture) : width_(picture.GetWidth()), height_(picture.GetHeight()) {
    if (picture.GetPixelFormat() == pf1bit) {
      TPaletteEntry colours[2] = {};
      picture.GetPaletteEntries(0, 2, colours);
      for (int i = 0; i < 2; ++i) monoDark_[i] = colours[i].peRed + colours[i].peGreen + colours[i].peBlue < 3 * 128;
      monoRows_.resize(size_t(height_));
      for (int y = 0; y < height_; ++y) monoRows_[size_t(y)] = picture.ScanLine(y);
      return;
    }
    TBitmap copy;
    const TBitmap* rgb = &picture;
    if (picture.GetPixelFormat() != pf24bit) {
      copy.Assign(const_cast<TBitmap*>(&picture));
      copy.SetPixelFormat(pf24bit);
      rgb = &copy;
    }
    dark_.resize(size_t(width_) * size_t(height_));
    for (int y = 0; y < height_; ++y) {
      const uint8_t* row = rgb->ScanLine(y);
      for (int x = 0; x < width_; ++x)
        dark_[size_t(y) * size_t(width_) + size_t(x)] = row[3 * x] + row[3 * x + 1] + row[3 * x + 2] < 3 * 128;
    }
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // True when rows y0 and y1 are surely alike (false may still be alike).
  bool SameRows(int y0, int y1) const {
    if (!monoRows_.empty())
      return std::memcmp(monoRows_[size_t(y0)], monoRows_[size_t(y1)], (size_t(width_) + 7) / 8) == 0;
    return std::memcmp(&dark_[size_t(y0) * size_t(width_)], &dark_[size_t(y1) * size_t(width_)], size_t(width_)) == 0;
  }
  bool Dark(int x, int y) const {
    if (!monoRows_.empty()) return monoDark_[(monoRows_[size_t(y)][x >> 3] >> (7 - (x & 7))) & 1];
    return dark_[size_t(y) * size_t(width_) + size_t(x)] != 0;
  }

 private:
  int width_, height_;
  std::vector<uint8_t> dark_;
  // A 1-bit picture's rows (kept by the picture, which outlives the mask).
  std::vector<const uint8_t*> monoRows_;
  bool monoDark_[2] = {false, false};
};

// The runs along one line from its first dark pixel to its last: the
// lengths of bar, space, bar, ... and where the first bar starts.
struct TRuns {
  int first = -1;
  std::vector<int> lengths;
  int Bars() const { return int(lengths.size() + 1) / 2; }
  bool operator<(const TRuns& o) const { return first != o.first ? first < o.first : lengths < o.lengths; }
};

// `next(i)` is where the pixels from i on may first differ from pixel i
// (i + 1 at most, n at the end): the pixels between are not read.
template <class DarkAt, class Next>
TRuns RunsAlong(int n, DarkAt dark, Next next) {
  TRuns runs;
  int i = 0;
  while (i < n && !dark(i)) i = next(i);
  if (i == n) return runs;
  runs.first = i;
  while (i < n) {
    const bool d = dark(i);
    const int start = i;
    while (i < n && dark(i) == d) i = next(i);
    if (!d && i == n) break;  // the space after the last bar
    runs.lengths.push_back(i - start);
  }
  return runs;
}

constexpr int kFewestBars = 5;

// Of `lines` lines of n pixels, the run pattern with enough bars that the
// most lines share, and how many share it; some 100 lines evenly apart are
// looked at, which the bars of any barcode cross alike.
// `alike(a, b)` says lines a and b are surely the same: the second has the
// runs of the first, not worked out again.
template <class DarkAt, class Alike, class Next>
std::pair<TRuns, int> MostSharedRuns(int lines, int n, DarkAt dark, Alike alike, Next next) {
  std::map<TRuns, int> seen;
  const int step = std::max(1, lines / 100);
  int* previousCount = nullptr;  // of the line looked at before, when it had enough bars
  for (int line = step / 2; line < lines; line += step) {
    if (line >= step && alike(line, line - step)) {
      if (previousCount) ++*previousCount;
      continue;
    }
    TRuns runs = RunsAlong(n, [&](int i) { return dark(line, i); }, next);
    previousCount = runs.Bars() >= kFewestBars ? &++seen[std::move(runs)] : nullptr;
  }
  std::pair<TRuns, int> best{{}, 0};
  for (const auto& [runs, count] : seen)
    if (count > best.second) best = {runs, count};
  return best;
}

// Module width of a line of bars: every run is whole modules, or, for a
// barcode drawn with thinned bars, every bar one pixel less and every
// space one more.
int ModulePixels(const TRuns& runs) {
  int whole = 0, thinned = 0;
  bool canBeThinned = true;
  for (size_t i = 0; i < runs.lengths.size(); ++i) {
    whole = std::gcd(whole, runs.lengths[i]);
    const int widened = i % 2 == 0 ? runs.lengths[i] + 1 : runs.lengths[i] - 1;
    if (widened <= 0) canBeThinned = false;
    thinned = std::gcd(thinned, widened);
  }
  return canBeThinned && thinned > whole ? thinned : whole;
}

int CeilDiv(int64_t a, int64_t b) { return int(a >= 0 ? (a + b - 1) / b : -((-a) / b)); }
int FloorDiv(int64_t a, int64_t b) { return int(a >= 0 ? a / b : -((-a + b - 1) / b)); }

TBarcodeGrid FindGrid(const TDarkMask& mask) {
  TBarcodeGrid grid;
  const auto rows = MostSharedRuns(
      mask.Height(), mask.Width(), [&](int y, int x) { return mask.Dark(x, y); },
      [&](int y0, int y1) { return mask.SameRows(y0, y1); }, [](int x) { return x + 1; });
  // Down a column, a row that repeats the one above it holds the same
  // pixel: each column is read only where the rows change (across the bars
  // of an upright barcode, a few times).
  std::vector<int> changes(size_t(mask.Height()));
  for (int y = mask.Height() - 1; y >= 0; --y)
    changes[size_t(y)] = y + 1 < mask.Height() && mask.SameRows(y + 1, y) ? changes[size_t(y + 1)] : y + 1;
  const auto columns = MostSharedRuns(
      mask.Width(), mask.Height(), [&](int x, int y) { return mask.Dark(x, y); }, [](int, int) { return false; },
      [&](int y) { return changes[size_t(y)]; });
  const bool turned = columns.second > rows.second;
  const TRuns& runs = turned ? columns.first : rows.first;
  if (runs.first < 0) return grid;
  grid.Turned = turned;
  grid.Pixels = ModulePixels(runs);
  grid.Phase = runs.first % grid.Pixels;
  grid.BarsFrom = runs.first;
  grid.BarsTo = runs.first + std::accumulate(runs.lengths.begin(), runs.lengths.end(), 0);
  return grid;
}

void Resample(const TDarkMask& mask, const TBarcodeGrid& grid, const TBarcodePlacement& p, TBitmap& out) {
  const int64_t k = p.Dots, m = grid.Pixels;
  // Each output dot takes the source pixel at the middle of its share of
  // the module, so a module's dots never reach into the next module; across
  // the bars the picture is spread over the box's whole height.
  const int64_t across = grid.Turned ? mask.Width() : mask.Height();
  const int64_t outAcross = std::max(1, grid.Turned ? p.Width : p.Height);
  auto alongSource = [&](int i) { return int(grid.Phase + i / k * m + (2 * (i % k) + 1) * m / (2 * k)); };
  auto acrossSource = [&](int i) { return int((2 * int64_t(i) + 1) * across / (2 * outAcross)); };
  std::vector<int> sx(size_t(std::max(p.Width, 0))), sy(size_t(std::max(p.Height, 0)));
  for (int x = 0; x < p.Width; ++x) sx[size_t(x)] = grid.Turned ? acrossSource(x) : alongSource(x);
  for (int y = 0; y < p.Height; ++y) sy[size_t(y)] = grid.Turned ? alongSource(y) : acrossSource(y);
  out.SetPixelFormat(pf1bit);
  out.SetSize(p.Width, p.Height);
  for (int y = 0; y < p.Height; ++y) {
    uint8_t* row = out.ScanLine(y);
    // Rows from the same source row, or from alike ones, are the same
    // (most rows across the bars of an upright barcode).
    if (y > 0 && sy[size_t(y - 1)] < mask.Height() && sy[size_t(y)] < mask.Height() &&
        (sy[size_t(y)] == sy[size_t(y - 1)] || mask.SameRows(sy[size_t(y)], sy[size_t(y - 1)]))) {
      std::memcpy(row, out.ScanLine(y - 1), size_t(out.BytesPerLine()));
      continue;
    }
    std::memset(row, 0xFF, size_t(out.BytesPerLine()));
    if (sy[size_t(y)] >= mask.Height()) continue;
    for (int x = 0; x < p.Width; ++x)
      if (sx[size_t(x)] < mask.Width() && mask.Dark(sx[size_t(x)], sy[size_t(y)]))
        row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
  }
}

}  // namespace

TBarcodeGrid IEFindBarcodeGrid(const TBitmap& picture) {
  if (picture.GetWidth() < 1 || picture.GetHeight() < 1) return {};
  return FindGrid(TDarkMask(picture));
}

TBarcodePlacement IEBarcodePlacement(const TQRPictureSettings& settings, const TBarcodeGrid& grid, int bw, int bh,
                                     int dpi) {
  TBarcodePlacement p;
  TQRPicturePlacement& r = p.Placement;
  const TQRPicturePlacement box = IEReportPicturePlacement(settings, bw, bh);
  r.X0 = box.X0;
  r.Y0 = box.Y0;
  r.X1 = box.X1;
  r.Y1 = box.Y1;
  if (grid.Pixels < 1 || dpi < 1 || bw < 1 || bh < 1) return p;
  // Page pixels per printer dot; a printer finer than the page, or one
  // whose dots do not divide it, gets whole page pixels.
  constexpr int kPage = TQRPrinter::RecordDpi;
  const int unit = dpi <= kPage && kPage % dpi == 0 ? kPage / dpi : 1;
  const int left = CeilDiv(r.X0, unit), right = FloorDiv(int64_t(r.X1) + 1, unit);
  const int top = CeilDiv(r.Y0, unit), bottom = FloorDiv(int64_t(r.Y1) + 1, unit);
  const int W = right - left, H = bottom - top;
  const int along = grid.Turned ? bh : bw;
  const int modules = CeilDiv(along - grid.Phase, grid.Pixels);
  const int roomAlong = grid.Turned ? H : W, roomAcross = grid.Turned ? W : H;
  p.Modules = std::max(modules, 0);
  p.RoomMm = grid.Turned ? settings.Size.Height : settings.Size.Width;
  p.NeededMm = p.Modules * 25.4 / dpi;
  if (modules < 1 || roomAlong < 1 || roomAcross < 1) return p;
  // Only the length decides the module's dots: bars are as tall as the
  // box, whatever the stored picture's proportions.
  int dots = roomAlong / modules;
  if (dots < 1) return p;
  // Fewer dots a module where the most would leave the bars too little
  // light beside them in the box: a symbology drawn without margins (UPC-E,
  // EAN-8, Code 128) would otherwise reach the box's edges, and whatever
  // lies beyond them (the card's edge and its frame) would end its quiet
  // zone. The picture's own light modules before and after the bars count.
  const bool barsKnown = grid.BarsTo > grid.BarsFrom;
  const int lightBefore = barsKnown ? std::max(0, FloorDiv(int64_t(grid.BarsFrom) - grid.Phase, grid.Pixels)) : 0;
  const int lightAfter =
      barsKnown ? std::max(0, modules - CeilDiv(int64_t(grid.BarsTo) - grid.Phase, grid.Pixels)) : 0;
  for (int k = dots; k >= 1; --k) {
    const int before = (roomAlong - modules * k) / 2;
    const int after = roomAlong - modules * k - before;
    if (before + lightBefore * k >= kBarcodeQuietModules * k && after + lightAfter * k >= kBarcodeQuietModules * k) {
      dots = k;
      break;
    }
  }
  p.Dots = dots;
  const int outAlong = modules * p.Dots, outAcross = roomAcross;
  p.Width = grid.Turned ? outAcross : outAlong;
  p.Height = grid.Turned ? outAlong : outAcross;
  r.Xi = (left + (W - p.Width) / 2) * unit;
  r.Yi = (top + (H - p.Height) / 2) * unit;
  r.L = p.Width * unit;
  r.M = p.Height * unit;
  r.SrcWidth = p.Width;
  r.SrcHeight = p.Height;
  r.Zoom = 100.0 * p.Dots / grid.Pixels;
  return p;
}

void IEResampleBarcode(const TBitmap& picture, const TBarcodeGrid& grid, const TBarcodePlacement& p, TBitmap& out) {
  Resample(TDarkMask(picture), grid, p, out);
}

namespace {

// The lines of the printed picture (rows, columns when turned) that cross
// the bars: the longest stretch of alike lines with enough bars.
struct TBarBlock {
  int from = 0, to = 0;  // lines [from, to)
  TRuns runs;
};

TBarBlock FindBarBlock(const TBitmap& printed, bool turned) {
  const int lines = turned ? printed.GetWidth() : printed.GetHeight();
  const int n = turned ? printed.GetHeight() : printed.GetWidth();
  std::vector<const uint8_t*> rows(size_t(std::max(printed.GetHeight(), 0)));
  for (int y = 0; y < printed.GetHeight(); ++y) rows[size_t(y)] = printed.ScanLine(y);
  auto dark = [&](int x, int y) { return !(rows[size_t(y)][x >> 3] & (0x80 >> (x & 7))); };
  const size_t rowBytes = (size_t(std::max(printed.GetWidth(), 0)) + 7) / 8;
  TBarBlock best, current;
  for (int line = 0; line <= lines; ++line) {
    // A row the same as the one before (most rows across the bars) has its
    // runs, and so continues the stretch it is in.
    if (!turned && line > 0 && line < lines &&
        std::memcmp(rows[size_t(line)], rows[size_t(line - 1)], rowBytes) == 0) {
      current.to = line + 1;
      continue;
    }
    TRuns runs;
    if (line < lines)
      runs = RunsAlong(n, [&](int i) { return turned ? dark(line, i) : dark(i, line); }, [](int i) { return i + 1; });
    const bool same = line < lines && current.to == line && current.to > current.from && !(runs < current.runs) &&
                      !(current.runs < runs);
    if (same) {
      current.to = line + 1;
      continue;
    }
    if (current.runs.Bars() >= kFewestBars && current.to - current.from > best.to - best.from) best = current;
    current = {line, line + 1, std::move(runs)};
  }
  return best;
}

}  // namespace

TBarcodePrint IEDrawReportBarcode(TCanvas* canvas, const TBitmap& picture, const TQRPictureSettings& settings,
                                  int dpi, const TBarcodeFill& fill, TQRPicturePlacement& placed,
                                  TBarcodePlacement* layout) {
  if (picture.GetWidth() < 1 || picture.GetHeight() < 1) return bpNoBars;
  const TDarkMask mask(picture);
  const TBarcodeGrid grid = FindGrid(mask);
  if (grid.Pixels < 1) return bpNoBars;
  const TBarcodePlacement p = IEBarcodePlacement(settings, grid, picture.GetWidth(), picture.GetHeight(), dpi);
  if (layout) *layout = p;
  if (p.Dots < 1) return bpTooSmall;
  TBitmap bars;
  Resample(mask, grid, p, bars);
  const TQRPicturePlacement& r = p.Placement;
  const int unit = r.L / p.Width;  // page pixels a dot
  // The bars print as filled boxes on white, which every renderer puts on
  // whole dots (a renderer may resample a picture's pixels by a hair, which
  // blurs one-dot modules away); the rest (the digits) as a picture.
  const TBarBlock block = FindBarBlock(bars, grid.Turned);
  // Dots [along0, along1) of the module axis by [across0, across1) across
  // it, in page pixels.
  auto dotRect = [&](int along0, int along1, int across0, int across1) {
    const int x0 = grid.Turned ? across0 : along0, x1 = grid.Turned ? across1 : along1;
    const int y0 = grid.Turned ? along0 : across0, y1 = grid.Turned ? along1 : across1;
    return TRect{r.Xi + x0 * unit, r.Yi + y0 * unit, r.Xi + x1 * unit, r.Yi + y1 * unit};
  };
  TQRPictureHeader header{};
  header.Header.biSize = 40;
  header.Header.biWidth = p.Width;
  header.Header.biHeight = -p.Height;  // rows top-down
  header.Header.biPlanes = 1;
  header.Header.biBitCount = 1;
  header.Palette[1] = {255, 255, 255, 0};
  HDRAWDIB drawDib = IEDrawDibOpen();
  // The picture's parts before and after the bars' lines.
  const int lines = grid.Turned ? p.Width : p.Height;
  for (auto [from, to] : {std::pair{0, block.from}, std::pair{block.to, lines}}) {
    if (to <= from) continue;
    const int x = grid.Turned ? from : 0, y = grid.Turned ? 0 : from;
    const int w = grid.Turned ? to - from : p.Width, h = grid.Turned ? p.Height : to - from;
    IEDrawDibDraw(drawDib, canvas->GetHandle(), r.Xi + x * unit, r.Yi + y * unit, w * unit, h * unit, &header.Header,
                  bars.ScanLine(0), x, y, w, h, 0);
  }
  IEDrawDibClose(drawDib);
  if (block.to > block.from) {
    const int n = grid.Turned ? p.Height : p.Width;
    fill(dotRect(0, n, block.from, block.to), clWhite);
    int at = block.runs.first;
    for (size_t i = 0; i < block.runs.lengths.size(); ++i) {
      if (i % 2 == 0) fill(dotRect(at, at + block.runs.lengths[i], block.from, block.to), clBlack);
      at += block.runs.lengths[i];
    }
  }
  placed = r;
  return bpPrinted;
}
