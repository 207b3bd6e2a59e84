#include "platform/report/qreportworkers.h"

#include <algorithm>

namespace {

// Jobs queued before a waiting thread is woken for them.
constexpr size_t kWakeAt = 4;
// Jobs queued for each running thread, none of them waiting, before
// another starts: a thread that keeps up has the few it was woken for.
constexpr size_t kJobsBehind = 2 * kWakeAt;

}  // namespace

TQRWorkers::TQRWorkers(int threads, int dpi, TQRPictureStore& store)
    : most_(size_t(std::max(threads, 1))), dpi_(dpi), store_(store) {
  std::lock_guard lock(mutex_);
  Start();
}

TQRWorkers::~TQRWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // No thread starts any more: only Run starts them, on the owner's thread.
  for (std::thread& t : threads_) t.join();
}

int TQRWorkers::Count() const {
  std::lock_guard lock(mutex_);
  return int(threads_.size());
}

void TQRWorkers::Start() {
  captures_.push_back(std::make_unique<TQRCapture>(dpi_, store_));
  TQRCapture& capture = *captures_.back();
  threads_.emplace_back([this, &capture] { Work(capture); });
}

void TQRWorkers::Run(std::function<void(TQRCapture&)> job) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // A thread more only pays while the ones running cannot keep up: idle
    // threads wake for every job and wait again, for nothing.
    if (waiting_ == 0 && jobs_.size() > kJobsBehind * threads_.size() && threads_.size() < most_) Start();
    wake = waiting_ > 0 && jobs_.size() >= kWakeAt;
  }
  if (wake) wake_.notify_one();
}

void TQRWorkers::Hurry() {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    wake = waiting_ > 0 && !jobs_.empty();
  }
  if (wake) wake_.notify_all();
}

void TQRWorkers::Work(TQRCapture& capture) {
  for (;;) {
    std::function<void(TQRCapture&)> job;
    {
      std::unique_lock lock(mutex_);
      ++waiting_;
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      --waiting_;
      if (jobs_.empty()) return;  // stopping, with nothing left to run
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job(capture);  // jobs catch their own errors
  }
}
