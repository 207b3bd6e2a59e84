// TIFF writer: pages read back by our reader and by an independent one for
// each compression, the depth and photometric choices, the entries
// written, adding pages to a chain, and failures.
#include <gtest/gtest.h>

#include <memory>

#include "imaging/io/iewritedepth.h"
#include "imaging/io/tiffilt.h"
#include "imaging/io/tiflzw.h"
#include "imaging/io/tiffwriterows.h"
#include "pictures.h"
#include "tifmaker.h"
#include "support/testenv.h"

using namespace cwtest;

namespace {

// Each channel wraps modulo 256 through the uint8_t cast, so the 37 x 23 picture below has many
// distinct values. For example, x = 37 gives 259 in the first channel, which is stored as 3.
TRGB Gradient(int x, int y) {
  return TRGB{static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 11), static_cast<uint8_t>(x * y)};
}

// Black text-like strokes on white: runs of every length for the fax coders.
TRGB Strokes(int x, int y) {
  // A pixel is black where (x*x + 3*y) mod 17 is one of the 5 residues 0..4, or on the diagonal.
  // For example, (0, 0) is black, and (3, 0) gives 9 and is white. This gives black and white runs
  // of uneven lengths.
  const bool black = (x * x + y * 3) % 17 < 5 || x == y;
  return black ? TRGB{0, 0, 0} : TRGB{255, 255, 255};
}

// The helpers are shared by the TEST_F cases. Write runs the writer with a fresh progress fixture.
// ReadBack and Tags rewind the memory stream before parsing it.
class TiffWrite : public ::testing::Test {
 protected:
  TTiffLzwHooks hooks;

  // Returns the page count the writer reports and fails the test if the progress fixture saw an
  // abort. Tests that expect an abort call TIFFWriteStream directly instead.
  static int32_t Write(TStream& stream, TIEBitmap& bitmap, TIOParamsVals& params, bool append = false) {
    TProgressFixture fixture;
    const int32_t pages = TIFFWriteStream(&stream, append, &bitmap, params, fixture.progress);
    EXPECT_FALSE(fixture.aborting);
    return pages;
  }

  // Page index of the TIFF in the stream, read by our reader.
  static std::unique_ptr<TIEBitmap> ReadBack(TMemoryStream& stream, int32_t index = 0,
                                             int32_t* pages = nullptr) {
    auto bitmap = std::make_unique<TIEBitmap>();
    TIOParamsVals params(nullptr);
    // Picks the page to decode; count below receives the total number of pages in the chain.
    params.TIFF_ImageIndex = index;
    TProgressFixture fixture;
    TIEMask* mask = nullptr;
    int32_t count = 0;
    // Reading starts at position 0, whatever position an earlier write left behind.
    stream.SetPosition(0);
    TIFFReadStream(bitmap.get(), &stream, count, &params, fixture.progress, false, mask, false, true);
    EXPECT_FALSE(fixture.aborting);
    if (pages) *pages = count;
    return bitmap;
  }

  // Loads the tag directory of page index, so the tests can check the entries the writer stored.
  static TTIFFEnv Tags(TMemoryStream& stream, int32_t index = 0) {
    TTIFFEnv env;
    int32_t pages = 0;
    stream.SetPosition(0);
    EXPECT_TRUE(TIFFLoadTags(&stream, pages, index, env));
    return env;
  }

  static void SaveFile(TMemoryStream& stream, const std::string& path) {
    // The whole memory stream goes to a file, so an outside decoder can open it.
    TFileStream(path, fmCreate).WriteBuffer(stream.Memory(), stream.GetSize());
  }
};

// Pairs the writer's compression option with the code expected in the Compression tag (259).
struct TCompressionCase {
  TIOTIFFCompression compression;
  int code;
};

