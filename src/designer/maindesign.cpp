// The design surface's mouse: the hit zones and the one drag state that
// every picture item, every text and the selection frame share, and the
// picture items' and the frame's own click, press, move and release.
#include "designer/main.h"
#include "imaging/view/qrdbpix.h"
#include "imaging/view/qrpix.h"
#include "records/dbpicsu.h"

namespace {

// Width of the edge zones that resize instead of move.
constexpr int kEdgeZone = 5;

bool LeftHeld(TShiftState shift) { return (shift & ssLeft) != 0; }
bool ItemArmed() { return Screen->GetCursor() == crDrag; }

}  // namespace

void TMainForm::SetHitZoneCursor(TControl* control, int X, int Y) {
  const int w = control->GetWidth(), h = control->GetHeight();
  TCursor cursor;
  if (X > 4 && X > w - kEdgeZone)
    cursor = Y <= 4 ? crSizeNESW : (Y > h - kEdgeZone ? crSizeNWSE : crSizeWE);
  else if (X > 4)
    cursor = (Y < kEdgeZone || Y > h - kEdgeZone) ? crSizeNS : crSizeAll;
  else
    cursor = Y <= 4 ? crSizeNWSE : (Y > h - kEdgeZone ? crSizeNESW : crSizeWE);
  control->SetCursor(cursor);
}

void TMainForm::StartDrag(TControl* control, TShiftState Shift, int X, int Y) {
  if (!LeftHeld(Shift)) return;
  // The card takes the keys: a grid, list or box that had them (and would
  // move its rows or caret with the arrow keys) lets the item have them.
  if (!Panel2->Focused() && Panel2->CanFocus()) Panel2->SetFocus();
  DesignUndo.Begin();  // what the drag changes is one step of 撤消
  DraggedControl = control;
  DragStartX = X;
  DragStartY = Y;
  DragStartLeft = control->GetLeft();
  DragStartTop = control->GetTop();
  DragStartWidth = control->GetWidth();
  DragStartHeight = control->GetHeight();
  // The cursor the last move set tells which edge the press took.
  const bool nearLeft = X < kEdgeZone, nearTop = Y < kEdgeZone;
  switch (control->GetCursor()) {
    case crSizeWE: MoveMode = nearLeft ? 2 : 4; break;
    case crSizeNWSE: MoveMode = nearLeft ? 10 : 20; break;
    case crSizeNS: MoveMode = nearTop ? 8 : 16; break;
    case crSizeNESW: MoveMode = nearLeft ? 18 : 12; break;
    default: MoveMode = 1;
  }
}

bool TMainForm::DragChanged(const TControl* control) const {
  return MoveMode != 0 && control &&
         control->GetBoundsRect() != Bounds(DragStartLeft, DragStartTop, DragStartWidth, DragStartHeight);
}

void TMainForm::DragControl(TControl* control, int X, int Y) {
  if (MoveMode == 0) return;
  if (MoveMode == 1) {
    control->SetBounds(control->GetLeft() + X - DragStartX, control->GetTop() + Y - DragStartY, control->GetWidth(),
                       control->GetHeight());
    return;
  }
  // X and Y are relative to the control, which moves with a left or top
  // edge, so the moving edge follows the pointer and the opposite one stays.
  int left = control->GetLeft(), top = control->GetTop();
  int width = control->GetWidth(), height = control->GetHeight();
  if (MoveMode & 2) {
    left += X - DragStartX;
    width = DragStartWidth + DragStartLeft - left;
  }
  if (MoveMode & 4) width = X + DragStartWidth - DragStartX;
  if (MoveMode & 8) {
    top += Y - DragStartY;
    height = DragStartHeight + DragStartTop - top;
  }
  if (MoveMode & 16) height = Y + DragStartHeight - DragStartY;
  control->SetBounds(left, top, width, height);
}

namespace {

// The frame around a clicked item, in front of it.
void FrameAround(TMainForm* f, TControl* item) {
  f->Shape1->Show();
  f->Shape1->SetEnabled(true);
  f->FrameItem(item);
  f->Shape1->BringToFront();
}

// A press on a picture item chooses it, unless another item is armed for
// placement (the barcode is chosen even then).
void PressPicture(TMainForm* f, TImage* item, int kind, TMouseButton button, TShiftState shift, int x, int y) {
  if (f->PressOnCardBand(item, button, shift, x, y)) return;
  if (kind == 3 || !ItemArmed()) f->ChooseItem(item);
  if (kind != 1) f->Panel2->Refresh();
  f->StartDrag(item, shift, x, y);
}

// The frame goes around the clicked item once it is the chosen one.
void ClickPicture(TMainForm* f, TImage* item) {
  if (!ItemArmed()) f->ChooseItem(item);
  if (f->PositionedItem() == item) FrameAround(f, item);
}

void MovePicture(TMainForm* f, TControl* item, int x, int y) {
  f->SetHitZoneCursor(item, x, y);
  f->DragControl(item, x, y);
}

// The frame and the boxes follow the released item, also after a resize
// whose release lies outside it (no click follows then). Only a drag that
// moved or sized the item changes it; a click changes nothing.
void ReleasePicture(TMainForm* f, TImage* item) {
  f->EndItemDrag(item);
  if (f->PositionedItem() == item) {
    f->FillPositionBoxes(item);
    if (f->Shape1->GetVisible()) FrameAround(f, item);
  }
  f->DesignUndo.End();
}

}  // namespace

void TMainForm::PicOneClick(TObject*) { ClickPicture(this, PicOne); }
void TMainForm::PicOneMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
  PressPicture(this, PicOne, 0, Button, Shift, X, Y);
}
void TMainForm::PicOneMouseMove(TObject*, TShiftState, int X, int Y) { MovePicture(this, PicOne, X, Y); }
void TMainForm::PicOneMouseUp(TObject*, TMouseButton, TShiftState, int, int) { ReleasePicture(this, PicOne); }

