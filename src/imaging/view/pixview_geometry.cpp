// Layout, zoom, scrolling, scroll bars, the wheel and coordinate mapping.
// Round is to the nearest with halves to even, Trunc toward zero.
#include <algorithm>
#include <cmath>
#include <limits>

#include "imaging/core/iemask.h"
#include "imaging/view/pixview.h"
#include "imaging/view/pixview_math.h"
#include "platform/controls/controls.h"

// Without a parent window there is no real client area, so layout uses a fixed 50 x 50.
int TPixView::GetClientWidth() const { return HasParentWindow() ? TIEView::GetClientWidth() : 50; }

int TPixView::GetClientHeight() const { return HasParentWindow() ? TIEView::GetClientHeight() : 50; }

bool TPixView::HasParentWindow() const { return GetParent() != nullptr; }

// This is the room the frame takes on each side of the picture: the system 3-D edge for the
// cropped style, 5 pixels for the shadow style, and none otherwise. Callers subtract twice these
// values.
void TPixView::AutoZoomEdges(int& ex, int& ey) const {
  ex = ey = 0;
  if (backgroundStyle_ == iebsCropped) ex = gEdgeX, ey = gEdgeY;
  if (backgroundStyle_ == iebsCropShadow) ex = ey = 5;
}

// Zoom is in percent: 250 gives a factor of 2.5 and an inverse of 0.4. A z of 0 would make the
// inverse infinite; SetZoom rejects it, and Update passes at least 1.
void TPixView::ApplyZoom(double z) {
  zoom_ = z;
  zoomFactor_ = z / 100;
  inverseFactor_ = 100 / z;
}

// Update -------------------------------------------------------------------------------------------

void TPixView::Update() {
  const TComponentState state = ComponentState;
  // Update proceeds only with no state flags, with csDesigning alone (and a parent), or with
  // csFreeNotification alone. Any reading, loading or mixed state returns at once.
  if (state == csDesigning && !HasParentWindow()) return;
  if (state != 0 && state != csDesigning && state != csFreeNotification) return;
  // Scroll bars taking or giving back room re-enter Update; the room only
  // shrinks as bars appear, so a few levels always settle.
  if (updateDepth_ > 4) return;
  ++updateDepth_;
  // The guard decrements the depth on every exit, including exceptions.
  struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
  } guard{updateDepth_};

  const int32_t pw = bitmap_->GetWidth(), ph = bitmap_->GetHeight();
  // Example: an 800 x 600 picture, AutoFit on, a 400 x 400 client with a solid background. Width
  // decides, the picture is larger, and GetFitValue gives min(400/8, 400/6) = 50. A 1 x 1 picture
  // keeps 100, and a result below 1 becomes 1.
  if ((AutoStretch || AutoShrink || AutoFit) && pw != 0 && ph != 0) {
    int ex, ey;
    AutoZoomEdges(ex, ey);
    double z = 100;
    if (pw > 1 || ph > 1)
      z = GetOptimalZoom(pw, ph, GetClientWidth() - 2 * ex, GetClientHeight() - 2 * ey, AutoStretch || AutoFit,
                         AutoShrink || AutoFit);
    ApplyZoom(std::max(z, 1.0));
    ViewChange(1);
  }

  // When the size differs from the last Update, any selection is dropped, the mask is reallocated,
  // and an alpha of the wrong size is reallocated and refilled opaque, losing its values.
  if (pw != rememberedW_ || ph != rememberedH_) {
    rememberedW_ = pw;
    rememberedH_ = ph;
    if (HasSelection) DeSelect();
    SelectionMask->AllocateBits(pw, ph, 1);
    if (alpha_ && (alpha_->Width != pw || alpha_->Height != ph)) {
      alpha_->AllocateBits(pw, ph, 8);
      alpha_->Fill(255);
    }
  }

  // A smaller picture or larger zoom-out can leave the scroll position past the new limit. It is
  // pulled back, and ViewChange(0) fires only if it moved.
  if (!IsDesigning()) {
    const int cw = GetClientWidth(), ch = GetClientHeight();
    int32_t maxX, maxY;
    GetMaxViewXY(maxX, maxY);
    bool moved = false;
    if (viewX_ > maxX) viewX_ = maxX, moved = true;
    if (viewY_ > maxY) viewY_ = maxY, moved = true;
    if (moved) ViewChange(0);
    if (HasParentWindow()) {
      try {
        if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth)
          UpdateScrollBar(SB_HORZ, maxX, viewX_, cw, HorzScrollScale, HorzBarShown);
        if (scrollBars_ == ssVertical || scrollBars_ == ssBoth)
          UpdateScrollBar(SB_VERT, maxY, viewY_, ch, VertScrollScale, VertBarShown);
      } catch (...) {
        // A window without a handle; the layout below still holds.
      }
    }
    // Scroll bars appearing or vanishing change the client size, so layout is computed again with
    // the new size. updateDepth_ caps this recursion.
    if (GetClientWidth() != cw || GetClientHeight() != ch) Update();
  }

  // Example: 333 pixels at 150% gives 499.5, which rounds to 500.
  ExtentX = RoundI(pw * zoomFactor_);
  ExtentY = RoundI(ph * zoomFactor_);
  OffsetX = OffsetY = 0;
  if (IsDesigning()) {
    VisibleW = std::min(ExtentX, GetWidth());
    VisibleH = std::min(ExtentY, GetHeight());
  } else {
    const int cw = GetClientWidth(), ch = GetClientHeight();
    VisibleW = std::min(ExtentX, cw);
    VisibleH = std::min(ExtentY, ch);
    // Centring splits the spare room: a 500-pixel client with 300 visible gives OffsetX = 100.
    if (center_) {
      if (VisibleW < cw) OffsetX = (cw - VisibleW) / 2;
      if (VisibleH < ch) OffsetY = (ch - VisibleH) / 2;
    }
  }
  // The back buffer must be rebuilt whole. Invalidation is skipped inside UpdateNoPaint or when
  // InvalidateOnUpdate is false.
  dirty_ = true;
  wholeClientPaint_ = true;
  if (HasParentWindow() && InvalidateOnUpdate && !updateNoPaint_) Invalidate();
}

