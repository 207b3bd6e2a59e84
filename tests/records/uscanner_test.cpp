// The scanner window through real clicks, keys and drags, over the scanner
// library's test backend (solid white pictures of 80 x 100 mm), storing
// into a card-holder table made by the test and read back from its bytes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include "batchwindow.h"
#include "imaging/io/imscan.h"
#include "imaging/io/pixio.h"
#include "imaging/io/twainparams.h"
#include "picturefiles.h"
#include "platform/controls/qt_input.h"
#include "platform/controls/comctrls.h"
#include "platform/devices/saneoptionsdialog.h"
#include "platform/devices/saneprogress.h"
#include "records/uscanner.h"
#include "records/utextdata.h"
#include "support/control_input.h"
#include "support/sanetestenv.h"

namespace {

using namespace picturefiles;

using cwtest::Settle;
void Click(TControl* control) { cwtest::ClickMiddle(control); }

void Type(TEdit* edit, const std::string& text) { cwtest::TypeOver(edit, text); }
void Choose(TComboBox* box, int index) { cwtest::ChooseByKeys(box, index); }

void DragFrame(TShape* frame, TPoint from, int dx, int dy) { cwtest::DragBy(frame, from, dx, dy); }

TRect Bounds(TControl* c) { return Rect(c->GetLeft(), c->GetTop(), c->GetLeft() + c->GetWidth(), c->GetTop() + c->GetHeight()); }

class ScannerWindow : public cardtest::BatchWindowTest {
 protected:
  explicit ScannerWindow(const std::string& settings = "") : scanners_(settings) {}

  void SetUp() override {
    BatchWindowTest::SetUp();
    FormTextData = program_.MakeKeptForm<TFormTextData>();
    FormScanner = program_.MakeKeptForm<TFormScanner>();
    window_ = FormScanner;
    folder_ = MakeTable(program_.DataFolder() / "cards", {"甲", "乙", "丙"});
    UseFolder(folder_);
    form_->Table1->First();
    window_->Show();  // becoming active lists the scanners
    Settle();
  }

  // With 显示扫描对话框 on, the scanner's own dialog comes first and its
  // scan button is clicked as it stands.
  void Scan(int dpi, int type) {
    Type(window_->Edit1, std::to_string(dpi));
    Type(window_->Edit2, std::to_string(dpi));
    Choose(window_->ComboBox2, type);
    if (window_->CheckBox1->GetChecked()) AnswerScannerDialog();
    Click(window_->Button1);
  }
  void AnswerScannerDialog(std::function<void(TSaneOptionsDialog*)> user = {}) {
    program_.dialogs.AnswerModal(mrOk, [user](TCustomForm* form) {
      auto* dialog = dynamic_cast<TSaneOptionsDialog*>(form);
      ASSERT_NE(dialog, nullptr);
      if (user) user(dialog);
      QTest::mouseClick(dialog->OkButton->Widget(), Qt::LeftButton);
    });
  }

  // The texts of the message boxes shown; the scanner's own dialog is a
  // form, not a message.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const TDialogRecord& r : program_.dialogs.Records)
      if (r.Kind != TDialogRecord::Modal) texts.push_back(r.Text);
    return texts;
  }

  cwtest::TestScanners scanners_;
  TFormScanner* window_ = nullptr;
  std::string folder_;
};

class FailingScannerWindow : public ScannerWindow {
 protected:
  FailingScannerWindow() : ScannerWindow("read-status-code \"SANE_STATUS_IO_ERROR\"\n") {}
};

class NoScannerWindow : public ScannerWindow {
 protected:
  NoScannerWindow() : ScannerWindow(cwtest::TestScanners::kNone) {}
};

}  // namespace

// With no scanner, 协定参数 and 启用扫描仪 say that none was found (not
// that an empty resolution is no number) and change nothing.
TEST_F(NoScannerWindow, TheButtonsSayThatNoScannerWasFound) {
  EXPECT_EQ(window_->ComboBox1->GetItems()->Count(), 0);
  const std::vector<StoredRecord> before = ReadStored(folder_);
  for (TButton* button : {window_->Button2, window_->Button1}) {
    SCOPED_TRACE(button->GetCaption());
    program_.dialogs.Records.clear();
    Click(button);
    EXPECT_EQ(Messages(), std::vector<std::string>{kNoScanner});
  }
  Click(window_->Button3);  // nothing was scanned: nothing to store
  const std::vector<StoredRecord> after = ReadStored(folder_);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].pic, before[i].pic);
}

