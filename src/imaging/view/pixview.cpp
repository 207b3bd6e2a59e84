// The view's life, its picture, its alpha channel and its keys.
#include "imaging/view/pixview.h"

#include <algorithm>
#include <cstring>

#include "imaging/core/iebitmap.h"
#include "imaging/core/iebitmapcopy.h"
#include "imaging/core/iedrawdib.h"
#include "imaging/core/iemask.h"
#include "imaging/core/ievalues.h"
#include "imaging/io/pixio.h"
#include "imaging/view/transition.h"
#include "imaging/proc/pixproc.h"
#include "platform/graphics/fonts.h"
#include "platform/controls/forms.h"
#include "platform/controls/timers.h"

namespace {

const char* const kCursorNames[18] = {"ZOOMMENO", "ZOOMPIU", "CROCE",  "GOMMA",  "MANO",    "PENNA",
                                      "CROCE1",   "CROCE3",  "MOVE2",  "MOVEY",  "MOVE1",   "MOVEX",
                                      "MOVE",     "CROCE3+", "CROCE3-", "CROCE2", "CROCE2+", "CROCE2-"};

// The cursor pictures are the application's resources; a name the program
// did not register leaves its table slot as it was.
void RegisterViewCursors() {
  if (!Screen) return;
  // Slot n of the name table becomes screen cursor id 1778 + n, so the 18 names cover ids 1778 to
  // 1795, and kIEDefaultViewCursor (1785) is the eighth name.
  for (int n = 0; n < 18; ++n)
    if (HCURSOR cursor = LoadCursor(HInstance, kCursorNames[n])) Screen->SetCursors(1778 + n, cursor);
}

}  // namespace

// Both axes get the same pixels-per-inch value. The constructor passes these globals to SetDPI,
// and AutoZoomEdges reads the edge sizes.
void ReadScreenMetrics() {
  gSystemDPIX = ScreenPixelsPerInch();
  gSystemDPIY = ScreenPixelsPerInch();
  gEdgeX = GetSystemMetrics(SM_CXEDGE);
  gEdgeY = GetSystemMetrics(SM_CYEDGE);
}

// The bitmap is created in the initialiser list because later steps read it: the selection mask is
// sized from it, and SetBounds may resize and clear it.
TPixView::TPixView(TComponent* Owner) : TIEView(Owner), bitmap_(new TBitmap()) {
  bitmap_->SetPixelFormat(pf24bit);
  HorzScrollBarParams = new TIEScrollBarParams();
  VertScrollBarParams = new TIEScrollBarParams();
  WheelParams = new TIEMouseWheelParams();
  SelectionMask = new TIEMask();
  RegisterViewCursors();
  // The draw-DIB handle opened here is the one PaletteChanged realises, and it is closed only in
  // the destructor.
  drawDib_ = IEDrawDibOpen();
  // The base class setter is used because cursor_ already holds the default cursor, so only the
  // control needs to be told.
  TControl::SetCursor(cursor_);
  SetDPI(gSystemDPIX, gSystemDPIY);

  transition_ = new TIETransitionEffects(this);
  timer_ = new TTimer(this);
  // The timer starts disabled. Once enabled, it calls TimerEvent, and so AniPolyFunc, every 210
  // ms.
  timer_->SetEnabled(false);
  timer_->SetInterval(210);
  timer_->OnTimer = [this](TObject* sender) { TimerEvent(sender); };
  // The first polygon made becomes polys_.front(), the one SelectionPolygon returns. At run time
  // it starts hidden; at design time it stays visible.
  TIEAnimPoly* selection = AnimPolygonNew(clBlack, clWhite, true, true);
  if (!IsDesigning()) {
    // Only a running view gets a back buffer; at design time backBuffer_ stays null.
    backBuffer_ = new TBitmap();
    backBuffer_->SetPixelFormat(pf24bit);
    selection->Visible = false;
  }
  // The mask has one bit per picture pixel. Update reallocates it whenever the picture's size
  // changes.
  SelectionMask->AllocateBits(bitmap_->GetWidth(), bitmap_->GetHeight(), 1);
  // The control starts at 105 x 105. While loading or designing, SetBounds also resizes the bitmap
  // to that size and clears it.
  SetBounds(GetLeft(), GetTop(), 105, 105);
}

