// The release on the layout picture through real mouse input: it ends a
// drag, places the item a show command armed at the release point and
// gives the user's cursor back; and the record grid's click, which shows
// the current record's pictures in the design items.
#include <gtest/gtest.h>

#include <algorithm>

#include <QGuiApplication>

#include "cardprogram.h"
#include "designer/cardtemplate.h"
#include "imaging/io/pixio.h"
#include "imaging/view/dbpix.h"
#include "imaging/view/qrdbpix.h"
#include "imaging/view/qrpix.h"
#include "platform/controls/qt_input.h"
#include "records/dbpicsu.h"

using cardtest::CardProgram;

namespace {

class LayoutRelease : public ::testing::Test {
 protected:
  void SetUp() override {
    PhotoShown = PicTwoShown = LogoShown = BarcodeShown = SealShown = true;
    TextPlacementArmed = InsertArmed = DrawingMode = false;
    f = program.MakeMainForm();
    f->OnShow = nullptr;
    f->OnActivate = nullptr;
    f->Show();
    f->Drawor->GetPicture()->GetBitmap()->SetSize(f->Drawor->GetWidth(), f->Drawor->GetHeight());
    for (TImage* item : {f->PicOne, f->PicTwo, f->SignPic, f->BarcodeSet, f->ImageZhang}) item->Show();
  }
  void TearDown() override {
    Screen->SetCursor(crDefault);
    DrawingMode = false;
  }


  CardProgram program;
  TMainForm* f = nullptr;
};

// Each show button hides its shown item, then arms it; the user's next
// click on the layout picture puts the item there and ends the drag cursor.
TEST_F(LayoutRelease, ArmedPictureItemLandsAtTheClickAndTheCursorReturns) {
  struct Case {
    TToolButton* button;
    TImage* item;
    TControl* twin;
    bool* shown;
    bool twinMoves;
  } cases[] = {
      {f->BPhoto, f->PicOne, f->QRDBPicOne, &PhotoShown, false},
      {f->BBackPic, f->PicTwo, f->QRDBPicTwo, &PicTwoShown, false},
      {f->TBSignPic, f->SignPic, f->QRSignPic, &LogoShown, false},
      {f->TBBarcode, f->BarcodeSet, f->QRDBBarCode, &BarcodeShown, true},
      {f->TBZhang, f->ImageZhang, f->QRImageZhang, &SealShown, true},
  };
  // The top band of the layout picture is clear of every item.
  int x = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item->Name);
    const TRect home = c.item->GetBoundsRect();
    WidgetClick(c.button, {5, 5});
    ASSERT_FALSE(*c.shown || c.item->GetVisible());
    WidgetClick(c.button, {5, 5});
    EXPECT_EQ(Screen->GetCursor(), crDrag);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(c.item->GetVisible());

    // The item's corner lands under the pointer.
    const TPoint corner{f->Drawor->GetLeft() + x, f->Drawor->GetTop() + 20};
    WidgetClick(f->Drawor, {x, 20});
    EXPECT_TRUE(*c.shown && c.item->GetVisible() && c.item->GetEnabled());
    EXPECT_TRUE(c.twin->GetVisible() && c.twin->GetEnabled());
    EXPECT_EQ((TPoint{c.item->GetLeft(), c.item->GetTop()}), corner);
    if (c.twinMoves) { EXPECT_EQ((TPoint{c.twin->GetLeft(), c.twin->GetTop()}), corner); }
    EXPECT_EQ(Screen->GetCursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The placed item is framed and the boxes show where it went, counted
    // from the card's corner.
    EXPECT_EQ(f->PositionedItem(), c.item);
    EXPECT_TRUE(f->Shape1->GetVisible());
    EXPECT_EQ(f->EditLeft->GetText(), std::to_string(x));
    EXPECT_EQ(f->EditTop->GetText(), "20");

    // Another click places nothing more: the item stays where it went.
    WidgetClick(f->Drawor, {200, 200});
    EXPECT_EQ(c.item->GetLeft(), corner.x);
    c.item->SetBoundsRect(home);
    f->ForgetFramedItem();  // the frame leaves the place with the item
    x += 30;
  }
}

