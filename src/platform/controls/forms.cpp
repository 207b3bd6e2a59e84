// TCustomForm: showing, activation, modal runs, closing and destruction.
#include "platform/controls/forms.h"

#include <functional>

#include "platform/controls/controlwidget.h"
#include "platform/controls/dialogs.h"
#include "platform/graphics/fonts.h"

// The form starts hidden at 320 by 240, gets a canvas bound to itself, and joins the screen's form
// list from the constructor on. As a result, FormCount already includes a form whose derived
// constructor is still running.
TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  visible_ = false;
  // A form that its resource gives no size opens at the default size.
  SetBounds(0, 0, 320, 240);
  auto* canvas = new TControlCanvas;
  canvas->SetControl(this);
  canvas_ = canvas;
  Screen->forms_.push_back(this);
}

// The form is taken out of the screen's form list and activation order, and the active-form slot
// is cleared if it points here. This keeps the screen from holding a pointer to a freed form.
TCustomForm::~TCustomForm() {
  auto drop = [this](std::vector<TCustomForm*>& list) { list.erase(std::remove(list.begin(), list.end(), this), list.end()); };
  drop(Screen->forms_);
  drop(Screen->activation_);
  if (Screen->activeForm_ == this) Screen->activeForm_ = nullptr;
  if (Application) Application->FormDestroyed(this);
  // The canvas goes before the client image it draws on.
  delete canvas_;
  canvas_ = nullptr;
}

// The new handler wraps whatever OnKeyDown held before. Calling this twice nests the handlers, and
// only the outer one acts on Escape.
void CloseOnEscape(TCustomForm* form, std::function<void()> action) {
  form->KeyPreview = true;
  TKeyEvent previous = form->OnKeyDown;
  form->OnKeyDown = [form, action, previous](TObject* sender, Word& key, TShiftState shift) {
    if (key == VK_ESCAPE && shift == 0) {
      // Zeroing the key, which is passed by reference, consumes it before the form's controls see
      // it.
      key = 0;
      if (action)
        action();
      else
        form->Close();
      return;
    }
    if (previous) previous(sender, key, shift);
  };
}

// MakeForm, CreateForm, Show and ShowModal may all reach this method. The created_ flag makes
// OnCreate fire exactly once.
void TCustomForm::AfterConstruction() {
  if (created_) return;
  created_ = true;
  if (OnCreate) OnCreate(this);
}

void TCustomForm::BeforeDestruction() {
  // The flag is read before the base call, which may set csDestroying. OnDestroy therefore fires
  // only on the first call.
  bool first = !(ComponentState & csDestroying);
  TWinControl::BeforeDestruction();
  if (first && OnDestroy) OnDestroy(this);
}

void TCustomForm::Show() {
  AfterConstruction();
  SetVisible(true);
}

void TCustomForm::Hide() { SetVisible(false); }

// Showing positions the form before the widget syncs, so it appears already centred, and then
// activates it. Hiding drops focus only when the focused control lies inside this form.
void TCustomForm::VisibleChanging() {
  if (GetVisible()) {
    ApplyPosition();
    if (OnShow) OnShow(this);
    HandleNeeded();
    SyncWidget();
    Activate();
    return;
  }
  if (OnHide) OnHide(this);
  SyncWidget();
  TWinControl* focus = GetFocusedControl();
  if (focus && ContainsControl(focus)) SetFocusedControl(nullptr);
  if (Active()) {
    Deactivate();
    // The window manager activates the window that was active before.
    auto& order = Screen->activation_;
    // The walk runs newest to oldest. Example: with order [A, B, C], hiding C activates B, or A if
    // B is hidden.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      if (*it != this && (*it)->GetVisible()) {
        (*it)->Activate();
        break;
      }
  }
}

