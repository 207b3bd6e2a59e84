#include "platform/report/qreportworkers.h"

#include <algorithm>

TQRWorkers::TQRWorkers(int threads, int dpi, TQRPictureStore& store) {
  threads = std::max(threads, 1);
  for (int i = 0; i < threads; ++i) captures_.push_back(std::make_unique<TQRCapture>(dpi, store));
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this, i] { Work(*captures_[size_t(i)]); });
}

TQRWorkers::~TQRWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void TQRWorkers::Run(std::function<void(TQRCapture&)> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void TQRWorkers::Work(TQRCapture& capture) {
  for (;;) {
    std::function<void(TQRCapture&)> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, with nothing left to run
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job(capture);  // jobs catch their own errors
  }
}
