// TWinControl: children, client image, painting, focus, keys and the Qt
// widget that mirrors it; TCustomControl and TGraphicControl draw on it.
#include <QCoreApplication>
#include <QPainter>
#include <set>

#include "platform/controls/controls.h"
#include "platform/controls/controlwidget.h"
#include "platform/controls/forms.h"
#include "platform/controls/input.h"
#include "platform/controls/sizemove.h"
#include "platform/controls/timers.h"

namespace {

// The one focused window of the whole program. SetFocusedControl sets it; the destructor,
// RemoveControl and VisibleChanging clear it when the focused window goes away or is hidden.
TWinControl* gFocus = nullptr;
// Every live TWinControl: the constructor adds it and the destructor erases it. Because a window's
// HWND is the control itself (GetHandle returns this), IsWindow checks a handle here before
// anything calls through it.
std::set<TWinControl*> gWindows;

// Links a canvas to a control's pixels. The surface is asked for on each use, so a graphic control
// draws into its parent's image. A null control gives an empty surface, and Changed then does
// nothing, which is how TControlCanvas starts.
class TControlTarget : public TCanvasTarget {
 public:
  explicit TControlTarget(TControl* control) : control(control) {}
  TPixelSurface Surface() override { return control ? control->DrawingSurface() : TPixelSurface(); }
  void Changed() override {
    if (control) control->SurfaceChanged();
  }
  TControl* control;
};

bool IsWindowed(const TControl* c) { return dynamic_cast<const TWinControl*>(c) != nullptr; }

}  // namespace

bool IsWindow(HWND window) { return window && gWindows.count(window) > 0; }
TWinControl* GetFocusedControl() { return gFocus; }

// Moves the canvas origin to where the control sits on its drawing surface and clips to the
// control's client size. For example, a graphic control at (10,5) sized 30 by 20 gets origin
// (10,5) and a 30 by 20 clip starting there. A windowed control at (0,0) owns its whole image, so
// the clip is dropped.
void PrepareControlCanvas(TCanvas* canvas, const TControl* control) {
  TPoint origin = control->SurfaceOrigin();
  canvas->ViewportOrg = origin;
  if (origin.x == 0 && origin.y == 0 && IsWindowed(control)) {
    canvas->SelectClipRegion(nullptr);
    return;
  }
  QRegion region(origin.x, origin.y, control->GetClientWidth(), control->GetClientHeight());
  canvas->SelectClipRegion(&region);
}

// TWinControl ------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) { gWindows.insert(this); }

// The loop ends only because each Free takes the child out of controls_. Timers, focus and the
// widget go next. The window stays registered in gWindows until the last step, so IsWindow still
// holds for it while it is torn down.
TWinControl::~TWinControl() {
  // A window frees the controls it holds, whoever owns them.
  while (!controls_.empty()) controls_.back()->Free();
  KillTimersOf(this);
  if (gFocus == this) gFocus = nullptr;
  DestroyHandle();
  gWindows.erase(this);
}

TControl* TWinControl::Controls(int index) const {
  // A bad index throws EListError rather than reading past the vector.
  if (index < 0 || index >= ControlCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return controls_[size_t(index)];
}

bool TWinControl::ContainsControl(const TControl* control) const {
  // Walks up the parent chain, so a control counts as containing itself.
  for (const TControl* c = control; c; c = c->GetParent())
    if (c == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls) const {
  // Scans from the last inserted control, which PaintControls draws last, so the topmost control
  // under the point wins. The point is in this window's client coordinates. Hidden controls still
  // count while designing.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!allowWinControls && IsWindowed(c)) continue;
    if (!(c->GetVisible() || (c->ComponentState & csDesigning))) continue;
    if (!(c->GetEnabled() || allowDisabled)) continue;
    if (PtInRect(c->GetBoundsRect(), p)) return c;
  }
  return nullptr;
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  control->parent_ = this;
  // A windowed child gets its widget now only if this window already has one. Otherwise
  // HandleNeeded creates it later with the others. A graphic child invalidates so that its area on
  // this window gets painted.
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    if (widget_) w->HandleNeeded();
  } else {
    control->Invalidate();
  }
  if (control->GetAlign() != alNone) AlignControls();
}

