/*
 * A ruler control that maps value units to pixels through viewPos_ (the unit at pixel 0) and
 * dotPerUnit_, and shows a tick strip and draggable grips drawn into an off-screen 24-bit buffer.
 * Property setters store their value and call Update, which refits dotPerUnit_ to
 * viewMin_..viewMax_ when fitInView_ is on. Redraw then forgets the drawn_ and shown_ stretches
 * and invalidates. Paint renders only what is missing along the ruler's axis and copies it to the
 * screen. Mouse handling picks a grip by its bounding box in MouseDown, drags it in MouseMove, and
 * hands over to AutoScroll while the pointer is past either end.
 */
#include "imaging/view/rulerbox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/graphics/canvas.h"
#include "platform/controls/forms.h"
#include "platform/controls/input.h"
#include "platform/controls/messages.h"
#include "platform/runtime/sysutils.h"

namespace {

// Ticks beyond this many per pass are not drawn: a scale that small
// would fill the strip anyway.
constexpr int64_t kMaxTicks = 1'000'000;

}  // namespace

TRulerBox::TRulerBox(TComponent* owner) : TCustomControl(owner) {
  // The buffer is copied over the whole painted area, and WM_ERASEBKGND is suppressed, so the
  // control paints itself opaquely.
  ControlStyle |= csOpaque;
  buffer_.SetPixelFormat(pf24bit);
  // One grip at position 0 is created, in the background colour, limited to the view range.
  grips_.push_back(TGrip{0, background_, gkTriangle, viewMin_, viewMax_});
  SetBounds(GetLeft(), GetTop(), 300, 40);
}

TRulerBox::~TRulerBox() = default;

// Geometry -------------------------------------------------------------------------

int TRulerBox::Length() const {
  return rulerDir_ == rdHorizontal ? buffer_.GetWidth() : buffer_.GetHeight();
}

int TRulerBox::Pixel(double value) const {
  // Example: with viewPos_ 10 and dotPerUnit_ 4, the value 12.5 maps to (2.5) × 4 = 10 pixels.
  // Infinite or NaN results give 0, and the clamp keeps the int conversion in range.
  const double p = (value - viewPos_) * dotPerUnit_;
  if (!std::isfinite(p)) return 0;
  return int(Round(std::clamp(p, -1e9, 1e9)));
}

// A zero or negative scale yields 0 units instead of dividing by it.
double TRulerBox::Units(double pixels) const { return dotPerUnit_ > 0 ? pixels / dotPerUnit_ : 0; }

int TRulerBox::GetRulerHeight() {
  if (!ruler_) return 0;
  // Font heights may be negative, hence abs. A height of −13 gives trunc(22.1) + 3 = 25 pixels of
  // strip.
  return int(std::trunc(std::abs(GetFont()->Height) * 1.7)) + 3;
}

double TRulerBox::GetWidthInUnit() { return Units(Length()); }

int TRulerBox::GetXGripPos(int index) {
  if (!ValidGrip(index)) return 0;
  // At design time the grips stand side by side where they can be picked.
  if (ComponentState & csDesigning) return index * (gripBaseDim_ + 5);
  return Pixel(grips_[index].Pos);
}

std::vector<TPoint> TRulerBox::GetGripPoly(int index) {
  const int W = buffer_.GetWidth(), H = buffer_.GetHeight(), RH = GetRulerHeight();
  const bool horizontal = rulerDir_ == rdHorizontal;
  const int far = horizontal ? H - 1 : W - 1;
  // y0 is the grip's base on the far side from the strip and c is its tip touching the strip. With
  // gdUp the strip lies at the top, so the base sits on the bottom edge.
  const int y0 = gripsDir_ == gdUp ? far : 0;
  const int c = gripsDir_ == gdUp ? RH : far - RH;
  const int b = GetXGripPos(index);
  const int h = gripBaseDim_ / 2, q = gripBaseDim_ / 4;
  std::vector<TPoint> points;
  switch (ValidGrip(index) ? grips_[index].Kind : gkTriangle) {
    // With gripBaseDim_ 16 and b = 100, the base runs from 92 to 108 and the tip points at the
    // strip.
    case gkTriangle: points = {{b - h, y0}, {b + h, y0}, {b, c}}; break;
    case gkLeftTriangle: points = {{b - h, y0}, {b, y0}, {b, c}}; break;
    case gkRightTriangle: points = {{b, y0}, {b + h, y0}, {b, c}}; break;
    case gkArrow: {
      const int m = gripsDir_ == gdUp ? c + (y0 - c) / 3 : y0 + ((c - y0) / 3) * 2;
      // The shaft is half the base wide (b ± q) up to m, which lies a third of the way from the
      // tip (gdUp) or two thirds from the base (gdDown). The head then widens to the full base.
      points = {{b - q, y0}, {b + q, y0}, {b + q, m}, {b + h, m}, {b, c}, {b - h, m}, {b - q, m}};
      break;
    }
    case gkArrow2: {
      const int m = gripsDir_ == gdUp ? c + (y0 - c) / 2 : y0 + (c - y0) / 2;
      points = {{b - h, y0}, {b + h, y0}, {b + h, m}, {b, c}, {b - h, m}};
      break;
    }
  }
  // The points are built as if the ruler were horizontal; swapping the coordinates turns them into
  // the vertical layout.
  if (!horizontal)
    for (TPoint& p : points) std::swap(p.x, p.y);
  return points;
}

