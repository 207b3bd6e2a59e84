// The capture window: a child control that connects to a capture driver,
// shows its live preview at a set rate and saves the current frame as a
// BMP file. Without a connected device it says so in its client area.
//
// While the preview runs, a thread of its own reads the device and keeps
// only the newest frame; the preview's timer on the GUI thread takes that
// frame when there is a new one and never waits for the device.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/devices/camera.h"
#include "platform/controls/controls.h"
#include "platform/graphics/graphics.h"

class TTimer;

class TCaptureWindow : public TCustomControl {
 public:
  explicit TCaptureWindow(TComponent* owner);
  ~TCaptureWindow() override;

  // Connects capture driver `index` (a connected one is let go first);
  // false when it has no device or the device refuses.
  bool DriverConnect(int index);
  // Connects a device the caller opened (null disconnects).
  bool Connect(std::unique_ptr<TCameraDevice> device);
  void DriverDisconnect();
  bool Connected() const { return device_ != nullptr; }
  // The preview's frame interval in milliseconds, and the preview itself.
  void SetPreviewRate(unsigned milliseconds);
  void SetPreview(bool on);
  bool GetPreview() const { return preview_; }
  // Writes the newest frame (while the preview runs; otherwise one grabbed
  // now) as a BMP file; false, writing nothing, without a device or a
  // frame.
  bool SaveDIB(const std::string& fileName);

  // The frame shown now and the number of preview frames shown so far
  // (ticks without a new frame show none).
  const TBitmap* Frame() const { return &frame_; }
  int FramesShown() const { return framesShown_; }

  // What the client area says without a device.
  static constexpr const char* kNoDevice = "没有视频设备";

 protected:
  void Paint() override;

 private:
  void PreviewFrame();
  void StartCapture();
  void StopCapture();
  // The capture thread: grabs frames until told to stop, one at most each
  // frame interval.
  void Capture();

  std::unique_ptr<TCameraDevice> device_;  // used by the capture thread while it runs
  TTimer* timer_;
  TBitmap frame_;
  bool preview_ = false;
  int framesShown_ = 0;

  std::thread capture_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;         // under lock_
  TBitmap newest_;            // under lock_
  bool fresh_ = false;        // newest_ not shown yet, under lock_
  unsigned interval_ = 66;    // under lock_
};
