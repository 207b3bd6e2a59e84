/*
 * Tests the processing component's clipboard operations against the system clipboard. Copying is
 * checked byte by byte as a CF_DIB, and pastes read such bytes back. Selection copy, cut, point
 * and stretch paste, clear and crop are checked through pixels, undo captions and how often the
 * view reported a change. The helpers read, replace or empty the clipboard's CF_DIB, and the
 * fixture empties it before every test. The last test calls _ClearSel directly on a plain bitmap.
 */
#include <gtest/gtest.h>

#include "dibbytes.h"
#include "imaging/proc/ieclearsel.h"
#include "pixproc_fixture.h"
#include "platform/graphics/canvas.h"
#include "platform/controls/clipbrd.h"

namespace {

// The clipboard's CF_DIB bytes; empty when there is none.
Bytes ClipboardDib() {
  // An empty result stands both for a clipboard that could not be opened and for one without
  // CF_DIB data, so callers treat empty as "no DIB".
  Bytes bytes;
  if (!OpenClipboard(nullptr)) return bytes;
  if (HANDLE block = GetClipboardData(CF_DIB)) {
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    // The length is the global block's whole size, so the size checks below count every byte the
    // copy wrote, spare ones included.
    bytes.assign(data, data + GlobalSize(block));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return bytes;
}

void PutDib(const Bytes& dib) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Emptying first drops any format left by an earlier step, so later pastes can only find this
  // DIB.
  EmptyClipboard();
  SetClipboardData(CF_DIB, GlobalBlock(dib));
  CloseClipboard();
}

void EmptyTheClipboard() {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
}

uint32_t U32At(const Bytes& b, size_t at) {
  uint32_t v;
  // Reads a four-byte header or palette field at a byte offset into a uint32_t in host order,
  // without casting the vector's storage.
  std::memcpy(&v, &b[at], 4);
  return v;
}

class PixProcClipboardTest : public PixProcTest {
 protected:
  void SetUp() override {
    PixProcTest::SetUp();
    // Without this, a DIB left by an earlier test or another program would feed the pastes; the
    // "none" case of the unreadable-DIB test depends on it.
    EmptyTheClipboard();
  }
  void Mono(int w, int h) {
    TBitmap* b = view->GetFBitmap();
    // Row 0 sets x = 0 and 5, row 1 sets x = 3 and 8, so each row mixes set and clear bits and the
    // paste comparison can tell them apart.
    b->Assign(Bitmap1(w, h, [](int x, int y) { return (x * 3 + y) % 5 == 0; }).get());
    view->Update();
    // Reset after Update so the count reflects only the operation under test.
    imageChanges = 0;
  }
};

TEST_F(PixProcClipboardTest, CopyingWritesTheDibLayoutForBothDepths) {
  // 24 bits, width 5: rows of 16 bytes, bottom row first, 4 spare bytes.
  Picture(5, 3);
  proc->CopyToClipboard();
  Bytes dib = ClipboardDib();
  ASSERT_EQ(dib.size(), 40u + 3 * 16 + 4);
  // Offsets 0, 4, 8 and 14 are the BITMAPINFOHEADER's size, width, height and bit count; a
  // positive height means bottom-up rows.
  EXPECT_EQ(U32At(dib, 0), 40u);
  EXPECT_EQ(U32At(dib, 4), 5u);
  EXPECT_EQ(U32At(dib, 8), 3u);
  EXPECT_EQ(dib[14], 24);
  // Code(0, 2) is the last picture row, which the bottom-up DIB stores first; offsets 40 and 42
  // are its blue and red bytes in the DIB's BGR order.
  const TRGB bottomLeft = Code(0, 2);
  EXPECT_EQ(dib[40], bottomLeft.b);
  EXPECT_EQ(dib[42], bottomLeft.r);
  EXPECT_EQ(proc->GetUndoCount(), 0);

  // 1 bit: the black and white table, and the bits come back on paste.
  Mono(10, 4);
  std::vector<Bytes> rows;
  // Ten 1-bit pixels fill two bytes of each scan line, and only the first two bits of the second
  // byte are pixels.
  for (int y = 0; y < 4; ++y) rows.emplace_back(view->GetFBitmap()->ScanLine(y), view->GetFBitmap()->ScanLine(y) + 2);
  proc->CopyToClipboard();
  dib = ClipboardDib();
  // 40 header bytes plus two 4-byte palette entries make 48; each row's 10 bits pad to 4 bytes,
  // over 4 rows, plus the 4 spare bytes.
  ASSERT_EQ(dib.size(), 48u + 4 * 4 + 4);
  EXPECT_EQ(dib[14], 1);
  // Palette entry 0 is four zero bytes and entry 1 four 0xFF bytes, the reserved byte included.
  EXPECT_EQ(U32At(dib, 40), 0u);
  EXPECT_EQ(U32At(dib, 44), 0xFFFFFFFFu);
  // A 2 x 2 24-bit picture first, so the paste must bring back both the 1-bit format and the width
  // of 10.
  Picture(2, 2);
  proc->PasteFromClipboard();
  TBitmap* b = view->GetFBitmap();
  ASSERT_EQ(b->GetPixelFormat(), pf1bit);
  ASSERT_EQ(b->GetWidth(), 10);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(b->ScanLine(y)[0], rows[y][0]) << y;
    // The mask 0xC0 keeps pixels 8 and 9, the only real pixels in the second byte.
    EXPECT_EQ(b->ScanLine(y)[1] & 0xC0, rows[y][1] & 0xC0) << y;
  }
  EXPECT_EQ(proc->GetUndoCaptions(0), "PastFromClipboard");
  EXPECT_EQ(imageChanges, 1);
}

