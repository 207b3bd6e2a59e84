// A menu entry of the main window chosen as a user chooses it: the menu
// dropped from the menu bar, the entry clicked.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <string>

#include "designer/main.h"
#include "platform/controls/qt_input.h"
#include "platform/controls/toolbars.h"

namespace cardtest {

// Drops the menu `caption` and clicks the entry whose caption is `entry`
// (or, with `prefix`, starts with it).
inline void ChooseMenuEntry(TMainForm* f, const std::string& caption, const std::string& entry, bool prefix = false) {
  for (int i = 0; i < f->ToolBar3->ButtonCount(); ++i) {
    if (f->ToolBar3->Buttons(i)->GetCaption() != caption) continue;
    WindowClick(f->ToolBar3->Buttons(i), {5, 5});
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << caption;
    for (QAction* action : menu->actions()) {
      const QString text = action->text();
      if (prefix ? !text.startsWith(QString::fromStdString(entry)) : text.toStdString() != entry) continue;
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
      return;
    }
    FAIL() << entry;
  }
  FAIL() << caption;
}

}  // namespace cardtest