// A text armed from its list lands at the click as the pictures do; a
// picture armed while a drawing tool is active is placed too.
TEST_F(LayoutRelease, PlacementRunsForTextsAndInDrawingMode) {
  TextPlacementArmed = true;
  TextPlacementIsData = true;
  TextPlacementIndex = 2;
  f->DBTexts[2]->Hide();
  Screen->SetCursor(crDrag);
  WidgetClick(f->Drawor, {44, 55});
  const TPoint corner{f->Drawor->GetLeft() + 44, f->Drawor->GetTop() + 55};
  EXPECT_TRUE(f->DBTexts[2]->GetVisible());
  EXPECT_EQ((TPoint{f->DBTexts[2]->GetLeft(), f->DBTexts[2]->GetTop()}), corner);
  EXPECT_EQ((TPoint{f->QRDBTexts[2]->GetLeft(), f->QRDBTexts[2]->GetTop()}), corner);
  EXPECT_EQ(f->EditLeft->GetText(), "44");
  EXPECT_EQ(f->EditTop->GetText(), "55");
  EXPECT_FALSE(TextPlacementArmed);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  DrawingMode = true;
  WidgetClick(f->BPhoto, {5, 5});
  WidgetClick(f->BPhoto, {5, 5});
  WidgetClick(f->Drawor, {70, 20});
  EXPECT_TRUE(PhotoShown && f->PicOne->GetVisible());
  EXPECT_EQ(f->PicOne->GetLeft(), f->Drawor->GetLeft() + 70);
  EXPECT_EQ(Screen->GetCursor(), crDefault);
}

// In select mode the release ends any drag left over (the inserted
// picture has no release of its own) and drops the frame of a text.
TEST_F(LayoutRelease, SelectModeReleaseEndsTheDragAndDropsTheFrame) {
  f->MoveMode = 10;
  f->PicItem = 9;
  f->Shape1->Show();
  f->QRDrawor->SetBounds(0, 0, 1, 1);
  WidgetClick(f->Drawor, {100, 100});
  EXPECT_EQ(f->MoveMode, 0);
  EXPECT_FALSE(f->Shape1->GetVisible() || f->Shape1->GetEnabled());
  EXPECT_EQ(f->QRDrawor->GetBoundsRect(), f->Drawor->GetBoundsRect());
}

// A blank card as the user starts one (nothing ticked, nothing shown),
// filled by the show commands and the lists' ticks through real clicks.
class BlankCard : public ::testing::Test {
 protected:
  enum What { Photo, PicTwo, Logo, Barcode, Seal, Field, Title };

  void SetUp() override {
    TextPlacementArmed = InsertArmed = DrawingMode = false;
    PicturePlacementKind = 9;
    f = program.MakeMainForm();
    f->OnShow = nullptr;
    f->OnActivate = nullptr;
    f->Show();
    f->RemoveEveryItem();
    program.dialogs.Records.clear();
  }
  void TearDown() override { Screen->SetCursor(crDefault); }

  // The design item of `w` (text slot `text` for a field or title) and its
  // print twin.
  std::pair<TControl*, TControl*> Pair(What w, int text) const {
    const size_t k = size_t(text);
    switch (w) {
      case Photo: return {f->PicOne, f->QRDBPicOne};
      case PicTwo: return {f->PicTwo, f->QRDBPicTwo};
      case Logo: return {f->SignPic, f->QRSignPic};
      case Barcode: return {f->BarcodeSet, f->QRDBBarCode};
      case Seal: return {f->ImageZhang, f->QRImageZhang};
      case Field: return {f->DBTexts[k], f->QRDBTexts[k]};
      default: return {f->TitleLabels[k], f->QRTitleLabels[k]};
    }
  }
  TControl* Item(What w, int text = 0) const { return Pair(w, text).first; }
  TControl* Twin(What w, int text = 0) const { return Pair(w, text).second; }
  // The show command's tool button, or a tick on the text's list entry.
  void Arm(What w, int text = 0) {
    TToolButton* buttons[] = {f->BPhoto, f->BBackPic, f->TBSignPic, f->TBBarcode, f->TBZhang};
    if (w < Field) {
      WidgetClick(buttons[w], {5, 5});
      return;
    }
    TCheckListBox* list = w == Field ? f->CheckListBox1 : f->CheckListBox2;
    const TRect r = list->ItemRect(text);
    WidgetClick(list, {r.Left + 3, (r.Top + r.Bottom) / 2});
  }
  TPoint OnPanel(TPoint p) const { return {f->Drawor->GetLeft() + p.x, f->Drawor->GetTop() + p.y}; }
  std::string Awaited() const { return f->StatusBar1->GetPanels()->Items(1)->GetText(); }

  CardProgram program;
  TMainForm* f = nullptr;
};

