#include "platform/report/printers.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/controls/forms.h"
#include "platform/controls/jobprogress.h"
#include "platform/dialogs/commdlg.h"
#include "platform/report/paperquestion.h"
#include "platform/report/printsystem.h"
#include "platform/report/printtemp.h"
#include "platform/runtime/placefile.h"
#include "platform/runtime/privatetemp.h"
#include "platform/runtime/sysutils.h"
#include "platform/graphics/inktarget.h"
#include "platform/report/pdffinish.h"
#include "platform/report/pdfjpeg.h"
#include "platform/report/pdfruns.h"
#include "platform/report/pdftounicode.h"
#include "platform/report/qreportpage.h"
#include "platform/report/qreportspill.h"

namespace {

constexpr const char* kFilePrinterName = "PDF";
// The job the print's progress window names.
constexpr const char* kPrintJob = "打印";
// PDF pages are drawn at this resolution; a printer's own is used otherwise.
constexpr int kFileDpi = 300;

const char* FileHook() {
  const char* path = std::getenv("CW_PRINTER_PDF");
  return path && *path ? path : nullptr;
}

}  // namespace

// The JPEG pictures of one PDF file, each with its number; the threads
// drawing runs of its pages share it. A JPEG whose bytes lie in the
// report's temporary file is kept as where they lie, not as its bytes: a
// long document's JPEGs are never all in memory.
class TPrinter::TJpegTable {
 public:
  QImage StandIn(const std::shared_ptr<const TQRPicture>& picture) {
    std::lock_guard lock(mutex_);
    uint32_t* number = nullptr;
    if (const uint32_t id = picture->Id()) {
      if (byId_.size() <= id) byId_.resize(size_t(id) + 1, kNone);
      number = &byId_[id];
    } else {
      number = &byPointer_.emplace(picture, kNone).first->second;
    }
    if (*number == kNone) {
      *number = uint32_t(jpegs_.size());
      TJpeg& j = jpegs_.emplace_back();
      if (!(picture->JpegFile() && Filed(j, *picture))) {
        // One stand-in image per JPEG in memory: the PDF keeps one image
        // object for it however often it is drawn.
        inMemory_.emplace(*number, TInMemory{picture, JpegStandIn(*number)});
      }
    }
    const auto live = inMemory_.find(*number);
    return live != inMemory_.end() ? live->second.standIn : JpegStandIn(*number);
  }
  size_t Count() const {
    std::lock_guard lock(mutex_);
    return jpegs_.size();
  }
  // JPEG `number` with its bytes in `bytes` (PutJpegsIntoPdf's source).
  TPdfJpeg Get(size_t number, std::string& bytes) const {
    std::lock_guard lock(mutex_);
    const TJpeg& j = jpegs_[number];
    if (j.file == 0) {
      const TQRPicture& picture = *inMemory_.at(uint32_t(number)).picture;
      bytes = picture.Jpeg();
      return {&bytes, picture.size().width(), picture.size().height(), picture.Components()};
    }
    bytes = files_[j.file - 1]->Read(int64_t(j.offsetHigh) << 32 | j.offsetLow, j.length);
    return {&bytes, j.width, j.height, j.components};
  }

 private:
  static constexpr uint32_t kNone = ~0u;
  // 16 bytes a JPEG (a long document has one a card): where its bytes lie
  // in a temporary file, or file 0 for a JPEG kept in memory (or, rarely,
  // one whose place does not fit here: it is read through its picture).
  struct TJpeg {
    uint32_t offsetLow = 0;
    uint16_t offsetHigh = 0;
    uint8_t file = 0;  // 1 + its index in files_
    uint8_t components = 3;
    uint32_t length = 0;
    uint16_t width = 0, height = 0;
  };
  static_assert(sizeof(TJpeg) == 16);

