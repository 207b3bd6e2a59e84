/*
 * Maps a Windows-style GDI call set (device contexts, bitmaps, DIB sections, palettes, regions,
 * fonts, mapping modes) onto the program's TCanvas and raster code. Each HDC is a TDeviceContext
 * wrapping a canvas: a TCanvas's own handle, a memory context drawing on whatever bitmap is
 * selected into it, or the one screen context with no pixels. Objects carry a selectedIn count
 * kept by Select, and DeleteObject, DeleteDC, SelectObject and ReleaseBitmapHandle all consult it,
 * so a bitmap whose TBitmap goes away while still selected is freed by whichever of those calls
 * drops its count to zero.
 */
#include "platform/graphics/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "platform/graphics/raster.h"

// Device contexts ------------------------------------------------------------------

namespace {

// What a memory context draws on: the bitmap selected into it.
class TSelectedBitmapTarget : public TCanvasTarget {
 public:
  // The handle currently selected; the memory context swaps it on each bitmap SelectObject, and
  // Surface and Changed follow it.
  HBITMAP bitmap = nullptr;
  TPixelSurface Surface() override { return bitmap ? bitmap->Surface() : TPixelSurface(); }
  // Drawing marks the underlying TBitmap changed; a DIB section handle has no TBitmap, so nothing
  // is notified for it.
  void Changed() override {
    if (bitmap && bitmap->bitmap) bitmap->bitmap->Changed();
  }
};

// The screen: a resolution and a size, no pixels.
class TScreenTarget : public TCanvasTarget {
 public:
  // An empty surface; GetDeviceCaps then falls back to the screen size and to 32 bits per pixel.
  TPixelSurface Surface() override { return TPixelSurface(); }
};

}  // namespace

// The state behind one HDC. A context from TCanvas::GetHandle has ownsCanvas false, so DeleteDC
// refuses it and ReleaseCanvasHandle frees only this record, not the canvas.
struct TDeviceContext {
  TCanvas* canvas = nullptr;
  bool ownsCanvas = false;
  // Also owned through the canvas: deleting the canvas deletes this target.
  TSelectedBitmapTarget* memoryTarget = nullptr;  // memory contexts only
  // The 1x1 one-bit bitmap a fresh memory context starts with; deleted with the context.
  HBITMAP defaultBitmap = nullptr;
  // Font and palette are selected objects whose selectedIn counts this context holds; they are
  // never deleted here.
  HFONT font = nullptr;
  HPALETTE palette = nullptr;
  bool screen = false;
};

namespace {

// Sets one drawing state of the context's canvas; returns the old value, or
// `failed` without a context.
template <typename T>
T Exchange(HDC dc, T TCanvas::*field, T value, T failed) {
  // Uses a pointer to a TCanvas member so every Set* call shares one swap routine, e.g.
  // &TCanvas::BkMode.
  if (dc == nullptr) return failed;
  T old = dc->canvas->*field;
  dc->canvas->*field = value;
  return old;
}

// The *Ex form: a success flag, with the old value written only when `old` is given.
template <typename T>
bool ExchangeEx(HDC dc, T TCanvas::*field, T value, T* old) {
  if (dc == nullptr) return false;
  T previous = Exchange(dc, field, value, T{});
  if (old) *old = previous;
  return true;
}

// Moves one selection: the object leaving the slot loses a count and the one entering gains one.
// Callers pass a local copy of the slot and store the new object themselves.
void Select(HGDIOBJ& slot, HGDIOBJ object) {
  if (slot) --slot->selectedIn;
  slot = object;
  if (slot) ++slot->selectedIn;
}

TDeviceContext& ScreenContext() {
  // Built once on first use and never freed, so the HDC that GetDC returns stays valid for the
  // whole run.
  static TDeviceContext* screen = [] {
    auto* dc = new TDeviceContext;
    dc->canvas = new TCanvas(new TScreenTarget);
    dc->ownsCanvas = true;
    dc->screen = true;
    return dc;
  }();
  return *screen;
}

}  // namespace

HDC TCanvas::GetHandle() {
  // Aggregate initialisation sets only canvas, leaving ownsCanvas false; the same handle is
  // returned on every later call.
  if (handle_ == nullptr) handle_ = new TDeviceContext{this};
  return handle_;
}

void ReleaseCanvasHandle(HDC dc) {
  if (dc == nullptr) return;
  // Copies, so the counts drop without clearing the fields of a record about to be deleted.
  HGDIOBJ font = dc->font, palette = dc->palette;
  Select(font, nullptr);
  Select(palette, nullptr);
  delete dc;
}

