// Texts placed from the field and title lists one after another, through
// real clicks on the lists' check marks and on the layout picture, as a
// card made from nothing is filled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>

#include "cardprogram.h"
#include "platform/controls/qt_input.h"

using cardtest::CardProgram;

namespace {

class ListPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    TextPlacementArmed = InsertArmed = DrawingMode = false;
    f = program.MakeMainForm();
    f->OnShow = nullptr;
    f->OnActivate = nullptr;
    f->Show();
    f->RemoveEveryItem();  // the blank card: nothing ticked, nothing shown
    program.dialogs.Records.clear();
  }
  void TearDown() override { Screen->SetCursor(crDefault); }

  void ClickMark(TCheckListBox* list, int index) {
    const TRect r = list->ItemRect(index);
    WidgetClick(list, {r.Left + 3, (r.Top + r.Bottom) / 2});
  }

  CardProgram program;
  TMainForm* f = nullptr;
};

// Each tick arms its text and greys its list until the click on the card
// puts the text there; then both lists take the next tick, so four fields
// and four titles go onto the card one after another, and a wrong tick is
// taken back at once.
TEST_F(ListPlacement, EveryPlacementFreesBothLists) {
  struct Case {
    bool data;
    int index;
    TPoint at;
  } cases[] = {{true, 0, {10, 10}},   {false, 0, {180, 10}},  {true, 1, {10, 55}},   {false, 1, {180, 55}},
               {true, 2, {10, 100}},  {false, 2, {180, 100}}, {true, 3, {10, 145}},  {false, 3, {180, 145}}};
  // The text's corner lands under the pointer, which counts from the
  // layout picture's corner.
  auto onPanel = [this](TPoint p) { return TPoint{f->Drawor->GetLeft() + p.x, f->Drawor->GetTop() + p.y}; };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.data ? "field " : "title ") << c.index);
    TCheckListBox* list = c.data ? f->CheckListBox1 : f->CheckListBox2;
    TControl* text = c.data ? static_cast<TControl*>(f->DBTexts[size_t(c.index)]) : f->TitleLabels[size_t(c.index)];
    TControl* twin =
        c.data ? static_cast<TControl*>(f->QRDBTexts[size_t(c.index)]) : f->QRTitleLabels[size_t(c.index)];
    ASSERT_TRUE(f->CheckListBox1->GetEnabled() && f->CheckListBox2->GetEnabled());
    ClickMark(list, c.index);
    ASSERT_TRUE(list->GetChecked(c.index));
    ASSERT_TRUE(TextPlacementArmed);
    EXPECT_FALSE(list->GetEnabled());
    EXPECT_FALSE(text->GetVisible());

    WidgetClick(f->Drawor, c.at);
    EXPECT_FALSE(TextPlacementArmed);
    EXPECT_TRUE(text->GetVisible() && twin->GetVisible());
    EXPECT_EQ((TPoint{text->GetLeft(), text->GetTop()}), onPanel(c.at));
    EXPECT_EQ((TPoint{twin->GetLeft(), twin->GetTop()}), onPanel(c.at));
    EXPECT_TRUE(f->CheckListBox1->GetEnabled());
    EXPECT_TRUE(f->CheckListBox2->GetEnabled());
    EXPECT_EQ(Screen->GetCursor(), crDefault);
  }
  // Every placed text is still where it went, shown and ticked.
  for (const Case& c : cases) {
    TControl* text = c.data ? static_cast<TControl*>(f->DBTexts[size_t(c.index)]) : f->TitleLabels[size_t(c.index)];
    EXPECT_TRUE(text->GetVisible());
    EXPECT_EQ((TPoint{text->GetLeft(), text->GetTop()}), onPanel(c.at));
  }

  // A wrong tick is taken back by the next click on its mark.
  ClickMark(f->CheckListBox1, 4);
  ASSERT_TRUE(TextPlacementArmed);
  WidgetClick(f->Drawor, {10, 185});
  ClickMark(f->CheckListBox1, 4);
  EXPECT_FALSE(f->CheckListBox1->GetChecked(4));
  EXPECT_FALSE(f->DBTexts[4]->GetVisible());
  EXPECT_TRUE(f->CheckListBox1->GetEnabled());
  EXPECT_TRUE(program.Messages().empty());
}

// A tick left waiting when another card is opened (Ctrl+O) waits no more:
// the opened card's click places nothing and both lists take ticks.
TEST_F(ListPlacement, AnOpenedCardDropsATickStillWaiting) {
  ClickMark(f->CheckListBox1, 2);
  ASSERT_TRUE(TextPlacementArmed);
  ASSERT_FALSE(f->CheckListBox1->GetEnabled());
  QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);  // the start-up read of the stock card
  EXPECT_FALSE(TextPlacementArmed);
  EXPECT_TRUE(f->CheckListBox1->GetEnabled() && f->CheckListBox2->GetEnabled());
  EXPECT_EQ(Screen->GetCursor(), crDefault);
  const TRect before = f->DBTexts[2]->GetBoundsRect();
  WidgetClick(f->Drawor, {10, 185});
  EXPECT_EQ(f->DBTexts[2]->GetBoundsRect(), before);
}

// Escape ends the placement a tick or a show command armed, wherever the
// keys are: the item stays off the card (the tick taken off again), the
// lists take ticks, the cursor and the status bar say no click is
// awaited, and the next click on the card places nothing.
TEST_F(ListPlacement, EscapeEndsAPlacementWithTheItemAsItWas) {
  struct Case {
    const char* name;
    TControl* item;
    std::function<void()> arm;
    TWinControl* keys;  // where Escape is pressed; none: where the tick left the focus
  } cases[] = {
      {"a field ticked", f->DBTexts[2], [this] { ClickMark(f->CheckListBox1, 2); }, nullptr},
      {"a title ticked", f->TitleLabels[3], [this] { ClickMark(f->CheckListBox2, 3); }, f->Panel2},
      {"the logo by its command", f->SignPic, [this] { f->NShowSignPic->Click(); }, f->EditLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arm();
    ASSERT_EQ(Screen->GetCursor(), crDrag);
    ASSERT_NE(f->StatusBar1->GetPanels()->Items(1)->GetText(), "");
    if (c.keys) c.keys->SetFocus();
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : f->Widget(), Qt::Key_Escape);
    EXPECT_FALSE(TextPlacementArmed);
    EXPECT_EQ(Screen->GetCursor(), crDefault);
    EXPECT_EQ(f->StatusBar1->GetPanels()->Items(1)->GetText(), "");
    EXPECT_TRUE(f->CheckListBox1->GetEnabled() && f->CheckListBox2->GetEnabled());
    EXPECT_FALSE(f->CheckListBox1->GetChecked(2) || f->CheckListBox2->GetChecked(3));
    EXPECT_FALSE(c.item->GetVisible());
    WidgetClick(f->Drawor, {10, 185});
    EXPECT_FALSE(c.item->GetVisible());
  }
  EXPECT_TRUE(program.Messages().empty());
}

}  // namespace
