// One large picture in a memory-mapped file, cut into tiles of 64 KB
// multiples; each band of tiles is stored bottom-up like a DIB.
#include <algorithm>
#include <cstring>

#include "imaging/core/iebitmap.h"
#include "imaging/core/iedrawdib.h"
#include "imaging/core/ievalues.h"
#include "imaging/core/ievirtual.h"
#include "imaging/proc/ieresample.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics.h"

TIEVirtualBitmap::TIEVirtualBitmap() : file_(std::make_unique<TIEMemoryMapped>()) {}

TIEVirtualBitmap::~TIEVirtualBitmap() { FreeBits(); }

// Every tile size chosen here is a multiple of 65,536 bytes: 1-bit 1024 x 512 is 128 bytes by 512
// rows, 8-bit is 256 x 256, and 24-bit 512 x 512 is 1,536 bytes by 512 rows, or 12 blocks. A 1000
// x 700 24-bit picture needs 2 x 2 tiles, a file of 3,145,728 bytes.
bool TIEVirtualBitmap::AllocateBits(int32_t width, int32_t height, int32_t bitcount) {
  // Bitmaps still handed out are written back and the pixel view is unmapped before the old file
  // goes.
  FreeBits();
  Width = width;
  Height = height;
  BitCount = bitcount;
  switch (bitcount) {
    case 1: tileWidth_ = 1024, tileHeight_ = 512; break;
    case 8: tileWidth_ = 256, tileHeight_ = 256; break;
    case 24: tileWidth_ = 512, tileHeight_ = 512; break;
    default: break;  // keeps the previous tile size
  }
  if (width <= 0 || height <= 0) return false;
  tilesAcross_ = (width + tileWidth_ - 1) / tileWidth_;
  tilesDown_ = (height + tileHeight_ - 1) / tileHeight_;
  tileRowLen_ = _BitmapRowLen(tileWidth_, bitcount);
  return file_->AllocateFile("", TileBytes() * uint64_t(tilesAcross_) * uint64_t(tilesDown_));
}

void TIEVirtualBitmap::FreeBits() {
  while (!got_.empty()) ReleaseBitmap(got_.back().Bitmap);
  DropPixelView();
  file_->DeAllocate();
}

void TIEVirtualBitmap::SetWidth(int32_t w) {
  Width = w;
  // Any change that leaves all three values non-zero goes through AllocateBits, which frees the
  // current file first.
  if (Width && Height && BitCount) AllocateBits(Width, Height, BitCount);
}

void TIEVirtualBitmap::SetHeight(int32_t h) {
  Height = h;
  if (Width && Height && BitCount) AllocateBits(Width, Height, BitCount);
}

void TIEVirtualBitmap::SetBitCount(int32_t b) {
  BitCount = b;
  if (Width && Height && BitCount) AllocateBits(Width, Height, BitCount);
}

// Tiles -----------------------------------------------------------------------------

uint64_t TIEVirtualBitmap::TileOffset(int32_t tx, int32_t ty) const {
  // Tiles are laid out row by row: with 2 tiles across, tile (1, 1) starts at 3 * TileBytes.
  return (uint64_t(ty) * uint64_t(tilesAcross_) + uint64_t(tx)) * TileBytes();
}

uint8_t* TIEVirtualBitmap::MapTile(int32_t tx, int32_t ty) {
  if (!file_->IsAllocated()) return nullptr;
  return static_cast<uint8_t*>(file_->Map(TileOffset(tx, ty), size_t(TileBytes())));
}

void TIEVirtualBitmap::UnMapTile(uint8_t* view) {
  if (view) file_->UnMap(view);
}

void TIEVirtualBitmap::DropPixelView() {
  UnMapTile(pixelView_);
  pixelView_ = nullptr;
  pixelTileX_ = pixelTileY_ = -1;
}

