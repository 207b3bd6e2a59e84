// The design surface's show commands, click placement, the clamps of every
// repaint, the arrow keys and the position boxes, and the wiring of the
// surface's handlers.
#include <algorithm>

#include "designer/gesturebounds.h"
#include "designer/main.h"
#include "imaging/view/qrdbpix.h"
#include "imaging/view/qrpix.h"
#include "imaging/view/rulerbox.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/messages.h"
#include "platform/runtime/sysutils.h"

bool TextPlacementArmed = false, TextPlacementIsData = false, TextPlacementWasShown = false;
int TextPlacementIndex = 0;
int PicturePlacementKind = 9;

namespace {

const char* const kPhotoHint =
    "数据库的图片可以拉伸，这是为了方便设计，但打印实效是不充许拉伸图片的，否则图片会失真！";
const char* const kPicTwoHint =
    "数据库图片可以拉伸，这是为了方便设计，但打印实效是不充许拉伸图片的，否则图片会失真！";
const char* const kLayoutHint =
    "在开始一切的设计之前务必要思考并固定底图（即是版面）的大小。在设计的过程中，特别是在想改变底图大小时，"
    "请先保存您的底图，否则系统视为你要重新设计，会初始化地还原底图，从而删除你的设计成果。在菜单[底图]"
    "中有专门针对底图的功能。你可以用其他专门的平面设计软件（如：PhotoShop等软件）设计好底图后再导入，也可"
    "用扫描仪扫描各种支票、收据、信封、贺卡的样式图作为底图进行套色打印设计。";
const char* const kNothingSelected = "你还没选择要移动的对象！";
// Typed places and sizes beyond this many pixels belong to no card.
constexpr int kMostTypedPixels = 10000;
const char* const kClickToPlace = "单击卡片放置";

// One picture item with everything its show toggle and placement touch.
struct PictureItem {
  TImage* item;
  TControl* twin;
  TMenuItem* menu;
  TToolButton* button;
  bool* shown;
  bool* hintDone;  // none: the toggle has no one-time hint
  const char* hint;
  const char *hideCaption, *hideHint, *showCaption, *showHint;
  bool disableWhenHidden;
  bool twinFollowsPlacement;  // the twin takes the placement point too
  const char* name;           // as the status bar names it
};

// The picture items by TPicItemKind (4, the inserted picture, has no toggle).
PictureItem PictureOfKind(TMainForm* f, int kind) {
  switch (kind) {
    case 0:
      return {f->PicOne, f->QRDBPicOne, f->NShowPhoto, f->BPhoto, &PhotoShown, &PhotoHintDone, kPhotoHint,
              "显示图一(&ShowPhoto)", "显示图一", "不显示图一(&ShowPhotoNo)", "不显示图一", false, false, "图一"};
    case 1:
      return {f->PicTwo, f->QRDBPicTwo, f->NShowBG, f->BBackPic, &PicTwoShown, &PicTwoHintDone, kPicTwoHint,
              "显示图二(&EachBG)", "显示图二", "不显示图二(&EachBGNo)", "不显示图二", false, false, "图二"};
    case 2:
      return {f->SignPic, f->QRSignPic, f->NShowSignPic, f->TBSignPic, &LogoShown, nullptr, nullptr,
              "显示标志图(&IP)", "显示标志图", "不显示标志图(&IPNo)", "不显示标志图", true, false, "标志图"};
    case 3:
      return {f->BarcodeSet, f->QRDBBarCode, f->NBarcodeS, f->TBBarcode, &BarcodeShown, nullptr, nullptr,
              "显示条码(&IP)", "显示条码", "不显示条码(&IPNo)", "不显示条码", true, true, "条码"};
    default:
      return {f->ImageZhang, f->QRImageZhang, f->NZhang, f->TBZhang, &SealShown, nullptr, nullptr,
              "显示印章(&ZSYes)", "显示印章", "不显示印章(&ZSNo)", "不显示印章", true, true, "印章"};
  }
}

bool HasToggle(int kind) { return kind == 0 || kind == 1 || kind == 2 || kind == 3 || kind == 5; }

void GiveHintOnce(TMainForm* f, bool& done, const char* hint) {
  if (done) return;
  if (f->ShowHints) ShowMessage(hint);
  done = true;
}

// Takes a picture item and its print twin off the card (the show commands
// follow the card afterwards).
void HidePicture(const PictureItem& p) {
  p.twin->SetEnabled(false);
  p.twin->Hide();
  p.item->Hide();
  if (p.disableWhenHidden) p.item->SetEnabled(false);
  *p.shown = false;
}

// Hides a shown item at once; arms a hidden one, which shows only where the
// next release on the layout picture puts it.
void TogglePicture(TMainForm* f, int kind) {
  PictureItem p = PictureOfKind(f, kind);
  if (p.hintDone) GiveHintOnce(f, *p.hintDone, p.hint);
  if (p.item->GetVisible()) {
    // Hidden, the item is no longer framed nor in the boxes, and no click
    // brings it back unless its command arms it again.
    if (f->ChosenControl() == p.item) f->ForgetFramedItem();
    if (f->PicItem == kind) f->PicItem = 9;
    if (PicturePlacementKind == kind) f->DropPlacements();
    f->DesignUndo.Begin();  // hiding is one step of 撤消
    HidePicture(p);
    f->DesignUndo.End();
  } else {
    f->ArmPicturePlacement(kind);
  }
  f->ShowCommandsFollowCard();
  f->Repaint();
}

void SetIfChanged(TControl* c, int left, int top, int width, int height) {
  if (c->GetLeft() != left || c->GetTop() != top || c->GetWidth() != width || c->GetHeight() != height)
    c->SetBounds(left, top, width, height);
}

// Whether the focused control does something of its own with the arrow
// key: a grid, a list, a combo box or an up-down moves with it (it claims
// the key), a text box moves its caret. A position box that only shows the
// framed item's bounds passes the key on to the item (a nudge would
// replace a value being typed there).
bool FocusUsesArrowKey(TMainForm* f, Word key) {
  TWinControl* focus = GetFocusedControl();
  if (!focus || focus == f || GetParentForm(focus) != f) return false;
  if (focus->Perform(CM_WANTSPECIALKEY, key, 0) != 0) return true;
  if (!dynamic_cast<TCustomEdit*>(focus)) return false;
  for (TEdit* box : {f->EditLeft, f->EditTop, f->EditW, f->EditH})
    if (focus == box) return f->PositionBoxesTyped;
  return true;
}

}  // namespace

