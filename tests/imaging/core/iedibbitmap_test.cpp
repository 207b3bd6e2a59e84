/*
 * Unit tests for TIEDibbitmap and TIEWorkBitmap, checking how each one sizes, lays out and frees
 * its pixel block. Each test builds its own bitmap, allocates it with a width, height and bit
 * depth, and then checks several things: the derived row length, the bottom-up order of scan
 * lines, typed pixel addresses, copying and the out-of-memory path. Row lengths here are padded to
 * a multiple of four bytes, so a 10-pixel 24-bit row takes 32 bytes rather than 30.
 */
#include "imaging/core/iedibbitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "support/sanitizer.h"

// A fresh dib reports no width, no pixel format and no scan line, yet its BitmapInfo is already
// prepared: a 40-byte header, one plane, no compression, and a two-entry palette of black then
// white, 40 + 2 * 4 = 48 bytes in all.
TEST(DibBitmap, EmptyUntilAllocatedWithAPreparedHeader) {
  TIEDibbitmap dib;
  EXPECT_EQ(dib.GetWidth(), 0);
  EXPECT_EQ(dib.GetPixelFormat(), ienull);
  EXPECT_EQ(dib.GetScanLine(0), nullptr);
  EXPECT_EQ(sizeof(dib.BitmapInfo), 48u);
  EXPECT_EQ(dib.BitmapInfo.bmiHeader.biSize, 40u);
  EXPECT_EQ(dib.BitmapInfo.bmiHeader.biPlanes, 1);
  EXPECT_EQ(dib.BitmapInfo.bmiHeader.biCompression, BI_RGB);
  EXPECT_EQ(dib.BitmapInfo.bmiColors[0].rgbRed, 0);
  EXPECT_EQ(dib.BitmapInfo.bmiColors[1].rgbRed, 255);
  EXPECT_EQ(dib.BitmapInfo.bmiColors[1].rgbGreen, 255);
  EXPECT_EQ(dib.BitmapInfo.bmiColors[1].rgbBlue, 255);

  // Zero sizes and other depths are ignored.
  for (auto [w, h, bits] : {std::tuple{0, 5, 24}, std::tuple{5, 0, 1}, std::tuple{5, 5, 8},
                            std::tuple{-3, 5, 24}}) {
    // Only 1 and 24 bits with both sizes positive get a block, so each of these calls leaves Bits
    // null; the Allocate call with ie8g shows the format path refuses that depth too.
    dib.AllocateBits(w, h, bits);
    EXPECT_EQ(dib.Bits, nullptr);
  }
  dib.Allocate(5, 5, ie8g);
  EXPECT_EQ(dib.Bits, nullptr);
}

// The header is filled from the allocation, with biSizeImage = rowLen * 5; for example 32 * 5 =
// 160 bytes for the 24-bit case and 4 * 5 = 20 for the 1-bit one.
TEST(DibBitmap, RowsLieBottomUpInAZeroedBlock) {
  struct Case {
    TIEPixelFormat format;
    int bits, rowLen;
  };
  for (const Case& c : {Case{ie24RGB, 24, 32}, Case{ie1g, 1, 4}}) {
    TIEDibbitmap dib;
    dib.Allocate(10, 5, c.format);
    ASSERT_NE(dib.Bits, nullptr);
    EXPECT_EQ(dib.GetPixelFormat(), c.format);
    EXPECT_EQ(dib.GetBitCount(), c.bits);
    EXPECT_EQ(dib.GetRowLen(), c.rowLen);
    EXPECT_EQ(dib.BitmapInfo.bmiHeader.biWidth, 10);
    EXPECT_EQ(dib.BitmapInfo.bmiHeader.biHeight, 5);
    EXPECT_EQ(dib.BitmapInfo.bmiHeader.biBitCount, c.bits);
    EXPECT_EQ(dib.BitmapInfo.bmiHeader.biSizeImage, uint32_t(c.rowLen * 5));
    EXPECT_EQ(dib.GetScanLine(4), dib.Bits);
    EXPECT_EQ(dib.GetScanLine(0), dib.Bits + 4 * c.rowLen);
    // Every byte, padding included, must start at zero.
    for (int i = 0; i < c.rowLen * 5; ++i) ASSERT_EQ(dib.Bits[i], 0);
  }
}

