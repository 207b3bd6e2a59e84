/*
 * Tests TPixProc's defaults and caption format, and then the editing template through
 * TProbeProc::Invert. The cases cover the whole picture, an empty mask, a rectangle, a shaped
 * mask, a 1-bit picture and AutoUndo off. Further tests attach a view, a plain bitmap or a TImage
 * and check which bitmap the component works on, how the view's change listener comes and goes,
 * and what is cleared when an owner or the component is freed. They also show background and alpha
 * being forwarded to an attached view, and the component the view makes and frees itself.
 */
#include "imaging/proc/pixproc.h"

#include <gtest/gtest.h>

#include <memory>

#include "imaging/io/pixio.h"
#include "pixproc_fixture.h"
#include "platform/controls/extctrls.h"
#include "platform/graphics/picture.h"

namespace {

TEST(PixProcCaption, NameThenIntegerArgumentsSeparatedByCommas) {
  // The name, a space, then the integers joined by commas with no spaces; without arguments only
  // the name remains.
  EXPECT_EQ(PixProcCaption("HSLvar", {10, -5, 0}), "HSLvar 10,-5,0");
  EXPECT_EQ(PixProcCaption("Contrast", {20}), "Contrast 20");
  EXPECT_EQ(PixProcCaption("ConvertToGray"), "ConvertToGray");
}

TEST(PixProcDefaults, NothingAttachedAndEmptyLists) {
  TPixProc proc(nullptr);
  EXPECT_TRUE(proc.AutoUndo);
  // By default the component keeps one undo step, and the undo location is file.
  EXPECT_EQ(proc.UndoLimit, 1);
  EXPECT_EQ(proc.UndoLocation, ieFile);
  EXPECT_EQ(proc.MsgLanguage, msSystem);
  EXPECT_EQ(proc.GetPRPreviewParams(), 0u);
  EXPECT_EQ(proc.GetReBackground(), TColor(0));
  EXPECT_EQ(proc.GetAttachedPix(), nullptr);
  EXPECT_EQ(proc.GetWorkingBitmap(), nullptr);
  EXPECT_FALSE(proc.GetCanUndo());
  EXPECT_EQ(proc.GetRedoCount(), 0);
  ASSERT_NE(proc.GetPreviewFont(), nullptr);
  TFont font;
  font.Name = "SimSun";
  // The font's properties are copied: the name arrives, yet the component keeps its own font
  // object.
  proc.SetPreviewFont(&font);
  EXPECT_EQ(proc.GetPreviewFont()->Name, "SimSun");
  EXPECT_NE(proc.GetPreviewFont(), &font);
}

// ---- the operation template ---------------------------------------------------------

TEST_F(PixProcTest, WithoutSelectionTheWholePictureIsProcessedOnceAndTheViewTold) {
  Picture(12, 9);
  proc->Invert("HSLvar 10,-5,0");
  ASSERT_EQ(proc->Regions.size(), 1u);
  // The worker gets exclusive end corners, which here equal the picture's width and height.
  EXPECT_EQ(proc->Regions[0], Rect(0, 0, 12, 9));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_TRUE(InvertedAt(x, y)) << x << "," << y;
  // Exactly one change report per operation, and the caption passed to Invert becomes the undo
  // caption.
  EXPECT_EQ(imageChanges, 1);
  EXPECT_EQ(proc->GetUndoCaptions(0), "HSLvar 10,-5,0");
}

TEST_F(PixProcTest, SelectionWithEmptyMaskKeepsTheWholePicture) {
  Picture(12, 9);
  view->HasSelection = true;
  // A selection flag with an empty mask still counts as a selection, but its box is the whole
  // picture.
  view->SelectionMask->Empty();
  int x1, y1, x2, y2, count;
  const TPoint* poly;
  TIEMask* mask;
  EXPECT_TRUE(proc->GetReSel(x1, y1, x2, y2, poly, count, mask));
  EXPECT_EQ(mask, view->SelectionMask);
  EXPECT_EQ(Rect(x1, y1, x2, y2), Rect(0, 0, 12, 9));
  proc->Invert();
  EXPECT_TRUE(InvertedAt(0, 0));
  EXPECT_TRUE(InvertedAt(11, 8));
}

TEST_F(PixProcTest, RectangleSelectionIsTheMaskBoxMadeExclusive) {
  Picture(20, 16);
  view->Select(3, 4, 9, 10);
  int x1, y1, x2, y2, count;
  const TPoint* poly;
  TIEMask* mask;
  ASSERT_TRUE(proc->GetReSel(x1, y1, x2, y2, poly, count, mask));
  // The inclusive corners (3, 4) and (9, 10) become the exclusive (10, 11) by adding one.
  EXPECT_EQ(Rect(x1, y1, x2, y2), Rect(3, 4, 10, 11));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(poly, view->GetPolySelArray());
  proc->Invert();
  // The worker sees the box only, copied out to a bitmap of its own.
  EXPECT_EQ(proc->Regions[0], Rect(0, 0, 7, 7));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 3 && x <= 9 && y >= 4 && y <= 10;
      if (inside) {
        ASSERT_TRUE(InvertedAt(x, y)) << x << "," << y;
      } else {
        ASSERT_TRUE(OriginalAt(x, y)) << x << "," << y;
      }
    }
}

