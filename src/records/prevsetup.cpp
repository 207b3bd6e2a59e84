// The preview's page setup and page-range printing.
#include <algorithm>

#include "designer/mainshared.h"
#include "platform/controls/dialogs.h"
#include "platform/report/printdialog.h"
#include "platform/report/printers.h"
#include "platform/runtime/kernel.h"
#include "platform/runtime/sysutils.h"
#include "records/barcodenotes.h"
#include "records/prev.h"

namespace {

const char kRangeCaption[] = "打印范围设置    ";

// The system's page setup over the default printer's device mode, opened
// with the window's page for the printer the next print goes to; fills
// `result` and returns true on OK.
bool RunPageSetup(TPrevForm* form, TQRPageSetup& result) {
  PAGESETUPDLG request;
  request.hwndOwner = form->GetHandle();
  request.Flags = PSD_RETURNDEFAULT;
  if (!PageSetupDlg(&request) || request.hDevMode == 0) return false;
  // The default printer's names give way to the printer the next print
  // goes to (the one chosen in 打印机设置, else the default).
  if (request.hDevNames) GlobalFree(request.hDevNames);
  TPrinter* printer = Printer();
  // The queues as they are now, as every printer dialog reads them.
  printer->RefreshPrinters();
  request.hDevNames = DeviceNames(printer->TargetName());
  // Shown as the other printer dialogs show it: a queue gone since marked.
  request.PrinterShown = TargetPrinterLabel();
  request.PrinterNote = printer->TargetNote();
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(request.hDevMode));
  const bool ownSize = form->SetupPaperSize == kPageSetupOwnSize;
  mode->dmPaperSize = int16_t(ownSize ? DMPAPER_USER : form->SetupPaperSize);
  mode->dmPaperWidth = int16_t(std::clamp(form->SetupPaperWidth / 10, 0, 32767));
  mode->dmPaperLength = int16_t(std::clamp(form->SetupPaperLength / 10, 0, 32767));
  mode->dmOrientation = int16_t(form->SetupOrientation);
  GlobalUnlock(request.hDevMode);
  // The size to the hundredth as the paper lies: the device mode keeps
  // tenths only.
  const bool across = form->SetupOrientation == DMORIENT_LANDSCAPE;
  request.ptPaperSize = {across ? form->SetupPaperLength : form->SetupPaperWidth,
                         across ? form->SetupPaperWidth : form->SetupPaperLength};
  request.rtMargin = {form->SetupMarginLeft, form->SetupMarginTop, form->SetupMarginRight, form->SetupMarginBottom};
  request.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
  const bool confirmed = PageSetupDlg(&request);
  if (confirmed) {
    mode = static_cast<DEVMODEA*>(GlobalLock(request.hDevMode));
    result.PaperSize = mode->dmPaperSize;
    result.Orientation = mode->dmOrientation;
    const bool turned = result.Orientation == DMORIENT_LANDSCAPE;
    result.PaperWidth = turned ? request.ptPaperSize.y : request.ptPaperSize.x;
    result.PaperLength = turned ? request.ptPaperSize.x : request.ptPaperSize.y;
    GlobalUnlock(request.hDevMode);
    result.MarginLeft = request.rtMargin.Left;
    result.MarginTop = request.rtMargin.Top;
    result.MarginRight = request.rtMargin.Right;
    result.MarginBottom = request.rtMargin.Bottom;
  }
  GlobalFree(request.hDevMode);
  if (request.hDevNames) GlobalFree(request.hDevNames);
  return confirmed;
}

}  // namespace

void TPrevForm::BSetPaperClick(TObject*) {
  TQuickRep* report = Report();
  if (!report) return;
  TQRPageSetup result;
  TakePageSetup(report->Page);
  const TQRPageSetup shown = PageSetupOfPage(report->Page);
  if (RunPageSetup(this, result)) {
    // Only what the user changed: confirmed as it opened, the page (and the
    // template that keeps it) stays as it was.
    ApplyPageSetupChanges(report->Page, shown, result);
    // The members follow the page as the report keeps it.
    TakePageSetup(report->Page);
  }
  if (!PrepareReport()) return Close();
  QRPreview1->SetPageNumber(1);
  UpdatePageStatus();
  UpdatePageButtons();
}

void TPrevForm::BPrintClick(TObject*) {
  TQuickRep* report = Report();
  if (!report) return;
  // Where the print goes is looked up once, and the pages are laid out for
  // that printer before a range of them is proposed: another default
  // printer may take more or fewer cards a page than the pages shown.
  TPrinter::TTargetHold target(Printer());
  if (!PrepareReport()) return Close();
  ShowPreparedPages();
  int proposedFirst = 1, proposedLast = 1;
  report->ProposedRange(proposedFirst, proposedLast);
  std::string first = std::to_string(proposedFirst), last = std::to_string(proposedLast);
  // More than one copy is said beside both boxes, before anything is sent.
  const std::string copies = report->CopiesNote();
  if (!InputQuery(kRangeCaption, "请输入起始页码           " + copies, first)) return;
  if (!InputQuery(kRangeCaption, "请输入结束页码           " + copies, last)) return;
  const int firstPage = StrToInt(Trim(first)), lastPage = StrToInt(Trim(last));
  // The table may have changed while the boxes were open: the range is
  // checked against the pages as they are now.
  if (!PrepareReport()) return Close();
  ShowPreparedPages();
  const int count = PageCount();
  if (firstPage < 1 || firstPage > count || lastPage < 1 || lastPage > count || firstPage > lastPage) {
    ShowMessage("页码超出范围！");
    return;
  }
  report->PrintPages(firstPage, lastPage);
  if (MainForm && report == MainForm->QuickRep1) SayBarcodesTooSmall(*MainForm->QRDBBarCode, firstPage, lastPage);
  UpdatePageStatus();
  UpdatePageButtons();
}
