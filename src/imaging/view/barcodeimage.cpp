#include "imaging/view/barcodeimage.h"

#include <cmath>
#include <cstring>

#include "imaging/view/barcodeprint.h"
#include "platform/graphics/fonts.h"
#include "platform/report/printers.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportprinter.h"

namespace {

// The pixels, format and size of `picture` with the box's size.
uint64_t LayoutKey(const TBitmap& picture, int boxWidth, int boxHeight) {
  uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ULL; };
  for (int v : {picture.GetWidth(), picture.GetHeight(), int(picture.GetPixelFormat()), boxWidth, boxHeight}) mix(v);
  // The bytes the pixels take, not a row's padding.
  const int rowBytes = (picture.GetWidth() * picture.Image().depth() + 7) / 8;
  for (int y = 0; y < picture.GetHeight(); ++y) {
    const uint8_t* row = picture.ScanLine(y);
    for (int i = 0; i + 8 <= rowBytes; i += 8) {
      uint64_t word;
      std::memcpy(&word, row + i, 8);
      mix(word);
    }
    for (int i = rowBytes / 8 * 8; i < rowBytes; ++i) mix(row[i]);
  }
  return h | 1;  // never 0, the key of nothing laid out
}

}  // namespace

int IEBarcodePrinterDpi() {
  try {
    const int dpi = Printer()->Resolution();
    if (dpi > 0) return dpi;
  } catch (const Exception&) {
  }
  return TQRPrinter::RecordDpi;
}

void TBarcodeImage::Paint() {
  auto* picture = dynamic_cast<TBitmap*>(GetPicture()->GetGraphic());
  if (!picture || picture->GetEmpty() || GetWidth() < 1 || GetHeight() < 1) return TImage::Paint();
  const uint64_t key = LayoutKey(*picture, GetWidth(), GetHeight());
  if (key != key_) {
    key_ = key;
    barcode_ = false;
    const TBarcodeGrid grid = IEFindBarcodeGrid(*picture);
    if (grid.Pixels > 0) {
      // The box as the report prints it, at its own top-left corner.
      TQRPictureSettings box;
      box.Size = {0, 0, ScreenPixelsToMm(GetWidth()), ScreenPixelsToMm(GetHeight())};
      const TBarcodePlacement placed =
          IEBarcodePlacement(box, grid, picture->GetWidth(), picture->GetHeight(), IEBarcodePrinterDpi());
      // Not one dot a module: printed fitted, as any picture.
      if (placed.Dots > 0) {
        IEResampleBarcode(*picture, grid, placed, printed_);
        // Page pixels to screen pixels.
        const double scale = double(ScreenPixelsPerInch()) / TQRPrinter::RecordDpi;
        const TQRPicturePlacement& r = placed.Placement;
        shown_ = {int(std::lround(r.Xi * scale)), int(std::lround(r.Yi * scale)),
                  int(std::lround((r.Xi + r.L) * scale)), int(std::lround((r.Yi + r.M) * scale))};
        barcode_ = true;
      }
    }
  }
  if (!barcode_) return TImage::Paint();
  TGraphicControl::GetCanvas()->StretchDraw(shown_, &printed_);
}
