// The ink target under a canvas: its size and resolution are told without
// making its pixels (a printer's page image is made only when something
// draws), and whole pictures reach a target that takes them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/inktarget.h"

namespace {

TEST(InkTarget, SizeAndResolutionAreToldWithoutMakingThePixels) {
  // An A4 page at 1,200 dpi: some 557 MB of pixels if they were made.
  auto* ink = new TInkTarget(1200, 1200);
  TCanvas canvas(ink);
  ink->Reset(9921, 14031);
  TInkTarget::ResetAreasMade();
  HDC dc = canvas.GetHandle();
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 9921);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 14031);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 9921);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 1200);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 1200);
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 210);
  EXPECT_EQ(TInkTarget::AreasMade(), 0);
  EXPECT_FALSE(ink->Dirty());

  // Drawing makes the pixels, once for the area.
  ink->Reset(50, 40);
  canvas.SetPixel(3, 4, clBlack);
  canvas.SetPixel(5, 6, clBlack);
  EXPECT_EQ(TInkTarget::AreasMade(), 1);
  EXPECT_EQ(TInkTarget::LargestAreaMade(), 50 * 40);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 50);
  // With no area the canvas answers with the screen's size, as before.
  ink->Reset(0, 0);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(GetDC(nullptr), HORZRES));
}

// A target that records the whole pictures handed to it.
struct TTaken {
  TRect Dest;
  int Width = 0, Height = 0;
  TSurfaceKind Kind{};
};

TEST(CanvasWholePicture, GoesToATargetThatTakesItInDevicePixels) {
  auto* ink = new TInkTarget(300, 300);
  TCanvas canvas(ink);
  ink->Reset(1000, 1000);
  std::vector<TTaken> taken;
  EXPECT_FALSE(canvas.TakesWholePictures());
  ink->OnWholePicture = [&](const TRect& dest, const TPixelSurface& picture) {
    taken.push_back({dest, picture.width, picture.height, picture.kind});
    return true;
  };
  EXPECT_TRUE(canvas.TakesWholePictures());

  TBitmap colour, bits, grey;
  colour.SetPixelFormat(pf24bit);
  colour.SetSize(30, 20);
  bits.SetPixelFormat(pf1bit);
  bits.SetSize(17, 9);
  grey.SetPixelFormat(pf8bit);
  grey.SetSize(5, 5);
  TInkTarget::ResetAreasMade();
  // Logical units mapped to device pixels; a rectangle given right to left
  // is the same rectangle.
  canvas.ViewportOrg = {10, 20};
  EXPECT_TRUE(canvas.PlaceWholePicture(Rect(100, 50, 400, 250), &colour));
  EXPECT_TRUE(canvas.PlaceWholePicture(Rect(90, 60, 5, 8), &bits));
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].Dest, (TRect{110, 70, 410, 270}));
  EXPECT_EQ(taken[0].Width, 30);
  EXPECT_EQ(taken[0].Height, 20);
  EXPECT_EQ(taken[0].Kind, TSurfaceKind::Bgr24);
  EXPECT_EQ(taken[1].Dest, (TRect{15, 28, 100, 80}));
  EXPECT_EQ(taken[1].Kind, TSurfaceKind::Indexed1);

  // Refused, drawing nothing: another pixel layout, an empty rectangle or
  // bitmap, and any clip region (the caller draws the usual way then).
  TBitmap empty;
  EXPECT_FALSE(canvas.PlaceWholePicture(Rect(0, 0, 10, 10), &grey));
  EXPECT_FALSE(canvas.PlaceWholePicture(Rect(0, 0, 0, 10), &colour));
  EXPECT_FALSE(canvas.PlaceWholePicture(Rect(0, 0, 10, 10), &empty));
  EXPECT_FALSE(canvas.PlaceWholePicture(Rect(0, 0, 10, 10), nullptr));
  canvas.IntersectClipRect(Rect(0, 0, 500, 500));
  EXPECT_FALSE(canvas.TakesWholePictures());
  EXPECT_FALSE(canvas.PlaceWholePicture(Rect(0, 0, 10, 10), &colour));
  EXPECT_EQ(taken.size(), 2u);
  EXPECT_EQ(TInkTarget::AreasMade(), 0);

  // A bitmap's canvas draws pictures itself.
  TBitmap page;
  page.SetSize(20, 20);
  EXPECT_FALSE(page.GetCanvas()->TakesWholePictures());
  EXPECT_FALSE(page.GetCanvas()->PlaceWholePicture(Rect(0, 0, 10, 10), &colour));
}

}  // namespace