void TMainForm::RemoveEveryItem() {
  DropPlacements();
  ForgetFramedItem();
  for (int kind : {0, 1, 2, 3, 5}) {
    HidePicture(PictureOfKind(this, kind));
  }
  ShowCommandsFollowCard();
  for (int i = 0; i < kTextSlots; ++i) {
    const size_t k = size_t(i);
    CheckListBox1->SetChecked(i, false);
    CheckListBox2->SetChecked(i, false);
    DataShown[k] = TitleShown[k] = false;
    for (TControl* c : {static_cast<TControl*>(DBTexts[k]), static_cast<TControl*>(QRDBTexts[k]),
                        static_cast<TControl*>(TitleLabels[k]), static_cast<TControl*>(QRTitleLabels[k])}) {
      c->SetVisible(false);
      c->SetEnabled(false);
    }
  }
  Repaint();
}

void TMainForm::NShowPhotoClick(TObject*) { TogglePicture(this, 0); }
void TMainForm::NShowBGClick(TObject*) { TogglePicture(this, 1); }
void TMainForm::NShowSignPicClick(TObject*) { TogglePicture(this, 2); }
void TMainForm::NBarcodeSClick(TObject*) { TogglePicture(this, 3); }
void TMainForm::NZhangClick(TObject*) { TogglePicture(this, 5); }
void TMainForm::TBSignPicClick(TObject*) { NShowSignPic->Click(); }
void TMainForm::TBBarcodeClick(TObject*) { NBarcodeS->Click(); }
void TMainForm::TBZhangClick(TObject*) { NZhang->Click(); }

void TMainForm::NShowPanelPicClick(TObject*) {
  GiveHintOnce(this, LayoutHintDone, kLayoutHint);
  if (LayoutShown) {
    NShowPanelPic->SetCaption("显示底图(&BG)");
    BWorkShopPic->Hint = "显示底图";
    BWorkShopPic->SetDown(false);
    QRDrawor->SetEnabled(false);
    QRDrawor->Hide();
    Drawor->Hide();
    LayoutShown = false;
  } else {
    NShowPanelPic->SetCaption("不显示底图(&BGNo)");
    BWorkShopPic->Hint = "不显示底图";
    BWorkShopPic->SetDown(true);
    Drawor->Show();
    QRDrawor->Show();
    QRDrawor->SetEnabled(true);
    LayoutShown = true;
  }
  Repaint();
}

