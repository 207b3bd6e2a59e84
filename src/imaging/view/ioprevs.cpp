// The save-parameters dialog's pages and values: which pages show, the
// working values and how they fill a page, the preview of the encoded
// picture, and what OK writes back.
#include "imaging/view/ioprevs.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

#include "imaging/core/iestreams.h"
#include "imaging/core/ievalues.h"
#include "imaging/io/pixio.h"
#include "imaging/proc/pixproc.h"
#include "imaging/view/ioprevs_depth.h"
#include "imaging/view/pixview.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/runtime/sysutils.h"

// Wires the form's handlers once. The Apply button (Button4) starts disabled and is enabled by
// ReApply after a change. OnShow sets firstActivation_ so that only the first OnActivate of each
// showing fills the pages.
TfIOPreviews::TfIOPreviews(TComponent* owner) : TForm(owner) {
  BuildForm();
  WireHandlers();
  Button4->SetEnabled(false);
  OnShow = [this](TObject*) {
    firstActivation_ = true;
    if (SimplifiedParamsDialogs) ShortLayout();
  };
  OnActivate = [this](TObject*) { FormActivate(); };
  // Whenever the user zooms or scrolls the source view, the result view copies Pix1's zoom and
  // view origin. Both views then show the same area of the two pictures. The copy is done between
  // LockPaint and UnLockPaint.
  Pix1->OnViewChange = [this](TObject*, int) {
    Pix2->LockPaint();
    Pix2->SetZoom(Pix1->GetZoom());
    Pix2->SetViewXY(Pix1->GetViewX(), Pix1->GetViewY());
    Pix2->UnLockPaint();
  };
  // The preview encoder's progress percentages go through Progress, which scales them by
  // progressDivisor_ and progressOffset_.
  PreviewIO->OnProgress = [this](TObject*, int percent) { Progress(percent); };
}

TfIOPreviews::~TfIOPreviews() = default;

// Used only when SimplifiedParamsDialogs is set, from OnShow, before the first activation fills
// the pages.
void TfIOPreviews::ShortLayout() {
  // A low page control; the buttons close up to fit beside it.
  PageControl1->SetHeight(122);
  // The client area ends 8 pixels below the shortened page control.
  SetClientHeight(PageControl1->GetTop() + 122 + 8);
  const int top = PageControl1->GetTop(), x = Button1->GetLeft(), w = Button1->GetWidth();
  // Vertical offsets from the page control's top, one for each button below in the same order.
  // Each button is 22 high, so the gaps between them are 3 to 5 pixels.
  const int offsets[] = {0, 25, 52, 77, 102};
  TControl* buttons[] = {Button1, Button2, Button3, SpeedButton1, Button4};
  for (int i = 0; i < 5; ++i) buttons[i]->SetBounds(x, top + offsets[i], w, 22);
}

// Stores the caller's page set. With ppAUTO and an IOParams record, the page bit for
// IOParams->FileType is added. JP2 and J2K both map to the JPEG 2000 page, and other file types
// add nothing.
bool TfIOPreviews::SetPreviewParams(TPreviewParams pages) {
  pages_ = pages;
  if ((pages & ppAUTO) && IOParams) {
    switch (IOParams->FileType) {
      case ieftTIFF: pages_ |= ppTIFF; break;
      case ieftGIF: pages_ |= ppGIF; break;
      case ieftJPEG: pages_ |= ppJPEG; break;
      case ieftPCX: pages_ |= ppPCX; break;
      case ieftBMP: pages_ |= ppBMP; break;
      case ieftPNG: pages_ |= ppPNG; break;
      case ieftTGA: pages_ |= ppTGA; break;
      case ieftJP2:
      case ieftJ2K: pages_ |= ppJ2000; break;
      default: break;
    }
  }
  // Returns false only when pages_ is exactly ppAUTO. That happens when no format bit was added,
  // because IOParams is null or the file type is not listed.
  return pages_ != ppAUTO;
}

// Sheet tags are TIOPreviewPage values from 1 to 11. Returns 0 when there is no active page or its
// tab is hidden, and callers treat 0 as "nothing to preview".
int TfIOPreviews::ActivePageTag() const {
  TTabSheet* page = PageControl1->GetActivePage();
  return page && page->GetTabVisible() ? page->Tag : 0;
}

