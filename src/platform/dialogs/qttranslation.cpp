/*
 * Keeps at most one Qt base translation installed, held in a guarded pointer so that each new load
 * or drop removes the one before.
 */
#include "platform/dialogs/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

QPointer<QTranslator>& Installed() {
  static QPointer<QTranslator> translator;
  return translator;
}

}  // namespace

bool UseQtTranslation(const std::string& language) {
  if (!QCoreApplication::instance()) return false;
  const QLocale locale(QString::fromStdString(language));
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  // The old translation goes only after the new one has loaded, so a missing translation keeps the
  // current one; dropping also resets the locale, which is then set anew.
  DropQtTranslation();
  QCoreApplication::installTranslator(translator);
  Installed() = translator;
  QLocale::setDefault(locale);
  return true;
}

void DropQtTranslation() {
  if (QTranslator* translator = Installed()) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
  QLocale::setDefault(QLocale::system());
}
