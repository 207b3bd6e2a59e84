// The open dialog's preview panel: its controls, where they go when the
// form shows, the preview of each selected file with its information,
// zoom, the full-size preview and the clearing at close.
#include <algorithm>
#include <exception>
#include <memory>

#include "imaging/core/iefiles.h"
#include "imaging/io/ieformats.h"
#include "imaging/io/ioparams.h"
#include "imaging/io/pixio.h"
#include "imaging/io/tiffilt.h"
#include "imaging/view/mview.h"
#include "imaging/view/opendlg.h"
#include "imaging/view/opendlg_form.h"
#include "imaging/view/pixmio.h"
#include "imaging/view/pixview.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/messages.h"
#include "platform/controls/stdctrls.h"
#include "platform/runtime/sysutils.h"

namespace {

// The parent is optional. The dialog builds its panels with no parent and attaches them to the
// form only in PlacePanels.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, const char* name, int x, int y, int w, int h) {
  auto* c = new T(owner);
  c->Name = name;
  if (parent) c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

TLabel* MakeInfo(TComponent* owner, TWinControl* parent, const char* name, int x, int y) {
  auto* l = Make<TLabel>(owner, parent, name, x, y, 157, 18);
  l->SetAutoSize(true);
  l->SetCaption("");
  return l;
}

// Zoom box entries in order. Entry 0 stands for "Fit" and the rest are percentages; the 11 entries
// match the box's DropDownCount.
const int kZoomPercents[] = {0, 25, 50, 75, 100, 125, 150, 175, 200, 300, 400};

// True only when the format registry has a GIF entry with a read function.
bool GifReadable() {
  PIEFileFormatInfo gif = IEFileFormatGetInfo(ieftGIF);
  return gif && gif->ReadFunction;
}

// Whether the strip previews the file: any ".avi", a ".gif" of more than
// one frame (while GIF can be read), a ".tif" of two or more pages. A
// ".tiff" is always one picture.
bool IsMultiFrame(const std::string& path) {
  const std::string ext = LowerCase(ExtractFileExt(path));
  if (ext == ".avi") return true;
  if (ext == ".gif") return GifReadable() && EnumGifIm(path) > 1;
  if (ext == ".tif") {
    TFileStream stream(path, fmOpenRead);
    return EnumTIFFImStream(&stream) >= 2;
  }
  return false;
}

}  // namespace