void TPixView::UpdateNoPaint() {
  // The flag is reset both on a normal return and when Update throws; the exception is then
  // rethrown.
  updateNoPaint_ = true;
  try {
    Update();
  } catch (...) {
    updateNoPaint_ = false;
    throw;
  }
  updateNoPaint_ = false;
}

// The bar runs over 0..65535 whatever the picture's size; the scale turns
// zoomed pixels into bar units.
void TPixView::UpdateScrollBar(int bar, int32_t maxV, int32_t view, int32_t clientSize, double& scale,
                               bool& shown) {
  // Below 1 there is nothing to scroll. The bar is then shown disabled, or hidden.
  if (maxV < 1) {
    if (scrollBarsAlwaysVisible_) {
      shown = true;
      EnableScrollBar(this, bar, ESB_DISABLE_BOTH);
      ShowScrollBar(this, bar, true);
    } else {
      shown = false;
      ShowScrollBar(this, bar, false);
    }
    return;
  }
  shown = true;
  // Example: a 400-pixel client and maxV 1240 give a scale of 1640/65536 ≈ 0.025. The page is
  // 15984 units, and a view of 620 becomes position 24775.
  scale = (double(clientSize) + maxV) / 65536;
  SetScrollRange(this, bar, 0, 65535, false);
  SCROLLINFO info;
  info.fMask = SIF_PAGE;
  info.nPage = uint32_t(TruncI(clientSize / scale));
  SetScrollInfo(this, bar, info, true);
  SetScrollPos(this, bar, TruncI(view / scale), false);
  EnableScrollBar(this, bar, ESB_ENABLE_BOTH);
  ShowScrollBar(this, bar, true);
}

void TPixView::GetMaxViewXY(int32_t& maxX, int32_t& maxY) {
  // The picture's zoomed size with half a pixel added: 1000 pixels at 50% truncates 500.25 to 500.
  // With a 300-pixel client, maxX is then 200.
  const int64_t a = TruncI((bitmap_->GetWidth() + 0.5) * zoomFactor_);
  const int64_t b = TruncI((bitmap_->GetHeight() + 0.5) * zoomFactor_);
  maxX = maxY = 0;
  if (a < 1 || b < 1) return;
  maxX = int32_t(std::max<int64_t>(a - GetClientWidth(), 0));
  maxY = int32_t(std::max<int64_t>(b - GetClientHeight(), 0));
  // When the furthest scroll still maps to picture column or row 0 under the current offsets,
  // scrolling on that axis is turned off.
  if (maxX > 0 && XScr2Bmp(maxX) == 0) maxX = 0;
  if (maxY > 0 && YScr2Bmp(maxY) == 0) maxY = 0;
  // This compares the whole control, scroll bars included, with the zoomed picture. If the control
  // covers it on both axes, neither axis scrolls.
  if (GetWidth() >= a && GetHeight() >= b) maxX = maxY = 0;
}

