// The thumbnail view's layout, scrolling, hit testing, its messages and
// the mouse.
#include <algorithm>
#include <climits>
#include <cmath>

#include "imaging/core/iegeometry.h"
#include "imaging/view/mview.h"
#include "imaging/view/mview_lock.h"
#include "platform/controls/messages.h"

namespace {

// Saturates a 64-bit value to the int32 range, so that layout sums done in 64 bits cannot wrap
// when stored; for example, 3,000,000,000 becomes 2147483647.
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// Layout ----------------------------------------------------------------------------------------------

int TPixMView::Columns() {
  // A gridWidth_ of -1 makes the column count follow the client width; any other value, 0
  // included, is returned as it is. For a client 430 wide with border 4 and thumbnails 100 wide,
  // (430-4)/104 gives 4 columns. The max with 0 covers a client narrower than one border.
  if (gridWidth_ != -1) return gridWidth_;
  return std::max((GetClientWidth() - horizBorder_) / (horizBorder_ + thumbW_), 0);
}

void TPixMView::UpdateCoords() {
  // With 0 columns, c never equals columns after its increment, so every image goes into row 0.
  const int columns = Columns();
  int c = 0, r = 0;
  int64_t cw = 0, ch = 0;
  // The walk of images_ and the writes to each entry happen under the lock that loaders take to
  // read the list.
  TIEMViewLock lock;
  for (TIEImageInfo* info : images_) {
    int64_t x = int64_t(c) * (thumbW_ + horizBorder_);
    int64_t y = int64_t(r) * (thumbH_ + vertBorder_);
    // In mdSingle, c is reset and r never advances, so every image gets X 0, Y 0, Row 0, Col 0.
    if (displayMode_ == mdGrid) {
      x += horizBorder_;
      y += vertBorder_;
    }
    info->X = Clamp32(x);
    info->Y = Clamp32(y);
    info->Row = r;
    info->Col = c;
    // cw and ch hold the farthest cell origin, and the content size adds one cell and one border
    // to it. With 5 images, 4 columns, thumbnails 100 and border 4, the last image of row 0 sits
    // at x 316, so contentW is 420; row 1 is at y 108, so contentH is 212.
    cw = std::max(cw, x);
    ch = std::max(ch, y);
    ++c;
    if (displayMode_ == mdSingle || c == columns) {
      c = 0;
      if (displayMode_ == mdGrid) ++r;
    }
  }
  contentW_ = Clamp32(cw + thumbW_ + horizBorder_);
  contentH_ = Clamp32(ch + thumbH_ + vertBorder_);
}

void TPixMView::GetMaxViewXY(int32_t& x, int32_t& y) {
  // The largest scroll offset is the content size minus the client size, or 0 when the content
  // fits.
  x = std::max(contentW_ - GetClientWidth(), 0);
  y = std::max(contentH_ - GetClientHeight(), 0);
}

int32_t TPixMView::GetMaximumViewX() {
  int32_t x, y;
  GetMaxViewXY(x, y);
  return x;
}

int32_t TPixMView::GetMaximumViewY() {
  int32_t x, y;
  GetMaxViewXY(x, y);
  return y;
}

void TPixMView::SetupScrollBar(int bar, int32_t maxV, int32_t view, int32_t clientSize, double& factor) {
  // With nothing to scroll, the bar is hidden, or shown disabled when ScrollBarsAlwaysVisible is
  // set. factor then keeps its last value.
  if (maxV == 0) {
    if (ScrollBarsAlwaysVisible) {
      EnableScrollBar(this, bar, ESB_DISABLE_BOTH);
      ShowScrollBar(this, bar, true);
    } else {
      ShowScrollBar(this, bar, false);
    }
    return;
  }
  // The bar always runs 0..65535, and factor converts pixels to bar units. With a client of 500
  // and maxV 1000, factor is 1499/65536, the page is 21859 units and a view of 1000 sits at 43719.
  factor = (double(clientSize) + maxV - 1) / 65536;
  SetScrollRange(this, bar, 0, 65535, false);
  SCROLLINFO info;
  info.fMask = SIF_PAGE;
  info.nPage = uint32_t(std::trunc(clientSize / factor));
  SetScrollInfo(this, bar, info, true);
  SetScrollPos(this, bar, int(std::trunc(view / factor)), false);
  EnableScrollBar(this, bar, ESB_ENABLE_BOTH);
  ShowScrollBar(this, bar, true);
}

void TPixMView::Update() {
  // Nested calls, paint locks and teardown skip the layout. At design time the view only repaints.
  if (paintLock_ > 0 || updating_ || destroying_) return;
  if (IsDesigning()) {
    Invalidate();
    return;
  }
  updating_ = true;
  ClearCache();
  UpdateCoords();
  // Showing or hiding a bar changes the client size, which changes the columns and the content.
  // The layout is therefore redone until the client size holds still, for at most 9 passes.
  for (int pass = 0; pass < 9; ++pass) {
    const int cw = GetClientWidth(), ch = GetClientHeight();
    int32_t mx, my;
    GetMaxViewXY(mx, my);
    // Shrunk content can leave the view past its new maximum. The view is pulled back and the
    // listeners are told with change 0.
    if (viewX_ > mx || viewY_ > my) {
      viewX_ = std::min(viewX_, mx);
      viewY_ = std::min(viewY_, my);
      ViewChange(0);
    }
    try {
      if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) SetupScrollBar(SB_HORZ, mx, viewX_, cw, hFactor_);
      if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) SetupScrollBar(SB_VERT, my, viewY_, ch, vFactor_);
    } catch (...) {
      // A bar that cannot be set up leaves the layout as it is.
    }
    if (cw == GetClientWidth() && ch == GetClientHeight()) break;
    UpdateCoords();
  }
  CallBitmapChangeEvents();
  updating_ = false;
  // The loaders get the new visible set, and loads of cells now out of sight are cancelled.
  RefreshVisibleSnapshot();
  Invalidate();
}

