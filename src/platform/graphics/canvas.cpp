/*
 * Draws lines, shapes, text and pictures onto whatever pixel surface a TCanvasTarget hands over,
 * working in device pixels. Drawing calls map logical coordinates through ToDevice, build a
 * TCoverage of the pixels they mean to change, and pass it to Paint or ForEachPixel. Those clip
 * against the surface and the selected clip region, call the target's Touched before writing and
 * Changed after. The surface is fetched from the target again on each call, so nothing is kept
 * between draws. Solid fills and same-size copies on 24- and 32-bit surfaces use row-wise paths,
 * and targets that keep drawings may take text and pictures whole before any pixel is written.
 */
#include "platform/graphics/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <cmath>

#include "platform/graphics/gdi.h"

// Pens, brushes, fonts -----------------------------------------------------------

void TPen::Assign(TPersistent* source) {
  // Only another TPen is copied field by field; any other source goes to the base Assign.
  if (auto* p = dynamic_cast<TPen*>(source)) {
    Color = p->Color;
    Width = p->Width;
    Style = p->Style;
    Mode = p->Mode;
    return;
  }
  TPersistent::Assign(source);
}

void TBrush::Assign(TPersistent* source) {
  // Only another TBrush is copied; any other source goes to the base Assign.
  if (auto* b = dynamic_cast<TBrush*>(source)) {
    Color = b->Color;
    Style = b->Style;
    return;
  }
  TPersistent::Assign(source);
}

// A negative Height (character pixels) gives a positive size: Height -11 at 96 ppi is -11*72/96 =
// -8.25, rounded to -8 and negated to 8 points. A positive Height gives a negative result.
int TFont::GetSize() const { return -int(std::lround(double(Height) * 72 / PixelsPerInch)); }

// Inverse of GetSize: 8 points at 96 ppi is 8*96/72 = 10.67, rounded to 11 and stored as -11. That
// round-trips to 8.
void TFont::SetSize(int points) { Height = -int(std::lround(double(points) * PixelsPerInch / 72)); }

void TFont::Assign(TPersistent* source) {
  if (auto* f = dynamic_cast<TFont*>(source)) {
    Name = f->Name;
    Charset = f->Charset;
    Color = f->Color;
    Style = f->Style;
    Pitch = f->Pitch;
    Orientation = f->Orientation;
    // The size in points survives a change of resolution.
    if (f->PixelsPerInch == PixelsPerInch) {
      Height = f->Height;
    } else {
      // Passing through points rounds twice: Height -11 at 96 ppi copied into a 300 ppi font
      // becomes 8 points, then -33.
      SetSize(f->GetSize());
    }
    return;
  }
  TPersistent::Assign(source);
}