// The panels and loaders are created once per dialog and live with it. Each run only reparents,
// resizes and resets them.
TOpenPixDialog::TOpenPixDialog(TComponent* owner) : TIECommonDialog(owner), files_(std::make_unique<TStringList>()) {
  IEUpdateGIFStatus();
  Filter = BuildStrFilter();

  InfoPanel = Make<TPanel>(this, nullptr, "InfoPanel", 204, 5, 169, 200);
  InfoPanel->SetCaption("");
  InfoPanel->BevelOuter = bvNone;
  InfoPanel->BorderWidth = 6;
  InfoLabel1 = MakeInfo(this, InfoPanel, "InfoLabel1", 6, 6);
  InfoLabel2 = MakeInfo(this, InfoPanel, "InfoLabel2", 6, 29);
  AdvancedButton = Make<TButton>(this, InfoPanel, "AdvancedButton", 520, 4, 100, 25);
  AdvancedButton->SetVisible(false);
  PreviewCheck = Make<TCheckBox>(this, InfoPanel, "PreviewCheck", 400, 6, 110, 22);
  PreviewCheck->SetChecked(true);
  PreviewCheck->SetVisible(false);
  PreviewCheck->OnClick = [this](TObject*) { DoCheckPreview(); };

  PicturePanel = Make<TPanel>(this, nullptr, "PicturePanel", 204, 5, 169, 200);
  PicturePanel->SetCaption("");
  PicturePanel->BevelOuter = bvNone;
  PicturePanel->BorderWidth = 6;
  PicLabel1 = MakeInfo(this, PicturePanel, "PicLabel1", 6, 226);
  PicLabel2 = MakeInfo(this, PicturePanel, "PicLabel2", 6, 248);
  PicLabel3 = MakeInfo(this, PicturePanel, "PicLabel3", 6, 270);
  ZoomCombo = Make<TComboBox>(this, PicturePanel, "ZoomCombo", 6, 5, 64, 22);
  ZoomCombo->SetStyle(csDropDownList);
  ZoomCombo->DropDownCount = 11;
  ZoomCombo->Hint = "Zoom";
  ZoomCombo->ShowHint = true;
  ZoomCombo->OnChange = [this](TObject*) { SetZoom(); };
  PreviewButton = Make<TSpeedButton>(this, PicturePanel, "PreviewButton", 74, 4, 24, 24);
  PreviewButton->Flat = true;
  PreviewButton->SetCaption("⊞");
  PreviewButton->SetEnabled(false);
  PreviewButton->ShowHint = true;
  PreviewButton->OnClick = [this](TObject*) { PreviewClick(); };
  PlayButton = Make<TSpeedButton>(this, PicturePanel, "PlayButton", 100, 4, 24, 24);
  PlayButton->Flat = true;
  PlayButton->SetCaption("▶");
  // Group 1 with all-up allowed makes the play button a toggle: one click keeps it down, the next
  // raises it. PlayClick reads that state.
  PlayButton->GroupIndex = 1;
  PlayButton->SetAllowAllUp(true);
  PlayButton->SetEnabled(false);
  PlayButton->ShowHint = true;
  PixView = Make<TPixView>(this, PicturePanel, "PixView", 6, 34, 228, 186);
  PixView->SetMouseInteract(miScroll);
  PixView->SetBackGround(clWhite);
  PixView->SetBackgroundStyle(iebsSolid);
  PixView->SetBorderStyle(bsSingle);
  PixView->SetCenter(true);
  PixView->SetZoomFilter(rfFastLinear);
  PixView->OnDblClick = [this](TObject*) { PreviewClick(); };
  // The progress bar starts inside the single-picture view. PreviewSingle and PreviewFrames move
  // it to whichever view is loading.
  ProgressBar = Make<TProgressBar>(this, PixView, "ProgressBar", 0, 80, 127, 19);
  ProgressBar->SetVisible(false);
  PreviewLoader = new TPixIO(this);
  PreviewLoader->Name = "PreviewLoader";
  // The preview loader draws straight into PixView, so loading a file is what shows it.
  PreviewLoader->SetAttachedPix(PixView);
  // Progress keeps the form answering while a large file loads; a new
  // selection meanwhile stops the load (DoSelectionChange).
  PreviewLoader->OnProgress = [this](TObject*, int percent) {
    ProgressBar->SetPosition(percent);
    if (Application) Application->ProcessMessages();
    if (reselect_) PreviewLoader->Aborting = true;
  };
  PlayButton->OnClick = [this](TObject*) { PlayClick(); };

  PixMView = Make<TPixMView>(this, PicturePanel, "PixMView", 6, 34, 228, 186);
  PixMView->SetBorderStyle(bsSingle);
  PixMView->MouseInteract = mmiScroll | mmiSelect;
  PixMView->KeyInteract = mkiMoveSelected;
  PixMView->SetScrollBars(ssHorizontal);
  PixMView->SetThumbWidth(100);
  PixMView->SetThumbHeight(109);
  PixMView->SetBackGround(clWhite);
  PixMView->SetVisible(false);
  PixMView->OnImageSelect = [this](TObject*, int idx) { ImageSelect(idx); };
  FrameLoader = new TPixMIO(this);
  FrameLoader->Name = "FrameLoader";
  FrameLoader->SetAttachedMView(PixMView);
  // The strip loader stops the same way. PreviewFrames tests reselect_ rather than Aborting.
  FrameLoader->OnProgress = [this](TObject*, int percent) {
    ProgressBar->SetPosition(percent);
    if (Application) Application->ProcessMessages();
    if (reselect_) FrameLoader->Aborting = true;
  };
}

// The two cropped styles draw their own edge, so the view's single border is dropped for them. Any
// other value restores the solid, bordered look.
void TOpenPixDialog::SetPreviewBorderStyle(TIEDBorderStyle style) {
  PreviewBorderStyle = style;
  switch (style) {
    case iepsCropped:
      PixView->SetBackgroundStyle(iebsCropped);
      PixView->SetBorderStyle(bsNone);
      break;
    case iepsCropShadow:
      PixView->SetBackgroundStyle(iebsCropShadow);
      PixView->SetBorderStyle(bsNone);
      break;
    default:
      PixView->SetBackgroundStyle(iebsSolid);
      PixView->SetBorderStyle(bsSingle);
      break;
  }
}

