// The places on the card under real input: a drag of the card's band
// sizes or moves the card and leaves every item where it is on the card;
// 撤消 (the menu entry and Ctrl+Z) takes back the card's sizes and moves
// and the items' moves step by step; the position boxes count from the
// card's corner, and X/Y = 0 prints at the card's corner.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "cardprogram.h"
#include "designer/cardtemplate.h"
#include "imaging/view/rulerbox.h"
#include "panelband.h"
#include "platform/controls/toolbars.h"
#include "platform/report/qreportprinter.h"
#include "records/dbpicsu.h"
#include "support/control_input.h"

using cardtest::CardProgram;
using cardtest::DragBand;

namespace {

class CardPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    f = program.MakeMainForm();
    FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
    f->OnActivate = nullptr;
    f->Show();  // reads the start-up template: the stock card
    ASSERT_TRUE(f->PicOne->GetVisible() && f->SignPic->GetVisible());
    ASSERT_FALSE(f->DesignModified());
  }
  void TearDown() override { Screen->SetCursor(crDefault); }

  // Every item's and print twin's bounds, the card panel's left out.
  std::vector<TRect> Places() {
    std::vector<TRect> places;
    for (TControl* c : f->DesignPlaceControls())
      if (c != f->Panel2) places.push_back(c->GetBoundsRect());
    return places;
  }
  TRect Card() { return f->Panel2->GetBoundsRect(); }
  // Both rulers read 0 at the card's corner.
  void ExpectRulersReadZeroAtTheCard() {
    const int corner[] = {f->Panel2->GetLeft() + f->Drawor->GetLeft() - f->RulerBox1->GetLeft(),
                          f->Panel2->GetTop() + f->Drawor->GetTop() - f->RulerBox2->GetTop()};
    int i = 0;
    for (TRulerBox* ruler : {f->RulerBox1, f->RulerBox2}) {
      const double step = ruler->GetLabelFreq(), view = ruler->GetViewPos();
      const int64_t tick = std::llround(-RulerTickValue(view, step, 0) / step);
      const double value = RulerTickValue(view, step, tick);
      EXPECT_EQ(RulerLabelText(value, false), "0");
      EXPECT_NEAR((value - view) * ruler->GetDotPerUnit(), corner[i++], 1e-6);
    }
  }
  // 编辑 → 撤消 through the menu bar.
  void MenuUndo() {
    TToolButton* edit = nullptr;
    for (int i = 0; i < f->ToolBar3->ButtonCount(); ++i)
      if (f->ToolBar3->Buttons(i)->GetCaption() == "编辑(&E)") edit = f->ToolBar3->Buttons(i);
    ASSERT_NE(edit, nullptr);
    WindowClick(edit, {5, 5});
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* undo = nullptr;
    for (QAction* a : menu->actions())
      if (a->text().startsWith(QString::fromUtf8("撤消"))) undo = a;
    ASSERT_NE(undo, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(undo).center());
    cwtest::Settle();
  }
  void CtrlZ() {
    QTest::keyClick(f->Widget(), Qt::Key_Z, Qt::ControlModifier);
    cwtest::Settle();
  }

  CardProgram program;
  TMainForm* f = nullptr;
};