void TWinControl::RemoveControl(TControl* control) {
  // A control that is not a child is ignored.
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  // The graphic child invalidates while parent_ still points here, so the area it covered is
  // repainted.
  if (!IsWindowed(control)) control->Invalidate();
  controls_.erase(it);
  if (auto* w = dynamic_cast<TWinControl*>(control)) w->DestroyHandle();
  if (gFocus && control->parent_ && gFocus == control) gFocus = nullptr;
  control->parent_ = nullptr;
  if (control->GetAlign() != alNone) AlignControls();
}

void TWinControl::CreateParams(TCreateParams& params) {
  // The base fills caption, bounds and parent. Derived classes add the Style and ExStyle bits that
  // FrameInsets reads.
  params.Caption = GetText();
  params.X = GetLeft();
  params.Y = GetTop();
  params.Width = GetWidth();
  params.Height = GetHeight();
  params.WndParent = GetParent();
}

TRect TWinControl::FrameInsets() const {
  // Computed once and cached until StyleChanged clears frameKnown_. A client edge gives 2 px and a
  // border adds 1, so a window with both has 3 px on each side. const_cast is needed because
  // CreateParams is not const.
  if (!frameKnown_) {
    TCreateParams params;
    const_cast<TWinControl*>(this)->CreateParams(params);
    int edge = (params.ExStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0;
    if (params.Style & WS_BORDER) edge += GetSystemMetrics(SM_CXBORDER);
    const_cast<TWinControl*>(this)->frame_ = {edge, edge, edge, edge};
    const_cast<TWinControl*>(this)->frameKnown_ = true;
  }
  return frame_;
}

void TWinControl::StyleChanged() {
  // The old client size is taken before the frame is recomputed, so ClientAreaChanged can tell
  // whether it moved. Child widgets are resynced because ClientOrigin places them from this
  // window's frame.
  int w = GetClientWidth(), h = GetClientHeight();
  frameKnown_ = false;
  FrameInsets();
  SyncWidget();
  for (TControl* c : controls_)
    if (auto* child = dynamic_cast<TWinControl*>(c)) child->SyncWidget();
  ClientAreaChanged(w, h);
}

int TWinControl::GetClientWidth() const {
  // The width less both frame sides and a shown vertical bar (16), never below 0. A 100-wide
  // window with a 3 px frame and the bar shown gives 100-3-3-16 = 78.
  TRect f = FrameInsets();
  int bar = vbar_.Visible ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  return std::max(0, GetWidth() - f.Left - f.Right - bar);
}

int TWinControl::GetClientHeight() const {
  TRect f = FrameInsets();
  int bar = hbar_.Visible ? GetSystemMetrics(SM_CYHSCROLL) : 0;
  return std::max(0, GetHeight() - f.Top - f.Bottom - bar);
}

TPoint TWinControl::ClientOrigin() const {
  // Adds each ancestor's place and frame up the chain. The top window starts at (0,0).
  TPoint outer = GetParent() ? GetParent()->ClientOrigin() : TPoint{0, 0};
  TRect f = FrameInsets();
  return {outer.x + GetLeft() + f.Left, outer.y + GetTop() + f.Top};
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  // Negative sizes become 0, and unchanged bounds return before any message is sent. The image is
  // resized before WM_SIZE, so handlers paint into an image of the new size. An aligned control
  // then has its parent realign.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  bool sized = width != width_ || height != height_;
  bool moved = left != left_ || top != top_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  NoteAnchorBase();
  SyncWidget();
  if (sized) {
    ResizeClientImage();
    InvalidateRect(nullptr, !(ControlStyle & csOpaque));
    SendSize();
  }
  if (moved) Perform(WM_MOVE, 0, MakeLParam(left, top));
  if (GetParent() && GetAlign() != alNone) GetParent()->AlignControls();
}

void TWinControl::SendSize() { Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(GetClientWidth(), GetClientHeight())); }

