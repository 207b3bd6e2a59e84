// The text import window and the windows it calls, made as the application
// makes them for a window test.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QTest>

#include "platform/controls/qt_input.h"
#include "support/control_input.h"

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

// Drops the window's file menu from its tool button and clicks the entry
// whose caption starts with `caption`.
inline void FileMenu(TOpenDataForm* form, const QString& caption) {
  WindowClick(form->TBFile, {5, 5});
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  for (QAction* action : menu->actions())
    if (action->text().startsWith(caption)) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      cwtest::Settle();
      return;
    }
  ADD_FAILURE() << "no entry " << caption.toStdString();
  CloseTrackedMenu();
}

// The next file dialog chooses `path` (false: the user cancels).
inline void ChooseFile(CardProgram& program, const std::string& path, bool ok = true) {
  program.dialogs.AnswerDialog(
      [path, ok](TCommonDialog* d) { return ok && static_cast<TOpenDialog*>(d)->ChooseFiles({path}); });
}

}  // namespace cardtest
