// The processing component: attachment, the region an operation works on
// and the frame every editing operation runs in.
#include "imaging/proc/pixproc.h"

#include <memory>

#include "imaging/core/iebitmapcopy.h"
#include "imaging/core/iemask.h"
#include "imaging/core/ieview.h"
#include "imaging/view/pixview.h"
#include "platform/controls/extctrls.h"
#include "platform/graphics/picture.h"

// An empty argument list returns the name unchanged, with no trailing blank. The first value
// follows a blank and every later value follows a comma.
std::string PixProcCaption(const std::string& name, std::initializer_list<int64_t> arguments) {
  std::string caption = name;
  const char* separator = " ";
  for (int64_t value : arguments) {
    caption += separator;
    caption += std::to_string(value);
    separator = ",";
  }
  return caption;
}

TPixProc::TPixProc(TComponent* owner) : TComponent(owner), previewFont_(std::make_unique<TFont>()) {}

// The listener is removed while attachedPix_ is still set. The free notification is dropped next,
// so the owner cannot call back into a component being destroyed.
TPixProc::~TPixProc() {
  RemoveListener();
  ReleaseBitmapOwner();
  ClearAllUndo();
  ClearAllRedo();
}

// Attachment ------------------------------------------------------------------------------

void TPixProc::RemoveListener() {
  // The handle is reset to -1 even when no view is attached.
  if (attachedPix_) attachedPix_->RemoveBitmapChangeEvent(bitmapChangeHandle_);
  bitmapChangeHandle_ = -1;
}

// An unchanged owner returns early, so its free notification is not dropped and re-added. A
// different owner replaces the previous one.
void TPixProc::HoldBitmapOwner(TComponent* owner) {
  if (owner == bitmapOwner_) return;
  ReleaseBitmapOwner();
  bitmapOwner_ = owner;
  if (owner) owner->FreeNotification(this);
}

void TPixProc::ReleaseBitmapOwner() {
  if (bitmapOwner_) bitmapOwner_->RemoveFreeNotification(this);
  bitmapOwner_ = nullptr;
}

// The previous view's listener goes first. With nil, bitmap_ and bitmapOwner_ stay, and only the
// owner's removal clears the working bitmap.
void TPixProc::SetAttachedPix(TIEView* view) {
  RemoveListener();
  attachedPix_ = view;
  if (!view) return;
  bitmap_ = view->GetFBitmap();
  HoldBitmapOwner(view);
  attachedTImage_ = nullptr;
  bitmapChangeHandle_ = view->RegisterBitmapChangeEvent(
      [this](TObject* sender, bool destroying) { OnBitmapChange(sender, destroying); });
}

// Nil touches nothing but attachedTImage_.
void TPixProc::SetTImage(TImage* image) {
  if (!image) {
    attachedTImage_ = nullptr;
    return;
  }
  RemoveListener();
  attachedPix_ = nullptr;
  bitmap_ = image->GetPicture()->GetBitmap();
  HoldBitmapOwner(image);
  attachedTImage_ = image;
}

void TPixProc::SetAttachedBitmap(TBitmap* bitmap) {
  // Nil is ignored while a view or TImage supplies the bitmap.
  if (!bitmap && (attachedPix_ || attachedTImage_)) return;
  RemoveListener();
  attachedPix_ = nullptr;
  attachedTImage_ = nullptr;
  // No owner is watched afterwards, so a bitmap handed in directly must stay valid for as long as
  // the caller leaves it attached.
  ReleaseBitmapOwner();
  bitmap_ = bitmap;
}

void TPixProc::OnBitmapChange(TObject* Sender, bool Destroying) {
  if (!attachedPix_) return;
  if (Destroying) {
    // The view drops its listener list itself.
    bitmapChangeHandle_ = -1;
    attachedPix_ = nullptr;
    bitmap_ = nullptr;
    ReleaseBitmapOwner();
    return;
  }
  // The view may have replaced its bitmap object, so the pointer is read again on every change.
  bitmap_ = attachedPix_->GetFBitmap();
}