TEST_F(ScannerWindow, ListsTheScannersOnceAndShowsTheirParameters) {
  window_->Hide();  // shown and active a second time
  window_->Show();
  Settle();
  TStrings* names = window_->ComboBox1->GetItems();
  ASSERT_EQ(names->Count(), 2);
  EXPECT_EQ(names->Get(0), "frontend-tester (test:0)");
  EXPECT_EQ(window_->ComboBox1->GetItemIndex(), 0);
  EXPECT_EQ(window_->Edit1->GetText(), "50");
  EXPECT_EQ(window_->Edit2->GetText(), "50");
  TStrings* types = window_->ComboBox2->GetItems();
  ASSERT_EQ(types->Count(), 3);
  EXPECT_EQ(types->Get(0), "Black&White");
  EXPECT_EQ(types->Get(1), "GrayScale");
  EXPECT_EQ(types->Get(2), "RGB");
  EXPECT_EQ(window_->ComboBox2->GetItemIndex(), 1);
  EXPECT_EQ(ScannerPixelTypeName(5), "5");

  // Negotiating sends the choice and shows what the scanner took.
  Type(window_->Edit1, "75");
  Type(window_->Edit2, "75");
  Choose(window_->ComboBox2, 2);
  Click(window_->Button2);
  EXPECT_EQ(window_->Edit1->GetText(), "75");
  EXPECT_EQ(window_->ComboBox2->GetItemIndex(), 2);
  EXPECT_EQ(window_->PixIO1->TWainParams->GetPixelType().CurrentValue, 2);
}

// A scanner that reports no pixel types: nothing is chosen, and applying
// the parameters leaves the pixel type alone.
TEST_F(ScannerWindow, NoPixelTypesLeaveThePixelTypeAlone) {
  TIEIntegerList& types = window_->PixIO1->TWainParams->GetPixelType();
  types.Clear();
  types.CurrentValue = 7;
  window_->ComboBox2->GetItems()->Clear();
  Click(window_->Button1);
  EXPECT_EQ(window_->ComboBox2->GetItemIndex(), -1);
  EXPECT_EQ(types.CurrentValue, 7);
  EXPECT_EQ(types.Changes, 0);
}

// Every pixel type at two resolutions gives a picture of the page's size;
// the last one is cropped and stored as a BMP picture in the field chosen.
TEST_F(ScannerWindow, ScansCropsAndStoresIntoTheRecord) {
  for (int dpi : {20, 40}) {
    for (int type : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << dpi << " dpi, type " << type);
      Scan(dpi, type);
      TBitmap* picture = window_->Image1->GetPicture()->GetBitmap();
      EXPECT_NEAR(picture->GetWidth(), 80 / 25.4 * dpi, 1.0);
      EXPECT_NEAR(picture->GetHeight(), 100 / 25.4 * dpi, 1.0);
      EXPECT_EQ(window_->PixIO1->IOParams->DPIX, dpi);
      EXPECT_EQ(window_->PixIO1->TWainParams->GetPixelType().CurrentValue, type);
    }
  }
  // Crop and store as picture two.
  const TRect frame = Bounds(window_->Image2);
  Click(window_->Button6);
  EXPECT_EQ(window_->Image3->GetPicture()->GetBitmap()->GetWidth(), frame.Width());
  EXPECT_EQ(window_->Image3->GetPicture()->GetBitmap()->GetPixelFormat(), pf24bit);
  program_.dialogs.Answer(IDNO);
  const size_t before = program_.dialogs.Records.size();  // the scanner's dialogs
  Click(window_->Button3);
  ASSERT_EQ(program_.dialogs.Records.size(), before + 1);
  EXPECT_EQ(program_.dialogs.Records.back().Caption, "选取图片字段");
  // Posted at once: the files hold the picture without a move.
  EXPECT_EQ(form_->Table1->State(), dsBrowse);
  std::vector<StoredRecord> stored = ReadStored(folder_);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_TRUE(stored[0].pic.empty());
  ASSERT_EQ(stored[0].background.substr(0, 2), "BM");
  QImage image = Decode(stored[0].background);
  EXPECT_EQ(image.width(), frame.Width());
  EXPECT_EQ(image.height(), frame.Height());
  EXPECT_TRUE(Near(image.pixelColor(image.width() / 2, image.height() / 2), QColor(255, 255, 255)));
}

