/*
 * Decodes packed DIBs and uncompressed video frames into pixel buffers, either with its own
 * per-layout row decoders or by drawing through DrawDib. Each entry point wraps the input in
 * TDibBlock, which either locks a global handle for the call's lifetime or takes the caller's
 * pointer. ReadHeader then reads the 40-byte header, and the colour table, masks and rows are
 * measured against the block, or the separate pixel block, before they are read. The decoding path
 * picks a layout, sizes the target and passes each stored row to a row decoder that fills the
 * matching target line. The drawing path rebuilds a compact header and colour table and lets
 * DrawDib render into a platform bitmap.
 */
#include "imaging/proc/iedibdecode.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "imaging/core/iedrawdib.h"
#include "imaging/core/ievalues.h"
#include "imaging/proc/ievideoframes.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/gdi.h"
#include "platform/runtime/kernel.h"

namespace {

// A BITMAPINFOHEADER is 40 bytes. With bit fields, three 4-byte masks (red, green, blue) follow it
// and end at byte 52.
constexpr uint64_t kHeaderSize = 40;
constexpr uint64_t kMasksEnd = kHeaderSize + 12;

// Little-endian reads done byte by byte, so the block needs no alignment.
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// The DIB's bytes: a locked global block or the caller's pointer.
class TDibBlock {
 public:
  // With isPointer, the caller's size is taken as given, and a null pointer makes it 0. With a
  // handle, the size is GlobalSize; a zero handle or a failed lock leaves data_ null and size_ 0.
  TDibBlock(uintptr_t dib, bool isPointer, uint64_t size) {
    if (isPointer) {
      data_ = reinterpret_cast<const uint8_t*>(dib);
      size_ = data_ ? size : 0;
    } else if (dib != 0) {
      handle_ = dib;
      data_ = static_cast<const uint8_t*>(GlobalLock(dib));
      size_ = data_ ? GlobalSize(dib) : 0;
    }
  }
  // Only a block locked by this object is unlocked; a pointer belongs to the caller.
  ~TDibBlock() {
    if (handle_ && data_) GlobalUnlock(handle_);
  }
  // Copying is deleted so the lock is released exactly once.
  TDibBlock(const TDibBlock&) = delete;
  TDibBlock& operator=(const TDibBlock&) = delete;

  const uint8_t* data_ = nullptr;
  uint64_t size_ = 0;

