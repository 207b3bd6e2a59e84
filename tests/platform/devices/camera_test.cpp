// The camera layer: frames as devices deliver them (YUYV, Motion JPEG, and
// every format through the video conversion library), the test pattern
// device, the choice of source and the capture window's preview from its
// capture thread, still file and "no device" face.
#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/camera.h"
#include "platform/devices/camerawindow.h"
#include "platform/graphics/canvas.h"
#include "platform/controls/forms.h"
#include "platform/graphics/graphics.h"
#include "platform/controls/timers.h"
#include "platform/devices/v4l2frames.h"
#include "support/testenv.h"

namespace {

// Chooses the camera source for one test and restores the run's choice.
class CameraSource {
 public:
  explicit CameraSource(TCameraSource source) : old_(CameraGetSource()) { CameraSetSource(source); }
  ~CameraSource() { CameraSetSource(old_); }

 private:
  TCameraSource old_;
};

unsigned Rgb(const TBitmap& b, int x, int y) {
  const QRgb c = b.Image().pixel(x, y);
  return (unsigned(qRed(c)) << 16) | (unsigned(qGreen(c)) << 8) | unsigned(qBlue(c));
}

bool Near(unsigned a, unsigned b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

TEST(CameraFrames, YuyvBecomesRgbAndBadSizesAreRefused) {
  // Two pixels a group: Y0 U Y1 V.
  struct Case {
    uint8_t y, u, v;
    unsigned rgb;
  } cases[] = {
      {235, 128, 128, 0xFFFFFF}, {16, 128, 128, 0x000000}, {126, 128, 128, 0x808080},
      {81, 90, 240, 0xFF0000},   {145, 54, 34, 0x00FF00},  {41, 240, 110, 0x0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.y) << "," << int(c.u) << "," << int(c.v));
    // A 3 x 2 frame (odd width: the last group is half used) with 4 bytes
    // of padding after each row.
    std::vector<uint8_t> bytes;
    for (int row = 0; row < 2; ++row) {
      for (int group = 0; group < 2; ++group) bytes.insert(bytes.end(), {c.y, c.u, c.y, c.v});
      bytes.insert(bytes.end(), {0, 0, 0, 0});
    }
    TBitmap b;
    ASSERT_TRUE(CameraYuyvToBitmap(bytes.data(), bytes.size(), 3, 2, 12, &b));
    ASSERT_EQ(b.GetWidth(), 3);
    ASSERT_EQ(b.GetHeight(), 2);
    EXPECT_EQ(b.GetPixelFormat(), pf24bit);
    for (int x = 0; x < 3; ++x) EXPECT_TRUE(Near(Rgb(b, x, 1), c.rgb, 2)) << std::hex << Rgb(b, x, 1);
  }

  // Frames that do not fit their bytes leave the bitmap alone.
  std::vector<uint8_t> bytes(64, 128);
  struct Bad {
    const char* what;
    size_t size;
    int width, height, bytesPerLine;
  } bad[] = {
      {"rows shorter than the width needs", 64, 4, 2, 6},
      {"fewer bytes than the rows", 15, 4, 2, 8},
      {"no width", 64, 0, 2, 8},
      {"negative height", 64, 4, -1, 8},
      {"a huge size", 64, 100000, 100000, 200000},
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.what);
    TBitmap b;
    b.SetSize(5, 5);
    EXPECT_FALSE(CameraYuyvToBitmap(bytes.data(), c.size, c.width, c.height, c.bytesPerLine, &b));
    EXPECT_EQ(b.GetWidth(), 5);
  }
}

std::string Jpeg(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 95);
  return bytes.toStdString();
}

// Drops every Huffman table segment, as many cameras send their frames.
std::string WithoutHuffmanTables(const std::string& jpeg) {
  std::string out = jpeg.substr(0, 2);
  size_t at = 2;
  while (at + 4 <= jpeg.size() && uint8_t(jpeg[at]) == 0xFF) {
    const uint8_t marker = uint8_t(jpeg[at + 1]);
    const size_t length = (size_t(uint8_t(jpeg[at + 2])) << 8) | uint8_t(jpeg[at + 3]);
    if (marker == 0xDA) break;  // the scan and everything after it
    if (marker != 0xC4) out += jpeg.substr(at, 2 + length);
    at += 2 + length;
  }
  return out + jpeg.substr(at);
}

