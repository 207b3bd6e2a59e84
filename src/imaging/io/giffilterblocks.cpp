// GIF blocks shared by the reader, the writer and the frame operations.
#include "imaging/io/giffilterblocks.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>
#include <unordered_map>

#include "imaging/core/iebitmap.h"
#include "imaging/core/iestreams.h"
#include "imaging/core/neurquant.h"
#include "imaging/io/iebyteorder.h"
#include "imaging/io/iecodecutils.h"
#include "imaging/io/iewritedepth.h"
#include "imaging/io/ioparams.h"
#include "imaging/proc/iecolordepth.h"
#include "platform/runtime/sysutils.h"

// Reads exactly one byte. False when the stream has ended, so callers can treat a short file like
// a missing block.
bool GifReadByte(TStream* stream, uint8_t& byte) { return IEReadExact(stream, &byte, 1); }

// Only the three signature bytes are checked; the version and screen fields are taken as they are.
bool ReadGifScreen(TStream* stream, TGifScreen& screen) {
  if (!IEReadExact(stream, screen.Header.data(), 3) || screen.Header[0] != 'G' ||
      screen.Header[1] != 'I' || screen.Header[2] != 'F')
    return false;
  // The other ten bytes are the version and the logical screen, making the 13 header bytes that
  // the screen accessors read.
  if (!IEReadExact(stream, screen.Header.data() + 3, 10)) return false;
  if (!screen.HasGlobalTable()) return true;
  // The table holds 2^(bits+1) entries of three bytes: with TableSizeBits 7 that is 3 << 8 = 768
  // bytes.
  screen.GlobalTable.resize(size_t{3} << (screen.TableSizeBits() + 1));
  return IEReadExact(stream, screen.GlobalTable.data(),
                     static_cast<int64_t>(screen.GlobalTable.size()));
}

// A table shorter than 256 entries leaves the remaining entries black. Bytes past 256 entries, or
// a trailing partial entry, are ignored.
TGifPalette GifPaletteFromTable(const uint8_t* table, int64_t bytes) {
  TGifPalette palette{};
  const int64_t entries = std::min<int64_t>(bytes / 3, 256);
  for (int64_t i = 0; i < entries; ++i)
    palette[i] = TRGB{table[i * 3 + 2], table[i * 3 + 1], table[i * 3]};
  return palette;
}

// Skips data sub-blocks up to the zero-length terminator. False on a short stream.
bool GifSkipSubBlocks(TStream* stream) {
  const int64_t size = stream->GetSize();
  for (;;) {
    uint8_t length = 0;
    if (!GifReadByte(stream, length)) return false;
    if (length == 0) return true;
    // A length that runs past the end leaves the stream at its end, so every later read fails
    // instead of reading beyond the data.
    const int64_t next = stream->GetPosition() + length;
    if (next > size) {
      stream->SetPosition(size);
      return false;
    }
    stream->SetPosition(next);
  }
}

namespace {

// Appends data sub-blocks and their terminator.
bool AppendSubBlocks(TStream* stream, std::vector<uint8_t>& bytes) {
  for (;;) {
    uint8_t length = 0;
    if (!GifReadByte(stream, length)) return false;
    bytes.push_back(length);
    if (length == 0) return true;
    const size_t at = bytes.size();
    bytes.resize(at + length);
    const int64_t got = stream->Read(bytes.data() + at, length);
    if (got < length) {
      // On a short read only the bytes actually got stay in the vector, so a cut block is kept as
      // far as it was read.
      bytes.resize(at + static_cast<size_t>(std::max<int64_t>(got, 0)));
      return false;
    }
  }
}

// On failure the vector is shrunk back, so it never holds a partly read field.
bool AppendExact(TStream* stream, std::vector<uint8_t>& bytes, size_t count) {
  const size_t at = bytes.size();
  bytes.resize(at + count);
  if (IEReadExact(stream, bytes.data() + at, static_cast<int64_t>(count))) return true;
  bytes.resize(at);
  return false;
}

}  // namespace

