// One question shown as the running program shows it: the message box
// whose text starts with the question's is the platform's own Qt box, and
// the test acts on it as a user does (keys, the close box, clicks). Every
// other dialog goes to the scripted responder, as in the rest of the test.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "platform/controls/dialogs.h"

TDialogService& QtDialogService();

namespace cwtest {

class TRealQuestion : public TDialogService {
 public:
  // `user` runs once the box is shown; it answers it by a click or a key.
  TRealQuestion(TScriptedDialogs& scripted, std::string question, std::function<void(QMessageBox*)> user)
      : scripted_(scripted), question_(std::move(question)), user_(std::move(user)) {
    SetDialogService(this);
  }
  ~TRealQuestion() override { SetDialogService(&scripted_); }

  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    if (text.rfind(question_, 0) != 0) return scripted_.MessageBox(text, caption, flags);
    ++Shown;
    WhenShown();
    Answer = QtDialogService().MessageBox(text, caption, flags);
    return Answer;
  }
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    return scripted_.InputQuery(caption, prompt, value);
  }
  void RunModal(TCustomForm* form) override { scripted_.RunModal(form); }
  bool ExecuteDialog(TCommonDialog* dialog) override { return scripted_.ExecuteDialog(dialog); }

  int Shown = 0;   // times the question came
  int Answer = 0;  // what the box answered the last time

 private:
  void WhenShown() {
    QTimer::singleShot(10, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return WhenShown();
      user_(box);
    });
  }

  TScriptedDialogs& scripted_;
  std::string question_;
  std::function<void(QMessageBox*)> user_;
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

}  // namespace cwtest
