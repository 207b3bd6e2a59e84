/*
 * Builds the progress window's label, bar and cancel button and fills them from byte counts; the
 * first cancel press greys the button, shows a cancelling text and calls OnCancel, after which
 * ShowBytes leaves the window unchanged.
 */
#include "platform/devices/saneprogress.h"

#include <algorithm>

#include "platform/controls/comctrls.h"
#include "platform/controls/progress.h"
#include "platform/controls/stdctrls.h"

TSaneProgressWindow::TSaneProgressWindow(TComponent* owner) : TForm(owner) {
  Name = "SaneProgressWindow";
  BuildProgressFace(this, Text, Bar, CancelButton);
  SetCaption("扫描进度");
  Position = poScreenCenter;
  CancelButton->OnClick = [this](TObject*) {
    if (cancelled_) return;
    cancelled_ = true;
    CancelButton->SetEnabled(false);
    Text->SetCaption("正在取消扫描……");
    if (OnCancel) OnCancel();
  };
  ShowBytes(0, 0);
}

void TSaneProgressWindow::ShowBytes(int64_t done, int64_t total, int frame, int frames) {
  if (cancelled_) return;
  std::string text = "已读取 " + std::to_string(done) + (total > 0 ? " / " + std::to_string(total) : "") + " 字节";
  if (frames > 1) text = "第 " + std::to_string(frame) + "/" + std::to_string(frames) + " 遍，" + text;
  Text->SetCaption(text);
  // Percent of the frame read, with done capped at total: 30000 of 120000 bytes gives 25, and an
  // unknown total keeps the bar at 0.
  Bar->SetPosition(total > 0 ? static_cast<int>(std::min<int64_t>(done, total) * 100 / total) : 0);
}