void TPixMView::ViewChange(int Change) {
  if (OnViewChange) OnViewChange(this, Change);
}

void TPixMView::SetScrollBars(TScrollStyle s) {
  // Update sets up only the bars that the new style includes, so the bars left out are hidden here
  // first.
  if (s != ssVertical && s != ssBoth) ShowScrollBar(this, SB_VERT, false);
  if (s != ssHorizontal && s != ssBoth) ShowScrollBar(this, SB_HORZ, false);
  scrollBars_ = s;
  Update();
}

void TPixMView::SetViewX(int32_t x) { SetViewXY(x, viewY_); }
void TPixMView::SetViewY(int32_t y) { SetViewXY(viewX_, y); }

void TPixMView::SetViewXY(int32_t x, int32_t y) {
  // An unchanged position returns early without a repaint. Any other position is clamped to
  // 0..maximum.
  if (x == viewX_ && y == viewY_) return;
  int32_t mx, my;
  GetMaxViewXY(mx, my);
  viewX_ = std::clamp(x, 0, mx);
  viewY_ = std::clamp(y, 0, my);
  Invalidate();
  // The bar positions use the factors from the last SetupScrollBar.
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) SetScrollPos(this, SB_HORZ, int(viewX_ / hFactor_), true);
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) SetScrollPos(this, SB_VERT, int(viewY_ / vFactor_), true);
  RefreshVisibleSnapshot();
}

void TPixMView::CenterSelected() {
  TIEImageInfo* info = Info(selectedIndex_);
  if (!info) return;
  // Puts the selected cell in the middle of the client. With a client 500 wide, thumbnails 100
  // wide and X 1000, viewX becomes 800, and SetViewXY clamps it.
  SetViewXY(info->X - (GetClientWidth() - thumbW_) / 2, info->Y - (GetClientHeight() - thumbH_) / 2);
}

void TPixMView::UpdateImage(int idx) {
  TIEImageInfo* info = Info(idx);
  if (!info) return;
  Update();
  const TRect r = Rect(info->X - viewX_, info->Y - viewY_, info->X - viewX_ + thumbW_, info->Y - viewY_ + thumbH_);
  InvalidateRect(&r, false);
}

// Hit testing ---------------------------------------------------------------------------------------------

int TPixMView::ImageAtGridPos(int row, int col) {
  // The index counts row-major from the Columns() count, so with 0 columns it is just col.
  const int64_t v = int64_t(col) + int64_t(row) * Columns();
  return Clamp32(v);
}

int TPixMView::ImageAtPos(int x, int y) {
  // The cell is found by integer division by the pitch, which ignores the leading border. The
  // point is then checked against the image itself, so gaps give -1. With thumbnails 100, border 4
  // and x 210, col is 2, but that image starts at 212, so the result is -1.
  const int row = int((int64_t(y) + viewY_) / (vertBorder_ + thumbH_));
  const int col = int((int64_t(x) + viewX_) / (horizBorder_ + thumbW_));
  const int idx = ImageAtGridPos(row, col);
  if (idx >= GetImageCount()) return -1;
  if (idx < 0) return idx;
  TIEImageInfo* info = Info(idx);
  const int left = info->X - viewX_, top = info->Y - viewY_;
  return _InRect(x, y, left, top, left + thumbW_ - 1, top + thumbH_) ? idx : -1;
}

