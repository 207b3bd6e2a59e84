// PNG reader: outside-made files against their reference decodes, the
// parameters, transparency into the mask or composited over a background,
// interlaced pictures, damaged files and failing streams.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <zlib.h>
#include <stdexcept>
#include <vector>

#include "imaging/core/iemask.h"
#include "imaging/core/ieview.h"
#include "imaging/io/pngfilt.h"
#include "pictures.h"
#include "pngtestutil.h"
#include "support/testenv.h"

using namespace cwtest;

namespace {

// ---------------------------------------------------------------------------------------
// Outside-made files

struct TCorpusCase {
  // Name of the picture. It is used both to read the file and to load its reference decode.
  const char* file;
  // Expected params.BitsPerSample; a value of 1 also selects the ie1g checks.
  int bitsPerSample;
  int samplesPerPixel;
  bool alpha;       // the mask gets values below 255
  // Expected value of params.PNG_Interlaced.
  bool interlaced;
};

class PngCorpus : public ::testing::TestWithParam<TCorpusCase> {};

// Each corpus file is read and checked against its reference decode for size, parameters, pixel
// format, mask fullness, and every pixel's alpha and colour.
TEST_P(PngCorpus, ReadsToTheReferencePixelsAndAlpha) {
  const TCorpusCase c = GetParam();
  TPngRead r;
  r.Read(ReadBytes(PicturePath(c.file)));
  ASSERT_FALSE(r.fixture.aborting);
  const TRgbaPicture ref = LoadReference8(c.file);
  ASSERT_EQ(r.bitmap.Width, ref.width);
  ASSERT_EQ(r.bitmap.Height, ref.height);
  EXPECT_EQ(r.params.Width, ref.width);
  EXPECT_EQ(r.params.Height, ref.height);
  EXPECT_EQ(r.params.BitsPerSample, c.bitsPerSample);
  EXPECT_EQ(r.params.SamplesPerPixel, c.samplesPerPixel);
  EXPECT_EQ(r.params.PNG_Interlaced, c.interlaced);
  const bool oneBit = c.bitsPerSample == 1;
  // Only 1-bit files stay 1-bit; every other depth, grey or 16-bit included, comes out as 24-bit
  // RGB.
  EXPECT_EQ(r.bitmap.PixelFormat, oneBit ? ie1g : ie24RGB);
  ASSERT_NE(r.mask, nullptr);
  // The mask exists even for opaque files, and it is Full exactly when the file has no alpha.
  EXPECT_EQ(r.mask->Full, !c.alpha);

  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width; ++x) {
      const uint8_t* want = ref.At(x, y);
      // 1-bit pictures keep no transparency.
      if (!oneBit) {
        ASSERT_EQ(r.mask->GetPixel(x, y), want[3]) << c.file << " alpha at " << x << "," << y;
      }
      // Colour is compared only where the reference pixel has some opacity.
      if (want[3] == 0) continue;
      TRGB got = r.bitmap.GetPixels(x, y);
      // A 1-bit palette picture stores indices, so a set bit is looked up as ColorMap[1] and a
      // clear bit as ColorMap[0].
      if (oneBit && r.params.ColorMapCount > 0) got = r.params.ColorMap[r.bitmap.GetPixels_ie1g(x, y) ? 1 : 0];
      // TRGB lists blue, green, red, while the reference holds red, green, blue, alpha, hence
      // indices 2, 1, 0.
      ASSERT_EQ(got, (TRGB{want[2], want[1], want[0]})) << c.file << " at " << x << "," << y;
    }
  }
}

// Whatever memory the bitmap reuses, the read sets every byte of every
// row, padding included.
void Soil(TIEBitmap& bitmap, int width, int height, TIEPixelFormat format) {
  bitmap.Location = ieMemory;
  bitmap.Allocate(width, height, format);
  // Every byte up to RowLen, row padding included, gets 0xA5, so any byte the reader leaves
  // unwritten shows up in SameRows.
  for (int y = 0; y < height; ++y) std::memset(bitmap.GetScanLine(y), 0xA5, static_cast<size_t>(bitmap.RowLen));
}

// Compares dimensions and format, then whole rows byte for byte, padding included.
bool SameRows(TIEBitmap& a, TIEBitmap& b) {
  if (a.Width != b.Width || a.Height != b.Height || a.PixelFormat != b.PixelFormat) return false;
  for (int y = 0; y < a.Height; ++y)
    if (std::memcmp(a.GetScanLine(y), b.GetScanLine(y), static_cast<size_t>(a.RowLen)) != 0) return false;
  return true;
}