std::vector<TIEVirtualBitmap::TPiece> TIEVirtualBitmap::Pieces(int32_t x, int32_t y, int32_t width,
                                                               int32_t height) const {
  std::vector<TPiece> pieces;
  // Only the part inside the picture.
  const int32_t x1 = std::max(x, 0), y1 = std::max(y, 0);
  const int32_t x2 = std::min(x + width, Width), y2 = std::min(y + height, Height);
  if (x1 >= x2 || y1 >= y2 || tileWidth_ <= 0 || tileHeight_ <= 0) return pieces;
  // Walks band by band, then tile by tile within each band. For a 24-bit 1000 x 700 picture,
  // rectangle (400, 500, 300, 100) gives rows 500-511 in band 0 (512 rows) and rows 512-599 in
  // band 1, which has only 188 rows; each band is split at column 512 into widths 112 and 188.
  for (int32_t py = y1; py < y2;) {
    const int32_t ty = py / tileHeight_;
    const int32_t bandTop = ty * tileHeight_;
    const int32_t bandRows = std::min(tileHeight_, Height - bandTop);
    const int32_t h = std::min(bandTop + bandRows, y2) - py;
    for (int32_t px = x1; px < x2;) {
      const int32_t tx = px / tileWidth_;
      const int32_t w = std::min((tx + 1) * tileWidth_, x2) - px;
      pieces.push_back({tx, ty, px, py, w, h, bandTop, bandRows});
      px += w;
    }
    py += h;
  }
  return pieces;
}

uint8_t* TIEVirtualBitmap::PixelIn(uint8_t* tile, const TPiece& piece, int32_t x, int32_t y) const {
  // A band is stored bottom-up from the tile's first byte: in a full band, picture row 511 is
  // stored first and row 500 at row 11; in the 188-row band, picture row 512 is at row 187.
  const int64_t row = int64_t(piece.BandTop) + piece.BandRows - 1 - y;
  const int64_t column = int64_t(x) - int64_t(piece.TileX) * tileWidth_;
  uint8_t* line = tile + row * tileRowLen_;
  // For 1-bit pictures this is the byte holding the pixel; the caller picks the bit, and the
  // leftmost pixel is 0x80.
  if (BitCount == 1) return line + column / 8;
  return line + column * (BitCount / 8);
}

// Moves one piece between its tile and the bitmap at (bmpX, bmpY):
// direction 0 into the bitmap, 1 into the tile.
void TIEVirtualBitmap::CopyPiece(const TPiece& piece, TBitmap* bitmap, int32_t bmpX, int32_t bmpY, int direction) {
  uint8_t* tile = MapTile(piece.TileX, piece.TileY);
  if (!tile) return;
  // Buffer row of the piece's bottom row inside the bottom-up band.
  const int32_t bufY = piece.BandTop + piece.BandRows - (piece.Y + piece.H);
  IEBitmapMapXCopy(tile, tileRowLen_, BitCount, bitmap, piece.X - piece.TileX * tileWidth_, bufY, bmpX, bmpY, piece.W,
                   piece.H, direction);
  UnMapTile(tile);
}

// Access ----------------------------------------------------------------------------

void TIEVirtualBitmap::CopyFromIEBitmap(TIEBitmap* bitmap, int32_t x, int32_t y, int32_t width, int32_t height) {
  // The source bitmap is read at the picture's own coordinates (direction 1, bitmap into tile); a
  // tile that cannot be mapped ends the copy.
  for (const TPiece& piece : Pieces(x, y, width, height)) {
    uint8_t* tile = MapTile(piece.TileX, piece.TileY);
    if (!tile) return;
    const int32_t bufY = piece.BandTop + piece.BandRows - (piece.Y + piece.H);
    IEBitmapMapXCopy(tile, tileRowLen_, BitCount, bitmap, piece.X - piece.TileX * tileWidth_, bufY, piece.X, piece.Y,
                     piece.W, piece.H, 1);
    UnMapTile(tile);
  }
}

