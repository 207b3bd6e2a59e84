// List boxes under real clicks: Qt's presses, releases and double clicks
// sent through the shown window, as they arrive on screen.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "platform/checklst.h"
#include "platform/qt_input.h"
#include "platform/stdctrls.h"

namespace {

// A shown form with a list box of three entries that logs its events.
template <class List>
struct ListFixture {
  TForm form{nullptr};
  List list{nullptr};
  std::vector<std::string> log;
  ListFixture() {
    form.SetBounds(0, 0, 240, 160);
    list.SetParent(&form);
    list.SetBounds(10, 10, 150, 100);
    for (const char* s : {"姓名", "单位", "职务"}) list.GetItems()->Add(s);
    list.OnClick = [this](TObject*) { log.push_back("click " + std::to_string(list.GetItemIndex())); };
    list.OnDblClick = [this](TObject*) { log.push_back("dblclick " + std::to_string(list.GetItemIndex())); };
    form.Show();
  }
  ~ListFixture() { list.SetParent(nullptr); }
  TPoint Row(int index, int x = 60) const { return {x, index * list.ItemHeight + list.ItemHeight / 2}; }
};

TEST(ListBoxInputTest, DoubleClickFiresOnDblClickAfterTheFirstClick) {
  ListFixture<TListBox> f;
  WindowClick(&f.list, f.Row(1));
  EXPECT_EQ(f.log, (std::vector<std::string>{"click 1"}));
  // Press, release, press (the double click), release.
  f.log.clear();
  WindowClick(&f.list, f.Row(2), Qt::LeftButton, true);
  EXPECT_EQ(f.log, (std::vector<std::string>{"click 2", "dblclick 2"}));
  EXPECT_EQ(f.list.GetItemIndex(), 2);
  // A double click on the empty part below the entries still reports the
  // double click; the choice stays.
  f.log.clear();
  WindowClick(&f.list, f.Row(5), Qt::LeftButton, true);
  EXPECT_EQ(f.log, (std::vector<std::string>{"dblclick 2"}));
  // The right button neither chooses nor clicks.
  f.log.clear();
  WindowClick(&f.list, f.Row(0), Qt::RightButton);
  EXPECT_TRUE(f.log.empty());
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

// The mouse events still come, the double press marked ssDouble, after
// OnDblClick as the framework orders them.
TEST(ListBoxInputTest, MouseEventsAccompanyTheClicks) {
  ListFixture<TListBox> f;
  f.list.OnMouseDown = [&](TObject*, TMouseButton, TShiftState shift, int, int) {
    f.log.push_back((shift & ssDouble) ? "down double" : "down");
  };
  f.list.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { f.log.push_back("up"); };
  WindowClick(&f.list, f.Row(0), Qt::LeftButton, true);
  EXPECT_EQ(f.log, (std::vector<std::string>{"down", "up", "click 0", "dblclick 0", "down double", "up"}));
}

// A check list box flips a mark once per click, and a double click on the
// text opens as on a plain list.
TEST(ListBoxInputTest, CheckListBoxDoubleClickOnTheText) {
  ListFixture<TCheckListBox> f;
  WindowClick(&f.list, f.Row(1, 4));
  EXPECT_TRUE(f.list.GetChecked(1));
  f.log.clear();
  WindowClick(&f.list, f.Row(0), Qt::LeftButton, true);
  EXPECT_EQ(f.log, (std::vector<std::string>{"click 0", "dblclick 0"}));
  EXPECT_FALSE(f.list.GetChecked(0));
}

}  // namespace

namespace {

// The Qt scroll bar a control shows on its right edge.
QScrollBar* VerticalBar(TWinControl* control) {
  for (QScrollBar* bar : control->Widget()->findChildren<QScrollBar*>())
    if (bar->orientation() == Qt::Vertical) return bar;
  return nullptr;
}

// More entries than fit: a bar shows, and the bar, the wheel and the keys
// bring every entry into view; a click then chooses the entry it lands on.
TEST(ListBoxInputTest, EntriesThatDoNotFitScrollIntoView) {
  ListFixture<TListBox> f;
  for (int i = 3; i < 20; ++i) f.list.GetItems()->Add("项目" + std::to_string(i));
  const int rows = f.list.GetClientHeight() / f.list.ItemHeight;
  ASSERT_LT(rows, 20);
  QScrollBar* bar = VerticalBar(&f.list);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(f.list.GetClientWidth(), 150 - 4 - GetSystemMetrics(SM_CXVSCROLL));

  // The bar's lower arrow: one row.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
  EXPECT_EQ(f.list.GetTopIndex(), 1);
  EXPECT_EQ(bar->value(), 1);
  // Two notches of the wheel down (it turns the focused list): six rows,
  // no further than the last page.
  f.list.SetFocus();
  for (int notch = 0; notch < 2; ++notch) {
    QWheelEvent wheel(QPointF(20, 20), f.list.Widget()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.list.Widget(), &wheel);
  }
  EXPECT_EQ(f.list.GetTopIndex(), std::min(7, 20 - rows));
  f.list.SetTopIndex(100);
  EXPECT_EQ(f.list.GetTopIndex(), 20 - rows);
  EXPECT_EQ(bar->value(), 20 - rows);
  // A click on the first row shown chooses that entry.
  WindowClick(&f.list, f.Row(0));
  EXPECT_EQ(f.list.GetItemIndex(), 20 - rows);
  // End and Home move the view with the choice.
  QTest::keyClick(f.list.Widget(), Qt::Key_Home);
  EXPECT_EQ(f.list.GetTopIndex(), 0);
  QTest::keyClick(f.list.Widget(), Qt::Key_End);
  EXPECT_EQ(f.list.GetItemIndex(), 19);
  EXPECT_EQ(f.list.GetTopIndex(), 20 - rows);

  // Once everything fits again the bar goes and the view starts at the top.
  while (f.list.GetItems()->Count() > rows) f.list.GetItems()->Delete(0);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(f.list.GetTopIndex(), 0);
  EXPECT_EQ(f.list.GetClientWidth(), 150 - 4);
}

}  // namespace
