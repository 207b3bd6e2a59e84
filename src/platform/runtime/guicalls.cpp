#include "platform/runtime/guicalls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

std::mutex gLock;
std::deque<std::function<void()>> gCalls;  // under gLock

// Runs the queued calls when an event arrives for it on the GUI thread.
// Workers post it a plain event that only Qt reads and frees: nothing a
// worker makes is touched by code of ours on the other side of Qt's queue
// (whose hand-over a thread checker cannot see), and the calls themselves
// pass under gLock.
class TGuiCallWaker : public QObject {
 public:
  bool event(QEvent* e) override {
    GuiCallsRun();  // nothing on any thread but the GUI's
    return QObject::event(e);
  }
};

// Under gLock; made on first use and kept for the process's life.
QObject* Waker(QCoreApplication* app) {
  static TGuiCallWaker* waker = nullptr;
  if (!waker) {
    waker = new TGuiCallWaker();
    waker->moveToThread(app->thread());
  }
  return waker;
}

void Wake() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QObject* waker;
  {
    std::lock_guard<std::mutex> guard(gLock);
    waker = Waker(app);
  }
  QCoreApplication::postEvent(waker, new QEvent(QEvent::User));
}

}  // namespace

bool IsGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

void GuiCallPost(std::function<void()> call) {
  {
    std::lock_guard<std::mutex> guard(gLock);
    gCalls.push_back(std::move(call));
  }
  Wake();
}

void GuiCallSend(const std::function<void()>& call) {
  if (IsGuiThread()) {
    call();
    return;
  }
  std::mutex doneLock;
  std::condition_variable doneSignal;
  bool done = false;
  GuiCallPost([&] {
    // Whatever the call throws stays on the GUI thread's side.
    try {
      call();
    } catch (...) {
    }
    std::lock_guard<std::mutex> guard(doneLock);
    done = true;
    doneSignal.notify_one();
  });
  std::unique_lock<std::mutex> wait(doneLock);
  doneSignal.wait(wait, [&] { return done; });
}

void GuiCallsRun() {
  if (!IsGuiThread()) return;
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard<std::mutex> guard(gLock);
      if (gCalls.empty()) return;
      call = std::move(gCalls.front());
      gCalls.pop_front();
    }
    call();
  }
}
