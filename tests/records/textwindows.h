// The text import window and the windows it calls, made as the application
// makes them for a window test.
#pragma once

#include "designer/cardprogram.h"
#include "records/dbpicsu.h"
#include "records/opendata.h"
#include "records/uinputcol.h"
#include "records/uselectfield.h"
#include "records/utextdata.h"

namespace cardtest {

// Makes them, kept by `program` (whose main window is made already), and
// returns the text import window.
inline TOpenDataForm* MakeTextImportWindows(CardProgram& program) {
  FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
  FormTextData = program.MakeKeptForm<TFormTextData>();
  FormInputCol = program.MakeKeptForm<TFormInputCol>();
  FormSelectField = program.MakeKeptForm<TFormSelectField>();
  OpenDataForm = program.MakeKeptForm<TOpenDataForm>();
  return OpenDataForm;
}

}  // namespace cardtest
