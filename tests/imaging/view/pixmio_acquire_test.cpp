// TPixMIO scanning into the thumbnail view over the scanner library's test
// backend: its feeder delivers page after page of solid white, 80 x 100 mm.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "imaging/core/iebitmap.h"
#include "imaging/io/imscanselect.h"
#include "imaging/io/twainparams.h"
#include "imaging/view/pixmio.h"
#include "mview_fixture.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/timers.h"
#include "support/sanetestenv.h"

namespace {

// A scanned page at 10 dots an inch.
constexpr double kPageW = 80 / 25.4 * 10, kPageH = 100 / 25.4 * 10;

class PixMIOAcquireTest : public MViewTest {
 protected:
  void SetUp() override {
    MViewTest::SetUp();
    mio = new TPixMIO(form);
    mio->TWainParams->GetXResolution().SetCurrentValue(10);
    mio->TWainParams->GetYResolution().SetCurrentValue(10);
    mio->TWainParams->ShowSourceDialog = false;  // the scanner's own dialog has tests of its own
    mio->OnAcquireBitmap = [this](TObject* sender, TIEBitmap* bitmap, bool& handled) {
      EXPECT_EQ(sender, mio);
      EXPECT_EQ(std::this_thread::get_id(), guiThread_);
      pages.push_back(bitmap->GetWidth());
      if (onPage) onPage(handled);
    };
  }
  void TearDown() override {
    mio->Free();  // before the scanner library restarts for the next test
    MViewTest::TearDown();
  }
  // Runs the message loop's timers until the session ends (or a bound).
  void RunUntilClosed() {
    for (int i = 0; i < 200 && mio->ModelessAcquire; ++i) clock.Advance(1);
  }
  // Images [from, from + n) are scanned pages with their records.
  void ExpectPages(int from, int n) {
    for (int i = from; i < from + n; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(view->GetImageWidth(i), kPageW, 1.0);
      EXPECT_NEAR(view->GetImageHeight(i), kPageH, 1.0);
      EXPECT_EQ(StoredColour(i), 0xFFFFFFu);
      EXPECT_EQ(view->GetImageDelayTime(i), 100);
      TIOParamsVals* p = mio->GetParams(i);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->DPIX, 10);
      EXPECT_NEAR(p->Width, kPageW, 1.0);
      EXPECT_EQ(p->BitsPerSample, 8);
      EXPECT_EQ(p->JPEG_Quality, 42);  // the rest is the neighbour's copy
    }
    for (int i = 0; i < mio->GetParamsCount(); ++i) EXPECT_EQ(mio->GetParams(i)->TIFF_ImageIndex, i);
  }

  cwtest::TestScanners scanners;
  TManualClock clock;
  TPixMIO* mio = nullptr;
  std::vector<int> pages;
  std::function<void(bool& handled)> onPage;
  std::thread::id guiThread_ = std::this_thread::get_id();
};

TEST_F(PixMIOAcquireTest, FeederPagesGoInAtTheSelectedImage) {
  AddImages(3);
  mio->SetAttachedMView(view);
  for (int i = 0; i < 3; ++i) mio->GetParams(i)->JPEG_Quality = 42;
  mio->TWainParams->SetFeederEnabled(true);
  view->SetSelectedItem(1);
  std::vector<int> progress;
  mio->OnProgress = [&](TObject* sender, int percent) {
    EXPECT_EQ(sender, mio);
    progress.push_back(percent);
  };
  ASSERT_TRUE(mio->Acquire());
  const int n = int(pages.size());
  ASSERT_GT(n, 1);
  ASSERT_EQ(view->GetImageCount(), 3 + n);
  ASSERT_EQ(mio->GetParamsCount(), 3 + n);
  ExpectPages(1, n);
  EXPECT_EQ(StoredColour(0), 0x000000u);
  EXPECT_EQ(StoredColour(1 + n), 0x010203u);  // the selected image after the pages
  EXPECT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);

  // Nothing selected: one flatbed page goes after the last image; a page
  // the handler takes is not stored.
  view->Deselect();
  mio->TWainParams->SetFeederEnabled(false);
  pages.clear();
  ASSERT_TRUE(mio->Acquire());
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(view->GetImageCount(), 4 + n);
  ExpectPages(3 + n, 1);
  onPage = [](bool& handled) { handled = true; };
  ASSERT_TRUE(mio->Acquire());
  EXPECT_EQ(view->GetImageCount(), 4 + n);
  EXPECT_EQ(mio->GetParamsCount(), 4 + n);
}

TEST_F(PixMIOAcquireTest, HandledPagesAndExceptions) {
  AddImages(1);
  mio->SetAttachedMView(view);
  mio->GetParams(0)->JPEG_Quality = 42;
  mio->TWainParams->SetFeederEnabled(true);
  onPage = [this](bool& handled) { handled = pages.size() % 2 == 0; };  // every second page
  ASSERT_TRUE(mio->Acquire());
  const int n = int(pages.size());
  ASSERT_GT(n, 2);
  EXPECT_EQ(view->GetImageCount(), 1 + (n + 1) / 2);
  ExpectPages(1, (n + 1) / 2);

  // An exception out of a page ends the scan with false.
  onPage = [](bool&) { throw std::runtime_error("page refused"); };
  EXPECT_FALSE(mio->Acquire());
  // Without a view the pages are offered and go nowhere.
  onPage = {};
  mio->SetAttachedMView(nullptr);
  const int before = view->GetImageCount();
  pages.clear();
  EXPECT_TRUE(mio->Acquire());
  EXPECT_FALSE(pages.empty());
  EXPECT_EQ(view->GetImageCount(), before);
}