void TWinControl::ClientAreaChanged(int oldWidth, int oldHeight) {
  // Nothing happens unless the client size really changed.
  if (GetClientWidth() == oldWidth && GetClientHeight() == oldHeight) return;
  ResizeClientImage();
  InvalidateRect(nullptr, !(ControlStyle & csOpaque));
  SyncWidget();
  SendSize();
}

void TWinControl::ResizeClientImage() {
  // Keeps the old pixels where the two sizes overlap from the top-left and fills the rest with the
  // control's colour, at 4 bytes per RGB32 pixel. Going from 200x100 to 150x120 copies 100 rows of
  // 600 bytes and fills the bottom 20 rows. A zero size drops the image, and PaintMessage then
  // skips painting.
  int w = GetClientWidth(), h = GetClientHeight();
  if (image_.width() == w && image_.height() == h) return;
  if (w <= 0 || h <= 0) {
    image_ = QImage();
    return;
  }
  QImage next(w, h, QImage::Format_RGB32);
  next.fill(ToQColor(GetColor()));
  if (!image_.isNull()) {
    int rows = std::min(h, image_.height());
    size_t bytes = size_t(std::min(w, image_.width())) * 4;
    for (int y = 0; y < rows; ++y) memcpy(next.scanLine(y), image_.constScanLine(y), bytes);
  }
  image_ = next;
}

// A control anchored to the right or bottom edge keeps its distance to
// it; anchored to both opposite edges it stretches; to neither, it keeps
// its place relative to the centre.
void TWinControl::AnchorControls() {
  const int cw = GetClientWidth(), ch = GetClientHeight();
  // dw and dh are the change in client size since anchorBase_ was recorded. The list is copied
  // because a child's SetBounds can call back into this window. For a change of +40 in width:
  // akRight alone moves the control 40 px, left and right together widen it by 40, and neither
  // moves it 20 px.
  std::vector<TControl*> children = controls_;
  for (TControl* c : children) {
    const int dw = cw - c->anchorBase_.x, dh = ch - c->anchorBase_.y;
    if (c->align_ != alNone || c->anchors_ == (akLeft | akTop) || (dw == 0 && dh == 0)) continue;
    auto follow = [](TAnchors a, unsigned low, unsigned high, int d, int& pos, int& size) {
      if ((a & low) && (a & high))
        size += d;
      else if (a & high)
        pos += d;
      else if (!(a & low))
        pos += d / 2;
    };
    int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
    follow(c->anchors_, akLeft, akRight, dw, l, w);
    follow(c->anchors_, akTop, akBottom, dh, t, h);
    c->SetBounds(l, t, w, h);
    c->anchorBase_ = {cw, ch};
  }
}

void TWinControl::AlignControls() {
  // Anchors go first, then each edge in turn cuts its strip from what remains, and alClient
  // controls take the rest. For a 300x200 client with a 30-high top control, a 20-high bottom one
  // and a 50-wide left one, the top gets (0,0,300,30), the bottom (0,180,300,200), the left
  // (0,30,50,180) and the client control (50,30,300,180). Only visible controls are placed.
  AnchorControls();
  TRect r = GetClientRect();
  auto place = [&](TAlign align) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->GetAlign() == align && c->GetVisible()) list.push_back(c);
    // Nearer the edge first: top ones by Top, bottom ones from the bottom up.
    std::stable_sort(list.begin(), list.end(), [align](TControl* a, TControl* b) {
      switch (align) {
        case alTop: return a->GetTop() < b->GetTop();
        case alBottom: return a->GetTop() + a->GetHeight() > b->GetTop() + b->GetHeight();
        case alLeft: return a->GetLeft() < b->GetLeft();
        case alRight: return a->GetLeft() + a->GetWidth() > b->GetLeft() + b->GetWidth();
        default: return false;
      }
    });
    for (TControl* c : list) {
      int w = c->GetWidth(), h = c->GetHeight();
      TRect b;
      switch (align) {
        case alTop: b = Bounds(r.Left, r.Top, r.Width(), h); r.Top += h; break;
        case alBottom: b = Bounds(r.Left, r.Bottom - h, r.Width(), h); r.Bottom -= h; break;
        case alLeft: b = Bounds(r.Left, r.Top, w, r.Height()); r.Left += w; break;
        case alRight: b = Bounds(r.Right - w, r.Top, w, r.Height()); r.Right -= w; break;
        default: b = r; break;
      }
      // SetBounds would ask this window to align again.
      TAlign keep = c->align_;
      c->align_ = alNone;
      c->SetBoundsRect(b);
      c->align_ = keep;
    }
  };
  // Top and bottom strips take the full width, so left and right controls only get the height
  // between them.
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) place(a);
}