TEST_F(ScannerWindow, StoresNothingWithoutACrop) {
  Click(window_->Button3);  // nothing scanned
  Scan(20, 2);
  Click(window_->Button3);  // scanned, not cropped
  EXPECT_EQ(Messages(), (std::vector<std::string>{"没有可存入的图片", "没有可存入的图片"}));
  for (const StoredRecord& r : ReadStored(folder_)) EXPECT_TRUE(r.pic.empty() && r.background.empty());
}

TEST_F(FailingScannerWindow, StoresNothingAfterAFailedScan) {
  Scan(20, 2);
  EXPECT_EQ(window_->Image1->GetPicture()->GetBitmap()->GetWidth(), 0);
  Click(window_->Button6);
  Click(window_->Button3);
  // The failed scan says so; the store finds nothing.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"扫描仪读取图像失败", "没有可存入的图片"}));
  for (const StoredRecord& r : ReadStored(folder_)) EXPECT_TRUE(r.pic.empty() && r.background.empty());
}

// The frame follows its edges and corners, keeps its smallest size and
// stays on the picture.
TEST_F(ScannerWindow, CropFrameFollowsTheDragAndStaysOnThePicture) {
  Scan(40, 2);
  TBitmap* picture = window_->Image1->GetPicture()->GetBitmap();
  const int pw = picture->GetWidth(), ph = picture->GetHeight();  // 125 x 157
  TShape* frame = window_->Image2;
  const TRect start = Bounds(frame);  // 126 x 110 at first, clipped to the picture
  ASSERT_EQ(start.Right, pw);

  // Lower right corner: only width and height change.
  DragFrame(frame, {frame->GetWidth() - 2, frame->GetHeight() - 2}, -20, -10);
  EXPECT_EQ(frame->GetLeft(), start.Left);
  EXPECT_EQ(frame->GetTop(), start.Top);
  EXPECT_EQ(frame->GetWidth(), start.Width() - 20);
  EXPECT_EQ(frame->GetHeight(), start.Height() - 10);
  EXPECT_EQ(window_->Image4->GetWidth(), frame->GetWidth());

  // Moved far right and down: it stops at the picture's edges.
  DragFrame(frame, {frame->GetWidth() / 2, frame->GetHeight() / 2}, 900, 900);
  EXPECT_EQ(frame->GetLeft() + frame->GetWidth(), pw);
  EXPECT_EQ(frame->GetTop() + frame->GetHeight(), ph);
  EXPECT_EQ(frame->GetWidth(), start.Width() - 20);

  // The top edge dragged far out stops at the picture's top; the bottom
  // edge stays.
  DragFrame(frame, {frame->GetWidth() / 2, 1}, 0, -900);
  EXPECT_EQ(frame->GetTop(), 0);
  EXPECT_EQ(frame->GetHeight(), ph);

  // Left edge: the right edge stays; far past it the frame keeps its
  // smallest width.
  const int left = frame->GetLeft();
  DragFrame(frame, {1, frame->GetHeight() / 2}, 10, 0);
  EXPECT_EQ(frame->GetLeft(), left + 10);
  EXPECT_EQ(frame->GetLeft() + frame->GetWidth(), pw);
  DragFrame(frame, {1, frame->GetHeight() / 2}, 500, 0);
  EXPECT_EQ(frame->GetWidth(), TFormScanner::kMinFrame);
  EXPECT_EQ(frame->GetLeft() + frame->GetWidth(), pw);

  // The crop copies what lies under the frame.
  Click(window_->Button6);
  EXPECT_EQ(window_->Image3->GetPicture()->GetBitmap()->GetWidth(), TFormScanner::kMinFrame);
  EXPECT_EQ(window_->Image3->GetPicture()->GetBitmap()->GetHeight(), ph);
}