TCanvas* CanvasOf(HDC dc) { return dc ? dc->canvas : nullptr; }

// The argument is ignored: every memory context is the same kind.
HDC CreateCompatibleDC(HDC) {
  auto* dc = new TDeviceContext;
  dc->memoryTarget = new TSelectedBitmapTarget;
  dc->canvas = new TCanvas(dc->memoryTarget);
  dc->ownsCanvas = true;
  dc->defaultBitmap = new TGdiBitmap;
  dc->defaultBitmap->bitmap = new TBitmap;
  dc->defaultBitmap->ownsBitmap = true;
  dc->defaultBitmap->bitmap->SetPixelFormat(pf1bit);
  dc->defaultBitmap->bitmap->SetSize(1, 1);
  // The default bitmap starts with selectedIn 1, so DeleteObject refuses it while the context
  // lives.
  HGDIOBJ slot = nullptr;
  Select(slot, dc->defaultBitmap);
  dc->memoryTarget->bitmap = dc->defaultBitmap;
  return dc;
}

bool DeleteDC(HDC dc) {
  // Only memory contexts are deleted: the screen context is shared and a canvas handle belongs to
  // its TCanvas.
  if (dc == nullptr || dc->screen || !dc->ownsCanvas) return false;
  // Drops the count of the selected bitmap; if that was the default one, it is deleted just below
  // anyway.
  if (dc->memoryTarget) {
    HBITMAP selected = dc->memoryTarget->bitmap;
    HGDIOBJ slot = selected;
    Select(slot, nullptr);
    // A bitmap whose TBitmap went away while selected is freed here.
    if (selected && selected != dc->defaultBitmap && selected->selectedIn == 0 && !selected->bitmap && !selected->bits)
      delete selected;
    delete dc->defaultBitmap;
  }
  HGDIOBJ font = dc->font, palette = dc->palette;
  Select(font, nullptr);
  Select(palette, nullptr);
  delete dc->canvas;  // deletes the memory target too
  delete dc;
  return true;
}

// Only the screen (a null window) has a context; any window yields nullptr.
HDC GetDC(void* window) { return window == nullptr ? &ScreenContext() : nullptr; }

// Returns 1 only for the screen context; the screen context is never freed.
int ReleaseDC(void*, HDC dc) { return dc == &ScreenContext() ? 1 : 0; }

int GetDeviceCaps(HDC dc, int index) {
  if (dc == nullptr) return 0;
  TCanvas* c = dc->canvas;
  // The size never makes a printer's page image: only the pixel layout
  // needs the pixels.
  const TSize size = c->Target()->PixelSize();
  // An unsized target, the screen or a bitmap with a zero side, reports the screen's size instead.
  const bool sized = size.cx > 0 && size.cy > 0;
  int w = sized ? size.cx : ScreenWidth();
  int h = sized ? size.cy : ScreenHeight();
  int dpiX = c->PixelsPerInchX(), dpiY = c->PixelsPerInchY();
  TPixelSurface s;
  // The surface is fetched only for the two queries that need its pixel layout.
  if (index == BITSPIXEL || index == NUMCOLORS) s = c->Target()->Surface();
  switch (index) {
    case LOGPIXELSX: return dpiX;
    case LOGPIXELSY: return dpiY;
    case HORZRES:
    case PHYSICALWIDTH: return w;
    case VERTRES:
    case PHYSICALHEIGHT: return h;
    // Millimetres from pixels and resolution: 800 pixels at 96 per inch gives 800 * 25.4 / 96 =
    // 211.67, rounded to 212.
    case HORZSIZE: return int(std::lround(w * 25.4 / dpiX));
    case VERTSIZE: return int(std::lround(h * 25.4 / dpiY));
    // Without pixels a 32-bit device is reported.
    case BITSPIXEL: return s.Valid() ? s.BitCount() : 32;
    case PLANES: return 1;
    // Only palette formats of 8 bits or fewer report a colour count; deeper or pixelless surfaces
    // report -1.
    case NUMCOLORS: return s.Valid() && s.BitCount() <= 8 ? int(s.palette.size()) : -1;
    case SIZEPALETTE: return 0;
    default: return 0;
  }
}

// Objects ---------------------------------------------------------------------------------

TGdiBitmap::~TGdiBitmap() {
  // A handle made by TBitmap::GetHandle does not own its TBitmap and leaves it alone.
  if (ownsBitmap) delete bitmap;
}

