// A prepared report page: a list of drawings in page pixels at the
// recording resolution (origin at the paper's top-left corner). Text stays
// text and pictures keep their own pixels, so a page plays back sharply at
// any resolution: on a bitmap for the preview and page pictures, on a
// printer page or into a PDF file.
//
// A batch of cards repeats most of its pictures (layout, logo, seal, their
// shadows) on every card: a picture store keeps one copy of each and every
// page shares it. A JPEG photo printed as it is stays in its compressed
// bytes until it is drawn.
#pragma once

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string_view>
#include <utility>
#include <functional>
#include <iterator>
#include <mutex>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/report/qreportspill.h"

class QPainter;

class TQRPagePicture;

// A picture on report pages: pixels, or the bytes of a JPEG file (kept in
// memory, or in the report's temporary file once its page went there).
class TQRPicture {
 public:
  explicit TQRPicture(QImage image) : image_(std::move(image)) {}
  // A width x height JPEG picture of `components` colour channels (1 or 3).
  TQRPicture(std::string jpeg, int width, int height, int components)
      : jpeg_(std::move(jpeg)), jpegSize_(width, height), components_(components) {}
  // The same, its bytes `length` at `offset` of a temporary file.
  TQRPicture(std::shared_ptr<const TQRSpillFile> file, int64_t offset, uint32_t length, int width, int height,
             int components)
      : jpegSize_(width, height), components_(components), file_(std::move(file)), fileOffset_(offset),
        fileLength_(length) {}

  QSize size() const { return IsJpeg() ? jpegSize_ : image_.size(); }
  bool IsJpeg() const { return !jpeg_.empty() || file_; }
  // The JPEG file's bytes (read from the temporary file when they are there).
  std::string Jpeg() const;
  int Components() const { return components_; }
  // Where the JPEG's bytes lie when they are in a temporary file (nullptr
  // when they are in memory).
  const std::shared_ptr<const TQRSpillFile>& JpegFile() const { return file_; }
  int64_t JpegFileOffset() const { return fileOffset_; }
  uint32_t JpegFileLength() const { return fileLength_; }
  // Two colours or fewer (a barcode), or with transparent parts (ink):
  // drawn losslessly wherever it goes, never compressed with loss.
  bool Lossless() const { return !IsJpeg() && (image_.depth() == 1 || image_.hasAlphaChannel()); }
  // The pixels, decoded afresh from a JPEG (a null image when they cannot
  // be).
  QImage Pixels() const;
  // Memory the picture holds.
  size_t Bytes() const { return IsJpeg() ? jpeg_.size() : size_t(image_.sizeInBytes()); }
  // The number the picture store gave it: the same picture read back from
  // the temporary file keeps it (0: none).
  uint32_t Id() const { return id_; }

 private:
  friend class TQRPictureStore;
  QImage image_;
  std::string jpeg_;
  QSize jpegSize_;
  int components_ = 3;
  std::shared_ptr<const TQRSpillFile> file_;
  int64_t fileOffset_ = 0;
  uint32_t fileLength_ = 0;
  // Set by the store as it takes the picture in.
  uint32_t id_ = 0;
  size_t hash_ = 0;
};

using TQRPictureRef = std::shared_ptr<const TQRPicture>;

// One copy of each picture: the same pixels (or the same JPEG bytes) give
// the same shared picture. Pages going to the temporary file take the
// pictures no page in memory holds with them; a picture there that comes
// again is kept anew.
class TQRPictureStore {
 public:
  TQRPictureRef Share(QImage image);
  TQRPictureRef ShareJpeg(std::string jpeg, int width, int height, int components);
  // Forgets every picture and lets go of the temporary file.
  void Clear();
  // Pictures kept in memory and the memory they hold.
  size_t Count() const {
    std::lock_guard lock(mutex_);
    return pictures_.size();
  }
  size_t Bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
  }

  // The folder of the temporary file (the system's temporary folder when
  // empty), made when the first page goes there.
  void SetSpillFolder(const std::string& folder) { folder_ = folder; }
  // Bytes in the temporary file (0 while there is none).
  int64_t SpilledBytes() const;
  // Writes `page` into the temporary file, with the pictures no one but
  // the page holds (the store forgets those). Raises EPrinter when the file
  // cannot be written.
  TQRFilePlace SpillPage(const TQRPagePicture& page);
  // Writes the pictures that only the store holds (their pages went to the
  // file before they were let go of) into the file and forgets them.
  void SpillUnheld();
  // A page written by SpillPage, read back with its pictures (any thread).
  std::unique_ptr<TQRPagePicture> ReadPage(const TQRFilePlace& place) const;

 private:
  TQRPictureRef Find(size_t hash, const std::function<bool(const TQRPicture&)>& same) const;
  TQRPictureRef Keep(std::shared_ptr<TQRPicture> picture, size_t hash);
  void SpillPicture(const TQRPicture& picture);
  void Forget(const TQRPicture& picture);
  TQRPictureRef ReadPicture(uint32_t id, size_t hash) const;
  // Threads preparing cards share the store.
  mutable std::mutex mutex_;
  std::unordered_multimap<size_t, TQRPictureRef> pictures_;
  size_t bytes_ = 0;
  uint32_t lastId_ = 0;
  std::string folder_;
  std::shared_ptr<TQRSpillFile> file_;
  // Per picture number: where it lies in the file.
  TQRFilePlaces filed_;
};

