#include "imaging/view/dbpix.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "imaging/io/pixio.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/messages.h"
#include "platform/runtime/sysutils.h"

namespace {

// Sets a flag for a scope, clearing it also when a loader raises.
class TFlagScope {
 public:
  explicit TFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFlagScope() { flag_ = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
};

// The class name of the object as declared (with any namespace).
std::string DeclaredClassName(const TObject& object) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status);
  const std::string result = status == 0 && name ? name : "";
  std::free(name);
  return result;
}

// The save-parameters page of each field format; 0 for none.
TPreviewParams PageOfFormat(TDataFieldImageFormat format) {
  switch (format) {
    case ifBitmap: return ppBMP;
    case ifJpeg: return ppJPEG;
    case ifGif: return ppGIF;
    case ifPCX: return ppPCX;
    case ifTIFF: return ppTIFF;
    case ifPNG: return ppPNG;
    case ifTGA: return ppTGA;
    case ifPXM:
    case ifUnknown: break;
  }
  return 0;
}

}  // namespace

TPixDBView::TPixDBView(TComponent* Owner) : TPixView(Owner), dataLink_(new TFieldDataLink) {
  io_ = GetPixIO();
  dataLink_->Control = this;
  dataLink_->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
  dataLink_->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
  SetJPegQuality(25);
}

TPixDBView::~TPixDBView() { delete dataLink_; }

void TPixDBView::SetAutoDisplay(bool Value) {
  if (autoDisplay_ == Value) return;
  autoDisplay_ = Value;
  if (Value) LoadPicture();
}

void TPixDBView::ShowRecordAgain() {
  // As a move to the record shows it, a record without a picture included;
  // an edit not yet posted stays.
  if (!autoDisplay_ || modified_ || !DataReady()) return;
  DataChange(this);
}

void TPixDBView::SetDataFieldImageFormat(TDataFieldImageFormat Value) {
  dataFieldImageFormat_ = Value;
  ImageChange();
}

int TPixDBView::GetJPegQuality() const { return io_->IOParams->JPEG_Quality; }
void TPixDBView::SetJPegQuality(int Value) { io_->IOParams->JPEG_Quality = Value; }
TIOParamsVals* TPixDBView::GetIOParams() const { return io_->IOParams; }

TIOPreviewsParams TPixDBView::GetIOPreviewsParams() const { return io_->GetIOPreviewParams(); }
void TPixDBView::SetIOPreviewsParams(TIOPreviewsParams Value) { io_->SetIOPreviewParams(Value); }
TFont* TPixDBView::GetPreviewFont() const { return io_->GetPreviewFont(); }
void TPixDBView::SetPreviewFont(TFont* Value) { io_->SetPreviewFont(Value); }

bool TPixDBView::DoIOPreview() {
  const TPreviewParams page = PageOfFormat(dataFieldImageFormat_);
  return page != 0 && io_->DoIOPreviews(page);
}

void TPixDBView::SetAbsolutePath(const std::string& Value) {
  absolutePath_ = Value;
  modified_ = false;
  LoadPicture();
}

bool TPixDBView::DataReady() const {
  TDataSource* source = GetDataSource();
  return source && source->GetDataSet() && source->GetDataSet()->GetActive();
}

std::string TPixDBView::FileOfField() const {
  auto* text = dynamic_cast<TStringField*>(GetField());
  if (!text || !DataReady()) return "";
  const std::string name = text->GetAsString();
  return name.empty() ? "" : absolutePath_ + name;
}

void TPixDBView::DataChange(TObject*) {
  {
    // Clearing for the new record is no edit.
    TFlagScope loading(loading_);
    Clear();
    // A picture the I/O writes into for this view (a card's photo) empties
    // too: a record without a picture must not show the one before's.
    if (TImage* image = io_->GetAttachedTImage()) {
      image->GetPicture()->GetBitmap()->SetSize(0, 0);
      io_->SetTImage(image);  // the I/O takes the emptied bitmap again
    }
  }
  modified_ = false;
  if (DataReady() && autoDisplay_) LoadPicture();
}

void TPixDBView::LoadPicture() {
  if (modified_ || !DataReady()) return;
  auto* blob = dynamic_cast<TBlobField*>(GetField());
  if ((blob && blob->BlobSize() > 0) || dynamic_cast<TStringField*>(GetField())) LoadPictureEx(io_);
}

TDataFieldImageFormat TPixDBView::LoadedFieldImageFormat() {
  if (!autoDisplay_ || !DataReady()) return ifUnknown;
  if (auto* blob = dynamic_cast<TBlobField*>(GetField())) {
    TMemoryStream copy;
    blob->SaveToStream(&copy);
    copy.SetPosition(0);
    return IEFieldImageFormat(FindStreamFormat(&copy), true);
  }
  const std::string file = FileOfField();
  if (!file.empty() && FileExists(file)) return IEFieldImageFormat(FindFileFormat(file, false), true);
  return ifUnknown;
}