TEST_F(ScannerWindow, StepsThroughTheRecords) {
  Click(window_->Button4);  // 向前 on the first record
  EXPECT_EQ(form_->Table1->GetRecNo(), 1);
  EXPECT_FALSE(window_->Button4->GetEnabled());
  Click(window_->Button5);
  Click(window_->Button5);
  EXPECT_EQ(form_->Table1->GetRecNo(), 3);
  EXPECT_FALSE(window_->Button5->GetEnabled());
  EXPECT_TRUE(window_->Button4->GetEnabled());
  EXPECT_EQ(window_->AAAA->GetText(), "丙");
}

namespace {

TSaneProgressWindow* ShownProgressWindow() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* w = dynamic_cast<TSaneProgressWindow*>(Screen->Forms(i)); w && w->GetVisible()) return w;
  return nullptr;
}

// Watches the progress window while a scan runs (the window keeps
// answering meanwhile) and, when asked, clicks its cancel button (or types
// Escape into it) as soon as the window shows.
class ProgressWatch {
 public:
  explicit ProgressWatch(bool cancel, bool byEscape = false) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this, cancel, byEscape] {
      TSaneProgressWindow* w = ShownProgressWindow();
      if (!w) return;
      texts.push_back(w->Text->GetCaption());
      // At the first look: on a busy machine the whole page can arrive
      // between two looks, and a scan already ended has nothing to cancel.
      if (cancel && !cancelled) {
        cancelled = true;
        if (byEscape)
          QTest::keyClick(w->Widget(), Qt::Key_Escape);
        else
          QTest::mouseClick(w->CancelButton->Widget(), Qt::LeftButton);
      }
    });
    timer_.start();
  }
  std::vector<std::string> texts;
  bool cancelled = false;

 private:
  QTimer timer_;
};

class SlowScannerWindow : public ScannerWindow {
 protected:
  SlowScannerWindow()
      : ScannerWindow("read-limit true\nread-limit-size 2000\nread-delay true\nread-delay-duration 20000\n") {}
};

}  // namespace

// The scan as the user runs it with both boxes on: the scanner's own
// dialog, where the colour pattern is chosen with the keys, then the
// progress window counting the bytes of the page while the window keeps
// answering; the picture is the one chosen in the dialog.
TEST_F(SlowScannerWindow, ScansWithTheScannersDialogAndItsProgress) {
  ASSERT_TRUE(window_->CheckBox1->GetChecked());
  ASSERT_TRUE(window_->CheckBox2->GetChecked());
  Type(window_->Edit1, "40");
  Type(window_->Edit2, "40");
  Choose(window_->ComboBox2, 2);  // RGB
  AnswerScannerDialog([](TSaneOptionsDialog* dialog) {
    const TSaneOptionsDialog::TRow* picture = dialog->Row("test-picture");
    ASSERT_NE(picture, nullptr);
    cwtest::ChooseByKeys(picture->List, picture->List->GetItems()->IndexOf("Color pattern"));
  });
  ProgressWatch watch(false);
  Click(window_->Button1);
  EXPECT_EQ(program_.dialogs.Pending(), 0u);
  ASSERT_FALSE(watch.texts.empty());
  // 125 x 157 pixels of 3 bytes.
  EXPECT_NE(watch.texts.back().find(" / 58875 字节"), std::string::npos) << watch.texts.back();
  EXPECT_EQ(ShownProgressWindow(), nullptr);
  TBitmap* picture = window_->Image1->GetPicture()->GetBitmap();
  ASSERT_EQ(picture->GetWidth(), 125);
  int coloured = 0;
  for (int x = 0; x < picture->GetWidth(); ++x) {
    const TColor c = picture->GetCanvas()->GetPixel(x, picture->GetHeight() / 2);
    coloured += (c & 0xFF) != ((c >> 8) & 0xFF) || ((c >> 8) & 0xFF) != ((c >> 16) & 0xFF);
  }
  EXPECT_GT(coloured, 0);
}

