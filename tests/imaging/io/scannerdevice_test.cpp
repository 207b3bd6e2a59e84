// The scanner as the user meets it, over the scanner library's test
// backend: its own dialog built from the device's options and driven by
// real clicks and keys, every frame format and depth the backend offers
// (16-bit samples, one-bit colour, three-pass red, green and blue frames,
// pages of unknown height), the progress window and its cancel, the scan on
// a worker of the asynchronous mode, and the paper sizes and scan sources.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <thread>

#include "imaging/core/iebitmap.h"
#include "imaging/io/imscan.h"
#include "imaging/io/imscancaps.h"
#include "imaging/io/ioparams.h"
#include "imaging/io/pixio.h"
#include "imaging/io/twainparams.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/devices/sane.h"
#include "platform/devices/saneoptionsdialog.h"
#include "platform/devices/saneprogress.h"
#include "platform/controls/spin.h"
#include "platform/controls/stdctrls.h"
#include "support/control_input.h"
#include "support/sanetestenv.h"

namespace {

using Dialog = TSaneOptionsDialog;

// The shape of one scan as the user sets it in the scanner's dialog.
struct Shape {
  const char* mode;  // "Gray" or "Color"
  int depth;         // 1, 8 or 16
  bool threePass;
  bool hand;  // a hand-held scanner: the height is known only at the end
  const char* picture;
  const char* order = "RGB";  // the frames' order of a three-pass scan
};

// The index of `text` in a drop-down list; fails the test when absent.
int IndexOf(TComboBox* box, const std::string& text) {
  int i = box->GetItems()->IndexOf(text);
  EXPECT_GE(i, 0) << text;
  return i;
}

void Choose(const Dialog* d, const char* option, const std::string& item) {
  const Dialog::TRow* row = d->Row(option);
  ASSERT_NE(row, nullptr) << option;
  ASSERT_NE(row->List, nullptr) << option;
  cwtest::ChooseByKeys(row->List, IndexOf(row->List, item));
  EXPECT_EQ(row->List->GetItems()->Get(row->List->GetItemIndex()), item) << option;
}

// A click on a check box whose state is not yet `on`.
void Check(const Dialog* d, const char* option, bool on) {
  const Dialog::TRow* row = d->Row(option);
  ASSERT_NE(row, nullptr) << option;
  ASSERT_NE(row->Check, nullptr) << option;
  ASSERT_TRUE(row->Check->GetEnabled()) << option;
  if (row->Check->GetChecked() != on) cwtest::ClickMiddle(row->Check);
  EXPECT_EQ(row->Check->GetChecked(), on) << option;
}

// Sets the dialog as the shape says, through keys and clicks, then clicks
// its scan button.
std::function<void(TCustomForm*)> UserSets(const Shape& s) {
  return [s](TCustomForm* form) {
    auto* d = dynamic_cast<Dialog*>(form);
    ASSERT_NE(d, nullptr);
    Choose(d, "mode", s.mode);
    Choose(d, "depth", std::to_string(s.depth));
    Choose(d, "test-picture", s.picture);
    Check(d, "hand-scanner", s.hand);
    if (std::string(s.mode) == "Color") {
      Check(d, "three-pass", s.threePass);
      if (s.threePass) Choose(d, "three-pass-order", s.order);
    }
    QTest::mouseClick(d->OkButton->Widget(), Qt::LeftButton);
  };
}

class ScannerDevice : public ::testing::Test {
 protected:
  explicit ScannerDevice(const std::string& settings = "resolution 25.4\n") : scanners_(settings) {
    saved_ = Application;
    Application = &app_;
    params_.SetIndicators(false);
  }
  ~ScannerDevice() override { Application = saved_; }

  // One scan with the dialog set as the shape says; true when a picture
  // arrived.
  bool ScanAs(const Shape& s, TIEBitmap& into) {
    dialogs_.AnswerModal(mrOk, UserSets(s));
    TIOParamsVals io(nullptr);
    bool got = IETW_Acquire(&into, false, {}, &params_, &io, nullptr, &params_.Shared);
    EXPECT_EQ(dialogs_.Pending(), 0u);
    return got;
  }

