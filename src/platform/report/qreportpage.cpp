#include "platform/report/qreportpage.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <type_traits>
#include <unordered_set>

#include "platform/graphics/fonts.h"
#include "platform/report/printers.h"
#include "platform/report/qreportspill.h"

// Texts ---------------------------------------------------------------------------

void TQRText::Assign(std::string_view text) {
  delete[] block_;
  block_ = nullptr;
  if (text.empty()) return;
  const uint32_t length = uint32_t(text.size());
  block_ = new char[sizeof length + text.size()];
  std::memcpy(block_, &length, sizeof length);
  std::memcpy(block_ + sizeof length, text.data(), text.size());
}

const std::string& TQRFontName::Kept(const std::string& name) {
  // Threads preparing cards name fonts too; each remembers the last one.
  thread_local const std::string* last = nullptr;
  if (last && *last == name) return *last;
  static std::mutex mutex;
  static std::unordered_set<std::string> names;  // its elements never move
  std::lock_guard lock(mutex);
  last = &*names.insert(name).first;
  return *last;
}

// Pictures --------------------------------------------------------------------------

std::string TQRPicture::Jpeg() const {
  if (file_) return file_->Read(fileOffset_, fileLength_);
  return jpeg_;
}

QImage TQRPicture::Pixels() const {
  if (!IsJpeg()) return image_;
  const std::string bytes = Jpeg();
  QImage decoded;
  decoded.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "JPG");
  return decoded;
}

namespace {

// The pixels that show (not the padding at the end of each row).
size_t HashPixels(const QImage& image) {
  size_t hash = qHash(image.size()) ^ size_t(image.format());
  const qsizetype rowBytes = (qsizetype(image.width()) * image.depth() + 7) / 8;
  for (int y = 0; y < image.height(); ++y) hash = qHashBits(image.constScanLine(y), size_t(rowBytes), hash);
  for (QRgb c : image.colorTable()) hash = hash * 31 + c;
  return hash;
}

// The same pixels as HashPixels reads them: size, format, colour table and
// the shown bytes of each row. Read on the bits directly: Qt compares
// pictures with a colour table pixel by pixel through their colours.
bool SamePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.format() != b.format() || a.colorTable() != b.colorTable()) return false;
  const size_t rowBytes = (size_t(a.width()) * size_t(a.depth()) + 7) / 8;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0) return false;
  return true;
}

// A picture in the temporary file: its kind, then a JPEG's size, channels
// and bytes, or an image's size, format, row length, colour table and
// bits.
enum : uint8_t { kFiledImage = 0, kFiledJpeg = 1 };
// Bytes before a JPEG's own in its record.
constexpr uint32_t kJpegHead = 1 + 3 * 4 + 4;

}  // namespace

TQRPictureRef TQRPictureStore::Find(size_t hash, const std::function<bool(const TQRPicture&)>& same) const {
  auto [first, last] = pictures_.equal_range(hash);
  for (auto it = first; it != last; ++it)
    if (same(*it->second)) return it->second;
  return nullptr;
}

TQRPictureRef TQRPictureStore::Keep(std::shared_ptr<TQRPicture> picture, size_t hash) {
  picture->id_ = ++lastId_;
  picture->hash_ = hash;
  bytes_ += picture->Bytes();
  pictures_.emplace(hash, picture);
  return picture;
}

TQRPictureRef TQRPictureStore::Share(QImage image) {
  const size_t hash = HashPixels(image);
  std::lock_guard lock(mutex_);
  if (TQRPictureRef known = Find(hash, [&](const TQRPicture& p) { return !p.IsJpeg() && SamePixels(p.image_, image); }))
    return known;
  return Keep(std::make_shared<TQRPicture>(std::move(image)), hash);
}

TQRPictureRef TQRPictureStore::ShareJpeg(std::string jpeg, int width, int height, int components) {
  const size_t hash = qHashBits(jpeg.data(), jpeg.size(), 0x4A50);
  std::lock_guard lock(mutex_);
  if (TQRPictureRef known = Find(hash, [&](const TQRPicture& p) { return p.jpeg_ == jpeg; })) return known;
  return Keep(std::make_shared<TQRPicture>(std::move(jpeg), width, height, components), hash);
}

