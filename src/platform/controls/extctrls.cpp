/*
 * Paints, lays out and handles input for the bevelled panel, radio group, shape, image, scroll box
 * and control bar, using the framework's canvas and message dispatch. Each control draws in Paint
 * from its own fields, and its setters store a value and call Invalidate so the next paint shows
 * it. The radio group takes both painting and hit testing from ItemLayout. The scroll box moves
 * its children by each scroll delta and keeps hpos_ and vpos_ as the total offset, and the control
 * bar re-places its bands after each WM_SIZE.
 */
#include "platform/controls/extctrls.h"

#include <algorithm>

namespace {

// Draws one bevel layer into r, which is passed by reference so the next layer can go inside it.
// bvSpace only shrinks r by width without drawing, and bvNone neither draws nor shrinks, which
// matches the room BevelRoom reserves for each kind.
void Bevel(TCanvas* c, TRect& r, TPanelBevel bevel, int width) {
  if (bevel == bvNone) return;
  if (bevel == bvSpace) {
    InflateRect(r, -width, -width);
    return;
  }
  bool raised = bevel == bvRaised;
  Frame3D(c, r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, width);
}

// The room one bevel takes on each side: width for every kind except bvNone, so bvSpace counts too
// even though it draws nothing.
int BevelRoom(TPanelBevel bevel, int width) { return bevel == bvNone ? 0 : width; }

}  // namespace

// TPanel --------------------------------------------------------------------------------

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
  // Makes the panel a container for child controls; 185x41 is its starting size.
  ControlStyle |= csAcceptsControls;
  SetBounds(0, 0, 185, 41);
}

TRect TPanel::InnerRect() const {
  TRect r = GetClientRect();
  // Example: outer bvRaised, inner bvNone, BevelWidth 1, BorderWidth 2 gives room 1+2+0 = 3, so a
  // 185x41 client becomes a 179x35 inner rect.
  int room = BevelRoom(BevelOuter, BevelWidth) + BorderWidth + BevelRoom(BevelInner, BevelWidth);
  InflateRect(r, -room, -room);
  return r;
}

// Paints in the same order InnerRect subtracts: background, outer bevel, border gap, inner bevel,
// then the caption in what is left.
void TPanel::Paint() {
  TCanvas* c = GetCanvas();
  TRect r = GetClientRect();
  FillSolid(c, r, GetColor());
  Bevel(c, r, BevelOuter, BevelWidth);
  InflateRect(r, -BorderWidth, -BorderWidth);
  Bevel(c, r, BevelInner, BevelWidth);
  c->Font->Assign(GetFont());
  DrawCaption(c, r, GetText(), Alignment, GetEnabled());
}

// TRadioGroup ---------------------------------------------------------------------------

TRadioGroup::TRadioGroup(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 185, 105);
  // OnClick is raised by SetItemIndex when an entry is actually chosen, not by every mouse click
  // on the group.
  ControlStyle &= ~csClickEvents;
  TabStop = true;
  // When the items change, a chosen index past the new end falls back to -1 without firing
  // OnClick, and the group repaints.
  items_.Changed = [this] {
    if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
    Invalidate();
  };
}

void TRadioGroup::SetItemIndex(int index) {
  // Any index outside the entries, including values below -1, becomes -1 (no choice). Setting the
  // current index again does nothing, and clearing to -1 never fires OnClick.
  if (index < -1 || index >= items_.Count()) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Invalidate();
  if (index >= 0) Click();
}

void TRadioGroup::SetColumns(int columns) {
  // Columns stay in 1..16, so 0 or a negative count gives one column and ItemLayout never divides
  // by zero.
  columns_ = std::clamp(columns, 1, 16);
  Invalidate();
}