  cwtest::TestScanners scanners_;
  TApplication app_{nullptr};
  TApplication* saved_ = nullptr;
  TScriptedDialogs dialogs_;
  TIETWainParams params_{nullptr};
};

// Every pixel of the two pictures, as colours; with `sameSize` false only
// the part both have.
void ExpectSamePicture(TIEBitmap& got, TIEBitmap& want, bool sameSize = true) {
  if (sameSize) {
    ASSERT_EQ(got.GetWidth(), want.GetWidth());
    ASSERT_EQ(got.GetHeight(), want.GetHeight());
  }
  int differ = 0;
  auto colour = [](TIEBitmap& b, int x, int y) {
    if (b.GetPixelFormat() == ie1g) return b.GetPixels_ie1g(x, y) ? TRGB{255, 255, 255} : TRGB{0, 0, 0};
    return b.GetPixels_ie24RGB(x, y);
  };
  const int w = std::min(got.GetWidth(), want.GetWidth()), h = std::min(got.GetHeight(), want.GetHeight());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) differ += !(colour(got, x, y) == colour(want, x, y));
  EXPECT_EQ(differ, 0);
}

// The control of a row by a letter: List, Slider, Check, sPin, Edit, Button.
TControl* ControlOf(const Dialog::TRow& r, char kind) {
  switch (kind) {
    case 'L': return r.List;
    case 'S': return r.Slider;
    case 'C': return r.Check;
    case 'P': return r.Spin;
    case 'E': return r.Edit;
    default: return r.Press;
  }
}

}  // namespace

// The grid of black and white squares of 10 mm, at one pixel a millimetre,
// comes out the same in every frame format and depth the backend offers:
// grey and colour at 1, 8 and 16 bits, colour in three passes, and pages
// of unknown height. A mixed-up row, a lost channel, a sample read at the
// wrong byte or an inverted bit shows as a difference.
TEST_F(ScannerDevice, EveryFrameFormatAndDepthGivesThePicture) {
  TIEBitmap reference;
  ASSERT_TRUE(ScanAs({"Gray", 8, false, false, "Grid"}, reference));
  ASSERT_NEAR(reference.GetWidth(), 80, 2);
  ASSERT_NEAR(reference.GetHeight(), 100, 2);
  ASSERT_NE(reference.GetPixels_ie24RGB(5, 5), reference.GetPixels_ie24RGB(15, 5));  // the grid is there
  const Shape shapes[] = {
      {"Gray", 1, false, false, "Grid"},  {"Gray", 16, false, false, "Grid"}, {"Color", 1, false, false, "Grid"},
      {"Color", 8, false, false, "Grid"}, {"Color", 16, false, false, "Grid"}, {"Color", 8, true, false, "Grid"},
      {"Color", 16, true, false, "Grid"}, {"Gray", 16, false, true, "Grid"},   {"Color", 8, true, true, "Grid"},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << s.mode << " " << s.depth << (s.threePass ? " three-pass" : "")
                                    << (s.hand ? " hand-held" : ""));
    TIEBitmap got;
    ASSERT_TRUE(ScanAs(s, got)) << IETW_LastRun().Message;
    EXPECT_EQ(got.GetPixelFormat(), s.depth == 1 && std::string(s.mode) == "Gray" ? ie1g : ie24RGB);
    // Hand-held scans are 11 cm wide and end where the scanner stops.
    if (s.hand) { EXPECT_NEAR(got.GetWidth(), 110, 2); }
    ExpectSamePicture(got, reference, !s.hand);
  }
  // One-bit frames of one colour: the backend draws its grid there with the
  // bits of one-bit grey (set is black), so white and black pages show
  // that a set bit is full intensity.
  for (const char* page : {"Solid white", "Solid black"}) {
    SCOPED_TRACE(page);
    TIEBitmap got;
    ASSERT_TRUE(ScanAs({"Color", 1, true, false, page}, got)) << IETW_LastRun().Message;
    const uint8_t v = std::string(page) == "Solid white" ? 255 : 0;
    int differ = 0;
    for (int y = 0; y < got.GetHeight(); ++y)
      for (int x = 0; x < got.GetWidth(); ++x) differ += !(got.GetPixels_ie24RGB(x, y) == TRGB{v, v, v});
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(got.GetWidth(), reference.GetWidth());
  }
}

