/*
 * Tests for the common controls check when their change events fire and how positions stay inside
 * their ranges. The controls covered are a track bar, an up-down tied to an edit, a progress bar,
 * a page control with tab sheets and a status bar with panels. Each test builds parentless
 * controls and drives them through setters, through Perform with window messages, or through the
 * user-step helpers. It then compares what the handlers recorded against the expected order.
 */
#include <gtest/gtest.h>

#include "control_log.h"
#include "platform/controls/comctrls.h"

namespace {

TEST(TrackBarTest, OnChangeFiresOnEveryPositionChangeFromCodeAndUser) {
  TTrackBar bar(nullptr);
  bar.SetMax(100);
  std::vector<int> seen;
  bar.OnChange = [&](TObject*) { seen.push_back(bar.GetPosition()); };
  bar.SetPosition(50);
  bar.SetPosition(50);
  bar.SetPosition(500);  // clamped to Max
  bar.Perform(WM_KEYDOWN, VK_LEFT);
  bar.Perform(WM_KEYDOWN, VK_HOME);
  bar.SetMin(-100);
  bar.SetMax(-10);  // the position is pulled into the new range
  // Trace: 50 fires once, because the repeated 50 changes nothing. 500 is clamped to 100, the left
  // arrow gives 99 and Home gives Min 0. SetMin(-100) leaves 0 alone, and SetMax(-10) pulls 0 down
  // to -10.
  EXPECT_EQ(seen, (std::vector<int>{50, 100, 99, 0, -10}));
  // Dragging the thumb to the far end.
  bar.SetBounds(0, 0, 150, 45);
  // A press at x 0 on the 150-wide bar is expected to put the thumb at Min, -100, once the button
  // is released.
  bar.Perform(WM_LBUTTONDOWN, MK_LBUTTON, XY(0, 5));
  bar.Perform(WM_LBUTTONUP, 0, XY(0, 5));
  EXPECT_EQ(bar.GetPosition(), -100);
}

TEST(UpDownTest, UserStepsWrapOrStopAndShowInTheEdit) {
  TEdit edit(nullptr);
  TUpDown ud(nullptr);
  ud.SetMin(0);
  ud.SetMax(10);
  ud.SetAssociate(&edit);
  std::vector<std::string> log;
  // The logged edit text shows that the associate is already updated when OnClick runs.
  ud.OnClick = [&](TObject*, TUDBtnType b) { log.push_back((b == btNext ? "next " : "prev ") + edit.GetText()); };
  ud.SetPosition(10);  // from code: no click
  EXPECT_EQ(edit.GetText(), "10");
  // At Max 10 with Wrap off, the step stays at 10 but OnClick still fires, giving "next 10".
  ud.UserStep(btNext);
  ud.Wrap = true;
  ud.UserStep(btNext);
  edit.SetText("5");  // a typed number is where the step starts
  // A press near the bottom edge counts as the previous button, so stepping from the typed 5 gives
  // 4.
  ud.Perform(WM_LBUTTONDOWN, MK_LBUTTON, XY(2, ud.GetHeight() - 2));
  EXPECT_EQ(log, (std::vector<std::string>{"next 10", "next 0", "prev 4"}));
  ud.SetMax(5000);
  ud.SetPosition(1234);
  // The associate shows the position with a thousands separator.
  EXPECT_EQ(edit.GetText(), "1,234");
}

TEST(ProgressBarTest, PositionStaysInRange) {
  TProgressBar p(nullptr);
  p.SetPosition(150);
  // With no Max set, 150 is held at 100.
  EXPECT_EQ(p.GetPosition(), 100);
  p.SetMax(10);
  EXPECT_EQ(p.GetPosition(), 10);
  p.SetPosition(0);
  // Stepping from 0 with Max 10 is expected to land on 10 and go no further.
  p.StepIt();
  EXPECT_EQ(p.GetPosition(), 10);
}

TEST(PageControlTest, CodeChangesSilentlyTheUserThroughChangingAndChange) {
  TPageControl pages(nullptr);
  TTabSheet a(nullptr), b(nullptr), c(nullptr);
  a.SetCaption("JPEG");
  b.SetCaption("TIFF");
  c.SetCaption("GIF");
  for (TTabSheet* s : {&a, &b, &c}) s->SetPageControl(&pages);
  EXPECT_EQ(pages.GetActivePage(), &a);
  std::vector<std::string> log;
  bool allow = true;
  pages.OnChanging = [&](TObject*, bool& ok) {
    log.push_back("changing " + pages.GetActivePage()->GetCaption());
    ok = allow;
  };
  pages.OnChange = [&](TObject*) { log.push_back("change " + pages.GetActivePage()->GetCaption()); };
  pages.SetActivePage(&c);
  // Changing the page from code fires neither OnChanging nor OnChange, but it still shows c and
  // hides a.
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(c.GetVisible());
  EXPECT_FALSE(a.GetVisible());
  b.SetTabVisible(false);
  EXPECT_EQ(b.GetTabIndex(), -1);
  // A hidden tab gets index -1, and the later tab moves down, so c goes from 2 to 1.
  EXPECT_EQ(c.GetTabIndex(), 1);
  TRect tab = pages.TabRect(0);
  // A click on tab 0 asks OnChanging while GIF is still active, then fires OnChange once JPEG is
  // shown.
  pages.Perform(WM_LBUTTONDOWN, MK_LBUTTON, XY(tab.Left + 2, tab.Top + 2));
  allow = false;
  // With ok set to false, OnChanging is asked but the page stays on JPEG and no change is logged.
  pages.UserSelectTab(1);
  EXPECT_EQ(log, (std::vector<std::string>{"changing GIF", "change JPEG", "changing JPEG"}));
  EXPECT_EQ(pages.GetActivePageIndex(), 0);
  // Hiding the shown page's tab moves to the next visible page.
  a.SetTabVisible(false);
  EXPECT_EQ(pages.GetActivePage(), &c);
  for (TTabSheet* s : {&a, &b, &c}) s->SetPageControl(nullptr);
  // Removing every sheet leaves the control with no active page.
  EXPECT_EQ(pages.GetActivePage(), nullptr);
}

TEST(StatusBarTest, PanelsAndSimpleText) {
  TStatusBar bar(nullptr);
  bar.SetBounds(0, 0, 800, 19);
  for (int w : {250, 150, 372}) bar.GetPanels()->Add()->SetWidth(w);
  bar.GetPanels()->Items(1)->SetText("X:3    Y:4");
  EXPECT_EQ(bar.GetPanels()->Items(1)->GetText(), "X:3    Y:4");
  // Panel 1 starts where panel 0's 250 pixels end and spans its 150, so it ends at 400, with the
  // top at 2.
  EXPECT_EQ(bar.PanelRect(1), Rect(250, 2, 400, 19));
  // The last panel's own 372 would end at 772; instead it stretches to the bar's 800.
  EXPECT_EQ(bar.PanelRect(2).Right, 800);  // the last takes the rest
  EXPECT_EQ(bar.GetPanels()->Items(2)->Index(), 2);
  // Only indexes 0 to 2 exist, so index 3 throws.
  EXPECT_THROW(bar.GetPanels()->Items(3), EListError);
  bar.SetSimplePanel(true);
  bar.SetSimpleText("第3页共10页");
  EXPECT_EQ(bar.GetSimpleText(), "第3页共10页");
}

}  // namespace