TResampleFilter TOpenPixDialog::GetZoomFilter() const { return PixView->GetZoomFilter(); }

void TOpenPixDialog::SetZoomFilter(TResampleFilter filter) { PixView->SetZoomFilter(filter); }

// Lays the panels around StaticRect. For example, on a 660 x 372 client with static rect 8,8 to
// 412,306, the picture panel takes 412..660 by 8..306 with views 234 wide, and the information
// panel takes 8..660 by 306..372.
void TOpenPixDialog::PlacePanels() {
  TRect r{0, 0, form_->GetClientWidth(), form_->GetClientHeight()};
  const TRect s = form_->StaticRect();
  if (previewEnabled_) {
    PicturePanel->SetParent(form_);
    PicturePanel->SetBounds(s.Right, s.Top, r.Right - s.Right, s.Bottom - s.Top);
    PicturePanel->SetVisible(true);
    PixView->SetBounds(6, 34, std::max(r.Right - s.Right - 14, 1), 186);
    PixMView->SetBounds(6, 34, std::max(r.Right - s.Right - 14, 1), 186);
    // Each run starts on the single-picture view with an empty strip.
    ClearStrip();
    PixMView->SetVisible(false);
    PixView->SetVisible(true);
    ProgressBar->SetParent(PixView);
    ZoomCombo->GetItems()->Clear();
    // Zoom box entries are rebuilt each run as "Fit", "25%" … "400%", and zoom resets to Fit.
    for (int percent : kZoomPercents) ZoomCombo->GetItems()->Add(percent ? IntToStr(percent) + "%" : "Fit");
    ZoomCombo->SetItemIndex(0);
    PixView->SetBackGround(clWhite);
    PixView->SetCenter(true);
    PlayButton->SetDown(false);
    PlayButton->SetEnabled(false);
    PreviewButton->Hint = iemsg(IEMSG_PREVIEW, MsgLanguage);
    PlayButton->Hint = iemsg(IEMSG_ANIMATE, MsgLanguage);
  } else {
    PicturePanel->SetVisible(false);
  }
  // Without the extended dialog the picture panel's labels and zoom box are also hidden.
  // ClearPreview makes them visible again for the next run.
  if (ExtendedDialog) {
    InfoPanel->SetParent(form_);
    InfoPanel->SetBounds(s.Left, s.Bottom, r.Right - s.Left, r.Bottom - s.Bottom);
    InfoPanel->SetVisible(true);
  } else {
    InfoPanel->SetVisible(false);
    for (TControl* c : std::initializer_list<TControl*>{PicLabel1, PicLabel2, PicLabel3, ZoomCombo}) c->SetVisible(false);
  }
}

// Detaches both panels from the form so the form can go, and restores the label and zoom
// visibility that PlacePanels may have hidden.
void TOpenPixDialog::ClearPreview() {
  PixView->Blank();
  ShowIOParams(nullptr);
  PreviewButton->SetEnabled(false);
  PlayButton->SetEnabled(false);
  for (TWinControl* panel : {static_cast<TWinControl*>(InfoPanel), static_cast<TWinControl*>(PicturePanel)}) {
    panel->SetVisible(false);
    panel->SetParent(nullptr);
  }
  for (TControl* c : std::initializer_list<TControl*>{PicLabel1, PicLabel2, PicLabel3, ZoomCombo}) c->SetVisible(true);
}

// Whole kilobytes, truncated: 1023 gives "1023 bytes", 1024 and 1536 both give "1 Kb".
std::string TOpenPixDialog::SizeText(int64_t bytes) {
  return bytes > 1023 ? IntToStr(bytes / 1024) + " Kb" : IntToStr(bytes) + " bytes";
}

// Rows are padded to 4 bytes. For width 100 at 24 bits: (2400 + 31) / 32 * 4 = 300 bytes a row, so
// 50 rows make 15000 bytes per frame. At 1 bit, 100 wide is (100 + 31) / 32 * 4 = 16 bytes a row.
int64_t TOpenPixDialog::MemoryNeed(int64_t frames, int64_t width, int64_t height, int samples, int bits) {
  const int64_t pixelBits = samples == 1 && bits == 1 ? 1 : 24;
  const int64_t row = (width * pixelBits + 31) / 32 * 4;
  return frames * height * row;
}