void TRulerBox::GetGripRect(int index, TRect& rect) {
  const std::vector<TPoint> points = GetGripPoly(index);
  rect = TRect{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const TPoint& p : points) {
    rect.Left = std::min(rect.Left, p.x);
    rect.Top = std::min(rect.Top, p.y);
    rect.Right = std::max(rect.Right, p.x);
    rect.Bottom = std::max(rect.Bottom, p.y);
  }
  // The box is made right- and bottom-exclusive, so a hit test with < includes the polygon's last
  // row and column.
  ++rect.Right;
  ++rect.Bottom;
}

int TRulerBox::GetClickedGrip(int X, int Y) {
  // Grips are searched from the last one because RepaintGrips draws them in index order, so the
  // last drawn grip, which lies on top, wins the hit.
  for (int i = GetGripsCount() - 1; i >= 0; --i) {
    TRect r;
    GetGripRect(i, r);
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) return i;
  }
  return -1;
}

// Limits ---------------------------------------------------------------------------

void TRulerBox::AdjustViewLimits() {
  if (!(viewMin_ < viewMax_)) return;
  // Example: range 0..100 and a 200-pixel buffer at 4 dots per unit show 50 units, so a viewPos_
  // of 70 is pulled back to 50 and the view ends at viewMax_.
  const double visible = Units(buffer_.GetWidth());
  if (viewPos_ < viewMin_)
    viewPos_ = viewMin_;
  else if (viewMax_ - visible < viewPos_)
    viewPos_ = viewMax_ - visible;
}

void TRulerBox::AdjustGripLimits(int index) {
  if (!ValidGrip(index)) return;
  const TGrip& g = grips_[index];
  // Grips whose Max does not exceed their Min are left unclamped.
  if (!(g.Max > g.Min)) return;
  if (g.Pos < g.Min)
    SetGripsPos(index, g.Min);
  else if (g.Pos > g.Max)
    SetGripsPos(index, g.Max);
}

// Properties ------------------------------------------------------------------------

void TRulerBox::SetViewPos(double value) {
  viewPos_ = value;
  AdjustViewLimits();
  Update();
  Paint();
}

void TRulerBox::SetBackground(TColor value) {
  background_ = value;
  Update();
}

void TRulerBox::SetGripBaseDim(int value) {
  gripBaseDim_ = value;
  Update();
}

void TRulerBox::SetGripsDir(TGripsDir value) {
  gripsDir_ = value;
  Update();
}

void TRulerBox::SetRuler(bool value) {
  ruler_ = value;
  Update();
}

void TRulerBox::SetDPU(double value) {
  // At design time a fitted scale wins over a typed one.
  if ((ComponentState & csDesigning) && fitInView_) return;
  dotPerUnit_ = value;
  Update();
  Paint();
}

void TRulerBox::SetFrequency(double value) {
  frequency_ = value;
  Update();
  Paint();
}

void TRulerBox::SetLabelFreq(double value) {
  labelFreq_ = value;
  Update();
  Paint();
}

void TRulerBox::SetRulerColor(TColor value) {
  rulerColor_ = value;
  Update();
}

void TRulerBox::SetRulerDir(TRulerDir value) {
  rulerDir_ = value;
  Update();
}

void TRulerBox::SetViewMin(double value) {
  viewMin_ = value;
  AdjustViewLimits();
  // Every grip's own limit is overwritten by the view's limit.
  for (TGrip& g : grips_) g.Min = value;
  Update();
}