int TPixMView::InsertingPoint(int x, int y) {
  const int columns = Columns();
  int col = int((int64_t(x) + viewX_) / (horizBorder_ + thumbW_));
  const int row = int((int64_t(y) + viewY_) / (vertBorder_ + thumbH_));
  // A point right of the last column counts as just after it. With 4 columns, a point in row 1
  // past column 4 gives 8, and the result is capped at the image count so that points past the end
  // append.
  if (columns > 0 && col > columns) col = columns;
  return int(std::min<int64_t>(int64_t(col) + int64_t(row) * columns, GetImageCount()));
}

int TPixMView::GetImageVisibility(int idx) {
  TIEImageInfo* info = Info(idx);
  if (!info) return 0;
  const int left = info->X - viewX_, top = info->Y - viewY_;
  return _RectPRect(0, 0, GetClientWidth() - 1, GetClientHeight() - 1, left, top, left + thumbW_ - 1,
                    top + thumbH_ - 1);
}

bool TPixMView::IsVisible(int idx) {
  // True when the cell rectangle overlaps the client rectangle at all; RefreshVisibleSnapshot
  // builds the loaders' visible set from this.
  TIEImageInfo* info = Info(idx);
  if (!info) return false;
  const int left = info->X - viewX_, top = info->Y - viewY_;
  return _RectXRect(left, top, left + thumbW_ - 1, top + thumbH_ - 1, 0, 0, GetClientWidth() - 1,
                    GetClientHeight() - 1);
}

// Messages --------------------------------------------------------------------------------------------------

void TPixMView::ScrollMessage(int bar, int code, int pos) {
  const bool horizontal = bar == SB_HORZ;
  const TIEScrollBarParams* params = horizontal ? HorzScrollBarParams : VertScrollBarParams;
  const int64_t now = horizontal ? viewX_ : viewY_;
  const int pitch = horizontal ? thumbW_ + horizBorder_ : thumbH_ + vertBorder_;
  const int client = horizontal ? GetClientWidth() : GetClientHeight();
  const double factor = horizontal ? hFactor_ : vFactor_;
  int64_t next = now;
  switch (code) {
    // A LineStep of -1 means one cell pitch, and a PageStep of -1 means one client size. The
    // result is clamped to int32, and SetView clamps it to the range.
    case SB_LINEUP: next = now - (params->LineStep == -1 ? pitch : params->LineStep); break;
    case SB_LINEDOWN: next = now + (params->LineStep == -1 ? pitch : params->LineStep); break;
    case SB_PAGEUP: next = now - (params->PageStep == -1 ? client : params->PageStep); break;
    case SB_PAGEDOWN: next = now + (params->PageStep == -1 ? client : params->PageStep); break;
    case SB_THUMBTRACK:
      // With tracking off, the thumb drag is ignored until SB_THUMBPOSITION arrives on release.
      if (!params->ThumbTracking) return;
      [[fallthrough]];
    // Bar units are turned back into pixels through the factor.
    case SB_THUMBPOSITION: next = int64_t(std::trunc(pos * factor)); break;
    case SB_TOP: next = 0; break;
    case SB_BOTTOM: next = horizontal ? GetMaximumViewX() : GetMaximumViewY(); break;
    default: return;
  }
  if (horizontal)
    SetViewX(Clamp32(next));
  else
    SetViewY(Clamp32(next));
}

void TPixMView::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_SIZE:
      TIEView::Dispatch(message);
      // The layout is redone after the base class has handled the resize.
      Update();
      return;
    case WM_ERASEBKGND:
      // The background is not erased; Paint fills the client itself.
      message.Result = 0;
      return;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      TIEView::Dispatch(message);
      const TWMScroll scroll(message);
      ScrollMessage(message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, scroll.ScrollCode, scroll.Pos);
      return;
    }
    case WM_MOUSEWHEEL: {
      TIEView::Dispatch(message);
      const TWMMouseWheel wheel(message);
      const int pitch = thumbH_ + vertBorder_;
      // Each wheel notch moves the view one row pitch, up for a positive delta.
      SetViewY(Clamp32(int64_t(viewY_) + (wheel.WheelDelta > 0 ? -pitch : pitch)));
      message.Result = 1;
      return;
    }
    case WM_LBUTTONDBLCLK:
      // MouseDown consumes this flag, so the press that follows a double click does not select or
      // start a drag.
      doubleClick_ = true;
      TIEView::Dispatch(message);
      return;
    case WM_TIMER:
      if (message.WParam == kPlayTimer) PlayFrame();
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TIEView::Dispatch(message);
      Invalidate();
      return;
    case CM_WANTSPECIALKEY: {
      TIEView::Dispatch(message);
      const TWMKey key(message);
      // Virtual-key codes 33 to 40 are page up/down, end, home and the arrows, which the view
      // keeps for KeyDown.
      if (key.CharCode >= 33 && key.CharCode <= 40) message.Result = 1;
      return;
    }
    default:
      TIEView::Dispatch(message);
  }
}

