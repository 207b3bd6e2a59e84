// The report printer: it keeps the pages a report prepares as page pictures
// (qreportpage.h), converts report positions (millimetres from the paper's
// top-left corner) to its pixels, and hands the pages to the preview, to a
// printer, to a PDF file and to bitmaps.
//
// Printables draw either through the drawing calls below or on Canvas.
// What they draw on Canvas is caught per printable (BeginCapture) and kept
// on the page: plain picture copies as pictures, everything else as the
// pixels drawn. Pictures go into the printer's picture store, so a picture
// every card repeats is kept once for the whole document.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/report/qreportpage.h"

class TPrinter;
class TQRCapture;
class TQRWorkers;

// A component, so that a preview showing it hears when it is freed.
class TQRPrinter : public TComponent {
  // What Canvas draws is caught here; first, as Canvas is its canvas.
  std::unique_ptr<TQRCapture> capture_;

 public:
  // Pixels per inch of prepared pages.
  static constexpr int RecordDpi = 600;

  explicit TQRPrinter(TComponent* AOwner = nullptr);
  ~TQRPrinter() override;

  // Report position in millimetres to a page pixel (truncated).
  static int XPos(double mm);
  static int YPos(double mm) { return XPos(mm); }
  // Page pixels back to millimetres.
  static double ToMm(int pixels) { return pixels * 25.4 / RecordDpi; }

  // Draws on the printable being printed (see BeginCapture).
  TCanvas* const Canvas;

  // Preparing: drops the old pages; pages are width x length millimetres.
  void BeginDoc(double widthMm, double lengthMm);
  void NewPage();
  void EndDoc();
  int PageNumber() const { return int(pages_.size()); }
  // Counts the documents begun: what a printable works out once per
  // document (a picture's hash) is kept with the document's number.
  uint64_t Document() const { return document_; }
  double PaperWidthMm() const { return paperWidth_; }
  double PaperLengthMm() const { return paperLength_; }

  // Drawings on the current page, in page pixels.
  void AddDrawing(TQRDrawing drawing);
  // A JPEG picture (the bytes of its file) shown whole and unchanged in
  // `box` (page pixels): kept in its bytes, and printed into a PDF file as
  // them. False, with nothing added, for bytes that are not such a JPEG
  // (ReadJpegFrame); the caller then draws the picture decoded.
  bool AddJpeg(const TRect& box, std::string bytes);
  // A picture for drawings of the current document: the one kept already
  // when the same pixels were shared before.
  TQRPictureRef SharePicture(QImage image) { return pictures_.Share(std::move(image)); }
  // The pictures of the prepared pages, each kept once.
  const TQRPictureStore& Pictures() const { return pictures_; }
  // Canvas draws into `area` (page pixels) until EndCapture, which keeps on
  // the page what was drawn. Drawings added meanwhile keep their order.
  void BeginCapture(const TRect& area);
  void EndCapture();

  // A batch prints the same picture with the same shadows on every card.
  // A printable that prints what it printed before names it by `key` (all
  // that decides its drawings: its settings, the picture's contents, its
  // placement relative to `corner`) and asks Repeat first: when the
  // document has that print, its drawings go on the page again, moved to
  // `corner`, and nothing needs drawing. Otherwise it draws between
  // BeginRepeatable and EndRepeatable, which keep the drawings for the next
  // time. The capture area, relative to `corner`, is part of the key; an
  // EndCapture before EndRepeatable drops the half-made print.
  bool Repeat(const std::string& key, TPoint corner);
  void BeginRepeatable(const std::string& key, TPoint corner);
  void EndRepeatable();

  // Threads that draw deferred parts of cards (DrawDeferred) while a
  // document is prepared; 0 draws them at once on the calling thread.
  // Either way the pages come out the same.
  int Threads = DefaultThreads();
  // One less than the machine's processors: this thread walks the table.
  static int DefaultThreads();

  // A part of the printable being printed drawn away from this thread:
  // `draw` gets a canvas that draws into the current capture area, as
  // Canvas would, and must use nothing this thread may change. What it
  // draws goes on the page where DrawDeferred was called; `done` then runs
  // on this thread, in the order the parts were given. Outside a capture,
  // while a print is kept for repeating, or without Threads, both run
  // here and now.
  void DrawDeferred(std::function<void(TCanvas* canvas)> draw, std::function<void()> done = {});
  // The same for a part that also adds drawings of its own (a barcode's
  // fills): `add` puts one on the page after what the canvas drew so far.
  using TAddDrawing = std::function<void(TQRDrawing drawing)>;
  void DrawDeferredWithDrawings(std::function<void(TCanvas* canvas, const TAddDrawing& add)> draw,
                                std::function<void()> done = {});
  // Waits for the deferred parts and puts them on their pages (GetPage and
  // EndDoc do it too). Raises what a part raised.
  void FinishDeferred();

