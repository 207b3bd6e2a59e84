#include "platform/report/qreportcapture.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "platform/graphics/inktarget.h"

namespace {

// The source rectangle of a surface as an image of its own, pixel by
// pixel (white outside the surface).
QImage CopyPixels(const TPixelSurface& source, const TRect& r) {
  QImage image(r.Width(), r.Height(), QImage::Format_RGB32);
  if (image.isNull()) return image;
  for (int y = 0; y < r.Height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    int sy = r.Top + y;
    for (int x = 0; x < r.Width(); ++x) {
      int sx = r.Left + x;
      row[x] = source.Contains(sx, sy) ? (0xFF000000u | source.ToRgb(source.Get(sx, sy))) : 0xFFFFFFFFu;
    }
  }
  return image;
}

QVector<QRgb> ColorTable(const TPixelSurface& source) {
  QVector<QRgb> table;
  for (TRgb c : source.palette) table.push_back(0xFF000000u | c);
  return table;
}

// The same, row by row where the surface's layout has a QImage twin.
QImage CopySurface(const TPixelSurface& source, const TRect& r) {
  const bool inside = r.Left >= 0 && r.Top >= 0 && r.Right <= source.width && r.Bottom <= source.height;
  QImage::Format format = QImage::Format_Invalid;
  int bits = source.BitCount();
  switch (source.kind) {
    case TSurfaceKind::Bgr24: format = QImage::Format_BGR888; break;
    case TSurfaceKind::Bgrx32: format = QImage::Format_RGB32; break;
    case TSurfaceKind::Indexed8: format = QImage::Format_Indexed8; break;
    case TSurfaceKind::Indexed1: format = r.Left % 8 == 0 ? QImage::Format_Mono : QImage::Format_Invalid; break;
    default: break;
  }
  const bool paletteFits = source.kind != TSurfaceKind::Indexed8 && source.kind != TSurfaceKind::Indexed1
                               ? true
                               : !source.palette.empty() && source.palette.size() <= size_t(1) << bits;
  if (!inside || format == QImage::Format_Invalid || !paletteFits) return CopyPixels(source, r);
  QImage image(r.Width(), r.Height(), format);
  if (image.isNull()) return image;
  if (bits <= 8) image.setColorTable(ColorTable(source));
  const size_t rowBytes = (size_t(r.Width()) * bits + 7) / 8;
  for (int y = 0; y < r.Height(); ++y)
    std::memcpy(image.scanLine(y), source.Row(r.Top + y) + int64_t(r.Left) * bits / 8, rowBytes);
  return image;
}

// Calls `pixel(x, y, rgb)` for each pixel of a 24-bit or 32-bit picture, row
// by row, until it answers false; other formats are converted first.
template <typename Pixel>
void ForEachRgb(const QImage& image, Pixel pixel) {
  const bool bgr = image.format() == QImage::Format_BGR888;
  const QImage rgb = bgr || image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    const uchar* row = rgb.constScanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      const QRgb c = bgr ? qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x])
                         : reinterpret_cast<const QRgb*>(row)[x];
      if (!pixel(x, y, c)) return;
    }
  }
}

// A picture of two colours or fewer as a 1-bit picture: a barcode stays
// exact (never compressed with loss) and takes an eighth of the memory. A
// photo is told from its first pixels, without a copy.
QImage TwoColourPicture(QImage image) {
  if (image.depth() == 1) return image;
  QRgb colours[2] = {0, 0};
  int found = 0;
  bool more = false;
  ForEachRgb(image, [&](int, int, QRgb c) {
    if (found > 0 && c == colours[0]) return true;
    if (found > 1 && c == colours[1]) return true;
    if (found == 2) return !(more = true);
    colours[found++] = c;
    return true;
  });
  if (more || found == 0) return image;
  QImage mono(image.size(), QImage::Format_Mono);
  if (mono.isNull()) return image;
  mono.setColorTable({colours[0], found > 1 ? colours[1] : colours[0]});
  mono.fill(0);  // the bits past each row's end too: they are hashed
  ForEachRgb(image, [&](int x, int y, QRgb c) {
    if (c != colours[0]) mono.scanLine(y)[x >> 3] |= uchar(0x80 >> (x & 7));
    return true;
  });
  return mono;
}

}  // namespace

