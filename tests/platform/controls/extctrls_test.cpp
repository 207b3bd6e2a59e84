/*
 * Tests the extended controls: a radio group chosen by index and by clicks on its items, panel
 * bevels and painting onto bitmaps, where an image places its picture, shapes drawn with pen and
 * brush, scroll-box bars, and control-bar bands that wrap. Most tests parent controls to a form so
 * they paint, then check geometry or single pixels. Each test detaches children with
 * SetParent(nullptr) before its stack objects are destroyed.
 */
#include <gtest/gtest.h>

#include "control_log.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/qt_input.h"

namespace {

TEST(RadioGroupTest, ItemIndexChecksAnEntryAndClicks) {
  TRadioGroup group(nullptr);
  group.SetBounds(0, 0, 200, 120);
  group.SetColumns(2);
  for (const char* s : {"0", "90", "180", "270"}) group.GetItems()->Add(s);
  std::vector<int> clicks;
  group.OnClick = [&](TObject*) { clicks.push_back(group.GetItemIndex()); };
  group.SetItemIndex(1);
  // Setting the index it already has fires no second click, so only 1 and then 2 reach the log.
  group.SetItemIndex(1);
  group.SetItemIndex(9);  // out of range: none chosen, no click
  TRect third = group.ItemRect(2);
  EXPECT_GT(third.Left, group.ItemRect(0).Left);  // second column
  // A press and release inside item 2's rect checks it and fires the click, and OnClick already
  // reads ItemIndex as 2.
  group.Perform(WM_LBUTTONDOWN, MK_LBUTTON, XY(third.Left + 2, third.Top + 2));
  group.Perform(WM_LBUTTONUP, 0, XY(third.Left + 2, third.Top + 2));
  EXPECT_EQ(clicks, (std::vector<int>{1, 2}));
  // Clearing the items leaves no valid entry, so ItemIndex falls back to -1.
  group.GetItems()->Clear();
  EXPECT_EQ(group.GetItemIndex(), -1);
}

// Clicks through the shown window choose the item whose circle or caption
// lies under the pointer, in groups of one, two and three columns.
TEST(RadioGroupTest, ClicksOnACaptionOrCircleChooseThatItem) {
  for (int columns : {1, 2, 3}) {
    SCOPED_TRACE(columns);
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 360);
    form.GetFont()->Name = "宋体";
    form.GetFont()->Height = -13;
    TRadioGroup group(nullptr);
    group.SetParent(&form);
    group.SetFont(form.GetFont());
    group.SetBounds(8, 20, 356, 262);
    group.SetCaption("Bar_Codetyp条码类型");
    group.SetColumns(columns);
    for (const char* s : {"EAN-8", "EAN-13", "UPC-A", "UPC-E", "Code 39", "Code 2/5 interleaved",
                          "Code 2/5i (Frachtpost)", "Code 128 A", "Code 128 B", "Code 128 C"})
      group.GetItems()->Add(s);
    form.Show();
    group.Repaint();
    // The canvas takes the group's font so TextWidth measures each caption in the font it is drawn
    // with.
    group.GetCanvas()->Font->Assign(group.GetFont());
    for (int i = 0; i < group.GetItems()->Count(); ++i) {
      SCOPED_TRACE(group.GetItems()->Get(i));
      const TRect r = group.ItemRect(i);
      const int middle = (r.Top + r.Bottom) / 2;
      // The clickable width is 16 plus the text width, capped at the item's width. For example, a
      // 40-pixel text in a 100-pixel item gives 56, so x probes at 6, 18, 36 and 54.
      const int caption = std::min(16 + group.GetCanvas()->TextWidth(group.GetItems()->Get(i)), r.Width());
      for (int x : {6, 18, caption / 2 + 8, caption - 2}) {
        // Another item is chosen first so each click must move ItemIndex to i. The modulo sends
        // the last item's decoy back to 0.
        group.SetItemIndex((i + 1) % group.GetItems()->Count());
        WindowClick(&group, {r.Left + x, middle});
        EXPECT_EQ(group.GetItemIndex(), i) << "at x " << x;
      }
      // The caption's top and bottom rows too.
      for (int y : {r.Top + 1, r.Bottom - 2}) {
        group.SetItemIndex((i + 1) % group.GetItems()->Count());
        WindowClick(&group, {r.Left + caption / 2 + 8, y});
        EXPECT_EQ(group.GetItemIndex(), i) << "at y " << y;
      }
    }
    group.SetParent(nullptr);
  }
}