// Assign must replace a 50 x 50 1-bit dib with a 3 x 2 24-bit copy of the source; the 24 bytes
// compared are two rows of 9 bytes padded to 12.
TEST(DibBitmap, AssignCopiesOnlyAnotherDib) {
  TIEDibbitmap source;
  source.AllocateBits(3, 2, 24);
  // Numbering the bytes 1..24 makes any byte that is misplaced or left out show up in the memcmp.
  for (int i = 0; i < source.RowLen * 2; ++i) source.Bits[i] = static_cast<uint8_t>(i + 1);

  TIEDibbitmap copy;
  copy.AllocateBits(50, 50, 1);
  copy.Assign(&source);
  ASSERT_EQ(copy.GetWidth(), 3);
  EXPECT_EQ(copy.GetHeight(), 2);
  EXPECT_EQ(copy.GetBitCount(), 24);
  EXPECT_EQ(std::memcmp(copy.Bits, source.Bits, 24), 0);

  TObject other;
  // Assigning an object that is not a dib leaves the copy as it was.
  copy.Assign(&other);
  EXPECT_EQ(copy.GetWidth(), 3);

  // FreeBits releases the block and resets the width and row length to zero.
  copy.FreeBits();
  EXPECT_EQ(copy.Bits, nullptr);
  EXPECT_EQ(copy.GetWidth(), 0);
  EXPECT_EQ(copy.GetRowLen(), 0);
}

// CopyToTBitmap must keep width, height and depth, and keep scan line numbering: pixels (0, 0) and
// (2, 1) land at the same places in the TBitmap.
TEST(DibBitmap, CopyToTBitmapKeepsRowsAndDepth) {
  TIEDibbitmap dib;
  dib.AllocateBits(3, 2, 24);
  TRGB* top = reinterpret_cast<TRGB*>(dib.GetScanLine(0));
  TRGB* bottom = reinterpret_cast<TRGB*>(dib.GetScanLine(1));
  top[0] = {1, 2, 3};
  bottom[2] = {7, 8, 9};
  TBitmap bitmap;
  dib.CopyToTBitmap(&bitmap);
  ASSERT_EQ(bitmap.GetWidth(), 3);
  ASSERT_EQ(bitmap.GetHeight(), 2);
  EXPECT_EQ(bitmap.GetPixelFormat(), pf24bit);
  EXPECT_EQ(reinterpret_cast<TRGB*>(bitmap.ScanLine(0))[0], (TRGB{1, 2, 3}));
  EXPECT_EQ(reinterpret_cast<TRGB*>(bitmap.ScanLine(1))[2], (TRGB{7, 8, 9}));

  // A 9-pixel 1-bit row spills into a second byte, and only that byte's high bit belongs to the
  // picture, so only that bit of the copy is checked.
  TIEDibbitmap mono;
  mono.AllocateBits(9, 1, 1);
  mono.GetScanLine(0)[0] = 0x81;
  mono.GetScanLine(0)[1] = 0x80;
  mono.CopyToTBitmap(&bitmap);
  EXPECT_EQ(bitmap.GetPixelFormat(), pf1bit);
  EXPECT_EQ(bitmap.GetWidth(), 9);
  EXPECT_EQ(bitmap.ScanLine(0)[0], 0x81);
  EXPECT_EQ(bitmap.ScanLine(0)[1] & 0x80, 0x80);
}