TEST_F(PixProcClipboardTest, SelCopyToClipGivesTheMaskBoxWithBlankCorners) {
  Picture(20, 16);
  const TPoint diamond[] = {{9, 2}, {15, 7}, {9, 12}, {3, 7}};
  view->SelectionMask->DrawPolygon(1, diamond, 4);
  view->HasSelection = true;
  TIEMask* mask = view->SelectionMask;
  proc->SelCopyToClip();
  TBitmap copy;
  const Bytes dib = ClipboardDib();
  ASSERT_FALSE(dib.empty());
  PutDib(dib);
  // With this bitmap attached, the paste lands in `copy` and not in the view, which lets the last
  // check see the view's picture untouched.
  proc->SetAttachedBitmap(&copy);
  proc->PasteFromClipboard();
  // The mask box is inclusive, hence the + 1 on each side.
  ASSERT_EQ(copy.GetWidth(), mask->X2 - mask->X1 + 1);
  ASSERT_EQ(copy.GetHeight(), mask->Y2 - mask->Y1 + 1);
  // A corner outside the diamond keeps the new bitmap's blank fill; the
  // centre holds the picture's pixel.
  EXPECT_EQ(TRGB2Key(Pixel24(&copy, 0, 0)), 0xFFFFFFu);
  // The diamond's centre (9, 7) shifted by the box origin into the copy's coordinates.
  const int cx = 9 - mask->X1, cy = 7 - mask->Y1;
  EXPECT_TRUE(Same(Pixel24(&copy, cx, cy), Code(9, 7)));
  EXPECT_EQ(view->GetFBitmap()->GetWidth(), 20) << "copying leaves the picture";
}

TEST_F(PixProcClipboardTest, SelCutToClipNeedsASelectionAndLeavesBackground) {
  Picture(12, 10);
  proc->SetReBackground(clRed);
  imageChanges = 0;  // the view tells of its new background
  // With no selection, the cut records no undo, sends no change, puts nothing on the clipboard and
  // changes no pixel.
  proc->SelCutToClip();
  EXPECT_EQ(proc->GetUndoCount(), 0);
  EXPECT_EQ(imageChanges, 0);
  EXPECT_TRUE(ClipboardDib().empty());
  EXPECT_TRUE(OriginalAt(3, 3));

  // The corners are inclusive, giving the 4 x 4 box whose size the DIB header reports below.
  view->Select(2, 3, 5, 6);
  proc->SelCutToClip();
  EXPECT_EQ(proc->GetUndoCaptions(0), "SelCutToClip");
  EXPECT_EQ(imageChanges, 1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 6;
      if (inside)
        ASSERT_EQ(TRGB2Key(At(x, y)), 0xFF0000u) << x << "," << y;
      else
        ASSERT_TRUE(OriginalAt(x, y)) << x << "," << y;
    }
  const Bytes dib = ClipboardDib();
  ASSERT_FALSE(dib.empty());
  EXPECT_EQ(U32At(dib, 4), 4u);
  EXPECT_EQ(U32At(dib, 8), 4u);
}