 private:
  HGLOBAL handle_ = 0;
};

struct THeader {
  int32_t width = 0;
  int32_t height = 0;
  int64_t rows = 0;
  bool topDown = false;  // rows stored top row first (negative height)
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  uint64_t rowLen = 0;
};

// False when the block cannot hold a header or the header no picture.
bool ReadHeader(const TDibBlock& block, THeader& h) {
  if (!block.data_ || block.size_ < kHeaderSize) return false;
  const uint8_t* p = block.data_;
  // Fields are read at their BITMAPINFOHEADER offsets: width at 4, height at 8, bit count at 14,
  // compression at 16 and colours used at 32.
  h.width = int32_t(U32(p + 4));
  h.height = int32_t(U32(p + 8));
  h.bitCount = U16(p + 14);
  h.compression = U32(p + 16);
  h.clrUsed = U32(p + 32);
  // INT32_MIN is refused because its row count, 2^31, would not fit the int that the targets take.
  if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return false;
  h.topDown = h.height < 0;
  h.rows = h.topDown ? -int64_t(h.height) : h.height;
  // Rows are padded to 4 bytes. For example, 24 bits by width 3 gives (72 + 31) / 32 * 4 = 12
  // bytes.
  h.rowLen = (uint64_t(h.bitCount) * uint64_t(h.width) + 31) / 32 * 4;
  return true;
}

// Colour table entries: the colours used, else the full table of 1, 4 and
// 8-bit DIBs.
uint64_t TableEntries(const THeader& h) {
  // A non-zero clrUsed is returned even above 256. Callers cap what they read, but the full count
  // still moves where the pixels start.
  if (h.clrUsed != 0) return h.clrUsed;
  return h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 ? (1u << h.bitCount) : 0;
}

// The pixel bytes: the separate block, else what follows `offset`.
struct TPixels {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
};
bool PixelsOf(const TDibBlock& block, uint64_t offset, const void* bits, uint64_t bitsSize, TPixels& pixels) {
  // A separate pixel block takes precedence and its size is taken as given. Otherwise the pixels
  // are the block's tail from offset.
  if (bits) {
    pixels = {static_cast<const uint8_t*>(bits), bitsSize};
    return true;
  }
  if (offset > block.size_) return false;
  pixels = {block.data_ + offset, block.size_ - offset};
  return true;
}

// x shifted left by s, or right for negative s (mask arithmetic of any width).
uint32_t Shift(uint32_t x, int s) {
  // Shifting a 32-bit value by 32 or more is undefined in C++, so such shifts yield 0 here.
  if (s >= 32 || s <= -32) return 0;
  return s >= 0 ? x << s : x >> -s;
}

// Rows of the uncompressed layouts; `row` is the DIB's row i in memory order.
using TRowDecoder = std::function<void(const uint8_t* row, uint8_t* target)>;

void DecodeRows(const THeader& h, const TPixels& pixels, TIEBaseBitmap* target, const TRowDecoder& decode) {
  for (int64_t i = 0; i < h.rows; ++i) {
    const int64_t y = h.topDown ? i : h.rows - 1 - i;
    uint8_t* out = target->GetScanLine(int(y));
    // A null scan line stops decoding, and the lines not yet reached keep whatever Allocate left.
    if (!out) return;
    decode(pixels.data + uint64_t(i) * h.rowLen, out);
  }
}

enum class TLayout { Undecoded, Palette, Bits16, Bits24, Bits32, Mono };

TLayout LayoutOf(const THeader& h) {
  const bool plain = h.compression == BI_RGB, fields = h.compression == BI_BITFIELDS;
  // Run-length compressed rows are not decoded.
  if (!plain && !fields) return TLayout::Undecoded;
  switch (h.bitCount) {
    case 1:
      return TLayout::Mono;
    case 4:
    case 8:
      return TLayout::Palette;
    case 16:
      return TLayout::Bits16;
    case 24:
      // 24-bit pixels are decoded only as BI_RGB.
      return plain ? TLayout::Bits24 : TLayout::Undecoded;
    case 32:
      // 32-bit pixels are accepted as either BI_RGB or BI_BITFIELDS.
      return TLayout::Bits32;
    default:
      return TLayout::Undecoded;
  }
}

// Layouts left undecoded still size the target, but only to what the block
// could describe at one bit a pixel: a few bytes never ask for gigabytes.
int AllocateUndecoded(const THeader& h, const TDibBlock& block, TIEBaseBitmap* target) {
  // A 1000 x 1000 header in a 100-byte block needs 1,000,000 bits, but the block holds 800. So
  // nothing is allocated and 0 is returned.
  if (uint64_t(h.width) * uint64_t(h.rows) > block.size_ * 8) return 0;
  // 1-bit layouts get ie1g and all others ie24RGB, even though no pixels are written.
  target->Allocate(h.width, int(h.rows), h.bitCount == 1 ? ie1g : ie24RGB);
  return h.bitCount;
}

int DecodeFrame(const THeader& h, const TDibBlock& block, TIEBaseBitmap* target, const void* bits,
                uint64_t bitsSize, TIEFrameRoutine routine) {
  const uint64_t need = IEVideoFrameSize(h.compression, h.width, h.rows);
  TPixels pixels;
  // Frame bytes start straight after the header with no colour table. A zero size, or fewer bytes
  // than the size, gives 0 before the target is touched.
  if (need == 0 || !PixelsOf(block, kHeaderSize, bits, bitsSize, pixels) || pixels.size < need) return 0;
  target->Allocate(h.width, int(h.rows), ie24RGB);
  const bool upsideDown = h.compression == IEFourCC('Y', '4', '1', 'P') || h.compression == IEFourCC('c', 'y', 'u', 'v');
  // The routine's third argument is its orientation flag. For Y41P and cyuv it is true for
  // negative heights; for other FourCCs it is true for positive heights.
  routine(pixels.data, target, upsideDown ? h.height < 0 : h.height > 0);
  return h.bitCount;
}

}  // namespace

