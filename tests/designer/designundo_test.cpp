// 撤消 under real input: every kind of design step (a size of the card by
// its band, a drag of an item, a corner of an item, an arrow key, a typed
// and applied position, 版面设置 with the layout picture it replaced,
// hiding an item, unticking a text, placing an item) is taken back
// by exactly one press of Ctrl+Z or 编辑→撤消, the last step first, from
// whichever control has the keys; a position box's typing not yet applied
// is that box's own to take back.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <functional>

#include "cardprogram.h"
#include "emptyspot.h"
#include "menuchoice.h"
#include "designer/cardtemplate.h"
#include "designer/screenmm.h"
#include "panelband.h"
#include "platform/controls/toolbars.h"
#include "platform/report/qreport.h"
#include "records/dbpicsu.h"
#include "records/wh.h"
#include "support/control_input.h"

using cardtest::CardProgram;
using cardtest::DragBand;

namespace {

// What the card shows and keeps: the card panel, every item's and twin's
// bounds and visibility, the text lists' ticks, the print settings
// 版面设置 sets, and the layout picture (its pixels and name).
struct CardState {
  TRect card;
  std::vector<TRect> places;
  std::vector<bool> shown;
  int band = 0, columns = 0;
  bool frame = false;
  std::vector<bool> ticked;
  std::vector<TColor> picture;
  std::string pictureName;
  bool operator==(const CardState&) const = default;
};

// Every 7th pixel of every 7th row of the shown layout picture.
std::vector<TColor> PictureSample(TImage* image) {
  TBitmap copy;
  copy.Assign(image->GetPicture()->GetGraphic());
  std::vector<TColor> sample;
  for (int y = 0; y < copy.GetHeight(); y += 7)
    for (int x = 0; x < copy.GetWidth(); x += 7) sample.push_back(copy.GetCanvas()->GetPixel(x, y));
  return sample;
}

class DesignUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    f = program.MakeMainForm();
    FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
    FormWH = program.MakeKeptForm<TFormWH>();
    f->OnActivate = nullptr;
    f->Show();  // reads the start-up template: the stock card
    ASSERT_TRUE(f->PicOne->GetVisible() && f->SignPic->GetVisible());
    ASSERT_FALSE(f->DesignModified());
  }
  void TearDown() override {
    Screen->SetCursor(crDefault);
    FormWH = nullptr;
  }

  CardState State() {
    CardState s{f->Panel2->GetBoundsRect(), {}, {}, f->DetailBand1->GetHeight(), f->QuickRep1->Page.Columns,
                f->DetailBand1->Frame.DrawBottom, {}, {}, {}};
    for (TControl* c : f->DesignPlaceControls()) {
      s.places.push_back(c->GetBoundsRect());
      s.shown.push_back(c->GetVisible());
    }
    for (TCheckListBox* list : {f->CheckListBox1, f->CheckListBox2})
      for (int i = 0; i < list->GetItems()->Count(); ++i) s.ticked.push_back(list->GetChecked(i));
    s.picture = PictureSample(f->Drawor);
    s.pictureName = f->BGFileName;
    return s;
  }

  void Choose(const std::string& caption, const std::string& entry) { cardtest::ChooseMenuEntry(f, caption, entry, true); }
  void CtrlZ() {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f->Widget(), Qt::Key_Z,
                    Qt::ControlModifier);
    cwtest::Settle();
  }
  void SelectByClick(TControl* item) {
    WindowClick(item, {item->GetWidth() - 6, 6});
    cwtest::Settle();
  }
  TControl* TextOf(TCheckListBox* list, int i) {
    return list == f->CheckListBox1 ? static_cast<TControl*>(f->DBTexts[size_t(i)]) : f->TitleLabels[size_t(i)];
  }
  // The first entry of the list whose text the card shows, or -1.
  int FirstShownText(TCheckListBox* list) {
    for (int i = 0; i < kTextSlots; ++i)
      if (list->GetChecked(i) && TextOf(list, i)->GetVisible()) return i;
    return -1;
  }
  // A click on the check mark of the first entry whose text the card shows.
  void UntickShownText(TCheckListBox* list) {
    const int i = FirstShownText(list);
    ASSERT_GE(i, 0) << "the card shows no ticked text";
    const TRect mark = list->ItemRect(i);
    WidgetClick(list, {mark.Left + 3, (mark.Top + mark.Bottom) / 2});
    cwtest::Settle();
    ASSERT_FALSE(list->GetChecked(i));
    ASSERT_FALSE(TextOf(list, i)->GetVisible());
  }
  void OpenLayoutSettings() {
    Choose(f->NSetWH->GetParent()->GetCaption(), f->NSetWH->GetCaption());
    ASSERT_TRUE(FormWH->GetVisible());
  }
  void ConfirmLayoutSettings() {
    QTest::mouseClick(FormWH->Button1->Widget(), Qt::LeftButton);
    cwtest::Settle();
    ASSERT_FALSE(FormWH->GetVisible());
  }
  void ApplyX(TControl* item, int x) {
    SelectByClick(item);
    cwtest::TypeOver(f->EditLeft, std::to_string(x));
    QTest::keyClick(f->EditLeft->Widget(), Qt::Key_Return);
    cwtest::Settle();
  }

  CardProgram program;
  TMainForm* f = nullptr;
};