// The lengths are handed to RasterPolyline. psSolid, psClear and psInsideFrame get an empty list.
std::vector<int> PenDashes(TPenStyle style) {
  switch (style) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

// The pattern repeats every 8 device pixels and is tied to absolute device coordinates, so
// neighbouring fills line up. With bsBDiagonal, pixel (3, 4) gives mx 3 and 7 - my 3, so it is
// covered.
bool BrushCovers(TBrushStyle style, int x, int y) {
  int mx = x & 7, my = y & 7;
  switch (style) {
    case bsSolid: return true;
    case bsClear: return false;
    case bsHorizontal: return my == 0;
    case bsVertical: return mx == 0;
    case bsFDiagonal: return mx == my;
    case bsBDiagonal: return mx == 7 - my;
    case bsCross: return mx == 0 || my == 0;
    case bsDiagCross: return mx == my || mx == 7 - my;
  }
  // Reached only for a value outside the enumerators.
  return false;
}

// Canvas ---------------------------------------------------------------------------

namespace {

// Paint compares against this code to choose the solid path. The brush-only fills pass it
// directly, whatever Pen->Mode is.
constexpr int kRop2Copy = 13;
constexpr int kRop2Not = 6;

// The mode is used as an index into a 16-entry table, so it must be one of the TPenMode
// enumerators.
int Rop2Of(TPenMode mode) {
  static const int codes[] = {1, 16, 11, 6, 13, 4, 14, 5, 12, 3, 15, 2, 9, 8, 7, 10};
  return codes[mode];
}

// Asks the bitmap for its image on every Surface call and forwards Changed, so the canvas never
// holds the bitmap's pixels itself.
class TBitmapTarget : public TCanvasTarget {
 public:
  explicit TBitmapTarget(TBitmap* bitmap) : bitmap_(bitmap) {}
  TPixelSurface Surface() override { return TPixelSurface::OfImage(bitmap_->Image()); }
  void Changed() override { bitmap_->Changed(); }

 private:
  TBitmap* bitmap_;
};

// Swaps edges so Left <= Right and Top <= Bottom. A negative ScaleY turns rectangles upside down,
// for example {0, 10, 5, 2} becomes {0, 2, 5, 10}.
TRect Normalized(TRect r) {
  if (r.Right < r.Left) std::swap(r.Left, r.Right);
  if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
  return r;
}

}  // namespace

// The default builds the surface to read its size; an invalid surface gives an empty size.
TSize TCanvasTarget::PixelSize() {
  const TPixelSurface s = Surface();
  return s.Valid() ? TSize{s.width, s.height} : TSize{};
}

// Pen, Brush and Font point at the canvas's own members, so they live exactly as long as the
// canvas.
TCanvas::TCanvas(TCanvasTarget* target) : Pen(&pen_), Brush(&brush_), Font(&font_), target_(target) {}

// The wrapper target made here is owned, and deleted in the destructor like any other target.
TCanvas::TCanvas(TBitmap* bitmap) : TCanvas(new TBitmapTarget(bitmap)) {}

// The handle is released before the target it may refer to is deleted.
TCanvas::~TCanvas() {
  ReleaseCanvasHandle(handle_);
  delete target_;
}

// One canvas per bitmap, made on first use and reused after.
TCanvas* TBitmap::GetCanvas() {
  if (canvas_ == nullptr) canvas_ = new TCanvas(this);
  return canvas_;
}

// Mapping ----------------------------------------------------------------------------

double TCanvas::ScaleX() {
  // Device pixels per logical unit. MM_LOMETRIC at 96 ppi gives 96/254 = 0.378. For the extent
  // modes, a zero window extent falls back to 1 instead of dividing by zero.
  switch (MapMode) {
    case MM_LOMETRIC: return PixelsPerInchX() / 254.0;
    case MM_HIMETRIC: return PixelsPerInchX() / 2540.0;
    case MM_LOENGLISH: return PixelsPerInchX() / 100.0;
    case MM_HIENGLISH: return PixelsPerInchX() / 1000.0;
    case MM_TWIPS: return PixelsPerInchX() / 1440.0;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: return WindowExt.cx == 0 ? 1.0 : double(ViewportExt.cx) / WindowExt.cx;
    default: return 1.0;
  }
}

double TCanvas::ScaleY() {
  // The fixed-unit modes are negated so logical y grows upward. In MM_HIENGLISH at 96 ppi, y =
  // 1000 lands 96 pixels above the viewport origin.
  switch (MapMode) {
    case MM_LOMETRIC: return -PixelsPerInchY() / 254.0;
    case MM_HIMETRIC: return -PixelsPerInchY() / 2540.0;
    case MM_LOENGLISH: return -PixelsPerInchY() / 100.0;
    case MM_HIENGLISH: return -PixelsPerInchY() / 1000.0;
    case MM_TWIPS: return -PixelsPerInchY() / 1440.0;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: return WindowExt.cy == 0 ? 1.0 : double(ViewportExt.cy) / WindowExt.cy;
    default: return 1.0;
  }
}

TPoint TCanvas::ToDevice(int x, int y) {
  // MM_TEXT is a pure offset with no scaling or rounding.
  if (MapMode == MM_TEXT) return {x - WindowOrg.x + ViewportOrg.x, y - WindowOrg.y + ViewportOrg.y};
  // The subtraction is done in 64 bits so a large coordinate minus the origin cannot overflow
  // before scaling. MM_LOENGLISH at 96 ppi maps x = 150 to lround(150 * 0.96) = 144.
  return {int32_t(std::lround((int64_t(x) - WindowOrg.x) * ScaleX())) + ViewportOrg.x,
          int32_t(std::lround((int64_t(y) - WindowOrg.y) * ScaleY())) + ViewportOrg.y};
}

// Corners are mapped independently, so a flipped axis can leave Right < Left; callers normalize
// when they need it.
TRect TCanvas::ToDevice(const TRect& r) {
  TPoint a = ToDevice(r.Left, r.Top), b = ToDevice(r.Right, r.Bottom);
  return {a.x, a.y, b.x, b.y};
}

std::vector<TPoint> TCanvas::DevicePoints(const std::vector<TPoint>& points) {
  std::vector<TPoint> out;
  out.reserve(points.size());
  for (const TPoint& p : points) out.push_back(ToDevice(p.x, p.y));
  return out;
}

// Widths of 0 or less count as 1, and a 1-pixel pen stays 1 pixel in every mode. Wider pens scale
// by |ScaleX|: width 10 in MM_LOMETRIC at 96 ppi is 3.78, rounded to 4, and never below 1.
int TCanvas::DevicePenWidth() {
  int w = std::max(Pen->Width, 1);
  if (MapMode != MM_TEXT && w > 1) w = std::max(1, int(std::lround(w * std::fabs(ScaleX()))));
  return w;
}

// Painting pixels --------------------------------------------------------------------

TRect TCanvas::SurfaceBounds(const TPixelSurface& s) { return {0, 0, s.width, s.height}; }

// The op of ForEachPixel that sets one value everywhere.
struct TSolidValue {
  // Already in the surface's pixel layout and masked by the caller.
  uint32_t value;
};

template <typename Op>
void TCanvas::ForEachPixel(TPixelSurface& s, const TCoverage& area, Op op) {
  TRect box;
  if (!IntersectRect(box, area.Bounds(), SurfaceBounds(s))) return;
  // The target hears of the whole box before any write, even where the clip later leaves parts of
  // it out.
  target_->Touched(box);
  auto run = [&](const TRect& r) {
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        if (!area.Test(x, y)) continue;
        // Chosen at compile time: the solid op never reads the destination, while other ops get
        // the current value.
        if constexpr (std::is_same_v<Op, TSolidValue>)
          s.Set(x, y, op.value);  // reads nothing of the page
        else
          s.Set(x, y, op(x, y, s.Get(x, y)));
      }
  };
  ForEachClipPiece(box, run);
  target_->Changed();
}