TEST_F(TiffWrite, RgbPagesReadBackUnchangedHereAndOutside) {
  TempDir dir;
  TIEBitmap bitmap;
  PaintBitmap(bitmap, 37, 23, Gradient);
  // These are the TIFF Compression codes: 1 none, 32773 PackBits, 5 LZW.
  const TCompressionCase cases[] = {{ioTIFF_UNCOMPRESSED, 1}, {ioTIFF_PACKBITS, 32773}, {ioTIFF_LZW, 5}};
  std::vector<std::string> paths;
  for (const auto& c : cases) {
    TMemoryStream stream;
    TIOParamsVals params(nullptr);
    params.TIFF_Compression = c.compression;
    EXPECT_EQ(Write(stream, bitmap, params), 1);
    TTIFFEnv env = Tags(stream);
    EXPECT_EQ(TIFFReadSingleValDef(env, 259, 0), c.code);
    // Photometric 2 is RGB. The next lines expect three 8-bit samples and a single strip offset
    // (tag 273).
    EXPECT_EQ(TIFFReadSingleValDef(env, 262, 0), 2);
    std::vector<int32_t> bits;
    EXPECT_EQ(TIFFReadArrayIntegers(env, bits, 258), 3);
    EXPECT_EQ(bits, (std::vector<int32_t>{8, 8, 8}));
    EXPECT_EQ(TIFFGetDataLength(env, 273), 1);
    EXPECT_EQ(TIFFFindTAG(317, env) >= 0, c.code == 5) << "predictor only with LZW";
    EXPECT_EQ(TIFFFindTAG(297, env), -1) << "no page number when both are 0";
    auto back = ReadBack(stream);
    // All three codings are lossless, so the page must match channel for channel.
    EXPECT_EQ(MaxChannelDifference(ToRgba(*back), ToRgba(bitmap)), 0) << c.code;
    paths.push_back(dir.file("rgb" + std::to_string(c.code) + ".tif"));
    SaveFile(stream, paths.back());
  }
  // The files saved above are decoded by a separate decoder, and each one must match the source
  // exactly.
  for (const TRgbaPicture& outside : DecodeIndependently(paths))
    EXPECT_EQ(MaxChannelDifference(outside, ToRgba(bitmap)), 0);
}

TEST_F(TiffWrite, BilevelPagesReadBackUnchangedForEveryCoding) {
  TempDir dir;
  TIEBitmap colour;
  PaintBitmap(colour, 61, 19, Strokes);
  const TCompressionCase cases[] = {{ioTIFF_UNCOMPRESSED, 1}, {ioTIFF_PACKBITS, 32773}, {ioTIFF_LZW, 5},
                                    {ioTIFF_CCITT1D, 2},      {ioTIFF_G3FAX1D, 3},      {ioTIFF_G3FAX2D, 3},
                                    {ioTIFF_G4FAX, 4}};
  std::vector<std::string> paths;
  for (const auto& c : cases) {
    TMemoryStream stream;
    TIOParamsVals params(nullptr);
    params.BitsPerSample = 1;
    params.SamplesPerPixel = 1;
    params.TIFF_Compression = c.compression;
    EXPECT_EQ(Write(stream, colour, params), 1);
    // The writer reduces the page to 1 bit without converting the picture it was given.
    EXPECT_EQ(colour.PixelFormat, ie24RGB) << "the caller's picture stays";
    TTIFFEnv env = Tags(stream);
    // Compression codes 2, 3 and 4 are the fax codings. They expect Photometric 0 (white is zero),
    // while the others expect 1 (black is zero).
    const bool ccitt = c.code >= 2 && c.code <= 4;
    EXPECT_EQ(TIFFReadSingleValDef(env, 259, 0), c.code);
    EXPECT_EQ(TIFFReadSingleValDef(env, 262, -1), ccitt ? 0 : 1);
    EXPECT_EQ(TIFFReadSingleValDef(env, 258, 0), 1);
    EXPECT_EQ(TIFFReadSingleValDef(env, 277, 0), 1);
    // Both G3 options share code 3. Only bit 0 of tag 292 (2D coding) tells them apart, so it must
    // be 1 for G3FAX2D and 0 for G3FAX1D.
    if (c.code == 3) { EXPECT_EQ(TIFFReadSingleValDef(env, 292, -1), c.compression == ioTIFF_G3FAX2D ? 1 : 0); }
    auto back = ReadBack(stream);
    EXPECT_EQ(back->PixelFormat, ie1g);
    EXPECT_EQ(MaxChannelDifference(ToRgba(*back), ToRgba(colour)), 0) << int(c.compression);
    // File names use the option value, not the code. Otherwise the two G3 pages would overwrite
    // one file.
    paths.push_back(dir.file("bw" + std::to_string(int(c.compression)) + ".tif"));
    SaveFile(stream, paths.back());
  }
  for (const TRgbaPicture& outside : DecodeIndependently(paths))
    EXPECT_EQ(MaxChannelDifference(outside, ToRgba(colour)), 0);
}

