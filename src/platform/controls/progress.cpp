#include "platform/controls/progress.h"

#include <algorithm>
#include <chrono>

#include "platform/controls/comctrls.h"
#include "platform/controls/controlwidget.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/stdctrls.h"

namespace {

std::function<void(TProgressWindow&)>& Observer() {
  static std::function<void(TProgressWindow&)> observer;
  return observer;
}

}  // namespace

void SetProgressObserver(std::function<void(TProgressWindow&)> observer) { Observer() = std::move(observer); }

std::string ProgressCount(int done, int total) {
  return "已完成 " + std::to_string(done) + " / " + std::to_string(total);
}

std::string ProgressTitle(const std::string& job, int done, int total) {
  return job + " " + std::to_string(done) + "/" + std::to_string(total);
}

void BuildProgressFace(TForm* form, TLabel*& text, TProgressBar*& bar, TButton*& cancel) {
  form->SetBorderStyle(bsDialog);
  form->SetClientWidth(340);
  form->SetClientHeight(104);
  text = new TLabel(form);
  text->SetParent(form);
  text->SetBounds(12, 10, 316, 18);
  bar = new TProgressBar(form);
  bar->SetParent(form);
  bar->SetBounds(12, 34, 316, 18);
  cancel = new TButton(form);
  cancel->Name = "CancelButton";
  cancel->SetParent(form);
  cancel->SetBounds(125, 66, 90, 26);
  cancel->SetCaption("取消");
  cancel->Cancel = true;
}

TProgressWindow::TProgressWindow(const std::string& job, int total)
    : TForm(nullptr), Job(job), total_(std::max(0, total)) {
  Name = "ProgressWindow";
  Position = poMainFormCenter;
  BuildProgressFace(this, Text, Bar, CancelButton);
  Bar->SetMax(std::max(1, total_));
  CancelButton->OnClick = [this](TObject*) { Stop(); };
  // The close box stops the job as 取消 does; the window stays until the
  // job has ended.
  OnCloseQuery = [this](TObject*, bool& canClose) {
    Stop();
    canClose = false;
  };
  ShowCount(0);
  TakeAllInput(this);
  Show();
}

// The label counts every step; the title only when the percentage moves,
// so that a long job does not keep the window manager busy.
void TProgressWindow::ShowCount(int done) {
  Text->SetCaption(cannotStop_.empty() ? ProgressCount(done, total_) : cannotStop_);
  Bar->SetPosition(std::min(done, std::max(1, total_)));
  const int percent = total_ > 0 ? int(int64_t(std::min(done, total_)) * 100 / total_) : 100;
  if (percent != shownPercent_ || done == total_) SetCaption(ProgressTitle(Job, done, total_));
  shownPercent_ = percent;
}

TProgressWindow::~TProgressWindow() { OnCloseQuery = nullptr; }

void TProgressWindow::Stop() {
  if (stopped_ || !CanStop()) return;
  stopped_ = true;
  CancelButton->SetEnabled(false);
  Text->SetCaption("正在停止……");
}

bool TProgressWindow::Step(int done) {
  done_ = done;
  // Painting the count and handing on the messages cost more than a short
  // step: a fast job shows its count (and hears 取消) every kShowEvery, as
  // the eye follows it; its first count and its last always show, once (a
  // job counted in percent steps on the same count many times). A test's
  // observer sees every step shown.
  const auto now = std::chrono::steady_clock::now();
  const bool first = shows_ == 0;
  const bool last = done >= total_ && done != shownDone_;
  if (first || last || now - shownAt_ >= kShowEvery || Observer()) {
    shownAt_ = now;
    shownDone_ = done;
    ++shows_;
    if (!stopped_) ShowCount(done);
    if (Application) Application->ProcessMessages();
  }
  if (Observer()) Observer()(*this);
  return !stopped_;
}

void TProgressWindow::Restart(const std::string& job, int total, int done) {
  Job = job;
  total_ = std::max(0, total);
  done_ = done;
  shownPercent_ = -1;
  Bar->SetMax(std::max(1, total_));
  if (!stopped_) ShowCount(done);
}

void TProgressWindow::CannotStop(const std::string& text) {
  if (stopped_ || text.empty()) return;
  cannotStop_ = text;
  CancelButton->SetEnabled(false);
  ShowCount(done_);
}

void TProgressWindow::Finish(const std::string& message) {
  // The message comes over the last count; the job is over, so the close
  // box may close the window now.
  OnCloseQuery = nullptr;
  CancelButton->SetEnabled(false);
  if (!message.empty()) ShowMessage(message);
  Hide();
}
