#include "imaging/view/qrdbpix.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <string_view>

#include "imaging/io/ieformats.h"
#include "imaging/io/pixio.h"
#include "imaging/view/barcodeprint.h"
#include "imaging/view/ievect.h"
#include "platform/runtime/classes.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/jpegframe.h"
#include "platform/report/printers.h"

TQRDBPix::TQRDBPix(TComponent* Owner) : TQRPicturePrintable(Owner), dataLink_(new TFieldDataLink) {
  dataLink_->Control = this;
  dataLink_->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
}

TQRDBPix::~TQRDBPix() { delete dataLink_; }

void TQRDBPix::AddPrintState(std::ostream& state) {
  TQRPicturePrintable::AddPrintState(state);
  TDataSource* source = GetDataSource();
  TDataSet* data = source ? source->GetDataSet() : nullptr;
  const std::string field = GetDataField();
  state << static_cast<const void*>(data) << ' ' << (data ? data->ChangeCount() : 0) << ' ' << field.size() << ':'
        << field << ' ' << StreamHeaders << PrintObjects << autoDisplay_ << ' ' << BarcodeTextField.size() << ':'
        << BarcodeTextField << ' ';
}

void TQRDBPix::SetAutoDisplay(bool Value) {
  if (autoDisplay_ == Value) return;
  autoDisplay_ = Value;
  if (Value) LoadPicture();
}

bool TQRDBPix::DataReady() const {
  TDataSource* source = GetDataSource();
  return source && source->GetDataSet() && source->GetDataSet()->GetActive();
}

TBlobField* TQRDBPix::BlobWithContent() const {
  auto* blob = dynamic_cast<TBlobField*>(GetField());
  return blob && DataReady() && blob->BlobSize() > 0 ? blob : nullptr;
}

void TQRDBPix::DataChange(TObject*) {
  if (DataReady() && autoDisplay_) LoadPicture();
}

void TQRDBPix::LoadPicture() {
  if (BlobWithContent()) dataFieldImageFormat_ = LoadedFieldImageFormat();
}

TDataFieldImageFormat TQRDBPix::LoadedFieldImageFormat() {
  auto* blob = dynamic_cast<TBlobField*>(GetField());
  if (!autoDisplay_ || !blob || !DataReady()) return ifUnknown;
  std::unique_ptr<TStream> stream(blob->DataSet()->CreateBlobStream(blob, bmRead));
  return IEFieldImageFormat(FindStreamFormat(stream.get()), false);
}

void TQRDBPix::LoadPictureEx(TPixIO* IO, TPixVect* Vect) {
  IO->StreamHeaders = StreamHeaders || PrintObjects;
  TBlobField* blob = BlobWithContent();
  if (!blob) return;
  const TDataFieldImageFormat format = LoadedFieldImageFormat();
  std::unique_ptr<TStream> stream(blob->DataSet()->CreateBlobStream(blob, bmRead));
  if (IO->Bitmap)
    IELoadFieldImage(IO, stream.get(), format);
  else
    IO->ParamsFromStream(stream.get());
  if (PrintObjects && Vect) {
    Vect->RemoveAllObjects();
    Vect->LoadFromStreamIEV(stream.get());
  }
}