// Handle and widget --------------------------------------------------------------------

TControlWidget* TWinControl::CreateWidget(const TCreateParams& params) {
  return new TControlWidget(this, GetParent() ? GetParent()->widget_ : nullptr);
}

void TWinControl::HandleNeeded() {
  // The parent is made first so the new widget has a parent widget. The parent's HandleNeeded also
  // creates its children's widgets, so the second check avoids making a second one. A paint
  // already pending is scheduled on the new widget.
  if (widget_) return;
  if (GetParent()) GetParent()->HandleNeeded();
  if (widget_) return;  // the parent made it with its children
  TCreateParams params;
  CreateParams(params);
  widget_ = CreateWidget(params);
  widget_->Sync();
  for (TControl* c : controls_)
    if (auto* child = dynamic_cast<TWinControl*>(c)) child->HandleNeeded();
  UpdateWidgetCursor(this);
  if (updatePending_) widget_->update();
}

HWND TWinControl::GetHandle() {
  // The HWND is the control itself. Asking for it forces the widget to exist.
  HandleNeeded();
  return this;
}

void TWinControl::DestroyHandle() {
  // Children go first. widget_ is cleared before the delete, so anything reached during the delete
  // sees no widget.
  if (!widget_) return;
  for (TControl* c : controls_)
    if (auto* child = dynamic_cast<TWinControl*>(c)) child->DestroyHandle();
  TControlWidget* w = widget_;
  widget_ = nullptr;
  // After the Qt application is gone its widgets must be left alone.
  if (QCoreApplication::instance()) delete w;
}

QWidget* TWinControl::Widget() const { return widget_; }

void TWinControl::SyncWidget() {
  if (widget_) widget_->Sync();
}

void TWinControl::VisibleChanging() {
  // A window being shown gets a widget only if its parent already has one. Hiding a window that
  // holds or contains the focus clears the focus.
  if (GetVisible() && GetParent() && GetParent()->HandleAllocated()) HandleNeeded();
  SyncWidget();
  if (!GetVisible() && gFocus && ContainsControl(gFocus)) SetFocusedControl(nullptr);
}

void TWinControl::ShowScrollBarNow(int bar, bool show) {
  // SB_BOTH touches both bars. When no bar's visibility changes, nothing happens. Otherwise the
  // client loses or gains 16 px, and ClientAreaChanged resizes the image and sends WM_SIZE.
  int w = GetClientWidth(), h = GetClientHeight();
  bool changed = false;
  for (int b : {SB_HORZ, SB_VERT}) {
    if (bar != b && bar != SB_BOTH) continue;
    if (ScrollBar(b).Visible == show) continue;
    ScrollBar(b).Visible = show;
    changed = true;
  }
  if (!changed) return;
  SyncWidget();
  ClientAreaChanged(w, h);
}

void TWinControl::ScrollBarChanged(int bar) {
  if (widget_) widget_->SyncScrollBar(bar);
}

// Focus -----------------------------------------------------------------------------------

bool TWinControl::CanFocus() const {
  // Every ancestor must be visible and enabled as well.
  for (const TControl* c = this; c; c = c->GetParent()) {
    if (!c->GetVisible() || !c->GetEnabled()) return false;
  }
  return true;
}

bool TWinControl::Focused() const { return gFocus == this; }

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  SetFocusedControl(this);
}