// While a printable is printed its canvas draws into a small ink image over
// the printable's area; plain picture copies are kept whole instead.
class TQRCapture::TTarget : public TInkTarget {
 public:
  explicit TTarget(int dpi) : TInkTarget(dpi, dpi) {}
  std::function<void(const TRect&, const TPixelSurface&, const TRect&, bool, bool)> OnPicture;

  bool TakePicture(const TRect& dest, const TPixelSurface& source, const TRect& sourceRect, bool flipX,
                   bool flipY) override {
    if (!OnPicture || Width() == 0) return false;
    OnPicture(dest, source, sourceRect, flipX, flipY);
    return true;
  }
};

TQRCapture::TQRCapture(int dpi, TQRPictureStore& store)
    : target_(new TTarget(dpi)), canvas_(new TCanvas(target_)), store_(store) {
  target_->OnPicture = [this](const TRect& dest, const TPixelSurface& source, const TRect& sourceRect, bool flipX,
                              bool flipY) {
    Flush();
    QImage image = CopySurface(source, sourceRect);
    if (image.isNull() || page_ == nullptr) return;
    if (flipX || flipY) image = image.mirrored(flipX, flipY);
    TQRDrawing d;
    d.Kind = TQRDrawing::dkPicture;
    // The canvas draws with the capture area's corner at its origin.
    d.Box = {dest.Left + area_.Left, dest.Top + area_.Top, dest.Right + area_.Left, dest.Bottom + area_.Top};
    d.Picture = store_.Share(TwoColourPicture(std::move(image)));
    page_->Add(std::move(d));
  };
  // Level text stays text on the page; turned text, or text clipped to more
  // than a rectangle, stays ink.
  target_->OnText = [this](const TTextRun& run) {
    if (run.Orientation != 0 || (run.Clip && run.Clip->rectCount() > 1) || page_ == nullptr) return false;
    Flush();
    TQRDrawing d;
    d.Kind = TQRDrawing::dkText;
    if (run.Clip) {
      QRect c = run.Clip->boundingRect();
      d.Box = {c.left() + area_.Left, c.top() + area_.Top, c.right() + 1 + area_.Left, c.bottom() + 1 + area_.Top};
      if (IsRectEmpty(d.Box)) return true;  // clipped away
    }
    d.X = int(std::lround(run.Origin.x + run.Offset.x())) + area_.Left;
    d.Y = int(std::lround(run.Origin.y + run.Offset.y())) + area_.Top;
    d.Color = run.Color;
    d.FontName = run.Face;
    d.FontHeight = run.Height;
    d.FontStyle = run.Style;
    d.Text = run.Text;
    page_->Add(std::move(d));
    return true;
  };
}

TQRCapture::~TQRCapture() { delete canvas_; }

void TQRCapture::Begin(const TRect& area, TQRPagePicture* page) {
  if (capturing_) End();
  area_ = area;
  page_ = page;
  target_->Reset(area.Width(), area.Height());
  canvas_->ViewportOrg = {-area.Left, -area.Top};
  canvas_->WindowOrg = {0, 0};
  canvas_->MapMode = MM_TEXT;
  canvas_->SelectClipRegion(nullptr);
  capturing_ = true;
}

void TQRCapture::Flush() {
  if (!capturing_ || !target_->Dirty()) return;
  if (page_ == nullptr || IsRectEmpty(target_->TouchedArea())) return target_->Clear();
  const QImage ink = target_->Ink();
  // Only the parts the canvas touched can hold ink. Each part's ink is
  // blanked as soon as it is taken, so a pixel where parts overlap is taken
  // once; only where ink was found needs blanking, not the whole part.
  for (const TRect& t : std::vector<TRect>(target_->TouchedParts())) {
    const QImage touched(ink.constScanLine(t.Top) + int64_t(t.Left) * 4, t.Width(), t.Height(), ink.bytesPerLine(),
                         QImage::Format_ARGB32);
    for (const QRect& r : AddInkDrawings(*page_, touched, area_.Left + t.Left, area_.Top + t.Top, store_))
      target_->BlankArea({t.Left + r.left(), t.Top + r.top(), t.Left + r.right() + 1, t.Top + r.bottom() + 1});
  }
  target_->ClearDrawn({});
}

void TQRCapture::End() {
  Flush();
  target_->Reset(0, 0);
  canvas_->ViewportOrg = {0, 0};
  capturing_ = false;
  page_ = nullptr;
}