  // Prepared pages past this many bytes in memory (with their pictures) go
  // into a temporary file, oldest first, as the document is prepared: a
  // report of any number of cards prepares and prints in bounded memory.
  size_t SpillBound = size_t(16) << 20;
  // The folder of that file; the system's temporary folder when empty.
  void SetSpillFolder(const std::string& folder) { pictures_.SetSpillFolder(folder); }
  // Pages in the temporary file, and the bytes it holds.
  int SpilledPages() const { return spilledPages_; }
  int64_t SpilledBytes() const { return pictures_.SpilledBytes(); }

  // Prepared pages, 1-based; nullptr outside 1..PageCount. A page in the
  // temporary file is read back (the last few read, kReadBackPages, are
  // kept for the next asking); the page lives as long as its holder keeps
  // it, whatever is read or dropped meanwhile.
  int PageCount() const { return int(pages_.size()); }
  std::shared_ptr<const TQRPagePicture> GetPage(int page) const;
  static constexpr size_t kReadBackPages = 4;
  // Drops the prepared pages.
  void Cleanup();

  // Pages first..last (clamped to the prepared ones) to a printer, the
  // whole range `copies` times over in one document (collated: 1, 2, 1, 2;
  // else 1, 1, 2, 2); nothing when the range holds no page. Returns the
  // pages printed.
  int Print(TPrinter* printer, int first, int last, int copies = 1, bool collate = true);
  // The same into a PDF file.
  int ExportToPdf(const std::string& fileName, int first, int last);
  // A page drawn on a bitmap at `dpi` (the screen's when 0); false when the
  // page does not exist.
  bool PageToBitmap(int page, TBitmap* bitmap, double dpi = 0) const;

  // Preparation progress 0..100 and each finished page.
  std::function<void(int percent)> OnProgress;
  std::function<void(int page)> OnPageAvailable;

 private:
  void FlushCapture();
  // Puts deferred parts on their pages, oldest first, until at most `keep`
  // are left waiting.
  void PlaceDeferred(size_t keep);
  void DropDeferred();
  std::string CaptureKey(const std::string& key, TPoint corner) const;
  // Counts the last page's bytes once it is done.
  void FinishedPage();
  // Sends finished pages but the last, oldest first, into the temporary
  // file while those in memory pass SpillBound.
  void Spill();
  // Page `index` (from 0), read back when it is in the file; any thread.
  std::shared_ptr<const TQRPagePicture> PageToDraw(size_t index) const;

  // Drawings of a print kept for repeating, and where its corner was.
  struct TRepeatable {
    TPoint corner;
    std::vector<TQRDrawing> drawings;
  };

  // A part drawn on another thread, and where it goes: `position` counts
  // only the drawings added on this thread before it.
  struct TDeferred {
    size_t page = 0, position = 0;
    std::unique_ptr<TQRPagePicture> drawn;
    std::function<void()> done;
    std::exception_ptr error;
    std::promise<void> ready;
    std::shared_future<void> finished = ready.get_future().share();
  };
  // Wakes the picture threads for `part` unless it is drawn.
  void Hurry(const TDeferred& part);

  // A page in memory (shared with whoever asked for it), or where it lies
  // in the temporary file.
  std::vector<std::shared_ptr<TQRPagePicture>> pages_;
  std::vector<TQRFilePlace> filed_;
  std::vector<size_t> pageBytes_;  // per page in memory: its bytes when done
  size_t inMemory_ = 0;            // pages before it are all in the file
  size_t pagesBytes_ = 0;          // the finished pages in memory
  int spilledPages_ = 0;
  mutable std::deque<std::pair<int, std::shared_ptr<const TQRPagePicture>>> readBack_;
  TQRPictureStore pictures_;
  TRect area_;
  bool capturing_ = false;
  std::unique_ptr<TQRWorkers> workers_;  // made when first needed, ended by EndDoc
  std::deque<std::shared_ptr<TDeferred>> deferred_;
  std::vector<size_t> placed_;  // per page: deferred drawings placed so far
  std::unordered_map<std::string, TRepeatable> repeatables_;
  std::string recordingKey_;  // empty when not recording
  TPoint recordingCorner_{};
  size_t recordingFrom_ = 0;
  double paperWidth_ = 210, paperLength_ = 297;
  uint64_t document_ = 0;
};