void TfIOPreviews::FormActivate() {
  // The colour dialogs of the panels reactivate this one: the working
  // values stay as the user left them.
  if (!firstActivation_) return;
  firstActivation_ = false;
  // Marks the dialog ready, then applies the lock state: when SpeedButton1 is down, changes
  // preview at once and Button3 is disabled.
  PageControl1->TabPosition = tpTop;
  ready_ = true;
  SpeedButton1->SetDown(DefaultLockPreview);
  Button3->SetEnabled(!SpeedButton1->GetDown());
  // Hidden while tabs are switched on and off, and shown again once the first visible sheet is
  // active.
  PageControl1->SetVisible(false);
  const bool all = pages_ & ppALL;
  auto shows = [&](TPreviewParams own) { return all || (pages_ & own); };
  // Indexed by page tag. Slot 0 is unused so that shown[i] matches TabSheets[i].
  bool shown[kIOPreviewPageCount + 1] = {};
  // In the simplified mode only the short JPEG, TIFF and GIF pages appear, plus the single-form
  // pages. Here only the JPEG page honours ppALL; the other pages need their own bit.
  if (SimplifiedParamsDialogs) {
    shown[iopJPEG2] = shows(ppJPEG);
    shown[iopTIFF2] = pages_ & ppTIFF;
    shown[iopGIF2] = pages_ & ppGIF;
    shown[iopBMP1] = pages_ & ppBMP;
    shown[iopPCX1] = pages_ & ppPCX;
    shown[iopPNG1] = pages_ & ppPNG;
    shown[iopTGA1] = pages_ & ppTGA;
    shown[iopJ20001] = pages_ & ppJ2000;
  } else {
    shown[iopJPEG1] = shows(ppJPEG);
    shown[iopTIFF1] = shows(ppTIFF);
    shown[iopGIF1] = shows(ppGIF);
    shown[iopBMP1] = shows(ppBMP);
    shown[iopPCX1] = shows(ppPCX);
    shown[iopPNG1] = shows(ppPNG);
    shown[iopTGA1] = shows(ppTGA);
    shown[iopJ20001] = shows(ppJ2000);
  }
  // The short forms of the shared pages hide their extra controls.
  const bool full = !SimplifiedParamsDialogs;
  // These controls belong to the PNG, TGA and JPEG 2000 pages and hold the extra fields that the
  // simplified mode leaves out.
  for (TControl* c : std::initializer_list<TControl*>{Label54, Panel1, GroupBox5, Label63, Panel5, Label64, Edit13,
                                                      Label65, Edit14, Label71, ComboBox15})
    c->SetVisible(full);
  TTabSheet* first = nullptr;
  // The lowest visible tag becomes the active page. With no page shown, the control keeps whatever
  // page it had.
  for (int i = 1; i <= kIOPreviewPageCount; ++i) {
    TabSheets[size_t(i)]->SetTabVisible(shown[i]);
    if (shown[i] && !first) first = TabSheets[size_t(i)];
  }
  if (first) PageControl1->SetActivePage(first);
  PageControl1->SetVisible(true);
  // Loads IOParams into the working values and fills the now active page. Fit scales the source
  // into Pix1 before the first preview runs.
  ResetParameters();
  ApplyParameters();
  Pix1->Fit();
  // Lets pending paint and layout messages run before PageControl1Change starts the first,
  // possibly slow, encode.
  if (Application) Application->ProcessMessages();
  PageControl1Change();
}

// On every page switch the working values are reloaded from IOParams, so edits made on the
// previous page and not applied are dropped. The new page is then previewed into Pix2 and Apply is
// disabled again.
void TfIOPreviews::PageControl1Change() {
  ready_ = true;
  ResetParameters();
  ApplyParameters();
  if (ActivePageTag()) ApplyAct(Pix2);
  Button4->SetEnabled(false);
}

