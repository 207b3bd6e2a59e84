// The scanner's progress window: the bytes read of the frame against its
// size, and a button that cancels the scan. Shown, not modal, while the
// scan runs; the scan's thread of control keeps the messages flowing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls/forms.h"

class TButton;
class TLabel;
class TProgressBar;

class TSaneProgressWindow : public TForm {
 public:
  explicit TSaneProgressWindow(TComponent* owner);

  // `total` is the frame's size in bytes, 0 or less while the device does
  // not know it (hand-held scanners). `frame` counts the frames of a
  // three-pass scan from 1; `frames` is 1 for one-pass scans.
  void ShowBytes(int64_t done, int64_t total, int frame = 1, int frames = 1);
  // The cancel button was pressed.
  bool Cancelled() const { return cancelled_; }
  // Runs when the cancel button is pressed.
  std::function<void()> OnCancel;

  TLabel* Text = nullptr;
  TProgressBar* Bar = nullptr;
  TButton* CancelButton = nullptr;

 private:
  bool cancelled_ = false;
};
