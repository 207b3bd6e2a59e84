/*
 * Tests how TPixView lays out, zooms, scrolls and maps a picture inside the fixture's borderless
 * 100 x 80 client. Each test sets a one-colour picture through PlainPicture, which calls Update,
 * then changes zoom, view offsets, flags or messages and reads back the view's public layout
 * fields. Looped tests share one view, so each case ends by resetting zoom or flags that would
 * otherwise carry into the next case.
 */
#include <cmath>

#include "pixview_fixture.h"
#include "platform/controls/messages.h"

namespace {

// Expected extent is the picture size times zoom; visible size is the extent clipped to the
// client; offset is where a centred picture starts, e.g. 300 x 200 at 25 % gives 75 x 50, offsets
// 12 and (80 - 50) / 2 = 15.
struct LayoutCase {
  int pw, ph;
  double zoom;
  bool center;
  int extentX, extentY, visibleW, visibleH, offsetX, offsetY;
};

TEST_F(PixViewTest, LayoutOfExtentVisibleSizeAndCentring) {
  // Client 100 x 80.
  const LayoutCase cases[] = {
      {50, 40, 100, false, 50, 40, 50, 40, 0, 0},
      {50, 40, 100, true, 50, 40, 50, 40, 25, 20},
      {300, 200, 100, true, 300, 200, 100, 80, 0, 0},
      {300, 200, 25, true, 75, 50, 75, 50, 12, 15},
      // 49.5 and 31.5 round to the even neighbours.
      {33, 21, 150, true, 50, 32, 50, 32, 25, 24},
  };
  for (const LayoutCase& c : cases) {
    PlainPicture(c.pw, c.ph);
    view->SetCenter(c.center);
    view->SetZoom(c.zoom);
    view->Update();
    SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " zoom " << c.zoom << " centre " << c.center);
    EXPECT_EQ(view->ExtentX, c.extentX);
    EXPECT_EQ(view->ExtentY, c.extentY);
    EXPECT_EQ(view->VisibleW, c.visibleW);
    EXPECT_EQ(view->VisibleH, c.visibleH);
    EXPECT_EQ(view->OffsetX, c.offsetX);
    EXPECT_EQ(view->OffsetY, c.offsetY);
    // Back to 100 % so the next case does not start from this case's zoom.
    view->SetZoom(100);
  }
}

// AutoFit, AutoStretch and AutoShrink flags, the picture size, and the zoom the view must choose
// once the picture is set.
struct AutoZoomCase {
  bool fit, stretch, shrink;
  int pw, ph;
  double zoom;
};

// Traced against 100 x 80: fitting 200 x 100 takes min(100/200, 80/100) = 50 %, shrinking 400 x
// 400 takes min(0.25, 0.2) = 20 %, stretching 20 x 40 takes min(5, 2) = 200 %, while the 1 x 1 fit
// case expects 100 rather than the 8000 the ratio would give.
TEST_F(PixViewTest, AutomaticZoomFitsEnlargesOrReduces) {
  // Outer and client size 100 x 80.
  const AutoZoomCase cases[] = {
      {true, false, false, 200, 100, 50},  {true, false, false, 20, 10, 500},
      {false, false, true, 20, 10, 100},   {false, false, true, 400, 400, 20},
      {false, true, false, 400, 400, 100}, {false, true, false, 20, 40, 200},
      {true, false, false, 1, 1, 100},
  };
  for (const AutoZoomCase& c : cases) {
    view->AutoFit = c.fit;
    view->AutoStretch = c.stretch;
    view->AutoShrink = c.shrink;
    PlainPicture(c.pw, c.ph);
    EXPECT_DOUBLE_EQ(view->GetZoom(), c.zoom) << c.pw << "x" << c.ph;
    // Flags are cleared before SetZoom(100) so the next case starts at 100 % with no automatic
    // zoom.
    view->AutoFit = view->AutoStretch = view->AutoShrink = false;
    view->SetZoom(100);
  }
}

