/*
 * Keeps one help browser for the whole program, held through a QPointer: closing the window
 * deletes it (WA_DeleteOnClose), the pointer turns null, and the next call builds a fresh one.
 * Each call checks for a graphical application and a readable file, then loads the file, titles
 * the window from the page and brings it to the front.
 */
#include "platform/controls/helpwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>

#include "platform/runtime/sysutils.h"

namespace {

// Escape puts the help away, as the window's close box does.
class THelpBrowser : public QTextBrowser {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
      close();
    else
      QTextBrowser::keyPressEvent(event);
  }
};

QPointer<QTextBrowser>& Window() {
  static QPointer<QTextBrowser> window;
  return window;
}

}  // namespace

bool ShowHelpWindow(const std::string& file) {
  // qobject_cast fails for a plain QCoreApplication or for no application at all, where no widget
  // can be made.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  const QFileInfo info(QString::fromStdString(NativePath(file)));
  if (!info.isFile() || !info.isReadable()) return false;
  QPointer<QTextBrowser>& window = Window();
  if (!window) {
    window = new THelpBrowser;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setOpenExternalLinks(true);  // web pages go to the desktop
    window->resize(820, 640);
    // The page's own title names the window.
    QObject::connect(window, &QTextBrowser::sourceChanged, window, [w = window.data()] {
      w->setWindowTitle(w->documentTitle());
    });
  }
  window->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
  window->setWindowTitle(window->documentTitle());
  window->show();
  window->raise();
  window->activateWindow();
  return true;
}