// A TBitmap's image comes first; otherwise the handle is a DIB section described by its own
// header, colours and masks.
TPixelSurface TGdiBitmap::Surface() {
  if (bitmap) return TPixelSurface::OfImage(bitmap->Image());
  return TPixelSurface::OfDib(bits.get(), header.biWidth, header.biHeight, header.biBitCount, header.biCompression,
                              colors.data(), int(colors.size()), masks);
}

// Created lazily and kept; the TBitmap keeps ownership of itself, so ownsBitmap stays false.
TGdiBitmap* TBitmap::GetHandle() {
  if (handle_ == nullptr) {
    handle_ = new TGdiBitmap;
    handle_->bitmap = this;
  }
  return handle_;
}

void ReleaseBitmapHandle(TGdiBitmap* handle) {
  if (handle == nullptr) return;
  // A context still holding it draws on nothing from now on.
  handle->bitmap = nullptr;
  if (handle->selectedIn == 0) delete handle;
}

bool DeleteObject(HGDIOBJ object) {
  // A selected object is never deleted; deselect it first.
  if (object == nullptr || object->selectedIn > 0) return false;
  // A handle that still belongs to a live TBitmap is refused; ReleaseBitmapHandle frees it.
  if (auto* b = dynamic_cast<TGdiBitmap*>(object); b && b->bitmap && !b->ownsBitmap) return false;  // a TBitmap's own
  delete object;
  return true;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (dc == nullptr || object == nullptr) return nullptr;
  // Bitmaps go only into memory contexts; a canvas handle or the screen returns nullptr and
  // selects nothing.
  if (auto* bitmap = dynamic_cast<TGdiBitmap*>(object)) {
    if (dc->memoryTarget == nullptr) return nullptr;
    HGDIOBJ old = dc->memoryTarget->bitmap;
    HGDIOBJ slot = old;
    Select(slot, bitmap);
    dc->memoryTarget->bitmap = bitmap;
    // The old bitmap may have lost its TBitmap meanwhile.
    if (auto* b = dynamic_cast<TGdiBitmap*>(old); b && b->selectedIn == 0 && b->bitmap == nullptr && !b->bits) {
      delete b;
      return nullptr;
    }
    return old;
  }
  if (auto* font = dynamic_cast<TGdiFont*>(object)) {
    HGDIOBJ old = dc->font;
    HGDIOBJ slot = old;
    Select(slot, font);
    dc->font = font;
    // Selecting a font copies its logical fields onto the canvas font; width, orientation,
    // precisions, quality and pitch stay only in the LOGFONTA.
    TFont* f = dc->canvas->Font;
    const LOGFONTA& lf = font->font;
    // strnlen bounds the copy when the face name fills the array without a terminator.
    f->Name = std::string(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    f->Height = lf.lfHeight;
    f->Orientation = lf.lfEscapement;
    f->Charset = lf.lfCharSet;
    // Weight 600 and above counts as bold: 700 is bold, 500 is not.
    f->Style = (lf.lfWeight >= 600 ? unsigned(fsBold) : 0u) | (lf.lfItalic ? unsigned(fsItalic) : 0u) |
               (lf.lfUnderline ? unsigned(fsUnderline) : 0u) | (lf.lfStrikeOut ? unsigned(fsStrikeOut) : 0u);
    return old;
  }
  if (auto* region = dynamic_cast<TGdiRegion*>(object)) {
    // A region sets the clip; no previous region is returned.
    SelectClipRgn(dc, region);
    return nullptr;
  }
  // Palettes and any other kind return nullptr; palettes go through SelectPalette.
  return nullptr;
}

int GetObject(HGDIOBJ object, int size, void* buffer) {
  if (object == nullptr || buffer == nullptr) return 0;
  if (auto* font = dynamic_cast<TGdiFont*>(object)) {
    // Copies at most the caller's size of LOGFONTA and returns the bytes copied.
    int n = std::min<int>(size, sizeof(LOGFONTA));
    std::memcpy(buffer, &font->font, n);
    return n;
  }
  auto* bitmap = dynamic_cast<TGdiBitmap*>(object);
  if (bitmap == nullptr || size < int(sizeof(BITMAP))) return 0;
  TPixelSurface s = bitmap->Surface();
  DIBSECTION ds{};
  ds.dsBm.bmWidth = s.width;
  ds.dsBm.bmHeight = s.height;
  // Rows padded to four bytes: 10 pixels at 24 bits is 240 bits, (240 + 31) / 32 * 4 = 32 bytes.
  ds.dsBm.bmWidthBytes = int32_t((int64_t(s.width) * s.BitCount() + 31) / 32 * 4);
  ds.dsBm.bmPlanes = 1;
  ds.dsBm.bmBitsPixel = uint16_t(s.BitCount());
  // Only a DIB section exposes its pixel pointer; a TBitmap's pixels are not handed out.
  ds.dsBm.bmBits = bitmap->bits ? bitmap->bits.get() : nullptr;
  // A buffer at least the size of BITMAP but smaller than DIBSECTION gets the BITMAP part alone.
  if (size < int(sizeof(DIBSECTION))) {
    std::memcpy(buffer, &ds.dsBm, sizeof(BITMAP));
    return sizeof(BITMAP);
  }
  if (bitmap->bits) {
    ds.dsBmih = bitmap->header;
  } else {
    // A TBitmap has no header of its own, so a minimal 40-byte one is made from the surface.
    ds.dsBmih.biSize = 40;
    ds.dsBmih.biWidth = s.width;
    ds.dsBmih.biHeight = s.height;
    ds.dsBmih.biPlanes = 1;
    ds.dsBmih.biBitCount = uint16_t(s.BitCount());
  }
  std::memcpy(ds.dsBitfields, bitmap->masks, sizeof ds.dsBitfields);
  std::memcpy(buffer, &ds, sizeof ds);
  return sizeof ds;
}

// DIBs -----------------------------------------------------------------------------------------

namespace {

// What ReadDibHeader finds after a header: the colour table, the three channel masks and where
// packed pixels start.
struct TDibParts {
  int colorCount = 0;
  const RGBQUAD* colors = nullptr;
  uint32_t masks[3] = {0, 0, 0};
  const uint8_t* bits = nullptr;  // pixels following the header, when no others are given
};

// Checks a header and finds its colour table, masks and following pixels.
bool ReadDibHeader(const BITMAPINFOHEADER* h, TDibParts& parts) {
  // INT32_MIN is refused because a top-down height must be negated into a row count.
  if (h == nullptr || h->biSize < 40 || h->biWidth <= 0 || h->biHeight == 0 || h->biHeight == INT32_MIN) return false;
  uint16_t bits = h->biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  // Bitfield masks are accepted only for 16- and 32-bit pixels; any other compression is refused.
  if (h->biCompression != BI_RGB && !(h->biCompression == BI_BITFIELDS && (bits == 16 || bits == 32))) return false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(h) + h->biSize;
  if (h->biCompression == BI_BITFIELDS) {
    // The masks follow a 40-byte header and lie inside longer ones.
    const uint8_t* m = reinterpret_cast<const uint8_t*>(h) + 40;
    std::memcpy(parts.masks, m, sizeof parts.masks);
    // Only a 40-byte header is followed by separate masks, so the colour table and pixels start 12
    // bytes later.
    if (h->biSize == 40) p += 12;
  } else if (bits == 16) {
    // Uncompressed 16-bit pixels use 5-5-5 masks.
    parts.masks[0] = 0x7C00, parts.masks[1] = 0x03E0, parts.masks[2] = 0x001F;
  }
  if (bits <= 8) {
    int full = 1 << bits;
    // A count of 0, or one above the format's maximum, means the full table: 8-bit with biClrUsed
    // 300 gives 256.
    parts.colorCount = h->biClrUsed == 0 || h->biClrUsed > uint32_t(full) ? full : int(h->biClrUsed);
  }
  parts.colors = reinterpret_cast<const RGBQUAD*>(p);
  // Pixels follow the table: an 8-bit DIB with a 40-byte header and 256 colours has them at byte
  // 40 + 1024 = 1064.
  parts.bits = p + size_t(parts.colorCount) * 4;
  return true;
}

TPixelSurface DibSurface(const BITMAPINFOHEADER* h, const void* bits, TDibParts& parts) {
  if (!ReadDibHeader(h, parts)) return TPixelSurface();
  // Explicit bits win; otherwise the header is read as a packed DIB with pixels after its table.
  const void* pixels = bits ? bits : parts.bits;
  return TPixelSurface::OfDib(const_cast<void*>(pixels), h->biWidth, h->biHeight, h->biBitCount, h->biCompression,
                              parts.colors, parts.colorCount, parts.masks);
}

}  // namespace

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  // Negative sizes are refused; zero-sized bitmaps are allowed.
  if (width < 0 || height < 0) return nullptr;
  auto* b = new TGdiBitmap;
  b->bitmap = new TBitmap;
  b->ownsBitmap = true;
  b->bitmap->SetPixelFormat(pfDevice);
  b->bitmap->SetSize(width, height);
  return b;
}