// The colour pattern in three passes, whatever the order of the frames,
// equals the one-pass scan, at 8 and at 16 bits.
TEST_F(ScannerDevice, ThreePassFramesAndWideSamplesKeepTheColours) {
  TIEBitmap reference;
  ASSERT_TRUE(ScanAs({"Color", 8, false, false, "Color pattern"}, reference));
  int coloured = 0;
  for (int y = 0; y < reference.GetHeight(); ++y)
    for (int x = 0; x < reference.GetWidth(); ++x) {
      TRGB p = reference.GetPixels_ie24RGB(x, y);
      coloured += p.r != p.g || p.g != p.b;
    }
  ASSERT_GT(coloured, 0);
  for (const char* order : {"RGB", "BGR", "GBR"}) {
    SCOPED_TRACE(order);
    TIEBitmap got;
    ASSERT_TRUE(ScanAs({"Color", 8, true, false, "Color pattern", order}, got));
    ExpectSamePicture(got, reference);
  }
  // The backend's 16-bit pattern is a pattern of its own: in three passes
  // it equals the one-pass scan too.
  TIEBitmap wide, wideThreePass;
  ASSERT_TRUE(ScanAs({"Color", 16, false, false, "Color pattern"}, wide));
  ASSERT_TRUE(ScanAs({"Color", 16, true, false, "Color pattern", "BRG"}, wideThreePass));
  ExpectSamePicture(wideThreePass, wide);
}

// The dialog shows every kind of option the way its kind asks for, greys
// what the device reports inactive or read-only, follows the device when one
// choice changes others, and Cancel scans nothing.
class ScannerDialogKinds : public ScannerDevice {
 protected:
  ScannerDialogKinds() : ScannerDevice("resolution 25.4\nenable-test-options true\n") {}
};

TEST_F(ScannerDialogKinds, EveryKindOfOptionAndCancel) {
  dialogs_.AnswerModal(mrCancel, [](TCustomForm* form) {
    auto* d = dynamic_cast<Dialog*>(form);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetCaption(), "frontend-tester (test:0)");
    struct Kind {
      const char* option;
      char control;
      bool enabled;
    } kinds[] = {
        {"mode", 'L', true},
        {"depth", 'L', true},
        {"resolution", 'S', true},
        {"hand-scanner", 'C', true},
        {"three-pass", 'C', false},  // inactive in grey
        {"read-limit-size", 'P', false},  // inactive without the read limit
        {"int-constraint-word-list", 'L', true},
        {"fixed-constraint-word-list", 'L', true},
        {"int", 'E', true},
        {"string", 'E', true},
        {"int-constraint-array", 'E', true},
        {"bool-soft-detect", 'C', false},  // read-only
        {"button", 'B', true},
    };
    for (const Kind& k : kinds) {
      SCOPED_TRACE(k.option);
      const Dialog::TRow* row = d->Row(k.option);
      ASSERT_NE(row, nullptr);
      TControl* control = ControlOf(*row, k.control);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->GetEnabled(), k.enabled);
    }
    // A read-only option is active: its title stays, its value shows.
    EXPECT_TRUE(d->Row("bool-soft-detect")->Title->GetEnabled());
    EXPECT_FALSE(d->Row("three-pass")->Title->GetEnabled());
    EXPECT_EQ(d->Row("resolution")->Value->GetCaption(), "25.4 dpi");
    EXPECT_EQ(d->Row("int")->Edit->GetText(), "42");
    EXPECT_TRUE(d->Row("int-constraint-array")->Edit->ReadOnly);  // arrays are shown, not edited

    // Colour makes the three-pass switch active; the read-limit switch
    // makes its size active.
    Choose(d, "mode", "Color");
    EXPECT_TRUE(d->Row("three-pass")->Check->GetEnabled());
    Check(d, "read-limit", true);
    EXPECT_TRUE(d->Row("read-limit-size")->Spin->GetEnabled());
    // A number typed into an edit goes to the device when the edit is left.
    cwtest::TypeOver(d->Row("int")->Edit, "7");
    d->Row("string")->Edit->SetFocus();
    cwtest::Settle();
    EXPECT_EQ(d->Row("int")->Edit->GetText(), "7");
    QTest::mouseClick(d->CancelButton->Widget(), Qt::LeftButton);
  });
  TIEBitmap bitmap;
  TIOParamsVals io(nullptr);
  EXPECT_FALSE(IETW_Acquire(&bitmap, false, {}, &params_, &io, nullptr, &params_.Shared));
  EXPECT_TRUE(IETW_LastRun().Cancelled);
  EXPECT_EQ(IETW_LastRun().Message, "");
  EXPECT_EQ(IETW_LastRun().HighestState, twsSourceOpen);  // no scan started
  EXPECT_EQ(bitmap.GetWidth(), 0);
  EXPECT_EQ(dialogs_.Pending(), 0u);
}

