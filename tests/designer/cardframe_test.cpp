// The printed card's band and cut frame: a card opened from a template
// prints its frame on the card picture's edges, where it is cut (only a
// template naming the band's column puts it there), a card given a new size
// by 底图 新建 prints each card in a band of its picture's height with the
// frame on the picture's edges, and keeps that when saved and opened again,
// with the frame turned off and on, and in a later run of the program.
#include <QProcess>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <tuple>

#include "anotherprocess.h"
#include "designer/layoutdraw.h"
#include "designer/screenmm.h"
#include "imaging/view/qrpix.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportprinter.h"
#include "records/dbpicsu.h"
#include "records/wh.h"
#include "support/control_input.h"
#include "support/testenv.h"

using cardtest::LayoutEditor;

namespace {

const double kDotsPerMm = TQRPrinter::RecordDpi / 25.4;

// The first card's frame on the first page, in millimetres: the distance
// of its left and right lines, and of its top and bottom ones.
std::pair<double, double> FrameMm(TMainForm* f) {
  f->QuickRep1->Prepare();
  std::set<int> xs, ys;
  for (const TQRDrawing& d : f->QuickRep1->QRPrinter->GetPage(1)->Drawings()) {
    if (d.Kind != TQRDrawing::dkLine) continue;
    if (d.Box.Left == d.Box.Right) xs.insert(d.Box.Left);
    if (d.Box.Top == d.Box.Bottom) ys.insert(d.Box.Top);
  }
  if (xs.size() < 2 || ys.size() < 2) return {0, 0};
  return {(*std::next(xs.begin()) - *xs.begin()) / kDotsPerMm, (*std::next(ys.begin()) - *ys.begin()) / kDotsPerMm};
}

// The distance in millimetres from the first row of cards on the first
// page to the next: the tops of the layout pictures (the largest ones).
double CardSpacingMm(TMainForm* f) {
  f->QuickRep1->Prepare();
  const auto& drawings = f->QuickRep1->QRPrinter->GetPage(1)->Drawings();
  auto area = [](const TQRDrawing& d) { return d.Kind == TQRDrawing::dkPicture ? d.Box.Width() * d.Box.Height() : 0; };
  int largest = 0;
  for (const TQRDrawing& d : drawings) largest = std::max(largest, area(d));
  std::set<int> tops;
  for (const TQRDrawing& d : drawings)
    if (largest > 0 && area(d) == largest) tops.insert(d.Box.Top);
  return tops.size() < 2 ? 0 : (*std::next(tops.begin()) - *tops.begin()) / kDotsPerMm;
}

// What a fresh start of the program on a template prints, as text:
// the card spacing, the frame's width and height.
std::string PrintedCard(TMainForm* f) {
  const auto [width, height] = FrameMm(f);
  return Format("%.2f %.2f %.2f", CardSpacingMm(f), width, height);
}

class CardFrame : public LayoutEditor {
 protected:
  std::pair<double, double> FrameMm() { return ::FrameMm(f); }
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
  // 另存为 with the template `mine` and its layout picture beside it.
  void SaveAs() {
    for (const std::string& name : {mine, program.Home().File("mine.jpg")})
      program.dialogs.AnswerDialog([name](TCommonDialog* dialog) {
        static_cast<TOpenDialog*>(dialog)->FileName = name;
        return true;
      });
    f->NSaveAs->Click();
    ASSERT_EQ(program.dialogs.Pending(), 0u);
  }
  // 打开模板 (Ctrl+O) choosing `path`.
  void Open(const std::string& path) {
    program.dialogs.AnswerDialog([path](TCommonDialog* dialog) {
      static_cast<TOpenDialog*>(dialog)->FileName = path;
      return true;
    });
    QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(program.dialogs.Pending(), 0u);
  }
  // 设置 版面设置, 显示纸张边框 clicked to `shown`, 确 定.
  void ShowFrame(bool shown) {
    if (!FormWH) FormWH = program.MakeKeptForm<TFormWH>();
    Choose(f->NSetWH->GetParent()->GetCaption(), f->NSetWH->GetCaption());
    ASSERT_TRUE(FormWH->GetVisible());
    if (FormWH->CheckPageE->GetChecked() != shown) WidgetClick(FormWH->CheckPageE, {5, 5});
    ASSERT_EQ(FormWH->CheckPageE->GetChecked(), shown);
    QTest::mouseClick(FormWH->Button1->Widget(), Qt::LeftButton);
    for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
    ASSERT_FALSE(FormWH->GetVisible());
  }

