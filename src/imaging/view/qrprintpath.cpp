/*
 * Works out where a picture lands inside a report printable's framed box and draws it on the
 * printer canvas. The data path runs PrintPicture → PictureSettings → IEDrawReportPicture, which
 * converts the pixel format, applies gamma through IEApplyPrintGamma, asks
 * IEReportPicturePlacement for the box, zoom, centring and visible source part, and then hands the
 * rows to DrawDib, drawing from a shrunk copy when the picture has far more pixels than its box.
 * PrintWholeJpeg reuses the same placement but passes the file's bytes to the printer unchanged.
 * Each successful print stores its placement and zoom in the printable, and that is what
 * LastPlacement and GetZoom report.
 */
#include "imaging/view/qrprintpath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

#include "imaging/core/iedrawdib.h"
#include "imaging/proc/ieresample.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics.h"
#include "platform/report/qreport.h"

namespace {

// Nearest integer, halves to even (the default rounding mode), held to the
// int range so that absurd sizes cannot overflow.
int RoundEven(double v) {
  // The negated comparisons also send NaN to INT32_MIN, so the int conversion below only ever sees
  // values that fit.
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return int(std::nearbyint(v));
}

}  // namespace

std::array<uint8_t, 256> IEPrintGammaTable(double gamma) {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    // Example with gamma 2.2 and i = 128: (128/255)^(1/2.2) ≈ 0.731, times 255 gives 186.4, which
    // becomes entry 186.
    double v = std::nearbyint(std::pow(i * (1.0 / 255), 1.0 / gamma) * 255);
    table[size_t(i)] = uint8_t(v >= 0 ? std::min(v, 255.0) : 0);  // NaN gives 0
  }
  return table;
}

void IEApplyPrintGamma(TBitmap* bitmap, double gamma) {
  if (gamma == 1.0 || bitmap->GetPixelFormat() != pf24bit) return;
  const std::array<uint8_t, 256> table = IEPrintGammaTable(gamma);
  const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
  for (int y = 0; y < h; ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    // Each 24-bit row holds w × 3 bytes, and blue, green and red all go through the same table.
    // The row count is widened to 64 bits so that a large width cannot overflow.
    for (int64_t i = 0; i < int64_t(w) * 3; ++i) row[i] = table[row[i]];
  }
}

TQRPicturePlacement IEReportPicturePlacement(const TQRPrintable& printable, double OfsX, double OfsY, int bw,
                                             int bh, bool fit, bool center) {
  TQRPictureSettings settings;
  settings.Size = printable.Size();
  settings.Frame = printable.Frame;
  settings.Fit = fit;
  settings.Center = center;
  settings.OfsX = OfsX;
  settings.OfsY = OfsY;
  return IEReportPicturePlacement(settings, bw, bh);
}

