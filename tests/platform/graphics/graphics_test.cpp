/*
 * Tests the bitmap and colour layer: system colours resolving to fixed RGB values, TBitmap's size,
 * pixel format, palette and scan lines, and BMP reading and writing through streams and files.
 * Most tests change a TBitmap through its own setters and then read the result back from the
 * wrapped QImage with PixelAt, so each check compares what the wrapper did with what Qt actually
 * holds. The paletted-BMP test builds BMP bytes by hand. This pins down row order, colour-table
 * order and header checks without relying on the bitmap's own writer.
 */
#include "platform/graphics/graphics.h"

#include <gtest/gtest.h>

#include <QColor>

#include <vector>

#include "platform/graphics/canvas.h"
#include "support/testenv.h"

namespace {

// Reads through the wrapped QImage, so the colour is Qt's reading of whatever format the bitmap
// currently holds.
QColor PixelAt(const TBitmap& b, int x, int y) { return b.Image().pixelColor(x, y); }

// Black in any format (index 0 of the fresh 1-bit and 8-bit tables is black).
void SetBlack(TBitmap& b, int x, int y) {
  // Formats of eight bits or fewer are indexed, and there setPixel takes a palette index rather
  // than a colour; deeper formats take the colour directly.
  if (b.Image().depth() <= 8) {
    b.Image().setPixel(x, y, 0);
  } else {
    b.Image().setPixelColor(x, y, QColor(0, 0, 0));
  }
}

TEST(Colors, SystemColoursResolveFromTheClassicScheme) {
  struct Case {
    TColor color;
    int32_t rgb;
  } cases[] = {
      {clBtnFace, 0xC0C0C0}, {clBtnShadow, 0x808080}, {clWindow, 0xFFFFFF}, {clWindowText, 0},
      {clHighlight, 0x800000}, {clInfoBk, 0xE1FFFF},  {clRed, 0x0000FF},     {clTeal, 0x808000},
  };
  // The expected values show the packing: clRed gives 0x0000FF, so the lowest byte is red and the
  // highest blue, which ToQColor turns back into QColor(255, 0, 0).
  for (const Case& c : cases) EXPECT_EQ(ColorToRGB(c.color), c.rgb) << std::hex << c.color;
  // An index with no entry in the scheme, here 99, yields 0.
  EXPECT_EQ(GetSysColor(99), 0);
  EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
  EXPECT_EQ(ToQColor(clBtnFace), QColor(192, 192, 192));
}

TEST(Bitmap, StartsEmptyAs24Bit) {
  TBitmap b;
  EXPECT_EQ(b.GetWidth(), 0);
  EXPECT_EQ(b.GetHeight(), 0);
  EXPECT_TRUE(b.GetEmpty());
  EXPECT_EQ(b.GetPixelFormat(), pf24bit);
  // A default bitmap has no pixels yet, so there is no row to hand out even for row 0.
  EXPECT_EQ(b.ScanLine(0), nullptr);
}

// Every format the bitmap accepts, pfDevice included, so loops over it cover each storage layout.
const TPixelFormat kFormats[] = {pf1bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice};

// Growing from 3 x 2 to 13 x 5 must keep the pixel at (1, 1) and fill both the new columns and the
// new rows with white. Shrinking the width back to 2 must still leave (1, 1) in place.
TEST(Bitmap, GrowingKeepsTheTopLeftAndAddsWhiteInEveryFormat) {
  for (TPixelFormat f : kFormats) {
    TBitmap b;
    b.SetPixelFormat(f);
    b.SetSize(3, 2);
    EXPECT_EQ(PixelAt(b, 2, 1), QColor(255, 255, 255)) << f;
    SetBlack(b, 1, 1);
    b.SetSize(13, 5);
    EXPECT_EQ(b.GetPixelFormat(), f);
    EXPECT_EQ(PixelAt(b, 1, 1), QColor(0, 0, 0)) << f;
    EXPECT_EQ(PixelAt(b, 0, 0), QColor(255, 255, 255)) << f;
    EXPECT_EQ(PixelAt(b, 12, 4), QColor(255, 255, 255)) << f;
    EXPECT_EQ(PixelAt(b, 9, 1), QColor(255, 255, 255)) << f;
    b.SetWidth(2);
    EXPECT_EQ(PixelAt(b, 1, 1), QColor(0, 0, 0)) << f;
  }
}

// Black and white must come through every conversion exactly; for the red pixel only the red
// channel is required to stay at 255.
TEST(Bitmap, FormatChangesKeepThePicture) {
  TBitmap b;
  b.SetSize(9, 3);
  b.Image().setPixelColor(8, 2, QColor(0, 0, 0));
  b.Image().setPixelColor(0, 0, QColor(255, 0, 0));
  for (TPixelFormat f : {pf32bit, pf8bit, pf16bit, pf24bit}) {
    b.SetPixelFormat(f);
    EXPECT_EQ(b.GetPixelFormat(), f);
    EXPECT_EQ(PixelAt(b, 8, 2), QColor(0, 0, 0)) << f;
    EXPECT_EQ(PixelAt(b, 0, 0).red(), 255) << f;
    EXPECT_EQ(PixelAt(b, 1, 0), QColor(255, 255, 255)) << f;
  }
  b.SetMonochrome(true);
  EXPECT_EQ(b.GetPixelFormat(), pf1bit);
  EXPECT_EQ(b.Image().format(), QImage::Format_Mono);
  // Set bits are white; red is nearer to black.
  EXPECT_EQ(b.ScanLine(2)[1] & 0x80, 0);
  // Mono rows pack pixels most significant bit first, so pixel (0, 0) is bit 0x80 of byte 0. Red
  // sums to 255, under the white threshold, so it turns black.
  EXPECT_EQ(b.ScanLine(0)[0] & 0x80, 0);
  // Pixel (1, 0) was white, so its bit, 0x40 of byte 0, is set.
  EXPECT_EQ(b.ScanLine(0)[0] & 0x40, 0x40);
}

TEST(Bitmap, RowsStayPutWhenTheBitmapIsCopied) {
  TBitmap a, b;
  a.SetSize(4, 4);
  uint8_t* row = a.ScanLine(2);
  b.Assign(&a);
  // Assigning from a must not move a's rows: the pointer taken before Assign stays valid, and
  // writing through it leaves b's copy untouched.
  EXPECT_EQ(a.ScanLine(2), row);
  row[0] = 7;
  EXPECT_NE(b.ScanLine(2)[0], 7);
  EXPECT_EQ(b.GetWidth(), 4);
  b.Assign(nullptr);
  EXPECT_TRUE(b.GetEmpty());
  // Rows outside 0 to height - 1 give null, on both sides.
  EXPECT_EQ(a.ScanLine(-1), nullptr);
  EXPECT_EQ(a.ScanLine(4), nullptr);
}

// 1 bit keeps the light pixels (channels summing past half their range)
// white and the rest black, from every layout a picture is held in, across
// rows whose width is no multiple of eight.
TEST(Bitmap, OneBitThresholdsEveryLayoutAlike) {
  const int width = 19, height = 5;
  // Mixes the coordinates into each channel so the pixels fall on both sides of the threshold.
  auto colour = [](int x, int y) { return QColor((x * 37 + y * 11) % 256, (x * 53) % 256, (y * 97 + x * 5) % 256); };
  for (TPixelFormat f : {pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
    TBitmap b;
    b.SetPixelFormat(f);
    b.SetSize(width, height);
    // Colours are set through the canvas so that each format stores them in its own layout.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) b.GetCanvas()->SetPixel(x, y, RGB(colour(x, y).red(), colour(x, y).green(), colour(x, y).blue()));
    // Records what each format actually stored, since 15- and 16-bit layouts round the channels.
    // The threshold is then applied to these stored colours, not to the requested ones.
    std::vector<QColor> held;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) held.push_back(PixelAt(b, x, y));
    b.SetPixelFormat(pf1bit);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const QColor c = held[size_t(y * width + x)];
        // The channels sum to at most 765, so above 382 means above half. For example, (200, 100,
        // 90) sums to 390 and becomes white, while (200, 100, 80) sums to 380 and becomes black.
        const QColor want = c.red() + c.green() + c.blue() > 382 ? QColor(255, 255, 255) : QColor(0, 0, 0);
        EXPECT_EQ(PixelAt(b, x, y), want) << f << " at " << x << "," << y;
      }
  }
}

