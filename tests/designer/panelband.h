// A drag on the card panel's band as a user makes it: the press starts the
// window manager's size or move loop, and the moves and the release come
// while that loop runs.
#pragma once

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "designer/main.h"

namespace cardtest {

// Presses on the card panel's band at `at` (panel coordinates), moves the
// pointer by `by` in two steps and releases it. `pressed` runs in the loop
// before the first step, `halfway` after it, `released` right after the
// release, as a key that came with it.
inline void DragBand(TMainForm* f, TPoint at, TPoint by, const std::function<void()>& pressed = [] {},
                     const std::function<void()>& halfway = [] {}, const std::function<void()>& released = [] {}) {
  QWidget* w = f->Panel2->Widget();
  const QPoint start = w->mapToGlobal(QPoint(at.x, at.y));
  const QPoint middle = start + QPoint(by.x / 2, by.y / 2), end = start + QPoint(by.x, by.y);
  QTimer::singleShot(0, w, [w, middle, pressed] {
    pressed();
    QTest::mouseMove(w, w->mapFromGlobal(middle));
  });
  QTimer::singleShot(20, w, [w, end, halfway, released] {
    halfway();
    QTest::mouseMove(w, w->mapFromGlobal(end));
    QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(end));
    released();
  });
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(at.x, at.y));
}

}  // namespace cardtest