TEST_F(TiffWrite, PalettePagesTakeNoFaxCoding) {
  TIEBitmap bitmap;
  const TRGB colours[4] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {40, 40, 40}};
  // Columns change colour every 5 pixels, and each row shifts by one, cycling through the four
  // colours.
  PaintBitmap(bitmap, 20, 10, [&](int x, int y) { return colours[(x / 5 + y) % 4]; });
  TMemoryStream stream;
  TIOParamsVals params(nullptr);
  params.BitsPerSample = 4;
  params.SamplesPerPixel = 1;
  params.TIFF_Compression = ioTIFF_G4FAX;
  Write(stream, bitmap, params);
  // The writer rewrites the caller's parameters: a fax coding requested for a 4-bit palette page
  // falls back to uncompressed, and the photometric becomes palette.
  EXPECT_EQ(params.TIFF_Compression, ioTIFF_UNCOMPRESSED);
  EXPECT_EQ(params.TIFF_PhotometInterpret, ioTIFF_RGBPALETTE);
  TTIFFEnv env = Tags(stream);
  EXPECT_EQ(TIFFReadSingleValDef(env, 259, 0), 1);
  EXPECT_EQ(TIFFReadSingleValDef(env, 262, 0), 3);
  EXPECT_EQ(TIFFReadSingleValDef(env, 258, 0), 4);
  // The colour map holds three channel tables of 2^4 = 16 entries each, so 48 values.
  EXPECT_EQ(TIFFGetDataLength(env, 320), 3 * 16);
  // The quantiser learns its colours, so they come back close, not exact.
  auto back = ReadBack(stream);
  EXPECT_LE(MaxChannelDifference(ToRgba(*back), ToRgba(bitmap)), 8);
}

TEST_F(TiffWrite, CmykPagesReadBackClose) {
  TIEBitmap bitmap;
  PaintBitmap(bitmap, 16, 8, Gradient);
  for (const auto photometric : {ioTIFF_CMYK}) {
    TMemoryStream stream;
    TIOParamsVals params(nullptr);
    params.TIFF_PhotometInterpret = photometric;
    Write(stream, bitmap, params);
    TTIFFEnv env = Tags(stream);
    // CMYK pages are expected to be written as Photometric 5 with 4 samples per pixel.
    EXPECT_EQ(TIFFReadSingleValDef(env, 262, 0), photometric == ioTIFF_CMYK ? 5 : 8);
    EXPECT_EQ(TIFFReadSingleValDef(env, 277, 0), photometric == ioTIFF_CMYK ? 4 : 3);
    auto back = ReadBack(stream);
    EXPECT_LE(MaxChannelDifference(ToRgba(*back), ToRgba(bitmap)), 6) << int(photometric);
  }
}