void TQRPictureStore::Clear() {
  std::lock_guard lock(mutex_);
  pictures_.clear();
  bytes_ = 0;
  file_.reset();
  filed_.Clear();
}

int64_t TQRPictureStore::SpilledBytes() const {
  std::lock_guard lock(mutex_);
  return file_ ? file_->Size() : 0;
}

void TQRPictureStore::Forget(const TQRPicture& picture) {
  auto [first, last] = pictures_.equal_range(picture.hash_);
  for (auto it = first; it != last; ++it) {
    if (it->second.get() != &picture) continue;
    bytes_ -= picture.Bytes();
    pictures_.erase(it);
    return;
  }
}

void TQRPictureStore::SpillPicture(const TQRPicture& picture) {
  TQRSpillWriter out;
  if (picture.IsJpeg()) {
    out.Put(kFiledJpeg);
    for (int v : {picture.jpegSize_.width(), picture.jpegSize_.height(), picture.components_}) out.Put(int32_t(v));
    out.PutBytes(picture.Jpeg());
  } else {
    const QImage& image = picture.image_;
    out.Put(kFiledImage);
    for (int v : {image.width(), image.height(), int(image.format())}) out.Put(int32_t(v));
    out.Put(int64_t(image.bytesPerLine()));
    const QList<QRgb> colours = image.colorTable();
    out.Put(uint32_t(colours.size()));
    for (QRgb c : colours) out.Put(c);
    out.PutBytes(std::string_view(reinterpret_cast<const char*>(image.constBits()), size_t(image.sizeInBytes())));
  }
  filed_.Set(picture.id_, {file_->Append(out.Bytes()), uint32_t(out.Bytes().size())});
}

namespace {

// A drawing's fields as the temporary file keeps them, in order, each with
// the type it is written as (TQRBytes: its bytes with their length); the
// one list that both writing and reading a page follow. Its picture goes
// after them, by number.
struct TQRBytes {};
#define CW_QR_DRAWING_FIELDS(F)                                                                              \
  F(int32_t, Box.Left) F(int32_t, Box.Top) F(int32_t, Box.Right) F(int32_t, Box.Bottom) F(int32_t, Color)     \
  F(int32_t, PenWidth) F(int32_t, X) F(int32_t, Y) F(int32_t, FontHeight) F(uint8_t, Kind) F(uint8_t, PenStyle) \
  F(uint16_t, FontStyle) F(TQRBytes, FontName) F(TQRBytes, Text)

std::string_view BytesOf(const TQRFontName& name) { return name.Name(); }
std::string_view BytesOf(const TQRText& text) { return text.View(); }

template <class Filed, class Value>
void PutField(TQRSpillWriter& out, const Value& value) {
  if constexpr (std::is_same_v<Filed, TQRBytes>)
    out.PutBytes(BytesOf(value));
  else
    out.Put(Filed(value));
}

template <class Filed, class Value>
Value GetField(TQRSpillReader& in) {
  if constexpr (std::is_same_v<Filed, TQRBytes>) {
    const std::string_view bytes = in.GetBytes();
    return bytes.empty() ? Value() : Value(std::string(bytes));
  } else {
    return Value(in.Get<Filed>());
  }
}

}  // namespace

