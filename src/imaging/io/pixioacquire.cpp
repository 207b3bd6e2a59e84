// Scanning into the attached picture.
#include "imaging/core/iebitmap.h"
#include "imaging/core/ieview.h"
#include "imaging/io/imscan.h"
#include "imaging/io/pixio.h"
#include "imaging/io/ioparams.h"
#include "imaging/io/twainparams.h"
#include "platform/runtime/guicalls.h"

bool TPixIO::Acquire() {
  // The scanner is busy with the modeless acquisition.
  if (ModelessAcquire) return true;
  if (StartAsync(ieRetBool, [this] { Acquire(); })) return true;
  Aborting = false;
  bool result = false;
  if (!IEBitmap) {
    FinishWork();
    return false;
  }
  if (IsInsideAsyncThreads()) return AcquireOnWorker();
  try {
    TProgressRec progress = MakeProgress();
    Rewrap();
    result = IETW_Acquire(IEBitmap, false, {}, TWainParams, IOParams, &progress, &TWainParams->Shared);
    if (result) {
      if (AutoAdjustDPI) AdjustDPI();
      SetViewDPI();
    }
    Update();
  } catch (...) {
    FinishWork();
    throw;
  }
  FinishWork();
  return result;
}

bool TPixIO::AcquireOnWorker() {
  // The attached picture and the parameters belong to the GUI thread while
  // the scan runs; the page goes into them there, when it is complete.
  TIEBitmap page;
  TIOParamsVals params(nullptr);
  params.Assign(IOParams);
  TProgressRec progress = MakeProgress();
  progress.OnProgress = [onProgress = OnProgress](TObject* sender, int percent) {
    if (onProgress) GuiCallSend([&] { onProgress(sender, percent); });
  };
  bool result = false;
  bool raised = false;
  try {
    result = IETW_Acquire(&page, false, {}, TWainParams, &params, &progress, &TWainParams->Shared);
  } catch (...) {
    raised = true;  // the worker sets Aborting once OnFinishWork has run
  }
  GuiCallSend([&] {
    if (result) {
      Rewrap();
      IEBitmap->Assign(&page);
      IOParams->Assign(&params);
      if (AutoAdjustDPI) AdjustDPI();
      SetViewDPI();
    }
    Update();
    FinishWork();
  });
  if (raised) Aborting = true;
  return result;
}

bool TPixIO::SelectAcquireSource() {
  return IETW_ChooseSelectedSource(TWainParams);
}

bool TPixIO::AcquireOpen() {
  if (ModelessAcquire || !AttachedPix) return false;
  Aborting = false;
  TWainParams->FreeResources();
  ModelessAcquire = IETWAINAcquireOpen(
      TWainParams, &TWainParams->Shared, IOParams,
      [this](TIEBitmap* bitmap, TIOParamsVals* params) { TWMultiCallBack(bitmap, params); },
      [this] { TWCloseCallBack(); });
  return ModelessAcquire != nullptr;
}

void TPixIO::AcquireClose() {
  if (!ModelessAcquire) return;
  IETWAINAcquireClose(ModelessAcquire);
  ModelessAcquire = nullptr;
}

void TPixIO::TWMultiCallBack(TIEBitmap* Bitmap, TIOParamsVals*) {
  Rewrap();
  bool handled = false;
  DoAcquireBitmap(Bitmap, handled);
  if (handled || !IEBitmap) return;
  // The scanner layer fills the component's own parameters.
  IEBitmap->Assign(Bitmap);
  if (AutoAdjustDPI) AdjustDPI();
  Update();
}

void TPixIO::TWCloseCallBack() { ModelessAcquire = nullptr; }

void TPixIO::DoAcquireBitmap(TIEBitmap* Bitmap, bool& Handled) {
  if (OnAcquireBitmap) OnAcquireBitmap(this, Bitmap, Handled);
}