// CIELab pages hold standard samples (L* scaled to 0..255, signed a* and b*
// against the D50 white): they read back close here, and an outside
// colour-managed converter makes the same samples from the same colours.
TEST_F(TiffWrite, CieLabPagesReadBackCloseAndMatchAnOutsideConverter) {
  // Each test colour carries its own allowed per-channel error after the round trip.
  struct Case {
    TRGB colour;  // b, g, r
    int tolerance;
  };
  // A channel near 0 of a saturated colour is where one step of an 8-bit
  // a* or b* moves most: up to 10 levels there.
  const Case cases[] = {{{0, 0, 255}, 10},    {{0, 255, 0}, 10},     {{255, 0, 0}, 10},    {{0, 255, 255}, 10},
                        {{255, 0, 255}, 10},  {{255, 255, 0}, 10},   {{0, 0, 0}, 0},       {{255, 255, 255}, 0},
                        {{1, 1, 1}, 1},       {{5, 5, 5}, 1},        {{128, 128, 128}, 1}, {{200, 200, 200}, 1},
                        {{128, 64, 32}, 2},   {{50, 150, 200}, 2},   {{90, 200, 60}, 2},   {{240, 128, 160}, 2}};
  // There are 16 colours, one per column.
  constexpr int kCount = int(sizeof cases / sizeof cases[0]);
  TIEBitmap bitmap;
  // Both rows hold the same colours, so the second row can be checked against the same cases.
  PaintBitmap(bitmap, kCount, 2, [&](int x, int) { return cases[x].colour; });
  TMemoryStream stream;
  TIOParamsVals params(nullptr);
  params.TIFF_PhotometInterpret = ioTIFF_CIELAB;
  params.TIFF_Compression = ioTIFF_UNCOMPRESSED;
  Write(stream, bitmap, params);
  TTIFFEnv env = Tags(stream);
  EXPECT_EQ(TIFFReadSingleValDef(env, 262, 0), 8);
  EXPECT_EQ(TIFFReadSingleValDef(env, 277, 0), 3);
  // White is L* 100 and neutral; black is 0.
  const uint8_t* samples = static_cast<const uint8_t*>(stream.Memory()) + TIFFReadSingleValDef(env, 273, 0);
  // White is L* 100, which scales to 255, and neutral, so a* and b* are both 0.
  EXPECT_EQ((std::vector<int>{samples[7 * 3], samples[7 * 3 + 1], samples[7 * 3 + 2]}),
            (std::vector<int>{255, 0, 0}));
  EXPECT_EQ((std::vector<int>{samples[6 * 3], samples[6 * 3 + 1], samples[6 * 3 + 2]}),
            (std::vector<int>{0, 0, 0}));

  auto back = ReadBack(stream);
  const TRgbaPicture want = ToRgba(bitmap);
  const TRgbaPicture got = ToRgba(*back);
  // Row 1 is compared so that the check covers a row after the first strip row.
  for (int x = 0; x < kCount; ++x)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(got.At(x, 1)[k], want.At(x, 1)[k], cases[x].tolerance) << "colour " << x << " channel " << k;

  // The outside converter's samples of the same colours (from an RGB page
  // of ours), beside the samples it reads from our CIELab page; its LAB
  // bytes keep a* and b* offset by 128.
  TempDir dir;
  // The same picture is saved twice: once as our CIELab page, and once as an ordinary RGB page for
  // the outside converter.
  const std::string labPath = dir.file("lab.tif"), rgbPath = dir.file("rgb.tif");
  SaveFile(stream, labPath);
  {
    TMemoryStream rgb;
    TIOParamsVals rgbParams(nullptr);
    Write(rgb, bitmap, rgbParams);
    SaveFile(rgb, rgbPath);
  }
  const std::string ours = dir.file("ours.lab"), theirs = dir.file("theirs.lab");
  // The Python script writes PIL's raw bytes of our Lab file to argv[3]. It also converts the RGB
  // file through an sRGB-to-LAB transform and writes the result to argv[4]. The paths are passed
  // in single quotes.
  const TToolRun run = RunTool(
      "/usr/bin/python3 -c \"import sys; from PIL import Image, ImageCms; "
      "t = ImageCms.buildTransform(ImageCms.createProfile('sRGB'), ImageCms.createProfile('LAB'), 'RGB', 'LAB'); "
      "open(sys.argv[3], 'wb').write(Image.open(sys.argv[1]).tobytes()); "
      "open(sys.argv[4], 'wb').write(ImageCms.applyTransform(Image.open(sys.argv[2]).convert('RGB'), t).tobytes())\" '" +
      labPath + "' '" + rgbPath + "' '" + ours + "' '" + theirs + "'");
  // A non-zero exit status stops the test and prints what the tool wrote.
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<uint8_t> oursBytes = ReadBytes(ours), theirsBytes = ReadBytes(theirs);
  ASSERT_EQ(oursBytes.size(), theirsBytes.size());
  // 16 colours x 2 rows x 3 samples gives 96 bytes from each side.
  ASSERT_EQ(oursBytes.size(), size_t(kCount) * 2 * 3);
  for (size_t i = 0; i < oursBytes.size(); ++i)
    EXPECT_NEAR(oursBytes[i], theirsBytes[i], 1) << "colour " << i / 3 % kCount << " sample " << i % 3;
}

