/*
 * Saves and loads a TGraphFilter as a 43-byte file: a three-byte signature, then the nine kernel
 * values row by row and the divisor, each 32-bit little-endian. Saving builds the whole image in
 * memory and writes it in one call before Commit. Loading leaves the filter untouched when the
 * signature is missing or different, and throws EReadError when the record is short.
 */
#include "imaging/proc/iefilterfile.h"
#include "platform/runtime/savestream.h"

#include <algorithm>
#include <cstdint>

#include "platform/runtime/classes.h"

namespace {

constexpr uint8_t kMagic[3] = {0x01, 0x03, 0x03};
constexpr int kRecordSize = 40;

// The record's ten 32-bit values in file order.
void Put(uint8_t* p, int32_t v) {
  // Least significant byte first, whatever the host's byte order; negative values go out as their
  // two's-complement bits.
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}
int32_t Get(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

}  // namespace

void SaveFilterToFile(const std::string& fileName, const TGraphFilter& filter) {
  uint8_t bytes[3 + kRecordSize];
  std::copy(kMagic, kMagic + 3, bytes);
  for (int k = 0; k < 9; ++k) Put(bytes + 3 + 4 * k, filter.Values[k / 3][k % 3]);
  Put(bytes + 3 + 36, filter.Divisor);
  TSaveFileStream stream(fileName);
  stream.WriteBuffer(bytes, sizeof bytes);
  stream.Commit();
}

void LoadFilterFromFile(const std::string& fileName, TGraphFilter& filter) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  uint8_t magic[3] = {};
  // A file too short for the signature, or carrying another one, returns quietly with the filter
  // unchanged.
  if (stream.Read(magic, 3) != 3 || !std::equal(magic, magic + 3, kMagic)) return;
  uint8_t record[kRecordSize];
  // A kernel half read from a cut file would be half the old one.
  if (stream.Read(record, kRecordSize) != kRecordSize) throw EReadError("Filter file is truncated");
  for (int k = 0; k < 9; ++k) filter.Values[k / 3][k % 3] = Get(record + 4 * k);
  filter.Divisor = Get(record + 36);
}