void TMainForm::DraworMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (DrawingMode) {
    if (Drawing) FinishDrawing(Button, X, Y);
    StatusBar1->GetPanels()->Items(1)->SetText("X:" + std::to_string(X) + "    Y:" + std::to_string(Y));
    RefreshLayoutPrint();
  } else {
    MoveMode = 0;
    QRDrawor->SetBoundsRect(Drawor->GetBoundsRect());
  }
  DesignUndo.End();  // a drag of the inserted picture ends here
  // A click places with the left button only, on the bare card as on an
  // item over it.
  if (Button == mbLeft) PlaceArmedItem(X, Y);
}

TControl* TMainForm::CardText(bool data, size_t k) const {
  return data ? static_cast<TControl*>(DBTexts[k]) : TitleLabels[k];
}

TControl* TMainForm::PrintText(bool data, size_t k) const {
  return data ? static_cast<TControl*>(QRDBTexts[k]) : QRTitleLabels[k];
}

void TMainForm::PlaceArmedItem(int X, int Y) {
  // A text the card showed was only hidden while armed: the step starts
  // from it where it stood, so 撤消 puts it back there, shown.
  if (TextPlacementArmed && TextPlacementWasShown && TextPlacementIndex >= 0 && TextPlacementIndex < kTextSlots) {
    const size_t k = size_t(TextPlacementIndex);
    for (TControl* c : {CardText(TextPlacementIsData, k), PrintText(TextPlacementIsData, k)}) c->Show();
  }
  DesignUndo.Begin();  // a placement is one step of 撤消
  PlaceItem(X, Y);
  DesignUndo.End();
}

void TMainForm::PlaceItem(int X, int Y) {
  // The pointer counts from the layout picture's corner, the items' places
  // from the card panel's.
  const int left = Drawor->GetLeft() + X, top = Drawor->GetTop() + Y;
  // The item lies on the card from the click on, as far as it fits: a
  // click near the card's right or bottom edge moves it in only as far as
  // its size needs.
  const TRect card = Drawor->GetBoundsRect();
  auto onCard = [](int at, int from, int to, int size) { return std::clamp(at, from, std::max(from, to - size)); };
  const bool awaited = TextPlacementArmed || HasToggle(PicturePlacementKind);
  TControl* placed = nullptr;
  if (TextPlacementArmed && TextPlacementIndex >= 0 && TextPlacementIndex < kTextSlots) {
    const size_t k = size_t(TextPlacementIndex);
    TControl* twin = PrintText(TextPlacementIsData, k);
    TControl* text = CardText(TextPlacementIsData, k);
    // A title's box is as big as its words, so it takes no click meant
    // for the card beside them. A field keeps its width, which holds the
    // values of every record, not only of the one shown now.
    if (auto* title = dynamic_cast<TLabel*>(text); title && !TextPlacementIsData) {
      title->SetAutoSize(true);
      title->SetAutoSize(false);
      twin->SetBounds(twin->GetLeft(), twin->GetTop(), title->GetWidth(), title->GetHeight());
    }
    // A text stays at least 20 pixels each way (its clamp below).
    const int textLeft = onCard(left, card.Left, card.Right, std::max(text->GetWidth(), 20));
    const int textTop = onCard(top, card.Top, card.Bottom, std::max(text->GetHeight(), 20));
    for (TControl* c : {twin, text}) {
      c->SetBounds(textLeft, textTop, c->GetWidth(), c->GetHeight());
      c->Show();
      c->SetEnabled(true);
    }
    TextPlacementArmed = false;
    // The list that armed the text waited for this click; both take the
    // next tick again.
    CheckListBox1->SetEnabled(true);
    CheckListBox2->SetEnabled(true);
    placed = text;
  }
  if (InsertArmed) StampInsertedPicture();
  // Only a picture its show command armed is placed, that once: an item
  // hidden since a press made it current stays hidden.
  const int kind = PicturePlacementKind;
  PicturePlacementKind = 9;
  if (HasToggle(kind)) {
    PictureItem p = PictureOfKind(this, kind);
    if (!p.item->GetVisible()) {
      const int itemLeft = onCard(left, card.Left, card.Right, p.item->GetWidth());
      const int itemTop = onCard(top, card.Top, card.Bottom, p.item->GetHeight());
      p.item->SetBounds(itemLeft, itemTop, p.item->GetWidth(), p.item->GetHeight());
      if (p.twinFollowsPlacement) p.twin->SetBounds(itemLeft, itemTop, p.twin->GetWidth(), p.twin->GetHeight());
      p.twin->Show();
      p.twin->SetEnabled(true);
      p.item->Show();
      p.item->SetEnabled(true);
      placed = p.item;
    }
  }
  if (awaited) {
    Screen->SetCursor(crDefault);
    SayClickAwaited("");
  }
  PicItem = 9;
  PlacedByLastPress = placed != nullptr;
  if (placed) {
    FramePlacedItem(placed);
    ShowCommandsFollowCard();
  } else {
    // A click on the bare card frames nothing: the frame goes and the
    // boxes show no item.
    ForgetFramedItem();
  }
  Repaint();
}