void TRulerBox::SetViewMax(double value) {
  viewMax_ = value;
  AdjustViewLimits();
  for (TGrip& g : grips_) g.Max = value;
  Update();
}

void TRulerBox::SetFitInView(bool value) {
  fitInView_ = value;
  Update();
}

void TRulerBox::SetGripsCount(int value) {
  // A negative count means no grips. New grips start like the constructor's grip, at position 0
  // within the view range.
  value = std::max(value, 0);
  if (value == GetGripsCount()) return;
  if (value < GetGripsCount())
    grips_.resize(size_t(value));
  else
    while (GetGripsCount() < value) grips_.push_back(TGrip{0, background_, gkTriangle, viewMin_, viewMax_});
  Update();
}

void TRulerBox::SetHexLabels(bool value) {
  hexLabels_ = value;
  Update();
}

double TRulerBox::GetGripsPos(int index) const { return ValidGrip(index) ? grips_[index].Pos : 0; }

void TRulerBox::SetGripsPos(int index, double value) {
  if (!ValidGrip(index)) return;
  grips_[index].Pos = value;
  AdjustGripLimits(index);
  if (OnRulerPosChange) OnRulerPosChange(this, index);
  Update();
  Paint();
}

TColor TRulerBox::GetGripsCol(int index) const { return ValidGrip(index) ? grips_[index].Color : TColor(0); }

void TRulerBox::SetGripsCol(int index, TColor value) {
  if (!ValidGrip(index)) return;
  grips_[index].Color = value;
  Update();
}

TGripKind TRulerBox::GetGripsKind(int index) const {
  return ValidGrip(index) ? grips_[index].Kind : TGripKind(0);
}

void TRulerBox::SetGripsKind(int index, TGripKind value) {
  if (!ValidGrip(index)) return;
  grips_[index].Kind = value;
  Update();
}

double TRulerBox::GetGripsMin(int index) const { return ValidGrip(index) ? grips_[index].Min : 0; }

void TRulerBox::SetGripsMin(int index, double value) {
  if (!ValidGrip(index)) return;
  grips_[index].Min = value;
  for (int i = 0; i < GetGripsCount(); ++i) AdjustGripLimits(i);
  Update();
}

double TRulerBox::GetGripsMax(int index) const { return ValidGrip(index) ? grips_[index].Max : 0; }

void TRulerBox::SetGripsMax(int index, double value) {
  if (!ValidGrip(index)) return;
  grips_[index].Max = value;
  for (int i = 0; i < GetGripsCount(); ++i) AdjustGripLimits(i);
  Update();
}

// Drawing ---------------------------------------------------------------------------

void TRulerBox::Update() {
  // A range of no width cannot be fitted.
  if (fitInView_ && viewMax_ > viewMin_) {
    // Example: a 300-pixel buffer over 0..100 gives 3 dots per unit.
    dotPerUnit_ = buffer_.GetWidth() / (viewMax_ - viewMin_);
    AdjustViewLimits();
  }
  Redraw();
}

void TRulerBox::Redraw() {
  // Clearing both stretches makes the next Paint render and copy everything again.
  drawn_ = {};
  shown_ = {};
  Invalidate();
}

TRulerBox::TSpan TRulerBox::SpanOf(const TRect& area) const {
  return rulerDir_ == rdHorizontal ? TSpan{area.Left, area.Right} : TSpan{area.Top, area.Bottom};
}

TRect TRulerBox::AreaOf(const TSpan& span) const {
  return rulerDir_ == rdHorizontal ? TRect{span.From, 0, span.To, buffer_.GetHeight()}
                                   : TRect{0, span.From, buffer_.GetWidth(), span.To};
}

TRect TRulerBox::VisibleRect() {
  TRect visible = GetClientRect();
  // The client rect is cut by each ancestor's client area, translated into this control's
  // coordinates. If any ancestor hides it completely, the result is an empty rect.
  for (TWinControl* parent = GetParent(); parent; parent = parent->GetParent()) {
    const TPoint origin = ScreenToClient(parent->ClientToScreen(TPoint{0, 0}));
    TRect area = parent->GetClientRect();
    OffsetRect(area, origin.x, origin.y);
    if (!IntersectRect(visible, visible, area)) return TRect{};
  }
  return visible;
}