template <typename Fn>
void TCanvas::ForEachClipPiece(const TRect& box, Fn fn) {
  // Without a clip region the whole box goes through in one call.
  if (!hasClip_) return fn(box);
  for (const QRect& q : clip_) {
    TRect piece;
    // QRect's right() and bottom() are inclusive, hence the +1 to reach TRect's exclusive edges.
    // QRegion's rectangles do not overlap, so each pixel is visited once.
    if (IntersectRect(piece, box, TRect{q.left(), q.top(), q.right() + 1, q.bottom() + 1})) fn(piece);
  }
}

namespace {

int BytesPerPixel(TSurfaceKind kind) {
  // 0 stands for every other kind and makes the row-wise paths decline.
  return kind == TSurfaceKind::Bgr24 ? 3 : kind == TSurfaceKind::Bgrx32 ? 4 : 0;
}

}  // namespace

// Writes raw bytes without a coverage, copying the first `bytes` bytes of value's memory to each
// pixel. The caller must pass a box already inside the surface, as FillRect does.
bool TCanvas::FillRows(TPixelSurface& s, const TRect& box, uint32_t value) {
  const int bytes = BytesPerPixel(s.kind);
  // False sends the caller back to the coverage path.
  if (bytes == 0) return false;
  if (bytes == 4) value |= 0xFF000000u;  // the fourth byte set, as Set leaves it
  target_->Touched(box);
  ForEachClipPiece(box, [&](const TRect& r) {
    for (int y = r.Top; y < r.Bottom; ++y) {
      uint8_t* p = s.Row(y) + size_t(r.Left) * bytes;
      for (int x = r.Left; x < r.Right; ++x, p += bytes) std::memcpy(p, &value, size_t(bytes));
    }
  });
  target_->Changed();
  return true;
}

bool TCanvas::CopyRows(TPixelSurface& s, const TRect& dest, const TPixelSurface& source, int sx, int sy) {
  const int to = BytesPerPixel(s.kind), from = BytesPerPixel(source.kind);
  if (to == 0 || from == 0) return false;
  // inSource limits the destination to what the source holds from (sx, sy): with a source 100 wide
  // and sx = 30, at most 70 columns. Negative offsets or no overlap return true, so the caller
  // draws nothing more.
  TRect box, inSource{dest.Left, dest.Top, dest.Left + source.width - sx, dest.Top + source.height - sy};
  if (sx < 0 || sy < 0 || !IntersectRect(box, dest, SurfaceBounds(s)) || !IntersectRect(box, box, inSource))
    return true;
  target_->Touched(box);
  ForEachClipPiece(box, [&](const TRect& r) {
    const int n = r.Right - r.Left;
    for (int y = r.Top; y < r.Bottom; ++y) {
      // The source row and column move with how far this clip piece starts inside dest.
      const uint8_t* a = source.Row(sy + y - dest.Top) + size_t(sx + r.Left - dest.Left) * from;
      uint8_t* b = s.Row(y) + size_t(r.Left) * to;
      // Two 24-bit rows have the same layout, so the whole row is one memcpy.
      if (to == 3 && from == 3) {
        std::memcpy(b, a, size_t(n) * 3);
        continue;
      }
      // Blue, green, red in both; the fourth byte of a 32-bit pixel set, as Set leaves it.
      for (int x = 0; x < n; ++x, a += from, b += to) {
        b[0] = a[0], b[1] = a[1], b[2] = a[2];
        if (to == 4) b[3] = 0xFF;
      }
    }
  });
  target_->Changed();
  return true;
}

// The colour is turned into a surface value once. A copy with no pattern, or with a solid one,
// takes the solid op; anything else reads each destination pixel.
void TCanvas::Paint(const TCoverage& area, TColor color, int rop2, bool brushPattern) {
  TPixelSurface s = target_->Surface();
  if (!s.Valid() || area.Empty()) return;
  uint32_t value = s.ToValue(RgbOfColorRef(ColorToRGB(color)));
  uint32_t mask = s.ValueMask();
  TBrushStyle style = Brush->Style;
  if (rop2 == kRop2Copy && (!brushPattern || style == bsSolid)) {
    // A solid copy (a fill, a bar) reads nothing of the page.
    ForEachPixel(s, area, TSolidValue{value & mask});
    return;
  }
  ForEachPixel(s, area, [&](int x, int y, uint32_t dest) {
    // A hatched brush leaves uncovered pixels untouched, so hatches draw transparently.
    if (brushPattern && !BrushCovers(style, x, y)) return dest;
    return ApplyRop2(rop2, value, dest, mask);
  });
}

// Lines and shapes ---------------------------------------------------------------------