void TfIOPreviews::ResetParameters() {
  // With no IOParams, v_ keeps its current values (at first the TValues defaults).
  if (!IOParams) return;
  const TIOParamsVals& p = *IOParams;
  v_.JpegQuality = p.JPEG_Quality;
  v_.JpegColorspace = p.JPEG_Colorspace;
  // A stored DCT method above ioJPEG_FLOAT is not copied, so JpegDct keeps its previous value and
  // the combo box index stays in range.
  if (p.JPEG_DctMethod <= ioJPEG_FLOAT) v_.JpegDct = p.JPEG_DctMethod;
  v_.JpegOptimal = p.JPEG_OptimalHuffman;
  v_.JpegSmoothing = p.JPEG_Smoothing;
  v_.JpegProgressive = p.JPEG_Progressive;
  v_.J2kRate = p.J2000_Rate;
  v_.J2kColorSpace = p.J2000_ColorSpace;
  v_.TiffCompression = p.TIFF_Compression;
  v_.TiffImageIndex = p.TIFF_ImageIndex;
  v_.TiffPhotometric = p.TIFF_PhotometInterpret;
  v_.TiffX = p.TIFF_XPosition;
  v_.TiffY = p.TIFF_YPosition;
  v_.TiffDocument = p.TIFF_DocumentName;
  v_.TiffDescription = p.TIFF_ImageDescription;
  v_.TiffPageName = p.TIFF_PageName;
  v_.TiffPageNumber = p.TIFF_PageNumber;
  v_.TiffPageCount = p.TIFF_PageCount;
  v_.TiffLzwDecompress = p.TIFF_LZWDecompress;
  v_.TiffLzwCompress = p.TIFF_LZWCompress;
  v_.GifImageIndex = p.GIF_ImageIndex;
  v_.GifLeft = p.GIF_Left;
  v_.GifTop = p.GIF_Top;
  v_.GifDelay = p.GIF_DelayTime;
  v_.GifTransparent = p.GIF_TransparentFlag;
  v_.GifTransparentColor = p.GIF_TransparentColor;
  v_.GifInterlaced = p.GIF_Interlaced;
  v_.GifBackground = p.GIF_Background;
  v_.GifLzwDecompress = p.GIF_LZWDecompress;
  v_.GifLzwCompress = p.GIF_LZWCompress;
  // The depth combo-box choices of BMP, PCX, PNG and TGA are derived from the record's bits and
  // samples. The BMP helper also receives the current BmpChoice.
  v_.Bits = p.BitsPerSample;
  v_.Samples = p.SamplesPerPixel;
  v_.BmpCompression = p.BMP_Compression;
  v_.BmpChoice = BmpChoiceOfDepth(v_.Bits, v_.Samples, v_.BmpChoice);
  v_.PcxCompression = p.PCX_Compression;
  v_.PcxChoice = PcxChoiceOfDepth(v_.Bits, v_.Samples);
  v_.PngChoice = ThreeChoiceOfDepth(v_.Bits, v_.Samples);
  v_.PngInterlaced = p.PNG_Interlaced;
  v_.PngBackground = p.PNG_Background;
  v_.PngFilter = p.PNG_Filter;
  v_.PngCompression = p.PNG_Compression;
  v_.TgaChoice = ThreeChoiceOfDepth(v_.Bits, v_.Samples);
  v_.TgaBackground = p.TGA_Background;
  v_.TgaCompressed = p.TGA_Compressed;
  v_.TgaName = p.TGA_JobName;
  v_.TgaDescription = p.TGA_ImageID;
}

// Maps a page tag to the label that shows the uncompressed size on that page. Any other tag,
// including 0, gives nullptr.
TLabel* TfIOPreviews::RawLabel(int tag) const {
  switch (tag) {
    case iopJPEG1: return Label4;
    case iopJPEG2: return Label74;
    case iopTIFF1: return Label11;
    case iopTIFF2: return Label78;
    case iopGIF1: return Label28;
    case iopGIF2: return Label84;
    case iopBMP1: return Label40;
    case iopPCX1: return Label46;
    case iopPNG1: return Label51;
    case iopTGA1: return Label59;
    case iopJ20001: return Label68;
    default: return nullptr;
  }
}

// Maps a page tag to the label that shows the measured encoded size on that page, or nullptr for
// an unknown tag.
TLabel* TfIOPreviews::CompressedLabel(int tag) const {
  switch (tag) {
    case iopJPEG1: return Label25;
    case iopJPEG2: return Label76;
    case iopTIFF1: return Label18;
    case iopTIFF2: return Label80;
    case iopGIF1: return Label30;
    case iopGIF2: return Label86;
    case iopBMP1: return Label42;
    case iopPCX1: return Label48;
    case iopPNG1: return Label53;
    case iopTGA1: return Label61;
    case iopJ20001: return Label70;
    default: return nullptr;
  }
}

