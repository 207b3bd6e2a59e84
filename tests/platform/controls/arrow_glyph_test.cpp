// Arrow buttons and check marks as the user sees them: the widget grabbed
// from the shown window must carry a dark, smooth arrow in each button (and
// a tick in a checked box), and real clicks step the value, quick double
// clicks too.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "platform/controls/checklst.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/qt_input.h"
#include "platform/controls/spin.h"

namespace {

// What a rectangle of a grabbed picture holds: dark pixels (the arrow),
// and pixels between dark and the button face (its smoothed edges).
struct TInk {
  int dark = 0, between = 0;
  int top = 1 << 30, bottom = -1;  // rows with dark pixels
};

TInk InkIn(const QImage& image, const QRect& area) {
  TInk ink;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const int grey = qGray(image.pixel(x, y));
      if (grey < 80) {
        ++ink.dark;
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      } else if (grey < 180 && grey > 100) {
        ++ink.between;
      }
    }
  return ink;
}

// The control's client area as the screen shows it.
QImage Grab(TWinControl* control) {
  control->UpdateAll();
  const TRect f = control->FrameInsets();
  return control->Widget()
      ->grab(QRect(f.Left, f.Top, control->GetClientWidth(), control->GetClientHeight()))
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The inner part of a button (inside its frame), where the arrow sits.
QRect Inner(int left, int top, int width, int height) { return QRect(left + 2, top + 2, width - 4, height - 4); }

TEST(ArrowGlyphTest, UpDownButtonsShowArrowsPointingTheirWay) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 120);
  TUpDown vertical(nullptr), horizontal(nullptr);
  vertical.SetParent(&form);
  vertical.SetBounds(10, 10, 17, 25);
  horizontal.SetParent(&form);
  horizontal.Orientation = udHorizontal;
  horizontal.SetBounds(40, 10, 32, 17);
  form.Show();

  const QImage v = Grab(&vertical);
  const TInk up = InkIn(v, Inner(0, 0, 17, 12)), down = InkIn(v, Inner(0, 12, 17, 13));
  for (const TInk* ink : {&up, &down}) {
    EXPECT_GE(ink->dark, 4);
    EXPECT_LE(ink->dark, 40);  // an arrow, not a filled button
    EXPECT_GT(ink->between, 0);  // smoothed edges
  }
  // The upper arrow widens downwards, the lower one upwards.
  auto rowInk = [&](int y) { return InkIn(v, QRect(2, y, 13, 1)).dark; };
  EXPECT_LT(rowInk(up.top), rowInk(up.bottom));
  EXPECT_GT(rowInk(down.top), rowInk(down.bottom));

  const QImage h = Grab(&horizontal);
  EXPECT_GE(InkIn(h, Inner(0, 0, 16, 17)).dark, 4);
  EXPECT_GE(InkIn(h, Inner(16, 0, 16, 17)).dark, 4);

  // Disabled, the arrows are grey: no dark pixels left.
  vertical.SetEnabled(false);
  vertical.Invalidate();
  const QImage off = Grab(&vertical);
  for (const QRect& button : {Inner(0, 0, 17, 12), Inner(0, 12, 17, 13)}) {
    const TInk grey = InkIn(off, button);
    EXPECT_EQ(grey.dark, 0);
    EXPECT_GT(grey.between, 2);
  }
  vertical.SetParent(nullptr);
  horizontal.SetParent(nullptr);
}

// A held arrow shows sunk; letting go raises it again.
TEST(ArrowGlyphTest, AHeldArrowSinksUntilReleased) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 120);
  TUpDown ud(nullptr);
  ud.SetParent(&form);
  ud.SetBounds(10, 10, 17, 25);
  form.Show();
  const QImage before = Grab(&ud);
  SendMouse(&ud, QEvent::MouseButtonPress, {8, 4}, Qt::LeftButton);
  const QImage held = Grab(&ud);
  // The top-left edge of the upper button turns dark.
  EXPECT_GT(qGray(before.pixel(0, 0)), 200);
  EXPECT_LT(qGray(held.pixel(0, 0)), 80);
  EXPECT_EQ(held.copy(0, 13, 17, 12), before.copy(0, 13, 17, 12));  // the other button stays
  SendMouse(&ud, QEvent::MouseButtonRelease, {8, 4}, Qt::NoButton);
  EXPECT_EQ(Grab(&ud), before);
  EXPECT_EQ(ud.GetPosition(), 1);
  ud.SetParent(nullptr);
}

