// A picture item that shows a barcode as the card report prints it: the
// bars across the box's length at whole printer dots a module, as tall as
// the box, centred (barcodeprint.h). Any other picture shows as in TImage.
#pragma once

#include <cstdint>

#include "platform/controls/extctrls.h"

class TBarcodeImage : public TImage {
 public:
  explicit TBarcodeImage(TComponent* owner) : TImage(owner) {}

 protected:
  void Paint() override;

 private:
  // The last layout, kept while the picture's pixels and the box's size
  // stay: a repaint (a drag, a scroll) neither asks the printer again nor
  // lays the bars out again.
  uint64_t key_ = 0;
  bool barcode_ = false;
  TBitmap printed_;
  TRect shown_;
};

// The resolution the card report lays barcodes out at: the printer's,
// the report page's when no printer answers.
int IEBarcodePrinterDpi();