uint8_t* TIEVirtualBitmap::PixelAddress(int32_t x, int32_t y, int64_t& column) {
  const std::vector<TPiece> pieces = Pieces(x, y, 1, 1);
  if (pieces.empty()) return nullptr;
  const TPiece& piece = pieces.front();
  // The tile stays mapped for the next pixel of the same tile.
  if (piece.TileX != pixelTileX_ || piece.TileY != pixelTileY_) {
    DropPixelView();
    pixelView_ = MapTile(piece.TileX, piece.TileY);
    if (!pixelView_) return nullptr;
    pixelTileX_ = piece.TileX;
    pixelTileY_ = piece.TileY;
  }
  column = int64_t(x) - int64_t(piece.TileX) * tileWidth_;
  return PixelIn(pixelView_, piece, x, y);
}

void TIEVirtualBitmap::GetPixel(int32_t x, int32_t y, void* out) {
  int64_t column = 0;
  uint8_t* p = PixelAddress(x, y, column);
  // Outside the picture, or when the tile cannot be mapped, out is left as it was.
  if (!p) return;
  if (BitCount == 1)
    *static_cast<uint8_t*>(out) = (*p & (0x80 >> (column & 7))) ? 1 : 0;
  else
    std::memcpy(out, p, size_t(BitCount / 8));
}

void TIEVirtualBitmap::SetPixel(int32_t x, int32_t y, const void* in) {
  int64_t column = 0;
  uint8_t* p = PixelAddress(x, y, column);
  if (!p) return;
  if (BitCount == 1) {
    const uint8_t mask = uint8_t(0x80 >> (column & 7));
    if (*static_cast<const uint8_t*>(in))
      *p |= mask;
    else
      *p &= uint8_t(~mask);
  } else {
    std::memcpy(p, in, size_t(BitCount / 8));
  }
}

void TIEVirtualBitmap::ApplyFunction(int32_t x, int32_t y, int32_t width, int32_t height,
                                     const TIEVirtualBitmapFunction& callback, void* userdata) {
  if (!callback) return;
  for (const TPiece& piece : Pieces(x, y, width, height)) {
    uint8_t* tile = MapTile(piece.TileX, piece.TileY);
    if (!tile) return;
    for (int32_t py = piece.Y; py < piece.Y + piece.H; ++py)
      for (int32_t px = piece.X; px < piece.X + piece.W; ++px) {
        uint8_t* p = PixelIn(tile, piece, px, py);
        // Other depths hand the callback the pixel's address inside the mapped tile, which is
        // unmapped after the piece. 1-bit pixels get a temporary byte, and its bit is written back
        // only when the byte changed between zero and non-zero.
        if (BitCount != 1) {
          callback(px, py, p, userdata);
          continue;
        }
        const uint8_t mask = uint8_t(0x80 >> ((px - piece.TileX * tileWidth_) & 7));
        uint8_t value = (*p & mask) ? 1 : 0;
        const bool before = value != 0;
        callback(px, py, &value, userdata);
        if ((value != 0) != before) *p = value ? uint8_t(*p | mask) : uint8_t(*p & ~mask);
      }
    UnMapTile(tile);
  }
}

TBitmap* TIEVirtualBitmap::GetBitmap(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (BitCount != 1 && BitCount != 8 && BitCount != 24) return nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  auto* bitmap = new TBitmap();
  bitmap->SetPixelFormat(BitCount == 1 ? pf1bit : BitCount == 8 ? pf8bit : pf24bit);
  bitmap->SetSize(width, height);
  // Parts of the rectangle outside the picture keep whatever the new bitmap starts with; the
  // rectangle is recorded so that ReleaseBitmap can write it back.
  for (const TPiece& piece : Pieces(x, y, width, height))
    CopyPiece(piece, bitmap, piece.X - x, piece.Y - y, 0);
  got_.push_back({x, y, width, height, bitmap});
  return bitmap;
}