// The bytes begin with the introducer and the label, so the vector is the whole block as it stands
// in the file and can be written back unchanged. A truncated block leaves what was read.
bool GifReadExtensionBytes(TStream* stream, uint8_t label, std::vector<uint8_t>& bytes) {
  bytes = {kGifExtension, label};
  return AppendSubBlocks(stream, bytes);
}

bool GifReadFrameBytes(TStream* stream, std::vector<uint8_t>& bytes) {
  bytes = {kGifDescriptor};
  if (!AppendExact(stream, bytes, kGifDescriptorSize)) return false;
  // bytes[0] is the separator and the descriptor's packed field is its ninth byte (after left,
  // top, width and height), so it sits at index 9.
  const uint8_t packed = bytes[9];
  // Bit 7 means a local table follows. Its size comes from the low three bits: for example 7 gives
  // 3 << 8 = 768 bytes.
  if ((packed & 0x80) && !AppendExact(stream, bytes, size_t{3} << ((packed & 7) + 1))) return false;
  if (!AppendExact(stream, bytes, 1)) return false;  // code size
  return AppendSubBlocks(stream, bytes);
}

// Calls the progress callback, when one is set, and then returns whether the operation has been
// aborted. Callers stop on true.
bool GifReport(TProgressRec& progress, int percent) {
  if (progress.OnProgress) progress.OnProgress(progress.Sender, percent);
  return IEAborted(progress);
}

// Preparing a frame -------------------------------------------------------------------

int GifWriteBits(const TIOParamsVals& params, const TIEBitmap* bitmap) {
  // When the depth comes from the read picture, only a 1-bit grey bitmap keeps 1 bit. Any explicit
  // value outside 1..8 also falls back to 8.
  if (IEDepthInheritedFromRead(params)) return bitmap->PixelFormat == ie1g ? 1 : 8;
  if (params.BitsPerSample < 1 || params.BitsPerSample > 8) return 8;
  return params.BitsPerSample;
}