// Every placement command shows its item where the user clicks, framed,
// with the boxes on it and its print twin shown, whatever was placed
// before: nothing, a field or a picture.
TEST_F(BlankCard, EveryPlacementShowsItsItemWhereClickedWhateverCameBefore) {
  const char* names[] = {"photo", "picture two", "logo", "barcode", "seal", "field", "title"};
  const std::string awaited[] = {"图一", "图二", "标志图", "条码", "印章", f->CheckListBox1->GetItems()->Get(1),
                                 f->CheckListBox2->GetItems()->Get(2)};
  const char* shownCaptions[] = {"不显示图一(&ShowPhotoNo)", "不显示图二(&EachBGNo)", "不显示标志图(&IPNo)",
                                 "不显示条码(&IPNo)", "不显示印章(&ZSNo)"};
  TMenuItem* menus[] = {f->NShowPhoto, f->NShowBG, f->NShowSignPic, f->NBarcodeS, f->NZhang};
  const TPoint first{10, 10}, at{190, 120};
  for (const char* before : {"nothing", "a field", "a picture"}) {
    for (What w : {Photo, PicTwo, Logo, Barcode, Seal, Field, Title}) {
      SCOPED_TRACE(testing::Message() << names[w] << " after " << before);
      f->RemoveEveryItem();
      // The field placed first is 姓名; the one placed next 性别.
      const int text = w == Field ? 1 : w == Title ? 2 : 0;
      TControl* earlier = nullptr;
      if (std::string(before) == "a field") {
        Arm(Field, 0);
        WidgetClick(f->Drawor, first);
        earlier = Item(Field, 0);
      } else if (std::string(before) == "a picture") {
        const What picture = w == Logo ? Photo : Logo;
        Arm(picture);
        WidgetClick(f->Drawor, first);
        earlier = Item(picture);
      }
      if (earlier) { ASSERT_TRUE(earlier->GetVisible()); }

      Arm(w, text);
      TControl* item = Item(w, text);
      EXPECT_EQ(Screen->GetCursor(), crDrag);
      EXPECT_EQ(Awaited(), "单击卡片放置" + awaited[w]);
      EXPECT_FALSE(item->GetVisible());
      // The frame left the item placed before: the boxes are not its.
      if (earlier) { EXPECT_NE(f->PositionedItem(), earlier); }

      WidgetClick(f->Drawor, at);
      EXPECT_TRUE(item->GetVisible() && item->GetEnabled());
      EXPECT_TRUE(Twin(w, text)->GetVisible() && Twin(w, text)->GetEnabled());
      // At the click, moved in only as far as the item needs to lie on
      // the card (the photo is taller than the card is below the click).
      const TPoint placed{std::min(at.x, f->Drawor->GetWidth() - item->GetWidth()),
                          std::min(at.y, f->Drawor->GetHeight() - item->GetHeight())};
      EXPECT_EQ((TPoint{item->GetLeft(), item->GetTop()}), OnPanel(placed));
      EXPECT_EQ(f->PositionedItem(), item);
      EXPECT_TRUE(f->Shape1->GetVisible());
      EXPECT_EQ(f->EditLeft->GetText(), std::to_string(placed.x));
      EXPECT_EQ(f->EditTop->GetText(), std::to_string(placed.y));
      EXPECT_EQ(f->EditW->GetText(), std::to_string(item->GetWidth()));
      EXPECT_EQ(Screen->GetCursor(), crDefault);
      EXPECT_EQ(Awaited(), "");
      if (w < Field) { EXPECT_EQ(menus[w]->GetCaption(), shownCaptions[w]); }
      if (earlier) { EXPECT_TRUE(earlier->GetVisible()); }
    }
  }
}

// A placed title's box is as big as its words, so a click beside them
// reaches the card.
TEST_F(BlankCard, APlacedTitleFitsItsWords) {
  f->TitleLabels[2]->SetBounds(0, 0, 300, 60);
  Arm(Title, 2);
  WidgetClick(f->Drawor, {20, 20});
  TLabel* title = f->TitleLabels[2];
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.GetCanvas()->Font->Assign(title->GetFont());
  const TSize words = measure.GetCanvas()->TextExtent(title->GetCaption());
  EXPECT_EQ(title->GetWidth(), std::max(words.cx, 20));
  EXPECT_EQ(title->GetHeight(), std::max(words.cy, 20));
  EXPECT_EQ(f->QRTitleLabels[2]->GetWidth(), title->GetWidth());
  Arm(Logo);
  WidgetClick(f->Drawor, {20 + title->GetWidth() + 10, 25});
  EXPECT_TRUE(f->SignPic->GetVisible());
}