TEST_F(PixProcTest, ShapedMaskChangesOnlyItsPixels) {
  Picture(20, 16);
  // A diamond: inside its box, the corners stay outside the mask.
  const TPoint diamond[] = {{10, 2}, {17, 8}, {10, 14}, {3, 8}};
  view->SelectionMask->DrawPolygon(1, diamond, 4);
  view->HasSelection = true;
  TIEMask* mask = view->SelectionMask;
  ASSERT_FALSE(mask->IsEmpty());
  proc->Invert();
  int changedInside = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) {
      // Whether each pixel changed is decided by the mask alone, not by its bounding box.
      if (mask->IsPointInside(x, y)) {
        ASSERT_TRUE(InvertedAt(x, y)) << x << "," << y;
        ++changedInside;
      } else {
        ASSERT_TRUE(OriginalAt(x, y)) << x << "," << y;
      }
    }
  EXPECT_GT(changedInside, 0);
  EXPECT_FALSE(mask->IsPointInside(mask->X1, mask->Y1));  // a box corner left alone
}

TEST_F(PixProcTest, OneBitPictureIsLeftAloneWithoutSnapshotOrUpdate) {
  Picture(8, 8);
  // After this switch, Has24BitPicture fails and Invert returns before the template runs, so no
  // worker call, snapshot or notification happens.
  view->GetFBitmap()->SetPixelFormat(pf1bit);
  imageChanges = 0;
  proc->Invert();
  EXPECT_TRUE(proc->Regions.empty());
  EXPECT_EQ(proc->GetUndoCount(), 0);
  EXPECT_EQ(imageChanges, 0);
}

TEST_F(PixProcTest, AutoUndoOffSavesNothing) {
  Picture(4, 4);
  proc->AutoUndo = false;
  proc->Invert();
  EXPECT_TRUE(InvertedAt(0, 0));
  EXPECT_EQ(proc->GetUndoCount(), 0);
}

TEST(PixProcBitmap, PlainBitmapIsProcessedWholeAndMarkedChanged) {
  // Pixel (4, 2) holds grey 42, so its inverted green is ~42.
  auto bitmap = Bitmap24(5, 3, [](int x, int y) { return Grey(x * 10 + y); });
  int changes = 0;
  bitmap->OnChange = [&](TObject*) { ++changes; };
  TProbeProc proc(nullptr);
  proc.SetAttachedBitmap(bitmap.get());
  proc.Invert();
  ASSERT_EQ(proc.Regions.size(), 1u);
  EXPECT_EQ(proc.Regions[0], Rect(0, 0, 5, 3));
  EXPECT_EQ(Pixel24(bitmap.get(), 4, 2).g, uint8_t(~42));
  // On a plain bitmap, the bitmap's own OnChange fires once in place of a view notification.
  EXPECT_EQ(changes, 1);
  int x1, y1, x2, y2, count;
  const TPoint* poly;
  TIEMask* mask;
  // Without a view there is no selection, and the mask comes back null.
  EXPECT_FALSE(proc.GetReSel(x1, y1, x2, y2, poly, count, mask));
  EXPECT_EQ(mask, nullptr);
}