void TIEVirtualBitmap::ReleaseBitmap(TBitmap* bitmap) {
  const auto it =
      std::find_if(got_.begin(), got_.end(), [bitmap](const TGotBitmap& got) { return got.Bitmap == bitmap; });
  // A bitmap that was not handed out here is neither written back nor deleted.
  if (it == got_.end()) return;
  const TGotBitmap got = *it;
  got_.erase(it);
  for (const TPiece& piece : Pieces(got.X, got.Y, got.W, got.H))
    CopyPiece(piece, bitmap, piece.X - got.X, piece.Y - got.Y, 1);
  delete bitmap;
}

void TIEVirtualBitmap::RenderTo(TCanvas* canvas, HDRAWDIB drawdib, int xDst, int yDst, int dxDst, int dyDst,
                                int xSrc, int ySrc, int dxSrc, int dySrc, bool filter) {
  if (!canvas || dxSrc <= 0 || dySrc <= 0 || dxDst <= 0 || dyDst <= 0) return;
  const double sx = double(dxDst) / dxSrc, sy = double(dyDst) / dySrc;
  // Header and palette of the pieces: 1-bit black and white, 8-bit grey.
  struct {
    BITMAPINFOHEADER Header;
    RGBQUAD Palette[256];
  } dib{};
  // 40 is the size of BITMAPINFOHEADER, and a DIB has one plane.
  dib.Header.biSize = 40;
  dib.Header.biPlanes = 1;
  // A grey ramp for 8-bit tiles; 1-bit tiles use only entries 0 (black) and 1, which is set to
  // white below.
  for (int i = 0; i < 256; ++i) dib.Palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  if (BitCount == 1) dib.Palette[1] = RGBQUAD{255, 255, 255, 0};
  for (const TPiece& piece : Pieces(xSrc, ySrc, dxSrc, dySrc)) {
    // Both edges of a piece come from the same scaling, so neighbouring
    // pieces meet without gaps and a 1:1 drawing copies every pixel once.
    const int x = xDst + int((piece.X - xSrc) * sx);
    const int y = yDst + int((piece.Y - ySrc) * sy);
    // At scale 0.5 with xDst = xSrc = 0, pieces at 0 (512 wide) and at 512 (488 wide) are drawn at
    // 0 with width 256 and at 256 with width 500 - 256 = 244.
    const int w = std::min(xDst + int((piece.X + piece.W - xSrc) * sx) - x, dxDst);
    const int h = std::min(yDst + int((piece.Y + piece.H - ySrc) * sy) - y, dyDst);
    if (w <= 0 || h <= 0) continue;
    uint8_t* tile = MapTile(piece.TileX, piece.TileY);
    if (!tile) return;
    const int srcX = piece.X - piece.TileX * tileWidth_;
    const int srcY = piece.Y - piece.BandTop;  // counted from the band's top
    // Only 1-bit pictures drawn smaller are reduced through a filter into a 24-bit w x h buffer
    // that is drawn 1:1; when that gives nothing, the piece is not drawn.
    if (filter && BitCount == 1 && (sx < 1 || sy < 1)) {
      auto reduced = _SubResample1bitFilteredDIB(tile, tileWidth_, piece.BandRows, srcX, srcY, srcX + piece.W - 1,
                                                 srcY + piece.H - 1, w, h);
      if (reduced) {
        dib.Header.biWidth = w;
        dib.Header.biHeight = h;
        dib.Header.biBitCount = 24;
        DrawDibDrawEmu(drawdib, canvas->GetHandle(), x, y, w, h, &dib.Header, reduced.get(), 0, 0, w, h, 0);
      }
    } else {
      // The whole tile is described as a DIB tileWidth_ wide and BandRows high, and the piece is
      // taken from it as the source rectangle.
      dib.Header.biWidth = tileWidth_;
      dib.Header.biHeight = piece.BandRows;
      dib.Header.biBitCount = uint16_t(BitCount);
      DrawDibDrawEmu(drawdib, canvas->GetHandle(), x, y, w, h, &dib.Header, tile, srcX, srcY, piece.W, piece.H, 0);
    }
    UnMapTile(tile);
  }
}
