// The processing preview dialog's effects: page resets, the refresh of
// the result from the source, the preview and the final application.
#include <algorithm>
#include <cmath>
#include <exception>

#include "imaging/core/ievalues.h"
#include "imaging/proc/ieadjust.h"
#include "imaging/proc/ieeffects.h"
#include "imaging/proc/ieftimage.h"
#include "imaging/proc/iehistogram.h"
#include "imaging/proc/iemeasure.h"
#include "imaging/proc/iemorph.h"
#include "imaging/view/histogrambox.h"
#include "imaging/view/hsvbox.h"
#include "imaging/view/pixview.h"
#include "imaging/view/previews.h"
#include "imaging/view/rulerbox.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checklst.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"
#include "platform/runtime/sysutils.h"

namespace {

const TRGB kBlack{0, 0, 0};
const TRGB kWhite{255, 255, 255};

// Pages whose parameters are positions and lengths in picture pixels, or whose result depends on
// the whole picture. On these pages SetSourceMouseMode fits the source view and turns off mouse
// zoom.
bool FitsSource(int tag) {
  return tag == ppgBumpMap || tag == ppgLens || tag == ppgWave || tag == ppgRotate || tag == ppgFFT;
}

}  // namespace

// Index 0 and any tag outside 1..12 give 0, which is no effect bit. For example, tag 8 gives
// peLens.
TPreviewEffects PreviewPageEffect(int tag) {
  static constexpr TPreviewEffects kEffects[] = {0,       peContrast, peHSL,  peRGB,    peUserFilt, peHSV, peEqualize,
                                                 peBumpMap, peLens,   peWave, peMorph, peRotate,   peFFT};
  return tag >= 1 && tag <= 12 ? kEffects[tag] : 0;
}

// Only the first activation after OnShow does the setup. It resets every page, applies the default
// lock state, chooses the visible tabs and builds the first preview.
void TfPreviews::FormActivate() {
  // A dialog of its own (the filter files) reactivates this one: the
  // working values stay as the user left them.
  if (!firstActivation_) return;
  firstActivation_ = false;
  PageControl1->TabPosition = tpTop;
  final_ = false;
  ready_ = true;
  ResetParameters(true);
  SpeedButton1->SetDown(DefaultLockPreview);
  // Button3 is enabled only while Lock preview is up.
  Button3->SetEnabled(!SpeedButton1->GetDown());
  HistogramBox1->SetAIEP(Pix2->GetPixProc());
  PageControl1->SetVisible(false);
  TTabSheet* first = nullptr;
  for (int i = 1; i <= 12; ++i) {
    // A tab shows when PreviewEffects shares a bit with peAll or with that page's own effect bit.
    const bool shown = (PreviewEffects & (peAll | PreviewPageEffect(i))) != 0;
    TabSheets[size_t(i)]->SetTabVisible(shown);
    TabSheets[size_t(i)]->Tag = i;
    if (shown && !first) first = TabSheets[size_t(i)];
  }
  PageControl1->SetActivePage(InitialPage ? InitialPage : first);
  PageControl1->SetVisible(true);
  // busy_ is on while the source is fitted, so that CopyOrg does not start a refresh from the
  // view's change.
  busy_ = true;
  Pix1->Fit();
  busy_ = false;
  // Application can be null, so it is checked before pending messages are processed ahead of the
  // first preview.
  if (Application) Application->ProcessMessages();
  // PageControl1Change resets the chosen page, sets the mouse mode and builds the first preview.
  PageControl1Change();
}

// Only the active page is reset, and only once until a call with all set clears every page's flag.
// ready_ is off during the reset and restored afterwards, so anything testing Ready() sees the
// dialog as not ready while ResetPage moves controls.
void TfPreviews::ResetParameters(bool all) {
  if (all) pageReset_.fill(false);
  const bool wasReady = ready_;
  ready_ = false;
  const int tag = ActivePageTag();
  // With no active page, or a tag outside 1..12, nothing is reset.
  if (tag >= 1 && tag <= 12 && !pageReset_[size_t(tag)]) {
    ResetPage(tag);
    pageReset_[size_t(tag)] = true;
  }
  ready_ = wasReady;
}