TEST(PixProcBitmap, ProgressRecordCarriesTheEventAndTheComponent) {
  TProbeProc proc(nullptr);
  TObject* sender = nullptr;
  proc.OnProgress = [&](TObject* s, int) { sender = s; };
  TProgressRec progress = proc.MakeProgress();
  ASSERT_TRUE(progress.OnProgress);
  // Calling the record's handler with its stored Sender reaches OnProgress with the component as
  // sender.
  progress.OnProgress(progress.Sender, 5);
  EXPECT_EQ(sender, &proc);
}

// ---- attachment --------------------------------------------------------------------------

TEST_F(PixProcTest, ViewAttachmentFollowsTheViewAndItsListenerGoesWithIt) {
  EXPECT_EQ(proc->GetWorkingBitmap(), view->GetFBitmap());
  const int listeners = view->BitmapChangeEventCount();
  EXPECT_GE(listeners, 1);
  // Attaching again replaces the listener instead of adding one.
  proc->SetAttachedPix(view);
  EXPECT_EQ(view->BitmapChangeEventCount(), listeners);

  auto other = Bitmap24(3, 3, [](int, int) { return Grey(1); });
  // A plain bitmap replaces the view and removes the component's listener from it.
  proc->SetAttachedBitmap(other.get());
  EXPECT_EQ(proc->GetAttachedPix(), nullptr);
  EXPECT_EQ(proc->GetWorkingBitmap(), other.get());
  EXPECT_EQ(view->BitmapChangeEventCount(), listeners - 1);
  // Nil without a view or TImage clears the working bitmap.
  proc->SetAttachedBitmap(nullptr);
  EXPECT_EQ(proc->GetWorkingBitmap(), nullptr);
}

TEST_F(PixProcTest, NilBitmapKeepsAnAttachedView) {
  proc->SetAttachedBitmap(nullptr);
  EXPECT_EQ(proc->GetAttachedPix(), view);
  EXPECT_EQ(proc->GetWorkingBitmap(), view->GetFBitmap());
}

TEST_F(PixProcTest, TImageReplacesTheViewAndNilForgetsOnlyTheTImage) {
  auto* image = new TImage(parent);
  TBitmap* pictureBitmap = image->GetPicture()->GetBitmap();
  const int listeners = view->BitmapChangeEventCount();
  // A TImage replaces the view; the working bitmap becomes the TImage's picture bitmap, and the
  // view loses the listener.
  proc->SetTImage(image);
  EXPECT_EQ(proc->GetAttachedPix(), nullptr);
  EXPECT_EQ(proc->GetAttachedTImage(), image);
  EXPECT_EQ(proc->GetWorkingBitmap(), pictureBitmap);
  EXPECT_EQ(view->BitmapChangeEventCount(), listeners - 1);
  // Forgetting the TImage keeps its picture bitmap as the working bitmap.
  proc->SetTImage(nullptr);
  EXPECT_EQ(proc->GetAttachedTImage(), nullptr);
  EXPECT_EQ(proc->GetWorkingBitmap(), pictureBitmap);
  // Attaching a view drops the TImage.
  proc->SetTImage(image);
  proc->SetAttachedPix(view);
  EXPECT_EQ(proc->GetAttachedTImage(), nullptr);
  EXPECT_EQ(proc->GetWorkingBitmap(), view->GetFBitmap());
}

TEST_F(PixProcTest, FreeingTheViewLeavesNothingToWorkOn) {
  Picture(4, 4);
  view->Free();
  view = nullptr;
  EXPECT_EQ(proc->GetAttachedPix(), nullptr);
  EXPECT_EQ(proc->GetWorkingBitmap(), nullptr);
  // With the view gone, neither Invert nor SaveUndo finds a bitmap, so no worker call and no undo
  // step happen.
  proc->Invert();
  proc->SaveUndo();
  EXPECT_TRUE(proc->Regions.empty());
  EXPECT_EQ(proc->GetUndoCount(), 0);
}