// A drawing's text: its bytes in one block of their own, none while
// empty; a pointer in the drawing where a std::string takes four.
class TQRText {
 public:
  TQRText() = default;
  TQRText(std::string_view text) { Assign(text); }
  TQRText(const std::string& text) { Assign(text); }
  TQRText(const char* text) { Assign(text); }
  TQRText(const TQRText& other) { Assign(other.View()); }
  TQRText(TQRText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  TQRText& operator=(TQRText other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~TQRText() { delete[] block_; }

  std::string_view View() const {
    if (block_ == nullptr) return {};
    uint32_t length;
    std::memcpy(&length, block_, sizeof length);
    return {block_ + sizeof length, length};
  }
  operator std::string() const { return std::string(View()); }
  size_t size() const { return View().size(); }
  bool empty() const { return block_ == nullptr; }
  friend bool operator==(const TQRText& a, std::string_view b) { return a.View() == b; }
  friend std::string operator+(const std::string& a, const TQRText& b) { return a + std::string(b.View()); }
  friend std::ostream& operator<<(std::ostream& out, const TQRText& t) { return out << t.View(); }

 private:
  void Assign(std::string_view text);
  char* block_ = nullptr;  // the length (4 bytes), then the bytes
};

// A font's name, kept once for the whole program (a batch names a handful
// of fonts in every one of its text drawings).
class TQRFontName {
 public:
  TQRFontName() : name_(&None()) {}
  TQRFontName(const std::string& name) : name_(&Kept(name)) {}
  TQRFontName(const char* name) : name_(&Kept(name)) {}
  operator const std::string&() const { return *name_; }
  const std::string& Name() const { return *name_; }
  friend bool operator==(const TQRFontName& a, const TQRFontName& b) { return *a.name_ == *b.name_; }
  friend bool operator==(const TQRFontName& a, std::string_view b) { return *a.name_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const TQRFontName& f) { return out << *f.name_; }

 private:
  static const std::string& Kept(const std::string& name);
  static const std::string& None() {
    static const std::string none;
    return none;
  }
  const std::string* name_;
};

struct TQRDrawing {
  enum TKind { dkFill, dkLine, dkText, dkPicture };
  // Fill: the area. Line: from (Left, Top) to (Right, Bottom). Text: the
  // clip box. Picture: where the picture goes, scaled.
  TRect Box;
  TColor Color = clBlack;  // fill, pen or text colour
  // Line pen width.
  int PenWidth = 1;
  // Text: the top-left corner of its line, the font (height in page pixels
  // with the sign convention of TFont::Height) and the text.
  int X = 0, Y = 0;
  int FontHeight = 0;
  // Kept small: a batch of cards holds hundreds of thousands of drawings.
  TKind Kind : 8 = dkFill;
  TPenStyle PenStyle : 8 = psSolid;  // line pen
  TFontStyles FontStyle : 16 = 0;
  TQRFontName FontName;
  TQRText Text;
  // Picture (with alpha where parts are transparent).
  TQRPictureRef Picture;
};

class TQRPagePicture : public TObject {
 public:
  TQRPagePicture(int width, int height, int dpi) : width_(width), height_(height), dpi_(dpi) {}

  void Add(TQRDrawing drawing) { drawings_.push_back(std::move(drawing)); }
  // Puts drawings in before the one at `position` (at the end past it).
  void Insert(size_t position, std::vector<TQRDrawing> drawings) {
    position = std::min(position, drawings_.size());
    drawings_.insert(drawings_.begin() + std::ptrdiff_t(position), std::make_move_iterator(drawings.begin()),
                     std::make_move_iterator(drawings.end()));
  }
  // Gives back the room kept for drawings to come (a finished page).
  void Compact() { drawings_.shrink_to_fit(); }
  // Memory the page's drawings hold (their pictures apart).
  size_t Bytes() const;
  // Hands the drawings over, leaving none.
  std::vector<TQRDrawing> TakeDrawings() { return std::move(drawings_); }
  const std::vector<TQRDrawing>& Drawings() const { return drawings_; }

  // Size in pixels at the recording resolution.
  int PageWidth() const { return width_; }
  int PageHeight() const { return height_; }
  int Resolution() const { return dpi_; }
  // Size in pixels at the screen's resolution: the size of a page picture.
  int GetWidth() const;
  int GetHeight() const;

  // Draws a JPEG picture into a rectangle of painter pixels; the page
  // decodes and draws it when none is given.
  using TJpegDrawer = std::function<void(const QRectF& target, const TQRPictureRef& picture)>;
  // Plays the page onto a painter whose pixels are `dpi` to the inch.
  void Render(QPainter& painter, double dpi, const TJpegDrawer& drawJpeg = {}) const;
  // The page on white paper at `dpi` (the screen's when 0).
  QImage ToImage(double dpi = 0) const;
  // Draws the page on a canvas at (x, y), at the screen's resolution.
  void Draw(TCanvas* canvas, int x, int y) const;

 private:
  int width_, height_, dpi_;
  std::vector<TQRDrawing> drawings_;
};

// The drawn pixels of an ink image (alpha 255 where drawn) at offset (x, y)
// as drawings: runs of one colour along each row, or, where the runs would
// be too many, pictures of the square tiles that hold ink (shared through
// `store`, so the same ink on every card is kept once). Returns rectangles
// of the ink image that hold every drawn pixel.
std::vector<QRect> AddInkDrawings(TQRPagePicture& page, const QImage& ink, int x, int y, TQRPictureStore& store);
