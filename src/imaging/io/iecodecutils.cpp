/*
 * Implements the shared codec helpers: reads that fail without raising, the bound that weighs a
 * picture's size against the data present, progress set-up, bitmap allocation with checked sizes,
 * and converted copies for writers. Failures come back as return values, so a reader can stop
 * cleanly on a short stream or a size it cannot allocate.
 */
#include "imaging/io/iecodecutils.h"

#include <cstring>
#include <exception>
#include <limits>

#include "imaging/proc/iecolordepth.h"

bool IEReadExact(TStream* stream, void* buffer, int64_t count) {
  // A negative count fails; a zero count succeeds without touching the stream.
  if (count <= 0) return count == 0;
  try {
    return stream->Read(buffer, count) == count;
  } catch (const std::exception&) {
    return false;
  }
}

int64_t IEStreamBytesLeft(TStream* stream) {
  // A position past the end gives 0 rather than a negative count.
  const int64_t left = stream->GetSize() - stream->GetPosition();
  return left > 0 ? left : 0;
}

bool IEDataCoversPicture(int64_t pictureBytes, int64_t neededBytes, int64_t availableBytes,
                         int64_t slack) {
  // Example: a 3 MB picture always passes; a 40 MB picture that needs 40 MB, with 10 MB present
  // and 1 MB of slack, does not.
  if (pictureBytes <= kIESmallPictureBytes) return true;
  return neededBytes <= availableBytes + slack;
}

void IEProgressStart(TProgressRec& progress, int64_t units) {
  progress.Counter = 0;
  // With zero units Percent stays 0 instead of dividing by zero.
  progress.Percent = units > 0 ? 100.0 / static_cast<double>(units) : 0;
}

bool IEAllocateBitmapUncleared(TIEBitmap* bitmap, int64_t width, int64_t height,
                               TIEPixelFormat format) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // Sizes beyond int32 are refused before the cast; the check after Allocate catches a bitmap that
  // did not get the requested size.
  if (width <= 0 || height <= 0 || width > kMax || height > kMax) return false;
  try {
    bitmap->Allocate(static_cast<int>(width), static_cast<int>(height), format);
  } catch (const EOutOfMemory&) {
    return false;
  }
  return bitmap->Width == width && bitmap->Height == height;
}

bool IEAllocateBitmap(TIEBitmap* bitmap, int64_t width, int64_t height, TIEPixelFormat format) {
  if (!IEAllocateBitmapUncleared(bitmap, width, height, format)) return false;
  // Clearing RowLen bytes per row zeroes the row padding as well.
  for (int y = 0; y < bitmap->Height; ++y) std::memset(bitmap->GetScanLine(y), 0, static_cast<size_t>(bitmap->RowLen));
  return true;
}

std::unique_ptr<TIEBitmap> IEConvertedCopy(TIEBitmap* bitmap, TIEPixelFormat format) {
  auto copy = std::make_unique<TIEBitmap>();
  copy->Location = ieMemory;
  copy->Assign(bitmap);
  copy->ConvertToPixelFormat(format);
  return copy;
}

std::unique_ptr<TIEBitmap> IETwoColourCopy(TIEBitmap* bitmap, TRGB& colour0, TRGB& colour1) {
  std::unique_ptr<TIEBitmap> copy(_ConvertTo1bitEx(bitmap, colour0, colour1));
  // When the two-colour conversion gives nothing, the picture is thresholded through an ie1g
  // conversion, and the colours are set to black and white to match.
  if (copy) return copy;
  colour0 = TRGB{0, 0, 0};
  colour1 = TRGB{255, 255, 255};
  return IEConvertedCopy(bitmap, ie1g);
}