// The context, usage, section and offset arguments are ignored; pixels are always allocated here.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, unsigned, void** bits, void*, uint32_t) {
  if (bits) *bits = nullptr;
  TDibParts parts;
  if (info == nullptr || !ReadDibHeader(&info->bmiHeader, parts)) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int64_t rowLen = (int64_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
  // A negative height is a top-down DIB with that many rows.
  int64_t rows = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
  int64_t size = rowLen * rows;
  // Blocks over 4 GiB, or empty ones, are refused before allocating.
  if (size <= 0 || size > (int64_t(1) << 32)) return nullptr;
  // Zero-filled, and nothrow so an allocation failure returns nullptr instead of throwing.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(size)]());
  if (!block) return nullptr;
  auto* b = new TGdiBitmap;
  b->bits = std::move(block);
  b->header = h;
  // The stored header is normalised to the 40-byte form with the image size filled in, as
  // GetObject reports it.
  b->header.biSize = 40;
  b->header.biSizeImage = uint32_t(size);
  b->colors.assign(parts.colors, parts.colors + parts.colorCount);
  std::memcpy(b->masks, parts.masks, sizeof parts.masks);
  if (bits) *bits = b->bits.get();
  return b;
}

bool BitBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, uint32_t rop) {
  return StretchBlt(dest, x, y, w, h, source, sx, sy, w, h, rop);
}

