#include "platform/controls/progress.h"

#include <algorithm>

#include "platform/controls/comctrls.h"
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

TProgressWindow::TProgressWindow(const std::string& job, int total)
    : TForm(nullptr), Job(job), total_(std::max(0, total)) {
  Name = "ProgressWindow";
  SetBorderStyle(bsDialog);
  Position = poMainFormCenter;
  SetClientWidth(340);
  SetClientHeight(104);
  Text = new TLabel(this);
  Text->SetParent(this);
  Text->SetBounds(12, 10, 316, 18);
  Bar = new TProgressBar(this);
  Bar->SetParent(this);
  Bar->SetBounds(12, 34, 316, 18);
  Bar->SetMax(std::max(1, total_));
  CancelButton = new TButton(this);
  CancelButton->Name = "CancelButton";
  CancelButton->SetParent(this);
  CancelButton->SetBounds(125, 66, 90, 26);
  CancelButton->SetCaption("取消");
  CancelButton->Cancel = true;
  CancelButton->OnClick = [this](TObject*) { Stop(); };
  // The close box stops the job as 取消 does; the window stays until the
  // job has ended.
  OnCloseQuery = [this](TObject*, bool& canClose) {
    Stop();
    canClose = false;
  };
  ShowCount(0);
  Show();
}

// The label counts every step; the title only when the percentage moves,
// so that a long job does not keep the window manager busy.
void TProgressWindow::ShowCount(int done) {
  Text->SetCaption(ProgressCount(done, total_));
  Bar->SetPosition(std::min(done, std::max(1, total_)));
  const int percent = total_ > 0 ? int(int64_t(std::min(done, total_)) * 100 / total_) : 100;
  if (percent != shownPercent_ || done == total_) SetCaption(ProgressTitle(Job, done, total_));
  shownPercent_ = percent;
}

TProgressWindow::~TProgressWindow() { OnCloseQuery = nullptr; }

void TProgressWindow::Stop() {
  if (stopped_) return;
  stopped_ = true;
  CancelButton->SetEnabled(false);
  Text->SetCaption("正在停止……");
}

bool TProgressWindow::Step(int done) {
  done_ = done;
  if (!stopped_) ShowCount(done);
  if (Application) Application->ProcessMessages();
  if (Observer()) Observer()(*this);
  return !stopped_;
}

void TProgressWindow::Finish(const std::string& message) {
  // The message comes over the last count; the job is over, so the close
  // box may close the window now.
  OnCloseQuery = nullptr;
  CancelButton->SetEnabled(false);
  if (!message.empty()) ShowMessage(message);
  Hide();
}
