// Threads that draw parts of report cards while the report walks its
// table: each has a capture of its own (qreportcapture.h), so cards are
// drawn side by side and share only the printer's picture store. Jobs run
// in any order; the printer puts their drawings on the page in the order
// they were given.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/report/qreportcapture.h"

class TQRWorkers {
 public:
  // `threads` threads (at least one), drawing at `dpi` into pages that
  // share `store`.
  TQRWorkers(int threads, int dpi, TQRPictureStore& store);
  // Runs the jobs still queued, then ends the threads.
  ~TQRWorkers();
  TQRWorkers(const TQRWorkers&) = delete;
  TQRWorkers& operator=(const TQRWorkers&) = delete;

  int Count() const { return int(threads_.size()); }
  // Queues a job; it gets the capture of the thread that runs it.
  void Run(std::function<void(TQRCapture&)> job);

 private:
  void Work(TQRCapture& capture);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void(TQRCapture&)>> jobs_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<TQRCapture>> captures_;
  std::vector<std::thread> threads_;
};
