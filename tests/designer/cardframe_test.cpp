// The printed card's band and cut frame: a card opened from a template
// prints as it always did (the frame around the band's column), a card
// given a new size by 底图 新建 prints each card in a band of its picture's
// height with the frame on the picture's edges, and keeps that when saved
// and opened again.
#include <algorithm>
#include <climits>
#include <set>
#include <tuple>

#include "anotherprocess.h"
#include "designer/layoutdraw.h"
#include "designer/screenmm.h"
#include "imaging/view/qrpix.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportprinter.h"

using cardtest::LayoutEditor;

namespace {

class CardFrame : public LayoutEditor {
 protected:
  // The first card's frame on the first page, in millimetres: the
  // distance of its left and right lines, and of its top and bottom ones.
  std::pair<double, double> FrameMm() {
    f->QuickRep1->Prepare();
    std::set<int> xs, ys;
    for (const TQRDrawing& d : f->QuickRep1->QRPrinter->GetPage(1)->Drawings()) {
      if (d.Kind != TQRDrawing::dkLine) continue;
      if (d.Box.Left == d.Box.Right) xs.insert(d.Box.Left);
      if (d.Box.Top == d.Box.Bottom) ys.insert(d.Box.Top);
    }
    if (xs.size() < 2 || ys.size() < 2) return {0, 0};
    const double mm = TQRPrinter::RecordDpi / 25.4;
    return {(*std::next(xs.begin()) - *xs.begin()) / mm, (*std::next(ys.begin()) - *ys.begin()) / mm};
  }
  void NewPicture(const char* width, const char* height) {
    program.dialogs.AnswerModal(mrOk, [width, height](TCustomForm*) {
      for (auto [edit, text] : {std::pair{newimageform->ImageWidth, width}, {newimageform->ImageHeight, height}}) {
        WidgetClick(edit, {5, 5});
        QTest::keyClick(edit->Widget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit->Widget(), text);
      }
    });
    Layout("新建");
    ASSERT_EQ(program.dialogs.Pending(), 0u);
  }
};

TEST_F(CardFrame, ANewPictureGivesTheCardItsBandAndFrame) {
  QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);  // the start-up read of the stock card
  // The stock card as it always printed: 2 columns of 92.5 mm on A4, the
  // band 233 pixels high, the picture 5 pixels in.
  const TQRPage& page = f->QuickRep1->Page;
  const double column = (page.PageWidth() - page.LeftMargin - page.RightMargin - page.ColumnSpace) / 2;
  const int stockBand = f->DetailBand1->GetHeight();
  const int spacing = stockBand - f->QRDrawor->GetHeight();
  auto [width, height] = FrameMm();
  EXPECT_NEAR(width, column, 0.1);
  EXPECT_NEAR(height, ScreenPixelsToMm(stockBand), 0.1);

  NewPicture("86", "54");
  ASSERT_EQ(f->QRDrawor->GetHeight(), Picture()->GetHeight());
  EXPECT_EQ(f->DetailBand1->GetHeight(), f->QRDrawor->GetHeight() + spacing);
  std::tie(width, height) = FrameMm();
  EXPECT_NEAR(width, 86, 0.1);
  EXPECT_NEAR(height, 54, 0.1);
  // The frame lies on the picture's edges: its top-left line meets the
  // picture's corner.
  const auto& drawings = f->QuickRep1->QRPrinter->GetPage(1)->Drawings();
  // The layout picture: the largest picture on the card.
  auto area = [](const TQRDrawing& d) { return d.Kind == TQRDrawing::dkPicture ? d.Box.Width() * d.Box.Height() : 0; };
  const auto picture = std::max_element(drawings.begin(), drawings.end(),
                                        [&](const TQRDrawing& a, const TQRDrawing& b) { return area(a) < area(b); });
  ASSERT_TRUE(picture != drawings.end() && area(*picture) > 0);
  int left = INT_MAX, top = INT_MAX;
  for (const TQRDrawing& d : drawings)
    if (d.Kind == TQRDrawing::dkLine) {
      left = std::min(left, d.Box.Left);
      top = std::min(top, d.Box.Top);
    }
  EXPECT_NEAR(picture->Box.Left, left, 2);
  EXPECT_NEAR(picture->Box.Top, top, 2);

  // Saved and read back by another process, then opened: the same frame.
  const std::string mine = program.Home().File("mine.pmt");
  program.dialogs.AnswerDialog([mine](TCommonDialog* dialog) {
    static_cast<TOpenDialog*>(dialog)->FileName = mine;
    return true;
  });
  program.dialogs.AnswerDialog([this](TCommonDialog* dialog) {
    static_cast<TOpenDialog*>(dialog)->FileName = program.Home().File("mine.jpg");
    return true;
  });
  f->NSaveAs->Click();
  const CardTemplate saved = cardtest::ReadTemplateInAnotherProcess(mine);
  EXPECT_EQ(saved.pageData[2], f->DetailBand1->GetHeight());
  EXPECT_EQ(saved.pageData[60], 2);
  f->OpenNoDialog = true;
  f->TemplatePath = mine;
  f->NOpen->Click();
  std::tie(width, height) = FrameMm();
  EXPECT_NEAR(width, 86, 0.1);
  EXPECT_NEAR(height, 54, 0.1);
}

}  // namespace
