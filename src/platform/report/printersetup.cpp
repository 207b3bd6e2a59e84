// The printer setup dialog: the printer and the orientation of the
// program's printer object.
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/dialogs/commdlg.h"
#include "platform/controls/dialogframe.h"
#include "platform/report/printdialog.h"
#include "platform/report/printers.h"

bool TPrinterSetupDialog::Execute() {
  TPrinter* printer = Printer();
  // The queues as they are now; the printer shown is the one printing.
  printer->RefreshPrinters();
  const int before = PrinterIndex = printer->GetPrinterIndex();
  Landscape = printer->Orientation == poLandscape;
  if (!RunThroughService()) return false;
  // Confirmed as it stands, the printer stays the one shown, even a chosen
  // queue that is gone now.
  printer->ConfirmPrinter(PrinterIndex != before ? PrinterIndex : -1);
  printer->Orientation = Landscape ? poLandscape : poPortrait;
  return true;
}

bool TPrinterSetupDialog::RunPlatformDialog() {
  QDialog dialog;
  UseDialogTitleBar(&dialog);
  dialog.setWindowTitle(QString::fromStdString(DialogCaption()));
  auto* layout = new QVBoxLayout(&dialog);
  auto* printers = new QComboBox(&dialog);
  printers->setObjectName("printer");
  auto* note = new QLabel(&dialog);
  note->setObjectName("printerNote");
  // The default printer shows as the printer it is.
  const int shown = FillPrinterList(printers, note, PrinterIndex);
  layout->addWidget(printers);
  layout->addWidget(note);
  auto* portrait = new QRadioButton("纵向", &dialog);
  auto* landscape = new QRadioButton("横向", &dialog);
  (Landscape ? landscape : portrait)->setChecked(true);
  layout->addWidget(portrait);
  layout->addWidget(landscape);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The default printer stays the default unless another one is picked.
  if (printers->currentIndex() != shown) PrinterIndex = printers->currentIndex();
  Landscape = landscape->isChecked();
  return true;
}