void TMainForm::PicTwoClick(TObject*) { ClickPicture(this, PicTwo); }
void TMainForm::PicTwoMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
  PressPicture(this, PicTwo, 1, Button, Shift, X, Y);
}
void TMainForm::PicTwoMouseMove(TObject*, TShiftState, int X, int Y) { MovePicture(this, PicTwo, X, Y); }
void TMainForm::PicTwoMouseUp(TObject*, TMouseButton, TShiftState, int, int) { ReleasePicture(this, PicTwo); }

void TMainForm::SignPicClick(TObject*) { ClickPicture(this, SignPic); }
void TMainForm::SignPicMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
  PressPicture(this, SignPic, 2, Button, Shift, X, Y);
}
void TMainForm::SignPicMouseMove(TObject*, TShiftState, int X, int Y) { MovePicture(this, SignPic, X, Y); }
void TMainForm::SignPicMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  ReleasePicture(this, SignPic);
  Repaint();
}

void TMainForm::BarcodeSetClick(TObject*) { ClickPicture(this, BarcodeSet); }
void TMainForm::BarcodeSetMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
  PressPicture(this, BarcodeSet, 3, Button, Shift, X, Y);
}
void TMainForm::BarcodeSetMouseMove(TObject*, TShiftState, int X, int Y) { MovePicture(this, BarcodeSet, X, Y); }
void TMainForm::BarcodeSetMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  // The barcode's twin and the batch window's barcode follow every
  // release, not only the preview.
  QRDBBarCode->SetBoundsRect(BarcodeSet->GetBoundsRect());
  QRDBBarCode->SetVisible(BarcodeSet->GetVisible());
  if (FormPicEdit) {
    TImage* print = FormPicEdit->BarcodePrint;
    print->SetBoundsRect(BarcodeSet->GetBoundsRect());
    print->SetVisible(BarcodeSet->GetVisible());
    print->SetTransparent(BarcodeSet->GetTransparent());
  }
  ReleasePicture(this, BarcodeSet);
  Repaint();
}
void TMainForm::BarcodeSetDblClick(TObject*) {}

void TMainForm::ImageZhangClick(TObject*) { ClickPicture(this, ImageZhang); }
void TMainForm::ImageZhangMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
  PressPicture(this, ImageZhang, 5, Button, Shift, X, Y);
}
void TMainForm::ImageZhangMouseMove(TObject*, TShiftState, int X, int Y) { MovePicture(this, ImageZhang, X, Y); }
void TMainForm::ImageZhangMouseUp(TObject*, TMouseButton, TShiftState, int, int) { ReleasePicture(this, ImageZhang); }
void TMainForm::ImageZhangDblClick(TObject*) {}

// Inserted picture: no release of its own, so it keeps following the
// pointer until a release elsewhere ends the drag.

void TMainForm::ImageInsClick(TObject*) { ClickPicture(this, ImageIns); }

void TMainForm::ImageInsMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (PressOnCardBand(ImageIns, Button, Shift, X, Y)) return;
  StartDrag(ImageIns, Shift, X, Y);
}

void TMainForm::ImageInsMouseMove(TObject*, TShiftState, int X, int Y) { MovePicture(this, ImageIns, X, Y); }

// Selection frame -------------------------------------------------------------------------

void TMainForm::Shape1MouseDown(TObject*, TMouseButton, TShiftState Shift, int X, int Y) {
  Shape1->BringToFront();
  PlacedByLastPress = false;
  FrameAtPress = Shape1->GetBoundsRect();
  if (TControl* item = PositionedItem()) FramedItemAtPress = item->GetBoundsRect();
  StartDrag(Shape1, Shift, X, Y);
}

namespace {

// The framed item moved and sized by what the frame moved since the press:
// whatever gap the frame kept around it stays.
TRect FollowingTheFrame(const TRect& item, const TRect& frameAtPress, const TRect& frame) {
  const int dx = frame.Left - frameAtPress.Left, dy = frame.Top - frameAtPress.Top;
  return Rect(item.Left + dx, item.Top + dy, item.Right + dx + frame.Width() - frameAtPress.Width(),
              item.Bottom + dy + frame.Height() - frameAtPress.Height());
}

}  // namespace

void TMainForm::Shape1MouseMove(TObject*, TShiftState, int X, int Y) {
  // The item takes the frame's bounds before the frame moves, so it trails
  // the frame by one move.
  TControl* item = MoveMode != 0 ? PositionedItem() : nullptr;
  if (item) item->SetBoundsRect(FollowingTheFrame(FramedItemAtPress, FrameAtPress, Shape1->GetBoundsRect()));
  MovePicture(this, Shape1, X, Y);
}

void TMainForm::Shape1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  // The item trailed the frame by one move: it takes the frame's last place.
  TControl* item = PositionedItem();
  const int held = MoveMode;
  MoveMode = 0;
  if (held != 0 && item) item->SetBoundsRect(FollowingTheFrame(FramedItemAtPress, FrameAtPress, Shape1->GetBoundsRect()));
  // A press that moved nothing changes nothing: no least size applies.
  const bool moved = held != 0 && item && item->GetBoundsRect() != FramedItemAtPress;
  if (moved) DragOnCard(item, FramedItemAtPress, held);
  if (moved && item == SelectedText()) TextTwinsFollow();
  if (item) FollowSelectedItem();
  // Behind the items, so the next press reaches the item, but in front of
  // the layout picture, so the frame still shows where the item is.
  Shape1->SendToBack();
  Drawor->SendToBack();
  DesignUndo.End();
}