// Each handle of the card's band, with no tool chosen (as a card opens)
// and with 选择: dragged out and back, the card takes its size again and no
// item moved, neither on the way nor after; what a save would write is what
// was opened. The rulers read 0 at the card's corner all the while.
TEST_F(CardPlaces, BandDragsOutAndBackLeaveEveryItemInPlace) {
  struct Zone {
    const char* name;
    std::function<TPoint(int w, int h)> at;
    TPoint out;
  } zones[] = {
      {"top-left corner", [](int, int) { return TPoint{3, 3}; }, {104, 96}},
      {"bottom-right corner", [](int w, int h) { return TPoint{w - 3, h - 3}; }, {-104, -96}},
      {"bottom-right corner, larger", [](int w, int h) { return TPoint{w - 3, h - 3}; }, {40, 30}},
      {"top-right corner", [](int w, int) { return TPoint{w - 3, 3}; }, {-60, 50}},
      {"bottom-left corner", [](int, int h) { return TPoint{3, h - 3}; }, {60, -50}},
      {"top edge", [](int w, int) { return TPoint{w / 2, 2}; }, {0, 60}},
      {"bottom edge", [](int w, int h) { return TPoint{w / 2, h - 2}; }, {0, -60}},
      {"left edge", [](int, int h) { return TPoint{2, h / 2}; }, {80, 0}},
      {"right edge", [](int w, int h) { return TPoint{w - 2, h / 2}; }, {-80, 0}},
  };
  const CardTemplate opened = f->GatherTemplate();
  const TRect card = Card();
  const std::vector<TRect> places = Places();
  for (TSpeedButton* tool : {static_cast<TSpeedButton*>(nullptr), f->SelectButton}) {
    if (tool) WidgetClick(tool, {5, 5});
    ASSERT_FALSE(DrawingMode);
    for (const Zone& zone : zones) {
      SCOPED_TRACE(testing::Message() << zone.name << (tool ? " with 选择" : " with no tool"));
      DragBand(f, zone.at(card.Width(), card.Height()), zone.out);
      const TRect sized = Card();
      ASSERT_NE(sized, card);
      EXPECT_EQ(Places(), places) << "the items stay where they are on the card";
      ExpectRulersReadZeroAtTheCard();
      DragBand(f, zone.at(sized.Width(), sized.Height()), {-zone.out.x, -zone.out.y});
      ASSERT_EQ(Card(), card);
      EXPECT_EQ(Places(), places);
      EXPECT_TRUE(f->GatherTemplate() == opened);
      EXPECT_FALSE(f->DesignModified());
      ExpectRulersReadZeroAtTheCard();
    }
  }
  EXPECT_EQ(program.dialogs.Pending(), 0u);
}

// A size of the card, a drag of the photo, a typed X and an arrow key:
// each 撤消 (Ctrl+Z or the menu) takes back one, the last first, until the
// card is as it was opened; with nothing left 撤消 changes nothing.
TEST_F(CardPlaces, UndoTakesBackTheCardsAndTheItemsStepsOneByOne) {
  const CardTemplate opened = f->GatherTemplate();
  std::vector<std::pair<TRect, std::vector<TRect>>> states = {{Card(), Places()}};
  auto note = [&] { states.emplace_back(Card(), Places()); };

  DragBand(f, {Card().Width() - 3, Card().Height() - 3}, {40, 30});  // the card, larger
  ASSERT_NE(Card(), states.back().first);
  note();
  TImage* photo = f->PicOne;
  // Pressed at its top right: the seal lies over its lower part.
  cwtest::DragBy(photo, {photo->GetWidth() - 12, 12}, 12, -7);
  ASSERT_EQ(f->PicItem, 0);
  ASSERT_NE(Places(), states.back().second);
  note();
  cwtest::TypeOver(f->EditLeft, "0");
  QTest::keyClick(f->EditLeft->Widget(), Qt::Key_Return);
  ASSERT_EQ(photo->GetLeft(), f->Drawor->GetLeft()) << "X = 0 is the card's left edge";
  note();
  WindowClick(photo, {photo->GetWidth() - 12, 12});  // framed; the click changes nothing
  cwtest::Settle();
  QTest::keyClick(f->Widget(), Qt::Key_Right);
  ASSERT_EQ(photo->GetLeft(), f->Drawor->GetLeft() + 1);
  note();

  for (size_t step = states.size() - 1; step > 0; --step) {
    SCOPED_TRACE(step);
    if (step % 2)
      CtrlZ();
    else
      MenuUndo();
    EXPECT_EQ(Card(), states[step - 1].first);
    EXPECT_EQ(Places(), states[step - 1].second);
    EXPECT_EQ(f->EditLeft->GetText(), std::to_string(photo->GetLeft() - f->Drawor->GetLeft()))
        << "the boxes follow the photo";
  }
  EXPECT_TRUE(f->GatherTemplate() == opened);
  EXPECT_FALSE(f->DesignModified());
  ExpectRulersReadZeroAtTheCard();
  CtrlZ();
  EXPECT_EQ(Card(), states.front().first);
  EXPECT_EQ(Places(), states.front().second);
}

