// The progress of a job that is often over in a moment (a search, a short
// print): its progress window (progress.h) shows only once the job has run
// longer than that, and then hears of the count a few times a second,
// however often the job reports it (and of the last step), so that a job reporting every record
// does not spend its time repainting. GUI thread only.
#pragma once

#include <chrono>
#include <memory>
#include <string>

class TProgressWindow;

class TJobProgress {
 public:
  TJobProgress(std::string job, int total);
  ~TJobProgress();
  TJobProgress(const TJobProgress&) = delete;
  TJobProgress& operator=(const TJobProgress&) = delete;

  // `done` steps of the total; false once the user stopped the job.
  bool Step(int done);
  // The job goes on as `job` of `total` steps (a print's finish after its
  // pages), in the same window.
  void Phase(std::string job, int total);
  // From here the job can no longer stop; the window says `text`.
  void CannotStop(std::string text);
  bool Stopped() const;
  // Whether the window showed.
  bool Shown() const { return window_ != nullptr; }

 private:
  using TClock = std::chrono::steady_clock;
  std::string job_;
  int total_;
  std::string cannotStop_;
  const TClock::time_point start_ = TClock::now();
  TClock::time_point told_{};
  std::unique_ptr<TProgressWindow> window_;
};

// For tests: how long a job runs before its window shows (a third of a
// second unless set; 0 shows it at the first step).
void SetProgressMoment(std::chrono::milliseconds moment);