void SetFocusedControl(TWinControl* control) {
  // gFocus is set before any notice is sent, so handlers see the new focus. The old window gets
  // WM_KILLFOCUS only if OnExit has not freed it. If a handler moved the focus meanwhile, its own
  // nested call has already done the entering. The form hears of the change first, and then the Qt
  // widget takes keyboard focus if it lacks it.
  if (control == gFocus) return;
  TWinControl* old = gFocus;
  gFocus = control;
  if (old) {
    old->Perform(CM_EXIT);
    if (old->OnExit) old->OnExit(old);
    if (IsWindow(old)) old->Perform(WM_KILLFOCUS, WPARAM(control), 0);
  }
  if (gFocus != control) return;  // a handler moved the focus elsewhere
  if (control) {
    if (TCustomForm* form = GetParentForm(control)) form->FocusChanged(control);
    control->Perform(CM_ENTER);
    if (control->OnEnter) control->OnEnter(control);
    control->Perform(WM_SETFOCUS, WPARAM(old), 0);
    if (control->widget_ && !control->widget_->hasFocus()) control->widget_->setFocus(Qt::OtherFocusReason);
  }
}

// Painting ----------------------------------------------------------------------------------

TPixelSurface TWinControl::DrawingSurface() { return TPixelSurface::OfImage(image_); }

void TWinControl::SurfaceChanged() {
  // While presenting_ is set, no repaint of the widget is requested.
  if (widget_ && !presenting_) widget_->update();
}

void TWinControl::Invalidate() { InvalidateRect(nullptr, !(ControlStyle & csOpaque)); }

void TWinControl::InvalidateRect(const TRect* rect, bool erase) {
  // The area is clipped to the client, and an area wholly outside it is ignored. Pending areas
  // merge into one bounding rectangle: invalidating (0,0,10,10) and then (20,20,30,30) leaves
  // (0,0,30,30). The erase request stays set until the next paint.
  TRect client = GetClientRect();
  TRect area;
  if (!IntersectRect(area, rect ? *rect : client, client)) return;
  if (updatePending_)
    UnionRect(updateRect_, updateRect_, area);
  else
    updateRect_ = area;
  updatePending_ = true;
  eraseNeeded_ = eraseNeeded_ || erase;
  if (widget_ && !presenting_) widget_->update();
}

void TWinControl::Update() {
  if (updatePending_) Perform(WM_PAINT);
}

void TWinControl::UpdateAll() {
  TWinControl::Update();  // the paint, whatever a descendant calls Update
  // The list is copied because painting may add or remove children. Children that are no longer
  // windows are skipped.
  std::vector<TControl*> children = controls_;
  for (TControl* c : children)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && IsWindow(w)) w->UpdateAll();
}

// WM_PAINT: takes the update region (the whole client when none is
// pending), erases it when asked, paints the window, then its
// non-windowed children.
void TWinControl::PaintMessage() {
  // The pending state is cleared before painting, so invalidations made during painting wait for
  // the next paint instead of being lost. Without an image (zero size) nothing is drawn.
  TRect area = updatePending_ ? updateRect_ : GetClientRect();
  bool erase = updatePending_ && eraseNeeded_;
  updatePending_ = false;
  eraseNeeded_ = false;
  updateRect_ = {};
  if (image_.isNull()) return;
  paintRect_ = area;
  if (erase) Perform(WM_ERASEBKGND);
  PaintWindow();
  PaintControls();
  SurfaceChanged();
}

void TWinControl::EraseBackground() {
  // Writes the colour straight into the image rows over paintRect_, clipped to the client.
  // Indexing rows as QRgb relies on the RGB32 format set by ResizeClientImage.
  TPixelSurface s = DrawingSurface();
  if (!s.Valid()) return;
  QImage& img = image_;
  QRgb c = ToQColor(GetColor()).rgb();
  TRect r;
  if (!IntersectRect(r, paintRect_, GetClientRect())) return;
  for (int y = r.Top; y < r.Bottom; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = r.Left; x < r.Right; ++x) row[x] = c;
  }
}

