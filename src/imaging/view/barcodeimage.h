// A picture item that shows a barcode as the card report prints it: the
// bars across the box's length at whole printer dots a module, as tall as
// the box, centred (barcodeprint.h). Any other picture shows as in TImage.
#pragma once

#include "platform/controls/extctrls.h"

class TBarcodeImage : public TImage {
 public:
  explicit TBarcodeImage(TComponent* owner) : TImage(owner) {}

 protected:
  void Paint() override;
};

// The resolution the card report lays barcodes out at: the printer's,
// the report page's when no printer answers.
int IEBarcodePrinterDpi();
