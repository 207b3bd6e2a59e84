/*
 * Converts 8-bit sRGB pixels to TIFF CIELab samples and back. sRGB is made linear through a
 * 256-entry table, a matrix turns it into XYZ relative to D50, and the Lab formulas follow. The
 * inverse runs these steps backwards and clamps the result to bytes.
 */
#include "imaging/io/tiffcielab.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The D50 white and the sRGB primaries adapted to it.
constexpr double kWhiteX = 0.96422, kWhiteY = 1.0, kWhiteZ = 0.82521;
// Linear sRGB to XYZ with the D50 white; kToRGB is its inverse.
constexpr double kToXYZ[3][3] = {{0.4360747, 0.3850649, 0.1430804},
                                 {0.2225045, 0.7168786, 0.0606169},
                                 {0.0139322, 0.0971045, 0.7141733}};
constexpr double kToRGB[3][3] = {{3.1338561, -1.6168667, -0.4906146},
                                 {-0.9787684, 1.9161415, 0.0334540},
                                 {0.0719453, -0.2289914, 1.4052427}};
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

// Built once, on first use; each byte's linear value is computed only there.
const std::array<double, 256>& LinearTable() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      t[size_t(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return table;
}

uint8_t EncodedByte(double linear) {
  linear = std::clamp(linear, 0.0, 1.0);
  const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(c * 255));
}

double LabF(double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16) / 116; }

double LabFInverse(double f) {
  const double cube = f * f * f;
  return cube > kEpsilon ? cube : (116 * f - 16) / kKappa;
}

// Rounds, clamps to -128..127 and keeps the two's-complement byte, so -5 is stored as 251.
uint8_t SignedSample(double v) {
  return static_cast<uint8_t>(static_cast<int8_t>(std::clamp(std::lround(v), -128L, 127L)));
}

}  // namespace

void TIFFRGBToCIELab(const TRGB& rgb, uint8_t lab[3]) {
  const auto& linear = LinearTable();
  const double c[3] = {linear[rgb.r], linear[rgb.g], linear[rgb.b]};
  double xyz[3];
  for (int i = 0; i < 3; ++i) xyz[i] = kToXYZ[i][0] * c[0] + kToXYZ[i][1] * c[1] + kToXYZ[i][2] * c[2];
  const double fx = LabF(xyz[0] / kWhiteX), fy = LabF(xyz[1] / kWhiteY), fz = LabF(xyz[2] / kWhiteZ);
  const double l = 116 * fy - 16;
  // L* is scaled from 0..100 to 0..255: an L* of 50 gives 127.5, which rounds to 128.
  lab[0] = static_cast<uint8_t>(std::clamp(std::lround(l * 255 / 100), 0L, 255L));
  lab[1] = SignedSample(500 * (fx - fy));
  lab[2] = SignedSample(200 * (fy - fz));
}

TRGB TIFFCIELabToRGB(const uint8_t lab[3]) {
  const double l = lab[0] * 100.0 / 255;
  const double a = static_cast<int8_t>(lab[1]), b = static_cast<int8_t>(lab[2]);
  const double fy = (l + 16) / 116;
  const double fx = fy + a / 500, fz = fy - b / 200;
  // Below the knee, lightness maps to Y linearly.
  const double y = l > kKappa * kEpsilon ? fy * fy * fy : l / kKappa;
  const double xyz[3] = {LabFInverse(fx) * kWhiteX, y * kWhiteY, LabFInverse(fz) * kWhiteZ};
  uint8_t out[3];
  for (int i = 0; i < 3; ++i)
    out[i] = EncodedByte(kToRGB[i][0] * xyz[0] + kToRGB[i][1] * xyz[1] + kToRGB[i][2] * xyz[2]);
  // out holds red, green, blue; TRGB takes them in blue, green, red order.
  return TRGB{out[2], out[1], out[0]};
}