  const std::string mine = program.Home().File("mine.pmt");
};

// The frame's top-left corner on the first page meets the layout
// picture's (the largest picture on the card), within `dots`.
void ExpectFrameOnPicture(TMainForm* f, int dots = 2) {
  const auto& drawings = f->QuickRep1->QRPrinter->GetPage(1)->Drawings();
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
  EXPECT_NEAR(picture->Box.Left, left, dots);
  EXPECT_NEAR(picture->Box.Top, top, dots);
}

TEST_F(CardFrame, ANewPictureGivesTheCardItsBandAndFrame) {
  QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);  // the start-up read of the stock card
  // The stock card (1 in the place slot, as every older template) is cut
  // along its picture's edges, not around its band's column.
  const int spacing = f->DetailBand1->GetHeight() - f->QRDrawor->GetHeight();
  auto [width, height] = FrameMm();
  EXPECT_NEAR(width, ScreenPixelsToMm(f->QRDrawor->GetWidth()), 0.1);
  EXPECT_NEAR(height, ScreenPixelsToMm(f->QRDrawor->GetHeight()), 0.1);
  ExpectFrameOnPicture(f);

  NewPicture("86", "54");
  ASSERT_EQ(f->QRDrawor->GetHeight(), Picture()->GetHeight());
  EXPECT_EQ(f->DetailBand1->GetHeight(), f->QRDrawor->GetHeight() + spacing);
  std::tie(width, height) = FrameMm();
  EXPECT_NEAR(width, 86, 0.1);
  EXPECT_NEAR(height, 54, 0.1);
  ExpectFrameOnPicture(f);

  // Saved and read back by another process, then opened: the same frame.
  SaveAs();
  const CardTemplate saved = cardtest::ReadTemplateInAnotherProcess(mine);
  EXPECT_EQ(saved.pageData[2], f->DetailBand1->GetHeight());
  EXPECT_EQ(saved.pageData[60], 1);
  EXPECT_EQ(saved.pageData[kFramePlaceSlot], kFrameOnPicture);
  Open(mine);
  std::tie(width, height) = FrameMm();
  EXPECT_NEAR(width, 86, 0.1);
  EXPECT_NEAR(height, 54, 0.1);
}

// 显示纸张边框 turned off in 版面设置, saved, opened again and turned on:
// the frame comes back on the picture's edges, not around the band.
TEST_F(CardFrame, AFrameTurnedOffAndOnAgainStaysOnThePicture) {
  QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
  NewPicture("86", "54");
  ShowFrame(false);
  EXPECT_EQ(FrameMm(), (std::pair<double, double>{0, 0}));
  SaveAs();
  const CardTemplate saved = cardtest::ReadTemplateInAnotherProcess(mine);
  EXPECT_EQ(saved.pageData[60], 0);
  EXPECT_EQ(saved.pageData[kFramePlaceSlot], kFrameOnPicture);

  Open(program.Data("Mode/未命名.pmt"));
  Open(mine);
  EXPECT_EQ(FrameMm(), (std::pair<double, double>{0, 0}));
  ShowFrame(true);
  const auto [width, height] = FrameMm();
  EXPECT_NEAR(width, 86, 0.1);
  EXPECT_NEAR(height, 54, 0.1);
}

