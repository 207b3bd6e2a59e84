/*
 * Keeps a process-wide table that maps each lower-case file extension to a description and a
 * factory; loading by file name, copying a graphic, registration and the dialog filter all read
 * this table. TPicture owns at most one graphic through a unique_ptr, and every replacement goes
 * through Take. Take hooks the graphic's OnChange so that it forwards to the picture's own
 * OnChange, then fires that event once. TIcon keeps its pixels as an ARGB32 QImage and converts
 * ICO bytes through Qt's image reader and writer over an in-memory buffer.
 */
#include "platform/graphics/picture.h"

#include "platform/graphics/jpegimage.h"
#include "platform/graphics/metafile.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <map>
#include <typeindex>
#include <vector>

namespace {

// Extension is compared with a lowered copy of the query, so entries must be stored in lower case.
struct TFormatEntry {
  std::string Extension;  // lower case
  std::string Description;
  TPicture::TGraphicFactory Make;
};

// Built on the first call. RegisterFileFormat appends to or edits this vector in place, so a
// pointer from FindFormat should not be held across a registration.
std::vector<TFormatEntry>& Formats() {
  static std::vector<TFormatEntry> formats{
      {"bmp", "Bitmaps", [] { return static_cast<TGraphic*>(new TBitmap); }},
      {"ico", "Icons", [] { return static_cast<TGraphic*>(new TIcon); }},
      {"jpg", "JPEG Image File", [] { return static_cast<TGraphic*>(new TJPEGImage); }},
      {"jpeg", "JPEG Image File", [] { return static_cast<TGraphic*>(new TJPEGImage); }},
      {"emf", "Enhanced Metafiles", [] { return static_cast<TGraphic*>(new TMetafile); }},
      {"wmf", "Metafiles", [] { return static_cast<TGraphic*>(new TMetafile); }},
  };
  return formats;
}

// Linear search in table order; returns nullptr when no entry matches.
const TFormatEntry* FindFormat(const std::string& extension) {
  std::string ext = LowerCase(extension);
  for (const TFormatEntry& f : Formats())
    if (f.Extension == ext) return &f;
  return nullptr;
}

// A new empty graphic of the same class as `graphic`.
TGraphic* NewLike(TGraphic* graphic) {
  // Makes one instance of each registered class until its exact dynamic type equals that of the
  // argument. A subclass of a registered class does not match, and for jpg/jpeg the first entry's
  // factory wins.
  for (const TFormatEntry& f : Formats()) {
    TGraphic* made = f.Make();
    if (typeid(*made) == typeid(*graphic)) return made;
    delete made;
  }
  throw EInvalidGraphic("Unknown picture class");
}

QByteArray ReadAll(TStream* stream) {
  // Only the bytes from the current position to the end are read; a position past the end yields
  // zero bytes.
  int64_t size = stream->GetSize() - stream->GetPosition();
  if (size < 0) size = 0;
  // Icons are small: refuse absurd sizes instead of allocating them.
  if (size > (int64_t(1) << 30)) throw EInvalidGraphic("图标图像无效");
  // The buffer is zero-filled to the remaining size, and the read is skipped for zero bytes.
  QByteArray bytes(qsizetype(size), '\0');
  if (size > 0) stream->ReadBuffer(bytes.data(), size);
  return bytes;
}

}  // namespace

// TIcon -------------------------------------------------------------------------------

void TIcon::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }
void TIcon::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

void TIcon::LoadFromStream(TStream* stream) {
  QByteArray bytes = ReadAll(stream);
  QBuffer buffer(&bytes);
  // The format is fixed to ICO rather than guessed from the content.
  QImageReader reader(&buffer, "ico");
  QImage image = reader.read();
  if (image.isNull()) throw EInvalidGraphic("图标图像无效");
  SetImage(image);
}

void TIcon::SaveToStream(TStream* stream) {
  // An empty icon writes nothing to the stream.
  if (image_.isNull()) return;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "ico");
  // The whole icon is encoded in memory first, so a failed encode leaves the stream untouched.
  if (!writer.write(image_)) throw EWriteError("无法写出图标");
  stream->WriteBuffer(bytes.constData(), bytes.size());
}

void TIcon::Assign(TPersistent* source) {
  // Icon sources and nullptr are handled here and fire OnChange through SetImage; all other
  // sources go to the base class.
  if (auto* icon = dynamic_cast<TIcon*>(source)) {
    SetImage(icon->image_);
    return;
  }
  if (source == nullptr) {
    SetImage(QImage());
    return;
  }
  TGraphic::Assign(source);
}

