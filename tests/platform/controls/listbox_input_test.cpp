// List boxes under real clicks: Qt's presses, releases and double clicks
// sent through the shown window, as they arrive on screen.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "platform/controls/checklst.h"
#include "platform/controls/qt_input.h"
#include "platform/controls/stdctrls.h"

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

// With MultiSelect a plain click chooses one entry, Ctrl adds or drops
// one, Shift takes the run from the last plain or Ctrl click (with Ctrl
// too, the run is added). Every click is reported with the focus entry.
TEST(ListBoxInputTest, MultiSelectFollowsCtrlAndShiftClicks) {
  ListFixture<TListBox> f;
  for (const char* s : {"电话", "地址", "备注"}) f.list.GetItems()->Add(s);
  EXPECT_EQ(f.list.GetSelCount(), -1);
  f.list.SetMultiSelect(true);
  auto chosen = [&] {
    std::vector<int> out;
    for (int i = 0; i < f.list.GetItems()->Count(); ++i)
      if (f.list.GetSelected(i)) out.push_back(i);
    return out;
  };
  struct Step {
    int row;
    Qt::KeyboardModifiers mods;
    std::vector<int> chosen;
  };
  const Step steps[] = {
      {1, Qt::NoModifier, {1}},
      {3, Qt::ShiftModifier, {1, 2, 3}},
      {0, Qt::ShiftModifier, {0, 1}},  // the run still starts at 1
      {4, Qt::ControlModifier, {0, 1, 4}},
      {1, Qt::ControlModifier, {0, 4}},  // dropped; the runs start here now
      {3, Qt::ControlModifier | Qt::ShiftModifier, {0, 1, 2, 3, 4}},
      {5, Qt::NoModifier, {5}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.row);
    f.log.clear();
    WindowClick(&f.list, f.Row(s.row), Qt::LeftButton, false, s.mods);
    EXPECT_EQ(chosen(), s.chosen);
    EXPECT_EQ(f.list.GetSelCount(), int(s.chosen.size()));
    EXPECT_EQ(f.list.GetItemIndex(), s.row);
    EXPECT_EQ(f.log, (std::vector<std::string>{"click " + std::to_string(s.row)}));
  }
  // Shift with an arrow key extends the run too; a plain arrow starts afresh.
  QWidget* w = f.list.Widget();
  QTest::keyClick(w, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(chosen(), (std::vector<int>{4, 5}));
  QTest::keyClick(w, Qt::Key_Up);
  EXPECT_EQ(chosen(), (std::vector<int>{3}));
  // Chosen rows are painted as chosen.
  WindowClick(&f.list, f.Row(0), Qt::LeftButton, false, Qt::ControlModifier);
  f.list.Repaint();
  const QImage& shown = f.list.ClientImage();
  EXPECT_EQ(shown.pixel(140, f.Row(0).y), shown.pixel(140, f.Row(3).y));
  EXPECT_NE(shown.pixel(140, f.Row(0).y), shown.pixel(140, f.Row(1).y));
  // The choices move with their entries.
  f.list.GetItems()->Insert(0, "新");
  EXPECT_EQ(chosen(), (std::vector<int>{1, 4}));
  f.list.GetItems()->Delete(1);
  EXPECT_EQ(chosen(), (std::vector<int>{3}));
  f.list.SetSelected(0, true);
  EXPECT_EQ(f.list.GetSelCount(), 2);
  // Setting ItemIndex moves the focus only.
  f.list.SetItemIndex(5);
  EXPECT_EQ(f.list.GetSelCount(), 2);
  EXPECT_FALSE(f.list.GetSelected(5));
  // Switching back drops the choices: Selected is ItemIndex again.
  f.list.SetMultiSelect(false);
  EXPECT_EQ(f.list.GetSelCount(), -1);
  EXPECT_EQ(chosen(), (std::vector<int>{5}));
  f.list.SetSelected(2, true);
  EXPECT_EQ(f.list.GetItemIndex(), 2);
  f.list.SetSelected(2, false);
  EXPECT_EQ(f.list.GetItemIndex(), -1);
  EXPECT_THROW(f.list.GetSelected(9), EStringListError);
}

}  // namespace