// Whatever a template holds in its frame slots, it opens with the frame
// drawn or not and in its place, and is written back with 60 at 0 or 1
// (what every reader takes for a flag) and the place in its own slot:
// only 3 there puts the frame around the band's column; 1 (what every
// older writer put there) and 2 put it on the picture's edges. 60 = 2 is
// what templates kept the picture's frame as for a while.
TEST_F(CardFrame, TheFrameSlotsReadAndWriteBack) {
  QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
  NewPicture("86", "54");
  SaveAs();
  const CardTemplate made = LoadCardTemplate(mine);
  struct Case {
    int drawn, place;         // as stored: 60 and the place slot
    bool shown, onPicture;    // the card opened
    int drawnOut, placeOut;   // as written again
  } cases[] = {
      {0, 1, false, true, 0, kFrameOnPicture},  {1, 1, true, true, 1, kFrameOnPicture},
      {0, 2, false, true, 0, kFrameOnPicture},  {1, 2, true, true, 1, kFrameOnPicture},
      {2, 1, true, true, 1, kFrameOnPicture},   {7, 1, true, true, 1, kFrameOnPicture},
      {1, 9, true, true, 1, kFrameOnPicture},   {0, 3, false, false, 0, kFrameAroundBand},
      {1, 3, true, false, 1, kFrameAroundBand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.drawn << " " << c.place);
    CardTemplate stored = made;
    stored.pageData[60] = c.drawn;
    stored.pageData[kFramePlaceSlot] = c.place;
    SaveCardTemplate(mine, stored);
    Open(mine);
    EXPECT_EQ(f->DetailBand1->Frame.DrawBottom, c.shown);
    EXPECT_EQ(f->DetailBand1->FrameAround != nullptr, c.onPicture);
    const double width = FrameMm().first;
    if (c.shown && c.onPicture) {
      EXPECT_NEAR(width, 86, 0.1);
    } else if (c.shown) {
      EXPECT_GT(width, 90);  // the band's column
    }
    const CardTemplate written = f->GatherTemplate();
    EXPECT_EQ(written.pageData[60], c.drawnOut);
    EXPECT_EQ(written.pageData[kFramePlaceSlot], c.placeOut);
  }
}

// The program started afresh (another process) on a card saved by the run
// that made it prints it as that run did: the cards as far apart (the band
// prints down to its bottom label, which the template's band height moves)
// and the same frame.
TEST_F(CardFrame, AFreshStartPrintsTheCardAsTheRunThatMadeIt) {
  FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
  QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
  NewPicture("86", "54");
  // The stock card's bottom line of text would sit below the new card.
  f->TitleLabels[1]->SetTop(100);
  f->QRTitleLabels[1]->SetTop(100);
  SaveAs();
  const std::string made = PrintedCard(f);
  // The card and the spacing the new picture kept.
  EXPECT_NEAR(CardSpacingMm(f), ScreenPixelsToMm(f->DetailBand1->GetHeight()), 0.05);

  const std::string out = program.Home().File("printed.txt");
  setenv("CW_FRESH_START_TEMPLATE", mine.c_str(), 1);
  setenv("CW_FRESH_START_OUT", out.c_str(), 1);
  QProcess fresh;
  fresh.setStandardOutputFile(QProcess::nullDevice());
  fresh.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=CardFreshStart.PrintsTheTemplate"});
  const bool finished = fresh.waitForFinished(-1);
  unsetenv("CW_FRESH_START_TEMPLATE");
  unsetenv("CW_FRESH_START_OUT");
  ASSERT_TRUE(finished);
  ASSERT_EQ(fresh.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(fresh.exitCode(), 0);
  EXPECT_EQ(cwtest::FileContents(out), made);
}

// The other process of the test above: a fresh start on the template,
// writing what it prints. Skipped when run on its own.
TEST(CardFreshStart, PrintsTheTemplate) {
  const char* const path = getenv("CW_FRESH_START_TEMPLATE");
  const char* const out = getenv("CW_FRESH_START_OUT");
  if (!path || !out) GTEST_SKIP() << "run by CardFrame.AFreshStartPrintsTheCardAsTheRunThatMadeIt";
  cardtest::CardProgram program;
  TMainForm* f = program.MakeMainForm({path});
  FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
  f->OnActivate = nullptr;
  f->Show();
  cwtest::Settle();
  std::ofstream(out, std::ios::binary) << PrintedCard(f);
}

}  // namespace