  // Fills in where the bytes of `picture` lie in its file; false when
  // that place does not fit in a TJpeg.
  bool Filed(TJpeg& j, const TQRPicture& picture) {
    const int64_t offset = picture.JpegFileOffset();
    const QSize size = picture.size();
    const auto below = [](int64_t value, int bits) { return value >= 0 && value < int64_t(1) << bits; };
    if (!below(offset, 48) || !below(size.width(), 16) || !below(size.height(), 16) || !below(picture.Components(), 8))
      return false;
    auto file = std::find(files_.begin(), files_.end(), picture.JpegFile());
    if (file == files_.end()) {
      if (files_.size() >= 0xFF) return false;
      file = files_.insert(file, picture.JpegFile());
    }
    j.file = uint8_t(file - files_.begin() + 1);
    j.offsetLow = uint32_t(offset);
    j.offsetHigh = uint16_t(offset >> 32);
    j.length = picture.JpegFileLength();
    j.width = uint16_t(size.width());
    j.height = uint16_t(size.height());
    j.components = uint8_t(picture.Components());
    return true;
  }
  struct TInMemory {
    std::shared_ptr<const TQRPicture> picture;
    QImage standIn;
  };
  mutable std::mutex mutex_;
  std::deque<TJpeg> jpegs_;
  std::map<uint32_t, TInMemory> inMemory_;  // by number
  std::vector<uint32_t> byId_;  // by the picture store's numbers
  // Pictures with no number, held while the table lives: another picture
  // made at a freed one's address would take its number.
  std::map<std::shared_ptr<const TQRPicture>, uint32_t> byPointer_;
  std::vector<std::shared_ptr<const TQRSpillFile>> files_;
};

namespace {

// Why no file can be made in `folder` (an errno value), 0 when one can.
int FolderWriteError(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  return ::access(folder.c_str(), W_OK | X_OK) != 0 ? errno : 0;
}

// A file of the program's own for a document on its way to a queue.
std::string JobFileName() {
  const std::string folder = PrivateTempFolder();
  if (folder.empty()) RaiseTempFolderFailure();
  std::string pattern = folder + "job-XXXXXX.pdf";
  const int fd = ::mkstemps(pattern.data(), 4);
  if (fd < 0) RaiseTempFolderFailure({}, errno);
  ::close(fd);
  return pattern;
}

// Draws `image` scaled into `target`; the PDF keeps its pixels exactly
// (never compressed with loss): a JPEG's stand-in, or a whole picture.
void DrawLossless(QPainter& painter, const QRectF& target, const QImage& image) {
  painter.save();
  painter.setRenderHint(QPainter::LosslessImageRendering, true);
  painter.drawImage(target, image);
  painter.restore();
}

// A picture the canvas hands over whole, as an image over its pixels (1-bit
// or 24-bit rows); a null image for other layouts.
QImage PictureImage(const TPixelSurface& picture) {
  if (!picture.Valid() || picture.stride <= 0) return QImage();
  if (picture.kind == TSurfaceKind::Bgr24)
    return QImage(picture.top, picture.width, picture.height, qsizetype(picture.stride), QImage::Format_BGR888);
  if (picture.kind != TSurfaceKind::Indexed1 || picture.palette.size() != 2) return QImage();
  QImage image(picture.top, picture.width, picture.height, qsizetype(picture.stride), QImage::Format_Mono);
  image.setColorTable({0xFF000000u | picture.palette[0], 0xFF000000u | picture.palette[1]});
  return image;
}

}  // namespace

// Puts the JPEGs into work file `from` (pdfjpeg.h) and mends its
// character maps, then gives it the name `to`: that name is the last step,
// so a print stopped at any point leaves the file named `to` as it was and
// nothing beside it. Raises EPrinter naming what could not be written.
void TPrinter::FinishPdf(const std::string& from, const std::string& to, const TJpegTable& jpegs,
                         TPdfFinish& finishing) {
  if (OnFinishBegins) OnFinishBegins(from);
  const size_t count = jpegs.Count();
  finishing.Expect(int(count) + 2);  // the JPEGs, the character maps, the name
  // Each JPEG counts once, though every run that draws it has it.
  std::vector<bool> counted(count, false);
  // The steps say only whether they failed; the system's error says why.
  errno = 0;
  if (count > 0 && !PutJpegsIntoPdf(from, count, [&](size_t number, std::string& bytes) {
        if (!counted[number]) {
          counted[number] = true;
          finishing.Step();
        }
        return jpegs.Get(number, bytes);
      }))
    RaiseWorkFileFailure(from, errno);
  if (OnFinishStep) OnFinishStep();
  errno = 0;
  if (!MendPdfToUnicode(from)) RaiseWorkFileFailure(from, errno);
  finishing.Step();
  finishing.Placing();
  std::string why;
  if (from != to && !PutFileInPlace(from, to, why)) throw EPrinter("无法写出“" + to + "”：" + why);
  finishing.Step();
}

