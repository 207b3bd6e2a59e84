/*
 * Creates the designer's windows at start-up in a fixed sequence, with the main window first. Each
 * call stores the new form in the pointer it is given. The main window is built into a local, and
 * MainForm is only set once that construction has returned.
 */
#include "designer/cardforms.h"

#include "records/ubarcode.h"
#include "designer/dirunit.h"
#include "designer/editbox.h"
#include "designer/filelist.h"
#include "designer/main.h"
#include "designer/newimage.h"
#include "designer/unew.h"
#include "records/catchpic.h"
#include "records/dbpicsu.h"
#include "records/opendata.h"
#include "records/prev.h"
#include "records/uexcel.h"
#include "records/uinputcol.h"
#include "records/upicprint.h"
#include "records/uprint.h"
#include "records/uscanner.h"
#include "records/uselectfield.h"
#include "records/utextdata.h"
#include "records/wh.h"

void CreateCardForms(TApplication* application) {
  // The main window's start touches no form pointer, its own included, so
  // its pointer is set once the window stands.
  TMainForm* main = nullptr;
  application->CreateForm(main);
  MainForm = main;
  // Each later form is created with MainForm already set.
  application->CreateForm(FormPicEdit);
  application->CreateForm(OpenDataForm);
  application->CreateForm(PrevForm);
  application->CreateForm(FormPrintPic);
  application->CreateForm(newimageform);
  application->CreateForm(FormScanner);
  application->CreateForm(FormCatchPic);
  application->CreateForm(FormWH);
  application->CreateForm(FormNew);
  application->CreateForm(FormPrint);
  application->CreateForm(FormDir);
  application->CreateForm(FormBarcode);
  application->CreateForm(FormEditBox);
  application->CreateForm(FormSelectField);
  application->CreateForm(FormTextData);
  application->CreateForm(FormExcel);
  application->CreateForm(FormInputCol);
  application->CreateForm(FormFileList);
}