namespace {

// What a field picture print found, handed back from the thread that drew
// it.
struct TFieldPictureResult {
  bool drawn = false;
  TQRPicturePlacement placement;
};

// The printer's dots per inch; the page's own when no printer answers.
int PrinterDpi() {
  try {
    const int dpi = Printer()->Resolution();
    if (dpi > 0) return dpi;
  } catch (const Exception&) {
  }
  return TQRPrinter::RecordDpi;
}

// The bytes of a string read as a stream, not copied.
class TBytesStream : public TCustomMemoryStream {
 public:
  explicit TBytesStream(const std::string& bytes) {
    SetPointer(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
  }
  int64_t Write(const void*, int64_t) override { return 0; }
};

// The bytes a field holds, as a read stream over it would give them, with
// no stream's copy between.
std::string FieldBytes(TBlobField* blob) { return blob->TBlobField::GetAsString(); }

// Decodes a field's bytes into `bitmap` as `format`, or as the format its
// bytes show when `sniff`; false when the decoder gave up half way (a
// picture of which only a part was read prints nothing).
bool DecodeFieldBytes(const std::string& bytes, bool sniff, TDataFieldImageFormat format, bool streamHeaders,
                      TBitmap& bitmap) {
  TBytesStream stream(bytes);
  if (sniff) {
    format = IEFieldImageFormat(FindStreamFormat(&stream), false);
    stream.SetPosition(0);
  }
  TPixIO io(nullptr);
  io.SetAttachedBitmap(&bitmap);
  io.StreamHeaders = streamHeaders;
  IELoadFieldImage(&io, &stream, format);
  return !io.Aborting;
}

// True once a 24-bit picture shows a third colour (a photo does at once).
bool HasThreeColours(const TBitmap& bitmap) {
  uint32_t colours[2] = {0, 0};
  int found = 0;
  for (int y = 0; y < bitmap.GetHeight(); ++y) {
    const uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.GetWidth(); ++x, row += 3) {
      const uint32_t c = uint32_t(row[0]) | uint32_t(row[1]) << 8 | uint32_t(row[2]) << 16;
      if ((found > 0 && c == colours[0]) || (found > 1 && c == colours[1])) continue;
      if (found == 2) return true;
      colours[found++] = c;
    }
  }
  return false;
}

// A whole 24-bit photo printed unchanged goes onto the page by the pixels
// just decoded, shared rather than copied through the canvas (the copy the
// canvas would keep of it holds the same pixels in the same form). False,
// with nothing added, for any other picture: fewer colours become a 1-bit
// picture, gamma or a cut make new pixels.
bool KeepWholePhoto(TBitmap& bitmap, const TQRPictureSettings& settings, TQRPrinter& printer,
                    const TQRPrinter::TAddDrawing& add, TQRPicturePlacement& placement) {
  const int bw = bitmap.GetWidth(), bh = bitmap.GetHeight();
  if (bitmap.GetPixelFormat() != pf24bit || settings.GammaCorrection != 1.0) return false;
  const TQRPicturePlacement r = IEReportPicturePlacement(settings, bw, bh);
  if (r.L <= 0 || r.M <= 0 || r.SrcWidth != bw || r.SrcHeight != bh || !HasThreeColours(bitmap)) return false;
  TQRDrawing d;
  d.Kind = TQRDrawing::dkPicture;
  d.Box = {r.Xi, r.Yi, r.Xi + r.L, r.Yi + r.M};
  d.Picture = printer.SharePicture(bitmap.Image());
  add(std::move(d));
  placement = r;
  return true;
}

// Decodes the bytes of a field picture and draws it on `canvas` (a photo
// through `add`): all a print does after reading the field, apart from the
// report's state and its picture store (which locks), so that it can run
// on another thread.
void DrawFieldPicture(TCanvas* canvas, const TQRPrinter::TAddDrawing& add, TQRPrinter& printer,
                      const std::string& bytes, bool sniff, bool streamHeaders, const TQRPictureSettings& settings,
                      TFieldPictureResult& result) {
  TBitmap bitmap;
  if (!DecodeFieldBytes(bytes, sniff, ifUnknown, streamHeaders, bitmap)) return;
  if (bitmap.GetWidth() < 1 || bitmap.GetHeight() < 1) return;
  if (!KeepWholePhoto(bitmap, settings, printer, add, result.placement))
    result.placement = IEDrawReportPicture(canvas, &bitmap, settings);
  result.drawn = true;
}

}  // namespace