TEST_F(PixViewTest, ScrollBarsAppearTakeRoomAndGo) {
  view->SetBounds(0, 0, 100, 100);
  view->SetScrollBars(ssBoth);
  PlainPicture(300, 300);
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_TRUE(view->HorzBarShown);
  EXPECT_TRUE(view->VertBarShown);
  EXPECT_TRUE(view->ScrollBar(SB_HORZ).Visible);
  // A 300 x 300 picture needs both bars, so the client loses one bar's width.
  EXPECT_EQ(view->GetClientWidth(), 100 - bar);
  const TScrollBarState& h = view->ScrollBar(SB_HORZ);
  EXPECT_EQ(h.Min, 0);
  EXPECT_EQ(h.Max, 65535);
  const int32_t maxX = 300 - view->GetClientWidth();
  // The bar always spans 0..65535, so the scale is the scrollable width over 65536: client width
  // plus maxX is 300, giving 300 / 65536 per unit.
  const double scale = double(view->GetClientWidth() + maxX) / 65536;
  EXPECT_DOUBLE_EQ(view->HorzScrollScale, scale);
  EXPECT_EQ(h.Page, unsigned(std::trunc(view->GetClientWidth() / scale)));

  // The thumb maps back through the scale.
  view->Perform(WM_HSCROLL, (uint32_t(30000) << 16) | SB_THUMBPOSITION, 0);
  // Thumb 30000 maps to trunc(30000 * 300 / 65536) = 137 pixels, and 137 maps back to trunc(137 *
  // 65536 / 300) = 29928.
  EXPECT_EQ(view->GetViewX(), int32_t(std::trunc(30000 * scale)));
  EXPECT_EQ(view->ScrollBar(SB_HORZ).Pos, int(std::trunc(view->GetViewX() / scale)));

  PlainPicture(50, 50);
  // A 50 x 50 picture fits, so both bars go and the full width returns.
  EXPECT_FALSE(view->ScrollBar(SB_HORZ).Visible);
  EXPECT_FALSE(view->ScrollBar(SB_VERT).Visible);
  EXPECT_EQ(view->GetClientWidth(), 100);

  view->SetScrollBarsAlwaysVisible(true);
  EXPECT_TRUE(view->ScrollBar(SB_HORZ).Visible);
  // Bars forced visible stay shown but disabled when nothing can scroll.
  EXPECT_EQ(view->ScrollBar(SB_HORZ).Disabled, ESB_DISABLE_BOTH);
}

TEST_F(PixViewTest, ViewOffsetsAreClampedToTheirMaximum) {
  PlainPicture(300, 200);
  view->SetViewXY(1000, -5);
  EXPECT_EQ(view->GetViewX(), 200);  // Trunc(300.5) - 100
  EXPECT_EQ(view->GetViewY(), 0);
  view->SetViewY(5000);
  // Maximum Y is 200 - 80 = 120; the earlier -5 was clamped to 0.
  EXPECT_EQ(view->GetViewY(), 120);
  int32_t maxX, maxY;
  PlainPicture(100, 80);
  view->GetMaxViewXY(maxX, maxY);
  EXPECT_EQ(maxX, 0);
  EXPECT_EQ(maxY, 0);
  // A picture exactly the client's size has maximum 0, so the earlier ViewX of 200 is pulled back
  // to 0.
  EXPECT_EQ(view->GetViewX(), 0);
}

TEST_F(PixViewTest, ZoomKeepsThePictureAtTheClientCentre) {
  PlainPicture(400, 400);
  struct Case {
    int32_t vx, vy;
    int32_t expectX, expectY;
  } cases[] = {
      {100, 50, 250, 140},  // centre point (150, 90) -> 300 - 50, 180 - 40
      {300, 320, 650, 680},  // scrolled to the far end
  };
  // Second case: centre (350, 360) doubles to (700, 720), minus half the client gives (650, 680),
  // which the 200 % maxima of 700 and 720 leave unclamped.
  for (const Case& c : cases) {
    view->SetZoom(100);
    view->SetViewXY(c.vx, c.vy);
    view->SetZoom(200);
    EXPECT_EQ(view->GetViewX(), c.expectX);
    EXPECT_EQ(view->GetViewY(), c.expectY);
  }
}