TPrinter::TPrinter()
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      ink_(new TInkTarget(kFileDpi, kFileDpi)),
      canvas_(std::make_unique<TCanvas>(ink_)),
      jpegs_(std::make_unique<TJpegTable>()) {
  // Text goes onto the page as text (searchable in a PDF), above the ink
  // drawn before it.
  ink_->OnText = [this](const TTextRun& run) {
    if (!Printing()) return false;
    LayInk();
    PaintTextRun(*painter_, run);
    return true;
  };
  // A whole picture goes onto the page as one image of its own pixels that
  // the device scales, never through the page image.
  ink_->OnWholePicture = [this](const TRect& dest, const TPixelSurface& picture) {
    if (!Printing()) return false;
    const QImage image = PictureImage(picture);
    if (image.isNull()) return false;
    LayInk();
    DrawLossless(*painter_, QRectF(dest.Left, dest.Top, dest.Width(), dest.Height()), image);
    return true;
  };
}

TPrinter::~TPrinter() {
  if (Printing()) Abort();
}

TStrings* TPrinter::Printers() {
  if (!names_) RefreshPrinters();
  return names_.get();
}

void TPrinter::RefreshPrinters() {
  // Under the test hook no installed printer is ever asked for.
  TPrintQueues queues;
  if (!FileHook()) queues = ReadPrintQueues();
  systemRunning_ = queues.SystemRunning;
  dpi_.clear();
  papers_.clear();
  margins_.clear();
  // A print system away for a moment (restarting) leaves the printers the
  // user saw: what a dialog shows then is still where the print goes.
  if (!queues.SystemRunning && !FileHook() && names_) return;
  auto names = std::make_unique<TStringList>();
  for (const std::string& name : queues.Names) names->Add(name);
  names->Add(kFilePrinterName);
  names_ = std::move(names);
  descriptions_ = queues.Descriptions;
  default_ = queues.Default;
  missingDefault_ = queues.MissingDefault;
}

std::string TPrinter::PrinterLabel(int index) {
  TStrings* names = Printers();
  if (index < 0 || index >= names->Count()) return std::string();
  const std::string name = names->Get(index);
  const std::string description = size_t(index) < descriptions_.size() ? descriptions_[size_t(index)] : std::string();
  // An instance ("office/duplex") shows as its name, as its queue does.
  const bool plain = description.empty() || description == name || description == name.substr(0, name.find('/'));
  return plain ? name : name + "  (" + description + ")";
}

int TPrinter::GetPrinterIndex() {
  TStrings* names = Printers();
  if (chosenFile_) return names->Count() - 1;
  if (chosen_.empty()) return -1;
  for (int i = 0; i < names->Count() - 1; ++i)
    if (names->Get(i) == chosen_) return i;
  return -1;
}

void TPrinter::SetPrinterIndex(int index) {
  if (Printing()) throw EPrinter("打印时不能更换打印机");
  TStrings* names = Printers();
  chosenFile_ = index == names->Count() - 1;
  chosen_ = index >= 0 && index < names->Count() - 1 ? names->Get(index) : std::string();
}

void TPrinter::ChoosePrinter(const std::string& name) {
  if (Printing()) throw EPrinter("打印时不能更换打印机");
  chosenFile_ = name == kFilePrinterName;
  chosen_ = chosenFile_ ? std::string() : name;
}

int TPrinter::TargetIndex() {
  TStrings* names = Printers();
  const std::string queue = TargetQueue();
  if (queue.empty()) return names->Count() - 1;
  for (int i = 0; i < names->Count() - 1; ++i)
    if (names->Get(i) == queue) return i;
  return -1;
}

std::string TPrinter::TargetGoneLabel() {
  const std::string queue = TargetQueue();
  if (queue.empty()) return std::string();
  return queue + (SystemRunning() ? "  (已不存在)" : "  (打印系统没有运行)");
}