TEST_F(PixProcClipboardTest, PastingWithoutAReadableDibChangesNothing) {
  Picture(6, 6);
  const struct {
    const char* name;
    Bytes dib;
  } cases[] = {{"none", {}}, {"cut header", Bytes(30, 0)}, {"rows cut", Dib(4, 4, 24, BI_RGB, 0, {}, Bytes(20, 0))}};
  for (const auto& c : cases) {
    // The "none" case relies on the clipboard SetUp emptied; the later cases replace it with their
    // own bytes.
    if (!c.dib.empty()) PutDib(c.dib);
    proc->PasteFromClipboard();
    proc->PointPasteFromClip(1, 1);
    proc->SelPasteFromClipStretch();
    EXPECT_EQ(proc->GetUndoCount(), 0) << c.name;
    EXPECT_EQ(imageChanges, 0) << c.name;
    EXPECT_EQ(view->GetFBitmap()->GetWidth(), 6) << c.name;
  }
}

TEST_F(PixProcClipboardTest, PastingA256ColourDibGivesItsColoursIn24Bits) {
  Picture(3, 3);
  // Each entry is four bytes in blue, green, red order, so byte + 2 is red and + 0 is blue.
  Bytes table(256 * 4, 0);
  table[7 * 4 + 2] = 200;  // entry 7: red 200
  table[9 * 4 + 0] = 90;   // entry 9: blue 90
  // Two 8-bit pixels using entries 7 and 9, plus two zero bytes that pad the row to four.
  PutDib(Dib(2, 1, 8, BI_RGB, 0, table, {7, 9, 0, 0}));
  proc->PasteFromClipboard();
  TBitmap* b = view->GetFBitmap();
  EXPECT_EQ(b->GetPixelFormat(), pf24bit);
  EXPECT_EQ(b->GetWidth(), 2);
  // Red 200 is 0xC8 in the high byte, and blue 90 is 0x5A in the low byte.
  EXPECT_EQ(TRGB2Key(Pixel24(b, 0, 0)), 0xC80000u);
  EXPECT_EQ(TRGB2Key(Pixel24(b, 1, 0)), 0x00005Au);
}

TEST_F(PixProcClipboardTest, PointPasteIsClippedAndKeepsTheSize) {
  Picture(8, 8);
  // 12 pixels of 3 bytes make 36-byte rows with no padding, all zero.
  PutDib(Dib(12, 12, 24, BI_RGB, 0, {}, Bytes(12 * 36, 0)));  // black
  // Only the 2 x 2 corner of the 12 x 12 DIB reaches pixels 0..1, so (1, 1) turns black and (2, 2)
  // stays original.
  proc->PointPasteFromClip(-10, -10);
  EXPECT_EQ(proc->GetUndoCaptions(0), "PointPasteFromClip -10,-10");
  EXPECT_EQ(view->GetFBitmap()->GetWidth(), 8);
  EXPECT_EQ(TRGB2Key(At(1, 1)), 0u);
  EXPECT_TRUE(OriginalAt(2, 2));

  // Client coordinates when the view selects in client pixels: at zoom 200
  // the client point (8, 8) is the bitmap point (4, 4).
  Picture(8, 8);
  view->SelectionBase = iesbClientArea;
  view->SetZoom(200);
  const int bx = view->XScr2Bmp(8), by = view->YScr2Bmp(8);
  // Both must exceed 0 so that the pixel above and left of the paste point exists.
  ASSERT_GT(bx, 0);
  ASSERT_GT(by, 0);
  proc->PointPasteFromClip(8, 8);
  EXPECT_EQ(proc->GetUndoCaptions(0), "PointPasteFromClip 8,8");
  EXPECT_TRUE(OriginalAt(bx - 1, by - 1));
  EXPECT_EQ(TRGB2Key(At(bx, by)), 0u);
}

