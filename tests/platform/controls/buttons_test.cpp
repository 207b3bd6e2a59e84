/*
 * Tests speed-button groups, bit-button kinds and the hint tip. The first tests drive controls
 * through Perform messages, and the later ones use real Qt input through WindowClick, WidgetClick
 * and SendMouse. ClickFixture builds the shown form with three speed buttons and per-button click
 * counts that the input and hint tests share. The hint test also runs the Qt event loop for set
 * times so that the tip's timers fire.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <map>

#include "control_log.h"
#include "qt_input.h"
#include "platform/controls/buttons.h"
#include "platform/controls/forms.h"
#include "platform/controls/hinttip.h"

namespace {

// Both messages go straight to the control at (2,2), inside the button, without the event loop, so
// the release counts as a click.
void ClickAt(TControl& c) {
  c.Perform(WM_LBUTTONDOWN, MK_LBUTTON, XY(2, 2));
  c.Perform(WM_LBUTTONUP, 0, XY(2, 2));
}

TEST(SpeedButtonTest, GroupsKeepOneDownAndAllowAllUpLetsItRise) {
  TForm form(nullptr);
  TSpeedButton a(nullptr), b(nullptr), lone(nullptr);
  for (TSpeedButton* s : {&a, &b, &lone}) s->SetParent(&form);
  // a and b share group 5, while lone stays in group 0.
  a.GroupIndex = b.GroupIndex = 5;
  int clicks = 0;
  b.OnClick = [&](TObject*) { ++clicks; };
  a.SetDown(true);
  ClickAt(b);
  EXPECT_TRUE(b.GetDown());
  EXPECT_FALSE(a.GetDown());
  // The click still fires even though b's state does not change, which is why clicks reaches 3
  // after the three ClickAt calls.
  ClickAt(b);  // the last one down stays down
  EXPECT_TRUE(b.GetDown());
  b.SetAllowAllUp(true);
  // AllowAllUp set on b reads back on a, so the setting is shared across the group.
  EXPECT_TRUE(a.GetAllowAllUp());
  ClickAt(b);
  EXPECT_FALSE(b.GetDown());
  EXPECT_EQ(clicks, 3);
  lone.SetDown(true);  // group 0 never stays down
  EXPECT_FALSE(lone.GetDown());
  // A release off the button is no click.
  b.Perform(WM_LBUTTONDOWN, MK_LBUTTON, XY(2, 2));
  // x = 200 lies outside the button, so this release produces no click.
  b.Perform(WM_LBUTTONUP, 0, XY(200, 2));
  EXPECT_EQ(clicks, 3);
  for (TSpeedButton* s : {&a, &b, &lone}) s->SetParent(nullptr);
}

TEST(BitBtnTest, KindGivesModalResultAndCaption) {
  TForm form(nullptr);
  TBitBtn btn(nullptr);
  btn.SetParent(&form);
  // The kind sets both the caption and the modal result that a click passes to the form.
  btn.SetKind(bkCancel);
  EXPECT_EQ(btn.GetCaption(), "Cancel");
  ClickAt(btn);
  EXPECT_EQ(form.ModalResult, mrCancel);
  btn.SetParent(nullptr);
}

TEST(BitBtnTest, CloseKindClosesItsForm) {
  TForm form(nullptr);
  form.Show();
  TBitBtn btn(nullptr);
  btn.SetParent(&form);
  btn.SetKind(bkClose);
  int clicks = 0;
  btn.OnClick = [&](TObject*) { ++clicks; };
  ClickAt(btn);
  EXPECT_FALSE(form.GetVisible());
  // A bkClose button hides its form and does not call OnClick.
  EXPECT_EQ(clicks, 0);
  btn.SetParent(nullptr);
}

}  // namespace

// Buttons under real clicks -----------------------------------------------------------------

namespace {

// The buttons are 30 x 24, placed at x = 10, 50 and 90. plain is in group 0, and a and b are in
// group 1. The destructor detaches each button from the form before the members are destroyed.
struct ClickFixture {
  TForm form{nullptr};
  TSpeedButton plain{nullptr}, a{nullptr}, b{nullptr};
  std::map<TSpeedButton*, int> clicks;
  ClickFixture() {
    form.SetBounds(0, 0, 200, 80);
    int x = 10;
    for (TSpeedButton* s : {&plain, &a, &b}) {
      s->SetParent(&form);
      s->SetBounds(x, 10, 30, 24);
      // The map creates a zero entry on a button's first click.
      s->OnClick = [this, s](TObject*) { ++clicks[s]; };
      x += 40;
    }
    a.GroupIndex = b.GroupIndex = 1;
    form.Show();
  }
  ~ClickFixture() {
    for (TSpeedButton* s : {&plain, &a, &b}) s->SetParent(nullptr);
  }
};

TEST(SpeedButtonInputTest, EveryQuickClickCountsAlsoWhenItArrivesAsADoubleClick) {
  ClickFixture f;
  for (int i = 0; i < 5; ++i) WindowClick(&f.plain, {5, 5});
  EXPECT_EQ(f.clicks[&f.plain], 5);
  // Press, release, press (a double click), release: two clicks.
  WindowClick(&f.plain, {5, 5}, Qt::LeftButton, true);
  WindowClick(&f.plain, {5, 5}, Qt::LeftButton, true);
  EXPECT_EQ(f.clicks[&f.plain], 9);
  for (int i = 0; i < 5; ++i) WidgetClick(&f.plain, {5, 5});
  EXPECT_EQ(f.clicks[&f.plain], 14);
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST(SpeedButtonInputTest, GroupRulesHoldUnderRealClicks) {
  ClickFixture f;
  struct Step {
    // A pointer to a member selects which fixture button each step clicks.
    TSpeedButton ClickFixture::*button;
    bool dbl, allowAllUp, aDown, bDown;
  } steps[] = {
      {&ClickFixture::a, false, false, true, false},
      {&ClickFixture::b, false, false, false, true},
      {&ClickFixture::b, true, false, false, true},   // the last one down stays down
      {&ClickFixture::a, true, true, false, false},   // down, then up again
      {&ClickFixture::b, false, true, false, true},
      {&ClickFixture::b, false, true, false, false},
  };
  for (const Step& s : steps) {
    // AllowAllUp is set on a before every step, and it applies to b through their shared group.
    f.a.SetAllowAllUp(s.allowAllUp);
    WindowClick(&(f.*s.button), {5, 5}, Qt::LeftButton, s.dbl);
    EXPECT_EQ(f.a.GetDown(), s.aDown);
    EXPECT_EQ(f.b.GetDown(), s.bDown);
  }
  // a is clicked in steps 1 and 4, with step 4 a double click, giving 1 + 2 = 3. b is clicked in
  // steps 2, 3 (a double click), 5 and 6, giving 1 + 2 + 1 + 1 = 5.
  EXPECT_EQ(f.clicks[&f.a], 3);
  EXPECT_EQ(f.clicks[&f.b], 5);
}

}  // namespace

namespace {

// The hint window ------------------------------------------------------------------------------

// Runs the event loop for `ms` milliseconds, so timers come due.
void RunEventsFor(int ms) {
  // The loop processes events in slices of at most 20 ms until the time is up.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(HintTipTest, TheShortHintShowsAfterARestAndAPressOrALeaveEndsIt) {
  ClickFixture f;
  // The test expects the text before the bar in the tip and the text after the bar as
  // Application's hint. A hint without a bar, such as a's, serves as both.
  f.plain.Hint = "保存|保存模板";
  f.a.Hint = "打开";
  f.b.Hint = "预览|打印预览";
  f.form.ShowHint = true;  // the buttons take it from the form they lie on
  SendMouse(&f.plain, QEvent::MouseMove, {5, 5}, Qt::NoButton);
  EXPECT_STREQ(HintTipShown(), "") << "no tip before the pause";
  EXPECT_EQ(Application->GetHint(), "保存模板");
  RunEventsFor(700);
  EXPECT_STREQ(HintTipShown(), "保存");
  WindowClick(&f.plain, {5, 5});
  EXPECT_STREQ(HintTipShown(), "") << "a press hides the tip";

  // Passing over a button on the way to another shows only the last one's.
  SendMouse(&f.a, QEvent::MouseMove, {5, 5}, Qt::NoButton);
  // 200 ms over a is expected to be too short for a's tip, so only b's tip appears after the next
  // rest.
  RunEventsFor(200);
  SendMouse(&f.b, QEvent::MouseMove, {5, 5}, Qt::NoButton);
  RunEventsFor(700);
  EXPECT_STREQ(HintTipShown(), "预览");
  // Moving to another control ends the current tip at once, and the new control's tip needs its
  // own rest.
  SendMouse(&f.a, QEvent::MouseMove, {5, 5}, Qt::NoButton);
  EXPECT_STREQ(HintTipShown(), "") << "moving to another control ends the tip";
  RunEventsFor(700);
  EXPECT_STREQ(HintTipShown(), "打开");
  Application->CancelHint();
  EXPECT_STREQ(HintTipShown(), "");

  // Without ShowHint on the button or below it, the status hint still
  // follows but no tip shows.
  f.form.ShowHint = false;
  SendMouse(&f.b, QEvent::MouseMove, {5, 5}, Qt::NoButton);
  RunEventsFor(700);
  EXPECT_STREQ(HintTipShown(), "");
  EXPECT_EQ(Application->GetHint(), "打印预览");
  // Clears the control under the mouse so that later tests do not start with this one.
  SetMouseControl(nullptr);
}

}  // namespace