void TCanvas::DrawOutline(const std::vector<TPoint>& devicePoints, bool closed, TCoverage* interior) {
  // Rasterizes the pen along device points and paints brush, pen and dash gaps in that order,
  // using the pen mode for all three.
  TPixelSurface s = target_->Surface();
  if (!s.Valid()) return;
  int width = DevicePenWidth();
  TRect bounds = PointsBounds(devicePoints);
  // Inflated by the pen width so thick strokes near the points still fall inside the coverage.
  InflateRect(bounds, width, width);
  IntersectRect(bounds, bounds, SurfaceBounds(s));
  TCoverage on(bounds), gaps(bounds);
  if (Pen->Style != psClear) RasterPolyline(devicePoints, closed, width, PenDashes(Pen->Style), on, &gaps);
  int rop2 = Rop2Of(Pen->Mode);
  if (interior) {
    // Pen pixels and dash gaps are removed from the interior, so no pixel gets both brush and pen.
    // For modes that read the destination, that would otherwise apply the operation twice.
    interior->Subtract(on);
    interior->Subtract(gaps);
    if (Brush->Style != bsClear) Paint(*interior, Brush->Color, rop2, true);
  }
  if (Pen->Style == psClear) return;
  Paint(on, Pen->Color, rop2, false);
  // Gaps between dashes take the brush colour only while the canvas is opaque, that is OPAQUE with
  // a solid brush.
  if (Opaque()) Paint(gaps, Brush->Color, rop2, false);
}

void TCanvas::MoveTo(int x, int y) { PenPos = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  // PenPos is kept in logical units and moves only after the line is drawn from the old position.
  DrawOutline(DevicePoints({PenPos, {x, y}}), false, nullptr);
  PenPos = {x, y};
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  // Fewer than two points draws nothing; PolyBezier likewise needs at least four.
  if (points.size() >= 2) DrawOutline(DevicePoints(points), false, nullptr);
}

void TCanvas::PolyBezier(const std::vector<TPoint>& points) {
  if (points.size() >= 4) DrawOutline(FlattenBezier(DevicePoints(points)), false, nullptr);
}

// The interior is rasterized with the alternate rule, then DrawOutline paints the closed outline
// and fills what the pen leaves of the interior.
void TCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  std::vector<TPoint> device = DevicePoints(points);
  TPixelSurface s = target_->Surface();
  if (!s.Valid()) return;
  TRect bounds;
  IntersectRect(bounds, PointsBounds(device), SurfaceBounds(s));
  TCoverage interior(bounds);
  RasterPolygon(device, false, interior);
  DrawOutline(device, true, &interior);
}

// The ring between box and the box shrunk by the pen width takes the pen; the shrunk shape takes
// the brush. The box is in device pixels.
void TCanvas::DrawShape(Shape shape, TRect box, int cornerWidth, int cornerHeight) {
  box = Normalized(box);
  TPixelSurface s = target_->Surface();
  if (!s.Valid() || IsRectEmpty(box)) return;
  TRect bounds;
  if (!IntersectRect(bounds, box, SurfaceBounds(s))) return;
  // A clear pen means width 0: no ring, and the interior is the full box.
  int w = Pen->Style == psClear ? 0 : DevicePenWidth();
  auto fill = [&](const TRect& r, TCoverage& out) {
    if (shape == Shape::Ellipse) {
      RasterEllipse(r, out);
    } else if (shape == Shape::RoundRect) {
      RasterRoundRect(r, cornerWidth - 2 * (box.Left - r.Left), cornerHeight - 2 * (box.Left - r.Left), out);
    } else {
      // A plain rectangle is whole spans, right edge exclusive.
      for (int y = r.Top; y < r.Bottom; ++y) out.Span(y, r.Left, r.Right);
    }
  };
  TRect inner = box;
  InflateRect(inner, -w, -w);
  TCoverage outer(bounds), interior(bounds);
  fill(box, outer);
  fill(inner, interior);
  int rop2 = Rop2Of(Pen->Mode);
  if (Brush->Style != bsClear) Paint(interior, Brush->Color, rop2, true);
  if (w == 0) return;
  // Only a 1-pixel rectangle frame goes through DrawOutline, so its dashes follow the outline. The
  // corners sit at Right - 1 and Bottom - 1 because those edges are exclusive.
  if (shape == Shape::Rect && w == 1) {
    // A 1-pixel frame takes the pen style along the outline.
    std::vector<TPoint> corners = {{box.Left, box.Top}, {box.Right - 1, box.Top},
                                   {box.Right - 1, box.Bottom - 1}, {box.Left, box.Bottom - 1}};
    DrawOutline(corners, true, nullptr);
    return;
  }
  outer.Subtract(interior);
  Paint(outer, Pen->Color, rop2, false);
}

void TCanvas::Rectangle(int l, int t, int r, int b) { DrawShape(Shape::Rect, ToDevice(TRect{l, t, r, b}), 0, 0); }

void TCanvas::Ellipse(int l, int t, int r, int b) { DrawShape(Shape::Ellipse, ToDevice(TRect{l, t, r, b}), 0, 0); }