TEST_F(PixViewTest, ZoomAtBringsTheClickedPointToTheCentre) {
  PlainPicture(400, 400);
  view->SetViewXY(100, 100);
  PaintNow();
  // With the view scrolled to (100, 100) at 100 %, client (80, 60) is picture (180, 160).
  const int32_t bx = view->XScr2Bmp(80), by = view->YScr2Bmp(60);
  EXPECT_EQ(bx, 180);
  EXPECT_EQ(by, 160);
  view->ZoomAt(80, 60, 200);
  // After ZoomAt the clicked picture point sits at the client centre, (100 / 2, 80 / 2).
  EXPECT_EQ(view->XBmp2Scr(bx), 50);
  EXPECT_EQ(view->YBmp2Scr(by), 40);
}

TEST_F(PixViewTest, ScrollMessagesMoveByLinesPagesAndEnds) {
  PlainPicture(400, 400);
  struct Case {
    int code, pos, lineStep;
    double zoom;
    int32_t expect;
  } cases[] = {
      {SB_LINEDOWN, 0, -1, 100, 101}, {SB_LINEUP, 0, -1, 100, 99},       {SB_PAGEDOWN, 0, -1, 100, 200},
      {SB_PAGEUP, 0, -1, 100, 0},     {SB_TOP, 0, -1, 100, 0},           {SB_BOTTOM, 0, -1, 100, 300},
      {SB_THUMBPOSITION, 150, -1, 100, 150}, {SB_LINEDOWN, 0, 5, 200, 110}, {SB_ENDSCROLL, 0, -1, 100, 100},
  };
  // With LineStep -1 a line moves one pixel and a page the client width 100; bottom is 400 - 100 =
  // 300; a step of 5 at 200 % moves 10; SB_ENDSCROLL leaves 100.
  for (const Case& c : cases) {
    view->SetZoom(c.zoom);
    view->HorzScrollBarParams->LineStep = c.lineStep;
    view->SetViewX(100);
    view->Perform(WM_HSCROLL, (uint32_t(c.pos) << 16) | uint32_t(c.code), 0);
    EXPECT_EQ(view->GetViewX(), c.expect) << "code " << c.code;
    view->SetZoom(100);
  }
  // Thumb tracking may be switched off.
  view->HorzScrollBarParams->ThumbTracking = false;
  // With tracking off, SB_THUMBTRACK is ignored and the view stays at 100.
  view->Perform(WM_HSCROLL, (uint32_t(10) << 16) | SB_THUMBTRACK, 0);
  EXPECT_EQ(view->GetViewX(), 100);
}

TEST_F(PixViewTest, WheelZoomsByAPercentageOrScrolls) {
  PlainPicture(400, 400);
  // The wheel delta goes in the high word of wParam as a signed 16-bit value.
  auto wheel = [&](int delta) { view->Perform(WM_MOUSEWHEEL, WPARAM(uint32_t(uint16_t(int16_t(delta))) << 16), 0); };
  wheel(120);  // away from the user: out by 8 %
  EXPECT_DOUBLE_EQ(view->GetZoom(), 92);
  wheel(-120);
  EXPECT_DOUBLE_EQ(view->GetZoom(), 99);  // 92 + Round(7.36)
  view->WheelParams->Invert = true;
  // Inverted, a backward notch zooms out: 99 - Round(7.92) = 91.
  wheel(-120);
  EXPECT_DOUBLE_EQ(view->GetZoom(), 91);

  view->SetZoom(100);
  view->SetViewXY(0, 0);
  view->WheelParams->Invert = false;
  view->WheelParams->Action = iemwVScroll;
  view->WheelParams->AmountKind = iemwAbsolute;
  wheel(-120);
  // Absolute vertical scrolling moves 8 pixels per notch.
  EXPECT_EQ(view->GetViewY(), 8);
  view->WheelParams->AmountKind = iemwPercentage;
  wheel(-120);
  EXPECT_EQ(view->GetViewY(), 8 + 6);  // Round(80 * 8 / 100)
}

