// User input on the control layer's widgets, sent through Qt's event path
// as a user's clicks and keys arrive, for tests in every folder.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <string>

#include "platform/controls/qt_input.h"
#include "platform/controls/stdctrls.h"

namespace cwtest {

// Lets queued events run: three rounds, since handling one event (a click
// reaching a handler, a shown window) may post further ones.
inline void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A click in the middle of the control through its window, then Settle.
inline void ClickMiddle(TControl* c) {
  WindowClick(c, {c->GetWidth() / 2, c->GetHeight() / 2});
  Settle();
}

// A real click on `c` while another window may take all input (a long
// job's progress window): true when it reached the control. The control's
// own OnClick is held back meanwhile, so a click that got through does
// nothing but say so.
inline bool ClickGetsThrough(TControl* c) {
  const TNotifyEvent own = c->OnClick;
  bool reached = false;
  c->OnClick = [&reached](TObject*) { reached = true; };
  WindowClick(c, {c->GetWidth() / 2, c->GetHeight() / 2});
  Settle();
  c->OnClick = own;
  return reached;
}

// A left drag inside the control from `from` by (dx, dy): the move that
// sets the cursor, the press, the move, the release; then Settle.
inline void DragBy(TControl* c, TPoint from, int dx, int dy) {
  const TPoint to{from.x + dx, from.y + dy};
  SendMouse(c, QEvent::MouseMove, from, Qt::NoButton);
  SendMouse(c, QEvent::MouseButtonPress, from, Qt::LeftButton);
  SendMouse(c, QEvent::MouseMove, to, Qt::LeftButton);
  SendMouse(c, QEvent::MouseButtonRelease, to, Qt::NoButton);
  Settle();
}

// Replaces an edit's text by typing: a click into it, Ctrl+A, Delete and
// the keys of `text`. It does not settle; callers do where they need to.
inline void TypeOver(TEdit* edit, const std::string& text) {
  QWidget* w = edit->Widget();
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Delete);
  QTest::keyClicks(w, QString::fromStdString(text));
}

// Chooses a drop-down entry with the keyboard: focus in an active window,
// up to the first entry, then down `index` entries.
inline void ChooseByKeys(TComboBox* box, int index) {
  QWidget* w = box->Widget();
  QApplication::setActiveWindow(w->window());
  w->setFocus(Qt::TabFocusReason);
  Settle();
  for (int i = 0; i < box->GetItems()->Count(); ++i) QTest::keyClick(w, Qt::Key_Up);
  for (int i = 0; i < index; ++i) QTest::keyClick(w, Qt::Key_Down);
  Settle();
}

}  // namespace cwtest
