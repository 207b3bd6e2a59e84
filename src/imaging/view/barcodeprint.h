// A barcode picture printed so that it scans: each module becomes a whole
// number of printer dots, the largest number that lets the bars and their
// quiet zones fit the box's length, centred there, as tall as the box (a
// barcode's height is free) and never smoothed. A picture resampled by a
// fraction gets bars of uneven widths that scanners cannot read at a card printer's
// resolution.
//
// The module grid is measured on the picture: the barcode batch draws every
// module as whole pixels, so along the line that crosses the bars each run
// of bars or spaces is a whole number of modules.
#pragma once

#include <functional>

#include "imaging/view/qrprintpath.h"

class TBitmap;
class TCanvas;

// The module grid of a barcode picture.
struct TBarcodeGrid {
  // Pixels per module; 0 when the picture shows no bars.
  int Pixels = 0;
  // The bars lie along the rows (a barcode turned a quarter), so the
  // modules follow each other down the picture.
  bool Turned = false;
  // Where the first bar starts along the module axis, modulo Pixels.
  int Phase = 0;
  // Where the bars begin and end (past the last bar) along the module
  // axis, in picture pixels; the picture's own light margins lie outside.
  int BarsFrom = 0, BarsTo = 0;
};

// The grid of the bars that the most rows (or columns) cross alike: at
// least five bars; text and pictures find none.
TBarcodeGrid IEFindBarcodeGrid(const TBitmap& picture);

// A scanner finds a barcode by the light beside its bars: the quiet zone,
// in modules on either side, as wide as the margin the barcode component
// draws beside EAN-13 and UPC-A (Code 39, Code 128 and interleaved 2 of 5
// ask for as much, the other UPC and EAN symbols for 7 to 9).
constexpr int kBarcodeQuietModules = 10;

// Where a bw x bh barcode picture with `grid` prints with `settings` on a
// printer of `dpi` dots per inch: the most whole dots a module that leave a
// quiet zone inside the box on both sides of the bars (the picture's own
// margins count), else, in a box too short for that, the most that fit.
struct TBarcodePlacement {
  // Printer dots per module; 0 when not even one dot fits the box.
  int Dots = 0;
  // Modules along the bars (0 without a grid): at one dot each, the
  // length the box needs at least.
  int Modules = 0;
  // The box's length along the bars and the least it needs (Modules
  // dots), in millimetres, for saying why a barcode does not fit.
  double RoomMm = 0, NeededMm = 0;
  // The picture at Dots per module and the box's height, in printer dots.
  int Width = 0, Height = 0;
  // Its box and drawn part in page pixels (the part is the whole picture).
  TQRPicturePlacement Placement;
};
TBarcodePlacement IEBarcodePlacement(const TQRPictureSettings& settings, const TBarcodeGrid& grid, int bw, int bh,
                                     int dpi);

// The picture at p.Dots dots per module, p.Width x p.Height, 1 bit (bit
// set = white): every module the same whole number of dots, the picture
// spread across the bars over the box's height.
void IEResampleBarcode(const TBitmap& picture, const TBarcodeGrid& grid, const TBarcodePlacement& p, TBitmap& out);

enum TBarcodePrint { bpNoBars, bpTooSmall, bpPrinted };
// A filled box in page pixels, kept on the page as a fill.
using TBarcodeFill = std::function<void(const TRect& box, TColor color)>;
// Prints a barcode picture at whole dots per module and says where
// (`placed`): the lines across its bars as filled boxes (`fill`: white,
// then each bar), the rest of the picture (its digits) on `canvas`. Nothing
// is drawn when the picture shows no bars or not one dot per module fits
// the box: the caller then prints it as any other picture.
// `layout`, when given, receives the placement, also of one too small.
TBarcodePrint IEDrawReportBarcode(TCanvas* canvas, const TBitmap& picture, const TQRPictureSettings& settings,
                                  int dpi, const TBarcodeFill& fill, TQRPicturePlacement& placed,
                                  TBarcodePlacement* layout = nullptr);