// A hidden item stays hidden: a click on the card places only an item its
// command armed, that once, and the design is as it was.
TEST_F(BlankCard, AHiddenItemStaysHiddenAtTheNextClick) {
  const char* hiddenCaptions[] = {"显示图一(&ShowPhoto)", "显示图二(&EachBG)", "显示标志图(&IP)", "显示条码(&IP)",
                                  "显示印章(&ZSYes)"};
  TMenuItem* menus[] = {f->NShowPhoto, f->NShowBG, f->NShowSignPic, f->NBarcodeS, f->NZhang};
  for (What w : {Photo, PicTwo, Logo, Barcode, Seal}) {
    SCOPED_TRACE(w);
    TControl* item = Item(w);
    Arm(w);
    WidgetClick(f->Drawor, {30, 30});
    ASSERT_TRUE(item->GetVisible());
    WidgetClick(item, {5, 5});  // selected and framed
    ASSERT_EQ(f->PositionedItem(), item);
    Arm(w);  // the command hides it
    EXPECT_FALSE(item->GetVisible() || Twin(w)->GetVisible());
    EXPECT_EQ(menus[w]->GetCaption(), hiddenCaptions[w]);
    EXPECT_EQ(f->PositionedItem(), nullptr);
    const CardTemplate hidden = f->GatherTemplate();
    const TRect place = item->GetBoundsRect();

    WidgetClick(f->Drawor, {200, 150});
    EXPECT_FALSE(item->GetVisible() || Twin(w)->GetVisible());
    EXPECT_EQ(item->GetBoundsRect(), place);
    EXPECT_EQ(f->GatherTemplate(), hidden);
    EXPECT_EQ(menus[w]->GetCaption(), hiddenCaptions[w]);
  }
}

// One placement waits at a time: the command armed last is the one the
// click places; a text ticked before shows where it stood.
TEST_F(BlankCard, TheLastArmedItemIsTheOnePlaced) {
  Arm(Field, 0);
  const TRect stood = Item(Field, 0)->GetBoundsRect();
  Arm(Photo);
  EXPECT_TRUE(f->CheckListBox1->GetEnabled());
  WidgetClick(f->Drawor, {150, 100});
  EXPECT_EQ((TPoint{f->PicOne->GetLeft(), f->PicOne->GetTop()}), OnPanel({150, 100}));
  EXPECT_EQ(Item(Field, 0)->GetBoundsRect(), stood);
  EXPECT_FALSE(TextPlacementArmed);

  Arm(Logo);
  Arm(Title, 0);
  WidgetClick(f->Drawor, {40, 150});
  EXPECT_FALSE(f->SignPic->GetVisible());
  EXPECT_EQ((TPoint{f->TitleLabels[0]->GetLeft(), f->TitleLabels[0]->GetTop()}), OnPanel({40, 150}));
}