void TWinControl::PaintControls() {
  // Only non-windowed children are drawn, in list order, so later ones overdraw earlier ones. Each
  // gets the part of its bounds that meets the paint area, in this window's client coordinates.
  std::vector<TControl*> children = controls_;
  for (TControl* c : children) {
    auto* g = dynamic_cast<TGraphicControl*>(c);
    if (!g || !(g->GetVisible() || g->IsDesigning())) continue;
    TRect overlap;
    if (IntersectRect(overlap, g->GetBoundsRect(), paintRect_)) g->RunPaint(overlap);
  }
}

// Messages --------------------------------------------------------------------------------

bool TWinControl::ForwardMouseToChild(TMessage& m) {
  TWMMouse mouse(m);
  // With a capture, the message goes on only if the capturing control is a graphic child of this
  // window. Any other capture leaves it to this window. Controls without csDoubleClicks get a
  // plain press instead of a double click. Coordinates are made the child's own: a child at (10,5)
  // sees the point (15,8) as (5,3).
  TControl* capture = GetCaptureControl();
  TControl* target = nullptr;
  if (capture) {
    if (capture->GetParent() == this && !IsWindowed(capture)) target = capture;
  } else {
    target = ControlAtPos({mouse.XPos, mouse.YPos});
  }
  if (!target) return false;
  uint32_t msg = m.Msg;
  if (!(target->ControlStyle & csDoubleClicks)) {
    if (msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
    if (msg == WM_RBUTTONDBLCLK) msg = WM_RBUTTONDOWN;
    if (msg == WM_MBUTTONDBLCLK) msg = WM_MBUTTONDOWN;
  }
  if (m.Msg == WM_MOUSEMOVE) SetMouseControl(target);
  m.Result = target->Perform(msg, m.WParam, MakeLParam(mouse.XPos - target->GetLeft(), mouse.YPos - target->GetTop()));
  return true;
}

void TWinControl::WndProc(TMessage& m) {
  // The wheel is left out, so it is never hit-tested down to graphic children.
  bool mouse = m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST && m.Msg != WM_MOUSEWHEEL;
  if (mouse) {
    // A press ends the hint, as it would hide under the pointer's work.
    if ((m.Msg == WM_LBUTTONDOWN || m.Msg == WM_RBUTTONDOWN || m.Msg == WM_MBUTTONDOWN) && Application)
      Application->CancelHint();
    if (ForwardMouseToChild(m)) return;
    // The pointer is over no child, and no other control holds the capture, so this window becomes
    // the mouse control.
    if (m.Msg == WM_MOUSEMOVE && (!GetCaptureControl() || GetCaptureControl() == this)) SetMouseControl(this);
  }
  TControl::WndProc(m);
}

void TWinControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    // Children are aligned before Resize, so a resize handler sees them in place.
    case WM_SIZE:
      AlignControls();
      Resize();
      break;
    case WM_PAINT: PaintMessage(); break;
    case CM_DIALOGKEY: {
      // Dialog keys are offered to the controls inside (a cancel button
      // answers Escape) until one takes it.
      std::vector<TControl*> children = controls_;
      for (TControl* c : children) {
        // The first child that answers nonzero takes the key and stops the search.
        if (c->Perform(CM_DIALOGKEY, m.WParam, m.LParam) != 0) {
          m.Result = 1;
          return;
        }
      }
      TControl::Dispatch(m);
      break;
    }
    case WM_ERASEBKGND:
      EraseBackground();
      // A nonzero result marks the background as erased.
      m.Result = 1;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // A handler sets the key to 0 to consume it. Only a key left unconsumed reaches
      // DefaultHandler.
      if (!DoKeyDown(m)) DefaultHandler(m);
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      if (!DoKeyPress(m)) DefaultHandler(m);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (!DoKeyUp(m)) DefaultHandler(m);
      break;
    default: TControl::Dispatch(m);
  }
}