// Estimates the raw size from Pix1's bitmap: 1 bit per pixel for pf1bit and 24 for every other
// format, with each row padded to 4 bytes. For example, width 100 at 24 bits gives (2400+31)/32*4
// = 300 bytes per row. Width 100 at 1 bit gives (100+31)/32*4 = 16 bytes per row.
void TfIOPreviews::ShowRawSize(TLabel* label) {
  if (!label) return;
  TBitmap* source = Pix1->GetFBitmap();
  const int64_t bits = source->GetPixelFormat() == pf1bit ? 1 : 24;
  const int64_t row = (bits * source->GetWidth() + 31) / 32 * 4;
  label->SetCaption(IntToStr(row * source->GetHeight()) + " bytes");
}

// Picks the TIFF colours item from the depth, then overrides it by photometric. CMYK, YCbCr and
// CIELAB force item 4. The RGB, palette and mask kinds keep the depth item unless it is 0, which
// becomes 4. Every other photometric gives 0 for 1-bit and 2 otherwise.
void TfIOPreviews::FillTiffColours() {
  int colours = TiffChoiceOfDepth(v_.Bits, v_.Samples, false);
  switch (v_.TiffPhotometric) {
    case ioTIFF_CMYK:
    case ioTIFF_YCBCR:
    case ioTIFF_CIELAB: colours = 4; break;
    case ioTIFF_RGB:
    case ioTIFF_RGBPALETTE:
    case ioTIFF_TRANSPMASK:
      if (colours == 0) colours = 4;
      break;
    default: colours = v_.Bits == 1 ? 0 : 2; break;
  }
  ComboBox4->SetItemIndex(colours);
  ComboBox3->SetItemIndex(int(v_.TiffPhotometric));
  // Records the pair just shown, so later code can compare against the last photometric and
  // colours item.
  lastTiffPhotometric_ = int(v_.TiffPhotometric);
  lastTiffColours_ = colours;
}