TEST_F(PixProcClipboardTest, StretchPasteFillsTheSelectionRectangle) {
  Picture(10, 10);
  // One pixel whose bytes are blue 0, green 0, red 255, and one padding byte.
  PutDib(Dib(1, 1, 24, BI_RGB, 0, {}, {0, 0, 255, 0}));  // red
  // The inclusive corners (2, 2) and (5, 4) give a 4 x 3 rectangle for the single red pixel to
  // stretch over.
  view->Select(2, 2, 5, 4);
  proc->SelPasteFromClipStretch();
  EXPECT_EQ(proc->GetUndoCaptions(0), "SelPasteFromClipStretch");
  EXPECT_EQ(TRGB2Key(At(2, 2)), 0xFF0000u);
  EXPECT_EQ(TRGB2Key(At(5, 4)), 0xFF0000u);
  EXPECT_TRUE(OriginalAt(6, 4));
  EXPECT_TRUE(OriginalAt(2, 5));
  // Without a selection it pastes the whole picture.
  view->HasSelection = false;
  // With no selection, the 1 x 1 DIB replaces the whole picture, under the plain paste caption.
  proc->SelPasteFromClipStretch();
  EXPECT_EQ(view->GetFBitmap()->GetWidth(), 1);
  EXPECT_EQ(proc->GetUndoCaptions(0), "PastFromClipboard");
}

TEST_F(PixProcClipboardTest, ClearClearSelAndCropSel) {
  Picture(10, 8);
  proc->SetReBackground(clBlue);
  imageChanges = 0;
  // ClearSel without a selection: a snapshot and Update, no pixel changed.
  proc->ClearSel();
  EXPECT_EQ(proc->GetUndoCaptions(0), "ClearSel");
  EXPECT_EQ(imageChanges, 1);
  EXPECT_TRUE(OriginalAt(0, 0));

  view->SelectionMask->SetPixel(6, 5, 1);
  view->HasSelection = true;
  proc->ClearSel();
  EXPECT_EQ(TRGB2Key(At(6, 5)), 0x0000FFu);
  EXPECT_TRUE(OriginalAt(5, 5));

  // CropSel with a 1 x 1 mask box leaves a 1 x 1 picture and no alpha.
  Picture(10, 8);
  // Creates an alpha channel, so the crop dropping it is visible below.
  view->GetAlphaChannel();
  // The earlier ClearSel left pixel (6, 5) in the mask; emptying it makes (3, 4) the whole box.
  view->SelectionMask->Empty();
  view->SelectionMask->SetPixel(3, 4, 1);
  view->HasSelection = true;
  proc->CropSel();
  EXPECT_EQ(proc->GetUndoCaptions(0), "CropSel");
  ASSERT_EQ(view->GetFBitmap()->GetWidth(), 1);
  ASSERT_EQ(view->GetFBitmap()->GetHeight(), 1);
  EXPECT_TRUE(Same(At(0, 0), Code(3, 4)));
  EXPECT_FALSE(view->GetHasAlphaChannel());
  proc->Undo();
  EXPECT_EQ(view->GetFBitmap()->GetWidth(), 10);

  // Clear fills the whole picture with the background; (9, 7) is the far corner.
  proc->Clear();
  EXPECT_EQ(proc->GetUndoCaptions(0), "Clear");
  EXPECT_EQ(TRGB2Key(At(9, 7)), 0x0000FFu);
}

TEST(ClearSel, PolygonsAreFilledOneByOne) {
  auto bitmap = Bitmap24(12, 6, [](int, int) { return Grey(255); });
  const TPoint points[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0xFFFFF, 0}, {6, 0}, {10, 0}, {10, 4}, {6, 4}};
  _ClearSel(bitmap.get(), points, 9, clBlack);
  // Pixels inside each square turn black, while (5, 1) between the squares and (1, 5) below them
  // stay white.
  EXPECT_EQ(TRGB2Key(Pixel24(bitmap.get(), 1, 1)), 0u);
  EXPECT_EQ(TRGB2Key(Pixel24(bitmap.get(), 7, 1)), 0u);
  EXPECT_EQ(TRGB2Key(Pixel24(bitmap.get(), 5, 1)), 0xFFFFFFu);
  EXPECT_EQ(TRGB2Key(Pixel24(bitmap.get(), 1, 5)), 0xFFFFFFu);
}

}  // namespace