TEST_F(PixViewTest, CoordinatesConvertBothWays) {
  PlainPicture(400, 300);
  for (double zoom : {50.0, 100.0, 200.0, 300.0}) {
    view->SetZoom(zoom);
    view->SetViewXY(37, 21);
    PaintNow();
    // Screen to picture is trunc(s / f + SrcX); at 200 % each picture pixel covers two client
    // pixels, so the round trip only lands at or before s.
    const double f = zoom / 100;
    for (int32_t s : {0, 7, 30, 60, 79}) {
      const int32_t bx = view->XScr2Bmp(s), by = view->YScr2Bmp(s);
      EXPECT_EQ(bx, int32_t(std::trunc(s / f + view->SrcX))) << zoom;
      EXPECT_EQ(by, int32_t(std::trunc(s / f + view->SrcY))) << zoom;
      if (zoom < 100) {
        // Below 100 each client pixel maps to a picture pixel and back.
        EXPECT_EQ(view->XBmp2Scr(bx), s) << zoom;
        EXPECT_EQ(view->YBmp2Scr(by), s) << zoom;
      } else {
        // Above, the client pixel lies inside its picture pixel's cell.
        EXPECT_LE(view->XBmp2Scr(bx), s) << zoom;
        EXPECT_GT(view->XBmp2Scr(bx + 1), s) << zoom;
        EXPECT_LE(view->YBmp2Scr(by), s) << zoom;
        EXPECT_GT(view->YBmp2Scr(by + 1), s) << zoom;
      }
    }
  }
}

// A border takes room the picture cannot use: fitting, by hand or
// automatically, fills the client area, not the outer size.
TEST_F(PixViewTest, FittingFillsTheClientAreaInsideTheBorder) {
  view->SetBorderStyle(bsSingle);
  view->SetBounds(0, 0, 104, 84);
  const int cw = view->GetClientWidth(), ch = view->GetClientHeight();
  // The single border must shrink the client, or the test would prove nothing.
  ASSERT_LT(cw, 104) << "the border takes room";
  PlainPicture(200, 100);
  view->Fit();
  // For 200 x 100 the width ratio cw / 200 is smaller than ch / 100, so width decides the zoom.
  EXPECT_DOUBLE_EQ(view->GetZoom(), 100.0 * cw / 200);
  EXPECT_LE(view->ExtentX, cw);
  EXPECT_LE(view->ExtentY, ch);
  EXPECT_FALSE(view->HorzBarShown);
  view->AutoFit = true;
  PlainPicture(10, 20);
  // For 10 x 20 the height ratio ch / 20 is smaller than cw / 10, so height decides.
  EXPECT_DOUBLE_EQ(view->GetZoom(), 100.0 * ch / 20);
  EXPECT_LE(view->ExtentY, ch);
  view->AutoFit = false;
}

// The start-up reads the 3-D edge's size, so the cropped background (the
// open dialog's preview) frames the picture with a sunken edge beside it.
TEST_F(PixViewTest, TheCroppedBackgroundFramesThePictureWithASunkenEdge) {
  // Resets the globals ReadScreenMetrics fills, so later tests see zero again.
  struct TRestore {
    ~TRestore() { gSystemDPIX = gSystemDPIY = gEdgeX = gEdgeY = 0; }
  } restore;
  ReadScreenMetrics();
  EXPECT_EQ(gEdgeX, GetSystemMetrics(SM_CXEDGE));
  EXPECT_EQ(gEdgeY, GetSystemMetrics(SM_CYEDGE));
  ASSERT_GT(gEdgeX, 0);
  view->SetBackgroundStyle(iebsCropped);
  view->SetCenter(true);
  PlainPicture(40, 30);
  PaintNow();
  const uint32_t face = Rgb24(clBtnFace);
  // The 40 x 30 picture is centred; middle is its row 15.
  const int left = view->OffsetX, top = view->OffsetY, middle = top + 15;
  ASSERT_GT(left, gEdgeX);
  EXPECT_EQ(Shown(left, middle), Rgb24(TRGB{1, 2, 3})) << "the picture";
  for (int x = left - gEdgeX; x < left; ++x) EXPECT_NE(Shown(x, middle), face) << "the edge at " << x;
  // One pixel beyond the edge width the button face shows again.
  EXPECT_EQ(Shown(left - gEdgeX - 1, middle), face);
  EXPECT_NE(Shown(left + 20, top - 1), face);
  // left + 40 is the first column past the picture, so this checks the right edge's last column.
  EXPECT_NE(Shown(left + 40 + gEdgeX - 1, middle), face) << "right of the picture";
}

}  // namespace
