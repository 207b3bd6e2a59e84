/*
 * A capture thread grabs from the device into newest_ under lock_, at most once per interval,
 * while a GUI timer copies a fresh newest_ into frame_ and repaints. Disconnecting stops the timer
 * and joins the thread before dropping the device, because the thread calls device_ without the
 * lock. SaveDIB waits on wake_ for the thread's frame, or grabs directly when no thread runs.
 */
#include "platform/devices/camerawindow.h"

#include <chrono>

#include "platform/graphics/canvas.h"
#include "platform/controls/timers.h"

namespace {

// How long a still waits for the capture thread's first frame.
constexpr int kStillWaitMs = 2000;

}  // namespace

// The timer starts disabled until SetPreview turns it on; 66 ms matches interval_'s initial value.
TCaptureWindow::TCaptureWindow(TComponent* owner) : TCustomControl(owner), timer_(new TTimer(this)) {
  timer_->SetEnabled(false);
  timer_->SetInterval(66);
  timer_->OnTimer = [this](TObject*) { PreviewFrame(); };
  SetColor(clBlack);
}

TCaptureWindow::~TCaptureWindow() { DriverDisconnect(); }

bool TCaptureWindow::DriverConnect(int index) { return Connect(CameraOpen(index)); }

bool TCaptureWindow::Connect(std::unique_ptr<TCameraDevice> device) {
  // Disconnecting first joins any capture thread, so the new device is never swapped in under a
  // running Grab.
  DriverDisconnect();
  device_ = std::move(device);
  Invalidate();
  return device_ != nullptr;
}

void TCaptureWindow::DriverDisconnect() {
  timer_->SetEnabled(false);
  preview_ = false;
  StopCapture();
  device_.reset();
  {
    // A frame of this device is no still of the next one.
    std::lock_guard<std::mutex> guard(lock_);
    newest_.Assign(nullptr);
    fresh_ = false;
  }
  Invalidate();
}

void TCaptureWindow::SetPreviewRate(unsigned milliseconds) {
  // Zero becomes 1 ms, keeping the timer and the capture loop's deadline positive.
  const unsigned interval = milliseconds ? milliseconds : 1;
  timer_->SetInterval(interval);
  std::lock_guard<std::mutex> guard(lock_);
  interval_ = interval;
}

void TCaptureWindow::SetPreview(bool on) {
  // Without a device the preview stays off, so the thread never starts on a null device_.
  preview_ = on && device_;
  timer_->SetEnabled(preview_);
  if (preview_)
    StartCapture();
  else
    StopCapture();
}

void TCaptureWindow::StartCapture() {
  if (capture_.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = false;
    fresh_ = false;
  }
  capture_ = std::thread([this] { Capture(); });
}

void TCaptureWindow::StopCapture() {
  if (!capture_.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  capture_.join();  // at most one grab's wait
}

void TCaptureWindow::Capture() {
  TBitmap grabbed;
  for (;;) {
    const auto started = std::chrono::steady_clock::now();
    const bool got = device_->Grab(&grabbed);
    std::unique_lock<std::mutex> wait(lock_);
    if (got) {
      newest_.Assign(&grabbed);
      fresh_ = true;
      wake_.notify_all();
    }
    // The interval counts from the grab's start, so a slow grab shortens the wait; interval_ is
    // read under lock_, as SetPreviewRate writes it.
    const auto next = started + std::chrono::milliseconds(interval_);
    // The wait returns true only when stop_ is set, ending the thread; a timeout begins the next
    // grab.
    if (wake_.wait_until(wait, next, [this] { return stop_; })) return;
  }
}

bool TCaptureWindow::SaveDIB(const std::string& fileName) {
  if (!device_) return false;
  TBitmap still;
  if (capture_.joinable()) {
    // The capture thread has the device: take its newest frame.
    std::unique_lock<std::mutex> wait(lock_);
    if (!wake_.wait_for(wait, std::chrono::milliseconds(kStillWaitMs), [this] { return !newest_.GetEmpty(); }))
      return false;
    still.Assign(&newest_);
  } else if (!device_->Grab(&still)) {
    return false;
  }
  still.SetPixelFormat(pf24bit);
  still.SaveToFile(fileName);
  return true;
}

void TCaptureWindow::PreviewFrame() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!fresh_) return;
    frame_.Assign(&newest_);
    fresh_ = false;
  }
  ++framesShown_;
  Invalidate();
}

void TCaptureWindow::Paint() {
  TCanvas* c = GetCanvas();
  const TRect r = GetClientRect();
  c->Brush->Color = clBlack;
  c->Brush->Style = bsSolid;
  c->FillRect(r);
  if (device_ && !frame_.GetEmpty()) {
    c->Draw(0, 0, &frame_);
    return;
  }
  if (device_) return;
  c->Font->Assign(GetFont());
  c->Font->Color = clWhite;
  c->Brush->Style = bsClear;
  const std::string text = kNoDevice;
  c->TextOut((r.Width() - c->TextWidth(text)) / 2, (r.Height() - c->TextHeight(text)) / 2, text);
}