// The steps, each taken back by one press from the focus named; the press
// order runs backwards through the table.
TEST_F(DesignUndo, EachPressTakesBackOneStepOfAnyKindFromAnyFocus) {
  enum Focus { kCard, kXBox, kFieldList, kMenu };
  struct Step {
    const char* name;
    std::function<void()> make;
    Focus undoFrom;
  } steps[] = {
      {"the card's band", [&] { DragBand(f, {f->Panel2->GetWidth() - 3, f->Panel2->GetHeight() - 3}, {40, 30}); },
       kCard},
      {"a drag of the photo", [&] { cwtest::DragBy(f->PicOne, {f->PicOne->GetWidth() - 12, 12}, 12, -7); }, kMenu},
      {"the seal's corner",
       [&] {
         TImage* seal = f->ImageZhang;
         cwtest::DragBy(seal, {seal->GetWidth() - 2, seal->GetHeight() - 2}, 9, 6);
       },
       kFieldList},
      {"an arrow key on the logo",
       [&] {
         SelectByClick(f->SignPic);
         QTest::keyClick(f->Widget(), Qt::Key_Right);
         cwtest::Settle();
       },
       kCard},
      {"a typed X applied by Enter", [&] { ApplyX(f->PicOne, 0); }, kXBox},
      {"版面设置",
       [&] {
         OpenLayoutSettings();
         cwtest::TypeOver(FormWH->Edit7, "3");
         cwtest::TypeOver(FormWH->Edit11, "40");
         cwtest::TypeOver(FormWH->Edit2, "2");
         ConfirmLayoutSettings();
       },
       kXBox},
      {"a field's text unticked", [&] { UntickShownText(f->CheckListBox1); }, kFieldList},
      {"版面设置 with a new picture size, the old picture not saved",
       [&] {
         OpenLayoutSettings();
         cwtest::TypeOver(FormWH->Edit8, PixelsAsMm(f->Drawor->GetWidth() + 30, ScreenPixelsPerMm()));
         program.dialogs.Answer(IDNO);  // 保存…吗？: a blank picture of the new size
         ConfirmLayoutSettings();
         ASSERT_EQ(program.dialogs.Pending(), 0u);
         ASSERT_EQ(f->BGFileName, "Mode\\Untitle.JPG");
       },
       kMenu},
      {"the logo hidden", [&] { WidgetClick(f->TBSignPic, {5, 5}); }, kCard},
      {"a title unticked", [&] { UntickShownText(f->CheckListBox2); }, kXBox},
      {"a field ticked and placed by a click",
       [&] {
         int i = 0;
         while (i < kTextSlots && f->CheckListBox1->GetChecked(i)) ++i;
         ASSERT_LT(i, kTextSlots);
         const TRect mark = f->CheckListBox1->ItemRect(i);
         WidgetClick(f->CheckListBox1, {mark.Left + 3, (mark.Top + mark.Bottom) / 2});
         cwtest::Settle();
         ASSERT_TRUE(TextPlacementArmed);
         ASSERT_FALSE(f->DBTexts[size_t(i)]->GetVisible()) << "armed";
         WindowClick(f->Drawor, cardtest::EmptySpot(f));
         cwtest::Settle();
         ASSERT_TRUE(f->DBTexts[size_t(i)]->GetVisible());
       },
       kCard},
      {"the logo placed",
       [&] {
         WidgetClick(f->TBSignPic, {5, 5});
         WindowClick(f->Drawor, {30, 20});
         cwtest::Settle();
         ASSERT_TRUE(f->SignPic->GetVisible());
       },
       kFieldList},
  };
  const CardTemplate opened = f->GatherTemplate();
  std::vector<CardState> states = {State()};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.make();
    cwtest::Settle();
    ASSERT_FALSE(State() == states.back()) << "the step changed the card";
    states.push_back(State());
  }
  EXPECT_EQ(f->QuickRep1->Page.Columns, 3);

  for (size_t i = std::size(steps); i-- > 0;) {
    SCOPED_TRACE(steps[i].name);
    switch (steps[i].undoFrom) {
      case kCard: f->Panel2->SetFocus(); break;
      case kXBox: WidgetClick(f->EditLeft, {5, 5}); break;
      case kFieldList: f->CheckListBox1->SetFocus(); break;
      case kMenu: break;
    }
    cwtest::Settle();
    if (steps[i].undoFrom == kMenu)
      Choose("编辑(&E)", "撤消");
    else
      CtrlZ();
    EXPECT_TRUE(State() == states[i]) << "one press, one step";
    if (TControl* framed = f->PositionedItem(); framed && f->Shape1->GetVisible()) {
      EXPECT_EQ(f->EditLeft->GetText(), std::to_string(framed->GetLeft() - f->Drawor->GetLeft()))
          << "the boxes follow the framed item";
    }
  }
  EXPECT_TRUE(f->GatherTemplate() == opened);
  EXPECT_FALSE(f->DesignModified());
  EXPECT_EQ(f->NShowSignPic->GetCaption(), "不显示标志图(&IPNo)") << "the logo is back and its command says so";
  CtrlZ();
  EXPECT_TRUE(State() == states.front()) << "with no step left 撤消 changes nothing";
  EXPECT_EQ(program.dialogs.Pending(), 0u);
}