void TMainForm::ArmPicturePlacement(int kind) {
  DropTextPlacement();
  // The frame and the boxes leave the item they showed: the next one is
  // this picture, once placed.
  ForgetFramedItem();
  PicturePlacementKind = kind;
  PicItem = kind;
  Screen->SetCursor(crDrag);
  SayClickAwaited(PictureOfKind(this, kind).name);
}

void TMainForm::DropTextPlacement() {
  if (!TextPlacementArmed) return;
  TextPlacementArmed = false;
  if (TextPlacementIndex >= 0 && TextPlacementIndex < kTextSlots) {
    const size_t k = size_t(TextPlacementIndex);
    const bool shown = TextPlacementWasShown;
    for (TControl* c : {CardText(TextPlacementIsData, k), PrintText(TextPlacementIsData, k)}) {
      c->SetVisible(shown);
      c->SetEnabled(shown);
    }
    // The list says what the card shows: a text that was off the card
    // goes back off its list too.
    TCheckListBox* list = TextPlacementIsData ? CheckListBox1 : CheckListBox2;
    list->SetChecked(TextPlacementIndex, shown);
    (TextPlacementIsData ? DataShown : TitleShown)[k] = shown;
  }
  CheckListBox1->SetEnabled(true);
  CheckListBox2->SetEnabled(true);
}

void TMainForm::CancelPlacement() {
  DropTextPlacement();
  // A picture its show command armed stays off the card.
  if (HasToggle(PicturePlacementKind) && PicItem == PicturePlacementKind) PicItem = 9;
  PicturePlacementKind = 9;
  Screen->SetCursor(crDefault);
  SayClickAwaited("");
  ShowCommandsFollowCard();
  Repaint();
}

bool TMainForm::PlacementAwaited() const { return TextPlacementArmed || HasToggle(PicturePlacementKind); }

void TMainForm::RoutePlacingPresses(TControl* item) {
  item->WindowProc = [this, item, own = item->WindowProc](TMessage& m) {
    const bool press = m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK;
    if (press && PlacementAwaited() && Drawor->GetVisible() && item->GetParent() == Drawor->GetParent()) {
      // A field's box is wider than its words: the card there looks empty
      // and the click is meant for it. The layout picture takes the press
      // (and, holding the mouse, its release, which places the item).
      const TWMMouse mouse(m);
      const TPoint at{item->GetLeft() + mouse.XPos - Drawor->GetLeft(), item->GetTop() + mouse.YPos - Drawor->GetTop()};
      if (PtInRect(Drawor->GetClientRect(), at)) {
        m.Result = Drawor->Perform(WM_LBUTTONDOWN, m.WParam, MakeLParam(at.x, at.y));
        return;
      }
    }
    // The second press of a double click whose first press placed an item
    // belongs to that click: it opens no editor of the item now under it.
    const bool secondOfPlacing = m.Msg == WM_LBUTTONDBLCLK && PlacedByLastPress;
    if (press || m.Msg == WM_RBUTTONDOWN || m.Msg == WM_MBUTTONDOWN) PlacedByLastPress = false;
    if (secondOfPlacing) return;
    own(m);
  };
}

void TMainForm::DropPlacements() {
  DropTextPlacement();
  PicturePlacementKind = 9;
  Screen->SetCursor(crDefault);
  SayClickAwaited("");
}

void TMainForm::SayClickAwaited(const std::string& what) {
  StatusBar1->GetPanels()->Items(1)->SetText(what.empty() ? "" : kClickToPlace + what);
}

// The placed item is the one the frame, the boxes and the arrow keys act
// on next, as after a click on it: the boxes show where it went.
void TMainForm::FramePlacedItem(TControl* item) {
  ClampDesignItem(item);
  ChooseItem(item);
  Shape1->Show();
  Shape1->SetEnabled(true);
  // Behind the items, so the next press takes the item itself, in front of
  // the layout picture, so the frame shows.
  Shape1->SendToBack();
  Drawor->SendToBack();
  FollowSelectedItem();
}