bool StretchBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh, uint32_t rop) {
  if (dest == nullptr) return false;
  // Without a source only raster operations that ignore the source can run.
  if (source == nullptr) {
    if (Rop3UsesSource(rop)) return false;
    dest->canvas->Blit(x, y, w, h, TPixelSurface(), 0, 0, 0, 0, rop);
    return true;
  }
  TCanvas* from = source->canvas;
  // Source coordinates go through the source's mapping; the extent is the distance between the
  // mapped corners.
  TPoint a = from->ToDevice(sx, sy), b = from->ToDevice(sx + sw, sy + sh);
  dest->canvas->Blit(x, y, w, h, from->Target()->Surface(), a.x, a.y, b.x - a.x, b.y - a.y, rop);
  return true;
}

bool PatBlt(HDC dc, int x, int y, int w, int h, uint32_t rop) {
  if (dc == nullptr || Rop3UsesSource(rop)) return false;
  dc->canvas->Blit(x, y, w, h, TPixelSurface(), 0, 0, 0, 0, rop);
  return true;
}

int StretchDIBits(HDC dc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* info, unsigned, uint32_t rop) {
  if (dc == nullptr || info == nullptr) return 0;
  TDibParts parts;
  TPixelSurface source = DibSurface(&info->bmiHeader, bits, parts);
  if (!source.Valid()) return 0;
  // Bottom-up DIBs count source rows from the bottom.
  int top = info->bmiHeader.biHeight > 0 ? source.height - ys - hs : ys;
  dc->canvas->Blit(xd, yd, wd, hd, source, xs, top, ws, hs, rop);
  // The number of source rows, whatever the sign of hs.
  return std::abs(hs);
}

int SetStretchBltMode(HDC dc, int mode) { return Exchange(dc, &TCanvas::StretchBltMode, mode, 0); }

int GetStretchBltMode(HDC dc) { return dc ? dc->canvas->StretchBltMode : 0; }

// Palettes ---------------------------------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  // An empty palette is refused.
  if (palette == nullptr || palette->palNumEntries == 0) return nullptr;
  auto* p = new TGdiPalette;
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return p;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool) {
  if (dc == nullptr) return nullptr;
  HPALETTE old = dc->palette;
  HGDIOBJ slot = old;
  // A null palette just deselects the old one.
  Select(slot, palette);
  dc->palette = palette;
  return old;
}

// Selected palettes are not applied to drawing; realizing maps nothing.
unsigned RealizePalette(HDC) { return 0; }

unsigned GetPaletteEntries(HPALETTE palette, unsigned start, unsigned count, PALETTEENTRY* entries) {
  if (palette == nullptr) return 0;
  // With no buffer, the palette's size is returned.
  if (entries == nullptr) return unsigned(palette->entries.size());
  unsigned n = 0;
  // Clipped at the palette's end: 16 entries with start 10 and count 10 copies 6.
  for (; n < count && start + n < palette->entries.size(); ++n) entries[n] = palette->entries[start + n];
  return n;
}