void TWinControl::DefaultHandler(TMessage& m) {
  switch (m.Msg) {
    case WM_NCHITTEST: {
      // Checks in order: the client gives HTCLIENT and a point outside the outer rectangle gives
      // HTNOWHERE. Then come the bar strips: right of the client columns within its rows, or below
      // the client within its columns. For a 100x100 window with a 3 px frame and only the
      // vertical bar shown, outer x 81 to 96 with y 3 to 96 is HTVSCROLL. The top strip is a
      // caption for a top-level window and a border for a child.
      TWMNCHitTest hit(m);
      TPoint c = ScreenToClient({hit.XPos, hit.YPos});
      if (PtInRect(GetClientRect(), c)) {
        m.Result = HTCLIENT;
        return;
      }
      TRect f = FrameInsets();
      TPoint w{c.x + f.Left, c.y + f.Top};  // outer coordinates
      if (!PtInRect(Rect(0, 0, GetWidth(), GetHeight()), w)) {
        m.Result = HTNOWHERE;
        return;
      }
      int cw = GetClientWidth(), ch = GetClientHeight();
      if (vbar_.Visible && w.x >= f.Left + cw && w.y >= f.Top && w.y < f.Top + ch)
        m.Result = HTVSCROLL;
      else if (hbar_.Visible && w.y >= f.Top + ch && w.x >= f.Left && w.x < f.Left + cw)
        m.Result = HTHSCROLL;
      else if (w.y < f.Top && w.y >= f.Left)
        m.Result = GetParent() ? HTBORDER : HTCAPTION;
      else
        m.Result = HTBORDER;
      return;
    }
    // System commands run the size-and-move loop. WM_CLOSE stops here with no further handling.
    case WM_SYSCOMMAND: SizeMoveLoop(m.WParam); return;
    case WM_CLOSE: return;
    default: TControl::DefaultHandler(m);
  }
}

void TWinControl::KeyboardMessage(TMessage& m) {
  // Tab, Enter, Escape and Page Up through the arrow keys go to the form as dialog keys, unless
  // the control asks to keep them through CM_WANTSPECIALKEY. If the form takes one, the control
  // never receives it.
  if (m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN) {
    int vk = int(m.WParam);
    bool special = vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE || (vk >= VK_PRIOR && vk <= VK_DOWN);
    if (special && Perform(CM_WANTSPECIALKEY, m.WParam, m.LParam) == 0) {
      TCustomForm* form = GetParentForm(this);
      if (form && form->Perform(CM_DIALOGKEY, m.WParam, m.LParam) != 0) return;
    }
  }
  m.Result = Perform(m.Msg, m.WParam, m.LParam);
}

bool TWinControl::DoKeyDown(TMessage& m) {
  // A form with KeyPreview sees the key first and can consume it. Handlers may change the key, and
  // the change is written back into WParam. A returned true (key now 0) tells Dispatch to skip
  // DefaultHandler. With csNoStdEvents the key goes through unchanged.
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview && form->DoKeyDown(m)) return true;
  Word key = Word(m.WParam);
  if (!(ControlStyle & csNoStdEvents)) {
    KeyDown(key, KeyDataToShiftState(m.LParam));
    m.WParam = key;
  }
  return key == 0;
}

bool TWinControl::DoKeyPress(TMessage& m) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview && form->DoKeyPress(m)) return true;
  char16_t key = char16_t(m.WParam);
  if (!(ControlStyle & csNoStdEvents)) {
    KeyPress(key);
    m.WParam = key;
  }
  return key == 0;
}

bool TWinControl::DoKeyUp(TMessage& m) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview && form->DoKeyUp(m)) return true;
  Word key = Word(m.WParam);
  if (!(ControlStyle & csNoStdEvents)) {
    KeyUp(key, KeyDataToShiftState(m.LParam));
    m.WParam = key;
  }
  return key == 0;
}

