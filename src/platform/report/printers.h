// The printer object. It prints to a queue of the print system (the default
// one unless another is chosen) or into a PDF file; the last entry of
// Printers is that PDF file. A print to a queue is drawn as a PDF document,
// as a print to a file is (at the queue's own resolution), and handed to
// the queue as one job (printsystem.h). The environment variable
// CW_PRINTER_PDF (a file path) makes every printer object print only into
// that file, as tests need.
//
// While printing, Canvas draws on an image of the whole page in printer
// pixels (origin at the paper's top-left corner); NewPage and EndDoc lay
// what was drawn onto the page.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/report/printsystem.h"
#include "platform/runtime/classes.h"

class QPainter;
class QPrinter;
class QRectF;
class TInkTarget;
class TJobProgress;
class TPdfFinish;
class TQRPicture;

CW_DECLARE_EXCEPTION(EPrinter, Exception)

enum TPrinterOrientation { poPortrait, poLandscape };

class TPrinter : public TObject {
 public:
  TPrinter();
  ~TPrinter() override;
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // The system's destinations (queues, each followed by the instances the
  // user saved of it, "office/duplex"), then the PDF file, as read last
  // (at first use).
  TStrings* Printers();
  // Reads the queues again (a printer dialog opening); the chosen printer
  // stays chosen by its name. When the print system does not answer, the
  // queues and the default read last stay listed.
  void RefreshPrinters();
  // Whether the print system answered when the queues were read last.
  bool SystemRunning() { Printers(); return systemRunning_; }
  // Entry `index` of Printers as a printer dialog lists it: the queue's
  // name with its description beside it.
  std::string PrinterLabel(int index);
  // -1 is the default printer (any index outside Printers chooses it); a
  // chosen queue no longer listed also answers -1, and printing to it says
  // that it is gone.
  int GetPrinterIndex();
  void SetPrinterIndex(int index);
  // Chooses a printer by its name in Printers ("PDF" the file); a queue
  // not listed (any more) stays chosen, and printing to it says so.
  void ChoosePrinter(const std::string& name);
  // The entry of Printers the next print goes to: the chosen one, else the
  // default queue, else the PDF file; -1 when it goes to a queue that is
  // not listed (gone, or a default the user's settings name that does not
  // exist), which the printer dialogs show as an entry of its own
  // (TargetGoneLabel).
  int TargetIndex();
  // How the printer dialogs show a chosen queue that is not listed.
  std::string TargetGoneLabel();
  // What a printer dialog says beside the printer it shows when that is
  // not the printer the user's settings name, or the print system did not
  // answer; empty when there is nothing to say.
  std::string TargetNote();
  // A printer dialog confirmed with entry `picked` of Printers (-1: the one
  // shown, TargetIndex): a printer picked becomes the one every print
  // uses; the PDF file shown because the print system did not answer is
  // kept as chosen, so a scheduler that starts later does not take the
  // print.
  void ConfirmPrinter(int picked);
  // The name of the printer the next print goes to ("PDF" the file).
  std::string TargetName();
  // The paper of the printer the next print goes to, short side then long
  // side: the paper saved for the destination, else the queue's default
  // paper, else A4.
  void TargetPaper(double& widthMm, double& lengthMm);
  // The margins (millimetres) the printer the next print goes to cannot
  // print on, on paper of that size lying as `orientation` says; none for
  // a file. A page turned a quarter keeps the larger of each pair of
  // opposite margins on both sides: which way the queue turns it back is
  // its own. A paper given wider than long is the upright one turned.
  TQueueMargins TargetMargins(double widthMm, double lengthMm, TPrinterOrientation orientation);
  // One print's look-up of where it goes: the first hold reads the
  // default queue again (it may have changed since); while a hold lasts,
  // the pages are laid out for that queue and the job goes to it, not
  // looked up again in between. A print system or default queue found gone
  // then is said as the output is chosen. A document begun without a hold
  // looks up as it begins.
  class TTargetHold {
   public:
    explicit TTargetHold(TPrinter* printer);
    ~TTargetHold() { --printer_->targetHolds_; }
    TTargetHold(const TTargetHold&) = delete;
    TTargetHold& operator=(const TTargetHold&) = delete;

   private:
    TPrinter* printer_;
  };
  // True when output goes into a PDF file.
  bool PrintsToFile();
  // The queue the next print goes to; empty when it goes into a file.
  std::string TargetQueue();

  // Document title (the print job's name).
  std::string Title;
  // The PDF file written when printing to a file; empty: the file of
  // CW_PRINTER_PDF, else BeginDoc asks for it, as a print-to-file printer
  // does: a save dialog through the dialog service in the folder chosen
  // last (at first the home folder), proposing ProposedFileName's answer
  // (else Title, else "Cardwright") with ".pdf". Cancelling it ends the
  // print silently (EAbort).
  std::string FileName;
  std::function<std::string()> ProposedFileName;
  // Told the PDF file's name once EndDoc wrote it.
  std::function<void(const std::string& file)> OnFileWritten;
  // For tests: called in the finish of every PDF between putting its JPEGs
  // in and mending its character maps (on the thread finishing it), so
  // that a stop there can be tried.
  static inline std::function<void()> OnFinishStep;
  // For tests: called as the finish of every PDF begins, with its work
  // file, so that a failure of its steps can be tried.
  static inline std::function<void(const std::string& workFile)> OnFinishBegins;
  // Told the queue and the job's number once a print reached a queue.
  std::function<void(const std::string& queue, int job)> OnJobSent;
  // Copies the print system makes of each document handed to a queue.
  int JobCopies = 1;
  // Bytes of the last document handed to a queue.
  int64_t LastJobBytes() const { return lastJobBytes_; }
  TPrinterOrientation Orientation = poPortrait;
  // The print's own paper in millimetres, short side then long side; the
  // queue is asked for it.
  void SetPaperSize(double widthMm, double lengthMm);
  // Prints with no paper of their own take the paper of the destination
  // they go to (TargetPaper; A4 for a file): the default until a paper is
  // set.
  void UseQueuePaper() { ownPaper_ = false; }
  bool OwnPaper() const { return ownPaper_; }
  // The paper the next page is laid out on.
  double PaperWidth() const { return paperWidth_; }
  double PaperLength() const { return paperLength_; }

