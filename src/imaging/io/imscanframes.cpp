// The frames a scanner delivers, turned into strips the paste takes.
#include <cstdint>
#include <cstring>

#include "imaging/io/imscan.h"
#include "platform/devices/sane.h"

namespace {

int ChannelOf(TSaneFrameFormat format) {
  return format == sfRed ? 0 : format == sfGreen ? 1 : format == sfBlue ? 2 : -1;
}

int SamplesOf(TSaneFrameFormat format) { return format == sfRGB ? 3 : 1; }

// Bytes a row of the frame needs at least.
int64_t RowBytes(const TSaneFrame& f) {
  const int64_t samples = int64_t(f.PixelsPerLine) * SamplesOf(f.Format);
  // One-bit colour packs eight pixels of one colour a byte, the bytes of
  // red, green and blue taking turns.
  if (f.Depth == 1 && f.Format == sfRGB) return (int64_t(f.PixelsPerLine) + 7) / 8 * 3;
  return (samples * f.Depth + 7) / 8;
}

// Sample `i` (pixel i / samples, colour i % samples) of a row as 8 bits.
uint8_t Sample(const uint8_t* row, int64_t i, int depth, int samples) {
  if (depth == 8) return row[i];
  if (depth == 16) {
    uint16_t v;
    std::memcpy(&v, row + 2 * i, 2);
    return static_cast<uint8_t>(v >> 8);
  }
  // One bit: a set bit is full intensity.
  const int64_t pixel = i / samples, colour = i % samples;
  const int64_t byte = pixel / 8 * samples + colour;
  return (row[byte] >> (7 - pixel % 8)) & 1 ? 255 : 0;
}

}  // namespace

int IETW_FrameStripBits(const TSaneFrame& f, std::string& why) {
  if (f.Format == sfOther) {
    why = "扫描仪送来的图像格式无法转换";
    return 0;
  }
  if (f.Depth != 1 && f.Depth != 8 && f.Depth != 16) {
    why = "扫描仪送来的图像位深 " + std::to_string(f.Depth) + " 无法转换";
    return 0;
  }
  // A strip row holds a byte a sample; its length is a 32-bit count too.
  if (f.PixelsPerLine <= 0 || f.BytesPerLine <= 0 || RowBytes(f) > f.BytesPerLine ||
      int64_t(f.PixelsPerLine) * SamplesOf(f.Format) > INT32_MAX) {
    why = "扫描仪送来的图像行长度不对";
    return 0;
  }
  if (f.Format == sfGray && f.Depth == 1) return 1;
  return f.Format == sfRGB ? 24 : 8;
}

bool IETW_FrameToStrip(const TSaneFrame& f, const uint8_t* bytes, int32_t rows, int32_t top, TIETWStrip& strip) {
  std::string why;
  const int bits = IETW_FrameStripBits(f, why);
  if (!bits || rows <= 0 || top < 0) return false;
  strip = TIETWStrip();
  strip.Columns = f.PixelsPerLine;
  strip.Rows = rows;
  strip.YOffset = top;
  strip.Channel = ChannelOf(f.Format);
  if (bits == 1) {
    // One-bit grey goes through as it is.
    strip.BytesPerRow = f.BytesPerLine;
    strip.Bytes.assign(bytes, bytes + int64_t(rows) * f.BytesPerLine);
    return true;
  }
  const int samples = SamplesOf(f.Format);
  strip.BytesPerRow = static_cast<int32_t>(int64_t(f.PixelsPerLine) * samples);
  strip.Bytes.resize(static_cast<size_t>(rows) * static_cast<size_t>(strip.BytesPerRow));
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* src = bytes + int64_t(r) * f.BytesPerLine;
    uint8_t* dst = strip.Bytes.data() + int64_t(r) * strip.BytesPerRow;
    for (int64_t i = 0; i < strip.BytesPerRow; ++i) dst[i] = Sample(src, i, f.Depth, samples);
  }
  return true;
}