TPixView::~TPixView() {
  delete transition_;
  transition_ = nullptr;
  // The I/O and processing components go first, while the bitmap they work
  // on still exists.
  if (TPixIO* io = pixIO_) {
    // The member is nulled before Free, so if freeing leads back into Notification it finds
    // nothing to clear.
    pixIO_ = nullptr;
    io->Free();
  }
  if (TPixProc* proc = pixProc_) {
    pixProc_ = nullptr;
    proc->Free();
  }
  delete bitmap_;
  delete backBuffer_;
  // Frees every animated polygon, the constructor's selection polygon among them.
  for (TIEAnimPoly* p : polys_) delete p;
  polys_.clear();
  delete HorzScrollBarParams;
  delete VertScrollBarParams;
  delete WheelParams;
  delete SelectionMask;
  delete alpha_;
  IEDrawDibClose(drawDib_);
}

// Picture ------------------------------------------------------------------------------------

void TPixView::Assign(TPersistent* Source) {
  if (Source == nullptr) {
    // Clearing is a change of picture too: a data-aware view must hear of it.
    Clear();
    ImageChange();
    return;
  }
  if (auto* view = dynamic_cast<TPixView*>(Source)) {
    IECopyBitmap(view->GetFBitmap(), bitmap_);
    // The old alpha is dropped first, so a source without alpha leaves none. With alpha,
    // GetAlphaChannel makes a mask sized to the copied bitmap, and that mask then takes the
    // source's values.
    RemoveAlphaChannel();
    if (view->GetHasAlphaChannel()) GetAlphaChannel()->Assign(view->GetAlphaChannel());
    // Calls the base setter, not this class's SetBackGround, so the picture just copied is not
    // cleared at design time.
    TIEView::SetBackGround(view->GetBackground());
    SetDPI(view->GetDPIX(), view->GetDPIY());
  } else if (auto* bmp = dynamic_cast<TBitmap*>(Source)) {
    // Any other format takes the else branch. For example, an 8-bit 640 x 480 source: the format
    // is switched while the bitmap is 1 x 1, the bitmap is then sized to 640 x 480, and the source
    // is drawn into it.
    if (bmp->GetPixelFormat() == pf24bit || bmp->GetPixelFormat() == pf1bit) {
      IECopyBitmap(bmp, bitmap_);
    } else {
      bitmap_->SetSize(1, 1);
      bitmap_->SetPixelFormat(pf24bit);
      bitmap_->SetSize(bmp->GetWidth(), bmp->GetHeight());
      bitmap_->GetCanvas()->Draw(0, 0, bmp);
    }
  } else {
    // Any other source type leaves the view untouched and fires no change event.
    return;
  }
  // The alpha channel is kept here. Update refills it with 255 at the new size only if the
  // picture's size changed, and it also drops any selection in that case.
  Update();
  ImageChange();
}

void TPixView::Clear() {
  // Keeps the bitmap's size and format, paints every pixel in the background colour, and removes
  // the alpha channel.
  TCanvas* canvas = bitmap_->GetCanvas();
  canvas->Brush->Style = bsSolid;
  canvas->Brush->Color = GetBackground();
  canvas->FillRect(Rect(0, 0, bitmap_->GetWidth(), bitmap_->GetHeight()));
  RemoveAlphaChannel();
  Update();
}

void TPixView::Blank() {
  // The transition is stopped before the bitmap shrinks to 1 x 1. Afterwards GetIsEmpty returns
  // true.
  if (transition_->Running()) transition_->Stop();
  bitmap_->SetSize(1, 1);
  Clear();
}

// Both sides must be under 2: a 1 x 1 picture is empty, while a 1 x 5 one is not.
bool TPixView::GetIsEmpty() const { return bitmap_->GetWidth() < 2 && bitmap_->GetHeight() < 2; }