// The position boxes belong to the framed item: W and H typed after a
// placement size the item placed, never the one placed before; a click
// on the bare card empties them and typed values then move nothing.
TEST_F(BlankCard, TypedSizesGoToTheFramedItemOnly) {
  Arm(Field, 4);  // 编号
  WidgetClick(f->Drawor, {130, 40});
  const TRect field = Item(Field, 4)->GetBoundsRect();
  Arm(Photo);
  WidgetClick(f->Drawor, {20, 20});
  auto type = [](TEdit* box, const char* text) {
    QTest::mouseClick(box->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::keyClick(box->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box->Widget(), text);
  };
  type(f->EditW, "75");
  type(f->EditH, "95");
  QTest::keyClick(f->EditH->Widget(), Qt::Key_Return);
  EXPECT_EQ(f->PicOne->GetBoundsRect(), Bounds(OnPanel({20, 20}).x, OnPanel({20, 20}).y, 75, 95));
  EXPECT_EQ(Item(Field, 4)->GetBoundsRect(), field);

  WidgetClick(f->Drawor, {250, 180});
  EXPECT_FALSE(f->Shape1->GetVisible());
  for (TEdit* box : {f->EditLeft, f->EditTop, f->EditW, f->EditH}) EXPECT_EQ(box->GetText(), "");
  const TRect photo = f->PicOne->GetBoundsRect();
  type(f->EditLeft, "5");
  type(f->EditTop, "5");
  type(f->EditW, "40");
  type(f->EditH, "40");
  QTest::keyClick(f->EditH->Widget(), Qt::Key_Return);
  EXPECT_EQ(f->PicOne->GetBoundsRect(), photo);
  EXPECT_EQ(Item(Field, 4)->GetBoundsRect(), field);
}

// The main window shown without its start-up questions, with the card
// batch window made after it, as the program makes them.
TMainForm* ShownWithBatchWindow(CardProgram& program) {
  TMainForm* f = program.MakeMainForm();
  f->OnShow = nullptr;
  f->OnActivate = nullptr;
  FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
  f->Show();
  return f;
}

// A drag of the barcode ends with its print twin and the batch window's
// barcode in its place, shown as it is and as transparent.
TEST(BarcodeRelease, TheBatchWindowsBarcodeFollowsTheDrag) {
  CardProgram program;
  TMainForm* f = ShownWithBatchWindow(program);
  f->BarcodeSet->SetBounds(20, 150, 120, 30);
  f->BarcodeSet->Show();
  f->BarcodeSet->BringToFront();
  f->BarcodeSet->SetTransparent(true);
  TImage* print = FormPicEdit->BarcodePrint;
  print->SetBounds(0, 0, 10, 10);
  print->Hide();
  print->SetTransparent(false);
  f->Shape1->Hide();
  SendMouse(f->Panel2, QEvent::MouseMove, {80, 165}, Qt::NoButton);
  SendMouse(f->Panel2, QEvent::MouseButtonPress, {80, 165}, Qt::LeftButton);
  SendMouse(f->Panel2, QEvent::MouseMove, {88, 159}, Qt::LeftButton);
  SendMouse(f->Panel2, QEvent::MouseButtonRelease, {88, 159}, Qt::NoButton);
  ASSERT_EQ(f->BarcodeSet->GetBoundsRect(), Bounds(28, 144, 120, 30));
  EXPECT_EQ(f->QRDBBarCode->GetBoundsRect(), Bounds(28, 144, 120, 30));
  EXPECT_EQ(print->GetBoundsRect(), Bounds(28, 144, 120, 30));
  EXPECT_TRUE(print->GetVisible() && print->GetTransparent());
}

// The stock table holds a photo, a second picture and a barcode in every
// record. The batch window's views may have been bound to its own
// pictures; a click on a record cell of the designer's grid binds them to
// the design items again, so the records' pictures show there.
TEST(RecordGrid, CellClickShowsTheRecordsPicturesInTheDesignItems) {
  CardProgram program;
  TMainForm* f = ShownWithBatchWindow(program);
  ASSERT_TRUE(FormPicEdit->Table1->GetActive());
  ASSERT_GE(FormPicEdit->Table1->RecordCount(), 3);
  TImage elsewhere(nullptr);
  for (TPixDBView* view : {FormPicEdit->PixDBView11, FormPicEdit->PixDBView22, FormPicEdit->PixDBView3})
    view->GetPixIO()->SetTImage(&elsewhere);
  for (TImage* item : {f->PicOne, f->PicTwo, f->BarcodeSet}) item->GetPicture()->Assign(nullptr);

  TRect cell = f->DBGrid1->CellRect(1, 2);
  WidgetClick(f->DBGrid1, {cell.Left + 5, cell.Top + 5});
  EXPECT_EQ(FormPicEdit->PixDBView11->GetPixIO()->AttachedTImage, f->PicOne);
  EXPECT_EQ(FormPicEdit->PixDBView22->GetPixIO()->AttachedTImage, f->PicTwo);
  EXPECT_EQ(FormPicEdit->PixDBView3->GetPixIO()->AttachedTImage, f->BarcodeSet);
  EXPECT_EQ(FormPicEdit->Table1->State(), dsEdit);

  // The next record's pictures load straight into the design items and no
  // longer into the picture the views had been bound to.
  elsewhere.GetPicture()->Assign(nullptr);
  cell = f->DBGrid1->CellRect(1, 3);
  WidgetClick(f->DBGrid1, {cell.Left + 5, cell.Top + 5});
  EXPECT_EQ(FormPicEdit->Table1->GetRecNo(), 3);
  EXPECT_EQ(f->PicOne->GetPicture()->GetWidth(), 48);
  EXPECT_EQ(f->PicOne->GetPicture()->GetHeight(), 64);
  EXPECT_EQ(f->PicTwo->GetPicture()->GetWidth(), 64);
  EXPECT_EQ(f->BarcodeSet->GetPicture()->GetWidth(), 96);
  EXPECT_EQ(elsewhere.GetPicture()->GetWidth(), 0);
}

}  // namespace