TRadioGroup::TItemLayout TRadioGroup::ItemLayout(int index) const {
  int n = items_.Count();
  if (index < 0 || index >= n) return {};
  // Entries fill column by column: rows is the count divided by columns, rounded up, and entry i
  // sits in column i / rows, row i % rows. Example: 5 items in 2 columns give 3 rows and item 4
  // lands in column 1, row 1. For a 185x105 client with 3 items in 1 column, height is 85,
  // rowHeight 28 and colWidth 169, so item 1's row is at (8,44) and its circle top is 52.
  int rows = (n + columns_ - 1) / columns_;
  int top = 16, height = std::max(GetClientHeight() - top - 4, 1);
  int colWidth = (GetClientWidth() - 16) / columns_;
  // Both heights are floored at 1 so a very small control still yields non-empty rows.
  int rowHeight = std::max(height / std::max(rows, 1), 1);
  int col = index / rows, row = index % rows;
  TItemLayout layout;
  layout.Row = Bounds(8 + col * colWidth, top + row * rowHeight, colWidth, rowHeight);
  const TRect& r = layout.Row;
  const int circleTop = r.Top + (r.Height() - 12) / 2;
  layout.Circle = Rect(r.Left, circleTop, r.Left + 12, circleTop + 12);
  // The caption starts 16 px in (the 12 px circle plus a 4 px gap) but never past the row's right
  // edge, so a narrow column gives an empty caption rect instead of an inverted one.
  layout.Caption = Rect(std::min(r.Left + 16, r.Right), r.Top, r.Right, r.Bottom);
  return layout;
}

void TRadioGroup::Dispatch(TMessage& m) {
  // On button-up over an enabled group, the first row containing the point is chosen. Focus is
  // taken first so the arrow keys then act on the group.
  if (m.Msg == WM_LBUTTONUP && GetEnabled()) {
    TWMMouse mouse(m);
    for (int i = 0; i < items_.Count(); ++i)
      if (PtInRect(ItemLayout(i).Row, {mouse.XPos, mouse.YPos})) {
        if (CanFocus()) SetFocus();
        SetItemIndex(i);
        break;
      }
  }
  // Down and Right step to the next entry and stop at the last; Up and Left step back and stop at
  // the first. With no choice (-1) either direction picks entry 0. The base class still receives
  // the message afterwards.
  if (m.Msg == WM_KEYDOWN && items_.Count() > 0) {
    int key = int(m.WParam);
    if (key == VK_DOWN || key == VK_RIGHT) SetItemIndex(std::min(itemIndex_ + 1, items_.Count() - 1));
    if (key == VK_UP || key == VK_LEFT) SetItemIndex(std::max(itemIndex_ - 1, 0));
  }
  TCustomControl::Dispatch(m);
}

void TRadioGroup::Paint() {
  TCanvas* c = GetCanvas();
  TRect r = GetClientRect();
  FillSolid(c, r, GetColor());
  c->Font->Assign(GetFont());
  int h = c->TextHeight("0");
  // The frame starts half a text line down so the caption straddles its top edge. Refilling the
  // caption's background blanks the frame line behind the text, and its width is measured without
  // the hotkey marker.
  TRect frame = Rect(0, h / 2, r.Right, r.Bottom);
  Frame3D(c, frame, clBtnShadow, clBtnHighlight, 1);
  if (!GetText().empty()) {
    TRect cap = Bounds(8, 0, c->TextWidth(StripHotkey(GetText())), h);
    FillSolid(c, cap, GetColor());
    DrawCaption(c, cap, GetText(), taLeftJustify, GetEnabled());
  }
  for (int i = 0; i < items_.Count(); ++i) {
    const TItemLayout item = ItemLayout(i);
    c->Pen->Color = clBtnShadow;
    c->Brush->Color = clWindow;
    c->Ellipse(item.Circle);
    // The chosen entry gets a filled dot inset 3 px inside its 12 px circle, so 6 px across.
    if (i == itemIndex_) {
      TRect dot = item.Circle;
      InflateRect(dot, -3, -3);
      c->Brush->Color = clWindowText;
      c->Ellipse(dot);
    }
    DrawCaption(c, item.Caption, items_.Get(i), taLeftJustify, GetEnabled());
  }
}