void TPixProc::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The checks below are separate because one component can be both the attached view and the
  // bitmap owner, and each field must be cleared.
  if (operation != opRemove || !component) return;
  if (component == attachedPix_) {
    // A view in its destructor has already dropped its listeners.
    if (!(component->ComponentState & csDestroying)) RemoveListener();
    bitmapChangeHandle_ = -1;
    attachedPix_ = nullptr;
  }
  if (component == attachedTImage_) attachedTImage_ = nullptr;
  if (component == bitmapOwner_) {
    bitmapOwner_ = nullptr;
    // Only the owner's removal clears bitmap_, so a TImage that stays attached but stops owning
    // the bitmap leaves it in place.
    bitmap_ = nullptr;
  }
}

// Common services -------------------------------------------------------------------------

void TPixProc::Update() {
  // With no view and no bitmap, nothing is notified.
  if (attachedPix_) {
    attachedPix_->Update();
    attachedPix_->ImageChange();
  } else if (bitmap_) {
    bitmap_->Changed();
  }
}

TColor TPixProc::GetReBackground() const {
  return attachedPix_ ? attachedPix_->GetBackground() : background_;
}

void TPixProc::SetReBackground(TColor colour) {
  if (attachedPix_)
    attachedPix_->SetBackGround(colour);
  else
    background_ = colour;
}

TIEMask* TPixProc::GetAlphaChannel() const {
  return attachedPix_ && attachedPix_->GetHasAlphaChannel() ? attachedPix_->GetAlphaChannel() : nullptr;
}

void TPixProc::SetPreviewFont(TFont* font) { previewFont_->Assign(font); }

bool TPixProc::GetReSel(int& x1, int& y1, int& x2, int& y2, const TPoint*& PolySel, int& PolySelCount,
                        TIEMask*& Mask) {
  // Defaults cover the whole picture (0 x 0 without one) and are returned even when the result is
  // false.
  x1 = 0;
  y1 = 0;
  x2 = bitmap_ ? bitmap_->GetWidth() : 0;
  y2 = bitmap_ ? bitmap_->GetHeight() : 0;
  PolySel = nullptr;
  PolySelCount = 0;
  Mask = nullptr;
  auto* view = dynamic_cast<TPixView*>(attachedPix_);
  if (!view) return false;
  // The mask is handed back even when there is no selection.
  Mask = view->SelectionMask;
  if (!view->HasSelection) return false;
  if (Mask && !Mask->IsEmpty()) {
    x1 = Mask->X1;
    y1 = Mask->Y1;
    // The mask's X2 and Y2 are inclusive. X1 = 10 with X2 = 19 gives [10, 20), which is 10
    // columns.
    x2 = Mask->X2 + 1;
    y2 = Mask->Y2 + 1;
  }
  // A selection with an empty mask keeps the whole-picture rectangle.
  PolySel = view->GetPolySelArray();
  PolySelCount = view->GetPolySelCount();
  return true;
}

// The operation template -----------------------------------------------------------------

bool TPixProc::Has24BitPicture() const { return bitmap_ && bitmap_->GetPixelFormat() == pf24bit; }

TProgressRec TPixProc::MakeProgress() {
  TProgressRec progress;
  progress.OnProgress = OnProgress;
  progress.Sender = this;
  return progress;
}

// Without a working bitmap nothing happens, not even the undo snapshot.
void TPixProc::ProcessSelection(const std::string& caption, const TPixProcWorker& worker) {
  if (!bitmap_) return;
  if (AutoUndo) SaveUndoCaptioned(caption);
  int x1, y1, x2, y2, polyCount;
  const TPoint* poly;
  TIEMask* mask;
  // The boolean result is ignored: a non-empty mask selects the box path whether or not the view
  // reports a selection.
  GetReSel(x1, y1, x2, y2, poly, polyCount, mask);  // the mask alone decides
  if (!mask || mask->IsEmpty()) {
    worker(bitmap_, x1, y1, x2, y2);
  } else {
    // Only the mask's box is copied out, processed and copied back.
    TBitmap box;
    // Same inclusive-to-exclusive conversion as in GetReSel, so the worker sees a bitmap exactly
    // the size of the mask's box.
    _CopyBitmapRect(bitmap_, &box, mask->X1, mask->Y1, mask->X2 + 1, mask->Y2 + 1);
    worker(&box, 0, 0, box.GetWidth(), box.GetHeight());
    mask->CopyBitmap(bitmap_, &box, false, true);
  }
  Update();
}
