// The report's print dialog: the choice rules and the Qt dialog.
#include "platform/report/printdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/controls/dialogframe.h"
#include "platform/report/printers.h"

// Pages are clamped before the range check, so the check sees the values that would be stored:
// with MinPage 1 and MaxPage 5, fromPage 7 and toPage 3 become 5 and 3, which prPageNums refuses
// and prAllPages takes as they are.
bool TPrintDialog::Choose(int printerIndex, int copies, bool landscape, TPrintRange range, int fromPage,
                          int toPage, bool collate) {
  // The bounds are put in order first because std::clamp needs low not above high; a MinPage set
  // above MaxPage still gives a usable range.
  const int low = std::min(MinPage, MaxPage), high = std::max(MinPage, MaxPage);
  fromPage = std::clamp(fromPage, low, high);
  toPage = std::clamp(toPage, low, high);
  // The refusal comes before any field is written, so a refused choice leaves every field as it
  // was.
  if (range == prPageNums && fromPage > toPage) return false;
  PrinterIndex = printerIndex;
  Copies = std::clamp(copies, 1, kMaxCopies);
  Collate = collate;
  Landscape = landscape;
  PrintRange = range;
  FromPage = fromPage;
  ToPage = toPage;
  return true;
}

// Labels go in the order of Printers(), so combo entry i is printer index i and the returned entry
// can be used as a Printers() index unless it is the extra entry added below.
int FillPrinterList(QComboBox* printers, QLabel* note, int index) {
  TPrinter* printer = Printer();
  TStrings* names = printer->Printers();
  for (int i = 0; i < names->Count(); ++i) printers->addItem(QString::fromStdString(printer->PrinterLabel(i)));
  const std::string said = printer->TargetNote();
  // An index outside the list falls back to TargetIndex(), which gives the PDF file's entry (the
  // last name) when no queue is targeted, and -1 when the targeted queue is not listed.
  int shown = index >= 0 && index < names->Count() ? index : printer->TargetIndex();
  if (shown < 0) {
    // The printer the next print goes to is shown even when it is gone:
    // confirming the dialog as it stands never sends the print elsewhere.
    printers->addItem(QString::fromStdString(printer->TargetGoneLabel()));
    // The extra entry is appended last, so its index is count() - 1; the dialog compares the
    // selection with this returned value rather than with a Printers() index.
    shown = printers->count() - 1;
  }
  printers->setCurrentIndex(shown);
  note->setText(QString::fromStdString(said));
  note->setWordWrap(true);
  note->setVisible(!said.empty());
  return shown;
}

std::string TargetPrinterLabel() {
  TPrinter* printer = Printer();
  const int index = printer->TargetIndex();
  return index >= 0 ? printer->PrinterLabel(index) : printer->TargetGoneLabel();
}

namespace {

// Serves the copies box as well as the page boxes; the value is clamped so a stored FromPage,
// ToPage or Copies outside the range opens at its nearest end.
QSpinBox* PageBox(QWidget* parent, const char* name, int low, int high, int value) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(low, high);
  box->setValue(std::clamp(value, low, high));
  return box;
}

}  // namespace

// Fields change only through Choose when OK is pressed; Cancel or closing the window leaves them
// untouched, and the result is true only for an accepted dialog.
bool TPrintDialog::RunPlatformDialog() {
  QDialog dialog;
  UseDialogTitleBar(&dialog);
  dialog.setWindowTitle(QString::fromStdString(DialogCaption()));
  auto* layout = new QVBoxLayout(&dialog);

  auto* printerGroup = new QGroupBox("打印机", &dialog);
  auto* printerForm = new QFormLayout(printerGroup);
  auto* printers = new QComboBox(printerGroup);
  printers->setObjectName("printer");
  auto* printerNote = new QLabel(printerGroup);
  printerNote->setObjectName("printerNote");
  // The default printer shows as the printer it is.
  const int shownPrinter = FillPrinterList(printers, printerNote, PrinterIndex);
  printerForm->addRow("名称:", printers);
  printerForm->addRow(printerNote);
  auto* copies = PageBox(printerGroup, "copies", 1, kMaxCopies, Copies);
  printerForm->addRow("份数:", copies);
  auto* collate = new QCheckBox("逐份打印", printerGroup);
  collate->setObjectName("collate");
  collate->setChecked(Collate);
  printerForm->addRow(collate);
  layout->addWidget(printerGroup);

  auto* orientationGroup = new QGroupBox("方向", &dialog);
  auto* orientationRow = new QHBoxLayout(orientationGroup);
  auto* portrait = new QRadioButton("纵向", orientationGroup);
  portrait->setObjectName("portrait");
  auto* landscape = new QRadioButton("横向", orientationGroup);
  landscape->setObjectName("landscape");
  (Landscape ? landscape : portrait)->setChecked(true);
  orientationRow->addWidget(portrait);
  orientationRow->addWidget(landscape);
  layout->addWidget(orientationGroup);

  // These are the same ordered bounds Choose clamps to, so the boxes cannot offer a page Choose
  // would move.
  const int low = std::min(MinPage, MaxPage), high = std::max(MinPage, MaxPage);
  auto* rangeGroup = new QGroupBox("打印范围", &dialog);
  auto* rangeRows = new QVBoxLayout(rangeGroup);
  auto* all = new QRadioButton("全部", rangeGroup);
  all->setObjectName("allPages");
  auto* pages = new QRadioButton("页码范围", rangeGroup);
  pages->setObjectName("pageRange");
  (PrintRange == prPageNums ? pages : all)->setChecked(true);
  auto* from = PageBox(rangeGroup, "fromPage", low, high, FromPage);
  auto* to = PageBox(rangeGroup, "toPage", low, high, ToPage);
  auto* pagesRow = new QHBoxLayout;
  pagesRow->addWidget(pages);
  pagesRow->addWidget(new QLabel("从:", rangeGroup));
  pagesRow->addWidget(from);
  pagesRow->addWidget(new QLabel("到:", rangeGroup));
  pagesRow->addWidget(to);
  rangeRows->addWidget(all);
  rangeRows->addLayout(pagesRow);
  // The page boxes count only with a page range; typing in one picks it.
  auto pickPages = [pages] { pages->setChecked(true); };
  // These are connected after PageBox has set the starting values, so building the dialog does not
  // itself switch the choice to a page range.
  QObject::connect(from, &QSpinBox::valueChanged, &dialog, pickPages);
  QObject::connect(to, &QSpinBox::valueChanged, &dialog, pickPages);
  layout->addWidget(rangeGroup);

  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton("确定", QDialogButtonBox::AcceptRole)->setObjectName("ok");
  buttons->addButton("取消", QDialogButtonBox::RejectRole)->setObjectName("cancel");
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // A range the dialog cannot take keeps it open, as a wrong entry in a
  // system dialog does.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    // The default printer stays the default unless another one is picked.
    const int printer = printers->currentIndex() == shownPrinter ? PrinterIndex : printers->currentIndex();
    // With a page range, from 4 to 2 is refused and the dialog stays open with focus on the first
    // box; with all pages checked, the same boxes are taken as they are.
    if (Choose(printer, copies->value(), landscape->isChecked(),
               pages->isChecked() ? prPageNums : prAllPages, from->value(), to->value(), collate->isChecked()))
      dialog.accept();
    else
      from->setFocus();
  });
  layout->addWidget(buttons);
  // exec blocks until accept or reject; accept is reached only through a choice Choose took.
  return dialog.exec() == QDialog::Accepted;
}