// Zoom -------------------------------------------------------------------------------------------

void TPixView::ArmCountdowns() {
  // The filter countdown is armed only when delayed filtering applies (a filter set and a zoom
  // other than 100). The outline countdown is armed on every call. AniPolyFunc counts both down.
  if (DelayZoomFilter && zoomFilter_ != rfNone && zoom_ != 100) FilterCountdown = 2;
  OutlineCountdown = 2;
}

void TPixView::SetZoom(double z) {
  // The negated test also rejects NaN, along with zero, negative values and the present zoom.
  if (!(z > 0) || z == zoom_) return;
  ArmCountdowns();
  LockPaint();
  // The picture point at the client centre stays there.
  const int hx = GetClientWidth() / 2, hy = GetClientHeight() / 2;
  // Example: client width 400 (hx 200), viewX 100, OffsetX 0 and zoom 200 give bx = 150. At zoom
  // 400, viewX becomes 150 × 4 − 200 = 400, then is clamped to the new maximum.
  const double bx = RoundI((hx + viewX_ - OffsetX) * inverseFactor_);
  const double by = RoundI((hy + viewY_ - OffsetY) * inverseFactor_);
  const double oldZoom = zoom_;
  // GetMaxViewXY reads zoomFactor_, so the new zoom is applied only for that call, then set again
  // after clamping.
  ApplyZoom(z);
  int32_t maxX, maxY;
  GetMaxViewXY(maxX, maxY);
  ApplyZoom(oldZoom);
  viewX_ = std::clamp(TruncI(bx * z / 100 - hx), 0, maxX);
  viewY_ = std::clamp(TruncI(by * z / 100 - hy), 0, maxY);
  ApplyZoom(z);
  // Each Update is wrapped in a LockPaint/NPUnLockPaint pair, so the count returns to its earlier
  // level without the extra Update that UnLockPaint would run. Paint runs between the two updates.
  Update();
  NPUnLockPaint();
  Paint();
  LockPaint();
  Update();
  NPUnLockPaint();
  ViewChange(1);
}

void TPixView::ZoomAt(int x, int y, double z) {
  LockPaint();
  // The picture point under (x, y) is taken before zooming and is then centred in the client. For
  // example, bx = 300 at zoom 200 with a 400-pixel client gives viewX = 600 − 200 = 400.
  const int32_t bx = XScr2Bmp(x), by = YScr2Bmp(y);
  SetZoom(z);
  const double f = zoom_ / 100;
  SetViewXY(TruncI(f * bx - GetClientWidth() / 2), TruncI(f * by - GetClientHeight() / 2));
  UnLockPaint();
}

double TPixView::GetFitValue() {
  int ex, ey;
  AutoZoomEdges(ex, ey);
  const double w = bitmap_->GetWidth(), h = bitmap_->GetHeight();
  if (w == 0 || h == 0) return 100;
  // The client area: a border takes room the picture cannot use.
  return std::min((GetClientWidth() - 2 * ex) / (w / 100), (GetClientHeight() - 2 * ey) / (h / 100));
}

void TPixView::Fit() {
  if (bitmap_->GetWidth() != 0 && bitmap_->GetHeight() != 0) SetZoom(GetFitValue());
}

void TPixView::FitToWidth() {
  const double w = bitmap_->GetWidth();
  if (w == 0 || bitmap_->GetHeight() == 0) return;
  int ex, ey;
  AutoZoomEdges(ex, ey);
  LockPaint();
  // The first zoom comes from the control's width minus the edges. Update may then show or hide
  // scroll bars, so the second zoom uses the client width that results. The lock defers the
  // repaint until UnLockPaint.
  SetZoom((GetWidth() - 2 * ex) / (w / 100));
  SetZoom(GetClientWidth() / (w / 100));
  UnLockPaint();
}