TEST_F(PixMIOAcquireTest, ModelessPagesArriveOneByOne) {
  EXPECT_FALSE(mio->AcquireOpen());  // no view
  AddImages(2);
  mio->SetAttachedMView(view);
  for (int i = 0; i < 2; ++i) mio->GetParams(i)->JPEG_Quality = 42;
  mio->TWainParams->SetFeederEnabled(true);
  view->SetSelectedItem(0);
  ASSERT_TRUE(mio->AcquireOpen());
  EXPECT_FALSE(mio->AcquireOpen());  // one at a time
  EXPECT_TRUE(mio->Acquire());       // the modal scan gives way
  EXPECT_TRUE(pages.empty());
  EXPECT_EQ(view->GetImageCount(), 2);
  clock.Advance(1);
  ASSERT_EQ(view->GetImageCount(), 3);
  ExpectPages(0, 1);
  clock.Advance(1);
  ASSERT_EQ(view->GetImageCount(), 4);
  ExpectPages(0, 2);
  RunUntilClosed();
  EXPECT_EQ(mio->ModelessAcquire, nullptr);  // the feeder ran empty
  const int n = int(pages.size());
  ASSERT_EQ(view->GetImageCount(), 2 + n);
  ExpectPages(0, n);
  EXPECT_EQ(StoredColour(n), 0x000000u);

  // Closed from a page's own handler: nothing after it.
  pages.clear();
  onPage = [this](bool&) {
    if (pages.size() == 2) mio->AcquireClose();
  };
  ASSERT_TRUE(mio->AcquireOpen());
  RunUntilClosed();
  clock.Advance(20);
  EXPECT_EQ(pages.size(), 2u);
  EXPECT_EQ(view->GetImageCount(), 4 + n);

  // A component freed with its session open ends it.
  onPage = {};
  auto* other = new TPixMIO(nullptr);
  other->SetAttachedMView(view);
  other->TWainParams->ShowSourceDialog = false;
  ASSERT_TRUE(other->AcquireOpen());
  delete other;
  clock.Advance(20);
  EXPECT_EQ(view->GetImageCount(), 4 + n);
}

// The choice of scanner through its dialog, clicked: a cancelled choice
// keeps the scanner, a confirmed one selects it.
TEST_F(PixMIOAcquireTest, SourceChoice) {
  TScriptedDialogs dialogs;
  ASSERT_EQ(mio->TWainParams->GetSourceCount(), 2);
  auto choose = [](int row, TButton* TIETWSelectSourceDialog::*button) {
    return [row, button](TCustomForm* form) {
      auto* dialog = dynamic_cast<TIETWSelectSourceDialog*>(form);
      ASSERT_NE(dialog, nullptr);
      TListBox* list = dialog->SourceList;
      QTest::mouseClick(list->Widget(), Qt::LeftButton, {}, QPoint(20, row * list->ItemHeight + list->ItemHeight / 2));
      EXPECT_EQ(list->GetItemIndex(), row);
      QTest::mouseClick((dialog->*button)->Widget(), Qt::LeftButton);
    };
  };
  dialogs.AnswerModal(mrCancel, choose(1, &TIETWSelectSourceDialog::CancelButton));
  EXPECT_FALSE(mio->SelectAcquireSource());
  EXPECT_EQ(mio->TWainParams->SelectedSource, 0);
  dialogs.AnswerModal(mrOk, choose(1, &TIETWSelectSourceDialog::OkButton));
  EXPECT_TRUE(mio->SelectAcquireSource());
  EXPECT_EQ(mio->TWainParams->SelectedSource, 1);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// The test backend scans square pixels: a page of 100 x 50 dpi is handed
// to the per-page call as the scanner layer would.
TEST_F(PixMIOAcquireTest, PagesGetSquarePixelsOnRequest) {
  mio->SetAttachedMView(view);
  TIEBitmap page;
  page.Allocate(20, 10, ie24RGB);
  TIOParamsVals scanned(nullptr);
  scanned.DPIX = 100;
  scanned.DPIY = 50;
  scanned.Width = 20;
  scanned.Height = 10;
  for (const bool adjust : {false, true}) {
    SCOPED_TRACE(adjust);
    view->Clear();
    mio->AutoAdjustDPI = adjust;
    mio->TWMultiCallBack(&page, &scanned);
    ASSERT_EQ(view->GetImageCount(), 1);
    EXPECT_EQ(view->GetImageWidth(0), 20);
    EXPECT_EQ(view->GetImageHeight(0), adjust ? 20 : 10);
    EXPECT_EQ(mio->GetParams(0)->DPIY, adjust ? 100 : 50);
    EXPECT_EQ(mio->GetParams(0)->Height, adjust ? 20 : 10);
  }
  EXPECT_EQ(page.GetHeight(), 10);  // the scanner's bitmap stays as it came
}

}  // namespace