// Cancel in the progress window, clicked or by Escape, ends the scan: no
// picture, no message, and nothing to store.
TEST_F(SlowScannerWindow, CancelInTheProgressWindowEndsTheScan) {
  cwtest::ClickMiddle(window_->CheckBox1);
  ASSERT_FALSE(window_->CheckBox1->GetChecked());
  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape ? "Escape" : "取消 clicked");
    program_.dialogs.Records.clear();
    ProgressWatch watch(true, byEscape);
    Type(window_->Edit1, "40");
    Type(window_->Edit2, "40");
    Click(window_->Button1);
    EXPECT_TRUE(watch.cancelled);
    EXPECT_TRUE(IETW_LastRun().Cancelled);
    EXPECT_EQ(window_->Image1->GetPicture()->GetBitmap()->GetWidth(), 0);
    EXPECT_TRUE(Messages().empty());
    Click(window_->Button6);
    Click(window_->Button3);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"没有可存入的图片"}));
  }
}

// What the scanner's own dialog set stays: the window's DPI and 颜色 show
// it after the scan, and the next dialog opens with the same mode and
// depth, although the scanner is opened anew for every scan.
TEST_F(ScannerWindow, TheScannersDialogKeepsItsModeAndDepthAndTheWindowFollows) {
  ASSERT_TRUE(window_->CheckBox1->GetChecked());
  cwtest::ClickMiddle(window_->CheckBox2);  // no progress window
  Type(window_->Edit1, "50");
  Type(window_->Edit2, "50");
  Choose(window_->ComboBox2, 1);  // GrayScale
  AnswerScannerDialog([](TSaneOptionsDialog* dialog) {
    const TSaneOptionsDialog::TRow* mode = dialog->Row("mode");
    ASSERT_NE(mode, nullptr);
    cwtest::ChooseByKeys(mode->List, mode->List->GetItems()->IndexOf("Color"));
    const TSaneOptionsDialog::TRow* depth = dialog->Row("depth");
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(depth->List, nullptr);
    int sixteen = -1;
    for (int i = 0; i < depth->List->GetItems()->Count(); ++i)
      if (depth->List->GetItems()->Get(i).rfind("16", 0) == 0) sixteen = i;
    ASSERT_GE(sixteen, 0);
    cwtest::ChooseByKeys(depth->List, sixteen);
    const TSaneOptionsDialog::TRow* resolution = dialog->Row("resolution");
    ASSERT_NE(resolution, nullptr);
    ASSERT_NE(resolution->Slider, nullptr);
    cwtest::ClickMiddle(resolution->Slider);
    for (int i = 0; i < 10; ++i) QTest::keyClick(resolution->Slider->Widget(), Qt::Key_Right);
  });
  Click(window_->Button1);
  EXPECT_EQ(program_.dialogs.Pending(), 0u);
  EXPECT_EQ(window_->ComboBox2->GetText(), "RGB");
  const std::string dpi = window_->Edit1->GetText();
  EXPECT_NE(dpi, "50");
  EXPECT_EQ(window_->Edit2->GetText(), dpi);

  std::string mode, depth;
  AnswerScannerDialog([&](TSaneOptionsDialog* dialog) {
    mode = dialog->Row("mode")->List->GetText();
    depth = dialog->Row("depth")->List->GetText();
  });
  Click(window_->Button1);
  EXPECT_EQ(mode, "Color");
  EXPECT_EQ(depth.rfind("16", 0), 0u) << depth;
  EXPECT_EQ(window_->Edit1->GetText(), dpi);
  TSaneOptionsDialog::ForgetKeptDepths();
}

// Without 显示扫描进度 no progress window shows.
TEST_F(ScannerWindow, NoProgressWindowWithoutTheBox) {
  cwtest::ClickMiddle(window_->CheckBox1);
  cwtest::ClickMiddle(window_->CheckBox2);
  ASSERT_FALSE(window_->CheckBox2->GetChecked());
  ProgressWatch watch(false);
  Scan(20, 1);
  EXPECT_TRUE(watch.texts.empty());
  EXPECT_GT(window_->Image1->GetPicture()->GetBitmap()->GetWidth(), 0);
}

// A scanner configured while the window is hidden shows when it is shown
// again.
TEST_F(ScannerWindow, ShowingTheWindowReadsTheScannersAgain) {
  ASSERT_EQ(window_->ComboBox1->GetItems()->Count(), 2);
  window_->Hide();
  cwtest::TestScanners more("number_of_devices 3\n");
  window_->Show();
  Settle();
  EXPECT_EQ(window_->ComboBox1->GetItems()->Count(), 3);
}