// Regions ------------------------------------------------------------------------------------------

namespace {

// Classifies by rectangle count, the same way GetRgnBox and the clip calls report.
int RegionType(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) {
  auto* region = new TGdiRegion;
  // Corners in either order are normalised; an empty box still gives a region, just an empty one.
  TRect box{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
  // Right and bottom are exclusive, so width is Right - Left.
  if (!IsRectEmpty(box)) region->region = QRegion(box.Left, box.Top, box.Width(), box.Height());
  return region;
}

HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
  if (points == nullptr || count < 0) return nullptr;
  auto* region = new TGdiRegion;
  std::vector<QRect> rects;
  // The polygon is scan-converted into one-row spans, each becoming a rectangle one pixel high;
  // WINDING chooses the nonzero rule, any other mode the alternate rule.
  for (const TSpan& s : PolygonSpans(std::vector<TPoint>(points, points + count), fillMode == WINDING))
    rects.emplace_back(s.x0, s.y, s.x1 - s.x0, 1);
  region->region.setRects(rects.data(), int(rects.size()));
  return region;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  // b may be null only for RGN_COPY. dest may also be a or b, as each result is built before it is
  // assigned.
  if (dest == nullptr || a == nullptr || (mode != RGN_COPY && b == nullptr)) return RGN_ERROR;
  switch (mode) {
    case RGN_AND: dest->region = a->region.intersected(b->region); break;
    case RGN_OR: dest->region = a->region.united(b->region); break;
    case RGN_XOR: dest->region = a->region.xored(b->region); break;
    case RGN_DIFF: dest->region = a->region.subtracted(b->region); break;
    case RGN_COPY: dest->region = a->region; break;
    default: return RGN_ERROR;
  }
  return RegionType(dest->region);
}

bool PtInRegion(HRGN region, int x, int y) { return region && region->region.contains(QPoint(x, y)); }

int OffsetRgn(HRGN region, int dx, int dy) {
  if (region == nullptr) return RGN_ERROR;
  region->region.translate(dx, dy);
  return RegionType(region->region);
}

int GetRgnBox(HRGN region, TRect* box) {
  if (region == nullptr || box == nullptr) return RGN_ERROR;
  QRect b = region->region.boundingRect();
  *box = region->region.isEmpty() ? TRect{} : TRect{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
  return RegionType(region->region);
}

int SelectClipRgn(HDC dc, HRGN region) {
  if (dc == nullptr) return RGN_ERROR;
  // A null region removes the clip, reported as SIMPLEREGION.
  dc->canvas->SelectClipRegion(region ? &region->region : nullptr);
  return region ? RegionType(region->region) : SIMPLEREGION;
}

int IntersectClipRect(HDC dc, int l, int t, int r, int b) {
  if (dc == nullptr) return RGN_ERROR;
  dc->canvas->IntersectClipRect({l, t, r, b});
  return RegionType(dc->canvas->ClipRegion());
}

int ExcludeClipRect(HDC dc, int l, int t, int r, int b) {
  if (dc == nullptr) return RGN_ERROR;
  dc->canvas->ExcludeClipRect({l, t, r, b});
  return RegionType(dc->canvas->ClipRegion());
}

int GetClipBox(HDC dc, TRect* box) {
  if (dc == nullptr || box == nullptr) return RGN_ERROR;
  *box = dc->canvas->GetClipRect();
  // Only the clip's bounding box is reported, so a complex clip still reads as SIMPLEREGION.
  return IsRectEmpty(*box) ? NULLREGION : SIMPLEREGION;
}

// Lines and edges ------------------------------------------------------------------------------------

bool LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, intptr_t data) {
  if (proc == nullptr) return false;
  // proc gets each point together with the caller's data.
  ForEachLinePoint({x1, y1}, {x2, y2}, [&](int x, int y) { proc(x, y, data); });
  return true;
}

bool MoveToEx(HDC dc, int x, int y, TPoint* old) {
  if (dc == nullptr) return false;
  // The old pen position is read before moving.
  if (old) *old = dc->canvas->PenPos;
  dc->canvas->MoveTo(x, y);
  return true;
}

bool LineTo(HDC dc, int x, int y) {
  if (dc == nullptr) return false;
  dc->canvas->LineTo(x, y);
  return true;
}

bool SetPixelV(HDC dc, int x, int y, int32_t color) {
  if (dc == nullptr) return false;
  dc->canvas->SetPixel(x, y, color);
  return true;
}

// -1 without a context.
int32_t GetPixel(HDC dc, int x, int y) { return dc ? dc->canvas->GetPixel(x, y) : -1; }

bool DrawEdge(HDC dc, TRect* rect, unsigned edge, unsigned flags) {
  if (dc == nullptr || rect == nullptr) return false;
  TCanvas* c = dc->canvas;
  TBrush saved;
  saved.Assign(c->Brush);
  // The frame is drawn on a working copy; the caller's rect changes only with BF_ADJUST.
  TRect r = *rect;
  // Outer ring, then inner ring: top-left colour and bottom-right colour.
  struct Ring {
    unsigned raised, sunken;
    TColor raisedTL, raisedBR, sunkenTL, sunkenBR;
  } rings[] = {{BDR_RAISEDOUTER, BDR_SUNKENOUTER, cl3DLight, cl3DDkShadow, clBtnShadow, clBtnHighlight},
               {BDR_RAISEDINNER, BDR_SUNKENINNER, clBtnHighlight, clBtnShadow, cl3DDkShadow, cl3DLight}};
  // The brush is saved above and restored at the end, since each side is drawn as a solid
  // one-pixel fill.
  c->Brush->Style = bsSolid;
  for (const Ring& ring : rings) {
    // If both the raised and sunken bits of a ring are set, the raised colours are used.
    bool raised = edge & ring.raised, sunken = edge & ring.sunken;
    if (!raised && !sunken) continue;
    TColor tl = raised ? ring.raisedTL : ring.sunkenTL, br = raised ? ring.raisedBR : ring.sunkenBR;
    // Stops when the rectangle has shrunk to nothing, so a tiny rect draws no inverted lines.
    if (IsRectEmpty(r)) break;
    c->Brush->Color = tl;
    if (flags & BF_TOP) c->FillRect({r.Left, r.Top, r.Right, r.Top + 1});
    if (flags & BF_LEFT) c->FillRect({r.Left, r.Top, r.Left + 1, r.Bottom});
    // Bottom and right are drawn after top and left and span the whole side, so the bottom-left
    // and top-right corner pixels take the bottom-right colour.
    c->Brush->Color = br;
    if (flags & BF_BOTTOM) c->FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
    if (flags & BF_RIGHT) c->FillRect({r.Right - 1, r.Top, r.Right, r.Bottom});
    // Each drawn side moves inwards by one pixel: {0,0,10,10} with all four sides becomes
    // {1,1,9,9} for the inner ring.
    if (flags & BF_LEFT) ++r.Left;
    if (flags & BF_TOP) ++r.Top;
    if (flags & BF_RIGHT) --r.Right;
    if (flags & BF_BOTTOM) --r.Bottom;
  }
  if (flags & BF_MIDDLE) {
    c->Brush->Color = clBtnFace;
    c->FillRect(r);
  }
  if (flags & BF_ADJUST) *rect = r;
  c->Brush->Assign(&saved);
  return true;
}

// Text and fonts ----------------------------------------------------------------------------------------

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (font == nullptr) return nullptr;
  auto* f = new TGdiFont;
  f->font = *font;
  return f;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, unsigned italic,
                  unsigned underline, unsigned strikeOut, unsigned charset, unsigned outPrecision,
                  unsigned clipPrecision, unsigned quality, unsigned pitchAndFamily, const char* face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Flags are stored as 0 or 1 whatever nonzero value is passed.
  lf.lfItalic = uint8_t(italic != 0);
  lf.lfUnderline = uint8_t(underline != 0);
  lf.lfStrikeOut = uint8_t(strikeOut != 0);
  lf.lfCharSet = uint8_t(charset);
  lf.lfOutPrecision = uint8_t(outPrecision);
  lf.lfClipPrecision = uint8_t(clipPrecision);
  lf.lfQuality = uint8_t(quality);
  lf.lfPitchAndFamily = uint8_t(pitchAndFamily);
  // The zero-filled struct keeps the last byte as terminator; longer names are cut.
  if (face) std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  return CreateFontIndirectA(&lf);
}

