#include "platform/report/pdffinish.h"

#include <chrono>
#include <exception>
#include <thread>

#include "platform/controls/jobprogress.h"
#include "platform/runtime/sysutils.h"

namespace {

// The job the progress window names while a print is finished.
constexpr const char* kFinishJob = "完成打印";
// What it says once the finish can no longer stop.
constexpr const char* kCannotStop = "正在完成…";
// How often the window hears of the count while the finish runs.
constexpr std::chrono::milliseconds kTellEvery{50};

}  // namespace

void TPdfFinish::Run(const std::function<void()>& work) {
  if (!progress_) return work();
  int shownTotal = total_;
  progress_->Phase(kFinishJob, shownTotal);
  std::exception_ptr error, told;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  });
  // The window is told and answers the user between waits; every choice
  // about stopping is made here, on the window's own thread, so 取消 does
  // what the window shows. Whatever the window throws stops the finish,
  // which is waited for all the same.
  std::unique_lock lock(mutex_);
  while (!ended_) {
    changed_.wait_for(lock, kTellEvery, [this] { return ended_ || placing_ == TPlacing::Asked; });
    if (placing_ == TPlacing::Asked) AnswerPlacing();
    lock.unlock();
    try {
      if (const int total = total_; total != shownTotal) progress_->Phase(kFinishJob, shownTotal = total);
      if (!progress_->Step(done_)) stop_ = true;
    } catch (...) {
      if (!told) told = std::current_exception();
      stop_ = true;
    }
    lock.lock();
  }
  lock.unlock();
  worker.join();
  if (error) std::rethrow_exception(error);
  if (told) std::rethrow_exception(told);
  progress_->Step(done_);
}

void TPdfFinish::AnswerPlacing() {
  placing_ = TPlacing::Refused;
  if (!stop_ && !progress_->Stopped()) {
    try {
      progress_->CannotStop(kCannotStop);
      placing_ = TPlacing::Allowed;
    } catch (...) {
      stop_ = true;
    }
  }
  changed_.notify_all();
}

void TPdfFinish::Step() {
  ++done_;
  if (stop_) ::Abort();
}

void TPdfFinish::Placing() {
  if (!progress_) return;
  std::unique_lock lock(mutex_);
  placing_ = TPlacing::Asked;
  changed_.notify_all();
  changed_.wait(lock, [this] { return placing_ != TPlacing::Asked; });
  if (placing_ == TPlacing::Refused) ::Abort();
}