std::string TPrinter::TargetNote() {
  if (FileHook()) return std::string();
  if (!SystemRunning())
    return Printers()->Count() > 1 ? "打印系统现在没有应答，列出的是上次读到的打印机。"
                                   : "打印系统没有运行：现在只能打印到 PDF 文件。";
  if (TargetIndex() >= 0) return std::string();
  const std::string queue = TargetQueue();
  if (chosen_.empty())
    return "LPDEST、PRINTER 或 lpoptions 指定的默认打印机“" + queue +
           "”不存在；请另选一台打印机，否则打印时会提示找不到它。";
  return "打印机“" + queue + "”已不存在；请另选一台打印机，否则打印时会提示找不到它。";
}

void TPrinter::ConfirmPrinter(int picked) {
  if (picked >= 0) return SetPrinterIndex(picked);
  // Shown as the default, the PDF file stays chosen only while the print
  // system is away: otherwise the default is the user's to change.
  if (!FileHook() && !chosenFile_ && chosen_.empty() && !SystemRunning() && PrintsToFile())
    ChoosePrinter(kFilePrinterName);
}

std::string TPrinter::TargetName() {
  const std::string queue = TargetQueue();
  return queue.empty() ? kFilePrinterName : queue;
}

void TPrinter::TargetPaper(double& widthMm, double& lengthMm) {
  widthMm = 210;
  lengthMm = 297;
  const std::string queue = TargetQueue();
  if (queue.empty()) return;
  auto known = papers_.find(queue);
  if (known == papers_.end()) {
    double width = 0, length = 0;
    if (QueuePaper(queue, width, length)) {
      // A queue's description may give a known paper a few tenths off (A5
      // in whole points): the paper it means is taken at its own size.
      int w = 0, l = 0;
      if (PaperSizeOfCode(PaperCodeOfSize(int(std::lround(width * 100)), int(std::lround(length * 100))), w, l)) {
        width = w / 100.0;
        length = l / 100.0;
      }
    }
    known = papers_.emplace(queue, std::make_pair(width, length)).first;
  }
  if (known->second.first > 0) {
    widthMm = known->second.first;
    lengthMm = known->second.second;
  }
}

TQueueMargins TPrinter::TargetMargins(double widthMm, double lengthMm, TPrinterOrientation orientation) {
  const std::string queue = Printing() ? queue_ : TargetQueue();
  if (queue.empty()) return TQueueMargins();
  // A page wider than long (a template's 210 x 148) is its paper turned:
  // the queue knows the paper upright, and the print turns it.
  if (widthMm > lengthMm) {
    std::swap(widthMm, lengthMm);
    orientation = orientation == poLandscape ? poPortrait : poLandscape;
  }
  const std::string key = queue + "\n" + std::to_string(std::lround(widthMm * 100)) + "x" +
                          std::to_string(std::lround(lengthMm * 100));
  auto known = margins_.find(key);
  if (known == margins_.end()) {
    TQueueMargins margins;
    if (!QueueMargins(queue, widthMm, lengthMm, margins)) margins = TQueueMargins();
    known = margins_.emplace(key, margins).first;
  }
  const TQueueMargins& m = known->second;
  if (orientation != poLandscape) return m;
  const double across = std::max(m.Left, m.Right), along = std::max(m.Top, m.Bottom);
  return {along, across, along, across};
}

std::string TPrinter::TargetQueue() {
  if (FileHook() || chosenFile_) return std::string();
  if (!chosen_.empty()) return chosen_;
  Printers();
  // A default the user's settings name that does not exist is said, never
  // passed over for a file.
  return default_.empty() ? missingDefault_ : default_;
}

bool TPrinter::PrintsToFile() { return TargetQueue().empty(); }

int TPrinter::QueueDpi(const std::string& queue) {
  auto found = dpi_.find(queue);
  if (found != dpi_.end()) return found->second;
  const int dpi = QueueResolution(queue);
  // A queue that names no resolution gets the file's.
  return dpi_[queue] = dpi > 0 ? dpi : kFileDpi;
}

