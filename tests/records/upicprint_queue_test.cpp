// The single card picture printed to a 1,200 dpi queue of a print
// scheduler the test starts itself, under real input (打印 → the print
// dialog's print button): the job reaches the queue whole, the card goes
// onto the page as one image of its own pixels where the layout puts it,
// and no page image at the printer's resolution is ever made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "designer/cardprogram.h"
#include "imaging/view/printdlg.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/toolbars.h"
#include "platform/graphics/inktarget.h"
#include "platform/report/pdftest_support.h"
#include "platform/report/printers.h"
#include "records/cardpictures.h"
#include "records/upicprint.h"
#include "support/control_input.h"
#include "support/privatecups.h"

using cardtest::CardProgram;
using cwtest::Settle;

namespace {

// A card of `w` x `h` pixels: dark on the left half, light on the right
// (black and white for a 1-bit card).
void WriteCard(int w, int h, bool oneBit) {
  TBitmap card;
  if (oneBit) card.SetPixelFormat(pf1bit);
  card.SetSize(w, h);
  card.GetCanvas()->Brush->Color = oneBit ? clBlack : TColor(0x804020);
  card.GetCanvas()->FillRect(Rect(0, 0, w / 2, h));
  card.GetCanvas()->Brush->Color = oneBit ? clWhite : TColor(0xF0E0C0);
  card.GetCanvas()->FillRect(Rect(w / 2, 0, w, h));
  card.SaveToFile(SingleCardPicturePath());
}

class PrintPicToQueue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cups_ = new cwtest::PrivateCups; }
  static void TearDownTestSuite() {
    delete cups_;
    cups_ = nullptr;
  }
  void SetUp() override {
    if (!cups_->Started()) GTEST_SKIP() << "no private print scheduler: " << cups_->Why();
    if (fine_.empty()) fine_ = cups_->AddFineQueue();
    cups_->Use();
    unsetenv("CW_PRINTER_PDF");
    Printer()->RefreshPrinters();
    Printer()->ChoosePrinter(fine_);
    Printer()->OnJobSent = [this](const std::string& queue, int job) {
      sentQueue = queue;
      sentJob = job;
    };
  }
  void TearDown() override {
    Printer()->OnJobSent = nullptr;
    Printer()->ChoosePrinter("");
    cups_->Leave();
    Printer()->RefreshPrinters();
    std::filesystem::remove(SingleCardPicturePath());
  }

  // 打印 from the window's file menu, then the dialog's print button, as
  // the dialog opens.
  void PrintFromTheWindow(TFormPrintPic* form) {
    bool shown = false;
    program.dialogs.AnswerModal(mrOk, [&](TCustomForm* dialog) {
      auto* print = dynamic_cast<Tfieprnform2*>(dialog);
      ASSERT_NE(print, nullptr);
      shown = true;
      Settle();
      WindowClick(print->Button1, {10, 10});
      Settle();
    });
    WindowClick(form->TBFile, {form->TBFile->GetWidth() / 2, form->TBFile->GetHeight() / 2});
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions())
      if (action->text().toStdString() == "打印P&rint") {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        break;
      }
    Settle();
    ASSERT_TRUE(shown);
  }

  CardProgram program;
  std::string sentQueue;
  int sentJob = 0;
  static inline cwtest::PrivateCups* cups_ = nullptr;
  static inline std::string fine_;
};

TEST_F(PrintPicToQueue, TheCardReachesAFineQueueAsOneImageOfItsOwnPixels) {
  ASSERT_EQ(fine_, "cwfine");
  const struct {
    int W, H;
    bool OneBit;
  } cards[] = {{160, 100, false}, {120, 90, true}};
  for (const auto& card : cards) {
    SCOPED_TRACE(card.OneBit ? "1-bit card" : "24-bit card");
    WriteCard(card.W, card.H, card.OneBit);
    auto* form = FormPrintPic = MakeForm<TFormPrintPic>(Application);
    program.Keep(form);
    form->Show();
    Settle();
    ASSERT_EQ(Printer()->Resolution(), 1200);
    TInkTarget::ResetAreasMade();
    sentJob = 0;
    PrintFromTheWindow(form);
    form->Close();
    Settle();
    // Nothing was drawn through a page image, at any resolution.
    EXPECT_EQ(TInkTarget::AreasMade(), 0);
    ASSERT_EQ(sentQueue, fine_);
    ASSERT_GT(sentJob, 0);
    // The job is the card's pixels, not a page of 1,200 dpi pixels.
    EXPECT_LT(Printer()->LastJobBytes(), 200000);
    const std::string out = cups_->Output(sentJob);
    ASSERT_TRUE(std::filesystem::exists(out)) << out;
    const std::vector<pdftest::ListedImage> images = pdftest::ListImages(out);
    ASSERT_EQ(images.size(), 1u) << out;
    EXPECT_EQ(images[0].Width, card.W);
    EXPECT_EQ(images[0].Height, card.H);
    EXPECT_EQ(images[0].Bits, card.OneBit ? 1 : 8);

    // Fitted and centred between the dialog's 1-inch margins on A4: the
    // width limits.
    constexpr int kDpi = 30;
    const auto pages = pdftest::RenderPdf(out, kDpi);
    ASSERT_EQ(pages.size(), 1u);
    const QRect box = pdftest::FirstRectWhere(pages[0], [](const QImage& im, int x, int y) {
      return qGray(im.pixel(x, y)) < 200;
    });
    ASSERT_FALSE(box.isEmpty());
    const double wMm = 210 - 2 * 25.4, hMm = wMm * card.H / card.W;
    const double dot = 25.4 / kDpi;
    EXPECT_NEAR(pdftest::PixelsToMm(box.left(), kDpi), 25.4, 2 * dot);
    EXPECT_NEAR(pdftest::PixelsToMm(box.top(), kDpi), 25.4 + (297 - 2 * 25.4 - hMm) / 2, 2 * dot);
    // The dark half of the card, and the card's height.
    EXPECT_NEAR(pdftest::PixelsToMm(box.width(), kDpi), wMm / 2, 2 * dot);
    EXPECT_NEAR(pdftest::PixelsToMm(box.height(), kDpi), hMm, 2 * dot);
  }
}

}  // namespace