// Mouse -----------------------------------------------------------------------------------------------------

void TPixMView::SelectAtPos(int x, int y, TShiftState Shift) {
  // The multi-select flag is forced on by Shift or Ctrl only for this call and is restored on
  // every exit.
  const bool held = multiSelectHeld_;
  if (Shift & (ssShift | ssCtrl)) multiSelectHeld_ = true;
  const int a = ImageAtPos(x, y);
  // A click on no image, or on the selected image when no multi-select is held, changes nothing.
  if (a < 0 || (a == selectedIndex_ && !(multiSelectHeld_ && enableMultiSelect_))) {
    multiSelectHeld_ = held;
    return;
  }
  const int b = selectedIndex_;
  if ((Shift & ssShift) && enableMultiSelect_ && b >= 0) {
    if (MultiSelectionOptions & iemoRegion) {
      const int r1 = std::min(GetImageRow(a), GetImageRow(b)), r2 = std::max(GetImageRow(a), GetImageRow(b));
      const int c1 = std::min(GetImageCol(a), GetImageCol(b)), c2 = std::max(GetImageCol(a), GetImageCol(b));
      // Selects the row and column rectangle between the anchor b and the click a; cells past the
      // image count are skipped.
      for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
          const int i = ImageAtGridPos(r, c);
          if (i >= 0 && i < GetImageCount() && i != selectedIndex_ && i != a && !IsSelected(i)) SetSelectedItemNU(i);
        }
    } else {
      const int step = a > b ? 1 : -1;
      for (int i = b + step; i != a; i += step)
        if (!IsSelected(i)) SetSelectedItemNU(i);
    }
  }
  SetSelectedItemNU(a);
  if (VisibleSelection) Update();
  if (OnImageSelect) OnImageSelect(this, selectedIndex_);
  CallBitmapChangeEvents();
  multiSelectHeld_ = held;
}

void TPixMView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TIEView::MouseDown(Button, Shift, X, Y);
  if (doubleClick_) {
    doubleClick_ = false;
    return;
  }
  if (CanFocus()) SetFocus();
  // The press point and the view origin are recorded for drag scrolling and drag selection.
  downPoint_ = TPoint{X, Y};
  downViewX_ = viewX_;
  downViewY_ = viewY_;
  downImage_ = lastMoveImage_ = ImageAtPos(X, Y);
}

void TPixMView::MouseMove(TShiftState Shift, int X, int Y) {
  TIEView::MouseMove(Shift, X, Y);
  if (!(Shift & (ssLeft | ssRight | ssMiddle)) || playing_) return;
  if ((MouseInteract & mmiSelect) && enableMultiSelect_) {
    const int under = ImageAtPos(X, Y);
    // Each time the pointer enters another cell, the selection is rebuilt from the pressed image,
    // or image 0, to the cell under the pointer as a Shift selection. The held and keep flags are
    // saved and put back.
    if (under != lastMoveImage_) {
      lastMoveImage_ = under;
      const bool held = multiSelectHeld_, keep = keepOnReselect_;
      multiSelectHeld_ = false;
      keepOnReselect_ = true;
      DeselectNU();
      SetSelectedItemNU(downImage_ >= 0 ? downImage_ : 0);
      multiSelectHeld_ = held;
      SelectAtPos(X, Y, ssShift);
      keepOnReselect_ = keep;
    }
  }
  // The view moves against the pointer from where it was at the press. Pressing at y 300 with
  // viewY 0 and moving to y 250 gives viewY 50.
  if (MouseInteract & mmiScroll) SetViewXY(downViewX_ + downPoint_.x - X, downViewY_ + downPoint_.y - Y);
}

void TPixMView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TIEView::MouseUp(Button, Shift, X, Y);
  // Only a left-button release selects or scrolls, and nothing happens during playback.
  if (playing_ || Button != mbLeft) return;
  if (MouseInteract & mmiSelect) SelectAtPos(X, Y, Shift);
  if (MouseInteract & mmiScroll) SetViewXY(downViewX_ + downPoint_.x - X, downViewY_ + downPoint_.y - Y);
}