// The old alignment, or 0xFFFFFFFF without a context.
unsigned SetTextAlign(HDC dc, unsigned align) { return Exchange(dc, &TCanvas::TextAlign, align, 0xFFFFFFFFu); }

unsigned GetTextAlign(HDC dc) { return dc ? dc->canvas->TextAlign : 0xFFFFFFFF; }

int SetBkMode(HDC dc, int mode) { return Exchange(dc, &TCanvas::BkMode, mode, 0); }

int32_t SetTextColor(HDC dc, int32_t color) {
  if (dc == nullptr) return -1;
  // Text colour lives in the canvas font's colour; -1 without a context.
  return std::exchange(dc->canvas->Font->Color, color);
}

bool TextOutA(HDC dc, int x, int y, const char* text, int length) {
  if (dc == nullptr || text == nullptr || length < 0) return false;
  // The length is explicit, so the text may contain zero bytes; zero length draws an empty string.
  dc->canvas->TextOut(x, y, std::string(text, size_t(length)));
  return true;
}

bool GetTextExtentPoint32A(HDC dc, const char* text, int length, TSize* size) {
  if (dc == nullptr || text == nullptr || length < 0 || size == nullptr) return false;
  *size = dc->canvas->TextExtent(std::string(text, size_t(length)));
  return true;
}