// TShape --------------------------------------------------------------------------------

TShape::TShape(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 65); }

void TShape::SetShape(TShapeType shape) {
  shape_ = shape;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* c = TGraphicControl::GetCanvas();
  c->Pen->Assign(&pen_);
  c->Brush->Assign(&brush_);
  // The outline is inset by half the pen width and shrunk by the pen width less one, so a thick
  // pen stays inside the control. Example: 65x65 with pen 3 gives x=y=1 and w=h=63, spanning
  // 1..64. Pen 0 takes one more pixel off, which gives the same extent as pen 1.
  int pw = pen_.Width, x = pw / 2, y = pw / 2;
  int w = GetWidth() - pw + 1, h = GetHeight() - pw + 1;
  if (pw == 0) {
    --w;
    --h;
  }
  // Square kinds use the shorter side and are centred on the longer axis. Example: w 100, h 60
  // gives side 60, with x moved right by 20.
  if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
    int side = std::min(w, h);
    x += (w - side) / 2;
    y += (h - side) / 2;
    w = h = side;
  }
  switch (shape_) {
    case stRectangle:
    case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    // Corner ellipses are a quarter of the shorter side in both directions.
    case stRoundSquare: c->RoundRect(x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4); break;
    case stEllipse:
    case stCircle: c->Ellipse(x, y, x + w, y + h); break;
  }
}

// TImage --------------------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
  ControlStyle |= csReplicatable;
  SetBounds(0, 0, 105, 105);
  // Every picture change passes through PictureChanged, so AutoSize and Transparent also apply to
  // a newly loaded graphic.
  picture_->OnChange = [this](TObject*) { PictureChanged(); };
}

TImage::~TImage() = default;

// Returns the held bitmap's canvas. A picture holding some other graphic kind raises
// EInvalidOperation instead of being converted.
TCanvas* TImage::GetCanvas() {
  TBitmap* bitmap = dynamic_cast<TBitmap*>(picture_->GetGraphic());
  if (!bitmap) {
    // Drawing on an image that shows no bitmap gives it one of its size.
    if (picture_->GetGraphic() != nullptr) throw EInvalidOperation("Can only modify an image if it contains a bitmap");
    bitmap = picture_->GetBitmap();
    bitmap->SetSize(GetWidth(), GetHeight());
  }
  return bitmap->GetCanvas();
}

void TImage::PictureChanged() {
  // Resizes only to a picture with positive width and height and keeps the control's position, so
  // an empty picture leaves the size alone. This path only ever turns Transparent on for the
  // graphic.
  if (autoSize_ && picture_->GetWidth() > 0 && picture_->GetHeight() > 0)
    SetBounds(GetLeft(), GetTop(), picture_->GetWidth(), picture_->GetHeight());
  if (TGraphic* g = picture_->GetGraphic(); g && transparent_) g->Transparent = true;
  Invalidate();
}

void TImage::SetStretch(bool v) {
  stretch_ = v;
  Invalidate();
}

void TImage::SetCenter(bool v) {
  center_ = v;
  Invalidate();
}

void TImage::SetTransparent(bool v) {
  transparent_ = v;
  if (TGraphic* g = picture_->GetGraphic()) g->Transparent = v;
  Invalidate();
}

void TImage::SetAutoSize(bool v) {
  autoSize_ = v;
  // Re-running PictureChanged makes switching AutoSize on resize at once to the current picture.
  PictureChanged();
}

// Stretch takes precedence over Center. Example: a 40x30 picture centred in 105x105 lands at
// (32,37). A picture larger than the control gets negative offsets, so it is cut off evenly on
// both sides.
TRect TImage::DestRect() const {
  int w = picture_->GetWidth(), h = picture_->GetHeight();
  if (stretch_) return Rect(0, 0, GetWidth(), GetHeight());
  if (center_) return Bounds((GetWidth() - w) / 2, (GetHeight() - h) / 2, w, h);
  return Rect(0, 0, w, h);
}