void TPixDBView::LoadPictureEx(TPixIO* IO) {
  IO->StreamHeaders = StreamHeaders;
  if (!DataReady()) return;
  auto* blob = dynamic_cast<TBlobField*>(GetField());
  if (blob && blob->BlobSize() > 0) {
    LoadBlob(IO, blob);
  } else if (dynamic_cast<TStringField*>(GetField())) {
    const std::string file = FileOfField();
    if (!file.empty() && FileExists(file)) LoadFile(IO, file);
  }
}

void TPixDBView::LoadBlob(TPixIO* IO, TBlobField* blob) {
  TFlagScope loading(loading_);
  TDataFieldImageFormat format = LoadedFieldImageFormat();
  TMemoryStream stream;
  blob->SaveToStream(&stream);
  stream.SetPosition(0);
  // After the graphic-field header only a BMP is tried.
  if (format == ifUnknown && IESkipGraphicFieldHeader(&stream)) format = ifBitmap;
  // What cannot be decoded is no picture of this record, not even part of one.
  if (!IELoadFieldImage(IO, &stream, format)) Clear();
}

void TPixDBView::LoadFile(TPixIO* IO, const std::string& fileName) {
  TFlagScope loading(loading_);
  const TDataFieldImageFormat format = LoadedFieldImageFormat();
  if (format == ifUnknown) {
    Clear();
    return;
  }
  // A file is read as a file: no stream header is looked for.
  if (!IELoadFieldImageFile(IO, fileName, format)) Clear();
}

void TPixDBView::UpdateData(TObject*) {
  io_->StreamHeaders = StreamHeaders;
  auto* blob = dynamic_cast<TBlobField*>(GetField());
  const std::string file = blob ? "" : FileOfField();
  if (!blob && file.empty()) return;
  // A format without a writer, or a writer that fails, must not replace the
  // stored picture with nothing. A file gets no stream header.
  if (!blob) {
    IESaveFieldImageFile(io_, file, dataFieldImageFormat_);
    return;
  }
  TMemoryStream stream;
  if (!IESaveFieldImage(io_, &stream, dataFieldImageFormat_)) return;
  stream.SetPosition(0);
  blob->LoadFromStream(&stream);
}

void TPixDBView::ImageChange() {
  TPixView::ImageChange();
  if (loading_) return;
  dataLink_->Modified();
  modified_ = true;
  Invalidate();
}

void TPixDBView::Dispatch(TMessage& message) {
  if (message.Msg == WM_LBUTTONDBLCLK) LoadPicture();
  TPixView::Dispatch(message);
}

void TPixDBView::Paint() {
  MarkBackBufferStale();
  TPixView::Paint();
}

bool TPixDBView::InRecordGrid() const {
  if (IsDesigning() || !DataReady()) return false;
  for (const TControl* c = this; c; c = c->GetParent()) {
    if (DeclaredClassName(*c) == "TDBCtrlGrid") return true;
    if (c->GetParent() == c) break;
  }
  return false;
}

std::unique_ptr<TPixView> TPixDBView::RecordView() {
  auto view = std::make_unique<TPixView>(this);
  view->SetVisible(false);
  view->SetParent(GetParent());
  view->AutoFit = AutoFit;
  view->SetCenter(GetCenter());
  view->SetBackGround(GetBackground());
  view->SetBounds(view->GetLeft(), view->GetTop(), GetWidth(), GetHeight());
  view->SetBorderStyle(GetBorderStyle());
  view->SetBackgroundStyle(GetBackgroundStyle());
  // The record is read for the grid's panel, not shown in this view.
  const bool invalidates = InvalidateOnUpdate;
  InvalidateOnUpdate = false;
  try {
    LoadPictureEx(view->GetPixIO());
  } catch (...) {
    InvalidateOnUpdate = invalidates;
    throw;
  }
  InvalidateOnUpdate = invalidates;
  return view;
}

void TPixDBView::PaintTo(TCanvas* Canvas, TBitmap* Bitmap) {
  if (!InRecordGrid()) return TPixView::PaintTo(Canvas, Bitmap);
  RecordView()->PaintTo(Canvas, Bitmap);
}

void TPixDBView::PaintToEx(TBitmap* Bitmap, uint8_t** RowPointers, const TRect* UpdateRect) {
  if (!InRecordGrid()) return TPixView::PaintToEx(Bitmap, RowPointers, UpdateRect);
  RecordView()->PaintToEx(Bitmap, RowPointers, UpdateRect);
}
