// Scanning pages into the thumbnail view, modally or page by page from the
// message loop.
#include <algorithm>

#include "imaging/core/iebitmap.h"
#include "imaging/io/imscan.h"
#include "imaging/io/twainparams.h"
#include "imaging/view/mview.h"
#include "imaging/view/pixmio.h"

namespace {

// Scanned pages show for this long when the view plays them.
constexpr int kScanDelayMs = 100;

// The values the scanner layer fills for a page; the rest of the page's
// record stays as its neighbour's copy gave it.
void TakeScanValues(const TIOParamsVals& scan, TIOParamsVals& record) {
  record.DPIX = scan.DPIX;
  record.DPIY = scan.DPIY;
  record.BitsPerSample = scan.BitsPerSample;
  record.SamplesPerPixel = scan.SamplesPerPixel;
  record.Width = scan.Width;
  record.Height = scan.Height;
  record.FileName = scan.FileName;
  record.SetColorMap(nullptr, 0);
}

}  // namespace

int TPixMIO::InsertionStart() const {
  if (!view_) return 0;
  const int selected = view_->GetSelectedIndex();
  return selected >= 0 ? selected : view_->GetImageCount();
}

bool TPixMIO::Acquire() {
  // The scanner is busy with the modeless session.
  if (ModelessAcquire) return true;
  Aborting = false;
  insertAt_ = InsertionStart();
  bool result = false;
  try {
    TProgressRec progress = MakeProgress();
    progress.Sender = this;
    progress.OnProgress = OnProgress;
    result = IETW_Acquire(
        nullptr, true, [this](TIEBitmap* bitmap, TIOParamsVals* params) { TWMultiCallBack(bitmap, params); },
        TWainParams, scanParams_.get(), &progress, &TWainParams->Shared);
    Update();
  } catch (...) {
    return false;
  }
  return result;
}

bool TPixMIO::SelectAcquireSource() {
  return IETW_ChooseSelectedSource(TWainParams);
}

bool TPixMIO::AcquireOpen() {
  if (ModelessAcquire || !view_) return false;
  insertAt_ = InsertionStart();
  Aborting = false;
  TWainParams->FreeResources();
  ModelessAcquire = IETWAINAcquireOpen(
      TWainParams, &TWainParams->Shared, scanParams_.get(),
      [this](TIEBitmap* bitmap, TIOParamsVals* params) { TWMultiCallBack(bitmap, params); },
      [this] { TWCloseCallBack(); });
  return ModelessAcquire != nullptr;
}

void TPixMIO::AcquireClose() {
  if (!ModelessAcquire) return;
  IETWAINAcquireClose(ModelessAcquire);
  ModelessAcquire = nullptr;
}

void TPixMIO::TWCloseCallBack() { ModelessAcquire = nullptr; }

void TPixMIO::TWMultiCallBack(TIEBitmap* Bitmap, TIOParamsVals* params) {
  bool handled = false;
  if (OnAcquireBitmap) OnAcquireBitmap(this, Bitmap, handled);
  if (handled || !view_ || !Bitmap) return;
  const int at = std::clamp(insertAt_, 0, view_->GetImageCount());
  view_->InsertImageEx(at);
  TIOParamsVals* record = GetParams(at);
  if (record && params) TakeScanValues(*params, *record);
  if (AutoAdjustDPI && record) {
    TIEBitmap square;
    square.Assign(Bitmap);
    AdjustDPI(square, *record);
    view_->SetIEBitmapEx(at, &square);
  } else {
    view_->SetIEBitmapEx(at, Bitmap);
  }
  view_->SetImageDelayTime(at, kScanDelayMs);
  insertAt_ = at + 1;
}