int _CopyDIB2BitmapEx(uintptr_t dib, TIEBaseBitmap* target, const void* bits, bool dibIsPointer, uint64_t dibSize,
                      uint64_t bitsSize) {
  TDibBlock block(dib, dibIsPointer, dibSize);
  THeader h;
  // A null target or an unreadable header gives 0 with nothing allocated.
  if (!target || !ReadHeader(block, h)) return 0;
  // Known video FourCCs are tried first, so a frame routine wins over LayoutOf.
  if (TIEFrameRoutine routine = IEVideoFrameRoutine(h.compression))
    return DecodeFrame(h, block, target, bits, bitsSize, routine);
  const TLayout layout = LayoutOf(h);
  if (layout == TLayout::Undecoded) return AllocateUndecoded(h, block, target);

  // Where the pixels start, and the colour table before them.
  uint64_t offset = kHeaderSize;
  const uint64_t entries = TableEntries(h);
  // Bit-field pixels follow the masks and skip any colour table. For BI_RGB layouts, clrUsed
  // entries still sit before the pixels and shift them.
  if (h.compression == BI_BITFIELDS && (layout == TLayout::Bits16 || layout == TLayout::Bits32)) {
    if (block.size_ < kMasksEnd) return 0;
    offset = kMasksEnd;
  } else {
    offset += entries * 4;
  }
  TPixels pixels;
  if (!PixelsOf(block, offset, bits, bitsSize, pixels)) return 0;
  // The table end is checked against the block even when separate pixels were given, because the
  // table is read from the block. Dividing, rather than multiplying rowLen by rows, cannot
  // overflow.
  if (offset > block.size_ || pixels.size / h.rowLen < uint64_t(h.rows)) return 0;

  // Indexes beyond the colours present read as black.
  TRGB table[256] = {};
  // Only palette layouts read the table, and at most 256 entries. A 4-bit DIB with clrUsed 0 reads
  // 16.
  const uint64_t tableEntries = layout == TLayout::Palette ? std::min<uint64_t>(entries, 256) : 0;
  for (uint64_t i = 0; i < tableEntries; ++i) {
    const uint8_t* q = block.data_ + kHeaderSize + i * 4;
    table[i] = TRGB{q[0], q[1], q[2]};
  }

  target->Allocate(h.width, int(h.rows), layout == TLayout::Mono ? ie1g : ie24RGB);
  const int width = h.width;
  switch (layout) {
    case TLayout::Mono: {
      // Mono rows copy the packed bits as stored, clipped to the shorter of the DIB's and the
      // target's row lengths.
      const size_t bytes = size_t(std::min<uint64_t>(h.rowLen, uint64_t(target->GetRowLen())));
      DecodeRows(h, pixels, target, [&](const uint8_t* row, uint8_t* out) { std::memcpy(out, row, bytes); });
      break;
    }
    case TLayout::Palette:
      DecodeRows(h, pixels, target, [&](const uint8_t* row, uint8_t* out) {
        auto* rgb = reinterpret_cast<TRGB*>(out);
        if (h.bitCount == 8) {
          for (int x = 0; x < width; ++x) rgb[x] = table[row[x]];
        } else {
          // 4-bit pixels pack two to a byte, high nibble first, so x = 3 reads the low nibble of
          // byte 1.
          for (int x = 0; x < width; ++x) rgb[x] = table[(x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4];
        }
      });
      break;
    case TLayout::Bits16: {
      // Without bit fields, 16-bit pixels are 5-5-5, with red in 0x7C00, green in 0x03E0 and blue
      // in 0x001F.
      uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
      if (h.compression == BI_BITFIELDS)
        for (int i = 0; i < 3; ++i) masks[i] = U32(block.data_ + kHeaderSize + 4 * i);
      // Each channel's width is its mask's bit count. When the masks sit side by side with blue
      // lowest, the shifts below move each channel's top bit to bit 7.
      const int r = std::popcount(masks[0]), g = std::popcount(masks[1]), b = std::popcount(masks[2]);
      DecodeRows(h, pixels, target, [&](const uint8_t* row, uint8_t* out) {
        auto* rgb = reinterpret_cast<TRGB*>(out);
        for (int x = 0; x < width; ++x) {
          const uint32_t p = U16(row + 2 * x);
          // With 5-5-5 and p = 0x7FFF, every channel reads 0xF8: blue is 0x1F << 3, green 0x3E0 >>
          // 2 and red 0x7C00 >> 7.
          rgb[x] = TRGB{uint8_t(Shift(p & masks[2], 8 - b)), uint8_t(Shift(p & masks[1], -(g + b - 8))),
                        uint8_t(Shift(p & masks[0], -(r + g + b - 8)))};
        }
      });
      break;
    }
    case TLayout::Bits24:
      // 24-bit rows already hold blue, green, red bytes, so each copies width * 3 bytes and leaves
      // the padding behind.
      DecodeRows(h, pixels, target,
                 [&](const uint8_t* row, uint8_t* out) { std::memcpy(out, row, size_t(width) * 3); });
      break;
    case TLayout::Bits32:
      // The fourth byte, and bit-field masks, are not read.
      DecodeRows(h, pixels, target, [&](const uint8_t* row, uint8_t* out) {
        auto* rgb = reinterpret_cast<TRGB*>(out);
        for (int x = 0; x < width; ++x) rgb[x] = TRGB{row[4 * x], row[4 * x + 1], row[4 * x + 2]};
      });
      break;
    case TLayout::Undecoded:
      break;
  }
  // On success the header's bit count is returned, as the frame and undecoded paths also do.
  return h.bitCount;
}

int _CopyDIB2Bitmap(uintptr_t dib, TBitmap* target, const void* bits, bool dibIsPointer, uint64_t dibSize,
                    uint64_t bitsSize) {
  TIEBitmap wrapper;
  wrapper.EncapsulateTBitmap(target);
  return _CopyDIB2BitmapEx(dib, &wrapper, bits, dibIsPointer, dibSize, bitsSize);
}

namespace {

// A header with its colour table (or masks) in one piece, rebuilt from the
// checked block: the drawing never reads past what was checked.
struct TDrawableDib {
  std::vector<uint8_t> info;
  // Points into the block or into the caller's pixel block, so the TDibBlock must outlive the
  // drawing.
  const uint8_t* bits = nullptr;
  bool mono = false;
};

bool PrepareDrawing(const TDibBlock& block, const void* bits, uint64_t bitsSize, THeader& h, TDrawableDib& dib) {
  if (!ReadHeader(block, h)) return false;
  const uint16_t n = h.bitCount;
  const bool fields = h.compression == BI_BITFIELDS;
  // Only the standard bit counts are drawn, with BI_RGB or with bit fields at 16 and 32 bits.
  // Anything else returns false.
  if (n != 1 && n != 4 && n != 8 && n != 16 && n != 24 && n != 32) return false;
  if (!(h.compression == BI_RGB || (fields && (n == 16 || n == 32)))) return false;
  uint64_t tableEnd = kHeaderSize, entries = 0;
  if (n <= 8) {
    entries = TableEntries(h);
    tableEnd += entries * 4;
  } else if (fields) {
    // The pixels follow the masks, for 16 bits as for 32.
    tableEnd = kMasksEnd;
  }
  TPixels pixels;
  if (tableEnd > block.size_ || !PixelsOf(block, tableEnd, bits, bitsSize, pixels)) return false;
  if (pixels.size / h.rowLen < uint64_t(h.rows)) return false;
  // Keeps at most 2^n entries, capped at 256. For example, a 4-bit DIB with clrUsed 300 keeps 16.
  // Above 8 bits, entries is 0, so none are kept.
  const uint64_t kept = std::min<uint64_t>(entries, 1u << std::min<int>(n, 8));
  dib.info.assign(block.data_, block.data_ + (fields ? kMasksEnd : kHeaderSize));
  dib.info.insert(dib.info.end(), block.data_ + kHeaderSize, block.data_ + kHeaderSize + kept * 4);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.info.data());
  // biSize and biClrUsed are rewritten to match what was copied, so DrawDib sees a 40-byte header
  // followed by exactly kept entries.
  header->biSize = uint32_t(kHeaderSize);
  header->biClrUsed = uint32_t(kept);
  dib.bits = pixels.data;
  dib.mono = n == 1;
  return true;
}

void DrawInto(TBitmap* target, const THeader& h, const TDrawableDib& dib) {
  target->SetSize(1, 1);
  target->SetPixelFormat(dib.mono ? pf1bit : pf24bit);
  target->SetSize(h.width, int(h.rows));
  HDRAWDIB context = IEDrawDibOpen();
  // Source and destination are both width x rows, so DrawDib copies one to one without scaling.
  IEDrawDibDraw(context, target->GetCanvas()->GetHandle(), 0, 0, h.width, int(h.rows),
                reinterpret_cast<const BITMAPINFOHEADER*>(dib.info.data()), dib.bits, 0, 0, h.width, int(h.rows), 0);
  // A DrawDib context is opened and closed on every call.
  IEDrawDibClose(context);
}

}  // namespace