// Detached owners keep their bitmap as the working bitmap until they go;
// then the component must let go of it too.
TEST_F(PixProcTest, FreeingAFormerOwnerClearsTheWorkingBitmap) {
  // Detaching the view leaves its bitmap as the working bitmap until the view is freed.
  proc->SetAttachedPix(nullptr);
  EXPECT_EQ(proc->GetWorkingBitmap(), view->GetFBitmap());
  view->Free();
  view = nullptr;
  EXPECT_EQ(proc->GetWorkingBitmap(), nullptr);

  auto* image = new TImage(parent);
  proc->SetTImage(image);
  proc->SetTImage(nullptr);
  EXPECT_NE(proc->GetWorkingBitmap(), nullptr);
  // Freeing the forgotten TImage clears its bitmap from the component as well.
  image->Free();
  EXPECT_EQ(proc->GetWorkingBitmap(), nullptr);
  proc->Invert();
  EXPECT_TRUE(proc->Regions.empty());
}

TEST_F(PixProcTest, FreeingTheComponentRemovesItsListener) {
  const int listeners = view->BitmapChangeEventCount();
  // Freeing the component takes its change listener off the view.
  proc->Free();
  proc = nullptr;
  EXPECT_EQ(view->BitmapChangeEventCount(), listeners - 1);
}

TEST_F(PixProcTest, BackgroundAndAlphaAreTheViewsWhileAttached) {
  // While a view is attached, the background is the view's; the alpha channel is null until the
  // view creates one.
  proc->SetReBackground(clRed);
  EXPECT_EQ(view->GetBackground(), clRed);
  EXPECT_EQ(proc->GetReBackground(), clRed);
  EXPECT_EQ(proc->GetAlphaChannel(), nullptr);
  TIEMask* alpha = view->GetAlphaChannel();
  EXPECT_EQ(proc->GetAlphaChannel(), alpha);

  auto bitmap = Bitmap24(2, 2, [](int, int) { return Grey(0); });
  proc->SetAttachedBitmap(bitmap.get());
  EXPECT_EQ(proc->GetAlphaChannel(), nullptr);
  // With a plain bitmap attached, the component keeps its own background, and the view keeps red.
  proc->SetReBackground(clBlue);
  EXPECT_EQ(proc->GetReBackground(), clBlue);
  EXPECT_EQ(view->GetBackground(), clRed);
}

// ---- the view's own component ------------------------------------------------------------

TEST_F(PixProcTest, ViewMakesOneAttachedComponentWithItsProgressHandler) {
  int reports = 0;
  // The handler set on the view reaches the component's OnProgress, and replacing it takes effect
  // without a new component: 1 + 10 gives 11.
  view->SetOnProgress([&](TObject*, int) { ++reports; });
  TPixProc* own = view->GetPixProc();
  ASSERT_NE(own, nullptr);
  // A second request returns the same component, owned by the view and attached to it.
  EXPECT_EQ(view->GetPixProc(), own);
  EXPECT_EQ(own->GetOwner(), view);
  EXPECT_EQ(own->GetAttachedPix(), view);
  ASSERT_TRUE(own->OnProgress);
  own->OnProgress(own, 50);
  EXPECT_EQ(reports, 1);
  view->SetOnProgress([&](TObject*, int) { reports += 10; });
  own->OnProgress(own, 50);
  EXPECT_EQ(reports, 11);
  // Freed by someone else: the view makes a new one when asked again.
  own->Free();
  TPixProc* fresh = view->GetPixProc();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetAttachedPix(), view);
}

TEST_F(PixProcTest, ViewWithBothComponentsFreesThem) {
  Picture(6, 6);
  TPixProc* own = view->GetPixProc();
  // Creates the view's other component too, so freeing the view must free both.
  view->GetPixIO();
  // The conversion makes the picture 1-bit, and Undo restores both the 24-bit format and the
  // original pixels.
  own->ConvertToBWOrdered();
  EXPECT_EQ(view->GetFBitmap()->GetPixelFormat(), pf1bit);
  own->Undo();
  EXPECT_EQ(view->GetFBitmap()->GetPixelFormat(), pf24bit);
  EXPECT_TRUE(OriginalAt(5, 5));
  view->Free();  // frees both; the sanitizer build reports a leak or a double free
  view = nullptr;
}

}  // namespace