TQRPicturePlacement IEReportPicturePlacement(const TQRPictureSettings& settings, int bw, int bh) {
  const TQRPrintableSize& s = settings.Size;
  const TQRFrame& f = settings.Frame;
  const double OfsX = settings.OfsX, OfsY = settings.OfsY;
  const bool fit = settings.Fit, center = settings.Center;
  TQRPicturePlacement r;
  // The box starts one pixel inside the printable's edge, plus the frame width on each side whose
  // frame line is drawn, so the picture never covers a frame line.
  r.X0 = TQRPrinter::XPos(s.Left + OfsX) + 1 + (f.DrawLeft ? f.Width : 0);
  r.Y0 = TQRPrinter::YPos(s.Top + OfsY) + 1 + (f.DrawTop ? f.Width : 0);
  r.X1 = TQRPrinter::XPos(OfsX + s.Left + s.Width) - 1 - (f.DrawRight ? f.Width : 0);
  r.Y1 = TQRPrinter::YPos(OfsY + s.Top + s.Height) - 1 - (f.DrawBottom ? f.Width : 0);
  const int W = r.X1 - r.X0 + 1, H = r.Y1 - r.Y0 + 1;

  // Worked example: a 500 × 300 box and a 1000 × 400 picture give min(trunc(500/10), trunc(300/4))
  // = min(50, 75) = 50 percent, so dw = 500 and dh = 200.
  r.Zoom = fit ? std::min(std::trunc(W / (bw / 100.0)), std::trunc(H / (bh / 100.0))) : 100;
  const int dw = RoundEven(bw / 100.0 * r.Zoom), dh = RoundEven(bh / 100.0 * r.Zoom);
  // Without Fit the zoom stays 100, and a picture larger than the box is cut to the box here.
  r.L = std::min(dw, W);
  r.M = std::min(dh, H);
  // Continuing the example, L = 500 and M = 200, so dx = 0 and dy = (300 − 200)/2 = 50.
  const int dx = center && r.L < W ? (W - r.L) / 2 : 0;
  const int dy = center && r.M < H ? (H - r.M) / 2 : 0;
  r.Xi = r.X0 + dx;
  r.Yi = r.Y0 + dy;

  if (dw != 0) {
    // This maps the drawn size back to source pixels: 500 × (1000/500) = 1000, so the whole width
    // shows. The decrement keeps rounding from asking for a column past the picture.
    r.SrcWidth = RoundEven(r.L * (double(bw) / dw));
    if (r.SrcWidth > bw) --r.SrcWidth;
  }
  if (dh != 0) {
    r.SrcHeight = RoundEven(r.M * (double(bh) / dh));
    if (r.SrcHeight > bh) --r.SrcHeight;
  }
  return r;
}

bool IEReportPictureShrinks(int bw, int bh, const TQRPicturePlacement& r) {
  // Only a whole, uncut picture qualifies. Example: 4000 × 3000 into a 500 × 375 box gives
  // 12,000,000 > 4 × 187,500, so it is shrunk.
  return r.SrcWidth == bw && r.SrcHeight == bh && r.L > 0 && r.M > 0 &&
         int64_t(bw) * bh > kMostPixelsPerBoxPixel * int64_t(r.L) * r.M;
}

TQRPicturePlacement IEDrawReportPicture(TCanvas* canvas, TBitmap* bitmap, const TQRPictureSettings& settings) {
  // The header describes 1-bit and 24-bit rows only.
  if (bitmap->GetPixelFormat() != pf1bit && bitmap->GetPixelFormat() != pf24bit) bitmap->SetPixelFormat(pf24bit);
  IEApplyPrintGamma(bitmap, settings.GammaCorrection);
  const int bw = bitmap->GetWidth(), bh = bitmap->GetHeight();
  const TQRPicturePlacement r = IEReportPicturePlacement(settings, bw, bh);

  TQRPictureHeader header{};
  header.Header.biSize = 40;
  header.Header.biWidth = bw;
  // Our bitmaps keep their rows top-down from row 0, which a negative
  // height tells DrawDib.
  header.Header.biHeight = -bh;
  header.Header.biPlanes = 1;
  const bool mono = bitmap->GetPixelFormat() == pf1bit;
  header.Header.biBitCount = mono ? 1 : 24;
  // The header is value-initialised, so palette entry 0 stays black; entry 1 is made white, so set
  // bits print white.
  if (mono) header.Palette[1] = {255, 255, 255, 0};

  // A box too small for a pixel, or a zoom of 0, draws nothing rather than
  // a mirrored or empty stretch.
  if (r.L > 0 && r.M > 0 && r.SrcWidth > 0 && r.SrcHeight > 0) {
    // A colour picture with far more pixels than its box on the page (a
    // large layout picture on a card) is drawn from a copy of the box's own
    // pixels: the page keeps that, not the picture's full pixels.
    TBitmap shrunk;
    TBitmap* drawn = bitmap;
    int sw = r.SrcWidth, sh = r.SrcHeight;
    // Monochrome pictures are never resampled. The header's size is switched to the copy's so that
    // DrawDib reads the copy's rows.
    if (!mono && IEReportPictureShrinks(bw, bh, r)) {
      shrunk.SetPixelFormat(pf24bit);
      shrunk.SetSize(r.L, r.M);
      _ResampleLinear(bitmap, &shrunk);
      drawn = &shrunk;
      sw = r.L;
      sh = r.M;
      header.Header.biWidth = sw;
      header.Header.biHeight = -sh;
    }
    HDRAWDIB drawDib = IEDrawDibOpen();
    // The source rectangle starts at the picture's top-left corner, so any cut-off part lies to
    // the right and below.
    IEDrawDibDraw(drawDib, canvas->GetHandle(), r.Xi, r.Yi, r.L, r.M, &header.Header, drawn->ScanLine(0), 0, 0, sw,
                  sh, 0);
    IEDrawDibClose(drawDib);
  }
  return r;
}

