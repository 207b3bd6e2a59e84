// A Qt dialog the program shows, acted on as a user does once it is up.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace cwtest {

// Runs `user` on the modal Qt dialog titled (or named) `title` once it
// shows.
inline void WhenDialogShows(const QString& title, std::function<void(QDialog*)> user) {
  auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!shown || (shown->windowTitle() != title && shown->objectName() != title)) {
    QTimer::singleShot(10, [title, user] { WhenDialogShows(title, user); });
    return;
  }
  user(shown);
}

}  // namespace cwtest