TEST(PanelTest, BevelsTakeRoomAndCaptionPaints) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  TPanel panel(nullptr);
  panel.SetParent(&form);
  panel.SetBounds(0, 0, 100, 40);
  panel.BevelInner = bvLowered;
  panel.BorderWidth = 2;
  // Here the bevels and the border width together take 4 pixels from each side of the 100 x 40
  // panel.
  EXPECT_EQ(panel.InnerRect(), Rect(4, 4, 96, 36));
  panel.SetColor(clRed);
  panel.Repaint();
  EXPECT_EQ(PixelAt(panel.ClientImage(), 10, 10), clRed);
  // Column 0 holds the outer bevel's highlight edge, not the red fill.
  EXPECT_EQ(PixelAt(panel.ClientImage(), 0, 10), ColorToRGB(clBtnHighlight));
  panel.SetParent(nullptr);
}

// A panel painted onto a bitmap brings its graphic and windowed children,
// painted afresh (not whatever its image held), at the offset asked for.
TEST(PanelTest, PaintToCopiesThePanelWithAllItsChildrenAtAnOffset) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  TPanel panel(nullptr);
  panel.SetParent(&form);
  panel.BevelOuter = bvNone;
  panel.SetBounds(0, 0, 60, 40);
  panel.SetColor(clWhite);
  TShape shape(nullptr);
  shape.SetParent(&panel);
  shape.SetBounds(5, 5, 10, 10);
  shape.GetBrush()->Color = clRed;
  shape.GetPen()->Color = clRed;
  TPanel inner(nullptr);
  inner.SetParent(&panel);
  inner.BevelOuter = bvNone;
  inner.SetBounds(30, 20, 20, 10);
  inner.SetColor(clBlue);
  panel.ClientImage().fill(Qt::black);  // stale pixels must not come along
  TBitmap target;
  target.SetSize(80, 50);
  // The probes are panel points shifted by (7, 3). The shape spans panel 5..14, and the inner
  // panel spans x 30..49 and y 20..29.
  panel.PaintTo(target.GetCanvas(), 7, 3);
  struct Probe {
    int x, y;
    TColor color;
  } probes[] = {{7 + 1, 3 + 1, clWhite},   {7 + 9, 3 + 9, clRed},    {7 + 35, 3 + 25, clBlue},
                {7 + 59, 3 + 39, clWhite}, {7 + 60, 3 + 39, clWhite}, {3, 1, clWhite}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(target.GetCanvas()->GetPixel(p.x, p.y), p.color);
  }
  // Panel (40, 29) is on the inner panel's last row, and (50, 29) is just past its right edge.
  EXPECT_EQ(target.GetCanvas()->GetPixel(7 + 40, 3 + 29), clBlue);
  EXPECT_EQ(target.GetCanvas()->GetPixel(7 + 50, 3 + 29), clWhite);

  // Any picture format, clipped or partly outside: the same pixels where
  // the canvas may draw, nothing elsewhere.
  for (const TPixelFormat format : {pf32bit, pf8bit, pf24bit}) {
    SCOPED_TRACE(int(format));
    TBitmap other;
    other.SetPixelFormat(format);
    other.SetSize(40, 30);
    other.GetCanvas()->Brush->Color = clBlack;
    other.GetCanvas()->FillRect(Rect(0, 0, 40, 30));
    // Only the 24-bit bitmap is clipped to its left 20 columns, so its pixel at (39, 29) stays
    // black.
    if (format == pf24bit) other.GetCanvas()->IntersectClipRect(Rect(0, 0, 20, 30));
    // The negative offset maps bitmap (x, y) to panel (x + 20, y + 10), so (39, 29) is the panel's
    // last pixel, (59, 39).
    panel.PaintTo(other.GetCanvas(), -20, -10);
    other.GetCanvas()->SelectClipRegion(nullptr);
    EXPECT_EQ(other.GetCanvas()->GetPixel(15, 15), clBlue);  // panel (35, 25)
    EXPECT_EQ(other.GetCanvas()->GetPixel(5, 5), clWhite);
    EXPECT_EQ(other.GetCanvas()->GetPixel(39, 29), format == pf24bit ? clBlack : clWhite);
  }
  inner.SetParent(nullptr);
  shape.SetParent(nullptr);
  panel.SetParent(nullptr);
}