// Typed into X and not applied, Ctrl+Z takes back the typing and leaves the
// card; applied by Enter, the next Ctrl+Z from the same box takes back the
// move, and the box shows the place again.
TEST_F(DesignUndo, APositionBoxTakesBackItsTypingOnlyUntilApplied) {
  TImage* photo = f->PicOne;
  SelectByClick(photo);
  const std::string shownX = f->EditLeft->GetText();
  const CardState before = State();
  cwtest::TypeOver(f->EditLeft, "7");
  CtrlZ();
  EXPECT_NE(f->EditLeft->GetText(), "7");
  EXPECT_TRUE(State() == before);
  EXPECT_FALSE(f->DesignUndo.CanUndo());

  cwtest::TypeOver(f->EditLeft, "7");
  QTest::keyClick(f->EditLeft->Widget(), Qt::Key_Return);
  ASSERT_EQ(photo->GetLeft(), f->Drawor->GetLeft() + 7);
  ASSERT_TRUE(f->EditLeft->Focused());
  CtrlZ();
  EXPECT_TRUE(State() == before);
  EXPECT_EQ(f->EditLeft->GetText(), shownX);
}

// 版面设置 with a new 底图大小 on a library card asks about the card's own
// layout picture by its file's name, not the stock picture's.
TEST_F(DesignUndo, ANewLayoutSizeOnALibraryCardNamesItsOwnPicture) {
  f->OpenLibraryTemplate("工作证", 2, "工作证");
  ASSERT_FALSE(f->LayoutSourceFile.empty());
  const std::string own = ExtractFileName(NativePath(f->LayoutSourceFile));
  ASSERT_NE(own, "Untitle.JPG");
  program.dialogs.Records.clear();
  OpenLayoutSettings();
  cwtest::TypeOver(FormWH->Edit8, PixelsAsMm(f->Drawor->GetWidth() + 30, ScreenPixelsPerMm()));
  program.dialogs.Answer(IDCANCEL);
  const TRect card = f->Panel2->GetBoundsRect();
  QTest::mouseClick(FormWH->Button1->Widget(), Qt::LeftButton);
  cwtest::Settle();
  ASSERT_FALSE(program.dialogs.Records.empty());
  EXPECT_EQ(program.dialogs.Records.back().Text, "保存" + own + "吗？");
  // 取消 leaves the card as it was, the window open.
  EXPECT_TRUE(FormWH->GetVisible());
  EXPECT_EQ(f->Panel2->GetBoundsRect(), card);
  EXPECT_FALSE(f->DesignUndo.CanUndo());
  FormWH->Hide();
}