TEST(CameraFrames, MotionJpegDecodesWithOrWithoutItsHuffmanTables) {
  QImage image(64, 48, QImage::Format_RGB888);
  image.fill(QColor(200, 40, 40));
  const std::string full = Jpeg(image);
  const std::string bare = WithoutHuffmanTables(full);
  ASSERT_LT(bare.size(), full.size());
  for (const std::string& bytes : {full, bare}) {
    TBitmap b;
    ASSERT_TRUE(CameraMjpegToBitmap(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &b));
    EXPECT_EQ(b.GetWidth(), 64);
    EXPECT_EQ(b.GetHeight(), 48);
    EXPECT_TRUE(Near(Rgb(b, 30, 20), 0xC82828, 6)) << std::hex << Rgb(b, 30, 20);
  }
  // Not a JPEG, or cut short: refused, the bitmap kept.
  for (const std::string& bytes : {std::string("not a picture"), full.substr(0, 3), std::string()}) {
    TBitmap b;
    b.SetSize(5, 5);
    EXPECT_FALSE(CameraMjpegToBitmap(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &b));
    EXPECT_EQ(b.GetWidth(), 5);
  }
}

TEST(CameraDevices, ThePatternIsDriverZeroAndMovesFromFrameToFrame) {
  CameraSource source(camPattern);
  EXPECT_EQ(CameraOpen(1), nullptr);
  EXPECT_EQ(CameraOpen(-1), nullptr);
  std::unique_ptr<TCameraDevice> camera = CameraOpen(0);
  ASSERT_NE(camera, nullptr);
  TBitmap first, second;
  ASSERT_TRUE(camera->Grab(&first));
  ASSERT_TRUE(camera->Grab(&second));
  ASSERT_EQ(first.GetWidth(), kCameraPatternWidth);
  ASSERT_EQ(first.GetHeight(), kCameraPatternHeight);
  for (int bar = 0; bar < 8; ++bar) {
    const int x = bar * kCameraPatternWidth / 8 + 5;
    EXPECT_EQ(Rgb(first, x, 10), CameraPatternBarColour(x)) << bar;
  }
  EXPECT_EQ(CameraPatternBarColour(0), 0xFFFFFFu);
  EXPECT_EQ(CameraPatternBarColour(kCameraPatternWidth - 1), 0x000000u);
  // Above the moving square both frames agree; along it they differ.
  EXPECT_EQ(first.Image().copy(0, 0, kCameraPatternWidth, kCameraPatternSquareTop),
            second.Image().copy(0, 0, kCameraPatternWidth, kCameraPatternSquareTop));
  EXPECT_NE(first.Image(), second.Image());

  CameraSetSource(camNone);
  EXPECT_EQ(CameraOpen(0), nullptr);
}

class CaptureWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.SetBounds(0, 0, 400, 300);
    window_ = new TCaptureWindow(&form_);
    window_->SetParent(&form_);
    window_->SetBounds(0, 0, 300, 240);
  }
  TColor PaintedAt(int x, int y) {
    TBitmap target;
    target.SetSize(300, 240);
    window_->PaintTo(target.GetCanvas(), 0, 0);
    return target.GetCanvas()->GetPixel(x, y);
  }

  TForm form_{nullptr};
  TCaptureWindow* window_ = nullptr;
};

