#include "platform/report/qreportprinter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <QPainter>
#include <cstring>

#include "platform/graphics/inktarget.h"
#include "platform/report/qreportcapture.h"
#include "platform/report/qreportworkers.h"
#include "platform/graphics/jpegframe.h"
#include "platform/report/printers.h"

TQRPrinter::TQRPrinter(TComponent* AOwner)
    : TComponent(AOwner), capture_(new TQRCapture(RecordDpi, pictures_)), Canvas(capture_->Canvas()) {}

// The threads end before the pages and pictures they draw into.
TQRPrinter::~TQRPrinter() {
  DropDeferred();
  workers_.reset();
}

int TQRPrinter::DefaultThreads() {
  const int processors = int(std::thread::hardware_concurrency());
  return std::max(processors - 1, 0);
}

int TQRPrinter::XPos(double mm) {
  // A hair above the exact value so that whole pixels are not lost to the
  // binary fraction.
  return int(std::trunc(mm * RecordDpi / 25.4 + 1e-7));
}

void TQRPrinter::BeginDoc(double widthMm, double lengthMm) {
  Cleanup();
  ++document_;
  paperWidth_ = widthMm;
  paperLength_ = lengthMm;
}

void TQRPrinter::NewPage() {
  if (capturing_) EndCapture();
  // A page's parts drawn elsewhere are placed soon after it ends, so that
  // waiting parts stay few.
  PlaceDeferred(std::max(size_t(Threads), size_t(1)) * 8);
  FinishedPage();
  Spill();
  filed_.emplace_back();
  pages_.push_back(std::make_shared<TQRPagePicture>(XPos(paperWidth_), XPos(paperLength_), RecordDpi));
}

void TQRPrinter::EndDoc() {
  if (capturing_) EndCapture();
  FinishDeferred();
  workers_.reset();  // threads live while a document is prepared, no longer
  // A page's list grew by doubling: up to half of it is room no drawing
  // will take, kept for as long as the pages are.
  for (const auto& page : pages_)
    if (page) page->Compact();
  FinishedPage();
  Spill();
}

void TQRPrinter::FinishedPage() {
  if (pages_.empty() || pageBytes_.size() >= pages_.size()) return;
  pageBytes_.push_back(pages_.back()->Bytes());
  pagesBytes_ += pageBytes_.back();
}

void TQRPrinter::Spill() {
  // A page that parts drawn elsewhere still go onto stays; so does the
  // last page (the one being prepared).
  size_t end = pages_.empty() ? 0 : pages_.size() - 1;
  if (!deferred_.empty()) end = std::min(end, deferred_.front()->page);
  end = std::min(end, pageBytes_.size());
  while (inMemory_ < end && pictures_.Bytes() + pagesBytes_ > SpillBound) {
    filed_[inMemory_] = pictures_.SpillPage(*pages_[inMemory_]);
    pages_[inMemory_].reset();
    pagesBytes_ -= pageBytes_[inMemory_];
    ++inMemory_;
    ++spilledPages_;
  }
  // Pictures held past their pages' going (by a print kept for repeating
  // that has since changed) follow them.
  if (spilledPages_ > 0 && pictures_.Bytes() + pagesBytes_ > SpillBound) pictures_.SpillUnheld();
}

std::shared_ptr<const TQRPagePicture> TQRPrinter::PageToDraw(size_t index) const {
  if (pages_[index]) return pages_[index];
  return pictures_.ReadPage(filed_[index]);
}

void TQRPrinter::AddDrawing(TQRDrawing drawing) {
  if (pages_.empty()) return;
  FlushCapture();
  pages_.back()->Add(std::move(drawing));
}

bool TQRPrinter::AddJpeg(const TRect& box, std::string bytes) {
  TJpegFrame frame;
  if (pages_.empty() || !ReadJpegFrame(bytes, frame)) return false;
  TQRDrawing d;
  d.Kind = TQRDrawing::dkPicture;
  d.Box = box;
  d.Picture = pictures_.ShareJpeg(std::move(bytes), frame.Width, frame.Height, frame.Components);
  AddDrawing(std::move(d));
  return true;
}

void TQRPrinter::BeginCapture(const TRect& area) {
  if (capturing_) EndCapture();
  area_ = area;
  capture_->Begin(area, pages_.empty() ? nullptr : pages_.back().get());
  capturing_ = true;
}

void TQRPrinter::FlushCapture() {
  if (capturing_) capture_->Flush();
}