void TImage::Paint() {
  TCanvas* c = TGraphicControl::GetCanvas();
  TGraphic* g = picture_->GetGraphic();
  if (!g || g->GetEmpty()) return;
  TBitmap shown;
  TGraphic* drawn = g;
  // An icon is first drawn into a temporary bitmap over the parent's colour (clBtnFace with no
  // parent), and that bitmap is what gets drawn or stretched; other graphics are drawn directly.
  if (auto* icon = dynamic_cast<TIcon*>(g)) {
    TColor back = GetParent() ? GetParent()->GetColor() : clBtnFace;
    icon->DrawInto(shown, back);
    drawn = &shown;
  }
  if (stretch_)
    c->StretchDraw(DestRect(), drawn);
  else
    c->Draw(DestRect().Left, DestRect().Top, drawn);
}

// TScrollBox ----------------------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* owner) : TCustomControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetBounds(0, 0, 185, 41);
}

void TScrollBox::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // A single border adds the sunken client-edge style to the window.
  if (BorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

// Every child, visible or not, is moved by the delta, so children's positions are already the
// scrolled ones and hpos_/vpos_ record how far they have moved.
void TScrollBox::ScrollBy(int dx, int dy) {
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    c->SetBounds(c->GetLeft() + dx, c->GetTop() + dy, c->GetWidth(), c->GetHeight());
  }
  Invalidate();
}

void TScrollBox::UpdateScrollBars() {
  // Adding the current position back makes the measured extent independent of scrolling. Example:
  // a child at left -50, 300 wide, with hpos_ 50 gives right = 300.
  int right = 0, bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->GetVisible()) continue;
    right = std::max(right, c->GetLeft() + c->GetWidth() + hpos_);
    bottom = std::max(bottom, c->GetTop() + c->GetHeight() + vpos_);
  }
  struct Axis {
    int bar, extent, page;
  } axes[] = {{SB_HORZ, right, GetClientWidth()}, {SB_VERT, bottom, GetClientHeight()}};
  for (const Axis& a : axes) {
    // A bar shows only with AutoScroll on and content larger than the page. The range 0..extent-1
    // with a page of the client size lets the position reach extent minus page.
    bool needed = AutoScroll && a.extent > a.page;
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMin = 0;
    info.nMax = std::max(a.extent - 1, 0);
    info.nPage = unsigned(std::max(a.page, 0));
    info.nPos = a.bar == SB_HORZ ? hpos_ : vpos_;
    ::SetScrollInfo(this, a.bar, info, true);
    ShowScrollBarNow(a.bar, needed);
  }
}

void TScrollBox::SetHorzPosition(int v) {
  // The limit comes from the range last stored by UpdateScrollBars. Example: extent 300 and client
  // width 200 allow 0..100, so asking for 150 gives 100. ScrollBy needs the old hpos_ for its
  // delta, so it runs before hpos_ is updated.
  int limit = std::max(ScrollBar(SB_HORZ).Max + 1 - int(ScrollBar(SB_HORZ).Page), 0);
  v = std::clamp(v, 0, limit);
  ScrollBy(hpos_ - v, 0);
  hpos_ = v;
  ::SetScrollPos(this, SB_HORZ, v, true);
}

void TScrollBox::SetVertPosition(int v) {
  // Same clamping and ordering as SetHorzPosition, on the vertical axis.
  int limit = std::max(ScrollBar(SB_VERT).Max + 1 - int(ScrollBar(SB_VERT).Page), 0);
  v = std::clamp(v, 0, limit);
  ScrollBy(0, vpos_ - v);
  vpos_ = v;
  ::SetScrollPos(this, SB_VERT, v, true);
}