void TWinControl::KeyDown(Word& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(Word& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char16_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

// Mouse input from the devices -----------------------------------------------------------

void MouseInput(TWinControl* window, uint32_t msg, WPARAM keys, TPoint client) {
  // The size-and-move loop gets first claim on the event. If another window holds the capture, the
  // point is moved through screen coordinates into that window's client coordinates and delivered
  // there. The device scope stays in effect while Perform runs.
  if (!IsWindow(window) || SizeMoveTakesMouse(window, msg, keys, client)) return;
  TWinControl* target = window;
  TPoint p = client;
  if (TControl* capture = GetCaptureControl()) {
    TWinControl* owner = IsWindowed(capture) ? static_cast<TWinControl*>(capture) : capture->GetParent();
    if (owner && owner != window) {
      p = owner->ScreenToClient(window->ClientToScreen(client));
      target = owner;
    }
  }
  TDeviceMouseScope scope(window, keys, client);
  target->Perform(msg, keys, MakeLParam(p.x, p.y));
}

// TCustomControl ----------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(new TCanvas(new TControlTarget(this))) {}

TCustomControl::~TCustomControl() { delete canvas_; }

void TCustomControl::PaintWindow() {
  // Paint is clipped to PaintRect. The clip is removed again even when Paint throws, so later
  // drawing on this canvas is not clipped.
  TRect r = PaintRect();
  QRegion clip(r.Left, r.Top, r.Width(), r.Height());
  canvas_->SelectClipRegion(&clip);
  try {
    Paint();
  } catch (...) {
    canvas_->SelectClipRegion(nullptr);
    throw;
  }
  canvas_->SelectClipRegion(nullptr);
}

// TGraphicControl ---------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner), canvas_(new TCanvas(new TControlTarget(this))) {}

TGraphicControl::~TGraphicControl() { delete canvas_; }

TCanvas* TGraphicControl::GetCanvas() {
  // The canvas is prepared again only when the control has moved, resized or changed parent since
  // the last preparation.
  if (!(preparedBounds_ == GetBoundsRect()) || preparedParent_ != GetParent()) {
    PrepareControlCanvas(canvas_, this);
    preparedBounds_ = GetBoundsRect();
    preparedParent_ = GetParent();
  }
  return canvas_;
}

TPixelSurface TGraphicControl::DrawingSurface() {
  // A graphic control draws into its parent's image. With no parent the surface is empty.
  return GetParent() ? GetParent()->DrawingSurface() : TPixelSurface();
}

void TGraphicControl::SurfaceChanged() {
  if (GetParent()) GetParent()->SurfaceChanged();
}

void TGraphicControl::RunPaint(const TRect& parentArea) {
  // parentArea is in the parent's client coordinates and is shifted into the control's own. For a
  // control at (10,5), (12,8,40,30) becomes (2,3,30,25). Restore prepares the canvas again on the
  // way out, also when Paint throws, which removes the narrowed clip.
  TCanvas* canvas = GetCanvas();
  TRect local = parentArea;
  OffsetRect(local, -GetLeft(), -GetTop());
  canvas->IntersectClipRect(local);
  struct Restore {
    TGraphicControl* self;
    ~Restore() { PrepareControlCanvas(self->canvas_, self); }
  } restore{this};
  Paint();
}

// TControlCanvas ----------------------------------------------------------------------------

TControlCanvas::TControlCanvas() : TCanvas(new TControlTarget(nullptr)) {}

void TControlCanvas::SetControl(TControl* control) {
  // A null control leaves the canvas with an empty surface and unprepared.
  control_ = control;
  static_cast<TControlTarget*>(Target())->control = control;
  if (control) PrepareControlCanvas(this, control);
}

bool UpdatePendingWindows() {
  // The set is copied because painting may create or free windows. Each window is checked again
  // with IsWindow in case an earlier paint freed it. The result tells whether any window was
  // painted.
  std::vector<TWinControl*> windows(gWindows.begin(), gWindows.end());
  bool any = false;
  for (TWinControl* w : windows) {
    if (!IsWindow(w) || !w->UpdatePending()) continue;
    any = true;
    if (Application)
      Application->Guarded(w, [w] { w->TWinControl::Update(); });
    else
      w->TWinControl::Update();
  }
  return any;
}
