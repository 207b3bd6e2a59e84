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

TProgressWindow::TProgressWindow(const std::string& caption, int total) : TForm(nullptr), total_(std::max(0, total)) {
  Name = "ProgressWindow";
  SetBorderStyle(bsDialog);
  SetCaption(caption);
  Position = poMainFormCenter;
  // In front of the window whose work it shows, which stays usable.
  SetFormStyle(fsStayOnTop);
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
  Text->SetCaption(ProgressCount(0, total_));
  Show();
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
  if (!stopped_) {
    Text->SetCaption(ProgressCount(done, total_));
    Bar->SetPosition(std::min(done, std::max(1, total_)));
  }
  if (Application) Application->ProcessMessages();
  if (Observer()) Observer()(*this);
  return !stopped_;
}

void TProgressWindow::Finish(const std::string& message) {
  OnCloseQuery = nullptr;
  Hide();
  if (!message.empty()) ShowMessage(message);
}