// Copies v_ into the active page's controls. ready_ is cleared during the copy, so Ready() reports
// false while the controls change, and its earlier value is restored at the end.
void TfIOPreviews::ApplyParameters() {
  const bool wasReady = ready_;
  ready_ = false;
  const int tag = ActivePageTag();
  switch (tag) {
    case iopJPEG1:
      TrackBar13->SetPosition(v_.JpegQuality);
      Edit22->SetText(IntToStr(v_.JpegQuality));
      ComboBox1->SetItemIndex(int(v_.JpegDct));
      Edit23->SetText(IntToStr(v_.JpegSmoothing));
      CheckBox2->SetChecked(v_.JpegOptimal);
      CheckBox3->SetChecked(v_.JpegProgressive);
      ComboBox13->SetItemIndex(int(v_.JpegColorspace));
      break;
    case iopJPEG2:
      TrackBar2->SetPosition(v_.JpegQuality);
      Edit16->SetText(IntToStr(v_.JpegQuality));
      break;
    case iopTIFF1:
      ComboBox2->SetItemIndex(int(v_.TiffCompression));
      Edit1->SetText(IntToStr(v_.TiffImageIndex));
      FillTiffColours();
      Edit4->SetText(v_.TiffDocument);
      Edit5->SetText(v_.TiffDescription);
      Edit6->SetText(v_.TiffPageName);
      Edit7->SetText(IntToStr(v_.TiffPageNumber));
      Edit8->SetText(IntToStr(v_.TiffPageCount));
      Edit2->SetText(IntToStr(v_.TiffX));
      Edit3->SetText(IntToStr(v_.TiffY));
      break;
    // The four fax and CCITT compressions use their enum value as the item index and force v_ to 1
    // bit and 1 sample. LZW and PackBits use items 5 and 6, and anything else shows item 0.
    case iopTIFF2: {
      int item = 0;
      switch (v_.TiffCompression) {
        case ioTIFF_CCITT1D:
        case ioTIFF_G3FAX1D:
        case ioTIFF_G3FAX2D:
        case ioTIFF_G4FAX:
          item = int(v_.TiffCompression);
          v_.Bits = 1;
          v_.Samples = 1;
          break;
        case ioTIFF_LZW: item = 5; break;
        case ioTIFF_PACKBITS: item = 6; break;
        default: item = 0; break;
      }
      ComboBox16->SetItemIndex(item);
      ComboBox17->SetItemIndex(TiffChoiceOfDepth(v_.Bits, v_.Samples, true));
      break;
    }
    case iopGIF1:
      // Item index is bits - 1, limited to 0..7. For example, 8 bits gives item 7, and 0 or
      // negative bits give item 0.
      ComboBox5->SetItemIndex(std::clamp(v_.Bits - 1, 0, 7));
      Edit9->SetText(IntToStr(v_.GifImageIndex));
      CheckBox4->SetChecked(v_.GifTransparent);
      Label34->SetEnabled(v_.GifTransparent);
      Panel3->SetEnabled(v_.GifTransparent);
      Panel3->SetColor(TRGB2TColor(v_.GifTransparentColor));
      CheckBox5->SetChecked(v_.GifInterlaced);
      Panel4->SetColor(TRGB2TColor(v_.GifBackground));
      Edit10->SetText(IntToStr(v_.GifLeft));
      Edit11->SetText(IntToStr(v_.GifTop));
      Edit12->SetText(IntToStr(v_.GifDelay));
      break;
    case iopGIF2: ComboBox18->SetItemIndex(std::clamp(v_.Bits - 1, 0, 7)); break;
    case iopBMP1:
      ComboBox6->SetItemIndex(int(v_.BmpCompression));
      ComboBox7->SetItemIndex(v_.BmpChoice);
      break;
    case iopPCX1:
      ComboBox8->SetItemIndex(int(v_.PcxCompression));
      ComboBox9->SetItemIndex(v_.PcxChoice);
      break;
    case iopPNG1:
      ComboBox10->SetItemIndex(v_.PngChoice);
      Panel1->SetColor(TRGB2TColor(v_.PngBackground));
      ComboBox11->SetItemIndex(int(v_.PngFilter));
      CheckBox6->SetChecked(v_.PngInterlaced);
      ComboBox12->SetItemIndex(std::clamp(v_.PngCompression, 0, 9));
      break;
    case iopTGA1:
      ComboBox14->SetItemIndex(v_.TgaChoice);
      Panel5->SetColor(TRGB2TColor(v_.TgaBackground));
      CheckBox1->SetChecked(v_.TgaCompressed);
      Edit13->SetText(v_.TgaName);
      Edit14->SetText(v_.TgaDescription);
      break;
    case iopJ20001:
      // The rate is shown in thousandths and truncated, so 0.25 gives position and text 250.
      TrackBar1->SetPosition(int(std::trunc(v_.J2kRate * 1000)));
      Edit15->SetText(IntToStr(int64_t(std::trunc(v_.J2kRate * 1000))));
      ComboBox15->SetItemIndex(int(v_.J2kColorSpace));
      break;
    default: break;
  }
  // Every page refreshes its raw-size label after its controls are filled. A tag of 0 gives no
  // label.
  ShowRawSize(RawLabel(tag));
  ready_ = wasReady;
}

void TfIOPreviews::Progress(int percent) {
  // For JPEG and JPEG 2000, ApplyAct sets divisor 2, with offset 0 while encoding and 50 while
  // decoding. The bar therefore runs 0-50 and then 50-100. For example, 60 percent during decoding
  // shows 80.
  ProgressBar1->SetPosition(percent / progressDivisor_ + progressOffset_);
}

namespace {

// The number of colours of a depth, (2^bits)^samples, saturated.
int64_t ColoursOf(int bits, int samples) {
  const int64_t total = int64_t(std::max(bits, 0)) * std::max(samples, 0);
  return total >= 31 ? (int64_t(1) << 31) : (int64_t(1) << total);
}

}  // namespace