TEST_P(PngCorpus, DroppingTheAlphaKeepsEveryByteAndTheParameters) {
  const TCorpusCase c = GetParam();
  const Bytes bytes = ReadBytes(PicturePath(c.file));
  TPngRead withMask;
  withMask.Read(bytes);
  TPngRead dropped;
  // The bitmap is soiled at the size and format the read will produce, so the reader writes into
  // that memory.
  Soil(dropped.bitmap, withMask.bitmap.Width, withMask.bitmap.Height, withMask.bitmap.PixelFormat);
  dropped.ReadDroppingAlpha(bytes);
  ASSERT_FALSE(dropped.fixture.aborting);
  // When alpha is dropped, no mask is made.
  EXPECT_EQ(dropped.mask, nullptr);
  // Dropping alpha changes no colour byte compared with the read that keeps a mask.
  EXPECT_TRUE(SameRows(dropped.bitmap, withMask.bitmap));
  EXPECT_EQ(dropped.params.BitsPerSample, c.bitsPerSample);
  EXPECT_EQ(dropped.params.SamplesPerPixel, c.samplesPerPixel);
  EXPECT_EQ(dropped.params.ColorMapCount, withMask.params.ColorMapCount);
  EXPECT_EQ(dropped.params.PNG_Interlaced, c.interlaced);

  // Reading into soiled memory gives the same bytes with the mask, too.
  TPngRead again;
  Soil(again.bitmap, withMask.bitmap.Width, withMask.bitmap.Height, withMask.bitmap.PixelFormat);
  again.Read(bytes);
  EXPECT_TRUE(SameRows(again.bitmap, withMask.bitmap));
}

// Each case is named by CaseName of its file, so a failure names the picture.
INSTANTIATE_TEST_SUITE_P(
    Files, PngCorpus,
    ::testing::Values(TCorpusCase{"png-suite-basn0g02.png", 2, 1, false, false},
                      TCorpusCase{"png-suite-basn3p01.png", 1, 1, false, false},
                      TCorpusCase{"png-suite-basn4a16.png", 16, 2, true, false},
                      TCorpusCase{"png-suite-basn6a16.png", 16, 4, true, false},
                      TCorpusCase{"png-suite-ftbbn3p08.png", 8, 1, true, false},
                      TCorpusCase{"png-pal1-97x61.png", 1, 1, false, false},
                      TCorpusCase{"png-pal2-33x21.png", 2, 1, false, false},
                      TCorpusCase{"png-pal4-97x61.png", 4, 1, false, false},
                      TCorpusCase{"png-pal8-trns-97x61.png", 8, 1, true, false},
                      TCorpusCase{"png-grey-alpha-33x21.png", 8, 2, true, false},
                      TCorpusCase{"png-rgba8-97x61.png", 8, 4, true, false},
                      TCorpusCase{"png-rgb16-33x21.png", 16, 3, false, false},
                      TCorpusCase{"png-interlaced-97x61.png", 8, 3, false, true},
                      TCorpusCase{"png-rgb-trns-31x17.png", 8, 3, true, false},
                      TCorpusCase{"png-bkgd-phys-31x17.png", 8, 4, true, false}),
    [](const auto& info) { return CaseName(info.param.file); });

TEST(PngRead, ResolutionComesFromPhysOrTheSystem) {
  TPngRead withPhys;
  withPhys.Read(ReadBytes(PicturePath("png-bkgd-phys-31x17.png")));
  EXPECT_EQ(withPhys.params.DPIX, 300);  // 11811 per metre
  EXPECT_EQ(withPhys.params.DPIY, 300);
  TPngRead without;
  without.Read(ReadBytes(PicturePath("png-pal4-97x61.png")));
  // A file without a pHYs chunk takes the system's resolution.
  EXPECT_EQ(without.params.DPIX, gSystemDPIX);
  EXPECT_EQ(without.params.DPIY, gSystemDPIY);
}