void TMainForm::ClampDesignItem(TControl* item) {
  if (!item) return;
  TControl* twin = TextTwinOf(item);
  for (size_t k = 0; k < size_t(kTextSlots); ++k)
    if (item == QRDBTexts[k] || item == QRTitleLabels[k]) {
      twin = item;
      item = item == QRDBTexts[k] ? static_cast<TControl*>(DBTexts[k]) : TitleLabels[k];
    }
  // The item lies on the card where it fits; one bigger than the card
  // keeps its left or top edge on the card's.
  const TSize least = LeastSize(item);
  const TRect now = Bounds(item->GetLeft(), item->GetTop(), std::max(item->GetWidth(), int(least.cx)),
                           std::max(item->GetHeight(), int(least.cy)));
  const TRect placed = DraggedOnCard(Drawor->GetBoundsRect(), now, now, kHeldWhole, least);
  SetIfChanged(item, placed.Left, placed.Top, placed.Width(), placed.Height());
  // The print twin takes the text's place (a data text's place is kept on
  // its twin).
  if (twin) SetIfChanged(twin, item->GetLeft(), item->GetTop(), twin->GetWidth(), twin->GetHeight());
}

TSize TMainForm::LeastSize(const TControl* item) const {
  // Texts stay big enough to read, pictures to grab; the inserted picture
  // keeps the size of what it holds.
  if (TextTwinOf(item)) return {20, 20};
  for (const TControl* picture : {SignPic, PicTwo, PicOne, ImageZhang, BarcodeSet})
    if (item == picture) return {18, 18};
  return {1, 1};
}

void TMainForm::DragOnCard(TControl* item, const TRect& start, int held) {
  if (!item || held == 0) return;
  const TRect r = DraggedOnCard(Drawor->GetBoundsRect(), start, item->GetBoundsRect(), held, LeastSize(item));
  SetIfChanged(item, r.Left, r.Top, r.Width(), r.Height());
  if (TControl* twin = TextTwinOf(item)) SetIfChanged(twin, r.Left, r.Top, twin->GetWidth(), twin->GetHeight());
}

void TMainForm::EndItemDrag(TControl* item) {
  const bool moved = DragChanged(item);
  const int held = MoveMode;
  MoveMode = 0;
  if (moved) DragOnCard(item, Bounds(DragStartLeft, DragStartTop, DragStartWidth, DragStartHeight), held);
}

// A paint only shows the item states on the tool buttons; the clamps run
// after the events that move items, never while the window paints.
void TMainForm::FormPaint(TObject*) {
  BPhoto->SetDown(PicOne->GetVisible());
  BBackPic->SetDown(PicTwo->GetVisible());
  TBSignPic->SetDown(SignPic->GetVisible());
  TBBarcode->SetDown(BarcodeSet->GetVisible());
  TBZhang->SetDown(ImageZhang->GetVisible());
  BWorkShopPic->SetDown(Drawor->GetVisible());
}

void TMainForm::FormKeyDown(TObject*, Word& Key, TShiftState) {
  // Escape during a drag puts the item back where the press found it; the
  // release that follows then changes nothing. Otherwise it ends a
  // placement that waits for its click, wherever the keys are: nothing is
  // placed and the item stays as it was.
  if (Key == VK_ESCAPE) {
    if (MoveMode != 0) {
      PutDragBack();
      Key = 0;
    } else if (PlacementAwaited()) {
      CancelPlacement();
      Key = 0;
    }
    return;
  }
  int dx = 0, dy = 0;
  switch (Key) {
    case VK_LEFT: dx = -1; break;
    case VK_RIGHT: dx = 1; break;
    case VK_UP: dy = -1; break;
    case VK_DOWN: dy = 1; break;
    default: return;
  }
  if (FocusUsesArrowKey(this, Key)) return;
  // Only the chosen item moves, and only while the frame shows it: a card
  // just opened frames none, a hidden item has no frame.
  TControl* item = Shape1->GetVisible() ? PositionedItem() : nullptr;
  if (!item) {
    ShowMessage(kNothingSelected);
    return;
  }
  // The item on the card moves and its print twin takes its place: a
  // picture dragged before (which leaves its twin behind) moves on from
  // where the card shows it, never back to where the twin stood.
  // A step that would take the item further off the card is not made; its
  // size stays whatever it is.
  DesignUndo.Begin();
  const TRect stepped = SteppedOnCard(Drawor->GetBoundsRect(), item->GetBoundsRect(), dx, dy);
  item->SetBoundsRect(stepped);
  if (TControl* twin = PrintTwinOf(item)) twin->SetBounds(item->GetLeft(), item->GetTop(), twin->GetWidth(), twin->GetHeight());
  DesignUndo.End();
  FollowNudgedItem(item);
}