namespace {

// Index of the palette entry nearest to the colour (sum of the channel
// differences); the first of equally near entries wins.
uint8_t NearestEntry(const TGifPalette& palette, int count, const TRGB& colour) {
  // 1000 exceeds the largest possible distance (3 × 255 = 765), so entry 0 always sets the first
  // best. For example, (10,10,10) against black and white gives 30 and 735, so entry 0 wins.
  int best = 0;
  int bestDistance = 1000;
  for (int i = 0; i < count; ++i) {
    const int d = std::abs(palette[i].r - colour.r) + std::abs(palette[i].g - colour.g) +
                  std::abs(palette[i].b - colour.b);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

// Converts a copy held in memory, so the caller's bitmap keeps its pixel format.
std::unique_ptr<TIEBitmap> ConvertedCopy(TIEBitmap* bitmap, TIEPixelFormat format) {
  auto copy = std::make_unique<TIEBitmap>();
  copy->Location = ieMemory;
  copy->Assign(bitmap);
  copy->SetPixelFormat(format);
  return copy;
}

// Expands the most-significant-bit-first packed rows to one index byte per pixel. For example, x =
// 10 reads byte 1, bit 7 - 2 = 5.
void UnpackBits(TIEBitmap* source, TGifFrameCode& frame) {
  const int64_t width = frame.Width;
  for (int32_t y = 0; y < frame.Height; ++y) {
    const uint8_t* row = source->GetScanLine(y);
    uint8_t* out = frame.Indices.data() + y * width;
    for (int64_t x = 0; x < width; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
}

void PrepareBlackWhite(TIEBitmap* bitmap, const TIOParamsVals& params, bool twoColoursOr8,
                       TGifFrameCode& frame) {
  static const TRGB kBlack{0, 0, 0};
  static const TRGB kWhite{255, 255, 255};
  std::unique_ptr<TIEBitmap> owned;
  TIEBitmap* source = bitmap;
  frame.Palette[0] = kBlack;
  frame.Palette[1] = kWhite;
  // A bitmap already in 1-bit format keeps the black and white palette set just above.
  if (bitmap->PixelFormat != ie1g) {
    TRGB colour0{};
    TRGB colour1{};
    // When the conversion yields a bitmap, its two chosen colours become the palette.
    owned.reset(_ConvertTo1bitEx(bitmap, colour0, colour1));
    if (owned) {
      frame.Palette[0] = colour0;
      frame.Palette[1] = colour1;
    } else if (twoColoursOr8) {
      // Re-preparing at 8 bits resets the size, palette and indices, so nothing done here is kept.
      return GifPrepareFrame(bitmap, params, 8, false, frame);
    } else {
      // Without the 8-bit fallback, a plain format conversion is used and the palette stays black
      // and white.
      owned = ConvertedCopy(bitmap, ie1g);
    }
    source = owned.get();
  }
  UnpackBits(source, frame);
  // The requested background and transparent colours are mapped to whichever of the two entries is
  // nearer.
  frame.Background = NearestEntry(frame.Palette, 2, params.GIF_Background);
  frame.Transparent = NearestEntry(frame.Palette, 2, params.GIF_TransparentColor);
}

// A picture with no more colours than the palette holds keeps them all:
// the palette is its colours in order of appearance. False when there are
// more.
bool IndexExactly(TIEBitmap* source, TGifFrameCode& frame) {
  // Stops with false once the distinct colours exceed 2^Bits. The palette and indices may then be
  // partly written; the caller overwrites them.
  const int colours = 1 << frame.Bits;
  std::unordered_map<uint32_t, uint8_t> index;
  const int64_t width = frame.Width;
  for (int32_t y = 0; y < frame.Height; ++y) {
    const auto* row = reinterpret_cast<const TRGB*>(source->GetScanLine(y));
    uint8_t* out = frame.Indices.data() + y * width;
    for (int64_t x = 0; x < width; ++x) {
      // The colour is packed into 24 bits so that equal colours share one key.
      const uint32_t key = row[x].b | (row[x].g << 8) | (row[x].r << 16);
      // The size is taken before the insert, so colours are numbered 0, 1, 2 and so on as they
      // first appear.
      auto [at, added] = index.try_emplace(key, static_cast<uint8_t>(index.size()));
      if (added) {
        // With 256 colours, the 257th would be numbered 256, which does not fit a byte. The check
        // returns before that index is stored.
        if (static_cast<int>(index.size()) > colours) return false;
        frame.Palette[at->second] = row[x];
      }
      out[x] = at->second;
    }
  }
  return true;
}

void PrepareQuantised(TIEBitmap* bitmap, const TIOParamsVals& params, TGifFrameCode& frame) {
  std::unique_ptr<TIEBitmap> copy;
  TIEBitmap* source = bitmap;
  // The exact indexing and the quantiser both read rows as TRGB, so other formats are first
  // converted to a 24-bit copy.
  if (bitmap->PixelFormat != ie24RGB) {
    copy = ConvertedCopy(bitmap, ie24RGB);
    source = copy.get();
  }
  const int colours = 1 << frame.Bits;
  if (IndexExactly(source, frame)) {
    frame.Background = NearestEntry(frame.Palette, colours, params.GIF_Background);
    frame.Transparent = NearestEntry(frame.Palette, colours, params.GIF_TransparentColor);
    return;
  }
  // Clears the entries written by the failed exact attempt before the quantiser fills the palette.
  frame.Palette.fill(TRGB{0, 0, 0});
  const TIEQuantizer quantizer(source, std::span<TRGB>(frame.Palette.data(), colours), colours);
  const int64_t width = frame.Width;
  for (int32_t y = 0; y < frame.Height; ++y) {
    const auto* row = reinterpret_cast<const TRGB*>(source->GetScanLine(y));
    uint8_t* out = frame.Indices.data() + y * width;
    for (int64_t x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(quantizer.GetRGBIndex(row[x]));
  }
  // Background and transparent colours take the quantiser's index for that colour, like every
  // pixel.
  frame.Background = static_cast<uint8_t>(quantizer.GetRGBIndex(params.GIF_Background));
  frame.Transparent = static_cast<uint8_t>(quantizer.GetRGBIndex(params.GIF_TransparentColor));
}

}  // namespace

// Resets every field of the frame first, so a frame object can be reused. The index buffer size is
// computed in 64 bits before it is allocated.
void GifPrepareFrame(TIEBitmap* bitmap, const TIOParamsVals& params, int bits, bool twoColoursOr8,
                     TGifFrameCode& frame) {
  frame.Bits = bits;
  frame.Width = bitmap->Width;
  frame.Height = bitmap->Height;
  frame.Palette.fill(TRGB{0, 0, 0});
  frame.Indices.assign(static_cast<size_t>(int64_t{frame.Width} * frame.Height), 0);
  if (bits == 1)
    PrepareBlackWhite(bitmap, params, twoColoursOr8, frame);
  else
    PrepareQuantised(bitmap, params, frame);
}

// Writing a frame ---------------------------------------------------------------------

void GifWriteTable(TStream* stream, const TGifFrameCode& frame, bool& abort) {
  // Writes 2^Bits entries as red, green, blue: for example Bits 8 gives 768 bytes. The header's or
  // descriptor's table size must come from the same Bits.
  const int entries = 1 << frame.Bits;
  std::vector<uint8_t> table(static_cast<size_t>(entries) * 3);
  for (int i = 0; i < entries; ++i) {
    table[i * 3] = frame.Palette[i].r;
    table[i * 3 + 1] = frame.Palette[i].g;
    table[i * 3 + 2] = frame.Palette[i].b;
  }
  SafeStreamWrite(stream, abort, table.data(), static_cast<int64_t>(table.size()));
}

bool GifWriteFrame(TStream* stream, const TGifFrameCode& frame, const TIOParamsVals& params,
                   bool localTable, bool& abort) {
  // Graphic control extension: introducer, label, block size 4, packed flags, 16-bit delay,
  // transparent index and a zero terminator (eight bytes).
  uint8_t control[8] = {kGifExtension, kGifGraphicControl, 4};
  // Disposal 2: the frame's area goes back to the background.
  control[3] = static_cast<uint8_t>((params.GIF_TransparentFlag ? 1 : 0) | 0x08);
  IEPutLE16(control + 4, static_cast<uint16_t>(params.GIF_DelayTime));
  control[6] = frame.Transparent;
  control[7] = 0;
  SafeStreamWrite(stream, abort, control, sizeof control);

  uint8_t descriptor[1 + kGifDescriptorSize] = {kGifDescriptor};
  IEPutLE16(descriptor + 1, static_cast<uint16_t>(params.GIF_Left));
  IEPutLE16(descriptor + 3, static_cast<uint16_t>(params.GIF_Top));
  IEPutLE16(descriptor + 5, static_cast<uint16_t>(frame.Width));
  IEPutLE16(descriptor + 7, static_cast<uint16_t>(frame.Height));
  uint8_t packed = params.GIF_Interlaced ? 0x40 : 0;
  // 0x80 marks a local table. Bits - 1 in the low bits declares 2^Bits entries, matching what
  // GifWriteTable writes.
  if (localTable) packed |= static_cast<uint8_t>(0x80 | (frame.Bits - 1));
  descriptor[9] = packed;
  SafeStreamWrite(stream, abort, descriptor, sizeof descriptor);
  if (localTable) GifWriteTable(stream, frame, abort);

  // A hook set in the parameters takes precedence over the default encoder. When neither is set,
  // the frame stops after its descriptor and the call fails.
  const TGIFLZWCompFunc encode = params.GIF_LZWCompress ? params.GIF_LZWCompress : DefGIF_LZWCOMPFUNC;
  if (!encode) {
    abort = true;
    return false;
  }
  try {
    encode(stream, frame.Height, frame.Width, params.GIF_Interlaced, frame.Indices.data(), frame.Bits);
  } catch (const EStreamError&) {
    abort = true;  // a short write, like every other write here
  }
  // Also returns true when the encoder threw; callers see that failure only through abort.
  return true;
}