void TRulerBox::Render(const TSpan& wanted) {
  const TSpan span{std::max(wanted.From, 0), std::min(wanted.To, Length())};
  if (span.Empty() || drawn_.Holds(span)) return;
  TCanvas* canvas = buffer_.GetCanvas();
  // The clip keeps the fills and any labels that spill past the span out of the buffer's already
  // drawn stretches.
  canvas->IntersectClipRect(AreaOf(span));
  // The grips' area and the strip are separate rectangles, so the two can be drawn in either
  // order.
  RepaintGrips(span);
  RepaintStrip(span);
  canvas->SelectClipRegion(nullptr);
  // Kept as one stretch: a drawn part that touches the new one grows.
  if (drawn_.Empty() || span.To < drawn_.From || drawn_.To < span.From)
    drawn_ = span;
  else
    drawn_ = {std::min(drawn_.From, span.From), std::max(drawn_.To, span.To)};
}

void TRulerBox::Paint() {
  TCanvas* canvas = GetCanvas();
  TRect area;
  // Nothing is rendered when the update region misses the part the parents show.
  if (!IntersectRect(area, canvas->GetClipRect(), VisibleRect())) return;
  const TSpan span = SpanOf(area);
  Render(span);
  // The whole breadth of the stretch is copied, so what is on screen is
  // one stretch too.
  const TRect copy = AreaOf(span);
  canvas->CopyRect(copy, buffer_.GetCanvas(), copy);
  if (shown_.Empty() || span.To < shown_.From || shown_.To < span.From)
    shown_ = span;
  else
    shown_ = {std::min(shown_.From, span.From), std::max(shown_.To, span.To)};
}

void TRulerBox::Exposing(const TRect& area) {
  // Only what the parents let through gets painted, so only that can be
  // missing: asking for more would paint again at every exposure.
  TRect seen;
  if (!IntersectRect(seen, area, VisibleRect())) return;
  if (!shown_.Holds(SpanOf(seen))) InvalidateRect(&seen, false);
}

void TRulerBox::RepaintGrips(const TSpan& span) {
  const int W = buffer_.GetWidth(), H = buffer_.GetHeight(), RH = GetRulerHeight();
  TRect area;
  if (rulerDir_ == rdHorizontal)
    area = gripsDir_ == gdUp ? TRect{0, RH, W, H} : TRect{0, 0, W, H - RH};
  else
    area = gripsDir_ == gdUp ? TRect{RH, 0, W, H} : TRect{0, 0, W - RH, H};
  IntersectRect(area, area, AreaOf(span));
  TCanvas* canvas = buffer_.GetCanvas();
  canvas->Brush->Style = bsSolid;
  canvas->Brush->Color = background_;
  canvas->FillRect(area);
  canvas->Pen->Color = clBlack;
  canvas->Pen->Style = psSolid;
  for (int i = 0; i < GetGripsCount(); ++i) {
    canvas->Brush->Color = grips_[i].Color;
    canvas->Polygon(GetGripPoly(i));
  }
}

std::string RulerLabelText(double value, bool hex) {
  if (hex) {
    // Hex labels show the whole part of the magnitude, with a leading minus, so −255.7 gives
    // "-FF". Magnitudes beyond the int64 range print "0".
    const double magnitude = std::trunc(std::abs(value));
    const auto digits = magnitude < 9.2e18 ? IntToHex(int64_t(magnitude), 1) : std::string("0");
    return (value < 0 ? "-" : "") + digits;
  }
  // General format, 15 significant digits, exponents with a sign and at
  // least three digits.
  std::string text = FloatToStr(value);
  const size_t e = text.find('E');
  if (e == std::string::npos) return text;
  std::string exponent = text.substr(e + 1);
  const bool negative = !exponent.empty() && exponent[0] == '-';
  if (negative) exponent.erase(0, 1);
  // Example: "1.5E20" becomes "1.5E+020" and "1E-5" becomes "1E-005".
  if (exponent.size() < 3) exponent = std::string(3 - exponent.size(), '0') + exponent;
  return text.substr(0, e) + (negative ? "E-" : "E+") + exponent;
}

double RulerTickValue(double viewPos, double step, int64_t r) {
  // Counted as a whole multiple of the step, so the zero tick is 0 and not
  // a rounding rest of the view position.
  return (std::trunc(viewPos / step) + double(r)) * step;
}