void TOpenPixDialog::ShowIOParams(TIOParamsVals* p) {
  if (!p) {
    for (TLabel* l : {InfoLabel1, InfoLabel2, PicLabel1, PicLabel2, PicLabel3}) l->SetCaption("");
    return;
  }
  // PreviewSingle lets the loader pick a JPEG scale for the view, so the record's Width and Height
  // may be the scaled ones. The original size is shown instead.
  const bool jpeg = p->FileType == ieftJPEG;
  const int64_t w = jpeg ? p->JPEG_OriginalWidth : p->Width;
  const int64_t h = jpeg ? p->JPEG_OriginalHeight : p->Height;
  std::string size = IntToStr(w) + " x " + IntToStr(h) + " pixel";
  if (frameCount_ > 1) size += " , " + IntToStr(frameCount_) + " frames";
  PicLabel1->SetCaption(size);
  PicLabel3->SetCaption(IntToStr(p->DPIX) + " x " + IntToStr(p->DPIY) + " dpi");
  const int samples = p->SamplesPerPixel, bits = p->BitsPerSample;
  std::string colours;
  // For example, 4 x 8 shows 16777216, 3 x 16 shows "2^48", 1 x 8 shows 256 and 1 x 1 shows 2. The
  // bit depth shown is samples times bits.
  if (samples == 4 && bits == 8)
    colours = "16777216";
  else if (samples == 3 && bits == 16)
    colours = "2^48";
  else
    colours = IntToStr(int64_t(1) << ((samples * bits) % 32));
  PicLabel2->SetCaption(colours + " " + iemsg(IEMSG_COLORS, MsgLanguage) + " (" + IntToStr(samples * bits) + " bit)");
  // The memory estimate counts at least one frame, even when frameCount_ is 0.
  InfoLabel2->SetCaption("File: " + SizeText(fileSize_) + "   Mem: " +
                         SizeText(MemoryNeed(std::max(frameCount_, 1), w, h, samples, bits)));
  InfoLabel1->SetCaption(p->GetFileTypeStr());
}

void TOpenPixDialog::SetZoom() {
  const int index = ZoomCombo->GetItemIndex();
  if (index < 0 || index >= int(std::size(kZoomPercents))) return;
  // An empty view (the strip shows the file) has nothing to fit: fitting
  // its blank dot would leave a huge zoom for the next picture.
  if (PixView->GetIsEmpty()) return;
  if (kZoomPercents[index] == 0)
    PixView->Fit();
  else
    PixView->SetZoom(kZoomPercents[index]);
}

// The loaders' progress handlers process messages, so a new click can re-enter here during a load.
// busy_ turns that into a reselect_ request. The guard clears busy_ even when a preview raises,
// and OnSelectionChange is raised once, after the last preview.
void TOpenPixDialog::DoSelectionChange() {
  if (busy_) {
    // A newer choice while a preview loads: the load stops and this
    // selection is previewed next.
    reselect_ = true;
    return;
  }
  if (!previewEnabled_) {
    if (OnSelectionChange) OnSelectionChange(this);
    return;
  }
  busy_ = true;
  struct TBusy {
    bool& flag;
    ~TBusy() { flag = false; }
  } guard{busy_};
  // Each round previews whatever is selected now. A selection change during the load sets
  // reselect_ again and causes one more round.
  do {
    reselect_ = false;
    PreviewFile(GetFileName());
  } while (reselect_);
  if (OnSelectionChange) OnSelectionChange(this);
}