// At 10 x 4 x 8 a row is 12 bytes and rows are bottom-up. GetPByte(0, 0) is therefore the top
// row's start at 3 * 12, and GetPByte(3, 5) is byte 5 of the bottom row.
TEST(WorkBitmap, RowsAndTypedAddresses) {
  TIEWorkBitmap work(10, 4, 8);
  EXPECT_EQ(work.RowLen, 12);
  ASSERT_NE(work.Bits, nullptr);
  EXPECT_EQ(work.GetPByte(0, 0), work.Bits + 3 * 12);
  EXPECT_EQ(work.GetPByte(3, 5), work.Bits + 5);

  struct Case {
    int bits, rowLen, step;
  };
  // Each depth is paired with its padded row length. Column 2 lies 6 bytes in at 24 bits, 8 at 32
  // bits and 16 at 64 bits, and column 3 lies 12 bytes in at 32 bits.
  for (const Case& c : {Case{24, 32, 3}, Case{32, 40, 4}, Case{64, 80, 8}, Case{1, 4, 0}}) {
    TIEWorkBitmap w(10, 2, c.bits);
    EXPECT_EQ(w.RowLen, c.rowLen) << c.bits;
    EXPECT_EQ(w.GetScanline(1), w.Bits) << c.bits;
    uint8_t* top = w.GetScanline(0);
    if (c.bits == 24) {
      EXPECT_EQ(reinterpret_cast<uint8_t*>(w.GetPRGB(0, 2)), top + 6);
    } else if (c.bits == 32) {
      EXPECT_EQ(reinterpret_cast<uint8_t*>(w.GetPSingle(0, 2)), top + 8);
      EXPECT_EQ(reinterpret_cast<uint8_t*>(w.GetPInteger(0, 3)), top + 12);
    } else if (c.bits == 64) {
      EXPECT_EQ(reinterpret_cast<uint8_t*>(w.GetPDouble(0, 2)), top + 16);
    }
  }

  // SetBit counts from the most significant bit. Column 0 sets 0x80 of byte 0, and column 9 clears
  // 0x40 of byte 1, turning 0xFF into 0xBF.
  TIEWorkBitmap bits(16, 1, 1);
  bits.Bits[0] = 0x00;
  bits.Bits[1] = 0xFF;
  bits.SetBit(0, 0, true);
  bits.SetBit(0, 9, false);
  EXPECT_EQ(bits.Bits[0], 0x80);
  EXPECT_EQ(bits.Bits[1], 0xBF);
}

// A zero width leaves the work bitmap unallocated. Repeating AllocateBits with the same sizes
// keeps the same block and its contents, and a new depth resizes the rows to 4 * 3 = 12 bytes.
TEST(WorkBitmap, ReusedWithoutClearingWhenNothingChanges) {
  TIEWorkBitmap work(0, 4, 8);
  EXPECT_EQ(work.Bits, nullptr);
  EXPECT_EQ(work.Width, 0);

  work.AllocateBits(4, 4, 8);
  uint8_t* block = work.Bits;
  block[0] = 42;
  work.AllocateBits(4, 4, 8);
  EXPECT_EQ(work.Bits, block);
  EXPECT_EQ(work.Bits[0], 42);

  work.AllocateBits(4, 4, 24);
  EXPECT_EQ(work.BitCount, 24);
  EXPECT_EQ(work.RowLen, 12);
  work.FreeBits();
  EXPECT_EQ(work.Bits, nullptr);
  EXPECT_EQ(work.Width + work.Height + work.BitCount + work.RowLen, 0);
}

// INT_MAX pixels of 8 bytes give a row length too large for 32 bits, so the constructor throws
// EOutOfMemory instead of allocating.
TEST(WorkBitmap, OversizedBuffersRaiseOutOfMemory) {
  // A row longer than 32 bits can count.
  EXPECT_THROW(TIEWorkBitmap(INT_MAX, 1, 64), EOutOfMemory);
#if CW_HUGE_ALLOCATIONS_FAIL
  // Rows that fit, but a block no machine has (1.5 * 2^50 bytes).
  EXPECT_THROW(TIEWorkBitmap(1 << 20, 1 << 30, 12), EOutOfMemory);
#endif
  // A failed AllocateBits on a bitmap that already has a block throws and leaves it freed with
  // zero width; it does not keep the old 2 x 2 block.
  TIEWorkBitmap work(2, 2, 8);
  EXPECT_THROW(work.AllocateBits(INT_MAX, 2, 64), EOutOfMemory);
  EXPECT_EQ(work.Bits, nullptr);
  EXPECT_EQ(work.Width, 0);
}