TQRFilePlace TQRPictureStore::SpillPage(const TQRPagePicture& page) {
  std::lock_guard lock(mutex_);
  if (!file_) file_ = std::make_shared<TQRSpillFile>(folder_);
  // How often the page draws each picture: a picture no one else holds
  // (the store's own hold apart) goes into the file with it.
  std::unordered_map<const TQRPicture*, long> onPage;
  for (const TQRDrawing& d : page.Drawings())
    if (d.Picture) ++onPage[d.Picture.get()];
  TQRSpillWriter out;
  for (int v : {page.PageWidth(), page.PageHeight(), page.Resolution()}) out.Put(int32_t(v));
  out.Put(uint32_t(page.Drawings().size()));
  for (const TQRDrawing& d : page.Drawings()) {
#define CW_PUT_FIELD(type, field) PutField<type>(out, d.field);
    CW_QR_DRAWING_FIELDS(CW_PUT_FIELD)
#undef CW_PUT_FIELD
    const TQRPicture* picture = d.Picture.get();
    if (picture && picture->id_ == 0) {  // a picture from outside the store
      const size_t hash = picture->IsJpeg() ? 0 : HashPixels(picture->image_);
      const_cast<TQRPicture*>(picture)->id_ = ++lastId_;
      const_cast<TQRPicture*>(picture)->hash_ = hash;
      SpillPicture(*picture);
    }
    out.Put(uint32_t(picture ? picture->id_ : 0));
    out.Put(uint64_t(picture ? picture->hash_ : 0));
    if (!picture) continue;
    const bool filed = filed_.Filed(picture->id_);
    auto counted = onPage.find(picture);
    if (filed || counted == onPage.end()) continue;
    if (d.Picture.use_count() <= counted->second + 1) {
      SpillPicture(*picture);
      Forget(*picture);
    }
    onPage.erase(counted);  // decided once
  }
  return {file_->Append(out.Bytes()), uint32_t(out.Bytes().size())};
}

void TQRPictureStore::SpillUnheld() {
  std::lock_guard lock(mutex_);
  if (!file_) file_ = std::make_shared<TQRSpillFile>(folder_);
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    const TQRPicture& picture = *it->second;
    if (it->second.use_count() > 1) {
      ++it;
      continue;
    }
    SpillPicture(picture);
    bytes_ -= picture.Bytes();
    it = pictures_.erase(it);
  }
}

TQRPictureRef TQRPictureStore::ReadPicture(uint32_t id, size_t hash) const {
  std::shared_ptr<const TQRSpillFile> file;
  TQRFilePlace place;
  {
    std::lock_guard lock(mutex_);
    if (TQRPictureRef known = Find(hash, [id](const TQRPicture& p) { return p.id_ == id; })) return known;
    place = filed_.Get(id);
    if (place.Offset < 0 || !file_) throw EPrinter(kSpillDamaged);
    file = file_;
  }
  std::shared_ptr<TQRPicture> picture;
  const std::string head = file->Read(place.Offset, std::min<uint32_t>(place.Length, kJpegHead));
  TQRSpillReader in(head);
  if (in.Get<uint8_t>() == kFiledJpeg) {
    const int w = in.Get<int32_t>(), h = in.Get<int32_t>(), c = in.Get<int32_t>();
    // The bytes stay in the file until they are drawn.
    picture = std::make_shared<TQRPicture>(file, place.Offset + kJpegHead, in.Get<uint32_t>(), w, h, c);
  } else {
    const std::string bytes = file->Read(place.Offset, place.Length);
    TQRSpillReader all(bytes);
    all.Get<uint8_t>();
    const int w = all.Get<int32_t>(), h = all.Get<int32_t>(), format = all.Get<int32_t>();
    const int64_t rowBytes = all.Get<int64_t>();
    QList<QRgb> colours(all.Get<uint32_t>());
    for (QRgb& c : colours) c = all.Get<QRgb>();
    const std::string_view bits = all.GetBytes();
    QImage image(w, h, QImage::Format(format));
    if (image.isNull() || image.bytesPerLine() != rowBytes || size_t(image.sizeInBytes()) != bits.size())
      throw EPrinter(kSpillDamaged);
    std::memcpy(image.bits(), bits.data(), bits.size());
    if (!colours.isEmpty()) image.setColorTable(colours);
    picture = std::make_shared<TQRPicture>(std::move(image));
  }
  picture->id_ = id;
  picture->hash_ = hash;
  return picture;
}

