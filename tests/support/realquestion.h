// One question or input box shown as the running program shows it: the
// platform's own Qt box, which the test acts on as a user does (keys, the
// close box, clicks). Every other dialog goes to the scripted responder, as
// in the rest of the test.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/controls/dialogs.h"

TDialogService& QtDialogService();

namespace cwtest {

// Every dialog goes to the scripted responder, but for the one a subclass
// shows as the Qt box `Box` the program shows; `user` runs once that box is
// shown and answers it by a click or a key.
template <class Box>
class TRealBox : public TDialogService {
 public:
  TRealBox(TScriptedDialogs& scripted, std::string opening, std::function<void(Box*)> user)
      : scripted_(scripted), opening_(std::move(opening)), user_(std::move(user)) {
    SetDialogService(this);
  }
  ~TRealBox() override { SetDialogService(&scripted_); }

  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    return scripted_.MessageBox(text, caption, flags);
  }
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    return scripted_.InputQuery(caption, prompt, value);
  }
  void RunModal(TCustomForm* form) override { scripted_.RunModal(form); }
  bool ExecuteDialog(TCommonDialog* dialog) override { return scripted_.ExecuteDialog(dialog); }

  int Shown = 0;  // times the box came

 protected:
  // True (and the user set to act) when `text` opens as the box's does.
  bool Real(const std::string& text) {
    if (text.rfind(opening_, 0) != 0) return false;
    ++Shown;
    WhenShown();
    return true;
  }
  TScriptedDialogs& scripted_;

 private:
  void WhenShown() {
    QTimer::singleShot(10, [this] {
      auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return WhenShown();
      user_(box);
    });
  }

  std::string opening_;
  std::function<void(Box*)> user_;
};

// The question whose text starts with `question`.
class TRealQuestion : public TRealBox<QMessageBox> {
 public:
  using TRealBox::TRealBox;
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    if (!Real(text)) return scripted_.MessageBox(text, caption, flags);
    Answer = QtDialogService().MessageBox(text, caption, flags);
    return Answer;
  }
  int Answer = 0;  // what the box answered the last time
};

// The input box whose prompt starts with `prompt`, which the test answers
// as a user does (a key, a click on 取消).
class TRealInput : public TRealBox<QInputDialog> {
 public:
  using TRealBox::TRealBox;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    if (!Real(prompt)) return scripted_.InputQuery(caption, prompt, value);
    Answer = QtDialogService().InputQuery(caption, prompt, value);
    return Answer;
  }
  bool Answer = false;  // whether the box was confirmed the last time
};

// The button of a message box that shows `text` ("是(&Y)", "否(&N)").
inline QAbstractButton* BoxButton(QMessageBox* box, const char* text) {
  for (QAbstractButton* button : box->buttons())
    if (button->text() == QString::fromUtf8(text)) return button;
  return nullptr;
}

// Escape, then the close box, as the user presses them: whether the box
// is still up afterwards (it is when neither answers the question).
inline bool SurvivesEscapeAndClose(QMessageBox* box) {
  QTest::keyClick(box, Qt::Key_Escape);
  QCoreApplication::processEvents();
  if (!box->isVisible()) return false;
  box->close();
  QCoreApplication::processEvents();
  return box->isVisible();
}

// Ends an input box as the user does who wants none of it: Escape, or a
// click on its 取消 button.
inline void RefuseInput(QInputDialog* box, bool escape) {
  if (escape) {
    QTest::keyClick(box, Qt::Key_Escape);
    return;
  }
  auto* buttons = box->findChild<QDialogButtonBox*>();
  QAbstractButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
  if (cancel) {
    QTest::mouseClick(cancel, Qt::LeftButton);
    return;
  }
  ADD_FAILURE() << "the input box has no 取消 button";
  box->reject();
}

}  // namespace cwtest
