/*
 * Moves and sizes a crop frame shape that lies over a picture control by mouse drags, then copies
 * the picture under it into the shown and stored images. With no drag running, each mouse move
 * sets the cursor for the zone under the pointer. MouseDown turns that cursor back into a drag
 * mode and notes the frame's start bounds. MouseMove applies the drag and then Clip, and MouseUp
 * ends the drag and gives both images the frame's size. The drag mode is shared state: zero means
 * no drag, and Clip reads it to tell which edges may move.
 */
#include "records/cropframe.h"

#include <algorithm>

#include "imaging/view/pix.h"
#include "platform/runtime/classes.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/extctrls.h"
#include "records/dbpicsu.h"
#include "records/pictureimport.h"
#include "records/utextdata.h"

namespace {

// Drag modes: 1 moves the frame, the others are edges to move.
constexpr int kMove = 1, kLeft = 2, kRight = 4, kTop = 8, kBottom = 16;

// Edge zones are the outer 5 pixels (x <= 4 or x > w - 5, likewise for y), and corners get a
// diagonal cursor: top-left and bottom-right NWSE, top-right and bottom-left NESW; the interior
// moves the frame.
TCursor ZoneCursor(int x, int y, int w, int h) {
  if (x <= 4) return y <= 4 ? crSizeNWSE : y > h - 5 ? crSizeNESW : crSizeWE;
  if (x > w - 5) return y <= 4 ? crSizeNESW : y > h - 5 ? crSizeNWSE : crSizeWE;
  return y < 5 || y > h - 5 ? crSizeNS : crSizeAll;
}

// Reads the drag back from the hover cursor; x < 5 or y < 5 picks the left or top side of each
// pair, matching the zones ZoneCursor gave.
int DragModeOf(TCursor cursor, int x, int y) {
  switch (cursor) {
    case crSizeWE: return x < 5 ? kLeft : kRight;
    case crSizeNWSE: return x < 5 ? kLeft | kTop : kRight | kBottom;
    case crSizeNS: return y < 5 ? kTop : kBottom;
    case crSizeNESW: return x < 5 ? kLeft | kBottom : kRight | kTop;
    default: return kMove;
  }
}

}  // namespace

void TCropFrame::MouseDown(TMouseButton button, int x, int y) {
  if (button != mbLeft) return;
  startX_ = x;
  startY_ = y;
  startLeft_ = frame_->GetLeft();
  startTop_ = frame_->GetTop();
  startWidth_ = frame_->GetWidth();
  startHeight_ = frame_->GetHeight();
  // Depends on MouseMove having set the cursor for this point before the press.
  dragMode_ = DragModeOf(frame_->GetCursor(), x, y);
}

void TCropFrame::MouseMove(int x, int y) {
  if (dragMode_ == 0) {
    frame_->SetCursor(ZoneCursor(x, y, frame_->GetWidth(), frame_->GetHeight()));
    return;
  }
  int left = frame_->GetLeft(), top = frame_->GetTop();
  int width = frame_->GetWidth(), height = frame_->GetHeight();
  // Mouse coordinates are relative to the frame, so once the frame follows the pointer x returns
  // to startX_: each event adds only the step since the last one.
  if (dragMode_ == kMove) {
    left += x - startX_;
    top += y - startY_;
  } else {
    if (dragMode_ & kLeft) {
      left += x - startX_;
      // Keeps the right edge at its start, startLeft_ + startWidth_.
      width = startLeft_ + startWidth_ - left;
    }
    // The left edge does not move here, so x - startX_ is the whole drag so far.
    if (dragMode_ & kRight) width = startWidth_ + x - startX_;
    if (dragMode_ & kTop) {
      top += y - startY_;
      height = startTop_ + startHeight_ - top;
    }
    if (dragMode_ & kBottom) height = startHeight_ + y - startY_;
  }
  frame_->SetBounds(left, top, width, height);
  Clip();
}

void TCropFrame::MouseUp() {
  dragMode_ = 0;
  // Only the sizes change; both images keep their places.
  stored_->SetBounds(stored_->GetLeft(), stored_->GetTop(), frame_->GetWidth(), frame_->GetHeight());
  shown_->SetBounds(shown_->GetLeft(), shown_->GetTop(), frame_->GetWidth(), frame_->GetHeight());
}

