/*
 * Converts raw YUV video frames of several FourCC layouts into 24-bit RGB bitmaps.
 * IEVideoFrameRoutine picks a copy routine for a FourCC. Packed layouts go through ConvertPacked,
 * which uses a group decoder for each layout; planar layouts go through ConvertPlanar. Every
 * sample triple ends in YUV2RGB. IEVideoFrameSize uses the same row and plane formulas the
 * converters read by, so a caller can check a buffer's length before converting. The target
 * bitmap's width and height set the frame size, and topDown decides whether source row 0 lands on
 * the target's first or last row.
 */
#include "imaging/proc/ievideoframes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rounds, then clamps to 0..255, so -3.2 gives 0 and 255.6 rounds to 256 and gives 255.
uint8_t ClampByte(double v) {
  // Halves go to even, as the default rounding mode does.
  const double r = std::nearbyint(v);
  return r < 0 ? 0 : r > 255 ? 255 : uint8_t(r);
}

// Source row k goes to target row k, or counted from the bottom.
TRGB* TargetRow(TIEBaseBitmap* target, int k, bool topDown) {
  // Bottom-up frames fill the target from its last row: with height 480, source row 0 goes to row
  // 479.
  return reinterpret_cast<TRGB*>(target->GetScanLine(topDown ? k : target->GetHeight() - 1 - k));
}

// Packed layouts: a group of bytes gives a group of pixels. A partial group
// at the end of a row is read from a copy padded with neutral samples, so
// nothing past the row is read.
using TGroupDecoder = void (*)(const uint8_t* g, TRGB* out);

// A decoder reads exactly bytes input bytes and writes exactly pixels outputs. The largest layout
// here, Y41P at 8 pixels from 12 bytes, sets the sizes of the group and padded buffers in
// ConvertPacked.
struct TPackedLayout {
  int pixels;  // pixels a group gives
  int bytes;   // bytes a group takes
  TGroupDecoder decode;
};

// Rounds up to whole bytes, and rows follow each other with no padding between them. YUY2 at width
// 5 gives (20 + 1) / 2 = 10 bytes.
int64_t PackedRowBytes(const TPackedLayout& layout, int64_t width) {
  return (width * layout.bytes + layout.pixels - 1) / layout.pixels;
}

void ConvertPacked(const uint8_t* source, TIEBaseBitmap* target, bool topDown, const TPackedLayout& layout) {
  const int width = target->GetWidth(), height = target->GetHeight();
  const int64_t rowBytes = PackedRowBytes(layout, width);
  TRGB group[8];
  for (int k = 0; k < height; ++k) {
    // rowBytes is 64-bit, so the row offset is computed in 64 bits.
    const uint8_t* row = source + k * rowBytes;
    TRGB* out = TargetRow(target, k, topDown);
    int x = 0;
    int64_t at = 0;
    // Whole groups are decoded straight into the row.
    for (; x + layout.pixels <= width; x += layout.pixels, at += layout.bytes) layout.decode(row + at, out + x);
    // Only a partial last group remains here. It has rowBytes - at bytes, always fewer than a
    // group. With YUY2 at width 5, x = 4 and at = 8, so 2 bytes are copied and the V sample reads
    // the padding.
    if (x < width) {
      uint8_t padded[12];
      // 128 is the zero point of U and V, so missing chroma adds no colour.
      std::memset(padded, 128, sizeof padded);
      std::memcpy(padded, row + at, size_t(rowBytes - at));
      layout.decode(padded, group);
      // Only the width - x real pixels of the decoded group are kept.
      std::copy_n(group, width - x, out + x);
    }
  }
}

