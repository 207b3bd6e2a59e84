// List boxes under real clicks: Qt's presses, releases and double clicks
// sent through the shown window, as they arrive on screen.
#include <gtest/gtest.h>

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
