// How long the GUI thread keeps a user waiting: a thread of its own posts
// an event to the GUI thread every 20 ms, and each, once handled, tells how
// long it waited; the longest wait is kept. A window that hands on its
// messages at least every second keeps every wait under a second, so a
// bench shows a long job never freezes the program (a figure to read, not
// a timed test).
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

class TEventWaits : public QObject {
 public:
  TEventWaits() {
    poster_ = std::thread([this] {
      while (!stop_) {
        QCoreApplication::postEvent(this, new TProbe);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~TEventWaits() override {
    Stop();
    QCoreApplication::removePostedEvents(this);
  }
  // Stops posting and hands on what is still waiting; the longest wait in
  // seconds.
  double Stop() {
    if (poster_.joinable()) {
      stop_ = true;
      poster_.join();
      QCoreApplication::sendPostedEvents(this);
    }
    return longest_.count();
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() != TProbe::kType) return QObject::event(e);
    longest_ = std::max(longest_, std::chrono::duration<double>(Clock::now() - static_cast<TProbe*>(e)->posted));
    return true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct TProbe : QEvent {
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 62);
    TProbe() : QEvent(kType) {}
    const Clock::time_point posted = Clock::now();
  };
  std::atomic<bool> stop_{false};
  std::thread poster_;
  std::chrono::duration<double> longest_{0};
};
