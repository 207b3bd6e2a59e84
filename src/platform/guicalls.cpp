/*
 * Runs functions on the GUI thread: posted calls wait in a queue under a mutex, and a queued
 * invocation on the application object drains that queue on its thread. A sending thread blocks on
 * a condition variable until its call has run. Without an application object, every thread counts
 * as the GUI thread.
 */
#include "platform/guicalls.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

std::mutex gLock;
std::deque<std::function<void()>> gCalls;  // under gLock

void Wake() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app) QMetaObject::invokeMethod(app, [] { GuiCallsRun(); }, Qt::QueuedConnection);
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
  // These locals live on the sender's stack; the wait below keeps them alive until the posted call
  // sets done, and its predicate absorbs spurious wakeups.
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
