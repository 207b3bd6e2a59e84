/*
 * Builds, shows, edits and inverts a centred two-dimensional Fourier transform. BuildFT pads the
 * picture to a power-of-two square and checks memory. Build then fills each plane with normalised,
 * sign-alternated samples, and Transform runs a 1-D FFT over every row and then every column.
 * GetFTImage draws the log magnitude, and BuildBitmap inverts a copy of each plane back to the
 * source size. ClearZone, HiPass and LoPass zero elements in place. All of them share side_, the
 * offsets and the planes, so display and inversion depend on an earlier BuildFT.
 */
#include "imaging/proc/ieftimage.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <new>
#include <numbers>
#include <string>

#include "platform/graphics/graphics.h"
#include "platform/runtime/kernel.h"
#include "platform/runtime/sysutils.h"

namespace {

using Complex = std::complex<double>;

// In place, kernel exp(sign 2 pi i n k / N), scaled by 1 / sqrt(N).
void Fft(std::vector<Complex>& a, int sign) {
  // Iterative radix-2 transform, so n must be a power of two, as side_ is.
  const size_t n = a.size();
  // Bit-reversal reordering: for n = 8, index 1 (001) swaps with 4 (100) and 3 (011) with 6 (110).
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Butterflies merge transforms of length len / 2 into length len, with the twiddle w stepping by
  // exp(sign 2 pi i / len).
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = sign * 2 * std::numbers::pi / double(len);
    const Complex step(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      Complex w(1);
      for (size_t k = 0; k < len / 2; ++k) {
        const Complex u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
  // Each 1-D pass scales by 1 / sqrt(n), so row plus column passes give 1 / N per direction. A
  // forward then inverse round trip returns the input with no further scaling.
  const double scale = 1 / std::sqrt(double(n));
  for (Complex& c : a) c *= scale;
}

// Bytes of one plane of side N: N rows of N real and N imaginary floats.
uint64_t PlaneBytes(int64_t N) { return uint64_t(N) * uint64_t(N) * 2 * sizeof(float); }

std::string NoMemoryMessage(int W, int H, uint64_t need, uint64_t available) {
  // Rounds up to whole megabytes: 1 byte shows as 1 MB, exactly 2^20 bytes as 1.
  auto mb = [](uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20); };
  return "Not enough memory for the Fourier filter: a picture of " + std::to_string(W) + " x " +
         std::to_string(H) + " pixels needs " + mb(need) + " MB, " + mb(available) + " MB are free.";
}

// Channel c of a pixel: 0 red, 1 green, 2 blue, 3 gray.
uint8_t Channel(const uint8_t* bgr, int c) {
  // Gray weighs red, green and blue at 21, 71 and 8 percent, truncated; white stays 255.
  if (c == 3) return uint8_t((bgr[2] * 21 + bgr[1] * 71 + bgr[0] * 8) / 100);
  // Pixel bytes are blue, green, red, so red (c 0) is byte 2.
  return bgr[2 - c];
}

}  // namespace

// Only planes that hold data are returned, in red, green, blue, gray order.
std::vector<TIEFtImage::TPlane*> TIEFtImage::Planes() {
  std::vector<TPlane*> planes;
  for (TPlane* p : {&red_, &green_, &blue_, &gray_})
    if (!p->empty()) planes.push_back(p);
  return planes;
}

std::vector<const TIEFtImage::TPlane*> TIEFtImage::Planes() const {
  std::vector<const TPlane*> planes;
  for (const TPlane* p : {&red_, &green_, &blue_, &gray_})
    if (!p->empty()) planes.push_back(p);
  return planes;
}

void TIEFtImage::FreeAll() {
  // Swapping with an empty vector releases the storage, which clear would keep.
  for (TPlane* p : {&red_, &green_, &blue_, &gray_}) TPlane().swap(*p);
}

void TIEFtImage::Transform(TPlane& plane, int sign, int pass, int passes) const {
  const size_t N = size_t(side_);
  std::vector<Complex> line(N);
  for (size_t y = 0; y < N; ++y) {
    float* row = plane.data() + y * 2 * N;
    for (size_t x = 0; x < N; ++x) line[x] = Complex(row[x], row[N + x]);
    Fft(line, sign);
    for (size_t x = 0; x < N; ++x) {
      row[x] = float(line[x].real());
      row[N + x] = float(line[x].imag());
    }
  }
  // Only the column pass reports progress. Pass k covers k * 100 / passes up to the next share:
  // with 3 passes and N 256, pass 0 ends at trunc(255 * 100 / 768) = 33.
  const double step = 100.0 / (double(passes) * double(N));
  for (size_t x = 0; x < N; ++x) {
    for (size_t y = 0; y < N; ++y) line[y] = Complex(plane[y * 2 * N + x], plane[y * 2 * N + N + x]);
    Fft(line, sign);
    for (size_t y = 0; y < N; ++y) {
      plane[y * 2 * N + x] = float(line[y].real());
      plane[y * 2 * N + N + x] = float(line[y].imag());
    }
    if (OnProgress) OnProgress(nullptr, int(std::trunc(double(x) * step + pass * double(N) * step)));
  }
}

void TIEFtImage::CheckMemoryFor(int W, int H, int64_t side, int planes) {
  // Past this side a single plane holds petabytes; the product would
  // overflow long before.
  constexpr int64_t kSideNoMemoryHolds = int64_t(1) << 24;
  const uint64_t available = GetAvailablePhysicalMemory();
  // The transform keeps its planes; the way back copies one more.
  const uint64_t need = uint64_t(planes + 1) * PlaneBytes(std::min(side, kSideNoMemoryHolds));
  // Available 0 skips the memory comparison, but a side over 2^24 always throws.
  if (side > kSideNoMemoryHolds || (available != 0 && need > available))
    throw Exception(NoMemoryMessage(W, H, need, available));
}

void TIEFtImage::BuildFT(TBitmap* bitmap, TIEFtImageType type) {
  // A null or non-pf24bit bitmap returns with the image unchanged.
  if (!bitmap || bitmap->GetPixelFormat() != pf24bit) return;
  const int W = bitmap->GetWidth(), H = bitmap->GetHeight();
  if (W <= 0 || H <= 0) throw Exception("The picture is empty: there is nothing to transform.");
  // Smallest power of two covering the larger side: 640 x 480 gives 1024.
  int64_t side = 1;
  while (side < std::max(W, H)) side *= 2;
  // Any type but ieitRGB counts as one plane here. Build fills planes only for ieitRGB and
  // ieitGrayscale.
  const int planes = type == ieitRGB ? 3 : 1;
  CheckMemoryFor(W, H, side, planes);
  const int N = int(side);
  // Freeing comes after the memory check, so a failed check keeps the old image. A bad_alloc
  // during Build leaves it empty with type ieitUnknown.
  FreeAll();
  try {
    Build(bitmap, type, N);
  } catch (const std::bad_alloc&) {
    FreeAll();
    side_ = 0;
    type_ = ieitUnknown;
    throw Exception(NoMemoryMessage(W, H, uint64_t(planes + 1) * PlaneBytes(N), GetAvailablePhysicalMemory()));
  }
}

void TIEFtImage::Build(TBitmap* bitmap, TIEFtImageType type, int N) {
  const int W = bitmap->GetWidth(), H = bitmap->GetHeight();
  type_ = type;
  side_ = N;
  sourceWidth_ = W;
  sourceHeight_ = H;
  // Centres the picture in the square: 640 in 1024 gives 192; an odd difference rounds down.
  offsetX_ = (N - W) / 2;
  offsetY_ = (N - H) / 2;
  std::vector<int> channels;
  if (type == ieitRGB) channels = {0, 1, 2};
  if (type == ieitGrayscale) channels = {3};
  TPlane* targets[] = {&red_, &green_, &blue_, &gray_};
  int pass = 0;
  for (int c : channels) {
    TPlane& plane = *targets[c];
    // The plane starts at zero, so the padding around the picture is black.
    plane.assign(size_t(N) * 2 * size_t(N), 0.0f);
    // Starting at 1 keeps an all-black channel from dividing by zero; samples end up in 0..1.
    int largest = 1;
    for (int y = 0; y < H; ++y) {
      const uint8_t* row = bitmap->ScanLine(y);
      for (int x = 0; x < W; ++x) largest = std::max<int>(largest, Channel(row + size_t(x) * 3, c));
    }
    for (int y = 0; y < H; ++y) {
      const uint8_t* row = bitmap->ScanLine(y);
      const int py = y + offsetY_;
      for (int x = 0; x < W; ++x) {
        const int px = x + offsetX_;
        // The alternating sign centres the spectrum.
        const float v = float(Channel(row + size_t(x) * 3, c)) / float(largest);
        plane[size_t(py) * 2 * size_t(N) + size_t(px)] = (px + py) % 2 ? -v : v;
      }
    }
    // Forward transform (sign -1); pass numbers the planes for progress.
    Transform(plane, -1, pass++, int(channels.size()));
  }
}

void TIEFtImage::GetFTImage(TBitmap* bitmap) const {
  if (!bitmap) return;
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(side_, side_);
  const size_t N = size_t(side_);
  const TPlane* planes[] = {&red_, &green_, &blue_, &gray_};
  for (int c = 0; c < 4; ++c) {
    const TPlane& plane = *planes[c];
    if (plane.empty()) continue;
    std::vector<float> values(N * N);
    float largest = -1e20f, smallest = 1e20f;
    for (size_t y = 0; y < N; ++y)
      for (size_t x = 0; x < N; ++x) {
        const float re = plane[y * 2 * N + x], im = plane[y * 2 * N + N + x];
        const float m = std::sqrt(re * re + im * im);
        // Half the log of the magnitude; a zero magnitude shows as 0.
        const float v = m > 0 ? std::log(std::sqrt(m)) : 0.0f;
        values[y * N + x] = v;
        largest = std::max(largest, v);
        smallest = std::min(smallest, v);
      }
    // A minimum within 0.00001 of zero is taken as exactly zero.
    if (smallest > -0.00001f && smallest < 0.00001f) smallest = 0;
    // Stretches [smallest, largest] onto 0..255; a flat plane gets scale 0 and shows black. For
    // example, smallest 0 and largest 5.1 give scale 50, so v 2.55 becomes 127.
    const float scale = largest != smallest ? 255 / (largest - smallest) : 0;
    for (size_t y = 0; y < N; ++y) {
      uint8_t* row = bitmap->ScanLine(int(y));
      for (size_t x = 0; x < N; ++x) {
        const uint8_t b = uint8_t(std::clamp(int(std::trunc((values[y * N + x] - smallest) * scale)), 0, 255));
        // The gray plane fills all three bytes; a colour plane writes only its own byte, red at
        // offset 2.
        if (c == 3)
          row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = b;
        else
          row[x * 3 + size_t(2 - c)] = b;
      }
    }
  }
  bitmap->Changed();
}

void TIEFtImage::BuildBitmap(TBitmap* bitmap) const {
  if (!bitmap) return;
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(sourceWidth_, sourceHeight_);
  const size_t N = size_t(side_);
  const TPlane* planes[] = {&red_, &green_, &blue_, &gray_};
  // Progress spans all planes: 3 passes for RGB, otherwise 1.
  const int passes = type_ == ieitRGB ? 3 : 1;
  int pass = 0;
  for (int c = 0; c < 4; ++c) {
    if (planes[c]->empty()) continue;
    // The inverse runs on a copy, so the spectrum stays editable and can be inverted again. That
    // copy is the extra plane the memory check allows for.
    TPlane plane = *planes[c];
    Transform(plane, +1, pass++, passes);
    float largest = -1e20f, smallest = 1e20f;
    for (size_t y = 0; y < N; ++y)
      for (size_t x = 0; x < N; ++x) {
        float& re = plane[y * 2 * N + x];
        // The sign Build put on each sample comes back as the sign of the real part, and the
        // absolute value drops it. The imaginary part is ignored.
        re = std::abs(re);
        largest = std::max(largest, re);
        smallest = std::min(smallest, re);
      }
    // Each plane is stretched on its own, over the whole square including the padding.
    const float scale = largest != smallest ? 255 / (largest - smallest) : 0;
    for (int y = 0; y < sourceHeight_; ++y) {
      uint8_t* row = bitmap->ScanLine(y);
      const size_t py = size_t(y + offsetY_);
      for (int x = 0; x < sourceWidth_; ++x) {
        // Only the source-sized window at the offsets is read back.
        const float v = (plane[py * 2 * N + size_t(x + offsetX_)] - smallest) * scale;
        const uint8_t b = uint8_t(std::clamp(int(std::trunc(v)), 0, 255));
        if (c == 3)
          row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = b;
        else
          row[x * 3 + 2 - c] = b;
      }
    }
  }
  bitmap->Changed();
}

TIEFtElementRefs TIEFtImage::GetComplexImage(int x, int y) {
  TIEFtElementRefs refs;
  // Outside the square every pointer stays nullptr. The pointers stay valid until the planes are
  // reallocated or freed by BuildFT or FreeAll.
  if (x < 0 || y < 0 || x >= side_ || y >= side_) return refs;
  const size_t N = size_t(side_), at = size_t(y) * 2 * N + size_t(x);
  auto element = [&](TPlane& plane, float*& re, float*& im) {
    if (plane.empty()) return;
    re = &plane[at];
    im = &plane[at + N];
  };
  element(red_, refs.RedReal, refs.RedImag);
  element(blue_, refs.BlueReal, refs.BlueImag);
  element(green_, refs.GreenReal, refs.GreenImag);
  element(gray_, refs.GrayReal, refs.GrayImag);
  return refs;
}

// The rectangle is inclusive and clipped to the square; a reversed rectangle zeroes nothing.
void TIEFtImage::ClearZone(int x1, int y1, int x2, int y2) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, side_ - 1);
  y2 = std::min(y2, side_ - 1);
  const size_t N = size_t(side_);
  for (TPlane* plane : Planes())
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) {
        (*plane)[size_t(y) * 2 * N + size_t(x)] = 0;
        (*plane)[size_t(y) * 2 * N + N + size_t(x)] = 0;
      }
}

void TIEFtImage::HiPass(int radius) {
  // The same centre Build gave the zero frequency. Distances are truncated: (c + 3, c + 4) lies at
  // 5, so HiPass(5) clears it. Each element is zeroed through ClearZone across all planes.
  const int c = side_ / 2;
  for (int y = 0; y < side_; ++y)
    for (int x = 0; x < side_; ++x)
      if (int(std::trunc(std::hypot(x - c, y - c))) <= radius) ClearZone(x, y, x, y);
}

// A negative radius makes LoPass clear every element, since no truncated distance is below 0.
void TIEFtImage::LoPass(int radius) {
  const int c = side_ / 2;
  for (int y = 0; y < side_; ++y)
    for (int x = 0; x < side_; ++x)
      if (int(std::trunc(std::hypot(x - c, y - c))) > radius) ClearZone(x, y, x, y);
}