// Both p_ and the page's controls go back to their defaults. The contrast means are measured from
// the source. The bump and lens rectangles derive from the source size: a 640x480 source gives
// left 320, top 240, and width and height max(640,480)/2 = 320.
void TfPreviews::ResetPage(int tag) {
  TBitmap* source = Pix1->GetFBitmap();
  const int W = source->GetWidth(), H = source->GetHeight();
  switch (tag) {
    case ppgContrast:
      _GetMediaContrastRGB(source, p_.MeanR, p_.MeanG, p_.MeanB);
      p_.Contrast = p_.Brightness = 0;
      TrackBar1->SetPosition(0);
      TrackBar12->SetPosition(0);
      Edit1->SetText("0");
      Edit21->SetText("0");
      break;
    case ppgHSL:
      p_.HslHue = p_.HslSat = p_.HslLum = 0;
      for (TTrackBar* t : {TrackBar2, TrackBar3, TrackBar5}) t->SetPosition(0);
      for (TEdit* e : {Edit4, Edit2, Edit3}) e->SetText("0");
      break;
    case ppgRGB:
      p_.Red = p_.Green = p_.Blue = 0;
      for (TTrackBar* t : {TrackBar6, TrackBar7, TrackBar8}) t->SetPosition(0);
      for (TEdit* e : {Edit7, Edit6, Edit5}) e->SetText("0");
      break;
    case ppgHSV:
      p_.HsvHue = p_.HsvSat = p_.HsvVal = 0;
      for (TTrackBar* t : {TrackBar9, TrackBar10, TrackBar11}) t->SetPosition(0);
      for (TEdit* e : {Edit19, Edit18, Edit17}) e->SetText("0");
      break;
    case ppgUserFilter:
      p_.Filter = IEFiltPres[fpNone];
      ListBox1->SetItemIndex(0);
      LoadFilt();
      break;
    case ppgEqualization:
      p_.ThresholdLow = p_.EqualizeLow = kBlack;
      p_.ThresholdHigh = p_.EqualizeHigh = kWhite;
      // Of the four items, only the fourth (index 3) is left checked.
      for (int i = 0; i < 4; ++i) CheckListBox1->SetChecked(i, i == 3);
      HistogramBox1->SetHistogramKind(hkGray);
      for (TRulerBox* r : {RulerBox1, RulerBox2}) {
        r->SetGripsPos(0, 0);
        r->SetGripsPos(1, 255);
        r->SetGripsCol(0, 8421504);
        r->SetGripsCol(1, 8421504);
      }
      RulerBox1->SetGripsKind(0, gkArrow2);
      RulerBox1->SetGripsKind(1, gkArrow2);
      Label16->SetCaption("0");
      Label17->SetCaption("255");
      Label20->SetCaption("0");
      Label21->SetCaption("255");
      SpeedButton3->SetDown(false);
      break;
    case ppgBumpMap:
      p_.BumpLeft = W / 2;
      p_.BumpTop = H / 2;
      p_.BumpWidth = p_.BumpHeight = std::max(W, H) / 2;
      p_.BumpColour = kWhite;
      p_.BumpQuantity = 0;
      HSVBox2->SetRGB(255, 255, 255);
      Edit22->SetText(IntToStr(p_.BumpLeft));
      Edit23->SetText(IntToStr(p_.BumpTop));
      Edit24->SetText(IntToStr(p_.BumpWidth));
      Edit25->SetText(IntToStr(p_.BumpHeight));
      Edit26->SetText("0");
      break;
    case ppgLens:
      p_.LensLeft = W / 2;
      p_.LensTop = H / 2;
      p_.LensWidth = p_.LensHeight = std::max(W, H) / 2;
      p_.Refraction = 1.7;
      Edit27->SetText(IntToStr(p_.LensLeft));
      Edit28->SetText(IntToStr(p_.LensTop));
      Edit29->SetText(IntToStr(p_.LensWidth));
      Edit30->SetText(IntToStr(p_.LensHeight));
      Edit31->SetText("7");
      break;
    case ppgWave:
      p_.Amplitude = p_.WaveLength = 10;
      p_.Phase = 0;
      p_.Reflective = false;
      Edit32->SetText("10");
      Edit33->SetText("10");
      Edit34->SetText("0");
      CheckBox2->SetChecked(false);
      break;
    case ppgMorph:
      p_.MorphFilter = 0;
      p_.MorphWindow = 1;
      ListBox2->SetItemIndex(0);
      Edit35->SetText("1");
      break;
    case ppgRotate:
      p_.Angle = 0;
      TrackBarRotate->SetPosition(0);
      EditRotate->SetText("0");
      SpeedButtonFlipHor->SetDown(false);
      SpeedButtonFlipVer->SetDown(false);
      break;
    // The Fourier page resets only its check box.
    case ppgFFT: CheckBox1->SetChecked(true); break;
    default: break;
  }
}

// busy_ is on so that Fit's change to the source view does not trigger CopyOrg. The other pages
// get mouse zoom back.
void TfPreviews::SetSourceMouseMode() {
  const int tag = ActivePageTag();
  busy_ = true;
  if (FitsSource(tag)) {
    Pix1->SetMouseInteract(Pix1->GetMouseInteract() & ~miZoom);
    Pix1->Fit();
  } else {
    Pix1->SetMouseInteract(Pix1->GetMouseInteract() | miZoom);
  }
  busy_ = false;
}