int _IECopyDIB2Bitmap2(uintptr_t dib, TBitmap* target, const void* bits, bool dibIsPointer, uint64_t dibSize,
                       uint64_t bitsSize) {
  TDibBlock block(dib, dibIsPointer, dibSize);
  THeader h;
  TDrawableDib drawable;
  if (!target || !ReadHeader(block, h)) return 0;
  // A layout that cannot be drawn still returns the bit count and leaves target untouched; only
  // unreadable input gives 0.
  if (!PrepareDrawing(block, bits, bitsSize, h, drawable)) return h.bitCount;
  DrawInto(target, h, drawable);
  return h.bitCount;
}

int _IECopyDIB2Bitmap2Ex(uintptr_t dib, TIEDibbitmap* target, const void* bits, bool dibIsPointer, uint64_t dibSize,
                         uint64_t bitsSize) {
  if (!target) return 0;
  // Drawn into a platform bitmap first: a new one is 0 x 0 until drawn on.
  TBitmap drawn;
  const int bitCount = _IECopyDIB2Bitmap2(dib, &drawn, bits, dibIsPointer, dibSize, bitsSize);
  // If nothing was drawn, the target is left as it was.
  if (drawn.GetEmpty()) return bitCount;
  target->AllocateBits(drawn.GetWidth(), drawn.GetHeight(), drawn.GetPixelFormat() == pf1bit ? 1 : 24);
  if (!target->Bits) return bitCount;
  // Each row copies the shorter of the two row lengths, so differing padding between the two
  // bitmaps is not overrun.
  const size_t bytes = size_t(std::min<int64_t>(target->RowLen, drawn.BytesPerLine()));
  for (int y = 0; y < target->Height; ++y) std::memcpy(target->GetScanLine(y), drawn.ScanLine(y), bytes);
  return bitCount;
}
