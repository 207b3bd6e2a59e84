/*
 * Hands a canvas the bitmap's current image as its surface and the given resolution on both axes.
 */
#include "platform/graphics/bitmapcanvas.h"

#include "platform/graphics/surface.h"

namespace {

class TResolvedBitmapTarget : public TCanvasTarget {
 public:
  TResolvedBitmapTarget(TBitmap* bitmap, int pixelsPerInch) : bitmap_(bitmap), dpi_(pixelsPerInch) {}
  // Fetched on each call, so the canvas follows a resized bitmap.
  TPixelSurface Surface() override { return TPixelSurface::OfImage(bitmap_->Image()); }
  void Changed() override { bitmap_->Changed(); }
  int PixelsPerInchX() override { return dpi_; }
  int PixelsPerInchY() override { return dpi_; }

 private:
  TBitmap* bitmap_;
  int dpi_;
};

}  // namespace

std::unique_ptr<TCanvas> MakeBitmapCanvas(TBitmap* bitmap, int pixelsPerInch) {
  // A resolution of zero or less falls back to the screen's.
  return std::make_unique<TCanvas>(new TResolvedBitmapTarget(bitmap, pixelsPerInch > 0 ? pixelsPerInch : ScreenPixelsPerInch()));
}