void TCropFrame::Clip() {
  // The area the frame may cover: the picture shown, or the picture
  // control itself while it shows none.
  TBitmap* picture = picture_->GetPicture()->GetBitmap();
  int areaW = picture_->GetWidth(), areaH = picture_->GetHeight();
  if (picture && picture->GetWidth() > 0 && picture->GetHeight() > 0) {
    areaW = std::min(areaW, picture->GetWidth());
    areaH = std::min(areaH, picture->GetHeight());
  }
  // A picture smaller than kMinFrame makes its own size the smallest frame.
  const int minW = std::min(kMinFrame, areaW), minH = std::min(kMinFrame, areaH);
  const int areaL = picture_->GetLeft(), areaT = picture_->GetTop();
  const int areaR = areaL + areaW, areaB = areaT + areaH;
  int l = frame_->GetLeft(), t = frame_->GetTop(), w = frame_->GetWidth(), h = frame_->GetHeight();
  // A moving edge stops at the area's border and at the smallest size;
  // the opposite edge stays where it was.
  if (dragMode_ & kLeft) {
    int right = startLeft_ + startWidth_;
    // The std::max keeps the upper bound no lower than the lower one, as std::clamp requires:
    // right = 20, areaL = 10, minW = 16 gives bounds 10..10.
    l = std::clamp(l, areaL, std::max(areaL, right - minW));
    w = right - l;
  }
  if (dragMode_ & kTop) {
    int bottom = startTop_ + startHeight_;
    t = std::clamp(t, areaT, std::max(areaT, bottom - minH));
    h = bottom - t;
  }
  w = std::clamp(w, minW, std::max(minW, areaW));
  h = std::clamp(h, minH, std::max(minH, areaH));
  if (dragMode_ & kRight) w = std::clamp(w, minW, std::max(minW, areaR - l));
  if (dragMode_ & kBottom) h = std::clamp(h, minH, std::max(minH, areaB - t));
  // The frame is pushed back inside last: with areaL = 10, areaW = 100 and w = 30, a left of 100
  // becomes 80.
  l = std::clamp(l, areaL, std::max(areaL, areaR - w));
  t = std::clamp(t, areaT, std::max(areaT, areaB - h));
  frame_->SetBounds(l, t, w, h);
}

void TCropFrame::Crop() {
  const int w = frame_->GetWidth(), h = frame_->GetHeight();
  TBitmap* shown = shown_->GetPicture()->GetBitmap();
  shown->SetSize(w, h);
  // The frame's offset from the picture control is the source position in the picture's bitmap.
  const int x = frame_->GetLeft() - picture_->GetLeft(), y = frame_->GetTop() - picture_->GetTop();
  shown->GetCanvas()->CopyRect(Rect(0, 0, w, h), picture_->GetPicture()->GetBitmap()->GetCanvas(),
                               Rect(x, y, x + w, y + h));
  shown_->SetBounds(shown_->GetLeft(), shown_->GetTop(), w, h);
  shown_->Invalidate();
  stored_->GetPicture()->Assign(shown_->GetPicture());
  stored_->GetPicture()->GetBitmap()->SetPixelFormat(pf24bit);
}

void StoreCropInRecord(TImage* crop) {
  // Yes picks PIC; any other answer picks BACKGROUND.
  const char* field = Application->MessageBox("是否当作图片一读入？否则当作图片二读入！ ", "选取图片字段",
                                              MB_YESNO | MB_ICONQUESTION) == IDYES
                          ? "PIC"
                          : "BACKGROUND";
  TTable* table = FormPicEdit->Table1;
  table->SetActive(true);
  table->Edit();
  TPix* loader = FormTextData->Image1;
  // The crop goes through the text data window's picture, which StorePictureStream writes as BMP
  // into the chosen field.
  loader->Assign(crop->GetPicture()->GetBitmap());
  TMemoryStream stream;
  StorePictureStream(loader, ieftBMP, table->FieldByName(field), &stream);
  table->Post();
}

void EnableRecordMoves(TControl* prior, TControl* next) {
  TTable* table = FormPicEdit ? FormPicEdit->Table1 : nullptr;
  if (!table || !table->GetActive()) return;
  const int recNo = table->GetRecNo();
  // RecNo counts from 1. With no window or a closed table, the buttons keep their state.
  prior->SetEnabled(recNo > 1);
  next->SetEnabled(recNo < table->RecordCount());
}