void TCustomForm::ApplyPosition() {
  // Size is kept and only the origin moves. Example: a 320-wide form on a 1024-wide area gets Left
  // = (1024 - 320) / 2 = 352. A form wider than the area gets a negative offset.
  auto centre = [this](const TRect& area) {
    SetBounds(area.Left + (area.Width() - GetWidth()) / 2, area.Top + (area.Height() - GetHeight()) / 2, GetWidth(),
              GetHeight());
  };
  TRect screen = Rect(0, 0, ScreenWidth(), ScreenHeight());
  switch (Position) {
    case poScreenCenter:
    case poDesktopCenter: centre(screen); break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      // Without an Application, poMainFormCenter falls back to the owner. A missing reference, or
      // the form itself (a main form centring on itself), falls back to the screen.
      TCustomForm* ref = Position == poMainFormCenter && Application ? Application->MainForm
                                                                       : dynamic_cast<TCustomForm*>(GetOwner());
      centre(ref && ref != this ? ref->GetBoundsRect() : screen);
      break;
    }
    default: break;
  }
}

bool TCustomForm::Active() const { return Screen->activeForm_ == this; }

void TCustomForm::Activate() {
  if (Active()) return;
  // The old form's OnDeactivate runs before this form's OnActivate. The erase-then-push keeps one
  // entry per form, with the newest last.
  if (Screen->activeForm_) Screen->activeForm_->Deactivate();
  Screen->activeForm_ = this;
  auto& order = Screen->activation_;
  order.erase(std::remove(order.begin(), order.end(), this), order.end());
  order.push_back(this);
  // The remembered control gets focus back when it can take it; otherwise the form itself is
  // focused.
  if (activeControl_ && activeControl_->CanFocus())
    SetFocusedControl(activeControl_);
  else if (CanFocus())
    SetFocusedControl(this);
  Perform(CM_ACTIVATE);
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (!Active()) return;
  // The form keeps its place in the activation order, so a later hide can still fall back to it.
  Screen->activeForm_ = nullptr;
  Perform(CM_DEACTIVATE);
  if (OnDeactivate) OnDeactivate(this);
}