void TRulerBox::DrawTicks(double step, bool labelled, const TSpan& span) {
  if (!(step > 0) || !(dotPerUnit_ > 0)) return;
  const int W = buffer_.GetWidth(), H = buffer_.GetHeight(), RH = GetRulerHeight();
  // This is the number of whole steps across the strip. Ticks 0..n+1 are candidates, so the partly
  // visible ticks at both ends are included.
  const double count = std::trunc(Length() / dotPerUnit_ / step);
  if (!std::isfinite(count) || count + 1 < 0) return;
  const int64_t n = std::min<int64_t>(int64_t(count), kMaxTicks);
  const double first = RulerTickValue(viewPos_, step, 0);
  const int length = labelled ? RH / 2 : RH / 4;
  TCanvas* canvas = buffer_.GetCanvas();
  TFont* font = GetFont();
  const bool horizontal = rulerDir_ == rdHorizontal;
  // Only the ticks whose line or label reaches into the span: tick r lies
  // near base + r x pitch pixels.
  const double pitch = step * dotPerUnit_, base = (first - viewPos_) * dotPerUnit_;
  // Labelled ticks reach half the width of 24 digits past the span, so a label centred outside the
  // span that spills into it is still drawn.
  const int reach = labelled ? canvas->TextWidth(std::string(24, '0')) / 2 + 2 : 2;
  // The clamp keeps the floor inside −1..n+2 before it is cast to int64.
  auto index = [&](double pixel) { return std::clamp(std::floor((pixel - base) / pitch), -1.0, double(n) + 2); };
  // Example: pitch 20, base −6, span [100,200), reach 2. index(98) = 5 gives from = 4, and
  // index(202) = 10 gives to = 11 if n allows it.
  const int64_t from = std::max<int64_t>(0, int64_t(index(span.From - reach)) - 1);
  const int64_t to = std::min<int64_t>(n + 1, int64_t(index(span.To + reach)) + 1);
  for (int64_t r = from; r <= to; ++r) {
    const double value = RulerTickValue(viewPos_, step, r);
    const int p = Pixel(value);
    if (horizontal) {
      // Ticks start at the strip's edge facing the grips and run into the strip: half its height
      // for labelled ticks, a quarter for the others.
      const int edge = gripsDir_ == gdUp ? RH : H - RH;
      const int sign = gripsDir_ == gdUp ? -1 : 1;
      canvas->MoveTo(p, edge);
      canvas->LineTo(p, edge + sign * length);
    } else {
      const int edge = gripsDir_ == gdUp ? RH : W - RH;
      const int sign = gripsDir_ == gdUp ? -1 : 1;
      canvas->MoveTo(edge, p);
      canvas->LineTo(edge + sign * length, p);
    }
    if (!labelled) continue;
    const std::string text = RulerLabelText(value, hexLabels_);
    const int tw = canvas->TextWidth(text);
    if (horizontal) {
      canvas->TextOut(p - tw / 2, gripsDir_ == gdUp ? 0 : H - std::abs(font->Height), text);
    } else if (gripsDir_ == gdUp) {
      // The font is turned 90 degrees, so the text reads bottom-up from p + tw/2, which centres it
      // on the tick.
      canvas->TextOut(0, p + tw / 2, text);
    } else {
      // With −90 degrees the text reads top-down from p − tw/2, starting at the right edge.
      canvas->TextOut(W, p - tw / 2, text);
    }
  }
}

void TRulerBox::RepaintStrip(const TSpan& span) {
  if (!ruler_) return;
  const int W = buffer_.GetWidth(), H = buffer_.GetHeight(), RH = GetRulerHeight();
  TRect strip;
  if (rulerDir_ == rdHorizontal)
    strip = gripsDir_ == gdUp ? TRect{0, 0, W, RH + 1} : TRect{0, H - RH, W, H};
  else
    strip = gripsDir_ == gdUp ? TRect{0, 0, RH, H} : TRect{W - RH, 0, W, H};
  IntersectRect(strip, strip, AreaOf(span));
  TCanvas* canvas = buffer_.GetCanvas();
  canvas->Brush->Style = bsSolid;
  canvas->Brush->Color = rulerColor_;
  canvas->FillRect(strip);
  canvas->Pen->Color = GetFont()->Color;
  canvas->Font->Assign(GetFont());
  // The clear brush leaves the strip's fill visible behind the label text.
  canvas->Brush->Style = bsClear;
  DrawTicks(frequency_, false, span);
  if (rulerDir_ == rdVertical) {
    // Vertical labels run along the strip.
    TFont rotated;
    rotated.Assign(GetFont());
    rotated.Orientation = gripsDir_ == gdUp ? 900 : -900;
    rotated.Pitch = fpFixed;
    canvas->Font->Assign(&rotated);
  }
  DrawTicks(labelFreq_, true, span);
  // The control's own font and a solid brush are restored, so later fills and the next pass do not
  // inherit the rotated font or the clear brush.
  canvas->Font->Assign(GetFont());
  canvas->Brush->Style = bsSolid;
}