void TPrinter::SetPaperSize(double widthMm, double lengthMm) {
  if (!(widthMm > 0) || !(lengthMm > 0)) throw EPrinter("纸张大小必须大于零");
  paperWidth_ = std::min(widthMm, lengthMm);
  paperLength_ = std::max(widthMm, lengthMm);
  ownPaper_ = true;
}

void TPrinter::Configure() {
  // Both a file and a queue get a PDF document, drawn at the queue's own
  // resolution for a queue.
  if (!Printing()) {
    queue_ = TargetQueue();
    if (!ownPaper_) TargetPaper(paperWidth_, paperLength_);
  }
  printer_->setOutputFormat(QPrinter::PdfFormat);
  printer_->setResolution(queue_.empty() ? kFileDpi : QueueDpi(queue_));
  printer_->setDocName(QString::fromStdString(Title));
  printer_->setFullPage(true);
  // The paper as given, never a standard one a fraction of a millimetre off.
  QPageLayout layout(QPageSize(QSizeF(paperWidth_, paperLength_), QPageSize::Millimeter, QString(),
                               QPageSize::ExactMatch),
                     Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
  printer_->setPageLayout(layout);
}

int TPrinter::Resolution() {
  if (!Printing()) Configure();
  return printer_->resolution();
}

int TPrinter::PageWidth() {
  if (!Printing()) Configure();
  return printer_->pageLayout().fullRectPixels(printer_->resolution()).width();
}

int TPrinter::PageHeight() {
  if (!Printing()) Configure();
  return printer_->pageLayout().fullRectPixels(printer_->resolution()).height();
}

TRect TPrinter::PrintableArea() {
  const int width = PageWidth(), height = PageHeight(), dpi = Resolution();
  const TQueueMargins margins = TargetMargins(paperWidth_, paperLength_, Orientation);
  auto pixels = [dpi](double mm) { return int(std::lround(mm * dpi / 25.4)); };
  const int left = std::min(pixels(margins.Left), width / 2), top = std::min(pixels(margins.Top), height / 2);
  return Rect(left, top, std::max(left, width - pixels(margins.Right)), std::max(top, height - pixels(margins.Bottom)));
}

void TPrinter::StartPageImage() {
  ink_->SetResolution(printer_->resolution(), printer_->resolution());
  ink_->Reset(PageWidth(), PageHeight());
}

std::string TPrinter::AskFileName() {
  std::string name = ProposedFileName ? ProposedFileName() : std::string();
  if (Trim(name).empty()) name = Trim(Title).empty() ? "Cardwright" : Title;
  TSaveDialog dialog(nullptr);
  dialog.Title = "打印到文件";
  dialog.Filter = "PDF 文件 (*.pdf)|*.pdf";
  dialog.DefaultExt = "pdf";
  // The program's working folder stays where it is.
  dialog.Options = ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofNoChangeDir | ofEnableSizing;
  dialog.InitialDir = askedFolder_.empty() ? QDir::homePath().toStdString() : askedFolder_;
  dialog.FileName = name + ".pdf";
  if (!dialog.Execute()) ::Abort();
  askedFolder_ = ExtractFileDir(dialog.FileName);
  return dialog.FileName;
}

void TPrinter::LookUpTarget() {
  // The default printer is looked up again: it may have changed since. When
  // the print system does not answer, or the default the user saw before is
  // gone, that is said as the output is chosen; a running system with no
  // queue at all simply prints into the PDF file.
  noQueueNote_.clear();
  if (FileHook() || chosenFile_ || !chosen_.empty()) return;
  const std::string before = default_;
  RefreshPrinters();
  if (!systemRunning_) {
    noQueueNote_ = before.empty() ? "打印系统没有运行，无法打印到打印机。"
                                  : "打印系统没有运行，无法打印到默认打印机“" + before + "”。";
    // Until it answers again, the print goes into the file.
    default_.clear();
  } else if (!before.empty() && default_.empty() && missingDefault_.empty()) {
    noQueueNote_ = "默认打印机“" + before + "”已不存在。";
  }
}

void TPrinter::SayNoQueue() {
  if (noQueueNote_.empty()) return;
  const std::string why = std::move(noQueueNote_);
  noQueueNote_.clear();
  Application->MessageBox(why + "\n这次打印将写入 PDF 文件；要打印到打印机，请在“打印机设置”中选择一台。",
                          "打印", MB_OK | MB_ICONWARNING);
}

TPrinter::TTargetHold::TTargetHold(TPrinter* printer) : printer_(printer) {
  if (printer_->targetHolds_++ == 0 && !printer_->Printing()) {
    try {
      printer_->LookUpTarget();
    } catch (...) {
      --printer_->targetHolds_;
      throw;
    }
  }
}

void TPrinter::ChooseOutput() {
  if (Printing()) throw EPrinter("正在打印");
  askedFile_.clear();
  if (targetHolds_ == 0) LookUpTarget();
  SayNoQueue();
  queue_ = TargetQueue();
  if (!queue_.empty()) {
    const TQueueStatus status = QueueStatus(queue_);
    if (!status.TakesJobs()) throw EPrinter(QueueStateMessage(queue_, status));
    // A print on its own paper asks first where the queue lacks that paper.
    double queueWidth = 0, queueLength = 0;
    if (ownPaper_) TargetPaper(queueWidth, queueLength);
    if (ownPaper_ && !PrintOnPaperTheQueueLacks(queue_, paperWidth_, paperLength_, queueWidth, queueLength)) ::Abort();
    pdfFile_ = outputFile_ = JobFileName();
  } else {
    if (FileName.empty() && !FileHook()) askedFile_ = AskFileName();
    // A file named by the caller wins; the test hook names the default one.
    outputFile_ = FileName.empty() ? askedFile_ : FileName;
    if (outputFile_.empty())
      outputFile_ = FileHook() ? FileHook() : QDir::home().filePath("Cardwright.pdf").toStdString();
    // Written only once the document is whole: a folder it cannot go
    // into is said before anything is drawn.
    const std::string folder = QFileInfo(QString::fromStdString(outputFile_)).absolutePath().toStdString();
    if (const int error = FolderWriteError(folder))
      throw EPrinter("无法写出“" + outputFile_ + "”：不能在文件夹“" + folder + "”中写入（" + SysErrorMessage(error) +
                     "）。");
    pdfFile_ = JobFileName();
  }
  Configure();
  printer_->setOutputFileName(QString::fromStdString(pdfFile_));
}

void TPrinter::HandOver(const std::string& file) {
  struct TRemove {
    const std::string& file;
    ~TRemove() { std::remove(file.c_str()); }
  } remove{file};
  TPdfJob job;
  job.Queue = queue_;
  job.File = file;
  const std::string proposed = ProposedFileName ? Trim(ProposedFileName()) : std::string();
  job.Title = proposed.empty() ? Title : proposed;
  job.Copies = JobCopies;
  job.PaperWidthMm = paperWidth_;
  job.PaperLengthMm = paperLength_;
  lastJobBytes_ = FileSizeOf(file);
  TQueueStatus status;
  const int id = SendPdfJob(job, &status);
  if (OnJobSent) OnJobSent(queue_, id);
  // A stopped queue holds the job: the user learns why nothing comes out.
  if (status.State == TQueueState::Stopped)
    Application->MessageBox(StoppedQueueMessage(queue_, id, status.Reason), "打印", MB_OK | MB_ICONWARNING);
}

void TPrinter::BeginDoc() {
  ChooseOutput();
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(printer_.get())) throw EPrinter("无法打开打印输出");
  painter_ = std::move(painter);
  aborted_ = false;
  page_ = 1;
  StartPageImage();
}