void TPixView::FitToHeight() {
  const double h = bitmap_->GetHeight();
  if (h == 0 || bitmap_->GetWidth() == 0) return;
  int ex, ey;
  AutoZoomEdges(ex, ey);
  LockPaint();
  SetZoom((GetHeight() - 2 * ey) / (h / 100));
  SetZoom(GetClientHeight() / (h / 100));
  UnLockPaint();
}

double TPixView::GetOptimalZoom(int ImageWidth, int ImageHeight, int AreaWidth, int AreaHeight, bool Enlarge,
                                bool Reduce) {
  if (ImageWidth == 0 || ImageHeight == 0 || AreaWidth == 0 || AreaHeight == 0) return 100;
  try {
    // The axis with the larger image-to-area ratio decides. For 200 x 100 in 400 x 400, width
    // decides (0.5 > 0.25), and the picture is not larger, so Enlarge picks GetFitValue or 100.
    // The area arguments only choose the case; GetFitValue measures the client itself.
    const bool widthDecides = double(ImageWidth) / AreaWidth > double(ImageHeight) / AreaHeight;
    const bool larger = widthDecides ? ImageWidth > AreaWidth : ImageHeight > AreaHeight;
    if (larger ? Reduce : Enlarge) return GetFitValue();
    return 100;
  } catch (...) {
    return 100;
  }
}

void TPixView::ZoomSelection() {
  if (!HasSelection) return;
  const int32_t x1 = GetSelX1(), y1 = GetSelY1();
  if (x1 < 0 || y1 < 0) return;
  // The corners are inclusive: x1 = 10 and x2 = 59 give w = 50. Boxes only 1 pixel thick on either
  // axis are ignored.
  const int64_t w = int64_t(GetSelX2()) - x1 + 1, h = int64_t(GetSelY2()) - y1 + 1;
  if (w <= 1 || h <= 1) return;
  LockPaint();
  DeSelect();
  // The tighter axis sets the zoom: a 50 x 25 box in a 400 x 300 client gives min(1200, 800) =
  // 800. The box is then centred, and with x1 = 10 this gives viewX = 80.
  SetZoom(std::min(GetClientHeight() / (h / 100.0), GetClientWidth() / (w / 100.0)));
  const double f = zoom_ / 100;
  SetViewXY(TruncI(x1 * f) - (GetClientWidth() - TruncI(w * f)) / 2,
            TruncI(y1 * f) - (GetClientHeight() - TruncI(h * f)) / 2);
  UnLockPaint();
}

int TPixView::GetIdealComponentWidth() {
  // The zoomed size plus one, plus the control-minus-client width whenever horizontal bars are
  // enabled.
  int w = TruncI(bitmap_->GetWidth() / 100.0 * zoom_) + 1;
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) w += GetWidth() - GetClientWidth();
  return w;
}

int TPixView::GetIdealComponentHeight() {
  int h = TruncI(bitmap_->GetHeight() / 100.0 * zoom_) + 1;
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) h += GetHeight() - GetClientHeight();
  return h;
}

void TPixView::SetZoomFilter(TResampleFilter f) {
  if (f == zoomFilter_) return;
  zoomFilter_ = f;
  Update();
}

void TPixView::SetCenter(bool b) {
  if (b == center_) return;
  center_ = b;
  Update();
}

// Scrolling ----------------------------------------------------------------------------------------

void TPixView::ViewMoved(bool horizontal, bool vertical) {
  // A scroll rebuilds and repaints the whole back buffer at once, redraws the selection outline
  // without waiting for the timer, and moves the bar thumbs using the scale UpdateScrollBar
  // computed.
  dirty_ = true;
  wholeClientPaint_ = true;
  Paint();
  ViewChange(0);
  if (HasSelection) AniPolyFunc(this, true);
  if (!HasParentWindow()) return;
  if (horizontal && (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth))
    SetScrollPos(this, SB_HORZ, TruncI(viewX_ / HorzScrollScale), true);
  if (vertical && (scrollBars_ == ssVertical || scrollBars_ == ssBoth))
    SetScrollPos(this, SB_VERT, TruncI(viewY_ / VertScrollScale), true);
}

