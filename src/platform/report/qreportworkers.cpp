#include "platform/report/qreportworkers.h"

#include <algorithm>

namespace {

// Jobs queued for each running thread, none of them waiting, before
// another starts: a thread that keeps up now and then has one or two.
constexpr size_t kJobsBehind = 2;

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
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // A thread more only pays while the ones running cannot keep up: idle
    // threads wake for every job and wait again, for nothing.
    if (waiting_ == 0 && jobs_.size() > kJobsBehind * threads_.size() && threads_.size() < most_) Start();
  }
  wake_.notify_one();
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
