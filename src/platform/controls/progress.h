// The progress window of a long job: the count done against the total
// with a bar, 取消 (or Escape, or the close box) to stop, and a message
// when the job ends. Shown, not modal, while the job's loop runs on the GUI
// thread and hands the messages on at each step.
#pragma once

#include <functional>
#include <string>

#include "platform/controls/forms.h"

class TButton;
class TLabel;
class TProgressBar;

class TProgressWindow : public TForm {
 public:
  // A window titled `caption` for a job of `total` steps, shown at once.
  TProgressWindow(const std::string& caption, int total);
  ~TProgressWindow() override;

  // Shows `done` of the total and lets waiting input through; false once
  // the user stopped the job.
  bool Step(int done);
  bool Stopped() const { return stopped_; }
  int Total() const { return total_; }
  int Done() const { return done_; }
  // Hides the window and, when `message` is not empty, says it through the
  // dialog service.
  void Finish(const std::string& message);

  TLabel* Text = nullptr;
  TProgressBar* Bar = nullptr;
  TButton* CancelButton = nullptr;

 private:
  void Stop();
  int total_;
  int done_ = 0;
  bool stopped_ = false;
};

// The count a progress window shows: "已完成 3 / 10".
std::string ProgressCount(int done, int total);

// For tests: runs after every step of every progress window, with the
// window shown and its count updated (a test may press 取消 or Escape).
void SetProgressObserver(std::function<void(TProgressWindow&)> observer);
