// The progress window of a long job: the count done against the total
// with a bar (and in the title, so it shows on the task bar too), 取消 (or
// Escape, or the close box) to stop, and a message when the job ends, over
// the window's last count. While the job's loop runs on the GUI thread and
// hands the messages on at each step, the window alone takes the user's
// input: a click or key meant for another window is not delivered, so
// nothing else can start or change mid-run.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/controls/forms.h"

class TButton;
class TLabel;
class TProgressBar;

class TProgressWindow : public TForm {
 public:
  // A window for the job `job` of `total` steps, shown at once.
  TProgressWindow(const std::string& job, int total);
  ~TProgressWindow() override;

  // Shows `done` of the total and lets waiting input through; false once
  // the user stopped the job.
  bool Step(int done);
  bool Stopped() const { return stopped_; }
  int Total() const { return total_; }
  int Done() const { return done_; }
  // How often a step showed its count and handed on the waiting messages.
  int Shows() const { return shows_; }
  // Says `message` (when not empty) through the dialog service, then hides
  // the window.
  void Finish(const std::string& message);
  // The job goes on as another one (a print's finish after its pages), of
  // `total` steps, counted from `done`.
  void Restart(const std::string& job, int total, int done = 0);
  // From here the job can no longer stop: 取消 is disabled and the line
  // says `text` (the close box and Escape do nothing either).
  void CannotStop(const std::string& text);
  bool CanStop() const { return cannotStop_.empty(); }

  std::string Job;

  TLabel* Text = nullptr;
  TProgressBar* Bar = nullptr;
  TButton* CancelButton = nullptr;

 private:
  void Stop();
  void ShowCount(int done);
  static constexpr std::chrono::milliseconds kShowEvery{100};
  int total_;
  int shownPercent_ = -1;
  std::chrono::steady_clock::time_point shownAt_;
  int shownDone_ = -1;
  int shows_ = 0;
  int done_ = 0;
  bool stopped_ = false;
  std::string cannotStop_;
};

// The face every progress window shares: a 340 x 104 dialog with a line
// of text, a bar and 取消 (the cancel button), made on `form`.
void BuildProgressFace(TForm* form, TLabel*& text, TProgressBar*& bar, TButton*& cancel);

// The count a progress window shows: "已完成 3 / 10".
std::string ProgressCount(int done, int total);
// Its title: "生成条码 3/10".
std::string ProgressTitle(const std::string& job, int done, int total);

// For tests: runs after every step of every progress window, with the
// window shown and its count updated (a test may press 取消 or Escape).
void SetProgressObserver(std::function<void(TProgressWindow&)> observer);