TControl* TMainForm::TextTwinOf(const TControl* item) const {
  for (size_t k = 0; k < size_t(kTextSlots); ++k) {
    if (item == DBTexts[k]) return QRDBTexts[k];
    if (item == TitleLabels[k]) return QRTitleLabels[k];
  }
  return nullptr;
}

TControl* TMainForm::PrintTwinOf(TControl* item) {
  if (TControl* twin = TextTwinOf(item)) return twin;
  for (int kind : {0, 1, 2, 3, 5}) {
    const PictureItem p = PictureOfKind(this, kind);
    if (item == p.item) return p.twin;
  }
  return nullptr;
}

void TMainForm::PutDragBack() {
  MoveMode = 0;
  TControl* dragged = DraggedControl;
  if (!dragged) return;
  dragged->SetBounds(DragStartLeft, DragStartTop, DragStartWidth, DragStartHeight);
  // A drag of the frame had moved its item too.
  if (dragged == Shape1) {
    if (TControl* item = PositionedItem()) item->SetBoundsRect(FramedItemAtPress);
  }
  DesignUndo.End();
}

// The frame (when shown) and the boxes follow the item the arrow key moved.
void TMainForm::FollowNudgedItem(TControl* item) {
  if (!item) return;
  FillPositionBoxes(item);
  if (Shape1->GetVisible()) FrameItem(item);
}

int TMainForm::FrameMargin(const TControl* item) const {
  for (const TControl* picture : {PicOne, PicTwo, SignPic, BarcodeSet, ImageZhang})
    if (item == picture) return 2;
  return 0;
}

void TMainForm::FrameItem(TControl* item) {
  const int margin = FrameMargin(item);
  Shape1->SetBounds(item->GetLeft() - margin, item->GetTop() - margin, item->GetWidth() + 2 * margin,
                    item->GetHeight() + 2 * margin);
}

TControl* TMainForm::ChosenControl() const {
  if (PicItem >= 0 && PicItem <= 5) {
    TImage* items[] = {PicOne, PicTwo, SignPic, BarcodeSet, ImageIns, ImageZhang};
    return items[PicItem];
  }
  return SelectedText();
}

TControl* TMainForm::PositionedItem() const {
  TControl* item = ChosenControl();
  return item && item->GetVisible() ? item : nullptr;
}

void TMainForm::ChooseItem(TControl* item) {
  const TImage* pictures[] = {PicOne, PicTwo, SignPic, BarcodeSet, ImageIns, ImageZhang};  // by TPicItemKind
  const int selected[] = {13, 14, 15, 16, -1, 17};
  for (int kind = 0; kind <= 5; ++kind) {
    if (item != pictures[kind]) continue;
    PicItem = kind;
    if (selected[kind] >= 0) SelectedItem = selected[kind];
    SelectedIsTitle = false;
    LastTextTag = -1;  // no text is chosen
    return;
  }
  for (int i = 0; i < kTextSlots; ++i) {
    const size_t k = size_t(i);
    if (item != DBTexts[k] && item != TitleLabels[k]) continue;
    PicItem = 9;
    SelectedItem = i;
    SelectedIsTitle = item == TitleLabels[k];
    LastTextTag = SelectedIsTitle ? 100 + i : i;
    return;
  }
}

void TMainForm::ShowChosenItem() {
  TControl* item = PositionedItem();
  if (!item) {
    HideFrameAndBoxes();
    return;
  }
  Shape1->Show();
  Shape1->SetEnabled(true);
  FrameItem(item);
  FillPositionBoxes(item);
}

void TMainForm::FillPositionBoxes(TControl* item) {
  FillingPositionBoxes = true;
  EditLeft->SetText(std::to_string(item->GetLeft() - Drawor->GetLeft()));
  EditTop->SetText(std::to_string(item->GetTop() - Drawor->GetTop()));
  EditH->SetText(std::to_string(item->GetHeight()));
  EditW->SetText(std::to_string(item->GetWidth()));
  FillingPositionBoxes = false;
  PositionBoxesTyped = false;
  ForgetPositionTyping();
}

// What the boxes show is the item's, no typing to take back: 撤消 from a
// box then takes back the card's last step.
void TMainForm::ForgetPositionTyping() {
  for (TEdit* box : {EditLeft, EditTop, EditW, EditH}) box->ClearUndo();
}

void TMainForm::ForgetFramedItem() {
  PicItem = 9;
  LastTextTag = -1;
  HideFrameAndBoxes();
}

void TMainForm::HideFrameAndBoxes() {
  Shape1->Hide();
  Shape1->SetEnabled(false);
  FillingPositionBoxes = true;
  for (TEdit* box : {EditLeft, EditTop, EditW, EditH}) box->SetText("");
  FillingPositionBoxes = false;
  PositionBoxesTyped = false;
  ForgetPositionTyping();
}

