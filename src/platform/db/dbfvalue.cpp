// Column values in the bytes of a dBASE record.
#include <cstdio>
#include <cstring>

#include "platform/db/dbf.h"
#include "platform/db/dbfio.h"
#include "platform/runtime/gbk.h"

namespace {

// Views the field's Length bytes at its Offset without copying; the record must reach at least
// Offset + Length.
std::string_view Bytes(const TDbfField& field, const std::vector<uint8_t>& record) {
  return {reinterpret_cast<const char*>(record.data()) + field.Offset, size_t(field.Length)};
}

// Blanks the whole field with spaces, then copies bytes at its start or, right-aligned, ending at
// its last byte: "12" into a 5-byte field gives three spaces then "12". Callers keep bytes no
// longer than the field: NumberText refuses longer text, C values are truncated first.
void Store(const TDbfField& field, std::vector<uint8_t>& record, std::string_view bytes, bool rightAligned) {
  uint8_t* p = record.data() + field.Offset;
  std::memset(p, ' ', size_t(field.Length));
  size_t at = rightAligned ? size_t(field.Length) - bytes.size() : 0;
  std::memcpy(p + at, bytes.data(), bytes.size());
}

[[noreturn]] void Refuse(const TDbfField& field, const std::string& value) {
  throw EDatabaseError("'" + value + "'不是字段" + field.Name + "的有效值。");
}

// Level 7 keeps long integers big-endian with the sign bit flipped, so that
// the bytes sort as the numbers do; all-zero bytes are an empty value.
bool IsLong(const TDbfField& field) { return (field.Type == 'I' || field.Type == '+') && field.Length == 4; }

// Empty trimmed text stays empty (a blank field); text that is not a number is refused. Text that
// fits and has a point (when Decimals > 0) is kept as typed; otherwise it is reformatted with
// Decimals places: "3" with 2 decimals becomes "3.00", and "1.23456789" in a 6-byte field with 2
// decimals becomes "1.23". Text still too long is refused: "123456" in a 5-byte field with no
// decimals stays "123456" and fails.
std::string NumberText(const TDbfField& field, const std::string& value) {
  std::string text = Trim(value);
  if (text.empty()) return text;
  double number = 0;
  if (!TryStrToFloat(text, number)) Refuse(field, value);
  if (int(text.size()) > field.Length || (field.Decimals > 0 && text.find('.') == std::string::npos)) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", field.Decimals, number);
    text = buffer;
  }
  if (int(text.size()) > field.Length) Refuse(field, value);
  return text;
}

// Drops the separators - / and ., keeping the digits in the order given; any other character is
// refused, as is any digit count other than 8 or 0.
std::string DateText(const TDbfField& field, const std::string& value) {
  std::string digits;
  for (char c : Trim(value))
    if (c >= '0' && c <= '9') digits += c;
    else if (c != '-' && c != '/' && c != '.') Refuse(field, value);
  if (!digits.empty() && digits.size() != 8) Refuse(field, value);
  return digits;
}

}  // namespace

namespace dbfvalue {

// Spaces and NULs both count as blank, so a zeroed long integer reads as empty, matching what
// Clear writes.
bool IsBlank(const TDbfField& field, const std::vector<uint8_t>& record) {
  for (char c : Bytes(field, record))
    if (c != ' ' && c != 0) return false;
  return true;
}

// Bytes 80 00 00 05 give 5 and 7F FF FF FF give -1: the four bytes are read big-endian and the
// sign bit is flipped back.
std::string Get(const TDbfField& field, const std::vector<uint8_t>& record) {
  if (IsBlank(field, record) || field.IsBlob()) return {};
  std::string_view bytes = Bytes(field, record);
  if (IsLong(field)) {
    uint32_t v = (uint32_t(uint8_t(bytes[0])) << 24) | (uint32_t(uint8_t(bytes[1])) << 16) |
                 (uint32_t(uint8_t(bytes[2])) << 8) | uint32_t(uint8_t(bytes[3]));
    return IntToStr(int32_t(v ^ 0x80000000u));
  }
  // IsBlank was false, so a non-blank byte exists and end is never npos; trailing spaces and NULs
  // go, and N and F values also lose the leading spaces of their right alignment.
  size_t end = bytes.find_last_not_of(std::string_view(" \0", 2));
  bytes = bytes.substr(0, end + 1);
  if (field.Type == 'N' || field.Type == 'F') bytes.remove_prefix(bytes.find_first_not_of(' '));
  return GbkToUtf8(bytes);
}

void Set(const TDbfField& field, std::vector<uint8_t>& record, const std::string& value) {
  switch (field.Type) {
    case 'C':
      // The UTF-8 value is converted to GBK and cut to the field's length by GbkTruncate, then
      // stored left-aligned.
      Store(field, record, GbkTruncate(Utf8ToGbk(value), size_t(field.Length)), false);
      return;
    case 'N':
    case 'F':
      Store(field, record, NumberText(field, value), true);
      return;
    case 'D':
      Store(field, record, DateText(field, value), false);
      return;
    case 'L': {
      std::string text = Trim(value);
      // Empty text stores a space; a first character from TtYy1 stores T, one from FfNn0 stores F,
      // and any other is refused.
      char c = text.empty() ? ' ' : text[0];
      if (std::strchr("TtYy1", c)) c = 'T';
      else if (std::strchr("FfNn0", c)) c = 'F';
      else if (c != ' ') Refuse(field, value);
      Store(field, record, std::string(1, c), false);
      return;
    }
    default:
      if (IsLong(field)) {
        // Empty text zeroes the field; otherwise the sign bit is flipped and the value is stored
        // big-endian, so -1 becomes 7F FF FF FF.
        if (Trim(value).empty()) return Clear(field, record);
        int number = 0;
        if (!TryStrToInt(Trim(value), number)) Refuse(field, value);
        uint32_t v = uint32_t(number) ^ 0x80000000u;
        uint8_t* p = record.data() + field.Offset;
        for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * (3 - i)));
        return;
      }
      throw EDatabaseError("字段" + field.Name + "不能写入文本。");
  }
}

void Clear(const TDbfField& field, std::vector<uint8_t>& record) {
  // Long integers and 4-byte blob references are binary, so their empty value is zeros; every
  // other field is blanked with spaces.
  bool binary = IsLong(field) || (field.IsBlob() && field.Length == 4);
  std::memset(record.data() + field.Offset, binary ? 0 : ' ', size_t(field.Length));
}

// A 4-byte field takes the block as binary; any other takes decimal digits right-aligned, so block
// 1234 in a 10-byte field is six spaces then "1234". Block 0 leaves the field all spaces, and
// digits that do not fit raise EDatabaseError.
void SetBlock(const TDbfField& field, std::vector<uint8_t>& record, uint32_t block) {
  if (field.Length == 4) {
    dbfio::Put32(record.data() + field.Offset, block);
    return;
  }
  std::string digits = block ? std::to_string(block) : std::string();
  if (int(digits.size()) > field.Length) throw EDatabaseError("字段" + field.Name + "放不下它的BLOB引用。");
  Store(field, record, digits, true);
}

}  // namespace dbfvalue
