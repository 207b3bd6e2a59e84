#include "platform/devices/saneprogress.h"

#include <algorithm>

#include "platform/controls/comctrls.h"
#include "platform/controls/stdctrls.h"

TSaneProgressWindow::TSaneProgressWindow(TComponent* owner) : TForm(owner) {
  Name = "SaneProgressWindow";
  SetBorderStyle(bsDialog);
  SetCaption("扫描进度");
  Position = poScreenCenter;
  SetClientWidth(340);
  SetClientHeight(104);
  Text = new TLabel(this);
  Text->SetParent(this);
  Text->SetBounds(12, 10, 316, 18);
  Bar = new TProgressBar(this);
  Bar->SetParent(this);
  Bar->SetBounds(12, 34, 316, 18);
  CancelButton = new TButton(this);
  CancelButton->Name = "CancelButton";
  CancelButton->SetParent(this);
  CancelButton->SetBounds(125, 66, 90, 26);
  CancelButton->SetCaption("取消");
  CancelButton->Cancel = true;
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
  Bar->SetPosition(total > 0 ? static_cast<int>(std::min<int64_t>(done, total) * 100 / total) : 0);
}