// Each toggle names what its click does to the card as it is: an item on
// the card offers to be hidden, one off it to be shown.
void TMainForm::ShowCommandsFollowCard() {
  for (int kind : {0, 1, 2, 3, 5}) {
    const PictureItem p = PictureOfKind(this, kind);
    *p.shown = p.item->GetVisible();
    p.menu->SetCaption(*p.shown ? p.showCaption : p.hideCaption);
    p.button->Hint = *p.shown ? p.showHint : p.hideHint;
    p.button->SetDown(*p.shown);
  }
  LayoutShown = Drawor->GetVisible();
  NShowPanelPic->SetCaption(LayoutShown ? "不显示底图(&BGNo)" : "显示底图(&BG)");
  BWorkShopPic->Hint = LayoutShown ? "不显示底图" : "显示底图";
  BWorkShopPic->SetDown(LayoutShown);
}

void TMainForm::FollowSelectedItem() {
  TControl* item = PositionedItem();
  if (!item) return;
  FillPositionBoxes(item);
  if (Shape1->GetVisible()) FrameItem(item);
}

void TMainForm::EditLeftClick(TObject*) {
  // Only values the user typed apply: boxes that merely show an item's
  // bounds never move anything.
  if (!PositionBoxesTyped) return;
  // The values belong to the chosen item, the one the boxes show.
  TControl* item = PositionedItem();
  // All four values are read before anything moves; a box that holds no
  // number applies nothing and the boxes show the item's bounds again.
  TTypedBounds typed{};
  TEdit* boxes[] = {EditLeft, EditTop, EditW, EditH};
  bool numbers = true;
  for (int i = 0; i < 4; ++i) numbers = numbers && TryStrToInt(Trim(boxes[i]->GetText()), typed.values[i]);
  if (!numbers) {
    if (item) FillPositionBoxes(item);
    return;
  }
  PositionBoxesTyped = false;
  // A value the item cannot take becomes the nearest it can; the rest are
  // stored as typed, on the card or past its edge.
  const TRect was = item ? item->GetBoundsRect() : Shape1->GetBoundsRect();
  const TTypedBounds has{{was.Left - Drawor->GetLeft(), was.Top - Drawor->GetTop(), was.Width(), was.Height()}};
  const std::string told = MendTypedBounds(typed, has, item ? LeastSize(item) : TSize{1, 1}, kMostTypedPixels);
  // The boxes count from the card's corner, the places from the panel's.
  const TRect bounds = Bounds(Drawor->GetLeft() + typed.values[0], Drawor->GetTop() + typed.values[1],
                              typed.values[2], typed.values[3]);
  if (!item) {
    Shape1->SetBoundsRect(bounds);
    return;
  }
  DesignUndo.Begin();
  item->SetBoundsRect(bounds);
  if (TControl* twin = TextTwinOf(item)) twin->SetBounds(bounds.Left, bounds.Top, twin->GetWidth(), twin->GetHeight());
  // The print twins of the texts follow, so the card prints what it shows.
  if (item == SelectedText()) TextTwinsFollow();
  DesignUndo.End();
  FillPositionBoxes(item);
  // The frame stands around the item as after a click on it: a press on
  // the frame that moves nothing then changes nothing.
  FrameItem(item);
  // The boxes show what is stored before the user hears why.
  if (!told.empty()) ShowMessage(told);
}

