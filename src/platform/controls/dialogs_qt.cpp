// The dialog service of the running program: Qt's message and input
// dialogs, and the forms' own modal loop.
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "platform/controls/dialogframe.h"
#include "platform/controls/dialogs.h"

namespace {

const char* ButtonText(int answer) {
  switch (answer) {
    case IDOK: return "确定";
    case IDCANCEL: return "取消";
    case IDABORT: return "中止(&A)";
    case IDRETRY: return "重试(&R)";
    case IDIGNORE: return "忽略(&I)";
    case IDYES: return "是(&Y)";
    default: return "否(&N)";
  }
}

QMessageBox::Icon IconOf(unsigned flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// A message box is at least as wide as its caption needs, so the title
// bar shows the caption whole (the window manager adds its buttons).
void FitCaption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  QFont font = box.font();
  font.setBold(true);
  const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + 120;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

// A message box whose Ctrl+C copies its caption, text and buttons, as a
// message box of the desktop this program comes from does: a clerk can
// paste what a message said into a note for whoever looks after the cards.
class TMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (!event->matches(QKeySequence::Copy)) return QMessageBox::keyPressEvent(event);
    const QString rule = "---------------------------\n";
    QStringList answers;
    for (QAbstractButton* button : buttons()) answers << QString(button->text()).remove('&');
    QGuiApplication::clipboard()->setText(rule + windowTitle() + "\n" + rule + text() + "\n" + rule +
                                          answers.join("   ") + "\n" + rule);
  }
};

class TQtDialogs : public TDialogService {
 public:
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return DefaultAnswer(flags);
    TMessageBox box(IconOf(flags), QString::fromStdString(caption), QString::fromStdString(text));
    UseDialogTitleBar(&box);
    std::vector<int> answers = MessageBoxButtons(flags);
    std::vector<QPushButton*> buttons;
    for (int answer : answers) buttons.push_back(box.addButton(QString::fromUtf8(ButtonText(answer)), QMessageBox::AcceptRole));
    int def = DefaultAnswer(flags);
    const int escape = EscapeAnswer(flags);
    for (size_t i = 0; i < answers.size(); ++i) {
      if (answers[i] == def) box.setDefaultButton(buttons[i]);
      if (answers[i] == escape) box.setEscapeButton(buttons[i]);
    }
    // A question Escape does not answer has no close box either; the box
    // itself refuses a close without an answer.
    if (escape == 0) box.setWindowFlag(Qt::WindowCloseButtonHint, false);
    FitCaption(box);
    box.exec();
    while (escape == 0 && !box.clickedButton() && !QCoreApplication::closingDown()) box.exec();
    for (size_t i = 0; i < answers.size(); ++i)
      if (box.clickedButton() == buttons[i]) return answers[i];
    // Closed without a button: the answer Escape gives.
    return escape;
  }

  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    QInputDialog dialog;
    UseDialogTitleBar(&dialog);
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.setLabelText(QString::fromStdString(prompt));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(QString::fromStdString(value));
    dialog.setFixedSize(dialog.sizeHint());  // a dialog border: no sizing
    if (dialog.exec() != QDialog::Accepted) return false;
    value = dialog.textValue().toStdString();
    return true;
  }

  void RunModal(TCustomForm* form) override { form->RunModalLoop(); }

  bool ExecuteDialog(TCommonDialog* dialog) override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    return dialog->RunPlatformDialog();
  }
};

}  // namespace

TDialogService& QtDialogService() {
  static TQtDialogs service;
  return service;
}