TEST_F(TiffWrite, DescriptionsPositionsAndPageNumbersAreStored) {
  TIEBitmap bitmap;
  PaintBitmap(bitmap, 4, 4, Gradient);
  TMemoryStream stream;
  TIOParamsVals params(nullptr);
  params.TIFF_DocumentName = "doc";
  params.TIFF_ImageDescription = "a card";
  params.TIFF_PageName = "p";
  // Page number 2 of 7 is non-zero, so tag 297 is written as a pair.
  params.TIFF_PageNumber = 2;
  params.TIFF_PageCount = 7;
  params.TIFF_XPosition = 3;
  params.DPIX = 300;
  params.DPIY = 150;
  Write(stream, bitmap, params);
  TTIFFEnv env = Tags(stream);
  EXPECT_EQ(TIFFReadString(env, 269), "doc");
  EXPECT_EQ(TIFFReadString(env, 270), "a card");
  EXPECT_EQ(TIFFReadString(env, 285), "p");
  EXPECT_EQ(TIFFReadIndexValN(env, 297, 0), 2);
  EXPECT_EQ(TIFFReadIndexValN(env, 297, 1), 7);
  EXPECT_DOUBLE_EQ(TIFFReadSingleRational(env, 286), 3.0);
  EXPECT_DOUBLE_EQ(TIFFReadSingleRational(env, 282), 300.0);
  EXPECT_DOUBLE_EQ(TIFFReadSingleRational(env, 283), 150.0);
  // ResolutionUnit 2 means inches, which goes with the DPI values stored as 300 and 150.
  EXPECT_EQ(TIFFReadSingleValDef(env, 296, 0), 2);
}

TEST_F(TiffWrite, AppendedPagesGoWhereTheIndexSays) {
  TIEBitmap red, green, blue;
  PaintBitmap(red, 5, 3, [](int, int) { return TRGB{0, 0, 255}; });
  PaintBitmap(green, 6, 4, [](int, int) { return TRGB{0, 255, 0}; });
  PaintBitmap(blue, 7, 5, [](int, int) { return TRGB{255, 0, 0}; });
  TMemoryStream stream;
  TIOParamsVals params(nullptr);
  // The first write creates a one-page chain holding only green (width 6).
  Write(stream, green, params);
  params.TIFF_ImageIndex = 0;
  stream.SetPosition(0);
  // Index 0 inserts red in front, giving 2 pages ordered red, green.
  EXPECT_EQ(Write(stream, red, params, true), 2);
  // An index past the last page appends at the end, so blue becomes page 2.
  params.TIFF_ImageIndex = 99;
  stream.SetPosition(0);
  EXPECT_EQ(Write(stream, blue, params, true), 3);
  int32_t pages = 0;
  // The widths identify the pages: red 5, green 6, blue 7.
  const int widths[3] = {5, 6, 7};
  for (int i = 0; i < 3; ++i) {
    auto page = ReadBack(stream, i, &pages);
    EXPECT_EQ(page->Width, widths[i]) << i;
  }
  EXPECT_EQ(pages, 3);
  // In the middle: before page 1.
  params.TIFF_ImageIndex = 1;
  stream.SetPosition(0);
  EXPECT_EQ(Write(stream, blue, params, true), 4);
  EXPECT_EQ(ReadBack(stream, 1)->Width, 7);
  EXPECT_EQ(ReadBack(stream, 2)->Width, 6);
}

TEST_F(TiffWrite, AppendingRefusesWhatItCannotExtend) {
  TIEBitmap bitmap;
  PaintBitmap(bitmap, 3, 3, Gradient);
  TIOParamsVals params(nullptr);
  // Big-endian, not a TIFF, and a chain that loops back on itself.
  Bytes looping = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0};
  // The three inputs are a big-endian header, BMP magic bytes, and the looping chain.
  for (const Bytes& bytes : {Bytes{'M', 'M', 0, 42, 0, 0, 0, 8}, Bytes{'B', 'M', 0, 0}, looping}) {
    TMemoryStream stream;
    Fill(stream, bytes);
    TProgressFixture fixture;
    EXPECT_EQ(TIFFWriteStream(&stream, true, &bitmap, params, fixture.progress), 0);
    EXPECT_TRUE(fixture.aborting);
    // A refused append must leave every byte of the stream as it was.
    EXPECT_EQ(Contents(stream), bytes) << "nothing written";
  }
}