// The order matters here. The new page's parameters are reset first. Then the mouse mode may fit
// the source, which changes its visible area. Only then does CopyOrg copy that area.
void TfPreviews::PageControl1Change() {
  ResetParameters(false);
  SetSourceMouseMode();
  CopyOrg();
}

// This returns at once while busy_ is set. It copies the visible part of Pix1, at its zoom, into a
// 24-bit Pix2 bitmap and applies the page's effect. An empty source gives a 0x0 result, which
// ApplyAct skips. An exception is shown as a message, and painting is unlocked afterwards in
// either case.
void TfPreviews::CopyOrg() {
  if (busy_) return;
  busy_ = true;
  Pix2->LockPaint();
  try {
    TBitmap* result = Pix2->GetFBitmap();
    result->SetPixelFormat(pf24bit);
    const bool empty = Pix1->GetFBitmap()->GetWidth() == 0 || Pix1->GetFBitmap()->GetHeight() == 0;
    result->SetSize(empty ? 0 : Pix1->VisibleW, empty ? 0 : Pix1->VisibleH);
    if (result->GetWidth() > 0 && result->GetHeight() > 0) Pix1->DrawTo(result->GetCanvas());
    // This snapshot holds the unprocessed copy. Each Undo in ReApply returns to it before the
    // effect is applied again.
    Pix2->GetPixProc()->SaveUndo();
    if (ActivePageTag() == ppgFFT) BuildFourierThumbnail();
    ApplyAct(Pix2);
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
  Pix2->UnLockPaint();
  Pix2->Update();
  if (ActivePageTag() == ppgEqualization) HistogramBox1->Update();
  busy_ = false;
}

// Progress reaches the caller's Progress only while final_ is set, so previews run with an empty
// TProgressRec.
void TfPreviews::ApplyAct(TPixView* view) {
  TBitmap* bitmap = view->GetFBitmap();
  const int W = bitmap->GetWidth(), H = bitmap->GetHeight();
  if (W == 0 || H == 0) return;
  TProgressRec progress;
  if (final_) progress = Progress;
  const TIEProgressEvent& onProgress = progress.OnProgress;
  TObject* sender = progress.Sender;
  // The preview shows the source at its zoom and scroll position, so
  // positions and lengths in picture pixels are carried over.
  const bool preview = view == Pix2;
  // GetZoom is a percentage. For example, at zoom 200 with ViewX 50, BumpLeft 100 becomes
  // trunc(100*2-50) = 150 preview pixels and a width of 80 becomes 160. On Pix1 the values pass
  // through unchanged.
  const double z = Pix1->GetZoom() / 100;
  auto at = [&](int v, int scroll) { return preview ? int(std::trunc(v * z - scroll)) : v; };
  auto len = [&](int v) { return preview ? int(std::trunc(v * z)) : v; };
  switch (ActivePageTag()) {
    case ppgContrast:
      _ContrastRGB(bitmap, p_.Contrast, p_.MeanR, p_.MeanG, p_.MeanB, 0, 0, W, H, onProgress, sender);
      _IntensityRGBall(bitmap, p_.Brightness, p_.Brightness, p_.Brightness, 0, 0, W, H, onProgress, sender);
      break;
    // All-zero offsets are no change (the colour models would round).
    case ppgHSL:
      if (p_.HslHue == 0 && p_.HslSat == 0 && p_.HslLum == 0) break;
      _HSLvar(bitmap, p_.HslHue, p_.HslSat, p_.HslLum, 0, 0, W, H, onProgress, sender); break;
    case ppgRGB: _IntensityRGBall(bitmap, p_.Red, p_.Green, p_.Blue, 0, 0, W, H, onProgress, sender); break;
    case ppgUserFilter: _ApplyFilter(bitmap, p_.Filter, 0, 0, W, H, progress); break;
    case ppgHSV:
      if (p_.HsvHue == 0 && p_.HsvSat == 0 && p_.HsvVal == 0) break;
      _HSVvar(bitmap, p_.HsvHue, p_.HsvSat, p_.HsvVal, 0, 0, W, H, onProgress, sender); break;
    case ppgEqualization:
      // Thresholding runs first, then equalisation between the two bounds, then automatic
      // equalisation if SpeedButton3 is down.
      _Threshold(bitmap, p_.ThresholdLow, p_.ThresholdHigh, kBlack, kWhite, 0, 0, W, H, onProgress, sender);
      _HistEqualize(bitmap, p_.EqualizeLow, p_.EqualizeHigh, 0, 0, W, H, onProgress, sender);
      if (SpeedButton3->GetDown()) _HistAutoEqualize(bitmap, 0, 0, W, H, onProgress, sender);
      break;
    case ppgBumpMap:
      _BumpMapping(bitmap, at(p_.BumpLeft, Pix1->GetViewX()), at(p_.BumpTop, Pix1->GetViewY()), len(p_.BumpWidth),
                   len(p_.BumpHeight), p_.BumpQuantity, p_.BumpColour, 0, 0, W, H, progress);
      break;
    case ppgLens:
      _lens(bitmap, at(p_.LensLeft, Pix1->GetViewX()), at(p_.LensTop, Pix1->GetViewY()), len(p_.LensWidth),
            len(p_.LensHeight), p_.Refraction, progress);
      break;
    // Amplitude and wavelength follow the zoom, but the phase does not.
    case ppgWave: _wave(bitmap, len(p_.Amplitude), len(p_.WaveLength), p_.Phase, p_.Reflective, progress); break;
    case ppgMorph: _MorphFilter(bitmap, p_.MorphWindow, p_.MorphFilter, 0, 0, W, H, onProgress, sender); break;
    // This runs through the view's own processor, and the flips come before the rotation.
    case ppgRotate: {
      TPixProc* proc = view->GetPixProc();
      if (SpeedButtonFlipHor->GetDown()) proc->Flip(fdHorizontal);
      if (SpeedButtonFlipVer->GetDown()) proc->Flip(fdVertical);
      if (p_.Angle != 0) proc->Rotate(p_.Angle, true);
      break;
    }
    case ppgFFT: ApplyFourier(view); break;
    default: break;
  }
  // This runs after every application, so geometry pages fit the source again.
  SetSourceMouseMode();
}

// Undo restores the snapshot saved by CopyOrg, then the current parameters are applied. busy_ is
// put back to its earlier value instead of cleared, so a caller that already holds it keeps it.
void TfPreviews::ReApply() {
  TPixProc* proc = Pix2->GetPixProc();
  const bool wasBusy = busy_;
  busy_ = true;
  try {
    proc->Undo();
    ApplyAct(Pix2);
  } catch (const std::exception& e) {
    // A failing effect leaves the untouched preview and says why.
    proc->Undo();
    ShowMessage(e.what());
  }
  busy_ = wasBusy;
  Pix2->Update();
}

void TfPreviews::ReApplyWhenLocked() {
  if (SpeedButton1->GetDown()) ReApply();
}

// The effect is applied to the whole source with progress. The source is restored from the copy if
// the effect raises. CopyOrg then rebuilds the preview from the changed source.
void TfPreviews::CopyModToOrg() {
  final_ = true;
  TBitmap before;
  before.Assign(Pix1->GetFBitmap());
  try {
    ApplyAct(Pix1);
  } catch (const std::exception& e) {
    Pix1->GetFBitmap()->Assign(&before);
    ShowMessage(e.what());
  }
  final_ = false;
  Pix1->Update();
  CopyOrg();
}

// This applies the effect to the whole source before the dialog closes with Button1's mrOk. On
// failure, setting ModalResult to mrNone keeps the dialog open.
void TfPreviews::OkClick() {
  final_ = true;
  TBitmap before;
  before.Assign(Pix1->GetFBitmap());
  try {
    ApplyAct(Pix1);
    Pix1->Update();
  } catch (const std::exception& e) {
    // The picture goes back as it was and the dialog stays open.
    Pix1->GetFBitmap()->Assign(&before);
    Pix1->Update();
    final_ = false;
    ModalResult = mrNone;
    ShowMessage(e.what());
  }
}

// This replaces Pix1's picture with the given one. It then applies the effect with final_ set, so
// positions are not scaled and progress goes to Progress. final_ is cleared whether the effect
// returns or raises, and any exception is passed on.
void TfPreviews::ApplyToWholePicture(TBitmap* picture) {
  Pix1->GetFBitmap()->Assign(picture);
  Pix1->Update();
  final_ = true;
  try {
    ApplyAct(Pix1);
  } catch (...) {
    final_ = false;
    throw;
  }
  final_ = false;
  Pix1->Update();
}

// filterEdits_ is off while the edits are filled. Kernel index i is row i/3, column i%3; for
// example, index 5 is row 1, column 2. The divisor goes to edit [9].
void TfPreviews::LoadFilt() {
  filterEdits_ = false;
  for (int i = 0; i < 9; ++i) FilterEdits[size_t(i)]->SetText(IntToStr(p_.Filter.Values[i / 3][i % 3]));
  FilterEdits[9]->SetText(IntToStr(p_.Filter.Divisor));
  filterEdits_ = true;
}