// Does nothing when no page is active or no view is given. PreviewIO's own parameter record gets
// the working values, so IOParams is never touched here.
void TfIOPreviews::ApplyAct(TPixView* view) {
  const int tag = ActivePageTag();
  if (!tag || !view) return;
  TBitmap* source = Pix1->GetFBitmap();
  TBitmap* result = view->GetFBitmap();
  TIOParamsVals& pp = *PreviewIO->IOParams;
  TLabel* sizes[2] = {CompressedLabel(tag), nullptr};
  // The full and short JPEG, TIFF and GIF pages both receive the size, so switching between the
  // two forms shows the last measurement.
  if (tag == iopJPEG1 || tag == iopJPEG2) sizes[1] = tag == iopJPEG1 ? Label76 : Label25;
  if (tag == iopTIFF1 || tag == iopTIFF2) sizes[1] = tag == iopTIFF1 ? Label80 : Label18;
  if (tag == iopGIF1 || tag == iopGIF2) sizes[1] = tag == iopGIF1 ? Label86 : Label30;
  previewError_.clear();
  progressDivisor_ = 1;
  progressOffset_ = 0;
  // progressDivisor_ and progressOffset_ are reset to 1 and 0 for each run. The JPEG and JPEG 2000
  // branch changes them for its two passes.
  int64_t written = 0;

  // Reduces the result to the depth's colours through a palette.
  auto reduceByPalette = [&](int bits, int samples) {
    // Depths of 257 colours or more need no palette, so the preview colour map is cleared. Smaller
    // depths quantize the result into n colours and install that palette. For example, 4 bits by 1
    // sample gives 16.
    const int64_t n = ColoursOf(bits, samples);
    if (n >= 257) {
      pp.SetColorMap(nullptr, 0);
      return;
    }
    PreviewProc->SetAttachedBitmap(result);
    std::vector<TRGB> palette(static_cast<size_t>(n));
    PreviewProc->ConvertToPalette(int(n), palette);
    pp.SetColorMap(palette.data(), int(n));
  };
  auto copySource = [&] {
    result->Assign(source);
    // The result always holds a 24-bit copy of the source before any depth reduction.
    if (result->GetPixelFormat() != pf24bit) result->SetPixelFormat(pf24bit);
  };

  try {
    PreviewIO->SetAttachedBitmap(source);
    // JPEG and JPEG 2000 are lossy, so the stream is really decoded back into the result, and the
    // view shows true compression artefacts.
    if (tag == iopJPEG1 || tag == iopJPEG2 || tag == iopJ20001) {
      auto stream = std::make_unique<TMemoryStream>();
      progressDivisor_ = 2;
      if (tag == iopJ20001) {
        pp.J2000_Rate = v_.J2kRate;
        pp.J2000_ColorSpace = v_.J2kColorSpace;
        PreviewIO->SaveToStreamJ2K(stream.get());
      } else {
        pp.JPEG_Quality = v_.JpegQuality;
        pp.JPEG_Colorspace = v_.JpegColorspace;
        pp.JPEG_DctMethod = v_.JpegDct;
        pp.JPEG_OptimalHuffman = v_.JpegOptimal;
        pp.JPEG_Smoothing = v_.JpegSmoothing;
        pp.JPEG_Progressive = v_.JpegProgressive;
        PreviewIO->SaveToStreamJpeg(stream.get());
      }
      // An aborted encode raises an exception with this message, so no partial stream size is
      // reported.
      if (PreviewIO->Aborting) throw Exception("the encoder stopped");
      written = stream->GetSize();
      stream->SetPosition(0);
      progressOffset_ = 50;
      // The decoder reads from the start of the same stream into the result bitmap.
      PreviewIO->SetAttachedBitmap(result);
      if (tag == iopJ20001)
        PreviewIO->LoadFromStreamJ2K(stream.get());
      else
        PreviewIO->LoadFromStreamJpeg(stream.get());
      if (PreviewIO->Aborting) throw Exception("the decoder stopped");
    } else {
      // The lossless formats are written only to TNulStream to measure the byte count. The result
      // is then made by copying the source and reducing its colours to the chosen depth.
      TNulStream null;
      int bits = v_.Bits, samples = v_.Samples;
      switch (tag) {
        case iopTIFF1:
        case iopTIFF2:
          pp.TIFF_LZWDecompress = v_.TiffLzwDecompress;
          pp.TIFF_LZWCompress = v_.TiffLzwCompress;
          pp.TIFF_Compression = v_.TiffCompression;
          pp.TIFF_PhotometInterpret = v_.TiffPhotometric;
          break;
        case iopGIF1:
        case iopGIF2:
          pp.GIF_LZWDecompress = v_.GifLzwDecompress;
          pp.GIF_LZWCompress = v_.GifLzwCompress;
          // GIF is always previewed with one sample per pixel at v_.Bits bits.
          samples = 1;
          pp.GIF_Interlaced = v_.GifInterlaced;
          break;
        case iopBMP1:
          pp.BMP_Compression = v_.BmpCompression;
          // BMP, PCX, PNG and TGA turn their depth choice into bits and samples, which replace the
          // v_ values copied above.
          BmpDepthOfChoice(v_.BmpChoice, bits, samples);
          break;
        case iopPCX1:
          pp.PCX_Compression = v_.PcxCompression;
          PcxDepthOfChoice(v_.PcxChoice, bits, samples);
          break;
        case iopPNG1:
          ThreeDepthOfChoice(v_.PngChoice, bits, samples);
          pp.PNG_Interlaced = v_.PngInterlaced;
          pp.PNG_Filter = v_.PngFilter;
          pp.PNG_Compression = v_.PngCompression;
          break;
        case iopTGA1:
          ThreeDepthOfChoice(v_.TgaChoice, bits, samples);
          pp.TGA_Compressed = v_.TgaCompressed;
          break;
        default: break;
      }
      pp.BitsPerSample = bits;
      pp.SamplesPerPixel = samples;
      switch (tag) {
        case iopTIFF1:
        case iopTIFF2: PreviewIO->SaveToStreamTIFF(&null); break;
        case iopGIF1:
        case iopGIF2: PreviewIO->SaveToStreamGif(&null); break;
        case iopBMP1: PreviewIO->SaveToStreamBMP(&null); break;
        case iopPCX1: PreviewIO->SaveToStreamPCX(&null); break;
        case iopPNG1: PreviewIO->SaveToStreamPNG(&null); break;
        default: PreviewIO->SaveToStreamTGA(&null); break;
      }
      if (PreviewIO->Aborting) throw Exception("the encoder stopped");
      written = null.GetSize();
      copySource();
      if (tag == iopTIFF1 || tag == iopTIFF2) {
        // An 8-bit, one-sample TIFF with a grey photometric is previewed as greyscale with no
        // palette. Other photometrics ordered before ioTIFF_CMYK get palette reduction, and the
        // rest show the 24-bit copy.
        const bool gray = v_.TiffPhotometric == ioTIFF_WHITEISZERO || v_.TiffPhotometric == ioTIFF_BLACKISZERO;
        if (gray && bits == 8 && samples == 1) {
          PreviewProc->SetAttachedBitmap(result);
          PreviewProc->ConvertToGray();
          pp.SetColorMap(nullptr, 0);
        } else if (v_.TiffPhotometric < ioTIFF_CMYK) {
          reduceByPalette(bits, samples);
        }
      } else if (tag == iopBMP1 || tag == iopPCX1) {
        // BMP and PCX reduce colours only when the depth allows 256 or fewer, for example 4 bits
        // by 1 sample gives 16. True-colour depths stay 24-bit.
        const int64_t n = ColoursOf(bits, samples);
        if (n <= 256) {
          PreviewProc->SetAttachedBitmap(result);
          PreviewProc->ConvertTo(int(n));
        }
      } else {
        reduceByPalette(bits, samples);
      }
    }
    // Both size labels get the byte count, from the memory stream or from the null stream.
    for (TLabel* l : sizes)
      if (l) l->SetCaption(IntToStr(written) + " bytes");
  } catch (const std::exception& e) {
    // The result shows the source unchanged and the size label the reason.
    previewError_ = e.what();
    // An exception with an empty message still shows a reason.
    if (previewError_.empty()) previewError_ = "error";
    copySource();
    for (TLabel* l : sizes)
      if (l) l->SetCaption("! " + previewError_);
  }
  // Runs after success and after failure alike: the source is detached from PreviewIO, the
  // progress bar returns to 0, and the view repaints.
  PreviewIO->SetAttachedBitmap(nullptr);
  ProgressBar1->SetPosition(0);
  view->Update();
  // A fresh result in Pix2 takes Pix1's zoom and origin, the same as the OnViewChange handler
  // does.
  if (view == Pix2) {
    Pix2->LockPaint();
    Pix2->SetZoom(Pix1->GetZoom());
    Pix2->SetViewXY(Pix1->GetViewX(), Pix1->GetViewY());
    Pix2->UnLockPaint();
  }
}