void TOpenPixDialog::PreviewFile(const std::string& path) {
  // Only an existing, non-folder file is previewed. Anything else goes straight to the clearing at
  // the end.
  bool valid = !path.empty() && FileExists(path) && !DirectoryExists(path);
  if (valid) {
    TCursor kept = Screen ? Screen->GetCursor() : crDefault;
    try {
      fileSize_ = _getfilesize(path);
      // With preview unchecked only the file's parameters are read, not its picture. A FileType of
      // 0 means the format was not recognised, so the labels are cleared.
      if (!PreviewCheck->GetChecked()) {
        PreviewLoader->ParamsFromFile(path);
        frameCount_ = 1;
        ShowIOParams(PreviewLoader->IOParams->FileType != 0 ? PreviewLoader->IOParams : nullptr);
      } else {
        if (Screen) Screen->SetCursor(crHourGlass);
        PixView->SetBackGround(clWhite);
        PixView->Blank();
        ClearStrip();
        valid = IsMultiFrame(path) ? PreviewFrames(path) : PreviewSingle(path);
        ProgressBar->SetVisible(false);
        if (valid) SetZoom();
      }
    } catch (const std::exception&) {
      valid = false;
    }
    ProgressBar->SetVisible(false);
    // The cursor found before loading is put back, whether or not the load succeeded.
    if (Screen) Screen->SetCursor(kept);
    PreviewButton->SetEnabled(valid);
    ZoomCombo->SetEnabled(valid);
  }
  if (!valid) {
    fileSize_ = 0;
    frameCount_ = 0;
    ShowIOParams(nullptr);
    PreviewButton->SetEnabled(false);
    ZoomCombo->SetEnabled(false);
    PlayButton->SetEnabled(false);
    PixView->Blank();
    ClearStrip();
  }
}

// Before loading, the record's Width and Height are set to the view's client size (at least 1),
// and the first GIF or TIFF image is asked for.
bool TOpenPixDialog::PreviewSingle(const std::string& path) {
  PlayButton->SetEnabled(false);
  ZoomCombo->SetEnabled(true);
  PixMView->SetVisible(false);
  PixView->SetVisible(true);
  ProgressBar->SetParent(PixView);
  ProgressBar->SetPosition(0);
  ProgressBar->SetVisible(true);
  TIOParamsVals& params = *PreviewLoader->IOParams;
  params.Width = std::max(PixView->GetClientWidth(), 1);
  params.Height = std::max(PixView->GetClientHeight(), 1);
  params.JPEG_Scale = ioJPEG_AUTOCALC;
  params.GIF_ImageIndex = 0;
  params.TIFF_ImageIndex = 0;
  PreviewLoader->AutoAdjustDPI = AutoAdjustDPI;
  PreviewLoader->FilteredAdjustDPI = FilteredAdjustDPI;
  PreviewLoader->LoadFromFile(path);
  // Aborting means a newer selection stopped this load. The caller then clears and previews again.
  if (PreviewLoader->Aborting) return false;
  frameCount_ = 1;
  ShowIOParams(PreviewLoader->IOParams);
  return true;
}

bool TOpenPixDialog::PreviewFrames(const std::string& path) {
  ZoomCombo->SetEnabled(false);
  PixView->SetVisible(false);
  PixMView->SetVisible(true);
  ProgressBar->SetParent(PixMView);
  ProgressBar->SetPosition(0);
  ProgressBar->SetVisible(true);
  FrameLoader->AutoAdjustDPI = AutoAdjustDPI;
  FrameLoader->FilteredAdjustDPI = FilteredAdjustDPI;
  FrameLoader->LoadFromFile(path);
  // A damaged file may still give its first frames; a newer selection
  // stopped the load and is previewed next.
  if (reselect_ || PixMView->GetImageCount() == 0) return false;
  // The play button answers only once every frame is in.
  PlayButton->SetEnabled(true);
  // The frame count is the loader's record count, one per loaded frame. The first frame is
  // selected so its information shows.
  frameCount_ = FrameLoader->GetParamsCount();
  PixMView->SelectSeek(iskFirst);
  ImageSelect(PixMView->GetSelectedIndex());
  const std::string ext = LowerCase(ExtractFileExt(path));
  // Auto-play applies only to AVI and readable GIF. A multi-page TIFF stays still until Play is
  // pressed.
  if (AlwaysAnimate && (ext == ".avi" || (ext == ".gif" && GifReadable()))) {
    PlayButton->SetDown(true);
    PixMView->SetPlaying(true);
  }
  return true;
}