bool TQRDBPix::PrintFieldJpeg(const std::string& bytes, double OfsX, double OfsY) {
  // As LoadedFieldImageFormat tells it, from the bytes already read.
  TBytesStream stream(bytes);
  if (!autoDisplay_ || IEFieldImageFormat(FindStreamFormat(&stream), false) != ifJpeg) return false;
  stream.SetPosition(0);
  int32_t length = 0;
  const bool headed = IEReadStreamHeader(&stream, IEJpegStreamMagic, length);
  // A header of length 0 marks a write that never finished.
  if (headed && length == 0) return false;
  const int64_t start = stream.GetPosition();
  int64_t size = int64_t(bytes.size()) - start;
  if (headed) size = std::min<int64_t>(size, length);
  if (size <= 0) return false;
  const std::string_view jpeg(bytes.data() + start, size_t(size));
  TJpegFrame frame;
  return ReadJpegFrame(jpeg, frame) && PrintWholeJpeg(std::string(jpeg), frame.Width, frame.Height, OfsX, OfsY);
}

void TQRDBPix::PrintFieldPicture(double OfsX, double OfsY) {
  TBlobField* blob = BlobWithContent();
  if (!blob) return;
  std::string bytes = FieldBytes(blob);
  if (PrintFieldJpeg(bytes, OfsX, OfsY)) return;
  // Decoding and drawing need nothing of the record once its bytes are
  // read: they may run on another thread while the report reads the next.
  auto result = std::make_shared<TFieldPictureResult>();
  const int print = prints_;
  TQRPrinter* printer = ParentReport->QRPrinter;
  printer->DrawDeferredWithDrawings(
      [result, printer, bytes = std::move(bytes), sniff = autoDisplay_, headers = StreamHeaders,
       settings = PictureSettings(OfsX, OfsY)](TCanvas* canvas, const TQRPrinter::TAddDrawing& add) {
        DrawFieldPicture(canvas, add, *printer, bytes, sniff, headers, settings, *result);
      },
      [this, result, print] {
        if (result->drawn && print == prints_) KeepPlacement(result->placement);
      });
}

namespace {

// What a barcode print found, handed back from the thread that drew it.
struct TBarcodeResult {
  TBarcodePrint printed = bpNoBars;
  TBarcodePlacement layout;
  TFieldPictureResult picture;
};

// Decodes a barcode field's bytes and prints them at whole dots per module,
// or, without bars or too long for the box, as any picture.
void DrawFieldBarcode(TCanvas* canvas, const TQRPrinter::TAddDrawing& add, const std::string& bytes,
                      TDataFieldImageFormat format, bool streamHeaders, const TQRPictureSettings& settings, int dpi,
                      TBarcodeResult& result) {
  TBitmap bitmap;
  if (!DecodeFieldBytes(bytes, false, format, streamHeaders, bitmap)) return;
  result.printed = IEDrawReportBarcode(
      canvas, bitmap, settings, dpi,
      [&add](const TRect& box, TColor color) {
        TQRDrawing fill;
        fill.Box = box;
        fill.Color = color;
        add(std::move(fill));
      },
      result.picture.placement, &result.layout);
  if (result.printed != bpPrinted) {
    if (bitmap.GetWidth() < 1 || bitmap.GetHeight() < 1) return;
    result.picture.placement = IEDrawReportPicture(canvas, &bitmap, settings);
  }
  result.picture.drawn = true;
}

}  // namespace