TEST(Bitmap, PaletteEntries) {
  TBitmap b;
  b.SetPixelFormat(pf1bit);
  TPaletteEntry e[256] = {};
  // A 1-bit bitmap has exactly two entries, black then white, so asking for 256 returns 2.
  ASSERT_EQ(b.GetPaletteEntries(0, 256, e), 2);
  EXPECT_EQ(e[0].peRed, 0);
  EXPECT_EQ(e[1].peGreen, 255);

  b.SetPixelFormat(pf8bit);
  b.SetSize(2, 2);
  EXPECT_EQ(b.PaletteSize(), 256);
  TPaletteEntry red{255, 0, 0, 0};
  b.SetPaletteEntries(200, 1, &red);
  // Entries start at 199 and the table ends at 256, so only 57 of the 100 asked for are returned,
  // and e[1] is entry 200.
  ASSERT_EQ(b.GetPaletteEntries(199, 100, e), 57);
  EXPECT_EQ(e[1].peRed, 255);
  EXPECT_EQ(b.Image().colorCount(), 256);
  // Writing index 200 straight into the row makes the pixel take that entry's colour.
  b.ScanLine(0)[0] = 200;
  EXPECT_EQ(PixelAt(b, 0, 0), QColor(255, 0, 0));

  TBitmap rgb;
  // A 24-bit bitmap has no palette, so nothing is returned.
  EXPECT_EQ(rgb.GetPaletteEntries(0, 1, e), 0);
}