void TQRPrinter::DrawDeferred(std::function<void(TCanvas* canvas)> draw, std::function<void()> done) {
  DrawDeferredWithDrawings([draw = std::move(draw)](TCanvas* canvas, const TAddDrawing&) { draw(canvas); },
                           std::move(done));
}

void TQRPrinter::DrawDeferredWithDrawings(std::function<void(TCanvas* canvas, const TAddDrawing& add)> draw,
                                          std::function<void()> done) {
  if (!capturing_ || pages_.empty() || Threads <= 0 || !recordingKey_.empty()) {
    FlushCapture();
    draw(Canvas, [this](TQRDrawing d) { AddDrawing(std::move(d)); });
    FlushCapture();
    if (done) done();
    return;
  }
  FlushCapture();
  if (!workers_) workers_ = std::make_unique<TQRWorkers>(Threads, RecordDpi, pictures_);
  auto part = std::make_shared<TDeferred>();
  part->page = pages_.size() - 1;
  placed_.resize(pages_.size());
  part->position = pages_.back()->Drawings().size() - placed_[part->page];
  part->drawn = std::make_unique<TQRPagePicture>(pages_.back()->PageWidth(), pages_.back()->PageHeight(), RecordDpi);
  part->done = std::move(done);
  workers_->Run([part, area = area_, draw = std::move(draw)](TQRCapture& capture) {
    try {
      capture.Begin(area, part->drawn.get());
      draw(capture.Canvas(), [&capture](TQRDrawing d) {
        capture.Flush();  // the ink drawn so far lies under it
        if (capture.Page()) capture.Page()->Add(std::move(d));
      });
      capture.End();
    } catch (...) {
      part->error = std::current_exception();
      try {
        capture.End();  // the thread's capture starts the next part clean
      } catch (...) {
      }
    }
    part->ready.set_value();
  });
  deferred_.push_back(std::move(part));
}

void TQRPrinter::PlaceDeferred(size_t keep) {
  while (deferred_.size() > keep) {
    std::shared_ptr<TDeferred> part = deferred_.front();
    Hurry(*part);
    part->finished.wait();
    deferred_.pop_front();
    if (part->error) std::rethrow_exception(part->error);
    if (part->page < pages_.size()) {
      placed_.resize(pages_.size());
      const size_t at = part->position + placed_[part->page];
      std::vector<TQRDrawing> drawn = part->drawn->TakeDrawings();
      placed_[part->page] += drawn.size();
      pages_[part->page]->Insert(at, std::move(drawn));
    }
    if (part->done) part->done();
  }
}

void TQRPrinter::Hurry(const TDeferred& part) {
  // The threads are woken for a few parts at a time: one waited for is
  // drawn now.
  if (workers_ && part.finished.wait_for(std::chrono::seconds(0)) != std::future_status::ready) workers_->Hurry();
}

void TQRPrinter::FinishDeferred() { PlaceDeferred(0); }

void TQRPrinter::DropDeferred() {
  for (const auto& part : deferred_) {
    Hurry(*part);
    part->finished.wait();
  }
  deferred_.clear();
  placed_.clear();
}

std::string TQRPrinter::CaptureKey(const std::string& key, TPoint corner) const {
  const int place[4] = {area_.Left - corner.x, area_.Top - corner.y, area_.Width(), area_.Height()};
  return key + std::string(reinterpret_cast<const char*>(place), sizeof place);
}

bool TQRPrinter::Repeat(const std::string& key, TPoint corner) {
  if (pages_.empty()) return false;
  const auto found = repeatables_.find(CaptureKey(key, corner));
  if (found == repeatables_.end()) return false;
  FlushCapture();
  const int dx = corner.x - found->second.corner.x, dy = corner.y - found->second.corner.y;
  for (TQRDrawing d : found->second.drawings) {
    d.Box = {d.Box.Left + dx, d.Box.Top + dy, d.Box.Right + dx, d.Box.Bottom + dy};
    d.X += dx;
    d.Y += dy;
    pages_.back()->Add(std::move(d));
  }
  return true;
}

void TQRPrinter::BeginRepeatable(const std::string& key, TPoint corner) {
  if (pages_.empty()) return;
  FlushCapture();
  recordingKey_ = CaptureKey(key, corner);
  recordingCorner_ = corner;
  recordingFrom_ = pages_.back()->Drawings().size();
}

