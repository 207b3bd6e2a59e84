/*
 * Delays and thins a progress window. Step makes the TProgressWindow only once Moment() has passed
 * since construction, then passes counts on at most once every kTellEvery, unless the count
 * reaches the total. Phase and CannotStop store their values, so a window made later gets them,
 * and pass them on to one already shown.
 */
#include "platform/controls/jobprogress.h"

#include "platform/controls/progress.h"

namespace {

constexpr std::chrono::milliseconds kDefaultMoment{330};
// How often a shown window hears of the count.
constexpr std::chrono::milliseconds kTellEvery{50};

std::chrono::milliseconds& Moment() {
  static std::chrono::milliseconds moment = kDefaultMoment;
  return moment;
}

}  // namespace

void SetProgressMoment(std::chrono::milliseconds moment) { Moment() = moment; }

TJobProgress::TJobProgress(std::string job, int total) : job_(std::move(job)), total_(total) {}

TJobProgress::~TJobProgress() {
  if (window_) window_->Finish("");
}

bool TJobProgress::Step(int done) {
  const TClock::time_point now = TClock::now();
  if (!window_) {
    // With no window yet the user cannot have stopped the job, so the answer is true.
    if (now - start_ < Moment()) return true;
    window_ = std::make_unique<TProgressWindow>(job_, total_);
    window_->CannotStop(cannotStop_);
  } else if (now - told_ < kTellEvery && done != total_) {
    return !window_->Stopped();
  }
  told_ = now;
  return window_->Step(done);
}

void TJobProgress::Phase(std::string job, int total) {
  job_ = std::move(job);
  total_ = total;
  told_ = {};  // the new job shows at its next step
  if (window_) window_->Restart(job_, total_);
}

void TJobProgress::CannotStop(std::string text) {
  cannotStop_ = std::move(text);
  if (window_) window_->CannotStop(cannotStop_);
}

bool TJobProgress::Stopped() const { return window_ && window_->Stopped(); }
