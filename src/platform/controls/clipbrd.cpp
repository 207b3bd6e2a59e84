// The clipboard: handles the program owns, published to QClipboard.
#include "platform/controls/clipbrd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/runtime/sysutils.h"

namespace {

// The packed DIB's own bytes, kept beside the image so that a picture put
// on the clipboard comes back bit for bit.
const char* const kDibMime = "application/x-cardwright-dib";
// Registered format numbers start here: format n names registered[n - kFirstRegistered].
constexpr unsigned kFirstRegistered = 0xC000;

using Bytes = std::vector<uint8_t>;

// Packed DIBs ------------------------------------------------------------------------------

uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
// Both readers take the bytes as little-endian, as the DIB header stores them.
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// A packed DIB (header, colours, rows) as the bitmap's BMP form without its
// 14-byte file header.
Bytes PackedDibOf(TBitmap& bitmap) {
  TMemoryStream stream;
  bitmap.SaveToStream(&stream);
  const auto* data = static_cast<const uint8_t*>(stream.Memory());
  // Drops the 14-byte BMP file header that SaveToStream writes, leaving header, colours and rows.
  return Bytes(data + 14, data + stream.GetSize());
}

// Decodes a packed DIB of `size` bytes; false when the bytes do not hold one.
bool BitmapOfPackedDib(const uint8_t* dib, uint64_t size, TBitmap& bitmap) {
  // The lower bound is the smallest header; the upper bound keeps 14 + size within the 32-bit file
  // size written at offset 2.
  if (size < 12 || size > UINT32_MAX - 14) return false;
  uint32_t headerSize = ReadU32(dib);
  // A 12-byte header is the old core form; any other must be at least 40 bytes and lie within the
  // data.
  if (headerSize != 12 && (headerSize < 40 || headerSize > size)) return false;
  uint64_t colours = 0, entrySize = headerSize == 12 ? 3 : 4, masks = 0;
  // The bit count sits at offset 10 in the 12-byte header and at offset 14 in the larger ones.
  uint16_t bitCount = ReadU16(dib + (headerSize == 12 ? 10 : 14));
  if (headerSize >= 40) {
    uint32_t compression = ReadU32(dib + 16);
    uint32_t used = ReadU32(dib + 32);
    // Only a 40-byte header with BI_BITFIELDS is followed by three 4-byte masks; larger headers
    // hold the masks inside.
    if (headerSize == 40 && compression == BI_BITFIELDS) masks = 12;
    // An 8-bit DIB with no used count gets 256 entries, 4 bytes each in a 40-byte header, 3 in a
    // core one.
    if (bitCount <= 8) colours = used ? used : (1u << bitCount);
    else colours = used;
  } else if (bitCount <= 8) {
    colours = 1u << bitCount;
  }
  // Where the rows start in the rebuilt file: a 40-byte header with 256 colours gives 14 + 40 +
  // 1024 = 1078.
  uint64_t offBits = 14 + uint64_t(headerSize) + masks + colours * entrySize;
  // Rows that would start past the end of the data mean the bytes do not hold a DIB.
  if (offBits > 14 + size) return false;
  // The vector starts zeroed, so the reserved fields at offsets 6 to 9 stay 0.
  Bytes file(14 + size);
  const uint32_t fileSize = uint32_t(file.size()), offset = uint32_t(offBits);
  file[0] = 'B';
  file[1] = 'M';
  std::memcpy(&file[2], &fileSize, 4);
  std::memcpy(&file[10], &offset, 4);
  std::memcpy(&file[14], dib, size);
  TMemoryStream stream;
  stream.WriteBuffer(file.data(), int64_t(file.size()));
  stream.SetPosition(0);
  // A decoding error and an empty result both count as no DIB.
  try {
    bitmap.LoadFromStream(&stream);
  } catch (const EInvalidGraphic&) {
    return false;
  }
  if (bitmap.GetEmpty()) return false;
  return true;
}

// Global blocks -----------------------------------------------------------------------------

HGLOBAL BlockOf(const void* data, size_t size) {
  // A zero size still allocates one byte so the caller gets a real handle; nothing is copied then.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size ? size : 1);
  if (block == 0) return 0;
  if (size) {
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
  }
  return block;
}

Bytes BytesOf(HGLOBAL block) {
  // Copies the whole block as GlobalSize reports it; an unlockable block gives no bytes.
  size_t size = GlobalSize(block);
  const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
  if (data == nullptr) return {};
  Bytes bytes(data, data + size);
  GlobalUnlock(block);
  return bytes;
}

// Text up to the first NUL, never past the block.
std::string TextOf(HGLOBAL block) {
  Bytes bytes = BytesOf(block);
  auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
  return std::string(bytes.begin(), end);
}

std::u16string WideTextOf(HGLOBAL block) {
  Bytes bytes = BytesOf(block);
  // An odd last byte is dropped; without a NUL, find gives npos and substr keeps all the text.
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text.substr(0, text.find(u'\0'));
}

// Bitmap objects ----------------------------------------------------------------------------

HBITMAP BitmapHandleOf(const QImage& image) {
  auto* handle = new TGdiBitmap;
  handle->bitmap = new TBitmap;
  // The handle is marked as owning the new TBitmap that holds the image.
  handle->ownsBitmap = true;
  handle->bitmap->SetImage(image);
  return handle;
}

// The picture of a bitmap object: a TBitmap's, or a DIB section's pixels.
QImage ImageOfBitmapHandle(HBITMAP handle) {
  // A handle wrapping a TBitmap gives its image; otherwise a packed DIB is rebuilt from the
  // header, masks, colour table and rows and decoded.
  if (handle->bitmap) return handle->bitmap->Image();
  const BITMAPINFOHEADER& header = handle->header;
  // Rows are padded to whole 32-bit words: width 10 at 24 bits is 240 bits, (240 + 31) / 32 * 4 =
  // 32 bytes.
  uint64_t rowLen = (uint64_t(std::max(header.biWidth, 0)) * header.biBitCount + 31) / 32 * 4;
  // A negative height marks top-down rows; the row count is its absolute value.
  uint64_t rows = header.biHeight < 0 ? -int64_t(header.biHeight) : header.biHeight;
  Bytes dib(sizeof header);
  std::memcpy(dib.data(), &header, sizeof header);
  if (header.biCompression == BI_BITFIELDS)
    dib.insert(dib.end(), reinterpret_cast<const uint8_t*>(handle->masks), reinterpret_cast<const uint8_t*>(handle->masks) + 12);
  // Colour entries are written in DIB order: blue, green, red, then a zero byte.
  for (const RGBQUAD& colour : handle->colors) dib.insert(dib.end(), {colour.rgbBlue, colour.rgbGreen, colour.rgbRed, 0});
  if (handle->bits) dib.insert(dib.end(), handle->bits.get(), handle->bits.get() + rowLen * rows);
  TBitmap bitmap;
  return BitmapOfPackedDib(dib.data(), dib.size(), bitmap) ? bitmap.Image() : QImage();
}

// The clipboard's state ----------------------------------------------------------------------

void FreeHandle(unsigned format, HANDLE handle) {
  // CF_BITMAP handles are bitmap objects; every other format's handle is a global block.
  if (format == CF_BITMAP)
    DeleteObject(reinterpret_cast<HBITMAP>(handle));
  else
    GlobalFree(handle);
}

// Clipboard state for the whole process: items and derived hold the handles, source is the
// QMimeData last published or seen, so an outside change can be told apart, and registered lists
// format names by number.
struct TClipState {
  // What the clipboard still holds when the program ends is freed with it.
  ~TClipState() {
    for (const auto& [format, handle] : items) FreeHandle(format, handle);
  }
  bool open = false;
  // Handles the clipboard owns, by format; they belong to `source`.
  std::map<unsigned, HANDLE> items;
  // Formats made from another format's data on request, not published.
  std::set<unsigned> derived;
  const QMimeData* source = nullptr;
  std::vector<std::string> registered;
};

TClipState& State() {
  static TClipState state;
  return state;
}

QClipboard* SystemClipboard() {
  // Without a QGuiApplication there is no system clipboard, and the calls below fail or report
  // nothing.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

void FreeItems() {
  TClipState& state = State();
  for (const auto& [format, handle] : state.items) FreeHandle(format, handle);
  state.items.clear();
  state.derived.clear();
}

// Forgets the handles when someone else has changed the clipboard since.
void Sync() {
  TClipState& state = State();
  QClipboard* clipboard = SystemClipboard();
  const QMimeData* now = clipboard ? clipboard->mimeData() : nullptr;
  // A different QMimeData pointer means the clipboard changed since, so the handles, which belong
  // to the old contents, are freed.
  if (now != state.source) {
    FreeItems();
    state.source = now;
  }
}

// The subtraction comes after the >= test, so it cannot wrap.
bool IsRegistered(unsigned format) { return format >= kFirstRegistered && format - kFirstRegistered < State().registered.size(); }

// Puts what the program holds on the system clipboard.
void Publish() {
  TClipState& state = State();
  QClipboard* clipboard = SystemClipboard();
  if (!clipboard) return;
  // A fresh QMimeData each time; QClipboard::setMimeData takes ownership of it.
  auto* mime = new QMimeData;
  for (const auto& [format, handle] : state.items) {
    // Derived handles were made from the clipboard's own contents, so they are not published back.
    if (state.derived.count(format)) continue;
    if (format == CF_DIB) {
      Bytes dib = BytesOf(handle);
      mime->setData(kDibMime, QByteArray(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size())));
      TBitmap bitmap;
      // When a CF_BITMAP is also held, its image is the one published and the DIB only adds its
      // exact bytes.
      if (!state.items.count(CF_BITMAP) && BitmapOfPackedDib(dib.data(), dib.size(), bitmap))
        mime->setImageData(bitmap.Image());
    } else if (format == CF_BITMAP) {
      mime->setImageData(ImageOfBitmapHandle(reinterpret_cast<HBITMAP>(handle)));
    } else if (format == CF_TEXT) {
      mime->setText(QString::fromStdString(TextOf(handle)));
    } else if (format == CF_UNICODETEXT) {
      // The map runs in format order, so CF_UNICODETEXT (13) comes after CF_TEXT (1) and its text
      // is the one kept when both are held.
      mime->setText(QString::fromStdU16String(WideTextOf(handle)));
    } else if (IsRegistered(format)) {
      Bytes bytes = BytesOf(handle);
      mime->setData(QString::fromStdString(ClipboardFormatMimeType(format)),
                    QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    }
  }
  clipboard->setMimeData(mime);
  // Remembering what is now on the clipboard keeps the next Sync from taking this publish for an
  // outside change.
  state.source = clipboard->mimeData();
}

// Makes the handle of a format from what the system clipboard holds; 0
// when it holds nothing that serves.
HANDLE Derive(unsigned format, const QMimeData* mime) {
  if (mime == nullptr) return 0;
  if (format == CF_DIB || format == CF_BITMAP) {
    QByteArray dib = mime->data(kDibMime);
    TBitmap bitmap;
    // The exact DIB bytes are preferred; the desktop image is the fallback.
    bool decoded = !dib.isEmpty() && BitmapOfPackedDib(reinterpret_cast<const uint8_t*>(dib.constData()), uint64_t(dib.size()), bitmap);
    if (!decoded && mime->hasImage()) {
      QImage image = qvariant_cast<QImage>(mime->imageData());
      if (image.isNull()) return 0;
      bitmap.SetImage(image);
      decoded = true;
    }
    if (format == CF_BITMAP) return decoded ? reinterpret_cast<HANDLE>(BitmapHandleOf(bitmap.Image())) : 0;
    // When the private bytes are present, CF_DIB gets them as they are.
    if (!dib.isEmpty()) return BlockOf(dib.constData(), size_t(dib.size()));
    if (!decoded) return 0;
    Bytes packed = PackedDibOf(bitmap);
    return BlockOf(packed.data(), packed.size());
  }
  if (format == CF_TEXT || format == CF_UNICODETEXT) {
    if (!mime->hasText()) return 0;
    if (format == CF_TEXT) {
      std::string text = mime->text().toStdString();
      // The block includes the terminating NUL; QString::toStdString gives UTF-8.
      return BlockOf(text.c_str(), text.size() + 1);
    }
    std::u16string text = mime->text().toStdU16String();
    // UTF-16 units plus a two-byte NUL.
    return BlockOf(text.c_str(), (text.size() + 1) * 2);
  }
  if (IsRegistered(format)) {
    QString type = QString::fromStdString(ClipboardFormatMimeType(format));
    if (!mime->hasFormat(type)) return 0;
    QByteArray bytes = mime->data(type);
    return BlockOf(bytes.constData(), size_t(bytes.size()));
  }
  return 0;
}

bool Offers(unsigned format, const QMimeData* mime) {
  if (mime == nullptr) return false;
  switch (format) {
    case CF_DIB:
    // Offers answers from the same sources Derive reads, without building a handle.
    case CF_BITMAP: return mime->hasFormat(kDibMime) || mime->hasImage();
    case CF_TEXT:
    case CF_UNICODETEXT: return mime->hasText();
    default: return IsRegistered(format) && mime->hasFormat(QString::fromStdString(ClipboardFormatMimeType(format)));
  }
}

}  // namespace

// Platform calls ------------------------------------------------------------------------------

bool OpenClipboard(HWND owner) {
  TClipState& state = State();
  // This level does not nest: a second open fails until the first is closed.
  if (state.open || !SystemClipboard()) return false;
  state.open = true;
  return true;
}

bool CloseClipboard() {
  TClipState& state = State();
  if (!state.open) return false;
  state.open = false;
  return true;
}

bool EmptyClipboard() {
  if (!State().open) return false;
  FreeItems();
  Publish();
  return true;
}

HANDLE SetClipboardData(unsigned format, HANDLE data) {
  TClipState& state = State();
  // On any 0 return the handle stays with the caller.
  if (!state.open || data == 0) return 0;
  if (format != CF_DIB && format != CF_BITMAP && format != CF_TEXT && format != CF_UNICODETEXT && !IsRegistered(format))
    return 0;
  // Syncing first frees handles left from contents someone else has since replaced.
  Sync();
  auto found = state.items.find(format);
  // Passing the handle already held for the format does not free it.
  if (found != state.items.end() && found->second != data) FreeHandle(format, found->second);
  state.items[format] = data;
  // An owned handle is published from now on, even if it replaces a derived one.
  state.derived.erase(format);
  Publish();
  return data;
}

HANDLE GetClipboardData(unsigned format) {
  TClipState& state = State();
  if (!state.open) return 0;
  Sync();
  auto found = state.items.find(format);
  if (found != state.items.end()) return found->second;
  // A derived handle is cached, so repeated calls return the same one until the clipboard changes.
  HANDLE handle = Derive(format, state.source);
  if (handle) {
    state.items[format] = handle;
    state.derived.insert(format);
  }
  return handle;
}

bool IsClipboardFormatAvailable(unsigned format) {
  if (!SystemClipboard()) return false;
  Sync();
  // No open clipboard is needed here.
  return State().items.count(format) || Offers(format, State().source);
}

unsigned RegisterClipboardFormat(const std::string& name) {
  if (name.empty()) return 0;
  std::vector<std::string>& names = State().registered;
  for (size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], name)) return kFirstRegistered + unsigned(i);
  names.push_back(name);
  return kFirstRegistered + unsigned(names.size() - 1);
}

