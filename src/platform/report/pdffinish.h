// The finish of a PDF document after its pages are drawn: its runs joined,
// its JPEGs put in, its character maps mended and the file given its name.
// On a long document that takes seconds, so with a progress window it runs
// on a thread of its own while the calling (GUI) thread keeps the window
// answering and counts its steps there. 取消 stops it between steps, with
// the named file as it was; once the file is about to take its name the
// window says it can no longer stop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class TJobProgress;

class TPdfFinish {
 public:
  // Without a window the finish runs on the calling thread and cannot be
  // stopped.
  explicit TPdfFinish(TJobProgress* progress = nullptr) : progress_(progress) {}
  TPdfFinish(const TPdfFinish&) = delete;
  TPdfFinish& operator=(const TPdfFinish&) = delete;

  // Calling thread: runs `work`, which counts its steps through Expect and
  // Step and calls Placing before the file takes its name; rethrows what
  // it threw (EAbort when the user stopped it).
  void Run(const std::function<void()>& work);

  // Any thread: `steps` more steps to count.
  void Expect(int steps) { total_ += steps; }
  // Finishing thread: one step done; raises EAbort once the user stopped
  // the print.
  void Step();
  // Finishing thread: the file is about to take its name. Raises EAbort
  // when the user stopped the print; from here it cannot be stopped.
  void Placing();

 private:
  void AnswerPlacing();

  TJobProgress* const progress_;
  std::atomic<int> total_{0}, done_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  enum class TPlacing { NotAsked, Asked, Refused, Allowed } placing_ = TPlacing::NotAsked;
};