void TCanvas::RoundRect(int l, int t, int r, int b, int cornerWidth, int cornerHeight) {
  // Corner sizes are scaled separately by |ScaleX| and |ScaleY|; their sign does not matter.
  DrawShape(Shape::RoundRect, ToDevice(TRect{l, t, r, b}), int(std::lround(cornerWidth * std::fabs(ScaleX()))),
            int(std::lround(cornerHeight * std::fabs(ScaleY()))));
}

void TCanvas::FillRect(const TRect& r) {
  TPixelSurface s = target_->Surface();
  TRect box;
  // A clear brush, an invalid surface or a rectangle off the surface draws nothing.
  if (!s.Valid() || Brush->Style == bsClear || !IntersectRect(box, Normalized(ToDevice(r)), SurfaceBounds(s))) return;
  // A solid brush on 24- or 32-bit surfaces fills rows directly; other kinds make FillRows return
  // false and fall through.
  if (Brush->Style == bsSolid && FillRows(s, box, s.ToValue(RgbOfColorRef(ColorToRGB(Brush->Color))) & s.ValueMask()))
    return;
  TCoverage area(box);
  for (int y = box.Top; y < box.Bottom; ++y) area.Span(y, box.Left, box.Right);
  // A copy regardless of Pen->Mode; a hatched brush leaves its gaps untouched.
  Paint(area, Brush->Color, kRop2Copy, true);
}

void TCanvas::FillPolygon(const std::vector<TPoint>& points, bool winding) {
  TPixelSurface s = target_->Surface();
  if (!s.Valid() || Brush->Style == bsClear) return;
  std::vector<TPoint> device = DevicePoints(points);
  TRect bounds;
  if (!IntersectRect(bounds, PointsBounds(device), SurfaceBounds(s))) return;
  TCoverage area(bounds);
  // `winding` picks the fill rule; false is the alternate rule.
  RasterPolygon(device, winding, area);
  Paint(area, Brush->Color, kRop2Copy, true);
}

// A 1-pixel frame in the brush colour, drawn as a copy. A box one row high gets only that row.
void TCanvas::FrameRect(const TRect& r) {
  TRect box = Normalized(ToDevice(r));
  TPixelSurface s = target_->Surface();
  if (!s.Valid() || IsRectEmpty(box) || Brush->Style == bsClear) return;
  TCoverage frame(box);
  for (int y = box.Top; y < box.Bottom; ++y) {
    if (y == box.Top || y == box.Bottom - 1) {
      frame.Span(y, box.Left, box.Right);
    } else {
      frame.Set(box.Left, y);
      frame.Set(box.Right - 1, y);
    }
  }
  Paint(frame, Brush->Color, kRop2Copy, false);
}

void TCanvas::DrawFocusRect(const TRect& r) {
  TRect box = Normalized(ToDevice(r));
  TPixelSurface s = target_->Surface();
  if (!s.Valid() || IsRectEmpty(box)) return;
  TCoverage dots(box);
  // Dots sit where x + y is even, so the pattern is fixed to the device grid and a second call
  // inverts the same pixels back.
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) == 0) dots.Set(x, y);
  };
  for (int x = box.Left; x < box.Right; ++x) {
    dot(x, box.Top);
    // The guard keeps a one-row box from having its single row handled twice; the column guard
    // below does the same for one column.
    if (box.Bottom - 1 > box.Top) dot(x, box.Bottom - 1);
  }
  for (int y = box.Top + 1; y < box.Bottom - 1; ++y) {
    dot(box.Left, y);
    if (box.Right - 1 > box.Left) dot(box.Right - 1, y);
  }
  // The inverting operation ignores the colour's value; clBlack only fills the argument.
  Paint(dots, clBlack, kRop2Not, false);
}

// Pixels -----------------------------------------------------------------------------------

TColor TCanvas::GetPixel(int x, int y) {
  TPixelSurface s = target_->Surface();
  TPoint p = ToDevice(x, y);
  // -1 for a point off the surface or outside a selected clip region.
  if (!s.Valid() || !s.Contains(p.x, p.y) || (hasClip_ && !clip_.contains(QPoint(p.x, p.y)))) return -1;
  return ColorRefOfRgb(s.ToRgb(s.Get(p.x, p.y)));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  // One pixel straight onto the surface: shadows and ramps set thousands.
  TPoint p = ToDevice(x, y);
  TPixelSurface s = target_->Surface();
  if (!s.Valid() || !s.Contains(p.x, p.y) || (hasClip_ && !clip_.contains(QPoint(p.x, p.y)))) return;
  // A 1-by-1 rectangle is reported, so the target looks at that pixel only.
  target_->Touched({p.x, p.y, p.x + 1, p.y + 1});
  s.Set(p.x, p.y, s.ToValue(RgbOfColorRef(ColorToRGB(color))));
  target_->Changed();
}

// Text ----------------------------------------------------------------------------------------