// Bytes Y0 U Y1 V; both pixels share one U and V.
void DecodeYUY2(const uint8_t* g, TRGB* out) {
  YUV2RGB(g[0], g[1], g[3], out[0]);
  YUV2RGB(g[2], g[1], g[3], out[1]);
}
// Bytes U Y0 V Y1.
void DecodeUYVY(const uint8_t* g, TRGB* out) {
  YUV2RGB(g[1], g[0], g[2], out[0]);
  YUV2RGB(g[3], g[0], g[2], out[1]);
}
// Bytes Y0 V Y1 U.
void DecodeYVYU(const uint8_t* g, TRGB* out) {
  YUV2RGB(g[0], g[3], g[1], out[0]);
  YUV2RGB(g[2], g[3], g[1], out[1]);
}
// Same byte order as YUY2, but each luma sample covers two neighbouring pixels, giving 4 pixels
// per 4 bytes.
void DecodeY211(const uint8_t* g, TRGB* out) {
  YUV2RGB(g[0], g[1], g[3], out[0]);
  out[1] = out[0];
  YUV2RGB(g[2], g[1], g[3], out[2]);
  out[3] = out[2];
}
// 12 bytes for 8 pixels: the first four pixels take chroma from bytes 0 and 2, the last four from
// bytes 4 and 6, and each pixel's luma comes from the byte kLuma names.
void DecodeY41P(const uint8_t* g, TRGB* out) {
  static constexpr int kLuma[8] = {1, 3, 5, 7, 8, 9, 10, 11};
  for (int i = 0; i < 8; ++i) YUV2RGB(g[kLuma[i]], i < 4 ? g[0] : g[4], i < 4 ? g[2] : g[6], out[i]);
}
// 6 bytes for 4 pixels that all share U at byte 0 and V at byte 3.
void DecodeIYU1(const uint8_t* g, TRGB* out) {
  static constexpr int kLuma[4] = {1, 2, 4, 5};
  for (int i = 0; i < 4; ++i) YUV2RGB(g[kLuma[i]], g[0], g[3], out[i]);
}
// Bytes U Y V, one pixel per group.
void DecodeIYU2(const uint8_t* g, TRGB* out) { YUV2RGB(g[1], g[0], g[2], out[0]); }
// 5-bit luma and 6-bit chroma fields, widened to 8 bits by repeating their
// top bits, so that full scale stays full scale.
void DecodeCLJR(const uint8_t* g, TRGB* out) {
  // The word is built byte by byte as little-endian, so the result does not depend on the host's
  // byte order.
  const uint32_t w = uint32_t(g[0]) | (uint32_t(g[1]) << 8) | (uint32_t(g[2]) << 16) | (uint32_t(g[3]) << 24);
  auto chroma = [](uint32_t c6) { return int((c6 << 2) | (c6 >> 4)); };
  // V sits in bits 0-5 and U in bits 6-11. Widening gives 63 -> 255 and 32 -> 130.
  const int v = chroma(w & 63), u = chroma((w >> 6) & 63);
  for (int i = 0; i < 4; ++i) {
    // Pixel i's luma sits at bit 12 + 5i, so pixel 3 uses bits 27-31. Widening 31 gives 248 | 7 =
    // 255.
    const uint32_t y5 = (w >> (12 + 5 * i)) & 31;
    YUV2RGB(int((y5 << 3) | (y5 >> 2)), u, v, out[i]);
  }
}

// Each entry gives pixels per group, bytes per group and the decoder.
constexpr TPackedLayout kYUY2{2, 4, DecodeYUY2}, kUYVY{2, 4, DecodeUYVY}, kYVYU{2, 4, DecodeYVYU},
    kY211{4, 4, DecodeY211}, kY41P{8, 12, DecodeY41P}, kIYU1{4, 6, DecodeIYU1}, kIYU2{1, 3, DecodeIYU2},
    kCLJR{4, 4, DecodeCLJR};

// Planar layouts: the Y plane, then two chroma planes of ceil(W / sub) x
// ceil(H / sub): an odd last column or row has chroma samples of its own,
// as the writers of these frames lay them out.
int64_t ChromaSpan(int64_t pixels, int sub) { return (pixels + sub - 1) / sub; }