void TPixView::SetBackGround(TColor Color) {
  TIEView::SetBackGround(Color);
  // Only at design time is the picture refilled with the new colour; at run time its pixels stay
  // as they are.
  if (IsDesigning()) Clear();
  Update();
  ImageChange();
}

void TPixView::ImageChange() {
  // Listeners registered with the base class hear of the change before the OnImageChange handler
  // does.
  CallBitmapChangeEvents();
  if (OnImageChange) OnImageChange(this);
}

void TPixView::SetBounds(int Left, int Top, int Width, int Height) {
  // A resize ends a running transition at once.
  if (transition_ && transition_->Running() && (Width != GetWidth() || Height != GetHeight())) transition_->Stop();
  TIEView::SetBounds(Left, Top, Width, Height);
  // While reading, loading or designing, the picture follows the control's size, with negative
  // sizes taken as 0. At run time the picture keeps its own size.
  if (ComponentState & (csReading | csLoading | csDesigning)) {
    bitmap_->SetSize(std::max(Width, 0), std::max(Height, 0));
    Clear();
  }
}

// Alpha channel --------------------------------------------------------------------------------

TIEMask* TPixView::GetAlphaChannel() {
  // The channel is made lazily at the picture's size, 8 bits per pixel, all 255. Asking for it
  // therefore yields a fully opaque channel and makes GetHasAlphaChannel true.
  if (!alpha_) {
    alpha_ = new TIEMask();
    alpha_->AllocateBits(bitmap_->GetWidth(), bitmap_->GetHeight(), 8);
    alpha_->Fill(255);
  }
  return alpha_;
}

void TPixView::SetAlphaChannel(TIEMask* Mask) {
  // Passing the current mask again must not delete it. Otherwise the view takes ownership of Mask
  // and frees the previous one.
  if (Mask == alpha_) return;
  delete alpha_;
  alpha_ = Mask;
}

void TPixView::RemoveAlphaChannel() {
  delete alpha_;
  alpha_ = nullptr;
}

void TPixView::SetEnableAlphaChannel(bool b) {
  // Only the flag changes; the alpha data is kept and the view is repainted.
  enableAlpha_ = b;
  Update();
}

// A picture that is not 24-bit is converted first, so the colour lands
// as given rather than being written into rows of another layout.
void TPixView::SetAlphaRangePixelsColor(int Min, int Max, TRGB Color) {
  if (!alpha_) return;
  if (bitmap_->GetPixelFormat() != pf24bit) bitmap_->SetPixelFormat(pf24bit);
  // Only the area covered by both picture and alpha is walked. A 100 x 80 picture with a 90 x 90
  // alpha has at most 90 x 80 pixels recoloured. Min and Max are inclusive, so 0..0 recolours only
  // fully transparent pixels.
  const int32_t w = std::min(bitmap_->GetWidth(), alpha_->Width), h = std::min(bitmap_->GetHeight(), alpha_->Height);
  for (int32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<TRGB*>(bitmap_->ScanLine(y));
    const uint8_t* a = alpha_->GetScanLine(y);
    for (int32_t x = 0; x < w; ++x)
      if (a[x] >= Min && a[x] <= Max) row[x] = Color;
  }
  Update();
}

void TPixView::CopyToBitmapWithAlpha(TBitmap* Bitmap, int x, int y) {
  Bitmap->SetPixelFormat(pf24bit);
  // Without an alpha channel the target is only switched to 24 bits, and nothing is drawn.
  if (!alpha_) return;
  TIEBitmap picture;
  picture.Assign(bitmap_);
  picture.GetAlphaChannel()->CopyFromTIEMask(alpha_);
  const int w = bitmap_->GetWidth(), h = bitmap_->GetHeight();
  // Source and destination rectangles are both w x h, so there is no scaling.
  picture.RenderToTBitmap(Bitmap, nullptr, nullptr, x, y, w, h, 0, 0, w, h, true, false);
}