void TOpenPixDialog::ClearStrip() {
  PixMView->SetPlaying(false);
  PlayButton->SetDown(false);
  PlayButton->SetEnabled(false);
  PixMView->Clear();
  // The loader keeps one record per image: none stay for images gone.
  while (FrameLoader->GetParamsCount() > PixMView->GetImageCount())
    FrameLoader->RemoveIOParam(FrameLoader->GetParamsCount() - 1);
  PixMView->SetBackGround(clWhite);
}

// An index outside the strip, such as -1 during playback, leaves the labels unchanged.
void TOpenPixDialog::ImageSelect(int idx) {
  // Playback deselects the strip; the information of the last frame
  // chosen stays meanwhile.
  if (idx < 0 || idx >= PixMView->GetImageCount()) return;
  if (TIOParamsVals* params = FrameLoader->GetParams(idx)) ShowIOParams(params);
}

// While playing, full-size preview and zoom are disabled. Raising the button turns them back on.
void TOpenPixDialog::PlayClick() {
  const bool down = PlayButton->GetDown();
  PixMView->SetPlaying(down);
  PreviewButton->SetEnabled(!down);
  ZoomCombo->SetEnabled(!down);
}

// The base class raises OnClose first, and then the views are emptied, so handlers of that event
// still see the preview.
void TOpenPixDialog::DoClose() {
  TIECommonDialog::DoClose();
  ClearStrip();
  PixView->Blank();
  if (Application) Application->CancelHint();
}

// Checking the box again re-previews the selection, but only while the form is shown. Unchecking
// empties the views and resets the zoom to 100.
void TOpenPixDialog::DoCheckPreview() {
  if (PreviewCheck->GetChecked()) {
    if (form_) DoSelectionChange();
    return;
  }
  ClearStrip();
  ShowIOParams(nullptr);
  PixView->SetBackGround(clWhite);
  PixView->Blank();
  PixView->SetZoom(100);
  PreviewButton->SetEnabled(false);
  ZoomCombo->SetEnabled(false);
  PlayButton->SetEnabled(false);
}

void TOpenPixDialog::PreviewClick() {
  const bool strip = PixMView->GetVisible();
  // The current frame: the one playing, else the selected one.
  const int frame = PixMView->GetPlaying() ? PixMView->GetVisibleFrame() : PixMView->GetSelectedIndex();
  // The strip needs a valid current frame and the single view needs a picture. Otherwise no window
  // opens.
  if (strip ? frame < 0 || frame >= PixMView->GetImageCount() : PixView->GetIsEmpty()) return;
  std::unique_ptr<TForm> preview(new TForm(this));
  preview->Name = "PreviewForm";
  preview->SetBorderStyle(bsSizeToolWin);
  preview->Position = poScreenCenter;
  preview->KeyPreview = true;
  preview->SetCaption(iemsg(IEMSG_PREVIEW, MsgLanguage) + ": " + GetFileName());
  auto* view = new TPixView(preview.get());
  view->Name = "PixView";
  view->SetParent(preview.get());
  view->SetAlign(alClient);
  view->SetMouseInteract(miZoom | miScroll);
  view->SetScrollBars(ssBoth);
  view->SetBackGround(clWhite);
  view->SetBackgroundStyle(iebsSolid);
  view->SetCenter(true);
  if (strip) {
    // The frame's bitmap is handed back to the strip right after Assign, which pairs the GetBitmap
    // call.
    view->Assign(PixMView->GetBitmap(frame));
    PixMView->ReleaseBitmap(frame);
  } else {
    view->Assign(PixView);
  }
  TBitmap* b = view->GetFBitmap();
  const int screenW = Screen ? Screen->GetWidth() : 1024, screenH = Screen ? Screen->GetHeight() : 768;
  // Each side is at least 100 and at most the screen's. For example, a picture 80 wide gives 100,
  // 500 gives 500, and 3000 on a 1920 screen gives 1920.
  auto side = [](int picture, int screen) { return picture <= 100 ? 100 : std::min(picture, screen); };
  preview->SetClientWidth(side(b->GetWidth(), screenW));
  preview->SetClientHeight(side(b->GetHeight(), screenH));
  // Escape closes the modal window. The unique_ptr frees it when this method returns.
  preview->OnKeyDown = [&preview](TObject*, Word& key, TShiftState) {
    if (key == VK_ESCAPE) preview->ModalResult = mrCancel;
  };
  preview->ShowModal();
}