// Example: 5 x 3 with sub 2 gives 15 + 2 x 3 x 2 = 27 bytes.
int64_t PlanarSize(int64_t width, int64_t height, int sub) {
  return width * height + 2 * ChromaSpan(width, sub) * ChromaSpan(height, sub);
}

// uFirst decides which of the two chroma planes after the Y plane is U.
void ConvertPlanar(const uint8_t* source, TIEBaseBitmap* target, bool topDown, int sub, bool uFirst) {
  const int width = target->GetWidth(), height = target->GetHeight();
  const int64_t cw = ChromaSpan(width, sub), ch = ChromaSpan(height, sub);
  const uint8_t* first = source + int64_t(width) * height;
  const uint8_t* second = first + cw * ch;
  const uint8_t* uPlane = uFirst ? first : second;
  const uint8_t* vPlane = uFirst ? second : first;
  for (int k = 0; k < height; ++k) {
    const uint8_t* luma = source + int64_t(k) * width;
    TRGB* out = TargetRow(target, k, topDown);
    // Each group of sub luma rows shares one chroma row. For k = 5 with sub 2, chroma row 2 starts
    // at 2 x cw.
    const int64_t chromaRow = int64_t(k / sub) * cw;
    for (int x = 0; x < width; ++x) {
      // Column x / sub: x = 4 with sub 2 reads chroma column 2.
      const int64_t at = chromaRow + x / sub;
      YUV2RGB(luma[x], uPlane[at], vPlane[at], out[x]);
    }
  }
}

// Several FourCCs share one layout. IEVideoFrameSize sizes frames from this table, so its cases
// must match the packed cases of IEVideoFrameRoutine.
const TPackedLayout* PackedLayoutOf(uint32_t fourcc) {
  switch (fourcc) {
    case IEFourCC('Y', 'U', 'Y', '2'):
    case IEFourCC('Y', 'U', 'N', 'V'):
      return &kYUY2;
    case IEFourCC('U', 'Y', 'V', 'Y'):
    case IEFourCC('U', 'Y', 'N', 'V'):
    case IEFourCC('c', 'y', 'u', 'v'):
      return &kUYVY;
    case IEFourCC('Y', 'V', 'Y', 'U'):
      return &kYVYU;
    case IEFourCC('Y', '2', '1', '1'):
      return &kY211;
    case IEFourCC('Y', '4', '1', 'P'):
      return &kY41P;
    case IEFourCC('I', 'Y', 'U', '1'):
      return &kIYU1;
    case IEFourCC('I', 'Y', 'U', '2'):
      return &kIYU2;
    case IEFourCC('C', 'L', 'J', 'R'):
      return &kCLJR;
    default:
      return nullptr;
  }
}

}  // namespace

// Treats Y as starting at 16 and U and V as centred on 128. Y = 16 with U = V = 128 gives black,
// and Y = 235 gives 1.164 x 219 = 254.9, which rounds to 255 on all three channels.
void YUV2RGB(int Y, int U, int V, TRGB& rgb) {
  const double y = 1.164 * (Y - 16);
  rgb.b = ClampByte(y + 2.018 * (U - 128));
  rgb.g = ClampByte(y - 0.813 * (V - 128) - 0.391 * (U - 128));
  rgb.r = ClampByte(y + 1.596 * (V - 128));
}