// The 30 x 30 RGB page needs 2700 bytes of samples, more than a TShortStream constructed with 500
// takes. The write therefore fails partway through.
TEST_F(TiffWrite, AShortWriteAbortsAndLeavesTheHeaderEmpty) {
  TIEBitmap bitmap;
  PaintBitmap(bitmap, 30, 30, Gradient);
  TShortStream stream(500);
  TIOParamsVals params(nullptr);
  TProgressFixture fixture;
  EXPECT_EQ(TIFFWriteStream(&stream, false, &bitmap, params, fixture.progress), 0);
  EXPECT_TRUE(fixture.aborting);
  // The first byte stays 0, so the byte-order mark is not filled in when the write aborts.
  EXPECT_EQ(Contents(stream)[0], 0) << "the placeholder header stays";
}

TEST_F(TiffWrite, WithoutLzwCoderThePageIsUncompressed) {
  // With no LZW coder installed, an LZW request falls back to code 1, and no predictor tag is
  // written.
  DefTIFF_LZWCOMPFUNC = nullptr;
  TIEBitmap bitmap;
  PaintBitmap(bitmap, 9, 9, Gradient);
  TMemoryStream stream;
  TIOParamsVals params(nullptr);
  params.TIFF_Compression = ioTIFF_LZW;
  Write(stream, bitmap, params);
  TTIFFEnv env = Tags(stream);
  EXPECT_EQ(TIFFReadSingleValDef(env, 259, 0), 1);
  EXPECT_EQ(TIFFFindTAG(317, env), -1);
}

// The same parameter object is used for writing, then reading, then writing again. This mirrors a
// caller who saves with the values a read left behind.
TEST_F(TiffWrite, TheDepthOfTheLastReadIsNotInherited) {
  TIEBitmap bw;
  PaintBitmap(bw, 16, 4, Strokes);
  TMemoryStream bilevel;
  TIOParamsVals params(nullptr);
  params.BitsPerSample = 1;
  params.SamplesPerPixel = 1;
  Write(bilevel, bw, params);
  // Reading the 1-bit page leaves 1 x 1 in the parameters; a colour
  // picture saved next keeps its colours.
  TIEMask* mask = nullptr;
  int32_t pages = 0;
  TProgressFixture fixture;
  TIEBitmap read;
  bilevel.SetPosition(0);
  TIFFReadStream(&read, &bilevel, pages, &params, fixture.progress, false, mask, false, true);
  // This checks the premise: the read really did set 1 bit per sample before the colour picture is
  // saved.
  ASSERT_EQ(params.BitsPerSample, 1);
  TIEBitmap colour;
  PaintBitmap(colour, 8, 8, Gradient);
  TMemoryStream out;
  Write(out, colour, params);
  EXPECT_EQ(MaxChannelDifference(ToRgba(*ReadBack(out)), ToRgba(colour)), 0);
}

// In PackBits, a header n from 0 to 127 copies the next n+1 bytes. A header from 0x81 to 0xFF
// repeats the next byte 257-n times; for example, 0xFD repeats 4 times.
TEST(TiffPackBits, RowsCodeAsRunsAndLiterals) {
  struct TCase {
    Bytes row;
    Bytes coded;
  };
  Bytes longLiteral(130);
  for (int i = 0; i < 130; ++i) longLiteral[i] = static_cast<uint8_t>(i);
  // The first 128 bytes form the longest literal (header 127). The last two bytes follow as a
  // second literal with header 1.
  Bytes longLiteralCoded = {127};
  for (int i = 0; i < 128; ++i) longLiteralCoded.push_back(longLiteral[i]);
  for (uint8_t byte : {1, 128, 129}) longLiteralCoded.push_back(byte);
  const TCase cases[] = {
      {{1, 2, 3}, {2, 1, 2, 3}},
      {{7, 7, 7, 7}, {0xFD, 7}},
      {{1, 7, 7, 7, 7, 2}, {0, 1, 0xFD, 7, 0, 2}},
      {{5, 5, 5, 9}, {3, 5, 5, 5, 9}},  // runs under 4 stay literal
      {Bytes(130, 4), {0x81, 4, 1, 4, 4}},
      {longLiteral, longLiteralCoded},
      {{}, {}},
  };
  for (const auto& c : cases) {
    Bytes out;
    TIFFPackBitsRow(c.row.data(), static_cast<int64_t>(c.row.size()), out);
    EXPECT_EQ(out, c.coded) << c.row.size();
  }
}

}  // namespace