TEST(ImageTest, StretchCenterAutoSizeAndDrawing) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 300);
  form.SetColor(clWhite);
  TImage image(nullptr);
  image.SetParent(&form);
  image.SetBounds(10, 10, 40, 20);
  TBitmap bmp;
  bmp.SetSize(10, 10);
  bmp.GetCanvas()->Brush->Color = clBlue;
  bmp.GetCanvas()->FillRect(Rect(0, 0, 10, 10));
  image.GetPicture()->SetBitmap(&bmp);
  // Neither centred nor stretched, the picture sits at the origin at its own 10 x 10 size.
  EXPECT_EQ(image.DestRect(), Rect(0, 0, 10, 10));
  image.SetCenter(true);
  // Centred in the 40 x 20 image: (40 - 10) / 2 = 15 across and (20 - 10) / 2 = 5 down.
  EXPECT_EQ(image.DestRect(), Rect(15, 5, 25, 15));
  image.SetStretch(true);
  form.Repaint();
  // Stretched over the image at form (10, 10) to (50, 30), so x 48 is inside and x 51 is past its
  // edge.
  EXPECT_EQ(PixelAt(form.ClientImage(), 48, 28), clBlue);
  EXPECT_EQ(PixelAt(form.ClientImage(), 51, 28), clWhite);
  image.SetAutoSize(true);
  // AutoSize shrinks the image to the picture's 10-pixel width.
  EXPECT_EQ(image.GetWidth(), 10);
  // Drawing on the image's canvas draws into its picture.
  image.GetCanvas()->SetPixel(0, 0, clRed);
  EXPECT_EQ(image.GetPicture()->GetBitmap()->GetCanvas()->GetPixel(0, 0), clRed);
  image.SetParent(nullptr);
}

TEST(ShapeTest, DrawsWithItsPenAndBrush) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 100);
  form.SetColor(clWhite);
  TShape shape(nullptr);
  shape.SetParent(&form);
  shape.SetBounds(10, 10, 30, 20);
  shape.GetBrush()->Color = clLime;
  shape.GetPen()->Color = clRed;
  shape.SetShape(stSquare);
  form.Repaint();
  // The square is centred in the 30 x 20 box: 20 wide from x = 15.
  EXPECT_EQ(PixelAt(form.ClientImage(), 15, 15), clRed);
  // (15, 15) lies on the square's left edge and takes the pen, (20, 20) is inside and takes the
  // brush, and (12, 20) lies left of the square.
  EXPECT_EQ(PixelAt(form.ClientImage(), 20, 20), clLime);
  EXPECT_EQ(PixelAt(form.ClientImage(), 12, 20), clWhite);
  shape.SetParent(nullptr);
}

TEST(ScrollBoxTest, BarsFollowTheChildrenAndScrollMovesThem) {
  TScrollBox box(nullptr);
  box.SetBounds(0, 0, 104, 104);
  TPanel inner(nullptr);
  inner.SetParent(&box);
  inner.SetBounds(0, 0, 300, 50);
  // The 300-pixel-wide child overflows the box and needs a horizontal bar, while its 50-pixel
  // height fits without a vertical one.
  box.UpdateScrollBars();
  EXPECT_TRUE(box.ScrollBar(SB_HORZ).Visible);
  EXPECT_FALSE(box.ScrollBar(SB_VERT).Visible);
  // A thumb position of 50 moves the child left by 50.
  box.Perform(WM_HSCROLL, MakeWParam(SB_THUMBPOSITION, 50));
  EXPECT_EQ(inner.GetLeft(), -50);
  // SB_BOTTOM scrolls to the far end, where the child's right edge meets the client width.
  box.Perform(WM_HSCROLL, MakeWParam(SB_BOTTOM, 0));
  EXPECT_EQ(inner.GetLeft() + inner.GetWidth(), box.GetClientWidth());
  box.Perform(WM_HSCROLL, MakeWParam(SB_TOP, 0));
  EXPECT_EQ(inner.GetLeft(), 0);
  inner.SetParent(nullptr);
}

TEST(ControlBarTest, BandsLineUpAndWrap) {
  TControlBar bar(nullptr);
  bar.SetBounds(0, 0, 200, 100);
  TPanel a(nullptr), b(nullptr);
  a.SetParent(&bar);
  b.SetParent(&bar);
  a.SetBounds(0, 0, 120, 22);
  b.SetBounds(0, 0, 120, 22);
  // Two 120-pixel bands cannot share a 200-pixel row, so b wraps to the next row, 24 pixels lower
  // and at a's left.
  bar.ArrangeBands();
  EXPECT_EQ(a.GetTop(), b.GetTop() - 24);
  EXPECT_EQ(b.GetLeft(), a.GetLeft());
  a.SetParent(nullptr);
  b.SetParent(nullptr);
}

}  // namespace