std::string GetClipboardFormatName(unsigned format) {
  return IsRegistered(format) ? State().registered[format - kFirstRegistered] : std::string();
}

std::string ClipboardFormatMimeType(unsigned format) {
  std::string name = GetClipboardFormatName(format);
  if (name.empty()) return "";
  // The name is percent-encoded after a fixed prefix, so "My Format" ends in "My%20Format".
  return "application/x-cardwright-format." + QUrl::toPercentEncoding(QString::fromStdString(name)).toStdString();
}

// TClipboard ----------------------------------------------------------------------------------

void TClipboard::Open() {
  // Only the outermost Open opens the clipboard and resets emptied_, so the first put of each
  // session empties it.
  if (openCount_ == 0) {
    if (!OpenClipboard(nullptr)) throw EClipboardException("无法打开剪贴板");
    emptied_ = false;
  }
  ++openCount_;
}

void TClipboard::Close() {
  // A Close without an Open is ignored.
  if (openCount_ == 0) return;
  if (--openCount_ == 0) CloseClipboard();
}

void TClipboard::Clear() {
  Open();
  EmptyClipboard();
  Close();
}

void TClipboard::Adding() {
  if (!emptied_) {
    EmptyClipboard();
    emptied_ = true;
  }
}

bool TClipboard::HasFormat(unsigned format) { return IsClipboardFormatAvailable(format); }