  // Raises EPrinter when printing already, or when the output cannot be
  // opened.
  void BeginDoc();
  void NewPage();
  void EndDoc();
  // Ends the document, dropping the page in progress.
  void Abort();
  bool Printing() const { return painter_ != nullptr; }
  bool Aborted() const { return aborted_; }
  int PageNumber() const { return page_; }

  TCanvas* Canvas() { return canvas_.get(); }
  // The canvas's device context, for GetDeviceCaps.
  HDC Handle() { return canvas_->GetHandle(); }
  // Page size in printer pixels (of the paper, as it lies).
  int PageWidth();
  int PageHeight();
  int Resolution();
  // The part of the page (printer pixels, as the page lies) that the
  // printer prints on: the page less the margins its queue cannot print
  // on; the whole page for a file.
  TRect PrintableArea();

  // For the platform layer: the painter of the page in progress.
  QPainter* Painter() { return painter_.get(); }
  // Draws a JPEG picture into `target` (painter pixels). A PDF file gets
  // the JPEG's own bytes, once however often it is drawn; a printer gets the
  // decoded pixels.
  void DrawJpeg(const QRectF& target, const std::shared_ptr<const TQRPicture>& picture);

  // A whole document: page `index` (from 0) drawn on `painter` at `dpi`
  // painter pixels an inch, its JPEG pictures through `drawJpeg` (as
  // DrawJpeg draws them).
  using TJpegDrawer = std::function<void(const QRectF& target, const std::shared_ptr<const TQRPicture>& picture)>;
  using TPageDrawer = std::function<void(int index, QPainter& painter, int dpi, const TJpegDrawer& drawJpeg)>;
  // Prints `count` pages as BeginDoc, NewPage and EndDoc would, aborting
  // when a drawing throws. A document long enough going into a PDF file is
  // drawn in runs of pages on up to `threads` threads at once (pdfruns.h),
  // so `draw` must then be safe to call from several threads.
  void PrintPages(int count, const TPageDrawer& draw, int threads = 1);

 private:
  void Configure();
  void ChooseOutput();
  std::string AskFileName();
  void LookUpTarget();
  void SayNoQueue();
  int QueueDpi(const std::string& queue);
  void HandOver(const std::string& file);
  void PrintPagesInRuns(int count, const TPageDrawer& draw, int runs);
  void LayInk();
  void StartPageImage();
  void EndPainting();

  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  TInkTarget* ink_;  // owned by canvas_
  std::unique_ptr<TCanvas> canvas_;
  std::unique_ptr<TStringList> names_;
  std::vector<std::string> descriptions_;  // beside the queues of names_
  std::string default_;   // the default queue as read last
  std::string missingDefault_;  // a default the user's settings name that does not exist
  bool systemRunning_ = false;  // whether the print system answered then
  std::string chosen_;    // the chosen queue; empty: the default
  bool chosenFile_ = false;  // the PDF file was chosen
  std::string queue_;     // the queue of the document being written
  int targetHolds_ = 0;   // TTargetHold objects alive
  std::string noQueueNote_;  // why the print found no queue, said as its output is chosen
  std::map<std::string, int> dpi_;  // queues' resolutions, read once a list
  // Destinations' papers and margins (by destination and paper), read once
  // a list.
  std::map<std::string, std::pair<double, double>> papers_;
  std::map<std::string, TQueueMargins> margins_;
  int64_t lastJobBytes_ = 0;
  bool ownPaper_ = false;
  double paperWidth_ = 210, paperLength_ = 297;
  int page_ = 0;
  bool aborted_ = false;
  // JPEG pictures of the PDF being written, by their number in it.
  class TJpegTable;
  std::unique_ptr<TJpegTable> jpegs_;
  // The document made whole in its work file and put under its name, the
  // steps counted by `finishing`.
  static void FinishPdf(const std::string& from, const std::string& to, const TJpegTable& jpegs,
                        TPdfFinish& finishing);
  // EndDoc, the finish counted in `progress` when there is one.
  void EndDocument(TJobProgress* progress);
  // The PDF the painter writes: a work file of the program's own, so that
  // a print that fails leaves the file the user named as it was.
  std::string pdfFile_;
  // Where the document goes: the file named, or the job file handed to
  // the queue (then pdfFile_ itself).
  std::string outputFile_;
  void DropWorkFile();
  std::string askedFile_;   // the file the user named for this document
  std::string askedFolder_;  // where the user saved the last one
};

// The program's one printer object, made on first use.
TPrinter* Printer();