TEST(ArrowGlyphTest, SpinEditAndComboBoxShowTheirArrows) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 120);
  TSpinEdit spin(nullptr);
  spin.SetParent(&form);
  spin.SetBounds(10, 10, 80, 22);
  TComboBox combo(nullptr);
  combo.SetParent(&form);
  combo.SetBounds(100, 10, 120, 21);
  form.Show();

  TUpDown* arrows = spin.Button();
  const QImage a = Grab(arrows);
  const int half = arrows->GetClientHeight() / 2;
  EXPECT_GE(InkIn(a, Inner(0, 0, arrows->GetClientWidth(), half)).dark, 3);
  EXPECT_GE(InkIn(a, Inner(0, half, arrows->GetClientWidth(), arrows->GetClientHeight() - half)).dark, 3);

  // A disabled spin edit greys its arrows too, and they step nothing.
  spin.SetEnabled(false);
  EXPECT_EQ(InkIn(Grab(arrows), Inner(0, 0, arrows->GetClientWidth(), half)).dark, 0);
  WindowClick(arrows, {arrows->GetWidth() / 2, 3});
  EXPECT_EQ(spin.GetValue(), 0);

  // The combo box is sunken like an edit, its button inside the edge.
  EXPECT_EQ(combo.FrameInsets(), (TRect{2, 2, 2, 2}));
  const QImage c = Grab(&combo);
  const int w = combo.GetClientWidth(), hgt = combo.GetClientHeight();
  EXPECT_GE(InkIn(c, Inner(w - 17, 0, 17, hgt)).dark, 4);
  spin.SetParent(nullptr);
  combo.SetParent(nullptr);
}

// Every click of a quick pair steps: the second press comes as a double
// click and counts as a press.
TEST(ArrowGlyphTest, QuickClicksOnTheArrowsEachStep) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 100);
  TSpinEdit spin(nullptr);
  spin.SetParent(&form);
  spin.SetBounds(10, 10, 80, 22);
  spin.SetValue(10);
  form.Show();
  TUpDown* arrows = spin.Button();
  WindowClick(arrows, {arrows->GetWidth() / 2, 3}, Qt::LeftButton, true);
  EXPECT_EQ(spin.GetValue(), 12);
  WindowClick(arrows, {arrows->GetWidth() / 2, arrows->GetHeight() - 3}, Qt::LeftButton, true);
  WindowClick(arrows, {arrows->GetWidth() / 2, arrows->GetHeight() - 3});
  EXPECT_EQ(spin.GetValue(), 9);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  spin.SetParent(nullptr);
}

// A checked box shows a tick (the corner above its foot stays light), the
// third state a grey one, an unchecked box none; in a check list box too.
TEST(CheckGlyphTest, CheckedBoxesShowATick) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  TCheckBox boxes[3] = {TCheckBox(nullptr), TCheckBox(nullptr), TCheckBox(nullptr)};
  const TCheckBoxState states[3] = {cbChecked, cbGrayed, cbUnchecked};
  for (int i = 0; i < 3; ++i) {
    boxes[i].SetParent(&form);
    boxes[i].SetBounds(10, 10 + 20 * i, 97, 17);
    boxes[i].AllowGrayed = true;
    boxes[i].SetState(states[i]);
  }
  TCheckListBox list(nullptr);
  list.SetParent(&form);
  list.SetBounds(120, 10, 120, 60);
  list.GetItems()->Add("姓名");
  list.GetItems()->Add("性别");
  list.SetChecked(0, true);
  form.Show();

  // The 13-pixel box sits at the left, centred in the height.
  auto look = [](const QImage& image, int left, int top) {
    struct {
      int dark, ink;
      bool cornerLight, footDark, reachDark;
    } seen{};
    const TInk inside = InkIn(image, QRect(left + 2, top + 2, 9, 9));
    seen.dark = inside.dark;
    seen.ink = inside.dark + inside.between;
    seen.cornerLight = qGray(image.pixel(left + 3, top + 3)) > 150;
    seen.footDark = qGray(image.pixel(left + 5, top + 8)) < 120;
    seen.reachDark = qGray(image.pixel(left + 9, top + 4)) < 120;
    return seen;
  };
  const QImage checked = Grab(&boxes[0]), grayed = Grab(&boxes[1]), plain = Grab(&boxes[2]);
  const auto c = look(checked, 0, 2), g = look(grayed, 0, 2), u = look(plain, 0, 2);
  EXPECT_TRUE(c.cornerLight && c.footDark && c.reachDark);
  EXPECT_GE(c.dark, 6);
  EXPECT_EQ(g.dark, 0);
  EXPECT_GT(g.ink, 4);
  EXPECT_EQ(u.ink, 0);

  const QImage rows = Grab(&list);
  const int top = (list.ItemHeight - 13) / 2;
  const auto first = look(rows, 1, top), second = look(rows, 1, list.ItemHeight + top);
  EXPECT_TRUE(first.cornerLight && first.footDark && first.reachDark);
  EXPECT_EQ(second.ink, 0);
  for (TCheckBox& b : boxes) b.SetParent(nullptr);
  list.SetParent(nullptr);
}

}  // namespace