HANDLE TClipboard::GetAsHandle(unsigned format) {
  Open();
  HANDLE handle = GetClipboardData(format);
  Close();
  return handle;
}

void TClipboard::SetAsHandle(unsigned format, HANDLE value) {
  Open();
  try {
    Adding();
    if (SetClipboardData(format, value) == 0) throw EClipboardException("无法把数据放到剪贴板上");
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

std::string TClipboard::GetAsText() {
  Open();
  HANDLE handle = GetClipboardData(CF_TEXT);
  std::string text = handle ? TextOf(handle) : std::string();
  Close();
  return text;
}

void TClipboard::SetAsText(const std::string& text) {
  // The block carries the terminating NUL that TextOf stops at.
  HGLOBAL block = BlockOf(text.c_str(), text.size() + 1);
  if (block == 0) OutOfMemoryError();
  SetAsHandle(CF_TEXT, block);
}

void TClipboard::Assign(TPersistent* source) {
  auto* bitmap = dynamic_cast<TBitmap*>(source);
  if (bitmap == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  HBITMAP handle = BitmapHandleOf(bitmap->Image());
  // Assign then copies the source into the handle's own TBitmap.
  handle->bitmap->Assign(bitmap);
  try {
    SetAsHandle(CF_BITMAP, reinterpret_cast<HANDLE>(handle));
  } catch (...) {
    // A failed put leaves the handle with the caller, so it is deleted here.
    DeleteObject(handle);
    throw;
  }
}

void TClipboard::AssignTo(TPersistent* dest) {
  auto* bitmap = dynamic_cast<TBitmap*>(dest);
  if (bitmap == nullptr) {
    TPersistent::AssignTo(dest);
    return;
  }
  Open();
  // GetClipboardData may build this bitmap from a picture another program put there.
  auto handle = reinterpret_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  if (handle == nullptr) {
    Close();
    throw EClipboardException("剪贴板上没有图片");
  }
  // A wrapped TBitmap is copied as it is; a DIB section's pixels are decoded.
  if (handle->bitmap)
    bitmap->Assign(handle->bitmap);
  else
    bitmap->SetImage(ImageOfBitmapHandle(handle));
  Close();
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}