std::unique_ptr<TQRPagePicture> TQRPictureStore::ReadPage(const TQRFilePlace& place) const {
  std::shared_ptr<const TQRSpillFile> file;
  {
    std::lock_guard lock(mutex_);
    file = file_;
  }
  if (!file) throw EPrinter(kSpillDamaged);
  const std::string bytes = file->Read(place.Offset, place.Length);
  TQRSpillReader in(bytes);
  const int width = in.Get<int32_t>(), height = in.Get<int32_t>(), dpi = in.Get<int32_t>();
  auto page = std::make_unique<TQRPagePicture>(width, height, dpi);
  const uint32_t count = in.Get<uint32_t>();
  std::vector<TQRDrawing> drawings(count);
  for (TQRDrawing& d : drawings) {
#define CW_GET_FIELD(type, field) d.field = GetField<type, decltype(d.field)>(in);
    CW_QR_DRAWING_FIELDS(CW_GET_FIELD)
#undef CW_GET_FIELD
    const uint32_t id = in.Get<uint32_t>();
    const uint64_t hash = in.Get<uint64_t>();
    if (id != 0) d.Picture = ReadPicture(id, size_t(hash));
  }
  page->Insert(0, std::move(drawings));
  return page;
}

namespace {

// Past this many boxes of one colour ink is kept as tile pictures: a
// shadow or a ramp makes hundreds of them on every card, while its tiles
// are the same on each and kept once.
constexpr size_t kMaxInkBoxes = 32;
// Side of the square tiles of heavy ink: small enough that untouched parts
// of a large area cost nothing, large enough that tiles stay few.
constexpr int kInkTile = 128;

QRectF Scaled(const TRect& r, double s) {
  return QRectF(r.Left * s, r.Top * s, r.Width() * s, r.Height() * s);
}

Qt::PenStyle QtPenStyle(TPenStyle style) {
  switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

// The fonts of one rendering with their ascents: the texts of a page of
// cards come in a few fonts, each made and measured once.
class TRenderFonts {
 public:
  struct TEntry {
    std::string name;
    int height;
    TFontStyles style;
    QFont font;
    double ascent;
  };
  const TEntry& Get(const std::string& name, int height, TFontStyles style) {
    for (const TEntry& f : fonts_)
      if (f.height == height && f.style == style && f.name == name) return f;
    QFont font = MakeQFont(name, height, style);
    const double ascent = FontCell(font).Ascent;
    return fonts_.emplace_back(TEntry{name, height, style, font, ascent});
  }

 private:
  std::deque<TEntry> fonts_;  // references stay valid as it grows
};

void RenderText(QPainter& painter, const TQRDrawing& d, double s, TRenderFonts& fonts) {
  int height = int(std::lround(d.FontHeight * s));
  if (height == 0) height = d.FontHeight < 0 ? -1 : 1;
  const TRenderFonts::TEntry& font = fonts.Get(d.FontName, height, d.FontStyle);
  // Only a clipped text needs a state of its own: every text sets its font
  // and pen, and nothing else drawn reads them.
  const bool clipped = d.Box.Width() > 0 && d.Box.Height() > 0;
  if (clipped) {
    painter.save();
    painter.setClipRect(Scaled(d.Box, s));
  }
  painter.setFont(font.font);
  painter.setPen(ToQColor(d.Color));
  painter.drawText(QPointF(d.X * s, d.Y * s + font.ascent), QString::fromUtf8(d.Text.View().data(), qsizetype(d.Text.size())));
  if (clipped) painter.restore();
}

void RenderLine(QPainter& painter, const TQRDrawing& d, double s) {
  double width = d.PenWidth * s;
  QPen pen(ToQColor(d.Color), width < 1 ? 1 : width, QtPenStyle(d.PenStyle), Qt::FlatCap);
  pen.setCosmetic(width < 1);
  painter.setPen(pen);
  painter.drawLine(QPointF(d.Box.Left * s, d.Box.Top * s), QPointF(d.Box.Right * s, d.Box.Bottom * s));
}

}  // namespace

size_t TQRPagePicture::Bytes() const {
  size_t bytes = sizeof *this + drawings_.capacity() * sizeof(TQRDrawing);
  for (const TQRDrawing& d : drawings_)
    if (!d.Text.empty()) bytes += d.Text.size() + 16;  // its block and the allocator's share
  return bytes;
}

int TQRPagePicture::GetWidth() const { return int(int64_t(width_) * ScreenPixelsPerInch() / dpi_); }
int TQRPagePicture::GetHeight() const { return int(int64_t(height_) * ScreenPixelsPerInch() / dpi_); }

void TQRPagePicture::Render(QPainter& painter, double dpi, const TJpegDrawer& drawJpeg) const {
  double s = dpi / dpi_;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setRenderHint(QPainter::Antialiasing, false);
  TRenderFonts fonts;
  for (const TQRDrawing& d : drawings_) {
    switch (d.Kind) {
      case TQRDrawing::dkFill: painter.fillRect(Scaled(d.Box, s), ToQColor(d.Color)); break;
      case TQRDrawing::dkLine: RenderLine(painter, d, s); break;
      case TQRDrawing::dkText: RenderText(painter, d, s, fonts); break;
      case TQRDrawing::dkPicture:
        if (!d.Picture) break;
        if (d.Picture->IsJpeg() && drawJpeg) {
          drawJpeg(Scaled(d.Box, s), d.Picture);
        } else {
          // Barcodes and other two-colour pictures must keep every edge.
          painter.setRenderHint(QPainter::LosslessImageRendering, d.Picture->Lossless());
          painter.drawImage(Scaled(d.Box, s), d.Picture->Pixels());
        }
        break;
    }
  }
  painter.restore();
}

QImage TQRPagePicture::ToImage(double dpi) const {
  if (dpi <= 0) dpi = ScreenPixelsPerInch();
  int w = int(int64_t(width_) * dpi / dpi_), h = int(int64_t(height_) * dpi / dpi_);
  QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  if (image.isNull()) return image;
  image.fill(Qt::white);
  QPainter painter(&image);
  Render(painter, dpi);
  return image;
}

void TQRPagePicture::Draw(TCanvas* canvas, int x, int y) const {
  if (canvas == nullptr) return;
  QImage image = ToImage();
  if (image.isNull()) return;
  TPixelSurface source = TPixelSurface::OfImage(image);
  canvas->Blit(x, y, image.width(), image.height(), source, 0, 0, image.width(), image.height(), cmSrcCopy);
}

namespace {

// True when a row of ink has a drawn pixel (a loop the compiler vectorises).
bool RowHasInk(const QRgb* pixels, int count) {
  QRgb any = 0;
  for (int i = 0; i < count; ++i) any |= pixels[i];
  return qAlpha(any) != 0;
}

// The ink of one tile, cut to the pixels drawn in it; one colour becomes a
// two-entry picture (transparent and that colour).
QImage InkTile(const QImage& ink, const QRect& cell, QRect& drawn) {
  int top = cell.bottom() + 1, bottom = -1, left = cell.right() + 1, right = -1;
  QRgb colour = 0;
  bool oneColour = true;
  for (int row = cell.top(); row <= cell.bottom(); ++row) {
    const QRgb* pixels = reinterpret_cast<const QRgb*>(ink.constScanLine(row));
    if (!RowHasInk(pixels + cell.left(), cell.width())) continue;
    for (int i = cell.left(); i <= cell.right(); ++i) {
      if (qAlpha(pixels[i]) == 0) continue;
      if (bottom < 0) colour = pixels[i];
      oneColour = oneColour && pixels[i] == colour;
      top = std::min(top, row), bottom = std::max(bottom, row);
      left = std::min(left, i), right = std::max(right, i);
    }
  }
  if (bottom < 0) return QImage();
  drawn = QRect(QPoint(left, top), QPoint(right, bottom));
  QImage tile = ink.copy(drawn);
  if (!oneColour) return tile;
  QImage mono(tile.size(), QImage::Format_MonoLSB);
  mono.setColorTable({0u, colour});
  mono.fill(0);
  for (int row = 0; row < tile.height(); ++row) {
    const QRgb* pixels = reinterpret_cast<const QRgb*>(tile.constScanLine(row));
    for (int i = 0; i < tile.width(); ++i)
      if (qAlpha(pixels[i]) != 0) mono.setPixel(i, row, 1);
  }
  return mono;
}

// Calls run(row, start, end, colour) for each run of one colour along the
// rows until it answers false.
template <typename Run>
void ForEachInkRun(const QImage& ink, Run run) {
  const int width = ink.width(), height = ink.height();
  for (int row = 0; row < height; ++row) {
    const QRgb* pixels = reinterpret_cast<const QRgb*>(ink.constScanLine(row));
    if (!RowHasInk(pixels, width)) continue;
    for (int i = 0; i < width;) {
      if (qAlpha(pixels[i]) == 0) {
        // Blank stretches go eight pixels at a time.
        if ((i & 7) == 0 && i + 8 <= width && !RowHasInk(pixels + i, 8)) {
          i += 8;
        } else {
          ++i;
        }
        continue;
      }
      const int start = i;
      const QRgb rgb = pixels[i] & 0xFFFFFF;
      while (i < width && qAlpha(pixels[i]) != 0 && (pixels[i] & 0xFFFFFF) == rgb) ++i;
      if (!run(row, start, i, rgb)) return;
    }
  }
}

}  // namespace

namespace {

struct TInkBox {
  QRect box;
  QRgb rgb;
};

// The runs of the ink joined into boxes where the same run repeats on the
// next row (a line across rows is one box, not a run a row); false, with
// `boxes` part made, once they pass kMaxInkBoxes.
bool InkBoxes(const QImage& ink, std::vector<TInkBox>& boxes) {
  std::vector<size_t> above, here;  // boxes reaching the row above, this row
  int lastRow = -1;
  bool few = true;
  ForEachInkRun(ink, [&](int row, int start, int end, QRgb rgb) {
    if (row != lastRow) {
      above = row == lastRow + 1 ? here : std::vector<size_t>();
      here.clear();
      lastRow = row;
    }
    for (size_t i : above) {
      QRect& b = boxes[i].box;
      if (b.left() == start && b.right() == end - 1 && boxes[i].rgb == rgb) {
        b.setBottom(row);
        here.push_back(i);
        return true;
      }
    }
    here.push_back(boxes.size());
    boxes.push_back({QRect(start, row, end - start, 1), rgb});
    few = boxes.size() <= kMaxInkBoxes;
    return few;
  });
  return few;
}

}  // namespace

std::vector<QRect> AddInkDrawings(TQRPagePicture& page, const QImage& ink, int x, int y, TQRPictureStore& store) {
  std::vector<QRect> drawnAreas;
  std::vector<TInkBox> boxes;
  if (InkBoxes(ink, boxes)) {
    QRect all;
    for (const TInkBox& b : boxes) {
      TQRDrawing d;
      d.Box = {x + b.box.left(), y + b.box.top(), x + b.box.right() + 1, y + b.box.bottom() + 1};
      d.Color = ColorRefOfRgb(b.rgb);
      page.Add(std::move(d));
      all |= b.box;
    }
    if (!all.isEmpty()) drawnAreas.push_back(all);
    return drawnAreas;
  }
  for (int top = 0; top < ink.height(); top += kInkTile) {
    for (int left = 0; left < ink.width(); left += kInkTile) {
      QRect drawn;
      QImage tile = InkTile(ink, QRect(left, top, std::min(kInkTile, ink.width() - left),
                                       std::min(kInkTile, ink.height() - top)), drawn);
      if (tile.isNull()) continue;
      TQRDrawing d;
      d.Kind = TQRDrawing::dkPicture;
      d.Box = {x + drawn.left(), y + drawn.top(), x + drawn.right() + 1, y + drawn.bottom() + 1};
      d.Picture = store.Share(std::move(tile));
      page.Add(std::move(d));
      drawnAreas.push_back(drawn);
    }
  }
  return drawnAreas;
}

// On a 64-bit build a drawing takes 72 bytes (it took 128 with a
// std::string for its text and another for its font).
static_assert(sizeof(void*) != 8 || sizeof(TQRDrawing) <= 72);
