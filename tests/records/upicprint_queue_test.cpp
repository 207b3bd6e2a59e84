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
#include <functional>
#include <string>
#include <vector>

#include "designer/cardprogram.h"
#include "imaging/core/ieview.h"
#include "imaging/view/pixview.h"
#include "imaging/view/printdlg.h"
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

class PrintPicToQueue : public cwtest::WithPrivateCups<::testing::Test> {
 protected:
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

  // 打印 from the window's file menu, then in the print dialog `layout`
  // acts on it (settings chosen by the user) before its print button.
  void PrintFromTheWindow(TFormPrintPic* form, const std::function<void(Tfieprnform2*)>& layout) {
    bool shown = false;
    program.dialogs.AnswerModal(mrOk, [&](TCustomForm* dialog) {
      auto* print = dynamic_cast<Tfieprnform2*>(dialog);
      ASSERT_NE(print, nullptr);
      shown = true;
      Settle();
      layout(print);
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
  static inline std::string fine_;
};

TEST_F(PrintPicToQueue, TheCardReachesAFineQueueAsOneImageOfItsOwnPixels) {
  ASSERT_EQ(fine_, "cwfine");
  // A4 with the dialog's 1-inch margins, in millimetres.
  constexpr double kMargin = 25.4, kAreaW = 210 - 2 * kMargin, kAreaH = 297 - 2 * kMargin;
  enum TSizeMode { Normal, Fit, Stretch, Specified };
  const struct {
    int W, H;
    bool OneBit;
    TSizeMode Size;
    int Position;  // the dialog's position button, 1 (top left) to 9
  } cases[] = {
      {160, 100, false, Fit, 5},       {120, 90, true, Fit, 5},  {160, 100, false, Normal, 1},
      {160, 100, false, Stretch, 5}, {160, 100, false, Specified, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.OneBit ? "1-bit" : "24-bit") << " card, size mode " << int(c.Size));
    WriteCard(c.W, c.H, c.OneBit);
    auto* form = FormPrintPic = MakeForm<TFormPrintPic>(Application);
    program.Keep(form);
    form->Show();
    Settle();
    ASSERT_EQ(Printer()->Resolution(), 1200);
    // The card's own resolution; one it does not name is the screen's.
    const int pictureDpi = form->PixView1->GetDPIX() > 0 ? form->PixView1->GetDPIX()
                           : gSystemDPIX > 0             ? gSystemDPIX
                                                         : 96;
    TInkTarget::ResetAreasMade();
    sentJob = 0;
    PrintFromTheWindow(form, [&](Tfieprnform2* dialog) {
      cwtest::ChooseByKeys(dialog->ComboBox1, int(c.Size));
      WindowClick(dialog->Positions[size_t(c.Position)], {5, 5});
      Settle();
    });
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
    EXPECT_EQ(images[0].Width, c.W);
    EXPECT_EQ(images[0].Height, c.H);
    EXPECT_EQ(images[0].Bits, c.OneBit ? 1 : 8);

    // Where the layout puts it, within two dots of the page read back.
    double w = 0, h = 0;
    switch (c.Size) {
      case Normal: w = c.W * 25.4 / pictureDpi, h = c.H * 25.4 / pictureDpi; break;
      case Fit: w = kAreaW, h = kAreaW * c.H / c.W; break;
      case Stretch: w = kAreaW, h = kAreaH; break;
      case Specified: w = 6 * 25.4, h = 4 * 25.4; break;  // the dialog's 6 x 4 inches
    }
    const int column = (c.Position - 1) % 3, row = (c.Position - 1) / 3;
    const double x = kMargin + (kAreaW - w) * column / 2, y = kMargin + (kAreaH - h) * row / 2;
    constexpr int kDpi = 30;
    const auto pages = pdftest::RenderPdf(out, kDpi);
    ASSERT_EQ(pages.size(), 1u);
    const QRect box = pdftest::FirstRectWhere(pages[0], [](const QImage& im, int px, int py) {
      return qGray(im.pixel(px, py)) < 200;
    });
    ASSERT_FALSE(box.isEmpty());
    const double dot = 25.4 / kDpi;
    EXPECT_NEAR(pdftest::PixelsToMm(box.left(), kDpi), x, 2 * dot);
    EXPECT_NEAR(pdftest::PixelsToMm(box.top(), kDpi), y, 2 * dot);
    // The dark half of the card, and the card's height.
    EXPECT_NEAR(pdftest::PixelsToMm(box.width(), kDpi), w / 2, 2 * dot);
    EXPECT_NEAR(pdftest::PixelsToMm(box.height(), kDpi), h, 2 * dot);
  }
}

}  // namespace