TModalResult TCustomForm::ShowModal() {
  // ModalResult is reset below, so an earlier run's answer cannot end this run at once.
  if (GetVisible() || !GetEnabled() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  AfterConstruction();
  ReleaseCapture();
  modal_ = true;
  ModalResult = mrNone;
  // The destructor runs on normal return and on exceptions from Show or RunModal. Exceptions from
  // Hide are caught because throwing out of a destructor during unwinding terminates the program.
  struct EndRun {
    TCustomForm* form;
    ~EndRun() {
      try {
        form->Hide();
      } catch (...) {
        if (Application) Application->HandleException(form);
      }
      form->modal_ = false;
      form->SyncWidget();
    }
  } end{this};
  Show();
  Dialogs().RunModal(this);
  // The return value is copied before end's destructor runs, so OnHide cannot change the result.
  return ModalResult;
}

// A nonzero ModalResult ends the loop only if CloseModal leaves it set. Termination of the
// application ends the run as a cancel.
void TCustomForm::RunModalLoop() {
  for (;;) {
    if (Application && Application->Terminated()) {
      ModalResult = mrCancel;
      return;
    }
    if (ModalResult != mrNone) {
      CloseModal();
      if (ModalResult != mrNone) return;
    }
    if (Application) Application->HandleMessage();
  }
}

void TCustomForm::CloseModal() {
  // A refused CloseQuery leaves caNone, which resets ModalResult and keeps the loop running.
  // caHide and caMinimize end the run, and hiding happens in ShowModal's cleanup.
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  if (action == caNone)
    ModalResult = mrNone;
  else if (action == caFree)
    Release();
}

void TCustomForm::Close() {
  // A modal form only signals here; its loop then asks CloseQuery and OnClose through CloseModal.
  if (modal_) {
    ModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // Any action other than caNone on the main form ends the application. For other forms,
  // caMinimize does nothing here.
  if (Application && Application->MainForm == this) {
    SetFocusedControl(nullptr);  // the focused control finishes its edit: a data grid posts it
    Application->Terminate();
    return;
  }
  if (action == caHide)
    Hide();
  else if (action == caFree)
    Release();
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Release() {
  // With no Application the form is not freed.
  if (Application) Application->QueueRelease(this);
}

void TCustomForm::SetBorderStyle(TBorderStyle style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  StyleChanged();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
  if (icons == borderIcons_) return;
  borderIcons_ = icons;
  SyncWidget();
}

// Example: bsDialog with the default icons keeps only biSystemMenu. bsSizeable with biSystemMenu,
// biMaximize and biHelp drops biHelp.
TBorderIcons TCustomForm::ShownBorderIcons() const {
  TBorderIcons icons = borderIcons_;
  switch (borderStyle_) {
    case bsNone: return 0;
    case bsDialog: icons &= biSystemMenu | biHelp; break;
    case bsToolWindow:
    case bsSizeToolWin: icons &= biSystemMenu; break;
    default: break;
  }
  if (!(icons & biSystemMenu)) return 0;
  if (borderStyle_ != bsDialog && (icons & (biMinimize | biMaximize))) icons &= ~TBorderIcons(biHelp);
  return icons;
}

void TCustomForm::SetFormStyle(TFormStyle style) {
  if (style == formStyle_) return;
  formStyle_ = style;
  SyncWidget();
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  // The control is stored even while the form is inactive; Activate applies it later.
  activeControl_ = control;
  if (Active() && control && control->CanFocus()) SetFocusedControl(control);
}

// Focus on the form itself records no control, so Activate later falls back to focusing the form.
void TCustomForm::FocusChanged(TWinControl* control) { activeControl_ = control == this ? nullptr : control; }

TRect TCustomForm::FrameInsets() const {
  int caption = GetSystemMetrics(SM_CYCAPTION);
  // Tool windows use a caption 4 pixels shorter. Example: with caption 20 and dialog frame 3,
  // bsToolWindow gives a top inset of 3 + 16 = 19.
  int small = caption - 4;
  int frame = GetSystemMetrics(SM_CXFRAME), dialog = GetSystemMetrics(SM_CXDLGFRAME);
  switch (borderStyle_) {
    case bsNone: return {0, 0, 0, 0};
    case bsSingle:
    case bsDialog: return {dialog, dialog + caption, dialog, dialog};
    case bsToolWindow: return {dialog, dialog + small, dialog, dialog};
    case bsSizeToolWin: return {frame, frame + small, frame, frame};
    default: return {frame, frame + caption, frame, frame};
  }
}

bool TCustomForm::SelectNext(TWinControl* current, bool forward) {
  std::vector<TWinControl*> stops;
  // The walk is depth first in Controls(i) order: a container comes before its children. Children
  // of an unfocusable container are still walked.
  std::function<void(TWinControl*)> walk = [&](TWinControl* w) {
    for (int i = 0; i < w->ControlCount(); ++i)
      if (auto* c = dynamic_cast<TWinControl*>(w->Controls(i))) {
        if (c->TabStop && c->CanFocus()) stops.push_back(c);
        walk(c);
      }
  };
  walk(this);
  if (stops.empty()) return false;
  int n = int(stops.size());
  int at = int(std::find(stops.begin(), stops.end(), current) - stops.begin());
  // An unknown current control jumps to the first stop (forward) or the last (backward). Adding n
  // - 1 steps backward with wrap. Example: n = 4, at = 0, backward gives 3.
  int next = at == n ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
  // A single stop that is already focused reports no move.
  if (stops[size_t(next)] == current) return false;
  SetFocusedControl(stops[size_t(next)]);
  return true;
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintWindow() {
  TRect r = PaintRect();
  QRegion clip(r.Left, r.Top, r.Width(), r.Height());
  canvas_->SelectClipRegion(&clip);
  struct Unclip {
    TCanvas* canvas;
    ~Unclip() { canvas->SelectClipRegion(nullptr); }
  } unclip{canvas_};
  Paint();
}

void TCustomForm::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_CLOSE: Close(); break;
    case CM_TEXTCHANGED:
      // A caption set while the window shows reaches its title bar.
      TWinControl::Dispatch(m);
      SyncWidget();
      break;
    case CM_DIALOGKEY:
      // Tab is consumed here even when no stop could take the focus.
      if (m.WParam == WPARAM(VK_TAB)) {
        bool back = (KeyDataToShiftState(m.LParam) & ssShift) != 0;
        m.Result = SelectNext(GetFocusedControl(), !back) ? 1 : 0;
        break;
      }
      TWinControl::Dispatch(m);
      break;
    default: TWinControl::Dispatch(m);
  }
}