QFont TCanvas::MakeFont() {
  // In mapped modes the height scales by |ScaleY| and keeps its sign, so the pixel-versus-cell
  // meaning of TFont::Height survives.
  int height = Font->Height;
  if (MapMode != MM_TEXT) height = int(std::lround(height * std::fabs(ScaleY())));
  return MakeQFont(Font->Name, height, Font->Style);
}

TSize TCanvas::TextExtent(const std::string& text) {
  QFont font = MakeFont();
  // Width comes from Qt's advance and height from FontCell, both at device size.
  TSize size{QFontMetrics(font).horizontalAdvance(QString::fromStdString(text)), int(FontCell(font).Height)};
  if (MapMode == MM_TEXT) return size;
  // The font was made at device size; callers measure in logical units.
  return {int32_t(std::lround(size.cx / std::fabs(ScaleX()))), int32_t(std::lround(size.cy / std::fabs(ScaleY())))};
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  TPixelSurface s = target_->Surface();
  if (!s.Valid()) return;
  QFont font = MakeFont();
  QFontMetrics metrics(font);
  QString qtext = QString::fromStdString(text);
  TFontCell cellMetrics = FontCell(font);
  int w = metrics.horizontalAdvance(qtext), h = int(cellMetrics.Height), ascent = int(cellMetrics.Ascent);
  double ox = 0, oy = 0;
  // TA_CENTER (6) contains the TA_RIGHT bit (2), so the masked value tells the three cases apart.
  // Centring text 41 wide gives ox = -20 by integer division.
  if ((TextAlign & TA_CENTER) == TA_CENTER) {
    ox = -(w / 2);
  } else if ((TextAlign & TA_CENTER) == TA_RIGHT) {
    ox = -w;
  }
  // TA_BASELINE (24) contains the TA_BOTTOM bit (8). Baseline lifts the cell by the ascent, and
  // bottom by the whole cell height.
  if ((TextAlign & TA_BASELINE) == TA_BASELINE) {
    oy = -ascent;
  } else if ((TextAlign & TA_BASELINE) == TA_BOTTOM) {
    oy = -h;
  }
  TPoint origin = ToDevice(x, y);
  // Escapement turns counter-clockwise on the screen, where y grows down.
  QTransform turn;
  turn.translate(origin.x, origin.y);
  // Orientation 900 becomes rotate(-90).
  turn.rotate(-Font->Orientation / 10.0);
  // The aligned cell in device pixels, turned about the origin.
  QPolygonF cell = turn.map(QPolygonF(QRectF(ox, oy, w, h)));
  // Room for strokes that reach past the cell (accents, a face's tall
  // Latin letters).
  int margin = 2 + h / 4;
  // A 16-pixel cell gets a margin of 2 + 4 = 6 on each side.
  QRect box = cell.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
  TRect bounds;
  if (!IntersectRect(bounds, TRect{box.left(), box.top(), box.right() + 1, box.bottom() + 1}, SurfaceBounds(s)))
    return;

  // The background is the turned cell polygon, not the enlarged box. It is painted before the
  // target may take the text, as TakeText expects.
  if (Opaque()) {
    std::vector<TPoint> corners;
    for (const QPointF& p : cell) corners.push_back({int32_t(std::lround(p.x())), int32_t(std::lround(p.y()))});
    TCoverage background(bounds);
    RasterPolygon(corners, false, background);
    Paint(background, Brush->Color, kRop2Copy, false);
  }

  // The run gets the device-scaled height when the font has a pixel size, else Font->Height
  // unchanged.
  TTextRun run{Font->Name, font.pixelSize() > 0 ? -font.pixelSize() : Font->Height, Font->Style, Font->Color,
               Font->Orientation, origin, QPointF(ox, oy), text, hasClip_ ? &clip_ : nullptr};
  // A target that takes text gets no glyph pixels.
  if (target_->TakeText(run)) return;

  // The image covers exactly `bounds`; the painter shifts by -bounds so device pixel (bounds.Left,
  // bounds.Top) lands at image (0, 0).
  QImage glyphs(bounds.Width(), bounds.Height(), QImage::Format_ARGB32_Premultiplied);
  glyphs.fill(Qt::transparent);
  {
    // The painter lives in its own block so painting has ended before PaintGlyphs reads the image.
    QPainter painter(&glyphs);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setTransform(turn * QTransform::fromTranslate(-bounds.Left, -bounds.Top));
    painter.setFont(font);
    // Only alpha is used later; PaintGlyphs applies the real colour.
    painter.setPen(Qt::black);
    // drawText places the baseline, so the cell's top-left (ox, oy) moves down by the ascent.
    painter.drawText(QPointF(ox, oy + ascent), qtext);
  }
  PaintGlyphs(glyphs, bounds, Font->Color);
}