void TQRPrinter::EndRepeatable() {
  if (recordingKey_.empty() || pages_.empty()) return;
  FlushCapture();
  const std::vector<TQRDrawing>& drawn = pages_.back()->Drawings();
  TRepeatable& kept = repeatables_[std::move(recordingKey_)];
  kept.corner = recordingCorner_;
  kept.drawings.assign(drawn.begin() + std::ptrdiff_t(std::min(recordingFrom_, drawn.size())), drawn.end());
  recordingKey_.clear();
}

void TQRPrinter::EndCapture() {
  recordingKey_.clear();  // a print that did not finish is not repeated
  capture_->End();
  capturing_ = false;
}

std::shared_ptr<const TQRPagePicture> TQRPrinter::GetPage(int page) const {
  if (page < 1 || page > PageCount()) return nullptr;
  // A page is read whole: parts still being drawn elsewhere go on it first.
  if (!deferred_.empty()) const_cast<TQRPrinter*>(this)->FinishDeferred();
  if (pages_[size_t(page - 1)]) return PageToDraw(size_t(page - 1));
  for (const auto& read : readBack_)
    if (read.first == page) return read.second;
  if (readBack_.size() >= kReadBackPages) readBack_.pop_front();
  readBack_.emplace_back(page, PageToDraw(size_t(page - 1)));
  return readBack_.back().second;
}

void TQRPrinter::Cleanup() {
  if (capturing_) EndCapture();
  DropDeferred();
  repeatables_.clear();
  readBack_.clear();
  pages_.clear();
  filed_.clear();
  pageBytes_.clear();
  inMemory_ = pagesBytes_ = 0;
  spilledPages_ = 0;
  pictures_.Clear();  // lets go of the temporary file
}

int TQRPrinter::Print(TPrinter* printer, int first, int last, int copies, bool collate) {
  first = std::max(first, 1);
  last = std::min(last, PageCount());
  copies = std::max(copies, 1);
  if (printer == nullptr || first > last) return 0;
  // The report's paper is for its own document: the printer keeps the
  // paper it had for whatever prints next.
  struct KeptPaper {
    TPrinter* printer;
    TPrinterOrientation orientation = printer->Orientation;
    bool own = printer->OwnPaper();
    double width = printer->PaperWidth(), length = printer->PaperLength();
    ~KeptPaper() {
      printer->Orientation = orientation;
      if (own)
        printer->SetPaperSize(width, length);
      else
        printer->UseQueuePaper();
    }
  } kept{printer};
  printer->Orientation = paperWidth_ > paperLength_ ? poLandscape : poPortrait;
  printer->SetPaperSize(paperWidth_, paperLength_);
  // Pages still being drawn elsewhere go on first: the pages are then only
  // read, by as many threads as draw pictures while preparing.
  if (!deferred_.empty()) FinishDeferred();
  const int pages = last - first + 1;
  // A queue makes collated copies itself from one document; a file, and
  // copies page by page (which not every queue makes), the document holds.
  const bool queueCopies = collate && !printer->PrintsToFile();
  struct KeptCopies {
    TPrinter* printer;
    // Whatever prints next is one copy unless it says otherwise.
    ~KeptCopies() { printer->JobCopies = 1; }
  } keptCopies{printer};
  printer->JobCopies = queueCopies ? copies : 1;
  const int heldCopies = queueCopies ? 1 : copies;
  printer->PrintPages(
      pages * heldCopies,
      [this, first, pages, heldCopies, collate](int index, QPainter& painter, int dpi,
                                                const TPrinter::TJpegDrawer& drawJpeg) {
        const int page = collate ? index % pages : index / heldCopies;
        PageToDraw(size_t(first - 1 + page))->Render(painter, dpi, drawJpeg);
      },
      Threads + 1);
  return (last - first + 1) * copies;
}

int TQRPrinter::ExportToPdf(const std::string& fileName, int first, int last) {
  TPrinter pdf;
  pdf.SetPrinterIndex(pdf.Printers()->Count() - 1);
  pdf.FileName = fileName;
  return Print(&pdf, first, last);
}

bool TQRPrinter::PageToBitmap(int page, TBitmap* bitmap, double dpi) const {
  const std::shared_ptr<const TQRPagePicture> picture = GetPage(page);
  if (picture == nullptr || bitmap == nullptr) return false;
  QImage image = picture->ToImage(dpi);
  if (image.isNull()) return false;
  bitmap->SetImage(image.convertToFormat(QImage::Format_BGR888));
  return true;
}