bool TQRDBPix::PrintBarcode(double OfsX, double OfsY) {
  TBlobField* blob = BlobWithContent();
  if (!blob) return false;
  const int record = ParentReport->DetailNumber();
  if (printerDpi_ == 0 || record <= 1) printerDpi_ = PrinterDpi();
  const TDataFieldImageFormat format = LoadedFieldImageFormat();
  if (format == ifJpeg) return PrintJpegBarcode(OfsX, OfsY);
  // Decoding and measuring need nothing of the record once its bytes (and
  // the text naming a barcode too long for its box) are read: they run on
  // another thread, the fills going on the page in print order.
  std::string bytes = FieldBytes(blob);
  const TField* textField = BarcodeTextField.empty() ? nullptr : blob->DataSet()->FindField(BarcodeTextField);
  auto result = std::make_shared<TBarcodeResult>();
  const int print = prints_;
  ParentReport->QRPrinter->DrawDeferredWithDrawings(
      [result, bytes = std::move(bytes), format, headers = StreamHeaders, settings = PictureSettings(OfsX, OfsY),
       dpi = printerDpi_](TCanvas* canvas, const TQRPrinter::TAddDrawing& add) {
        DrawFieldBarcode(canvas, add, bytes, format, headers, settings, dpi, *result);
      },
      [this, result, print, record, page = ParentReport->PageNumber(),
       text = textField ? textField->GetAsString() : std::string()] {
        if (result->printed == bpTooSmall)
          tooSmall_.push_back({record, page, text, result->layout.RoomMm, result->layout.NeededMm});
        if (result->picture.drawn && print == prints_) KeepPlacement(result->picture.placement);
      });
  return true;
}

bool TQRDBPix::PrintJpegBarcode(double OfsX, double OfsY) {
  TBlobField* blob = BlobWithContent();
  const int record = ParentReport->DetailNumber();
  // Decoded here: a JPEG without bars still goes onto the page in its bytes.
  TBitmap bitmap;
  {
    std::unique_ptr<TStream> stream(blob->DataSet()->CreateBlobStream(blob, bmRead));
    TPixIO io(nullptr);
    io.SetAttachedBitmap(&bitmap);
    io.StreamHeaders = StreamHeaders;
    IELoadFieldImage(&io, stream.get(), ifJpeg);
    if (io.Aborting) return false;
  }
  TQRPrinter* printer = ParentReport->QRPrinter;
  TQRPicturePlacement placed;
  TBarcodePlacement layout;
  const TBarcodePrint printed = IEDrawReportBarcode(
      printer->Canvas, bitmap, PictureSettings(OfsX, OfsY), printerDpi_,
      [printer](const TRect& box, TColor color) {
        TQRDrawing fill;
        fill.Box = box;
        fill.Color = color;
        printer->AddDrawing(std::move(fill));
      },
      placed, &layout);
  if (printed == bpTooSmall) {
    const TField* text = BarcodeTextField.empty() ? nullptr : blob->DataSet()->FindField(BarcodeTextField);
    tooSmall_.push_back({record, ParentReport->PageNumber(), text ? text->GetAsString() : std::string(),
                         layout.RoomMm, layout.NeededMm});
  }
  if (printed != bpPrinted) return false;  // the JPEG prints in its bytes
  KeepPlacement(placed);
  return true;
}

void TQRDBPix::Print(double OfsX, double OfsY) {
  ForgetPlacement();
  ++prints_;
  if (ParentReport && ParentReport->DetailNumber() <= 1) tooSmall_.clear();
  if (Barcodes && DataReady() && ParentReport && !PrintObjects && PrintBarcode(OfsX, OfsY)) {
    // Printed at whole printer dots per module, or as any picture.
  } else if (DataReady() && ParentReport && !PrintObjects) {
    PrintFieldPicture(OfsX, OfsY);
  } else if (DataReady() && ParentReport && PrintObjects) {
    // The view and its I/O component live for this print only.
    auto vect = std::make_unique<TPixVect>(this);
    vect->SetParent(this);
    TBitmap* bitmap = vect->GetFBitmap();
    auto io = std::make_unique<TPixIO>(this);
    io->SetAttachedBitmap(bitmap);
    LoadPictureEx(io.get(), vect.get());
    // A picture the decoder gave up on half way prints nothing, not a part
    // of it.
    if (io->Aborting) bitmap->SetSize(0, 0);
    if (PrintObjects) {
      vect->Update();
      vect->CopyObjectsToBack();
    }
    if (bitmap->GetWidth() >= 1 && bitmap->GetHeight() >= 1) PrintPicture(bitmap, OfsX, OfsY);
  }
  PrintFrameUnlessDecorated(OfsX, OfsY);
}