// Typing into a text box, Ctrl+Z takes back the typing, not the card's
// last step; a newly opened card has no steps of the card before.
TEST_F(CardPlaces, UndoInATextBoxTakesBackTheTyping) {
  DragBand(f, {3, 3}, {20, 10});
  const TRect sized = Card();
  cwtest::TypeOver(f->Edit1, "abc");
  QTest::keyClick(f->Edit1->Widget(), Qt::Key_Z, Qt::ControlModifier);
  cwtest::Settle();
  EXPECT_EQ(f->Edit1->GetText(), "ab");
  EXPECT_EQ(Card(), sized);

  f->OpenNoDialog = true;
  f->TemplatePath = program.Data("Mode/未命名.pmt");
  f->NOpen->Click();
  const TRect opened = Card();
  f->Panel2->SetFocus();
  CtrlZ();
  EXPECT_EQ(Card(), opened);
}

// The boxes count from the card's corner, as the rulers do; X/Y = 0 puts
// the logo's corner on the card's, and so it prints.
TEST_F(CardPlaces, XYZeroIsTheCardsCornerOnScreenAndInPrint) {
  TImage* logo = f->SignPic;
  cwtest::ClickMiddle(logo);
  EXPECT_EQ(f->EditLeft->GetText(), std::to_string(logo->GetLeft() - f->Drawor->GetLeft()));
  EXPECT_EQ(f->EditTop->GetText(), std::to_string(logo->GetTop() - f->Drawor->GetTop()));
  cwtest::TypeOver(f->EditLeft, "0");
  cwtest::TypeOver(f->EditTop, "0");  // the click into Y applied X
  QTest::keyClick(f->EditTop->Widget(), Qt::Key_Return);
  ASSERT_EQ(logo->GetLeft(), f->Drawor->GetLeft());
  ASSERT_EQ(logo->GetTop(), f->Drawor->GetTop());

  // Printed: only the layout picture and the logo are pictures on the card.
  for (TImage* other : {f->PicOne, f->PicTwo, f->BarcodeSet, f->ImageZhang}) other->Hide();
  f->PlacePrintTwins();
  f->QuickRep1->Prepare();
  std::vector<TRect> pictures;
  for (const TQRDrawing& d : f->QuickRep1->QRPrinter->GetPage(1)->Drawings())
    if (d.Kind == TQRDrawing::dkPicture) pictures.push_back(d.Box);
  ASSERT_GE(pictures.size(), 2u);
  // The first card's layout picture: the top-left one of the largest.
  auto area = [](const TRect& r) { return r.Width() * r.Height(); };
  const int largest = area(*std::max_element(pictures.begin(), pictures.end(),
                                             [&](const TRect& a, const TRect& b) { return area(a) < area(b); }));
  TRect card{INT_MAX, INT_MAX, INT_MAX, INT_MAX};
  for (const TRect& r : pictures)
    if (area(r) == largest && (r.Top < card.Top || (r.Top == card.Top && r.Left < card.Left))) card = r;
  const bool logoAtCorner = std::any_of(pictures.begin(), pictures.end(), [&](const TRect& r) {
    return area(r) < largest && std::abs(r.Left - card.Left) <= 1 && std::abs(r.Top - card.Top) <= 1;
  });
  EXPECT_TRUE(logoAtCorner) << "the logo prints at the card's corner";
}

}  // namespace