void TScrollBox::ScrollInView(TControl* control) {
  if (!control || control->GetParent() != this) return;
  // Re-measures first so the limits include the current children. A child past the left or top
  // scrolls back by that amount. Overflow past the right or bottom is measured after that move,
  // e.g. client width 200 with a child at 180, 50 wide, gives overRight 30.
  UpdateScrollBars();
  if (control->GetLeft() < 0) SetHorzPosition(hpos_ + control->GetLeft());
  if (control->GetTop() < 0) SetVertPosition(vpos_ + control->GetTop());
  int overRight = control->GetLeft() + control->GetWidth() - GetClientWidth();
  int overBottom = control->GetTop() + control->GetHeight() - GetClientHeight();
  if (overRight > 0) SetHorzPosition(hpos_ + overRight);
  if (overBottom > 0) SetVertPosition(vpos_ + overBottom);
}

void TScrollBox::Dispatch(TMessage& m) {
  if (m.Msg == WM_HSCROLL || m.Msg == WM_VSCROLL) {
    bool horz = m.Msg == WM_HSCROLL;
    TWMScroll s(m);
    // Line steps are 8 px and page steps one client width or height. SB_BOTTOM asks for a huge
    // position that the setter clamps to the last one, and any other code re-applies the current
    // position. Scroll messages are not passed to the base class.
    int pos = horz ? hpos_ : vpos_;
    int page = horz ? GetClientWidth() : GetClientHeight();
    switch (s.ScrollCode) {
      case SB_LINEUP: pos -= 8; break;
      case SB_LINEDOWN: pos += 8; break;
      case SB_PAGEUP: pos -= page; break;
      case SB_PAGEDOWN: pos += page; break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: pos = s.Pos; break;
      case SB_TOP: pos = 0; break;
      case SB_BOTTOM: pos = 1 << 30; break;
    }
    if (horz)
      SetHorzPosition(pos);
    else
      SetVertPosition(pos);
    return;
  }
  TCustomControl::Dispatch(m);
  // A resize changes the page size, so the range and the bars are recomputed after the base class
  // has handled it.
  if (m.Msg == WM_SIZE) UpdateScrollBars();
}

// TControlBar ---------------------------------------------------------------------------

TControlBar::TControlBar(TComponent* owner) : TCustomControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetBounds(0, 0, 100, 50);
}

// Bands go left to right, each after an 11 px grip, with 2 px gaps. A band that would pass the
// right edge starts a new row unless it is the first in its row. Example: client width 100 with
// two 40 px bands: the first sits at x 13, the next would start at 55, and 55+40+11 > 100, so it
// wraps to y = 2 + row height + 2.
void TControlBar::ArrangeBands() {
  int x = 2, y = 2, rowHeight = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* band = Controls(i);
    if (!band->GetVisible()) continue;
    if (x > 2 && x + band->GetWidth() + 11 > GetClientWidth()) {
      x = 2;
      y += rowHeight + 2;
      rowHeight = 0;
    }
    // Each band has a grip of 11 pixels at its left.
    band->SetBounds(x + 11, y, band->GetWidth(), band->GetHeight());
    x += band->GetWidth() + 11 + 2;
    rowHeight = std::max(rowHeight, band->GetHeight());
  }
  // With AutoSize, the client height follows the last row plus a 2 px margin.
  if (AutoSize) SetClientHeight(y + rowHeight + 2);
}

void TControlBar::Dispatch(TMessage& m) {
  TCustomControl::Dispatch(m);
  // The bands are re-placed after the base class has applied the new size.
  if (m.Msg == WM_SIZE) ArrangeBands();
}

void TControlBar::Paint() {
  TCanvas* c = GetCanvas();
  FillSolid(c, GetClientRect(), GetColor());
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* band = Controls(i);
    if (!band->GetVisible()) continue;
    // The grip is a 3 px strip 9 to 6 px left of the band, inset 2 px at top and bottom, inside
    // the 11 px ArrangeBands reserves.
    TRect grip = Rect(band->GetLeft() - 9, band->GetTop() + 2, band->GetLeft() - 6, band->GetTop() + band->GetHeight() - 2);
    Frame3D(c, grip, clBtnHighlight, clBtnShadow, 1);
  }
}