int EnumFontsA(HDC, const char* face, FONTENUMPROCA proc, intptr_t data) {
  if (proc == nullptr) return 0;
  int result = 1;
  for (const TFontFace& f : EnumFontFaces()) {
    // A null or empty face lists every face; otherwise only an exact, case-sensitive name match is
    // passed.
    if (face && *face && f.Name != face) continue;
    LOGFONTA lf{};
    lf.lfCharSet = f.Charset;
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, f.Name.c_str(), sizeof lf.lfFaceName - 1);
    // No text metrics are passed and the font type is 0; a zero return stops the walk and is
    // returned. With no match the result is 1.
    result = proc(&lf, nullptr, 0, data);
    if (result == 0) break;
  }
  return result;
}

// Mapping modes ------------------------------------------------------------------------------------------

int SetMapMode(HDC dc, int mode) {
  // Out-of-range modes are refused without touching the context.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  return Exchange(dc, &TCanvas::MapMode, mode, 0);
}

int GetMapMode(HDC dc) { return dc ? dc->canvas->MapMode : 0; }

bool SetWindowExtEx(HDC dc, int x, int y, TSize* old) { return ExchangeEx(dc, &TCanvas::WindowExt, TSize{x, y}, old); }

bool SetViewportExtEx(HDC dc, int x, int y, TSize* old) {
  return ExchangeEx(dc, &TCanvas::ViewportExt, TSize{x, y}, old);
}

bool SetWindowOrgEx(HDC dc, int x, int y, TPoint* old) { return ExchangeEx(dc, &TCanvas::WindowOrg, TPoint{x, y}, old); }

bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* old) {
  return ExchangeEx(dc, &TCanvas::ViewportOrg, TPoint{x, y}, old);
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t p = int64_t(a) * b;
  // Rounds half away from zero in 64 bits: MulDiv(10, 3, 4) is (30 + 2) / 4 = 8, and MulDiv(-10,
  // 3, 4) is -8.
  int64_t q = (std::llabs(p) + std::llabs(int64_t(c)) / 2) / std::llabs(int64_t(c));
  return int((p < 0) != (c < 0) ? -q : q);
}

// DrawDib ------------------------------------------------------------------------------------------------

struct TDrawDib {};

// An empty handle; nothing is kept per DrawDib context.
HDRAWDIB DrawDibOpen() { return new TDrawDib; }

bool DrawDibClose(HDRAWDIB context) {
  delete context;
  // Reports false only for a null handle.
  return context != nullptr;
}

unsigned DrawDibRealize(HDRAWDIB, HDC, bool) { return 0; }

bool DrawDibDraw(HDRAWDIB, HDC dc, int xd, int yd, int wd, int hd, const BITMAPINFOHEADER* header,
                 const void* bits, int xs, int ys, int ws, int hs, unsigned) {
  if (dc == nullptr) return false;
  TDibParts parts;
  TPixelSurface source = DibSurface(header, bits, parts);
  if (!source.Valid()) return false;
  // Negative source sizes mean the whole image; negative destination sizes then take the source
  // size. The copy is always SRCCOPY, with the source coordinates passed as given.
  if (ws < 0) ws = source.width;
  if (hs < 0) hs = source.height;
  if (wd < 0) wd = ws;
  if (hd < 0) hd = hs;
  dc->canvas->Blit(xd, yd, wd, hd, source, xs, ys, ws, hs, SRCCOPY);
  return true;
}