// 版面设置 replaced the layout picture by a blank one, then 底图 打开 opened
// another: taking back the 版面设置 step sizes the card back and leaves the
// opened picture, which no step brought.
TEST_F(DesignUndo, APictureOpenedAfterAStepStaysWhenTheStepIsTakenBack) {
  const TRect card = f->Panel2->GetBoundsRect();
  OpenLayoutSettings();
  cwtest::TypeOver(FormWH->Edit8, PixelsAsMm(f->Drawor->GetWidth() + 30, ScreenPixelsPerMm()));
  program.dialogs.Answer(IDNO);
  ConfirmLayoutSettings();
  ASSERT_NE(f->Panel2->GetBoundsRect(), card);

  const std::string opened = program.Home().File("opened.bmp");
  TBitmap red;
  red.SetPixelFormat(pf24bit);
  red.SetSize(120, 80);
  red.GetCanvas()->Brush->Color = clRed;
  red.GetCanvas()->FillRect(Rect(0, 0, 120, 80));
  red.SaveToFile(opened);
  program.dialogs.AnswerDialog([opened](TCommonDialog* dialog) {
    static_cast<TOpenDialog*>(dialog)->FileName = opened;
    return true;
  });
  Choose(f->FileOpen->GetParent()->GetCaption(), f->FileOpen->GetCaption());
  ASSERT_EQ(program.dialogs.Pending(), 0u);
  ASSERT_EQ(f->BGFileName, opened);

  f->Panel2->SetFocus();
  CtrlZ();
  EXPECT_EQ(f->Panel2->GetBoundsRect(), card);
  EXPECT_EQ(f->BGFileName, opened);
  EXPECT_EQ(f->ImageTemp->GetPicture()->GetWidth(), 120);
  TBitmap shown;
  shown.Assign(f->Drawor->GetPicture()->GetGraphic());
  EXPECT_EQ(shown.GetCanvas()->GetPixel(shown.GetWidth() / 2, shown.GetHeight() / 2), clRed);
}

// The card's band let go and Ctrl+Z pressed at once: the size loop handles
// the key with the release, before it ends; the press waits for the size
// to become a step and then takes it back, so the card is as before.
TEST_F(DesignUndo, CtrlZThatComesWithTheBandsReleaseTakesBackTheSize) {
  const CardState before = State();
  DragBand(f, {3, 3}, {60, 50}, [] {}, [] {}, [&] {
    QTest::keyClick(f->Panel2->Widget(), Qt::Key_Z, Qt::ControlModifier);
  });
  cwtest::Settle();
  EXPECT_TRUE(State() == before) << "the card is not left shrunk";
  EXPECT_FALSE(f->DesignUndo.CanUndo());
}

}  // namespace