void TIcon::SetImage(const QImage& image) {
  // A null image stays null. Anything else is stored as ARGB32 so that alpha survives. OnChange
  // fires on every call, including when the icon is cleared.
  image_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
  if (OnChange) OnChange(this);
}

void TIcon::DrawInto(TBitmap& bitmap, TColor background) const {
  // Flattens alpha: an opaque frame is filled with the background, then the icon is painted over
  // it, so transparent pixels show the colour.
  QImage flat(image_.size(), QImage::Format_RGB32);
  flat.fill(ToQColor(background));
  QPainter painter(&flat);
  painter.drawImage(0, 0, image_);
  painter.end();
  bitmap.SetImage(flat);
}

// TPicture ----------------------------------------------------------------------------

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

void TPicture::Take(TGraphic* graphic) {
  // The previous graphic is deleted first. Changed fires even when the picture becomes empty.
  graphic_.reset(graphic);
  if (graphic_) graphic_->OnChange = [this](TObject*) { Changed(); };
  Changed();
}

template <class T>
T* TPicture::Ensure() {
  // A held graphic of type T or a subclass is kept. Otherwise it is discarded for a new empty T,
  // which fires OnChange.
  if (auto* g = dynamic_cast<T*>(graphic_.get())) return g;
  Take(new T);
  return static_cast<T*>(graphic_.get());
}

TBitmap* TPicture::GetBitmap() { return Ensure<TBitmap>(); }
TIcon* TPicture::GetIcon() { return Ensure<TIcon>(); }

void TPicture::SetGraphic(TGraphic* graphic) {
  // Assigning the held graphic to itself is a no-op, so the copy below never reads a graphic that
  // Take has already deleted.
  if (graphic == graphic_.get()) return;
  if (graphic == nullptr) {
    Take(nullptr);
    return;
  }
  // The copy stays in a unique_ptr until Take, so a throwing Assign frees it and leaves the
  // picture unchanged. Transparent is copied separately from Assign.
  std::unique_ptr<TGraphic> copy(NewLike(graphic));
  copy->Assign(graphic);
  copy->Transparent = graphic->Transparent;
  Take(copy.release());
}

void TPicture::LoadFromFile(const std::string& name) {
  std::string ext = ExtractFileExt(name);
  // Drops the first character of the extension before lookup; for example ".JPG" becomes "JPG",
  // which FindFormat lowers to "jpg".
  const TFormatEntry* format = FindFormat(ext.empty() ? ext : ext.substr(1));
  if (format == nullptr) throw EInvalidGraphic("未知的图片文件扩展名（" + ext + "）");
  std::unique_ptr<TGraphic> graphic(format->Make());
  // The file is loaded into a fresh graphic before Take, so a failed load keeps the old graphic.
  graphic->LoadFromFile(name);
  Take(graphic.release());
}

void TPicture::SaveToFile(const std::string& name) {
  // An empty picture saves nothing.
  if (graphic_) graphic_->SaveToFile(name);
}

void TPicture::Assign(TPersistent* source) {
  if (source == nullptr) {
    SetGraphic(nullptr);
  } else if (auto* picture = dynamic_cast<TPicture*>(source)) {
    // A source picture with no graphic empties this one, because SetGraphic receives nullptr.
    SetGraphic(picture->GetGraphic());
  } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
    SetGraphic(graphic);
  } else {
    TPersistent::Assign(source);
  }
}

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  TGraphicFactory factory) {
  // Re-registering an extension replaces its description and factory in place and keeps its
  // position; a new extension goes to the end, and the filter follows this order.
  std::string ext = LowerCase(extension);
  for (TFormatEntry& f : Formats())
    if (f.Extension == ext) {
      f.Description = description;
      f.Make = std::move(factory);
      return;
    }
  Formats().push_back({ext, description, std::move(factory)});
}

// With only bmp and ico, the result is "All (*.bmp;*.ico)|*.bmp;*.ico|Bitmaps (*.bmp)|*.bmp|Icons
// (*.ico)|*.ico".
std::string TPicture::GraphicFilter() {
  std::string all, each;
  for (const TFormatEntry& f : Formats()) {
    std::string mask = "*." + f.Extension;
    all += (all.empty() ? "" : ";") + mask;
    each += "|" + f.Description + " (" + mask + ")|" + mask;
  }
  return "All (" + all + ")|" + all + each;
}
