// The arrow keys through real key presses on the main window: a control
// that uses them (the record grid, a list, a text box) keeps them, and
// only the item the frame shows moves; a press on a card item hands the
// keys to the card.
#include <gtest/gtest.h>

#include <QTest>

#include "cardprogram.h"
#include "platform/controls/qt_input.h"
#include "records/dbpicsu.h"

using cardtest::CardProgram;

namespace {

class ArrowKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    TextPlacementArmed = false;
    f = program.MakeMainForm();
    f->OnShow = nullptr;
    f->OnActivate = nullptr;
    FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
    f->Show();
    QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);  // the start-up read of the stock card
    program.dialogs.Records.clear();
  }
  void TearDown() override { Screen->SetCursor(crDefault); }

  void Key(Qt::Key key) { QTest::keyClick(f->Widget(), key); }
  // The name's field text and its print twin where the card has them.
  std::pair<TRect, TRect> Name() const { return {f->DBTexts[0]->GetBoundsRect(), f->QRDBTexts[0]->GetBoundsRect()}; }
  void ClickRecord(int row) {
    const TRect cell = f->DBGrid1->CellRect(1, row);
    WidgetClick(f->DBGrid1, {cell.Left + 5, cell.Top + 5});
  }

  CardProgram program;
  TMainForm* f = nullptr;
};

// Browsing the records with Down after the open (which leaves SelectedItem
// at the name's text, framed nowhere) moves the record, never the name,
// and the card stays as it was opened.
TEST_F(ArrowKeys, DownInTheRecordGridMovesTheRecordOnly) {
  ASSERT_FALSE(f->Shape1->GetVisible());
  ASSERT_EQ(f->SelectedItem, 0);
  const auto name = Name();
  ClickRecord(1);
  ASSERT_TRUE(f->DBGrid1->Focused());
  const int record = FormPicEdit->Table1->GetRecNo();
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Down);
  EXPECT_EQ(FormPicEdit->Table1->GetRecNo(), record + 3);
  EXPECT_EQ(Name(), name);
  EXPECT_EQ(f->EditTop->GetText(), "");
  EXPECT_TRUE(program.Messages().empty());
  EXPECT_FALSE(f->DesignModified());

  // Nothing framed and the keys on the card: the user is told, nothing moves.
  f->Panel2->SetFocus();
  Key(Qt::Key_Down);
  EXPECT_EQ(program.Messages(), std::vector<std::string>{"你还没选择要移动的对象！"});
  EXPECT_EQ(Name(), name);
}

// With the name framed, the key moves it only when no focused control uses
// the key itself; a position box passes it on while it shows the bounds,
// not while it holds a typed value.
TEST_F(ArrowKeys, OnlyKeysNoControlUsesMoveTheFramedItem) {
  ClickRecord(1);
  TDBText* name = f->DBTexts[0];
  WidgetClick(name, {name->GetWidth() / 2, name->GetHeight() / 2});
  ASSERT_TRUE(f->Shape1->GetVisible());
  // The press took the keys from the grid to the card.
  EXPECT_TRUE(f->Panel2->Focused());
  const int record = FormPicEdit->Table1->GetRecNo();
  struct Case {
    const char* what;
    TWinControl* focus;
    bool typed;  // a value typed into the focused position box
    bool moves;
  } cases[] = {
      {"record grid", f->DBGrid1, false, false},   {"field list", f->CheckListBox1, false, false},
      {"title list", f->CheckListBox2, false, false}, {"caption box", f->Edit2, false, false},
      {"position box typed", f->EditLeft, true, false}, {"position box shown", f->EditLeft, false, true},
      {"card", f->Panel2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.focus->SetFocus();
    if (c.typed) QTest::keyClicks(c.focus->Widget(), "7");
    const TRect before = name->GetBoundsRect();
    Key(Qt::Key_Right);
    const int dx = c.moves ? 1 : 0;
    // The key moves the text and never sizes it.
    EXPECT_EQ(name->GetBoundsRect(), Bounds(before.Left + dx, before.Top, before.Width(), before.Height()));
    EXPECT_EQ(f->QRDBTexts[0]->GetLeft(), name->GetLeft());
    if (c.moves) {
      EXPECT_EQ(f->EditLeft->GetText(), std::to_string(name->GetLeft() - f->Drawor->GetLeft()));
      EXPECT_EQ(f->Shape1->GetLeft(), name->GetLeft());
    }
    // Back to the bounds the boxes show, so no typed value is left over.
    f->FillPositionBoxes(name);
  }
  EXPECT_TRUE(program.Messages().empty());
  // The grid moved its column, never its record, on Right.
  EXPECT_EQ(FormPicEdit->Table1->GetRecNo(), record);
}

}  // namespace