void TMainForm::WireDesignSurface() {
  using namespace std::placeholders;
  auto wire = [this](TControl* c, void (TMainForm::*click)(TObject*),
                     void (TMainForm::*down)(TObject*, TMouseButton, TShiftState, int, int),
                     void (TMainForm::*move)(TObject*, TShiftState, int, int),
                     void (TMainForm::*up)(TObject*, TMouseButton, TShiftState, int, int)) {
    if (click) c->OnClick = std::bind(click, this, _1);
    c->OnMouseDown = std::bind(down, this, _1, _2, _3, _4, _5);
    c->OnMouseMove = std::bind(move, this, _1, _2, _3, _4);
    if (up) c->OnMouseUp = std::bind(up, this, _1, _2, _3, _4, _5);
  };
  wire(PicOne, &TMainForm::PicOneClick, &TMainForm::PicOneMouseDown, &TMainForm::PicOneMouseMove,
       &TMainForm::PicOneMouseUp);
  wire(PicTwo, &TMainForm::PicTwoClick, &TMainForm::PicTwoMouseDown, &TMainForm::PicTwoMouseMove,
       &TMainForm::PicTwoMouseUp);
  wire(SignPic, &TMainForm::SignPicClick, &TMainForm::SignPicMouseDown, &TMainForm::SignPicMouseMove,
       &TMainForm::SignPicMouseUp);
  wire(BarcodeSet, &TMainForm::BarcodeSetClick, &TMainForm::BarcodeSetMouseDown, &TMainForm::BarcodeSetMouseMove,
       &TMainForm::BarcodeSetMouseUp);
  wire(ImageZhang, &TMainForm::ImageZhangClick, &TMainForm::ImageZhangMouseDown, &TMainForm::ImageZhangMouseMove,
       &TMainForm::ImageZhangMouseUp);
  wire(ImageIns, &TMainForm::ImageInsClick, &TMainForm::ImageInsMouseDown, &TMainForm::ImageInsMouseMove, nullptr);
  // The inserted picture keeps following the pointer after its release, but
  // what the drag moved is a step by then: a 撤消 waiting for it can run.
  ImageIns->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { DesignUndo.End(); };
  wire(Shape1, nullptr, &TMainForm::Shape1MouseDown, &TMainForm::Shape1MouseMove, &TMainForm::Shape1MouseUp);
  Drawor->OnMouseUp = std::bind(&TMainForm::DraworMouseUp, this, _1, _2, _3, _4, _5);
  for (TControl* item : {PicOne, PicTwo, SignPic, BarcodeSet, ImageZhang, ImageIns}) RoutePlacingPresses(item);
  DBGrid1->OnCellClick = [this](TColumn* column) { DBGrid1CellClick(column); };
  BarcodeSet->OnDblClick = [this](TObject* s) { BarcodeSetDblClick(s); };
  ImageZhang->OnDblClick = [this](TObject* s) { ImageZhangDblClick(s); };

  Panel2->OnResize = [this](TObject* s) { Panel2Resize(s); };
  RulerBox1->OnClick = [this](TObject* s) { RulerBox1Click(s); };
  RulerBox2->OnClick = [this](TObject* s) { RulerBox2Click(s); };
  Panel2->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { Panel2MouseDown(s, b, sh, x, y); };
  Panel2->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { Panel2MouseUp(s, b, sh, x, y); };
  OnKeyDown = [this](TObject* s, Word& key, TShiftState shift) { FormKeyDown(s, key, shift); };
  OnPaint = [this](TObject* s) { FormPaint(s); };
  // Typed values apply when the user commits them: Enter in a box, or a
  // click into a box. A focus change alone applies nothing (a dialog that
  // takes the focus must not move the item back to old values).
  for (TEdit* box : {EditLeft, EditTop, EditW, EditH}) {
    box->OnChange = [this](TObject*) {
      if (!FillingPositionBoxes) PositionBoxesTyped = true;
    };
    box->OnClick = [this](TObject* s) { EditLeftClick(s); };
    box->OnKeyDown = [this](TObject* s, Word& key, TShiftState) {
      if (key == VK_RETURN) EditLeftClick(s);
    };
  }

  NShowPhoto->OnClick = [this](TObject* s) { NShowPhotoClick(s); };
  NShowBG->OnClick = [this](TObject* s) { NShowBGClick(s); };
  NShowPanelPic->OnClick = [this](TObject* s) { NShowPanelPicClick(s); };
  NShowSignPic->OnClick = [this](TObject* s) { NShowSignPicClick(s); };
  NBarcodeS->OnClick = [this](TObject* s) { NBarcodeSClick(s); };
  NZhang->OnClick = [this](TObject* s) { NZhangClick(s); };
  BText->OnClick = [this](TObject*) { NShowText->Click(); };
  BPhoto->OnClick = [this](TObject*) { NShowPhoto->Click(); };
  BBackPic->OnClick = [this](TObject*) { NShowBG->Click(); };
  BWorkShopPic->OnClick = [this](TObject*) { NShowPanelPic->Click(); };
  TBSignPic->OnClick = [this](TObject* s) { TBSignPicClick(s); };
  TBBarcode->OnClick = [this](TObject* s) { TBBarcodeClick(s); };
  TBZhang->OnClick = [this](TObject* s) { TBZhangClick(s); };

  // The frame hands its messages straight to its own handlers.
  OldFrameWindowProc = Shape1->WindowProc;
  Shape1->WindowProc = [frame = Shape1](TMessage& message) { frame->Dispatch(message); };
}

void TMainForm::RestoreFrameWindowProc() {
  if (OldFrameWindowProc) Shape1->WindowProc = OldFrameWindowProc;
}