// Until a frame arrives from the capture thread: the preview's ticks run
// meanwhile, as the message loop would run them.
void TickUntil(TManualClock& clock, const std::function<bool()>& done) {
  for (int i = 0; i < 2000 && !done(); ++i) {
    clock.Advance(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST_F(CaptureWindowTest, PreviewsAtItsRateAndSavesTheCurrentFrame) {
  CameraSource source(camPattern);
  TManualClock clock;
  ASSERT_TRUE(window_->DriverConnect(0));
  window_->SetPreviewRate(5);
  window_->SetPreview(true);
  // The frames come from the capture thread; each tick shows the newest.
  TickUntil(clock, [&] { return window_->FramesShown() >= 2; });
  EXPECT_GE(window_->FramesShown(), 2);
  // The frame is drawn 1:1 from the top left corner: the first bar is white.
  EXPECT_EQ(PaintedAt(10, 10), clWhite);
  EXPECT_EQ(PaintedAt(kCameraPatternWidth / 8 + 5, 10), clYellow);

  cwtest::TempDir folder;
  const std::string still = folder.file("still.bmp");
  ASSERT_TRUE(window_->SaveDIB(still));
  TBitmap saved;
  saved.LoadFromFile(still);
  EXPECT_EQ(saved.GetWidth(), kCameraPatternWidth);
  EXPECT_EQ(saved.GetHeight(), kCameraPatternHeight);
  EXPECT_EQ(saved.GetPixelFormat(), pf24bit);
  EXPECT_EQ(Rgb(saved, 2 * kCameraPatternWidth / 8 + 5, 10), 0x00FFFFu);

  window_->SetPreview(false);
  const int shown = window_->FramesShown();
  clock.Advance(66 * 3);
  EXPECT_EQ(window_->FramesShown(), shown);
  window_->DriverDisconnect();
  EXPECT_FALSE(window_->Connected());
  clock.Advance(66 * 3);
  EXPECT_EQ(window_->FramesShown(), shown);
}

// A generated source whose frames the test lets out one at a time: frame n
// is filled with the grey n * 10. A grab with no frame let out gives up
// after a short wait, as a device's read does.
class GeneratedCamera : public TCameraDevice {
 public:
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    int released = 0, made = 0;
    bool waiting = false;  // a grab waits for the next frame
    std::set<std::thread::id> threads;
  };
  explicit GeneratedCamera(std::shared_ptr<State> state) : state_(std::move(state)) {}
  bool Grab(TBitmap* into) override {
    std::unique_lock<std::mutex> wait(state_->lock);
    state_->threads.insert(std::this_thread::get_id());
    state_->waiting = true;
    state_->changed.notify_all();
    if (!state_->changed.wait_for(wait, std::chrono::milliseconds(20),
                                  [&] { return state_->released > state_->made; }))
      return false;
    state_->waiting = false;
    const int n = ++state_->made;
    QImage frame(8, 6, QImage::Format_RGB888);
    frame.fill(QColor(n * 10, n * 10, n * 10));
    into->SetImage(frame);
    return true;
  }
  std::string Name() const override { return "generated"; }

 private:
  std::shared_ptr<State> state_;
};

// The GUI thread never grabs: the capture thread does, and each tick of the
// preview shows the newest frame that arrived since the last, skipping the
// older ones, or nothing when none did.
TEST_F(CaptureWindowTest, TheCaptureThreadHandsTheNewestFrameOver) {
  TManualClock clock;
  auto state = std::make_shared<GeneratedCamera::State>();
  ASSERT_TRUE(window_->Connect(std::make_unique<GeneratedCamera>(state)));
  window_->SetPreviewRate(1);
  window_->SetPreview(true);
  clock.Advance(20);  // the device has nothing yet: the ticks show nothing and do not wait
  EXPECT_EQ(window_->FramesShown(), 0);

  auto letOut = [&](int n) {
    std::unique_lock<std::mutex> wait(state->lock);
    state->released += n;
    state->changed.notify_all();
    // Until the capture thread took them all and waits for more.
    state->changed.wait_for(wait, std::chrono::seconds(5),
                            [&] { return state->made == state->released && state->waiting; });
  };
  letOut(5);
  clock.Advance(1);
  EXPECT_EQ(window_->FramesShown(), 1);
  EXPECT_EQ(QColor(window_->Frame()->Image().pixel(2, 2)).red(), 50);  // frame 5, not 1
  clock.Advance(5);
  EXPECT_EQ(window_->FramesShown(), 1);  // nothing new arrived
  letOut(1);
  clock.Advance(1);
  EXPECT_EQ(window_->FramesShown(), 2);
  EXPECT_EQ(QColor(window_->Frame()->Image().pixel(2, 2)).red(), 60);

  // A still while the preview runs is the newest frame.
  cwtest::TempDir folder;
  const std::string still = folder.file("still.bmp");
  ASSERT_TRUE(window_->SaveDIB(still));
  TBitmap saved;
  saved.LoadFromFile(still);
  EXPECT_EQ(QColor(saved.Image().pixel(2, 2)).red(), 60);

  window_->DriverDisconnect();
  std::lock_guard<std::mutex> guard(state->lock);
  EXPECT_EQ(state->threads.count(std::this_thread::get_id()), 0u);
  EXPECT_EQ(state->threads.size(), 1u);
}

// Frames of several formats built here go through the video conversion
// library into RGB: each frame is two colours side by side, left and right.
TEST(CameraFrames, TheConversionLibraryTurnsEveryFormatIntoRgb) {
  struct Case {
    const char* name;
    uint32_t format;
    int width, height, bytesPerLine;
    std::vector<uint8_t> bytes;
    unsigned left, right;  // the colours expected
    int tolerance;
  };
  auto rows = [](int h, std::vector<uint8_t> row) {
    std::vector<uint8_t> all;
    for (int i = 0; i < h; ++i) all.insert(all.end(), row.begin(), row.end());
    return all;
  };
  // Planar 4:2:0: the Y plane, then U and V at half the width and height.
  std::vector<uint8_t> yuv420 = rows(2, {81, 81, 41, 41});
  for (uint8_t u : {90, 240}) yuv420.push_back(u);
  for (uint8_t v : {240, 110}) yuv420.push_back(v);
  // Motion JPEG: a frame compressed here.
  QImage picture(16, 16, QImage::Format_RGB888);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) picture.setPixelColor(x, y, x < 8 ? QColor(255, 0, 0) : QColor(0, 0, 255));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "JPG", 95);
  const Case cases[] = {
      {"RGB24", V4L2_PIX_FMT_RGB24, 2, 2, 6, rows(2, {255, 0, 0, 0, 0, 255}), 0xFF0000, 0x0000FF, 0},
      {"BGR24", V4L2_PIX_FMT_BGR24, 2, 2, 6, rows(2, {0, 0, 255, 255, 0, 0}), 0xFF0000, 0x0000FF, 0},
      {"RGB565", V4L2_PIX_FMT_RGB565, 2, 2, 4, rows(2, {0x00, 0xF8, 0x1F, 0x00}), 0xFF0000, 0x0000FF, 8},
      {"GREY", V4L2_PIX_FMT_GREY, 2, 2, 2, rows(2, {30, 200}), 0x1E1E1E, 0xC8C8C8, 0},
      // Studio-range red and blue, two pixels a group sharing U and V.
      {"YUYV", V4L2_PIX_FMT_YUYV, 4, 2, 8, rows(2, {81, 90, 81, 240, 41, 240, 41, 110}), 0xFF0000, 0x0000FF, 40},
      {"UYVY", V4L2_PIX_FMT_UYVY, 4, 2, 8, rows(2, {90, 81, 240, 81, 240, 41, 110, 41}), 0xFF0000, 0x0000FF, 40},
      {"YUV420", V4L2_PIX_FMT_YUV420, 4, 2, 4, yuv420, 0xFF0000, 0x0000FF, 40},
      {"MJPEG", V4L2_PIX_FMT_MJPEG, 16, 16, 0, std::vector<uint8_t>(jpeg.begin(), jpeg.end()), 0xFF0000, 0x0000FF, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b;
    ASSERT_TRUE(CameraConvertFrame(c.format, c.width, c.height, c.bytesPerLine, c.bytes.data(), c.bytes.size(), &b));
    ASSERT_EQ(b.GetWidth(), c.width);
    ASSERT_EQ(b.GetHeight(), c.height);
    EXPECT_PRED3(Near, Rgb(b, 0, c.height - 1), c.left, c.tolerance);
    EXPECT_PRED3(Near, Rgb(b, c.width - 1, 0), c.right, c.tolerance);
  }
  // A format the library does not know, and a frame cut short, are refused
  // and leave the bitmap alone.
  TBitmap b;
  b.SetSize(5, 5);
  const std::vector<uint8_t> some(64, 128);
  EXPECT_FALSE(CameraConvertFrame(v4l2_fourcc('Z', 'Z', 'Z', 'Z'), 4, 2, 8, some.data(), some.size(), &b));
  EXPECT_FALSE(CameraConvertFrame(V4L2_PIX_FMT_YUYV, 64, 64, 128, some.data(), some.size(), &b));
  EXPECT_EQ(b.GetWidth(), 5);
}

TEST_F(CaptureWindowTest, WithoutADeviceItSaysSoAndWritesNothing) {
  CameraSource source(camNone);
  TManualClock clock;
  EXPECT_FALSE(window_->DriverConnect(0));
  window_->SetPreview(true);
  EXPECT_FALSE(window_->GetPreview());
  clock.Advance(500);
  EXPECT_EQ(window_->FramesShown(), 0);
  cwtest::TempDir folder;
  const std::string still = folder.file("none.bmp");
  EXPECT_FALSE(window_->SaveDIB(still));
  EXPECT_FALSE(std::filesystem::exists(still));
  // Black, with the white text in the middle.
  EXPECT_EQ(PaintedAt(3, 3), clBlack);
  TBitmap target;
  target.SetSize(300, 240);
  window_->PaintTo(target.GetCanvas(), 0, 0);
  int light = 0;
  for (int y = 100; y < 140; ++y)
    for (int x = 80; x < 220; ++x) light += (target.GetCanvas()->GetPixel(x, y) & 0xFF) > 128;
  EXPECT_GT(light, 20);
}

}  // namespace
