#include "imaging/view/barcodeimage.h"

#include <cmath>

#include "imaging/view/barcodeprint.h"
#include "platform/graphics/fonts.h"
#include "platform/report/printers.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportprinter.h"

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
  const TBarcodeGrid grid = IEFindBarcodeGrid(*picture);
  if (grid.Pixels < 1) return TImage::Paint();
  // The box as the report prints it, at its own top-left corner.
  TQRPictureSettings box;
  box.Size = {0, 0, ScreenPixelsToMm(GetWidth()), ScreenPixelsToMm(GetHeight())};
  const TBarcodePlacement placed =
      IEBarcodePlacement(box, grid, picture->GetWidth(), picture->GetHeight(), IEBarcodePrinterDpi());
  if (placed.Dots < 1) return TImage::Paint();  // printed fitted, as any picture
  TBitmap printed;
  IEResampleBarcode(*picture, grid, placed, printed);
  // Page pixels to screen pixels.
  const double scale = double(ScreenPixelsPerInch()) / TQRPrinter::RecordDpi;
  const TQRPicturePlacement& r = placed.Placement;
  const TRect shown{int(std::lround(r.Xi * scale)), int(std::lround(r.Yi * scale)),
                    int(std::lround((r.Xi + r.L) * scale)), int(std::lround((r.Yi + r.M) * scale))};
  TGraphicControl::GetCanvas()->StretchDraw(shown, &printed);
}