TEST(Bitmap, BmpStreamRoundTripKeepsFormatAndPixels) {
  for (TPixelFormat f : kFormats) {
    TBitmap b;
    b.SetPixelFormat(f);
    b.SetSize(11, 3);
    SetBlack(b, 10, 2);
    SetBlack(b, 3, 0);
    TMemoryStream s;
    b.SaveToStream(&s);
    // Bytes after the BMP must be left unread, so loading has to stop at the end of the bitmap's
    // own data.
    const char trailer[] = "tail";
    s.WriteBuffer(trailer, 4);
    s.SetPosition(0);
    TBitmap c;
    c.LoadFromStream(&s);
    // After loading, the stream sits just before the 4-byte trailer.
    EXPECT_EQ(s.GetPosition(), s.GetSize() - 4) << f;
    // pfDevice is read back as 32-bit; every other format comes back as itself.
    TPixelFormat expected = f == pfDevice ? pf32bit : f;
    EXPECT_EQ(c.GetPixelFormat(), expected);
    ASSERT_EQ(c.GetWidth(), 11);
    ASSERT_EQ(c.GetHeight(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 11; ++x) EXPECT_EQ(PixelAt(c, x, y), PixelAt(b, x, y)) << f << " " << x << "," << y;
  }
}

TEST(Bitmap, BadStreamsRaiseAndLeaveThePicture) {
  TBitmap good;
  good.SetSize(5, 5);
  TMemoryStream whole;
  good.SaveToStream(&whole);

  // keep is the number of saved bytes copied, with -1 meaning all of them. corruptAt is the byte
  // overwritten with 'X', with -1 meaning none.
  struct Case {
    const char* what;
    int64_t keep;
    int corruptAt;
  } cases[] = {{"empty", 0, -1}, {"header only", 14, -1}, {"bad magic", -1, 0}, {"cut pixels", 80, -1}};
  for (const Case& c : cases) {
    TMemoryStream s;
    s.WriteBuffer(whole.Memory(), c.keep < 0 ? whole.GetSize() : c.keep);
    if (c.corruptAt >= 0) static_cast<uint8_t*>(s.Memory())[c.corruptAt] = 'X';
    s.SetPosition(0);
    TBitmap b;
    b.SetSize(2, 2);
    EXPECT_THROW(b.LoadFromStream(&s), EInvalidGraphic) << c.what;
    // The 2 x 2 picture set before the failed load is still there.
    EXPECT_EQ(b.GetWidth(), 2) << c.what;
  }
}

TEST(Bitmap, SavesAndLoadsFiles) {
  cwtest::TempDir dir;
  TBitmap b;
  b.SetSize(4, 2);
  b.Image().setPixelColor(1, 1, QColor(10, 20, 30));
  b.SaveToFile(dir.file("pic.bmp"));
  TBitmap c;
  c.LoadFromFile(dir.file("pic.bmp"));
  EXPECT_EQ(PixelAt(c, 1, 1), QColor(10, 20, 30));
}

}  // namespace