// The progress window counts the bytes against the frame's size, and its
// cancel button, clicked while the scan runs (the window keeps answering),
// cancels the scan: no picture, no failure message.
class SlowScanner : public ScannerDevice {
 protected:
  SlowScanner()
      : ScannerDevice("resolution 100\nread-limit true\nread-limit-size 2000\nread-delay true\n"
                      "read-delay-duration 20000\n") {}

  TSaneProgressWindow* ProgressWindow() {
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (auto* w = dynamic_cast<TSaneProgressWindow*>(Screen->Forms(i))) return w;
    return nullptr;
  }
};

TEST_F(SlowScanner, TheProgressWindowCountsAndCancelsTheScan) {
  params_.ShowSourceDialog = false;
  params_.SetIndicators(true);
  params_.GetXResolution().SetCurrentValue(100);
  params_.GetYResolution().SetCurrentValue(100);
  std::string seen;
  bool clicked = false;
  // Looks at the window while the scan runs, and cancels once some of the
  // page has arrived.
  QTimer watcher;
  watcher.setInterval(5);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    TSaneProgressWindow* w = ProgressWindow();
    if (!w || clicked || w->Bar->GetPosition() < 1) return;
    seen = w->Text->GetCaption();
    clicked = true;
    QTest::mouseClick(w->CancelButton->Widget(), Qt::LeftButton);
  });
  watcher.start();
  TIEBitmap bitmap;
  TIOParamsVals io(nullptr);
  EXPECT_FALSE(IETW_Acquire(&bitmap, false, {}, &params_, &io, nullptr, &params_.Shared));
  watcher.stop();
  EXPECT_TRUE(clicked);
  // 80 x 100 mm at 100 dpi in grey: 314 bytes a row, 393 rows.
  EXPECT_NE(seen.find(" / 123402 字节"), std::string::npos) << seen;
  EXPECT_TRUE(IETW_LastRun().Cancelled);
  EXPECT_EQ(IETW_LastRun().Message, "");
  EXPECT_EQ(IETW_LastRun().FinalState, twsLoaded);
  EXPECT_EQ(ProgressWindow(), nullptr);  // gone with the scan

  // The scanner is free again: the next scan, left to run, completes.
  params_.GetXResolution().SetCurrentValue(10);
  params_.GetYResolution().SetCurrentValue(10);
  EXPECT_TRUE(IETW_Acquire(&bitmap, false, {}, &params_, &io, nullptr, &params_.Shared));
  EXPECT_NEAR(bitmap.GetWidth(), 31, 1);
}