// Paint lock ------------------------------------------------------------------------------------

int TPixView::UnLockPaint() {
  // An unlock at a count of 0 does nothing. Only the call that brings the count from 1 to 0 runs
  // Update. The return value is the count left.
  if (paintLock_ > 0) {
    --paintLock_;
    if (paintLock_ == 0) Update();
  }
  return paintLock_;
}

int TPixView::NPUnLockPaint() {
  // The same countdown, but without the Update. SetZoom uses it between its own Update and Paint
  // calls.
  if (paintLock_ > 0) --paintLock_;
  return paintLock_;
}

// Keys and cursors ---------------------------------------------------------------------------------

void TPixView::SetCursor(TCursor c) {
  cursor_ = c;
  TControl::SetCursor(c);
}

void TPixView::SaveCursor(TCursor c) {
  if (!Screen) return;
  // Only one value is saved. A second SaveCursor before RestoreCursor overwrites it with the
  // cursor the first call set.
  savedCursor_ = Screen->GetCursor();
  Screen->SetCursor(c);
}

void TPixView::RestoreCursor() {
  if (Screen) Screen->SetCursor(savedCursor_);
}

bool TPixView::PaletteChanged(bool Foreground) {
  (void)Foreground;
  // Foreground is ignored. With a main form canvas, the view repaints only when realising the
  // palette reports changed entries (a result above 0). Without one, it always repaints.
  TCustomForm* main = Application ? Application->MainForm : nullptr;
  if (main && main->GetCanvas()) {
    if (IEDrawDibRealize(drawDib_, main->GetCanvas()->GetHandle(), true) > 0) Invalidate();
  } else {
    Invalidate();
  }
  return true;
}

void TPixView::KeyDown(Word& key, TShiftState shift) {
  TIEView::KeyDown(key, shift);
  // With Shift down, cursor 1785 becomes 1791 and 1793 becomes 1794. KeyUp without Shift swaps
  // them back, so the pair follows the Shift key.
  if (!(shift & ssShift)) return;
  if (TControl::GetCursor() == 1785) SetCursor(1791);
  if (TControl::GetCursor() == 1793) SetCursor(1794);
}

void TPixView::KeyUp(Word& key, TShiftState shift) {
  TIEView::KeyUp(key, shift);
  if (shift & ssShift) return;
  if (TControl::GetCursor() == 1791) SetCursor(1785);
  if (TControl::GetCursor() == 1794) SetCursor(1793);
}

// The I/O component ------------------------------------------------------------------------

TPixIO* TPixView::GetPixIO() {
  // The progress handler is copied when the component is created. Later changes reach it through
  // SetOnProgress.
  if (!pixIO_) {
    pixIO_ = new TPixIO(this);
    pixIO_->SetAttachedPix(this);
    pixIO_->OnProgress = onProgress_;
  }
  return pixIO_;
}

TPixProc* TPixView::GetPixProc() {
  if (!pixProc_) {
    pixProc_ = new TPixProc(this);
    pixProc_->SetAttachedPix(this);
    pixProc_->OnProgress = onProgress_;
  }
  return pixProc_;
}

void TPixView::SetOnProgress(TIEProgressEvent handler) {
  // The handler is moved into the member, then copied into each component that already exists, so
  // all of them report through the same handler.
  onProgress_ = std::move(handler);
  if (pixIO_) pixIO_->OnProgress = onProgress_;
  if (pixProc_) pixProc_->OnProgress = onProgress_;
}

void TPixView::Notification(TComponent* component, TOperation operation) {
  TIEView::Notification(component, operation);
  // Only removals matter. Clearing the member stops the destructor from freeing a component that
  // was freed elsewhere.
  if (operation != opRemove || component == nullptr) return;
  if (component == pixIO_) pixIO_ = nullptr;
  if (component == pixProc_) pixProc_ = nullptr;
}

void TPixView::ViewChange(int Change) {
  // The geometry code sends 0 when the scroll position moves and 1 when the zoom changes.
  if (OnViewChange) OnViewChange(this, Change);
}