void TPixView::SetViewXY(int32_t x, int32_t y) {
  if (x == viewX_ && y == viewY_) return;
  int32_t maxX, maxY;
  GetMaxViewXY(maxX, maxY);
  x = std::clamp(x, 0, maxX);
  y = std::clamp(y, 0, maxY);
  // A request that clamps back to the current position does nothing: no countdowns are armed and
  // nothing is repainted.
  if (x == viewX_ && y == viewY_) return;
  viewX_ = x;
  viewY_ = y;
  ArmCountdowns();
  ViewMoved(true, true);
}

void TPixView::SetViewX(int32_t x) {
  // The comparison happens before clamping. An out-of-range request that clamps to the current
  // position still arms the countdowns and repaints.
  if (x == viewX_) return;
  ArmCountdowns();
  int32_t maxX, maxY;
  GetMaxViewXY(maxX, maxY);
  viewX_ = std::clamp(x, 0, maxX);
  ViewMoved(true, false);
}

void TPixView::SetViewY(int32_t y) {
  if (y == viewY_) return;
  ArmCountdowns();
  int32_t maxX, maxY;
  GetMaxViewXY(maxX, maxY);
  viewY_ = std::clamp(y, 0, maxY);
  ViewMoved(false, true);
}

void TPixView::SetScrollBars(TScrollStyle style) {
  scrollBars_ = style;
  // Bars outside the chosen style are hidden here. Update then shows the needed ones.
  if (style != ssVertical && style != ssBoth) ShowScrollBar(this, SB_VERT, false);
  if (style != ssHorizontal && style != ssBoth) ShowScrollBar(this, SB_HORZ, false);
  Update();
}

void TPixView::SetScrollBarsAlwaysVisible(bool b) {
  scrollBarsAlwaysVisible_ = b;
  Update();
}

// Coordinates ------------------------------------------------------------------------------------------

int32_t TPixView::XScr2Bmp(int32_t x) const { return TruncI((x - OffsetX) * inverseFactor_ + SrcX); }

// Client y to picture row: subtract the offset, scale down, and add the paint origin. At zoom 200
// with SrcY 50, y = 40 gives 70. Truncation toward zero maps OffsetY − 1 to SrcY as well.
int32_t TPixView::YScr2Bmp(int32_t y) const { return TruncI((y - OffsetY) * inverseFactor_ + SrcY); }

int32_t TPixView::XBmp2Scr(int32_t x) const {
  // The view is turned into picture pixels and rounded before the point is scaled back. With viewX
  // 100 at zoom 200 (−50), column 70 gives 40.
  return RoundI((RoundI(-viewX_ * inverseFactor_) + double(x)) * zoomFactor_ + OffsetX);
}

int32_t TPixView::YBmp2Scr(int32_t y) const {
  return RoundI((RoundI(-viewY_ * inverseFactor_) + double(y)) * zoomFactor_ + OffsetY);
}

// Messages ---------------------------------------------------------------------------------------------

void TPixView::ScrollMessage(int bar, int code, int pos) {
  const bool horizontal = bar == SB_HORZ;
  const TIEScrollBarParams* params = horizontal ? HorzScrollBarParams : VertScrollBarParams;
  const int32_t clientSize = horizontal ? GetClientWidth() : GetClientHeight();
  const double scale = horizontal ? HorzScrollScale : VertScrollScale;
  // One line is one zoomed picture pixel, but at least 1. A LineStep of −1 means one such unit. A
  // PageStep of −1 means a whole client width or height.
  const int32_t u = std::max(TruncI(zoomFactor_), 1);
  const int64_t now = horizontal ? viewX_ : viewY_;
  int64_t next = now;
  switch (code) {
    case SB_LINEUP: next = now - (params->LineStep == -1 ? u : int64_t(u) * params->LineStep); break;
    case SB_LINEDOWN: next = now + (params->LineStep == -1 ? u : int64_t(u) * params->LineStep); break;
    case SB_PAGEUP: next = now - (params->PageStep == -1 ? clientSize : int64_t(u) * params->PageStep); break;
    case SB_PAGEDOWN: next = now + (params->PageStep == -1 ? clientSize : int64_t(u) * params->PageStep); break;
    case SB_THUMBTRACK:
      // Drag positions are ignored unless thumb tracking is on. The bar position is scaled back
      // into zoomed pixels.
      if (!params->ThumbTracking) return;
      [[fallthrough]];
    case SB_THUMBPOSITION: next = TruncI(pos * scale); break;
    case SB_TOP: next = 0; break;
    case SB_BOTTOM: {
      int32_t maxX, maxY;
      GetMaxViewXY(maxX, maxY);
      next = horizontal ? maxX : maxY;
      break;
    }
    default: return;
  }
  // The 64-bit result is narrowed to the int32 range; SetViewX and SetViewY then clamp it to the
  // view's limits.
  const int32_t clamped = int32_t(std::clamp<int64_t>(next, std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max()));
  if (horizontal)
    SetViewX(clamped);
  else
    SetViewY(clamped);
}