void TPrinter::LayInk() {
  if (!ink_->Dirty()) return;
  const TRect t = ink_->TouchedArea();
  if (!IsRectEmpty(t)) painter_->drawImage(QPoint(t.Left, t.Top), ink_->Ink().copy(t.Left, t.Top, t.Width(), t.Height()));
  ink_->Clear();
}

void TPrinter::DrawJpeg(const QRectF& target, const std::shared_ptr<const TQRPicture>& picture) {
  if (!Printing() || !picture) return;
  if (pdfFile_.empty() || !picture->IsJpeg()) {
    painter_->drawImage(target, picture->Pixels());
    return;
  }
  LayInk();
  DrawLossless(*painter_, target, jpegs_->StandIn(picture));
}

void TPrinter::EndPainting() {
  painter_.reset();
  // A page image at the printer's resolution is large: none is kept
  // between documents.
  ink_->Release();
  page_ = 0;
  jpegs_ = std::make_unique<TJpegTable>();
}

void TPrinter::NewPage() {
  if (!Printing()) throw EPrinter("Printer is not currently printing");
  LayInk();
  printer_->newPage();
  ++page_;
}

void TPrinter::EndDoc() { EndDocument(nullptr); }

void TPrinter::EndDocument(TJobProgress* progress) {
  if (!Printing()) throw EPrinter("Printer is not currently printing");
  LayInk();
  const std::string written = outputFile_;
  // The named file is written whole from the work file, or not at all.
  try {
    errno = 0;
    if (!painter_->end()) RaiseWorkFileFailure(pdfFile_, errno);
    TPdfFinish finishing(progress);
    finishing.Run([&] { FinishPdf(pdfFile_, outputFile_, *jpegs_, finishing); });
  } catch (...) {
    DropWorkFile();
    EndPainting();
    if (!queue_.empty()) std::remove(written.c_str());
    throw;
  }
  DropWorkFile();
  EndPainting();
  if (!queue_.empty()) return HandOver(written);
  if (OnFileWritten) OnFileWritten(written);
}