TEST(PngRead, PaletteFilesGiveTheirPaletteOthersNone) {
  TPngRead pal;
  // The palette is cleared first, so a count of 2 can only come from the file.
  pal.params.SetColorMap(nullptr, 0);
  pal.Read(ReadBytes(PicturePath("png-pal1-97x61.png")));
  ASSERT_EQ(pal.params.ColorMapCount, 2);
  TPngRead rgb;
  // A one-entry palette is left over from before; reading an RGBA file must reset the count to 0.
  const TRGB stale[1] = {{1, 2, 3}};
  rgb.params.SetColorMap(stale, 1);
  rgb.Read(ReadBytes(PicturePath("png-rgba8-97x61.png")));
  EXPECT_EQ(rgb.params.ColorMapCount, 0);
}

// With preview set, only the parameters are filled: the bitmap stays 0 wide and no mask is made.
TEST(PngRead, PreviewFillsOnlyTheParameters) {
  TPngRead r;
  r.Read(ReadBytes(PicturePath("png-rgba8-97x61.png")), /*preview=*/true);
  EXPECT_FALSE(r.fixture.aborting);
  EXPECT_EQ(r.params.Width, 97);
  EXPECT_EQ(r.params.Height, 61);
  EXPECT_EQ(r.bitmap.Width, 0);
  EXPECT_EQ(r.mask, nullptr);
}

// ---------------------------------------------------------------------------------------
// Transparency composited away

// libpng's composition at gamma 1.0.
uint8_t Over(uint8_t c, uint8_t a, uint8_t bg) {
  // t is c·a + bg·(255−a) plus 128 for rounding, and (t + t/256)/256 stands in for division by
  // 255. For example, c=200, a=128, bg=0 gives t=25728, then (25728+100)>>8 = 100, and 200·128/255
  // ≈ 100.4.
  const unsigned t = c * a + bg * (255u - a) + 128u;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// Every bitmap pixel must equal the reference colour composited over `bg`, channel by channel.
void ExpectComposited(TPngRead& r, const TRgbaPicture& ref, TRGB bg) {
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x) {
      const uint8_t* p = ref.At(x, y);
      const TRGB want{Over(p[2], p[3], bg.b), Over(p[1], p[3], bg.g), Over(p[0], p[3], bg.r)};
      ASSERT_EQ(r.bitmap.GetPixels(x, y), want) << x << "," << y;
    }
}

TEST(PngRead, IgnoreAlphaCompositesOverTheFilesBackground) {
  TPngRead r;
  // Green is set first, so the check below shows that the file's bKGD replaces it.
  r.params.PNG_Background = TRGB{0, 255, 0};
  r.Read(ReadBytes(PicturePath("png-bkgd-phys-31x17.png")), false, /*ignoreAlpha=*/true);
  ASSERT_FALSE(r.fixture.aborting);
  EXPECT_EQ(r.mask, nullptr);
  // In blue, green, red order this is pure blue.
  const TRGB blue{255, 0, 0};
  EXPECT_EQ(r.params.PNG_Background, blue);  // from bKGD (0, 0, 255)
  ExpectComposited(r, LoadReference8("png-bkgd-phys-31x17.png"), blue);
}

// Without a bKGD chunk, the caller's PNG_Background is kept and used for compositing. This holds
// both for RGBA and for a palette with tRNS.
TEST(PngRead, IgnoreAlphaWithoutBkgdCompositesOverPngBackground) {
  const TRGB green{0, 200, 0};
  for (const char* file : {"png-rgba8-97x61.png", "png-pal8-trns-97x61.png"}) {
    SCOPED_TRACE(file);
    TPngRead r;
    r.params.PNG_Background = green;
    r.Read(ReadBytes(PicturePath(file)), false, true);
    ASSERT_FALSE(r.fixture.aborting);
    EXPECT_EQ(r.params.PNG_Background, green);
    ExpectComposited(r, LoadReference8(file), green);
  }
}

// ---------------------------------------------------------------------------------------
// Interlaced pictures with alpha: every pass lands in place

