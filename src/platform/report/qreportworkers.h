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
  // Up to `threads` threads (at least one), drawing at `dpi` into pages
  // that share `store`. One starts at once; another only when those
  // running fall behind the jobs given (a card's barcode keeps one busy, a
  // photo decoded from PNG all of them).
  TQRWorkers(int threads, int dpi, TQRPictureStore& store);
  // Runs the jobs still queued, then ends the threads.
  ~TQRWorkers();
  TQRWorkers(const TQRWorkers&) = delete;
  TQRWorkers& operator=(const TQRWorkers&) = delete;

  // The threads started so far.
  int Count() const;
  // Queues a job; it gets the capture of the thread that runs it. A
  // thread waiting for jobs is woken once a few have queued (a wake for
  // every card costs more than its barcode), or by Hurry.
  void Run(std::function<void(TQRCapture&)> job);
  // Wakes a waiting thread for the jobs queued: call it before waiting for
  // a job's end.
  void Hurry();

 private:
  void Start();  // with the lock held
  void Work(TQRCapture& capture);

  const size_t most_;
  const int dpi_;
  TQRPictureStore& store_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void(TQRCapture&)>> jobs_;
  size_t waiting_ = 0;  // threads waiting for a job
  bool stopping_ = false;
  std::vector<std::unique_ptr<TQRCapture>> captures_;
  std::vector<std::thread> threads_;
};