// I420 and IYUV put U before V with 2 x 2 subsampling. YV12 puts V first, and YVU9 puts V first
// with 4 x 4 subsampling.
void _CopyI420ToBitmap(const uint8_t* s, TIEBaseBitmap* t, bool topDown) { ConvertPlanar(s, t, topDown, 2, true); }
void _CopyYV12ToBitmap(const uint8_t* s, TIEBaseBitmap* t, bool topDown) { ConvertPlanar(s, t, topDown, 2, false); }
void _CopyYVU9ToBitmap(const uint8_t* s, TIEBaseBitmap* t, bool topDown) { ConvertPlanar(s, t, topDown, 4, false); }
void _CopyYUY2ToBitmap(const uint8_t* s, TIEBaseBitmap* t, bool topDown) { ConvertPacked(s, t, topDown, kYUY2); }
void _CopyUYVYToBitmap(const uint8_t* s, TIEBaseBitmap* t, bool topDown) { ConvertPacked(s, t, topDown, kUYVY); }
void _CopyYVYUToBitmap(const uint8_t* s, TIEBaseBitmap* t, bool topDown) { ConvertPacked(s, t, topDown, kYVYU); }
void _CopyY211ToBitmap(const uint8_t* s, TIEBaseBitmap* t, bool topDown) { ConvertPacked(s, t, topDown, kY211); }
void _CopyY41PToBitmap(const uint8_t* s, TIEBaseBitmap* t, bool topDown) { ConvertPacked(s, t, topDown, kY41P); }
void _CopyIYU1ToBitmap(const uint8_t* s, TIEBaseBitmap* t, bool topDown) { ConvertPacked(s, t, topDown, kIYU1); }
void _CopyIYU2ToBitmap(const uint8_t* s, TIEBaseBitmap* t, bool topDown) { ConvertPacked(s, t, topDown, kIYU2); }
void _CopyCLJRToBitmap(const uint8_t* s, TIEBaseBitmap* t, bool topDown) { ConvertPacked(s, t, topDown, kCLJR); }

// Returns nullptr for any FourCC not listed. Each listed FourCC also gets a nonzero size from
// IEVideoFrameSize.
TIEFrameRoutine IEVideoFrameRoutine(uint32_t fourcc) {
  switch (fourcc) {
    case IEFourCC('I', '4', '2', '0'):
    case IEFourCC('I', 'Y', 'U', 'V'):
      return _CopyI420ToBitmap;
    case IEFourCC('Y', 'V', '1', '2'):
      return _CopyYV12ToBitmap;
    case IEFourCC('Y', 'V', 'U', '9'):
      return _CopyYVU9ToBitmap;
    case IEFourCC('Y', 'U', 'Y', '2'):
    case IEFourCC('Y', 'U', 'N', 'V'):
      return _CopyYUY2ToBitmap;
    case IEFourCC('U', 'Y', 'V', 'Y'):
    case IEFourCC('U', 'Y', 'N', 'V'):
    case IEFourCC('c', 'y', 'u', 'v'):
      return _CopyUYVYToBitmap;
    case IEFourCC('Y', 'V', 'Y', 'U'):
      return _CopyYVYUToBitmap;
    case IEFourCC('Y', '2', '1', '1'):
      return _CopyY211ToBitmap;
    case IEFourCC('Y', '4', '1', 'P'):
      return _CopyY41PToBitmap;
    case IEFourCC('I', 'Y', 'U', '1'):
      return _CopyIYU1ToBitmap;
    case IEFourCC('I', 'Y', 'U', '2'):
      return _CopyIYU2ToBitmap;
    case IEFourCC('C', 'L', 'J', 'R'):
      return _CopyCLJRToBitmap;
    default:
      return nullptr;
  }
}

// 0 means unusable: either a size that is not positive or a FourCC with no routine. YUY2 at 640 x
// 480 gives 1280 x 480 = 614400 bytes.
uint64_t IEVideoFrameSize(uint32_t fourcc, int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return 0;
  if (const TPackedLayout* layout = PackedLayoutOf(fourcc)) return uint64_t(PackedRowBytes(*layout, width) * height);
  switch (fourcc) {
    case IEFourCC('I', '4', '2', '0'):
    case IEFourCC('I', 'Y', 'U', 'V'):
    case IEFourCC('Y', 'V', '1', '2'):
      return uint64_t(PlanarSize(width, height, 2));
    case IEFourCC('Y', 'V', 'U', '9'):
      return uint64_t(PlanarSize(width, height, 4));
    default:
      return 0;
  }
}
