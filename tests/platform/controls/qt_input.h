// Real input for the control layer's tests: mouse events sent through the
// Qt window or widget that shows a control, as a user's clicks arrive.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "platform/controls/controls.h"

// Where a control's client point lies in the widget of its nearest
// windowed control (graphic controls have no widget of their own).
inline QWidget* HostWidget(TControl* c, TPoint& p) {
  while (!dynamic_cast<TWinControl*>(c) || !static_cast<TWinControl*>(c)->Widget()) {
    p.x += c->GetLeft();
    p.y += c->GetTop();
    c = c->GetParent();
  }
  auto* w = static_cast<TWinControl*>(c);
  TRect f = w->GetParent() ? w->FrameInsets() : TRect{0, 0, 0, 0};
  p.x += f.Left;
  p.y += f.Top;
  return w->Widget();
}

// Clicks the control at a client point through its top-level window, so
// Qt turns quick second presses into double clicks as it does on screen;
// `mods` are the keys held meanwhile.
inline void WindowClick(TControl* c, TPoint at, Qt::MouseButton button = Qt::LeftButton, bool dbl = false,
                        Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* w = HostWidget(c, at);
  QPoint inWindow = w->mapTo(w->window(), QPoint(at.x, at.y));
  QWindow* window = w->window()->windowHandle();
  if (dbl)
    QTest::mouseDClick(window, button, mods, inWindow);
  else
    QTest::mouseClick(window, button, mods, inWindow);
}

// The same click sent straight to the widget.
inline void WidgetClick(TControl* c, TPoint at, Qt::MouseButton button = Qt::LeftButton) {
  QWidget* w = HostWidget(c, at);
  QTest::mouseClick(w, button, {}, QPoint(at.x, at.y));
}

// A mouse event of `type` for `button` at a client point of the control,
// sent to the widget that hosts it, with `held` down (after the event).
inline void SendMouse(TControl* c, QEvent::Type type, TPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* w = HostWidget(c, at);
  const QPointF local(at.x, at.y);
  QMouseEvent event(type, local, w->mapToGlobal(local), button, held, mods);
  QApplication::sendEvent(w, &event);
}

// The same for the left button (none on a move), without modifiers.
inline void SendMouse(TControl* c, QEvent::Type type, TPoint at, Qt::MouseButtons buttons) {
  SendMouse(c, type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons);
}

// A vertical wheel turn of `delta` (120 a notch) at a client point.
inline void SendWheel(TControl* c, TPoint at, int delta) {
  QWidget* w = HostWidget(c, at);
  const QPointF local(at.x, at.y);
  QWheelEvent event(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &event);
}

// The shown scroll bar of `orientation` that a windowed control's widget
// carries, or nullptr.
inline QScrollBar* ShownScrollBar(TWinControl* c, Qt::Orientation orientation) {
  for (QScrollBar* bar : c->Widget()->findChildren<QScrollBar*>())
    if (bar->orientation() == orientation && bar->isVisible()) return bar;
  return nullptr;
}

// Drags a scroll bar's thumb with the left button, from its middle to
// `fraction` (0 the start, 1 the end) of the bar's length, in steps.
inline void DragScrollThumb(QScrollBar* bar, double fraction) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.subControls = QStyle::SC_All;
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
  const bool vertical = bar->orientation() == Qt::Vertical;
  const QPointF from = thumb.center();
  const double length = vertical ? bar->height() : bar->width();
  const QPointF to = vertical ? QPointF(from.x(), fraction * length) : QPointF(fraction * length, from.y());
  auto send = [bar](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, bar->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(bar, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}