void TCanvas::PaintGlyphs(const QImage& glyphs, const TRect& bounds, TColor color) {
  TPixelSurface s = target_->Surface();
  // Indexed surfaces keep exact colours: a glyph pixel is ink when at
  // least half covered. Direct colours blend the edges into the background.
  bool blend = s.BitCount() >= 15;
  TCoverage ink(bounds);
  for (int y = 0; y < glyphs.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(glyphs.constScanLine(y));
    for (int x = 0; x < glyphs.width(); ++x)
      if (qAlpha(row[x]) >= (blend ? 1 : 128)) ink.Set(bounds.Left + x, bounds.Top + y);
  }
  // Indexed surfaces get hard ink copied in the font colour.
  if (!blend) return Paint(ink, color, kRop2Copy, false);
  TRgb fore = RgbOfColorRef(ColorToRGB(color));
  uint32_t full = s.ToValue(fore);
  // Fully covered pixels use the precomputed value. Others mix each channel by alpha: fore 255,
  // back 0 and alpha 128 gives (32640 + 127) / 255 = 128.
  ForEachPixel(s, ink, [&](int x, int y, uint32_t dest) {
    int a = qAlpha(glyphs.pixel(x - bounds.Left, y - bounds.Top));
    if (a == 255) return full;
    TRgb back = s.ToRgb(dest);
    auto mix = [&](int shift) {
      int f = (fore >> shift) & 0xFF, b = (back >> shift) & 0xFF;
      return uint32_t((f * a + b * (255 - a) + 127) / 255) << shift;
    };
    return s.ToValue(mix(16) | mix(8) | mix(0));
  });
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
  // The clip is saved and restored, so the narrowing to r lasts only for this call.
  bool hadClip = hasClip_;
  QRegion saved = clip_;
  IntersectClipRect(r);
  if (Opaque()) {
    TBrushStyle style = Brush->Style;
    FillRect(r);
    Brush->Style = style;
  }
  int bk = BkMode;
  // Transparent while drawing, so TextOut does not paint its own cell over the rectangle just
  // filled.
  BkMode = TRANSPARENT;
  TextOut(x, y, text);
  BkMode = bk;
  clip_ = saved;
  hasClip_ = hadClip;
}

// Pictures ---------------------------------------------------------------------------------------

void TCanvas::Blit(int x, int y, int w, int h, const TPixelSurface& source, int sx, int sy, int sw, int sh,
                   uint32_t rop3, const TRgb* transparent) {
  // Mirroring is decided from the signs: a destination width of -50 with a source width of 100
  // flips horizontally. Both rectangles are then made positive.
  TPoint a = ToDevice(x, y), b = ToDevice(x + w, y + h);
  int dx = a.x, dy = a.y, dw = b.x - a.x, dh = b.y - a.y;
  bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
  if (dw < 0) dx += dw, dw = -dw;
  if (dh < 0) dy += dh, dh = -dh;
  if (sw < 0) sx += sw, sw = -sw;
  if (sh < 0) sy += sh, sh = -sh;
  // A zero-size destination draws nothing. The source matters only when rop3 reads it.
  if (dw == 0 || dh == 0) return;
  bool usesSource = Rop3UsesSource(rop3);
  if (usesSource && (!source.Valid() || sw == 0 || sh == 0)) return;
  // Only a plain copy with no transparent colour and no clip may go to the target whole.
  if (rop3 == cmSrcCopy && transparent == nullptr && !hasClip_ &&
      target_->TakePicture({dx, dy, dx + dw, dy + dh}, source, {sx, sy, sx + sw, sy + sh}, flipX, flipY))
    return;
  TPixelSurface s = target_->Surface();
  if (!s.Valid()) return;
  // A plain copy at the same size from another surface moves rows.
  if (rop3 == cmSrcCopy && !transparent && !flipX && !flipY && dw == sw && dh == sh && source.top != s.top &&
      CopyRows(s, {dx, dy, dx + dw, dy + dh}, source, sx, sy))
    return;

  // Read the source first: it may be this very surface.
  constexpr uint32_t kOutside = 0xFF000000u;
  // Holds source pixels as RGB. Places beyond the source keep kOutside, and their destination
  // pixels are left unchanged.
  std::vector<uint32_t> pixels;
  if (usesSource) {
    pixels.resize(size_t(sw) * size_t(sh), kOutside);
    for (int j = 0; j < sh; ++j)
      for (int i = 0; i < sw; ++i)
        if (source.Contains(sx + i, sy + j)) pixels[size_t(j) * sw + i] = source.ToRgb(source.Get(sx + i, sy + j));
  }
  TValueCache values(s);
  uint32_t pattern = s.ToValue(RgbOfColorRef(ColorToRGB(Brush->Color)));
  uint32_t mask = s.ValueMask();
  // The coverage is the whole destination rectangle; ForEachPixel cuts it to the surface and clip.
  TCoverage area({dx, dy, dx + dw, dy + dh});
  for (int j = dy; j < dy + dh; ++j) area.Span(j, dx, dx + dw);
  ForEachPixel(s, area, [&](int px, int py, uint32_t dest) {
    uint32_t sourceValue = 0;
    if (usesSource) {
      // Nearest-pixel sampling at pixel centres, in 64 bits. With dw 4 and sw 2, offsets 0 to 3
      // give 1*2/8 = 0, 3*2/8 = 0, 5*2/8 = 1 and 7*2/8 = 1.
      int64_t i = (int64_t(px - dx) * 2 + 1) * sw / (2 * int64_t(dw));
      int64_t j = (int64_t(py - dy) * 2 + 1) * sh / (2 * int64_t(dh));
      if (flipX) i = sw - 1 - i;
      if (flipY) j = sh - 1 - j;
      uint32_t rgb = pixels[size_t(j) * sw + size_t(i)];
      // The transparent key is compared in RGB, before conversion to the surface's values.
      if (rgb == kOutside || (transparent && rgb == *transparent)) return dest;
      sourceValue = values.ToValue(rgb);
    }
    // rop3 combines the brush value, the source value (0 when unread) and the destination.
    return ApplyRop3(rop3, pattern, sourceValue, dest, mask);
  });
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  // Other graphics draw themselves at their own size. Bitmaps go through StretchDraw at their own
  // size, so transparency is handled in one place.
  auto* bitmap = dynamic_cast<TBitmap*>(graphic);
  if (bitmap == nullptr && graphic != nullptr && !graphic->GetEmpty())
    return graphic->Draw(this, {x, y, x + graphic->GetWidth(), y + graphic->GetHeight()});
  if (bitmap == nullptr || bitmap->GetEmpty()) return;
  StretchDraw({x, y, x + bitmap->GetWidth(), y + bitmap->GetHeight()}, bitmap);
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  auto* bitmap = dynamic_cast<TBitmap*>(graphic);
  if (bitmap == nullptr && graphic != nullptr && !graphic->GetEmpty()) return graphic->Draw(this, r);
  if (bitmap == nullptr || bitmap->GetEmpty()) return;
  TPixelSurface source = TPixelSurface::OfImage(bitmap->Image());
  int w = bitmap->GetWidth(), h = bitmap->GetHeight();
  if (bitmap->Transparent) {
    // Stretched or not, a transparent bitmap leaves out its key colour.
    TRgb key = bitmap->TransparentColor == clDefault ? source.ToRgb(source.Get(0, h - 1))
                                                     : RgbOfColorRef(ColorToRGB(bitmap->TransparentColor));
    // A transparent bitmap always copies, whatever CopyMode holds.
    Blit(r.Left, r.Top, r.Width(), r.Height(), source, 0, 0, w, h, cmSrcCopy, &key);
  } else {
    Blit(r.Left, r.Top, r.Width(), r.Height(), source, 0, 0, w, h, CopyMode);
  }
}