void TPrinter::PrintPages(int count, const TPageDrawer& draw, int threads) {
  if (count <= 0) return;
  if (!Printing()) {
    const int runs = PdfRunCount(count, threads);
    if (runs > 1) return PrintPagesInRuns(count, draw, runs);
  }
  BeginDoc();
  // After the file dialog: the pages are counted in the report's progress
  // window, whose 取消 drops the document, and then the finish.
  TJobProgress progress(kPrintJob, count);
  try {
    const int dpi = Resolution();
    const TJpegDrawer drawJpeg = [this](const QRectF& target, const std::shared_ptr<const TQRPicture>& picture) {
      DrawJpeg(target, picture);
    };
    for (int index = 0; index < count; ++index) {
      if (index > 0) NewPage();
      draw(index, *painter_, dpi, drawJpeg);
      if (!progress.Step(index + 1)) ::Abort();
    }
  } catch (...) {
    Abort();
    throw;
  }
  EndDocument(&progress);
}

void TPrinter::PrintPagesInRuns(int count, const TPageDrawer& draw, int runs) {
  ChooseOutput();
  DropWorkFile();  // the runs have work files of their own
  const std::string file = outputFile_;
  const int dpi = printer_->resolution();
  const TPdfRunsSetup setup{printer_->pageLayout(), dpi, QString::fromStdString(Title)};
  TJpegTable jpegs;
  aborted_ = false;
  try {
    TJobProgress progress(kPrintJob, count);
    TPdfFinish finishing(&progress);
    WritePdfInRuns(
        count, runs, setup,
        [&](int index, QPainter& painter) {
          draw(index, painter, dpi, [&](const QRectF& target, const std::shared_ptr<const TQRPicture>& picture) {
            if (picture) DrawLossless(painter, target, jpegs.StandIn(picture));
          });
        },
        [&](const std::string& joined) {
          FinishPdf(joined, file, jpegs, finishing);
          return true;
        },
        [&](int drawn) { return progress.Step(drawn); }, &finishing);
  } catch (...) {
    if (!queue_.empty()) std::remove(file.c_str());
    aborted_ = true;
    throw;
  }
  if (!queue_.empty()) return HandOver(file);
  if (OnFileWritten) OnFileWritten(file);
}

void TPrinter::Abort() {
  if (!Printing()) return;
  printer_->abort();
  painter_->end();
  // A document never goes anywhere half drawn: the named file stays as
  // it was, the queue gets nothing.
  std::remove(pdfFile_.c_str());
  EndPainting();
  aborted_ = true;
}

void TPrinter::DropWorkFile() {
  if (pdfFile_ != outputFile_) std::remove(pdfFile_.c_str());
}

TPrinter* Printer() {
  // Never freed: the platform's printer must outlive everything that prints.
  static TPrinter* printer = new TPrinter;
  return printer;
}
