// The print dialog of a report: the printer, the number of copies, the
// orientation and the page range. It runs through the dialog service
// (dialogs.h); the Qt dialog hands what the user picked to Choose, so the
// program and the tests complete a choice the same way.
#pragma once

#include <string>

#include "platform/dialogs/commdlg.h"

class QComboBox;
class QLabel;

enum TPrintRange { prAllPages, prPageNums };

// Fills a printer dialog's list with the printer object's printers, each
// queue with its description, and selects entry `index` of Printers() when
// it names one, else the printer the next print goes to: a queue that is
// not listed (gone, or the print system not answering) then shows as an
// entry of its own after the PDF file, and `note` says so. Answers the
// entry selected.
int FillPrinterList(QComboBox* printers, QLabel* note, int index);
// The printer the next print goes to as the printer lists show it: its
// entry's label, or the entry of its own that marks a queue gone.
std::string TargetPrinterLabel();

class TPrintDialog : public TCommonDialog {
 public:
  using TCommonDialog::TCommonDialog;
  bool Execute() override { return RunThroughService(); }
  std::string DialogCaption() const override { return "打印"; }
  bool RunPlatformDialog() override;

  // Index into Printer()->Printers(); -1 is the default printer.
  int PrinterIndex = -1;
  int Copies = 1;
  // Copies of several pages come out one whole copy after another (1, 2,
  // 3, 1, 2, 3); else each page as many times over (1, 1, 2, 2, 3, 3).
  bool Collate = true;
  bool Landscape = false;
  TPrintRange PrintRange = prAllPages;
  // The pages asked for with prPageNums, within MinPage..MaxPage.
  int FromPage = 1, ToPage = 1;
  int MinPage = 1, MaxPage = 1;

  // The largest number of copies one print makes.
  static constexpr int kMaxCopies = 999;

  // The user's side: takes a choice as the dialog's fields would hold it.
  // Copies are kept within 1..kMaxCopies and pages within
  // MinPage..MaxPage; a range whose first page is after its last is
  // refused (false, nothing taken).
  bool Choose(int printerIndex, int copies, bool landscape, TPrintRange range, int fromPage, int toPage,
              bool collate = true);
};