bool TCanvas::PlaceWholePicture(const TRect& r, TBitmap* bitmap) {
  if (bitmap == nullptr || bitmap->GetEmpty() || !TakesWholePictures()) return false;
  const TPixelSurface picture = TPixelSurface::OfImage(bitmap->Image());
  // Only 1-bit and 24-bit pictures are handed over; false lets the caller draw some other way.
  if (!picture.Valid() || (picture.kind != TSurfaceKind::Indexed1 && picture.kind != TSurfaceKind::Bgr24)) return false;
  const TRect dest = Normalized(ToDevice(r));
  if (IsRectEmpty(dest)) return false;
  return target_->TakeWholePicture(dest, picture);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
  if (source == nullptr) return;
  // The source rectangle uses the source canvas's mapping; Blit maps the destination with this
  // one. A canvas copying from itself works because Blit reads the source first.
  TRect from = source->ToDevice(sourceRect);
  Blit(dest.Left, dest.Top, dest.Width(), dest.Height(), source->target_->Surface(), from.Left, from.Top,
       from.Width(), from.Height(), CopyMode);
}

// Clipping ------------------------------------------------------------------------------------------

TRect TCanvas::GetClipRect() {
  TPixelSurface s = target_->Surface();
  TRect all = SurfaceBounds(s);
  if (!hasClip_) return all;
  // The region's bounding box, made exclusive and cut to the surface.
  QRect b = clip_.boundingRect();
  TRect r{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
  IntersectRect(r, r, all);
  return r;
}

void TCanvas::SelectClipRegion(const QRegion* region) {
  // Null removes the clip; otherwise the region is copied.
  hasClip_ = region != nullptr;
  clip_ = region ? *region : QRegion();
}

bool TCanvas::RectVisible(const TRect& r) {
  if (!hasClip_) return true;
  const TRect d = Normalized(ToDevice(r));
  return clip_.intersects(QRect(d.Left, d.Top, d.Width(), d.Height()));
}

void TCanvas::IntersectClipRect(const TRect& r) {
  TRect d = Normalized(ToDevice(r));
  QRegion rect(d.Left, d.Top, d.Width(), d.Height());
  // With no clip selected, the rectangle becomes the clip.
  clip_ = hasClip_ ? clip_.intersected(rect) : rect;
  hasClip_ = true;
}

void TCanvas::ExcludeClipRect(const TRect& r) {
  TRect d = Normalized(ToDevice(r));
  // Starting from the surface's size at this moment gives the exclusion something to subtract
  // from. Pixels added to the surface later lie outside this clip.
  if (!hasClip_) {
    TPixelSurface s = target_->Surface();
    clip_ = QRegion(0, 0, s.width, s.height);
    hasClip_ = true;
  }
  clip_ = clip_.subtracted(QRegion(d.Left, d.Top, d.Width(), d.Height()));
}