// A 1-bit BMP whose colour table lists white first: the rows must come back
// as stored, with the palette as stored, so that raw-row readers agree with
// the colours. Also an 8-bit BMP written top-down (negative height).
TEST(Bitmap, PalettedBmpRowsLoadAsStored) {
  // Little-endian writers for the BMP header fields.
  auto le16 = [](std::vector<uint8_t>& v, uint32_t x) { v.push_back(x & 0xFF); v.push_back((x >> 8) & 0xFF); };
  auto le32 = [&](std::vector<uint8_t>& v, uint32_t x) { le16(v, x & 0xFFFF); le16(v, x >> 16); };
  auto makeBmp = [&](int bits, int32_t height, const std::vector<uint32_t>& palette,
                     const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> v;
    // Pixel data begins after the 14-byte file header, the 40-byte info header and four bytes per
    // colour-table entry.
    const uint32_t offBits = 14 + 40 + uint32_t(palette.size()) * 4;
    le16(v, 0x4D42); le32(v, offBits + uint32_t(rows.size())); le32(v, 0); le32(v, offBits);
    // The width is always 3, so a 1-bit row uses its top three bits and an 8-bit row three bytes,
    // each row padded to 4 bytes.
    le32(v, 40); le32(v, 3); le32(v, uint32_t(height)); le16(v, 1); le16(v, uint16_t(bits));
    le32(v, 0); le32(v, uint32_t(rows.size())); le32(v, 0); le32(v, 0);
    // The colour count is the table's length, telling the reader how many entries come before the
    // rows.
    le32(v, uint32_t(palette.size())); le32(v, 0);
    for (uint32_t c : palette) le32(v, c);
    v.insert(v.end(), rows.begin(), rows.end());
    return v;
  };
  auto load = [](const std::vector<uint8_t>& bytes, TBitmap& bitmap) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    stream.SetPosition(0);
    bitmap.LoadFromStream(&stream);
  };

  // White first; bottom row stored first: bottom row 0b101, top row 0b010.
  TBitmap mono;
  // Each 1-bit row is one data byte plus three bytes of padding.
  load(makeBmp(1, 2, {0x00FFFFFF, 0x00000000}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}), mono);
  ASSERT_EQ(mono.GetPixelFormat(), pf1bit);
  // Mask 0xE0 keeps the three bits that a width of 3 uses.
  EXPECT_EQ(mono.ScanLine(0)[0] & 0xE0, 0x40);
  EXPECT_EQ(mono.ScanLine(1)[0] & 0xE0, 0xA0);
  TPaletteEntry entries[2];
  ASSERT_EQ(mono.GetPaletteEntries(0, 2, entries), 2);
  EXPECT_EQ(entries[0].peRed, 255);
  EXPECT_EQ(entries[1].peRed, 0);
  EXPECT_EQ(mono.GetCanvas()->GetPixel(1, 0), clBlack);  // bit set = entry 1 = black
  EXPECT_EQ(mono.GetCanvas()->GetPixel(0, 0), clWhite);

  // 8-bit, top-down: first stored row is the top row.
  TBitmap indexed;
  // Rows are 2, 1, 0 and 0, 1, 2, each padded by one byte to four.
  load(makeBmp(8, -2, {0x000000FF, 0x0000FF00, 0x00FF0000}, {2, 1, 0, 0, 0, 1, 2, 0}), indexed);
  ASSERT_EQ(indexed.GetPixelFormat(), pf8bit);
  EXPECT_EQ(indexed.ScanLine(0)[0], 2);
  EXPECT_EQ(indexed.ScanLine(1)[2], 2);

  // A colour table that runs past the data is refused.
  TBitmap cut;
  std::vector<uint8_t> bad = makeBmp(8, 1, {0, 0, 0}, {0, 0, 0, 0});
  // Byte 14 + 32 is the colour-count field of the info header. 200 entries need 800 bytes of
  // table, far more than the file holds.
  bad[14 + 32] = 200;  // 200 colours claimed
  bad.resize(bad.size());
  EXPECT_THROW(load(bad, cut), EInvalidGraphic);
}