void TPixView::MouseWheel(const TMessage& message) {
  const TWMMouseWheel wheel(message);
  // A positive wheel delta gives −1, scrolling up or zooming out, unless Invert is set.
  int d = wheel.WheelDelta > 0 ? -1 : 1;
  if (WheelParams->Invert) d = -d;
  if (WheelParams->Action == iemwVScroll) {
    // Absolute mode moves Amount lines of at least one pixel each. Otherwise it moves Amount
    // percent of the client height: 10 of 500 gives 50 pixels, and never less than 1.
    const int64_t step = WheelParams->AmountKind == iemwAbsolute
                             ? int64_t(std::max(TruncI(zoomFactor_), 1)) * WheelParams->Amount
                             : std::max(RoundI(GetClientHeight() * WheelParams->Amount / 100.0), 1);
    SetViewY(int32_t(std::clamp<int64_t>(viewY_ + step * d, INT32_MIN, INT32_MAX)));
  } else if (WheelParams->Action == iemwZoom) {
    // Absolute mode adds Amount percentage points. Otherwise it adds Amount percent of the present
    // zoom: 10 at zoom 200 adds 20, and never less than 1.
    const double z = WheelParams->AmountKind == iemwAbsolute
                         ? zoom_ + double(WheelParams->Amount) * d
                         : zoom_ + std::max(RoundI(WheelParams->Amount * zoom_ / 100), 1) * d;
    if (WheelParams->ZoomAnchor == iemwCenter) {
      SetZoom(z);
    } else {
      // The message carries screen coordinates, so they are converted before ZoomAt centres that
      // point.
      const TPoint p = ScreenToClient(TPoint{wheel.XPos, wheel.YPos});
      ZoomAt(p.x, p.y, z);
    }
  }
}

void TPixView::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_SIZE:
      TIEView::Dispatch(message);
      // The base class handles the resize first, then the layout is redone for the new client
      // size.
      Update();
      return;
    case WM_ERASEBKGND:
      // Erasing is skipped because painting covers the client from the back buffer.
      message.Result = 0;
      return;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      TIEView::Dispatch(message);
      const TWMScroll scroll(message);
      ScrollMessage(message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, scroll.ScrollCode, scroll.Pos);
      return;
    }
    case WM_MOUSEWHEEL:
      // With no wheel action, the base class gets the message. Otherwise a result of 1 marks it as
      // handled.
      if (WheelParams->Action == iemwNone) return TIEView::Dispatch(message);
      MouseWheel(message);
      message.Result = 1;
      return;
    case WM_LBUTTONDBLCLK: {
      // The framework's handling runs MouseDown for the second press first.
      TIEView::Dispatch(message);
      DoubleClickPress(KeysToShiftState(uint32_t(TWMMouse(message).Keys)));
      return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TIEView::Dispatch(message);
      // The view repaints whenever it gains or loses focus.
      Invalidate();
      return;
    case CM_WANTSPECIALKEY: {
      TIEView::Dispatch(message);
      const TWMKey key(message);
      // Codes 33 to 40 are the Windows virtual keys Page Up, Page Down, End, Home and the four
      // arrows. Claiming them keeps them for the view, and KeyUp runs so the Shift cursor swap is
      // undone.
      if (key.CharCode >= 33 && key.CharCode <= 40) {
        message.Result = 1;
        Word k = key.CharCode;
        KeyUp(k, KeyDataToShiftState(key.KeyData));
      }
      return;
    }
    default:
      TIEView::Dispatch(message);
  }
}