TQRPicturePrintable::TQRPicturePrintable(TComponent* Owner) : TQRPrintable(Owner) {}

TQRPicturePrintable::~TQRPicturePrintable() = default;

void TQRPicturePrintable::AddPrintState(std::ostream& state) {
  TQRPrintable::AddPrintState(state);
  // Each bool is written as a single 0 or 1 with no separator, and the numbers are
  // space-separated, so two differing settings cannot produce the same text.
  state << Fit << Center << ImageBorder << ImageShadow << ' ' << ShadowSize << ' ' << int(ShadowType) << ' '
        << GammaCorrection << ' ';
}

TQRPictureSettings TQRPicturePrintable::PictureSettings(double OfsX, double OfsY) const {
  TQRPictureSettings settings;
  settings.Size = Size();
  settings.Frame = Frame;
  settings.Fit = Fit;
  settings.Center = Center;
  settings.GammaCorrection = GammaCorrection;
  settings.OfsX = OfsX;
  settings.OfsY = OfsY;
  return settings;
}

const TQRPicturePlacement& TQRPicturePrintable::PrintPicture(TBitmap* bitmap, double OfsX, double OfsY) {
  placement_ = IEDrawReportPicture(ParentReport->QRPrinter->Canvas, bitmap, PictureSettings(OfsX, OfsY));
  zoom_ = placement_.Zoom;
  return placement_;
}

bool TQRPicturePrintable::PrintWholeJpeg(std::string bytes, int width, int height, double OfsX, double OfsY) {
  // The bytes go to the page as they are, so any gamma other than 1.0 could not be honoured.
  if (GammaCorrection != 1.0 || width < 1 || height < 1) return false;
  const TQRPicturePlacement r = IEReportPicturePlacement(*this, OfsX, OfsY, width, height, Fit, Center);
  // A JPEG is only taken whole: a placement that cuts the picture, or a box too small for a pixel,
  // falls back to the decoded print.
  if (r.L <= 0 || r.M <= 0 || r.SrcWidth != width || r.SrcHeight != height) return false;
  if (!ParentReport->QRPrinter->AddJpeg({r.Xi, r.Yi, r.Xi + r.L, r.Yi + r.M}, std::move(bytes))) return false;
  // The placement and zoom are kept only once the printer has taken the bytes; on every false
  // return the previous placement stays.
  placement_ = r;
  zoom_ = r.Zoom;
  return true;
}

void TQRPicturePrintable::PrintFrameUnlessDecorated(double OfsX, double OfsY) {
  if (!ImageBorder && !ImageShadow) TQRPrintable::Print(OfsX, OfsY);
}

void TQRPicturePrintable::Paint() {
  TCanvas* canvas = GetCanvas();
  canvas->Pen->Color = Frame.Color;
  canvas->Pen->Width = Frame.Width;
  canvas->Pen->Style = Frame.Style;
  canvas->MoveTo(0, 0);
  canvas->LineTo(GetWidth(), GetHeight());
  canvas->MoveTo(0, GetHeight());
  canvas->LineTo(GetWidth(), 0);
}
