// Real input for the imaging dialogs' tests: clicks, typing and list
// choices sent to the widgets the control layer made.
#pragma once

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <string>

#include "platform/controls/stdctrls.h"
#include "../../platform/controls/qt_input.h"
#include "support/control_input.h"

namespace dialoginput {

using cwtest::Settle;
// A click in the middle of the control.
inline void Click(TControl* c) { cwtest::ClickMiddle(c); }
// Replaces an edit's text by typing, as the user does.
inline void Type(TEdit* edit, const std::string& text) {
  cwtest::TypeOver(edit, text);
  Settle();
}
// Picks entry `index` of a drop-down list with the arrow keys.
inline void Pick(TComboBox* combo, int index) {
  QWidget* w = combo->Widget();
  w->setFocus();
  const int from = std::max(combo->GetItemIndex(), 0);
  for (int i = from; i < index; ++i) QTest::keyClick(w, Qt::Key_Down);
  for (int i = from; i > index; --i) QTest::keyClick(w, Qt::Key_Up);
  Settle();
}

}  // namespace dialoginput