// In asynchronous mode Acquire returns at once; the page is scanned on the
// worker and put into the caller's picture on the GUI thread, where the
// progress and the end of the work are told too.
TEST_F(ScannerDevice, AsynchronousAcquireHandsThePageToTheGuiThread) {
  TIEBitmap picture;
  TPixIO io(nullptr);
  io.SetAttachedIEBitmap(&picture);
  io.AsyncMode = true;
  io.TWainParams->ShowSourceDialog = false;
  io.TWainParams->SetIndicators(false);
  io.TWainParams->GetXResolution().SetCurrentValue(20);
  io.TWainParams->GetYResolution().SetCurrentValue(20);
  const std::thread::id gui = std::this_thread::get_id();
  int finished = 0, progress = 0, offGui = 0;
  io.OnFinishWork = [&](TObject*) {
    ++finished;
    offGui += std::this_thread::get_id() != gui;
  };
  io.OnProgress = [&](TObject*, int) {
    ++progress;
    offGui += std::this_thread::get_id() != gui;
  };
  ASSERT_TRUE(io.Acquire());
  EXPECT_EQ(io.GetAsyncRunning(), 1);
  for (int i = 0; i < 2000 && io.GetAsyncRunning() > 0; ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(io.GetAsyncRunning(), 0);
  EXPECT_EQ(finished, 1);
  EXPECT_GT(progress, 0);
  EXPECT_EQ(offGui, 0);
  EXPECT_NEAR(picture.GetWidth(), 80 / 25.4 * 20, 1.0);
  EXPECT_NEAR(picture.GetHeight(), 100 / 25.4 * 20, 1.0);
  EXPECT_EQ(picture.GetPixels_ie24RGB(3, 3), (TRGB{255, 255, 255}));
  EXPECT_EQ(io.IOParams->DPIX, 20);
}

// A component freed while its worker still scans waits for it, running the
// worker's hand-over meanwhile instead of locking up.
TEST_F(SlowScanner, FreeingTheComponentDuringAnAsynchronousScanWaitsForIt) {
  TIEBitmap picture;
  int finished = 0;
  {
    TPixIO io(nullptr);
    io.SetAttachedIEBitmap(&picture);
    io.AsyncMode = true;
    io.TWainParams->ShowSourceDialog = false;
    io.TWainParams->SetIndicators(false);
    io.TWainParams->GetXResolution().SetCurrentValue(20);
    io.TWainParams->GetYResolution().SetCurrentValue(20);
    io.OnFinishWork = [&](TObject*) { ++finished; };
    ASSERT_TRUE(io.Acquire());
  }
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(picture.GetWidth(), 80 / 25.4 * 20, 1.0);
}

// Frames the reader cannot turn into a picture fail with a reason, and the
// conversions of sample sizes are exact.
TEST(ScannerFrames, ConversionsAndRefusals) {
  std::string why;
  TSaneFrame other;
  other.Format = sfOther;
  other.Depth = 8;
  other.PixelsPerLine = 2;
  other.BytesPerLine = 2;
  EXPECT_EQ(IETW_FrameStripBits(other, why), 0);
  EXPECT_FALSE(why.empty());
  TSaneFrame four = other;
  four.Format = sfGray;
  four.Depth = 4;
  why.clear();
  EXPECT_EQ(IETW_FrameStripBits(four, why), 0);
  EXPECT_NE(why.find("4"), std::string::npos);
  TSaneFrame shortRows = other;
  shortRows.Format = sfRGB;
  shortRows.BytesPerLine = 5;  // two RGB pixels need 6
  EXPECT_EQ(IETW_FrameStripBits(shortRows, why), 0);
  TIETWStrip strip;
  const uint8_t bytes[16] = {};
  EXPECT_FALSE(IETW_FrameToStrip(four, bytes, 1, 0, strip));

  // 16-bit grey in the machine's order keeps the high byte.
  TSaneFrame wide;
  wide.Format = sfGray;
  wide.Depth = 16;
  wide.PixelsPerLine = 2;
  wide.BytesPerLine = 4;
  const uint16_t samples[2] = {0x12FF, 0xAB00};
  uint8_t raw[4];
  std::memcpy(raw, samples, 4);
  ASSERT_TRUE(IETW_FrameToStrip(wide, raw, 1, 3, strip));
  EXPECT_EQ(strip.Bytes, (std::vector<uint8_t>{0x12, 0xAB}));
  EXPECT_EQ(strip.YOffset, 3);
  EXPECT_EQ(strip.Channel, -1);

  // One-bit colour: eight pixels of one colour a byte, the leftmost the
  // highest bit, red, green and blue bytes taking turns.
  TSaneFrame bits;
  bits.Format = sfRGB;
  bits.Depth = 1;
  bits.PixelsPerLine = 3;
  bits.BytesPerLine = 3;
  const uint8_t packed[3] = {0b10100000, 0b00100000, 0b01100000};  // red, blue, white
  ASSERT_TRUE(IETW_FrameToStrip(bits, packed, 1, 0, strip));
  EXPECT_EQ(strip.Bytes, (std::vector<uint8_t>{255, 0, 0, 0, 0, 255, 255, 255, 255}));
  bits.BytesPerLine = 2;  // two bytes hold nine bits, not three colours' bytes
  EXPECT_EQ(IETW_FrameStripBits(bits, why), 0);
  // A one-bit colour row the device can send whose strip row (a byte a
  // sample) would pass a 32-bit length is refused before anything is read.
  TSaneFrame tooWide = bits;
  tooWide.PixelsPerLine = INT32_MAX;
  tooWide.BytesPerLine = (INT32_MAX / 8 + 1) * 3;
  why.clear();
  EXPECT_EQ(IETW_FrameStripBits(tooWide, why), 0);
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(IETW_FrameToStrip(tooWide, packed, 1, 0, strip));

  // A green frame of a three-pass scan fills only the green samples.
  TSaneFrame green = wide;
  green.Format = sfGreen;
  green.Depth = 8;
  green.BytesPerLine = 2;
  const uint8_t g[2] = {10, 200};
  ASSERT_TRUE(IETW_FrameToStrip(green, g, 1, 0, strip));
  EXPECT_EQ(strip.Channel, 1);
  TIEBitmap b;
  b.Allocate(2, 1, ie24RGB);
  b.Fill(0x0000FF);  // red
  ASSERT_TRUE(IETW_PasteStrip(&b, strip, 8));
  EXPECT_EQ(b.GetPixels_ie24RGB(0, 0), (TRGB{0, 10, 255}));
  EXPECT_EQ(b.GetPixels_ie24RGB(1, 0), (TRGB{0, 200, 255}));
  EXPECT_FALSE(IETW_PasteStrip(&b, strip, 24));  // a channel strip is 8 bits a sample
}

// The feeder and duplex wishes choose among a scanner's sources.
TEST(ScannerSources, FeederAndDuplexPickTheSource) {
  const std::vector<std::string> all = {"Flatbed", "ADF Front", "ADF Duplex"};
  struct Case {
    std::vector<std::string> sources;
    std::string current;
    bool feeder, duplex;
    std::string want;
  } cases[] = {
      {all, "Flatbed", false, false, "Flatbed"},       {all, "Flatbed", true, false, "ADF Front"},
      {all, "Flatbed", true, true, "ADF Duplex"},      {all, "ADF Duplex", true, false, "ADF Front"},
      {all, "ADF Duplex", false, true, "Flatbed"},     {all, "ADF Front", true, true, "ADF Duplex"},
      {{"Flatbed", "Automatic Document Feeder"}, "Flatbed", true, true, "Automatic Document Feeder"},
      {{"Flatbed"}, "Flatbed", true, true, "Flatbed"},  {{}, "", true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " feeder " << c.feeder << " duplex " << c.duplex);
    EXPECT_EQ(IETW_ChooseScanSource(c.sources, c.current, c.feeder, c.duplex), c.want);
  }
}

// The paper sizes that fit the scan area are offered, and the one chosen
// sets the scan area: an A6 page at 25.4 dpi is 105 x 148 pixels. The
// multi-image owner's feeder and duplex wishes reach the backend's feeder.
TEST_F(ScannerDevice, PaperSizeAndFeederReachTheBackend) {
  params_.ShowSourceDialog = false;
  TIEIntegerList& sizes = params_.GetStandardSize();
  EXPECT_GE(sizes.IndexOf(13), 0);  // A6 fits the 200 x 200 mm area
  EXPECT_GE(sizes.IndexOf(7), 0);   // B6 too
  EXPECT_LT(sizes.IndexOf(1), 0);   // A4 does not
  EXPECT_EQ(sizes.CurrentValue, 0);  // 80 x 100 mm is no standard size
  sizes.SetCurrentValue(13);
  params_.Update();
  EXPECT_EQ(params_.GetStandardSize().CurrentValue, 13);
  TIEBitmap bitmap;
  TIOParamsVals io(nullptr);
  ASSERT_TRUE(IETW_Acquire(&bitmap, false, {}, &params_, &io, nullptr, &params_.Shared));
  EXPECT_NEAR(bitmap.GetWidth(), 105, 3);
  EXPECT_NEAR(bitmap.GetHeight(), 148, 3);

  TIETWainParams multi(nullptr, true);
  multi.ShowSourceDialog = false;
  EXPECT_TRUE(multi.Capabilities.DuplexEnabled);
  multi.Update();
  EXPECT_TRUE(multi.GetFeederEnabled());  // the backend's feeder took the duplex wish
  EXPECT_FALSE(multi.GetDuplexSupported());
}