// Called after a value changes. Apply becomes available, and the preview is redone at once only
// while SpeedButton1 is down.
void TfIOPreviews::ReApply() {
  Button4->SetEnabled(true);
  if (!SpeedButton1->GetDown()) return;
  ApplyAct(Pix2);
}

// Writes back only the active page's format into IOParams. Values edited on other pages were
// already dropped by PageControl1Change. With no IOParams or no active page, nothing changes.
void TfIOPreviews::OkClick() {
  if (!IOParams) return;
  TIOParamsVals& p = *IOParams;
  switch (ActivePageTag()) {
    case iopJPEG1:
    case iopJPEG2:
      p.JPEG_Quality = v_.JpegQuality;
      p.JPEG_Colorspace = v_.JpegColorspace;
      // Same guard as ResetParameters: a DCT value above ioJPEG_FLOAT leaves the stored method
      // unchanged.
      if (v_.JpegDct <= ioJPEG_FLOAT) p.JPEG_DctMethod = v_.JpegDct;
      p.JPEG_OptimalHuffman = v_.JpegOptimal;
      p.JPEG_Smoothing = v_.JpegSmoothing;
      p.JPEG_Progressive = v_.JpegProgressive;
      break;
    case iopTIFF1:
    case iopTIFF2:
      p.TIFF_Compression = v_.TiffCompression;
      p.TIFF_ImageIndex = v_.TiffImageIndex;
      p.TIFF_PhotometInterpret = v_.TiffPhotometric;
      p.TIFF_XPosition = v_.TiffX;
      p.TIFF_YPosition = v_.TiffY;
      p.TIFF_DocumentName = v_.TiffDocument;
      p.TIFF_ImageDescription = v_.TiffDescription;
      p.TIFF_PageName = v_.TiffPageName;
      p.TIFF_PageNumber = v_.TiffPageNumber;
      p.TIFF_PageCount = v_.TiffPageCount;
      p.SamplesPerPixel = v_.Samples;
      p.BitsPerSample = v_.Bits;
      break;
    case iopGIF1:
    case iopGIF2:
      p.GIF_ImageIndex = v_.GifImageIndex;
      p.GIF_Left = v_.GifLeft;
      p.GIF_Top = v_.GifTop;
      p.GIF_DelayTime = v_.GifDelay;
      p.GIF_TransparentFlag = v_.GifTransparent;
      p.GIF_TransparentColor = v_.GifTransparentColor;
      p.GIF_Interlaced = v_.GifInterlaced;
      p.GIF_Background = v_.GifBackground;
      // GIF writes only the bit depth and leaves SamplesPerPixel as it was.
      p.BitsPerSample = v_.Bits;
      break;
    case iopBMP1:
      p.BMP_Compression = v_.BmpCompression;
      // The depth choice is written straight into the record's bits and samples fields through
      // their Assigned() accessors.
      BmpDepthOfChoice(v_.BmpChoice, p.BitsPerSample.Assigned(), p.SamplesPerPixel.Assigned());
      break;
    case iopPCX1:
      p.PCX_Compression = v_.PcxCompression;
      PcxDepthOfChoice(v_.PcxChoice, p.BitsPerSample.Assigned(), p.SamplesPerPixel.Assigned());
      break;
    case iopPNG1:
      ThreeDepthOfChoice(v_.PngChoice, p.BitsPerSample.Assigned(), p.SamplesPerPixel.Assigned());
      p.PNG_Background = v_.PngBackground;
      p.PNG_Interlaced = v_.PngInterlaced;
      p.PNG_Filter = v_.PngFilter;
      p.PNG_Compression = v_.PngCompression;
      break;
    case iopTGA1:
      ThreeDepthOfChoice(v_.TgaChoice, p.BitsPerSample.Assigned(), p.SamplesPerPixel.Assigned());
      p.TGA_Background = v_.TgaBackground;
      p.TGA_Compressed = v_.TgaCompressed;
      p.TGA_JobName = v_.TgaName;
      p.TGA_ImageID = v_.TgaDescription;
      break;
    case iopJ20001:
      // JPEG 2000 is always written at 8 bits per sample: 1 sample for the grey colour space and 3
      // for any other.
      p.BitsPerSample = 8;
      p.SamplesPerPixel = v_.J2kColorSpace == ioJ2000_GRAYLEV ? 1 : 3;
      p.J2000_ColorSpace = v_.J2kColorSpace;
      p.J2000_Rate = v_.J2kRate;
      break;
    default: break;
  }
}

// Apply writes the same values as OK, then disables itself until ReApply runs after the next
// change.
void TfIOPreviews::ApplyClick() {
  OkClick();
  Button4->SetEnabled(false);
}
