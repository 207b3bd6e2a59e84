/*
 * Copies between platform bitmaps through polygon clip regions, plus a pixel comparison and a GDI
 * palette builder. IESplitPolygons turns a point array into separate polygons and a bounding box;
 * the three copy functions split their points, size or grow the target, and pass rectangles and an
 * offset to CopyThroughPolygons, which clips one CopyRect per polygon. Each copy function does
 * nothing for fewer than three points.
 */
#include "imaging/proc/iebitmaptransfer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "imaging/core/iemask.h"
#include "platform/graphics/canvas.h"

namespace {

using TPolygon = std::vector<TPoint>;

void GrowTo(TBitmap* bitmap, int width, int height) {
  // The target only ever grows; a larger bitmap keeps its size.
  if (bitmap->GetWidth() < width) bitmap->SetWidth(width);
  if (bitmap->GetHeight() < height) bitmap->SetHeight(height);
}

// Copies sourceRect of source into dest of target through each polygon,
// moved by (dx, dy), as the clip region.
void CopyThroughPolygons(TBitmap* source, const TRect& sourceRect, TBitmap* target, const TRect& dest,
                         const std::vector<TPolygon>& polygons, int dx, int dy) {
  TCanvas* canvas = target->GetCanvas();
  HDC dc = canvas->GetHandle();
  // Each polygon is taken by value so that moving its points leaves the caller's polygons
  // unchanged.
  for (TPolygon polygon : polygons) {
    for (TPoint& p : polygon) p = TPoint{p.x + dx, p.y + dy};
    HRGN region = CreatePolygonRgn(polygon.data(), int(polygon.size()), ALTERNATE);
    // SelectClipRgn takes a copy of the region, so the region can be deleted once the clip is
    // reset; resetting before the next polygon keeps each copy clipped to that polygon alone.
    SelectClipRgn(dc, region);
    canvas->CopyRect(dest, source->GetCanvas(), sourceRect);
    SelectClipRgn(dc, nullptr);
    DeleteObject(region);
  }
}

}  // namespace

TIEPolygons IESplitPolygons(const TPoint* points, int count) {
  TIEPolygons result;
  // The box starts inverted so the first point sets every side.
  result.box = TRect{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  TPolygon current;
  auto close = [&] {
    // Runs of fewer than three points are dropped, though their points have already widened the
    // box.
    if (current.size() >= 3) result.polygons.push_back(current);
    current.clear();
  };
  for (int i = 0; i < count; ++i) {
    const TPoint& p = points[i];
    // Separators end the current run and add nothing to the box.
    if (p.x == TIEMask::PolygonSeparator) {
      close();
      continue;
    }
    current.push_back(p);
    result.box.Left = std::min(result.box.Left, p.x);
    result.box.Top = std::min(result.box.Top, p.y);
    result.box.Right = std::max(result.box.Right, p.x);
    result.box.Bottom = std::max(result.box.Bottom, p.y);
  }
  close();
  return result;
}

void _CopyPolygonToPoint(TBitmap* source, const TPoint* points, int count, TBitmap* target, TPoint point) {
  if (count < 3) return;
  const TIEPolygons split = IESplitPolygons(points, count);
  if (split.polygons.empty()) return;
  const TRect& box = split.box;
  // The destination has the box's width and height anchored at point; for example box (10, 20, 50,
  // 60) with point (0, 0) gives dest (0, 0, 40, 40), the target grows to 41 x 41 and the polygons
  // move by (-10, -20).
  const TRect dest{point.x, point.y, point.x + box.Right - box.Left, point.y + box.Bottom - box.Top};
  GrowTo(target, dest.Right + 1, dest.Bottom + 1);
  CopyThroughPolygons(source, box, target, dest, split.polygons, point.x - box.Left, point.y - box.Top);
}

void _CopyPointToPolygon(TBitmap* source, const TPoint* points, int count, TBitmap* target, TPoint point) {
  if (count < 3) return;
  const TIEPolygons split = IESplitPolygons(points, count);
  if (split.polygons.empty()) return;
  const TRect& box = split.box;
  const TRect from{point.x, point.y, point.x + box.Right - box.Left, point.y + box.Bottom - box.Top};
  // Here the polygons stay where they are, and the target grows to the box's right and bottom
  // edges.
  GrowTo(target, box.Right, box.Bottom);
  CopyThroughPolygons(source, from, target, box, split.polygons, 0, 0);
}

void _CopyBitmapPoly(TBitmap* source, TBitmap* target, int x1, int y1, int x2, int y2, const TPoint* points,
                     int count) {
  if (count < 3) return;
  const TIEPolygons split = IESplitPolygons(points, count);
  target->SetSize(1, 1);
  target->SetPixelFormat(source->GetPixelFormat());
  // Reversed coordinates give an empty target rather than a negative size.
  target->SetSize(std::max(0, x2 - x1), std::max(0, y2 - y1));
  const TRect whole{0, 0, target->GetWidth(), target->GetHeight()};
  // Moving the polygons by (-x1, -y1) puts them in the target's coordinates, whose origin is
  // source's (x1, y1).
  CopyThroughPolygons(source, TRect{x1, y1, x2, y2}, target, whole, split.polygons, -x1, -y1);
}

bool _BitmapCompareX(TBitmap* a, TBitmap* b) {
  if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return false;
  if (a->GetPixelFormat() != b->GetPixelFormat() || a->BytesPerLine() != b->BytesPerLine()) return false;
  // Only the pixels' own bits: row padding carries no meaning.
  const int bitsPerPixel = [&] {
    switch (a->GetPixelFormat()) {
      case pf1bit: return 1;
      case pf8bit: case pf4bit: return 8;
      case pf15bit: case pf16bit: return 16;
      case pf24bit: return 24;
      default: return 32;
    }
  }();
  const int64_t bits = int64_t(a->GetWidth()) * bitsPerPixel;
  const size_t whole = size_t(bits / 8);
  // The top bits of the last partial byte are compared; for example a 13-pixel 1-bit row has 13
  // bits, so one whole byte is compared and the next through mask 0xF8; a width that fills whole
  // bytes gives mask 0 and no extra test.
  const uint8_t lastMask = uint8_t(0xFF00 >> (bits % 8));
  for (int y = 0; y < a->GetHeight(); ++y) {
    const uint8_t* ra = a->ScanLine(y);
    const uint8_t* rb = b->ScanLine(y);
    if (std::memcmp(ra, rb, whole) != 0) return false;
    if (lastMask != 0 && ((ra[whole] ^ rb[whole]) & lastMask) != 0) return false;
  }
  return true;
}

HPALETTE _CreateWinPalette(const TRGB* colours, int count) {
  // Counts outside 0..256 are clamped, and a count of zero returns nullptr.
  count = std::clamp(count, 0, 256);
  if (count == 0) return nullptr;
  // LOGPALETTE already holds one entry, so the block has room for count entries.
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(count));
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = uint16_t(count);
  // PALETTEENTRY is red, green, blue, flags, with no flags set.
  for (int i = 0; i < count; ++i) palette->palPalEntry[i] = PALETTEENTRY{colours[i].r, colours[i].g, colours[i].b, 0};
  return CreatePalette(palette);
}
