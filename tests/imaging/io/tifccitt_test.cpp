// CCITT coders: the code words of chosen rows, round trips of every
// stream form, fill bits and fill order, and data that ends early.
#include "imaging/io/tifccitt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/runtime/classes.h"
#include "pictures.h"
#include "support/testenv.h"
#include "tifmaker.h"
#include "support/streambytes.h"

using namespace cwtest;

namespace {

// Reads bits most significant first within each byte, so {0x4D} with 8 bits gives "01001101".
// `bits` must not run past 8 times the byte count, because nothing checks the index.
std::string BitString(const std::vector<uint8_t>& bytes, int64_t bits) {
  std::string s;
  for (int64_t i = 0; i < bits; ++i) s += ((bytes[i >> 3] >> (7 - (i & 7))) & 1) ? '1' : '0';
  return s;
}

std::vector<uint8_t> FromBits(const std::string& bits) {
  // Rounds up to whole bytes, and the unused low bits of the last byte stay zero: "101" packs to
  // {0xA0}. Any character other than '1' counts as a zero bit.
  std::vector<uint8_t> bytes((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') bytes[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
  return bytes;
}

// Packed one-bit row length rounded up: width 13 gives 2 bytes, width 1 gives 1.
size_t RowBytes(int width) { return static_cast<size_t>((width + 7) / 8); }

// Rows to encode (set bit = black) of varied run lengths.
std::vector<std::vector<uint8_t>> SampleRows(int width, int count) {
  std::vector<std::vector<uint8_t>> rows;
  // A fixed seed makes every call with the same width and count give the same rows, so a failure
  // repeats from run to run.
  uint32_t seed = 12345;
  for (int y = 0; y < count; ++y) {
    std::vector<uint8_t> row(RowBytes(width), 0);
    int x = 0;
    // Rows with y % 3 == 1 begin black, so the coders must emit the leading white run of length
    // zero.
    bool black = (y % 3) == 1;
    while (x < width) {
      // Linear congruential step; uint32_t arithmetic wraps modulo 2^32, and only the higher bits
      // are used below.
      seed = seed * 1103515245 + 12345;
      // Rows with y % 4 == 0 draw runs of up to 2999, which need make-up codes at the wider
      // widths; other rows stay under 40, within terminating codes. Rows with y % 5 == 0 add
      // nothing, so a drawn run can be 0 and is raised to 1 next. Row 0 meets both rules: (seed >>
      // 16) % 3000 + 0.
      int run = static_cast<int>((seed >> 16) % (y % 4 == 0 ? 3000 : 40)) + (y % 5 == 0 ? 0 : 1);
      run = std::max(run, 1);
      // The last run is clipped at the width, so x may pass `width` and end the loop.
      for (int i = x; i < std::min(width, x + run); ++i)
        if (black) row[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
      x += run;
      black = !black;
    }
    rows.push_back(row);
  }
  return rows;
}

// Decoded rows are white where the encoded row is clear.
void ExpectInverse(const std::vector<uint8_t>& encoded, const std::vector<uint8_t>& decoded,
                   int width, int y) {
  // Compares only the first `width` pixels, so the padding bits of the last byte may differ.
  for (int x = 0; x < width; ++x) {
    const bool black = (encoded[x >> 3] >> (7 - (x & 7))) & 1;
    const bool white = (decoded[x >> 3] >> (7 - (x & 7))) & 1;
    // ASSERT_NE leaves only this helper on the first wrong pixel. The calling test goes on, but it
    // is still marked failed.
    ASSERT_NE(black, white) << "row " << y << " pixel " << x;
  }
}

}  // namespace

// _CCITTHuffmanPutLine appends code bits to a growing buffer at bit position `pos` and advances
// it. Reading exactly `pos` bits shows the codes with no padding.
TEST(CCITTEncode, RunCodesOfChosenRows) {
  struct TCase {
    int width;
    bool black;
    std::string bits;
  } cases[] = {
      // 1728 white: make-up 1728, terminating 0.
      {1728, false, "010011011" "00110101"},
      // A row that starts black: white run 0 first.
      {8, true, "00110101" "000101"},
      // 3000 white: make-up 2560, make-up 384, terminating 56.
      {3000, false, "000000011111" "00110111" "01011001"},
  };
  for (const TCase& c : cases) {
    // 0xFF bytes make the whole row black; width 8 fills exactly one byte.
    std::vector<uint8_t> row(RowBytes(c.width), c.black ? 0xFF : 0);
    std::vector<uint8_t> buffer;
    int64_t pos = 0;
    _CCITTHuffmanPutLine(row.data(), c.width, buffer, pos);
    EXPECT_EQ(BitString(buffer, pos), c.bits) << c.width;
  }
}

TEST(CCITTEncode, ModifiedHuffmanRowsArePaddedToBytes) {
  std::vector<uint8_t> row(RowBytes(1728), 0);
  TMemoryStream stream;
  bool abort = false;
  // The stream form pads each row to a byte: 9 + 8 code bits become 24 bits, "01001101 10011010
  // 10000000".
  CCITTHuffmanPutLine(row.data(), 1728, &stream, abort);
  EXPECT_EQ(Contents(stream), (Bytes{0x4D, 0x9A, 0x80}));
  EXPECT_FALSE(abort);
}

namespace {

// EncodeRows and the reader test rely on this order: forms 0 to 3 are cast straight to these
// values.
enum class TStreamKind { ModifiedHuffman, G3, G32D, G4 };

// Encodes the rows in one stream form, the closing call included; the
// carried bits and reference row must be gone afterwards.
Bytes EncodeRows(TStreamKind kind, const std::vector<std::vector<uint8_t>>& rows, int width) {
  TMemoryStream stream;
  bool abort = false;
  // `last` and `bits` carry the unfinished byte from one G3, 2D or G4 call to the next, and `ref`
  // holds the reference row. All of them persist through every call of the lambda.
  uint8_t last = 0;
  int32_t bits = 0;
  std::vector<uint8_t> ref;
  auto put = [&](const uint8_t* row, int w) {
    switch (kind) {
      case TStreamKind::ModifiedHuffman:
        // Modified Huffman rows are already byte-padded one by one, so the closing null row is not
        // passed to it.
        if (row) CCITTHuffmanPutLine(row, w, &stream, abort);
        break;
      case TStreamKind::G3: CCITTHuffmanPutLineG3(row, w, &stream, last, bits, abort); break;
      case TStreamKind::G32D: CCITTHuffmanPutLineG32D(row, w, &stream, last, bits, ref, abort); break;
      case TStreamKind::G4: CCITTHuffmanPutLineG4(row, w, &stream, last, bits, ref, abort); break;
    }
  };
  for (const auto& row : rows) put(row.data(), width);
  // A null row of width 0 closes the stream. It must come after the last real row for the pending
  // bits to be written.
  put(nullptr, 0);
  EXPECT_FALSE(abort);
  EXPECT_EQ(bits, 0);
  EXPECT_TRUE(ref.empty());
  return Contents(stream);
}

class CCITTRoundTrip : public ::testing::TestWithParam<std::tuple<TStreamKind, int>> {};

}  // namespace

TEST_P(CCITTRoundTrip, DecodesWhatWasEncodedRowForRow) {
  const auto [kind, width] = GetParam();
  // With 24 rows, each of the y % 3, y % 4 and y % 5 row patterns occurs several times.
  const auto rows = SampleRows(width, 24);
  // Decoded from a buffer of exactly the coded length.
  const Bytes data = EncodeRows(kind, rows, width);
  std::vector<uint8_t> decoded(RowBytes(width));
  // All set bits is a white row in the decoder's polarity. It serves as the reference that 2D
  // decoding compares the first row against.
  std::vector<uint8_t> decodeRef(RowBytes(width), 0xFF);
  int64_t pos = 0;
  for (size_t y = 0; y < rows.size(); ++y) {
    switch (kind) {
      case TStreamKind::ModifiedHuffman:
        // This call takes a byte pointer and the bytes left, and returns the bytes it consumed.
        // Multiplying by 8 keeps `pos` in bits like the other forms; it stays byte-aligned because
        // each row is padded.
        pos += 8 * CCITTHuffmanGetLine(decoded.data(), data.data() + pos / 8,
                                       static_cast<int64_t>(data.size()) - pos / 8, width, ieFillMSB);
        break;
      case TStreamKind::G3:
        // The G3 decoder takes the whole buffer and a bit position, and returns the bit position
        // after the row.
        pos = _CCITTHuffmanGetLine(decoded.data(), data.data(), static_cast<int64_t>(data.size()), width,
                                   pos, ieFillMSB);
        break;
      case TStreamKind::G32D:
      case TStreamKind::G4:
        // 2D G3 and G4 share this decoder, which writes each row into `decodeRef` as well. The
        // check below confirms that, since that row must be the reference for the next one.
        pos = CCITT3_2D_GetLine(decoded.data(), data.data(), static_cast<int64_t>(data.size()), width,
                                decodeRef.data(), pos, ieFillMSB, false);
        EXPECT_EQ(decodeRef, decoded);
        break;
    }
    ExpectInverse(rows[y], decoded, width, static_cast<int>(y));
  }
  if (kind == TStreamKind::G4) {
    // EOFB, then zero bits up to the byte boundary.
    std::string all = BitString(data, static_cast<int64_t>(data.size()) * 8);
    // `end` is one past the last set bit, so the bits after it are the trailing padding.
    const size_t end = all.find_last_of('1') + 1;
    EXPECT_LT(all.size() - end, 8u);
    // End of facsimile block: two 12-bit EOL codes.
    EXPECT_EQ(all.substr(end - 24, 24), "000000000001000000000001");
  }
}

// Twenty cases. Widths 1, 13 and 97 leave padding bits in the last byte, 1728 is the standard fax
// width, and 5000 needs more than one make-up code per run.
INSTANTIATE_TEST_SUITE_P(
    Streams, CCITTRoundTrip,
    ::testing::Combine(::testing::Values(TStreamKind::ModifiedHuffman, TStreamKind::G3,
                                         TStreamKind::G32D, TStreamKind::G4),
                       ::testing::Values(1, 13, 97, 1728, 5000)));

TEST(CCITTDecode, FillBitsBeforeEolAndTheLsbFillOrder) {
  // 100 white: make-up 64 (11011) + terminating 36 (00010101); then 5 black.
  const std::string row = "11011" "00010101" "0011";
  // Up to 20 zero fill bits before the EOL must be skipped, whatever their count.
  for (int fill = 0; fill <= 20; fill += 5) {
    // 29 to 49 bits in all. The decoder must end right after the row's last code, not at the byte
    // boundary FromBits pads to.
    const std::string bits = std::string(fill, '0') + "000000000001" + row;
    std::vector<uint8_t> data = FromBits(bits);
    // 104 pixels are exactly 13 bytes, so the 100 white and 5 black pixels are cut to 4 black.
    std::vector<uint8_t> out(RowBytes(104));
    const int64_t end = _CCITTHuffmanGetLine(out.data(), data.data(), static_cast<int64_t>(data.size()),
                                             104, 0, ieFillMSB);
    EXPECT_EQ(end, static_cast<int64_t>(bits.size())) << fill;
    // The decoder writes white as set bits: 12 bytes hold the first 96 white pixels.
    std::vector<uint8_t> want(12, 0xFF);
    want.push_back(0xF0);  // four white pixels, then the black run clipped at the width
    EXPECT_EQ(out, want) << fill;

    // The same bits with each byte's order reversed read with fill order 2.
    for (uint8_t& b : data) {
      uint8_t r = 0;
      // Bit i moves to position 7 - i, so 0x80 becomes 0x01.
      for (int i = 0; i < 8; ++i) r |= static_cast<uint8_t>(((b >> i) & 1) << (7 - i));
      b = r;
    }
    std::vector<uint8_t> lsb(RowBytes(104));
    // Only the pixels are compared here; the end position is checked for the MSB order above.
    _CCITTHuffmanGetLine(lsb.data(), data.data(), static_cast<int64_t>(data.size()), 104, 0, ieFillLSB);
    EXPECT_EQ(lsb, out) << fill;
  }
}

TEST(CCITTDecode, DataThatEndsEarlyLeavesTheRestWhite) {
  const int width = 97;
  // Six rows are encoded but eight are read below, so reads go on past the data.
  const auto rows = SampleRows(width, 6);
  const Bytes data = EncodeRows(TStreamKind::G4, rows, width);
  // Only the first half of the coded bytes, in a buffer of exactly that size.
  const std::vector<uint8_t> half(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(data.size() / 2));
  std::vector<uint8_t> decoded(RowBytes(width));
  std::vector<uint8_t> decodeRef(RowBytes(width), 0xFF);
  int64_t pos = 0;
  for (int y = 0; y < 8; ++y) {
    pos = CCITT3_2D_GetLine(decoded.data(), half.data(), static_cast<int64_t>(half.size()), width,
                            decodeRef.data(), pos, ieFillMSB, false);
    // Once the bit position reaches the end of the buffer after the first row, one more read from
    // that position must give an all-white row (set bits).
    if (pos >= static_cast<int64_t>(half.size()) * 8 && y > 0) {
      // Rows past the end of the data stay white.
      CCITT3_2D_GetLine(decoded.data(), half.data(), static_cast<int64_t>(half.size()), width,
                        decodeRef.data(), pos, ieFillMSB, false);
      EXPECT_EQ(decoded, std::vector<uint8_t>(RowBytes(width), 0xFF));
      return;
    }
    // Only row 0 is compared, since later rows may be cut short.
    if (y == 0) ExpectInverse(rows[0], decoded, width, 0);
  }
  // Reached only if eight reads never use up the half buffer.
  FAIL() << "the data never ran out";
}

TEST(CCITTEncode, AnOutsideReaderDecodesEveryStreamForm) {
  const int width = 97;
  const auto rows = SampleRows(width, 20);
  TempDir dir;
  std::vector<std::string> paths;
  for (int form = 0; form < 4; ++form) {
    // The cast relies on the order of TStreamKind.
    const Bytes coded = EncodeRows(static_cast<TStreamKind>(form), rows, width);
    TTifMaker m;
    // TIFF tags: 256 width and 257 height. Compression 259 is 2 for Modified Huffman, 3 for G3 and
    // 4 for G4, and photometric 262 is 0 (WhiteIsZero). That matches the encoder's set-bit-black
    // rows.
    m.Page().Long(256, {width}).Long(257, {static_cast<uint32_t>(rows.size())})
        .Short(259, {form == 0 ? 2u : form == 3 ? 4u : 3u}).Short(262, {0}).Strip(coded);
    // T4Options (292) marks 2D coding with bit 0 for the 2D form and stays 0 for 1D G3.
    if (form == 1 || form == 2) m.Long(292, {form == 2 ? 1u : 0u});
    const std::string path = dir.file("form" + std::to_string(form) + ".tif");
    const Bytes bytes = m.Build();
    // The stream is destroyed at the end of each pass, so each file is complete before any
    // decoding starts.
    TFileStream file(path, fmCreate);
    file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    paths.push_back(path);
  }
  std::vector<TRgbaPicture> decoded;
  for (const std::string& path : paths) {
    decoded.push_back(DecodeIndependently({path})[0]);
  }
  for (size_t form = 0; form < decoded.size(); ++form) {
    ASSERT_EQ(decoded[form].width, width);
    for (int y = 0; y < static_cast<int>(rows.size()); ++y)
      for (int x = 0; x < width; ++x) {
        const bool black = (rows[y][x >> 3] >> (7 - (x & 7))) & 1;
        // Only channel 0 is checked: black must read 0 and white 255.
        ASSERT_EQ(decoded[form].At(x, y)[0], black ? 0 : 255) << "form " << form << " at " << x << "," << y;
      }
  }
}