TEST(PngRead, InterlacedAlphaCombinesThePasses) {
  const TRgbaPicture ref = LoadReference8("png-rgba8-97x61.png");
  // The reference is re-encoded with libpng as interlaced, so colour and alpha arrive spread
  // across the passes.
  const Bytes interlaced = EncodeWithLibpng(ref, /*interlaced=*/true);
  TPngRead masked;
  masked.Read(interlaced);
  ASSERT_FALSE(masked.fixture.aborting);
  EXPECT_TRUE(masked.params.PNG_Interlaced);
  // Every pixel's alpha and colour must land at its own place once all passes are combined.
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x) {
      const uint8_t* p = ref.At(x, y);
      ASSERT_EQ(masked.mask->GetPixel(x, y), p[3]);
      ASSERT_EQ(masked.bitmap.GetPixels(x, y), (TRGB{p[2], p[1], p[0]})) << x << "," << y;
    }
  // The same interlaced bytes, read with ignoreAlpha, must composite over the given background.
  TPngRead composited;
  const TRGB bg{10, 20, 30};
  composited.params.PNG_Background = bg;
  composited.Read(interlaced, false, true);
  ExpectComposited(composited, ref, bg);
}

// ---------------------------------------------------------------------------------------
// Damage and failing streams

TEST(PngRead, DamagedFilesSetTheAbortFlagQuietly) {
  // A bad IHDR checksum, an oversized header or a cut-off file must not throw; each only sets the
  // abort flag.
  for (const char* file : {"png-bad-ihdr-crc.png", "png-bad-huge-ihdr.png", "png-bad-truncated.png"}) {
    SCOPED_TRACE(file);
    TPngRead r;
    EXPECT_NO_THROW(r.Read(ReadBytes(PicturePath(file))));
    EXPECT_TRUE(r.fixture.aborting);
  }
  // Not a PNG at all, and nothing at all.
  for (const Bytes& bytes : {Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, Bytes{}}) {
    TPngRead r;
    r.Read(bytes);
    EXPECT_TRUE(r.fixture.aborting);
    EXPECT_EQ(r.bitmap.Width, 0);
  }
}