// Messages and mouse ----------------------------------------------------------------

void TRulerBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_SIZE:
      // The base handler runs first so that the client size is current before the buffer is
      // resized and the scale refitted.
      TCustomControl::Dispatch(message);
      buffer_.SetSize(GetClientWidth(), GetClientHeight());
      Update();
      return;
    case WM_ERASEBKGND:
      // Reporting the background as erased avoids a flash, since Paint covers the whole client
      // area from the buffer.
      message.Result = 1;
      return;
    case CM_FONTCHANGED:
      TCustomControl::Dispatch(message);
      // The strip height and label widths depend on the font.
      Update();
      return;
    default: TCustomControl::Dispatch(message);
  }
}

void TRulerBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  heldGrip_ = GetClickedGrip(x, y);
  pressPoint_ = TPoint{x, y};
  if (heldGrip_ >= 0) {
    if ((shift & ssDouble) && OnRulerGripDblClick) OnRulerGripDblClick(this, heldGrip_);
    // The grip's pixel at press time is recorded so that a drag keeps the offset between the
    // pointer and the grip.
    heldGripPixel_ = GetXGripPos(heldGrip_);
  } else if (OnRulerClick) {
    // A click off the grips reports the unit under the pointer.
    OnRulerClick(this, Units(rulerDir_ == rdHorizontal ? x : y) + viewPos_);
  }
}

void TRulerBox::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  // scrolling_ ignores moves that AutoScroll's message processing delivers while it loops.
  if (scrolling_ || !GetMouseCapture() || !ValidGrip(heldGrip_)) return;
  const bool horizontal = rulerDir_ == rdHorizontal;
  const int at = horizontal ? x : y;
  // Example: a grip at 100 pressed at 103 gives delta −3, so a pointer at 150 puts the grip at
  // pixel 147.
  const int delta = heldGripPixel_ - (horizontal ? pressPoint_.x : pressPoint_.y);
  const int length = Length();
  if (at >= 0 && at <= length) {
    SetGripsPos(heldGrip_, Units(at + delta) + viewPos_);
    Paint();
  } else {
    AutoScroll(at < 0 ? -1 : 1, delta);
  }
}

void TRulerBox::AutoScroll(int direction, int delta) {
  // Each pass scrolls by one pixel's worth of units.
  const double stepUnits = Units(1);
  if (!(stepUnits > 0)) return;
  scrolling_ = true;
  const int length = Length();
  const int grip = heldGrip_;
  for (;;) {
    if (!ValidGrip(grip)) break;
    TGrip& g = grips_[grip];
    if (direction < 0) {
      // The grip is held at the edge it was dragged past, keeping the press offset, one step
      // beyond the current view.
      g.Pos = Units(delta) + viewPos_ - stepUnits;
      AdjustGripLimits(grip);
      viewPos_ -= stepUnits;
    } else {
      g.Pos = Units(length + delta - 1) + viewPos_ + stepUnits;
      AdjustGripLimits(grip);
      viewPos_ += stepUnits;
    }
    AdjustViewLimits();
    // The whole content has shifted, so nothing in the buffer or on screen can be reused.
    drawn_ = {};
    shown_ = {};
    Paint();
    if (OnRulerPosChange) OnRulerPosChange(this, grip);
    // The platform tells the button's state only after its pending input
    // has been taken in; the re-entry guard keeps moves from nesting.
    if (Application) Application->ProcessMessages();
    TPoint pointer;
    GetCursorPos(pointer);
    const TPoint client = ScreenToClient(pointer);
    const int at = rulerDir_ == rdHorizontal ? client.x : client.y;
    const bool outside = direction < 0 ? at < 0 : at >= length;
    // The loop stops when the pointer comes back inside, when the left button is up
    // (GetAsyncKeyState is negative only while it is held), or when a MouseUp has dropped the
    // grip.
    if (!outside || GetAsyncKeyState(VK_LBUTTON) >= 0 || heldGrip_ != grip) break;
  }
  scrolling_ = false;
  Invalidate();
}

void TRulerBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  // A grip click is reported only when the pointer is released exactly where it was pressed.
  if (ValidGrip(heldGrip_) && x == pressPoint_.x && y == pressPoint_.y && OnRulerGripClick)
    OnRulerGripClick(this, heldGrip_);
  heldGrip_ = -1;
}