TEST(PngRead, ATruncatedOrStoppedReadKeepsTheRowsDecodedAndBlanksTheRest) {
  const TRgbaPicture ref = LoadReference8("png-rgba8-97x61.png");
  // At level 0 the data is stored, not compressed, so file length grows in step with the rows.
  const Bytes whole = EncodeWithLibpng(ref, false, /*level=*/0);
  const Bytes half(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  enum class TEnd { truncated, stopped };
  for (const TEnd end : {TEnd::truncated, TEnd::stopped}) {
    for (const bool dropAlpha : {false, true}) {
      SCOPED_TRACE(testing::Message() << (end == TEnd::truncated ? "truncated" : "stopped")
                                      << (dropAlpha ? ", alpha dropped" : ", alpha to the mask"));
      TPngRead r;
      // Soiled memory shows whether the rows that were not decoded are really zeroed rather than
      // left as they were.
      Soil(r.bitmap, 97, 61, ie24RGB);
      // The handler asks for a stop at the very first progress call.
      if (end == TEnd::stopped) r.fixture.progress.OnProgress = [&](TObject*, int) { r.fixture.aborting = true; };
      const Bytes& png = end == TEnd::truncated ? half : whole;
      if (dropAlpha)
        r.ReadDroppingAlpha(png);
      else
        r.Read(png);
      ASSERT_TRUE(r.fixture.aborting);
      // Even an aborted read keeps the full height of the picture.
      ASSERT_EQ(r.bitmap.Height, 61);
      const uint8_t* top = ref.At(5, 0);
      // Row 0 is decoded in both cases, because the stop comes only after it.
      EXPECT_EQ(r.bitmap.GetPixels(5, 0), (TRGB{top[2], top[1], top[0]}));
      // The stop comes after the first row; half the file holds about half the rows.
      for (const int y : {end == TEnd::stopped ? 1 : 59, 60}) {
        const uint8_t* row = r.bitmap.GetScanLine(y);
        // A blank row is RowLen zero bytes, padding included.
        const std::vector<uint8_t> blank(static_cast<size_t>(r.bitmap.RowLen), 0);
        EXPECT_EQ(std::vector<uint8_t>(row, row + r.bitmap.RowLen), blank) << "row " << y;
      }
    }
  }
}

TEST(PngRead, AHeaderAnnouncingMoreThanTheDataCouldHoldAllocatesNothing) {
  // 60000 x 60000 RGB in a few hundred bytes.
  Bytes png = EncodeWithLibpng(LoadReference8("png-pal4-97x61.png"), false);
  // Only the width and height in IHDR change. The reader must abort before allocating, since the
  // data is far too small for 60000 x 60000.
  PatchIhdrSize(png, 60000, 60000);
  TPngRead r;
  r.Read(png);
  EXPECT_TRUE(r.fixture.aborting);
  EXPECT_EQ(r.bitmap.Width, 0);
}

// A chunk of `type` holding `data`, with its length and checksum.
Bytes Chunk(const char* type, const Bytes& data) {
  Bytes chunk;
  chunk.reserve(12 + data.size());
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(uint8_t(data.size() >> shift));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  // The CRC starts at offset 4 so it covers the type and data only, as PNG requires.
  const uLong crc = crc32(0, chunk.data() + 4, uInt(chunk.size() - 4));
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(uint8_t(crc >> shift));
  return chunk;
}

// Resident memory of the process, in bytes.
int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

TEST(PngRead, TextChunksAreSkippedNeverInflatedOrKept) {
  // 200 compressed text chunks of a megabyte each before the pixels (and
  // plain ones on both sides): a few hundred KB that once held 200 MB
  // while the rows were read.
  const TRgbaPicture ref = LoadReference8("png-rgba8-97x61.png");
  const Bytes plain = EncodeWithLibpng(ref, false);
  // One MiB of 'a' compressed at level 9 takes little space, so 200 copies stay small on disk yet
  // would inflate to 200 MiB.
  Bytes text(size_t(compressBound(1 << 20)));
  uLongf packed = uLongf(text.size());
  ASSERT_EQ(compress2(text.data(), &packed, std::vector<uint8_t>(1 << 20, 'a').data(), 1 << 20, 9), Z_OK);
  text.resize(packed);
  // The zTXt head is the keyword, a NUL and compression method 0. The iTXt head is the keyword, a
  // NUL, compressed flag 1, method 0, and empty language and translated-keyword fields. The tEXt
  // holds a keyword and its text.
  const std::string zHead("Comment\0\0", 9), iHead("Comment\0\1\0\0\0", 12), tText("Title\0words", 11);
  Bytes zData(zHead.begin(), zHead.end()), iData(iHead.begin(), iHead.end());
  zData.insert(zData.end(), text.begin(), text.end());
  iData.insert(iData.end(), text.begin(), text.end());
  // The IHDR ends after the 8-byte signature and a 25-byte chunk (13 data plus 12 framing bytes);
  // the last 12 bytes are the empty IEND chunk.
  const size_t ihdrEnd = 8 + 25, iendStart = plain.size() - 12;
  // The file is rebuilt as signature and IHDR, the 200 text chunks, a tEXt, the rest of the
  // original chunks, one more zTXt, then IEND.
  Bytes png(plain.begin(), plain.begin() + std::ptrdiff_t(ihdrEnd));
  for (int i = 0; i < 200; ++i) {
    const Bytes chunk = Chunk(i % 2 ? "iTXt" : "zTXt", i % 2 ? iData : zData);
    png.insert(png.end(), chunk.begin(), chunk.end());
  }
  const Bytes title = Chunk("tEXt", Bytes(tText.begin(), tText.end()));
  png.insert(png.end(), title.begin(), title.end());
  png.insert(png.end(), plain.begin() + std::ptrdiff_t(ihdrEnd), plain.begin() + std::ptrdiff_t(iendStart));
  const Bytes after = Chunk("zTXt", zData);
  png.insert(png.end(), after.begin(), after.end());
  png.insert(png.end(), plain.begin() + std::ptrdiff_t(iendStart), plain.end());
  // The whole file must stay under 1 MiB, so any large memory use can only come from inflating the
  // text.
  ASSERT_LT(png.size(), size_t(1) << 20);

  TPngRead r;
  const int64_t before = ResidentBytes();
  int64_t most = before;
  // Resident memory is sampled at each progress call, that is, while the rows are being read.
  r.fixture.progress.OnProgress = [&](TObject*, int) { most = std::max(most, ResidentBytes()); };
  r.Read(png);
  EXPECT_FALSE(r.fixture.aborting);
  ASSERT_EQ(r.bitmap.Width, 97);
  ASSERT_EQ(r.bitmap.Height, 61);
  const uint8_t* pixel = ref.At(40, 30);
  EXPECT_EQ(r.bitmap.GetPixels(40, 30), (TRGB{pixel[2], pixel[1], pixel[0]}));
  // Peak growth must stay below 64 MiB, well short of the 200 MiB the text would fill if inflated.
  EXPECT_LT(most - before, int64_t(64) << 20);
}

// Raises after a byte budget.
class TThrowingStream : public TMemoryStream {
 public:
  // `budget_` is the stream offset beyond which no read may go.
  explicit TThrowingStream(int64_t budget) : budget_(budget) {}
  int64_t Read(void* buffer, int64_t count) override {
    // Any read that would end past the budget raises EReadError instead of returning fewer bytes.
    if (GetPosition() + count > budget_) throw EReadError("Stream read error");
    return TMemoryStream::Read(buffer, count);
  }

 private:
  int64_t budget_;
};

TEST(PngRead, StreamErrorsPassThroughLibpng) {
  const Bytes png = ReadBytes(PicturePath("png-rgba8-97x61.png"));
  // The budget is half the file, so the failure comes in the middle of the picture data.
  TThrowingStream stream(static_cast<int64_t>(png.size()) / 2);
  Fill(stream, png);
  TIEBitmap bitmap;
  TIOParamsVals params(nullptr);
  TProgressFixture fixture;
  TIEMask* mask = nullptr;
  // The stream's EReadError must come out of ReadPNGStream instead of being turned into the abort
  // flag.
  EXPECT_THROW(ReadPNGStream(&stream, &bitmap, params, fixture.progress, false, mask, false), EReadError);
  // The call may have allocated a mask through the reference, so it is freed here either way.
  delete mask;
}

// Two PNGs back to back: the first read must stop exactly where the second begins.
TEST(PngRead, TheStreamIsLeftAfterThePicture) {
  const Bytes first = ReadBytes(PicturePath("png-pal4-97x61.png"));
  const Bytes second = ReadBytes(PicturePath("png-rgba8-97x61.png"));
  Bytes both = first;
  both.insert(both.end(), second.begin(), second.end());
  TMemoryStream stream;
  Fill(stream, both);
  TIOParamsVals params(nullptr);
  TProgressFixture fixture;
  TIEMask* mask = nullptr;
  TIEBitmap a, b;
  ReadPNGStream(&stream, &a, params, fixture.progress, false, mask, false);
  // The position sits exactly at the end of the first file, ready for the second signature.
  EXPECT_EQ(stream.GetPosition(), static_cast<int64_t>(first.size()));
  ReadPNGStream(&stream, &b, params, fixture.progress, false, mask, false);
  EXPECT_FALSE(fixture.aborting);
  EXPECT_EQ(b.Width, 97);
  // The mask passed by reference is reused, and after the RGBA file it is no longer Full.
  EXPECT_FALSE(mask->Full);
  delete mask;
}

TEST(PngRead, ProgressRunsToTheEndAndStopsWhenAsked) {
  // Interlacing gives seven passes, each reporting progress per row.
  const Bytes interlaced = EncodeWithLibpng(LoadReference8("png-rgba8-97x61.png"), true);
  TPngRead r;
  int last = -1;
  int calls = 0;
  r.fixture.progress.OnProgress = [&](TObject*, int percent) {
    last = percent;
    ++calls;
  };
  r.Read(interlaced);
  EXPECT_EQ(calls, 61 * 7);  // every row of every pass
  EXPECT_EQ(last, 100);

  TPngRead stopped;
  stopped.fixture.progress.OnProgress = [&](TObject*, int) { stopped.fixture.aborting = true; };
  stopped.Read(interlaced);
  // Stopping at the first callback leaves the progress counter at 1.
  EXPECT_EQ(stopped.fixture.progress.Counter, 1);
}

TEST(PngRead, IsPNGStreamKeepsThePosition) {
  TMemoryStream stream;
  // Two leading zero bytes put the signature at offset 2.
  Bytes bytes{0, 0};
  const Bytes png = ReadBytes(PicturePath("png-pal4-97x61.png"));
  bytes.insert(bytes.end(), png.begin(), png.end());
  Fill(stream, bytes);
  stream.SetPosition(2);
  // The check looks from the current position and puts the position back afterwards.
  EXPECT_TRUE(IsPNGStream(&stream));
  EXPECT_EQ(stream.GetPosition(), 2);
  stream.SetPosition(0);
  EXPECT_FALSE(IsPNGStream(&stream));
  // Seven bytes cannot hold the 8-byte signature, so the check is false and the position stays at
  // 0.
  Fill(stream, Bytes(png.begin(), png.begin() + 7));  // one byte short
  EXPECT_FALSE(IsPNGStream(&stream));
  EXPECT_EQ(stream.GetPosition(), 0);
}

}  // namespace
