// The seal's size: the template keeps the size the seal is shown at, its
// picture keeps its own pixels, and the card prints from them; a new seal
// from the seal designer comes onto the card at a size the card holds.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <tuple>

#include "anotherprocess.h"
#include "cardprogram.h"
#include "printedpage.h"
#include "designer/screenmm.h"
#include "designer/templatepaths.h"
#include "imaging/view/qrpix.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportprinter.h"
#include "platform/controls/qt_input.h"
#include "records/dbpicsu.h"
#include "records/wh.h"
#include "support/control_input.h"
#include "support/testenv.h"

using cardtest::CardProgram;
using cwtest::TypeOver;

namespace {

namespace fs = std::filesystem;

TEST(SealPlace, ANewSealFitsTheCard) {
  const TRect card = Bounds(5, 5, 325, 204);  // 86 x 54 mm
  struct Case {
    TRect seal, placed;
  } cases[] = {
      {Bounds(5, 5, 160, 160), Bounds(5, 5, 102, 102)},      // half the card's height
      {Bounds(40, 30, 80, 80), Bounds(40, 30, 80, 80)},      // small enough: as it is
      {Bounds(300, 180, 80, 80), Bounds(250, 129, 80, 80)},  // pushed back onto the card
      {Bounds(0, 0, 204, 102), Bounds(5, 5, 102, 51)},       // proportions kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seal.Left << "," << c.seal.Top << " " << c.seal.Width());
    EXPECT_EQ(SealPlaceOnCard(c.seal, card), c.placed);
  }
}

class SealSize : public ::testing::Test {
 protected:
  void SetUp() override {
    f = program.MakeMainForm();
    f->OnShow = nullptr;
    f->OnActivate = nullptr;
    f->Show();
    QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);  // the start-up read of the stock card
    // The stock card saved as the user's own, beside its own copy of the seal.
    fs::create_directories(fs::path(mine).parent_path());
    program.dialogs.AnswerDialog([this](TCommonDialog* dialog) {
      static_cast<TOpenDialog*>(dialog)->FileName = mine;
      return true;
    });
    f->NSaveAs->Click();
    program.dialogs.Records.clear();
  }
  void Reopen() {
    f->OpenNoDialog = true;
    f->TemplatePath = mine;
    f->NOpen->Click();
  }
  std::string SealFile() { return MapTemplatePath(LoadCardTemplate(mine).sealPath, program.Data("")); }
  // The seal (or another picture item) framed by a click, then W and H
  // typed and Enter.
  void Resize(int width, int height) { Resize(f->ImageZhang, width, height); }
  void Resize(TImage* seal, int width, int height) {
    WidgetClick(seal, {seal->GetWidth() / 2, seal->GetHeight() / 2});
    ASSERT_TRUE(f->Shape1->GetVisible());
    TypeOver(f->EditW, std::to_string(width));
    TypeOver(f->EditH, std::to_string(height));
    QTest::keyClick(f->EditH->Widget(), Qt::Key_Return);
  }
  size_t FilesBesideTemplate() const {
    return size_t(std::distance(fs::directory_iterator(fs::path(mine).parent_path()), {}));
  }

  CardProgram program;
  TMainForm* f = nullptr;
  const std::string mine = program.Home().File("mine/card.pmt");
};

// W 90 and H 90 typed for the framed seal, Ctrl+S: the template keeps the
// shown size, the seal's file is left as it was (no new file is written),
// and the card opened again shows and prints the seal at 90 x 90 from the
// picture's own pixels. A save of the unresized seal writes nothing more.
TEST_F(SealSize, AResizedSealIsSavedAtItsShownSize) {
  const std::string stockSeal = SealFile();
  const std::string stockBytes = cwtest::FileContents(stockSeal);
  const QSize own = QImage(QString::fromStdString(stockSeal)).size();
  TImage* seal = f->ImageZhang;
  ASSERT_NE(seal->GetWidth(), 90);
  Resize(90, 90);
  ASSERT_EQ(seal->GetWidth(), 90);
  ASSERT_EQ(seal->GetHeight(), 90);
  EXPECT_TRUE(f->DesignModified());

  const size_t files = FilesBesideTemplate();
  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
  const CardTemplate saved = cardtest::ReadTemplateInAnotherProcess(mine);
  EXPECT_EQ(saved.pageData[kSealWidthSlot], 90);
  EXPECT_EQ(saved.pageData[kSealHeightSlot], 90);
  EXPECT_EQ(SealFile(), stockSeal);
  EXPECT_TRUE(cwtest::FileContents(stockSeal) == stockBytes);
  EXPECT_EQ(FilesBesideTemplate(), files);
  EXPECT_FALSE(f->DesignModified());

  Reopen();
  EXPECT_EQ(seal->GetWidth(), 90);
  EXPECT_EQ(seal->GetHeight(), 90);
  EXPECT_EQ(f->QRImageZhang->GetWidth(), 90);
  EXPECT_EQ(f->QRImageZhang->Picture->GetWidth(), own.width());
  EXPECT_FALSE(f->DesignModified());

  // Saved again unresized, nothing is written beside it.
  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(SealFile(), stockSeal);
  EXPECT_EQ(FilesBesideTemplate(), files);
  EXPECT_TRUE(program.dialogs.Records.empty() ||
              std::none_of(program.dialogs.Records.begin(), program.dialogs.Records.end(),
                           [](const TDialogRecord& r) { return r.Kind == TDialogRecord::Message; }));
}

// Shrunk to 30 x 30, saved, opened again and enlarged to 120 x 120: the
// seal still holds every pixel of its file, and the card prints it from
// that picture (not from the 30 or 120 pixels on the screen).
TEST_F(SealSize, AShrunkSealKeepsItsPicture) {
  const QImage file = QImage(QString::fromStdString(SealFile())).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(file.isNull());
  ASSERT_GT(file.width(), 30);
  Resize(30, 30);
  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
  Reopen();
  ASSERT_EQ(f->ImageZhang->GetWidth(), 30);
  Resize(120, 120);
  ASSERT_EQ(f->ImageZhang->GetWidth(), 120);

  TBitmap shown;
  shown.Assign(f->ImageZhang->GetPicture()->GetGraphic());
  EXPECT_TRUE(shown.Image().convertToFormat(QImage::Format_RGB32) == file);

  f->PlacePrintTwins();  // as every print and preview does first
  f->QuickRep1->Prepare();
  const double mm = TQRPrinter::RecordDpi / 25.4;
  // The printed picture at 120 pixels' width: the file's pixels (those a
  // transparent seal keeps), not a copy of what the screen shows.
  auto fromFile = [&file](const QImage& printed) {
    if (printed.size() != file.size()) return false;
    for (int y = 0; y < file.height(); ++y)
      for (int x = 0; x < file.width(); ++x)
        if (qAlpha(printed.pixel(x, y)) != 0 && (printed.pixel(x, y) & 0xFFFFFF) != (file.pixel(x, y) & 0xFFFFFF))
          return false;
    return true;
  };
  bool printed = false;
  for (const TQRDrawing& d : f->QuickRep1->QRPrinter->GetPage(1)->Drawings())
    if (d.Kind == TQRDrawing::dkPicture && std::abs(d.Box.Width() / mm - ScreenPixelsToMm(120)) < 0.2)
      printed = printed || fromFile(d.Picture->Pixels().convertToFormat(QImage::Format_ARGB32));
  EXPECT_TRUE(printed) << "no seal printed from its picture at 120 pixels' width";
}

// The mean difference per colour channel between `shown` and the part of
// `page` at `at`, leaving out a band of `edge` pixels around (where the
// screen draws the selection frame).
double MeanDifference(const QImage& shown, const QImage& page, QPoint at, int edge) {
  long long sum = 0;
  for (int y = edge; y < shown.height() - edge; ++y)
    for (int x = edge; x < shown.width() - edge; ++x) {
      const QRgb a = shown.pixel(x, y), b = page.pixel(at.x() + x, at.y() + y);
      sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
  return double(sum) / (3.0 * (shown.width() - 2 * edge) * (shown.height() - 2 * edge));
}

// A picture item, its print twin and its 实际大小 box in 版面设置.
struct OwnSizeItem {
  const char* name;
  TImage* item;
  TControl* twin;
  TCheckBox* natural;
  std::vector<bool> ways;  // unticked (scaled into the box), ticked
};

// A logo of 200 x 120 with four coloured quarters, so that a part cut at
// its box and the whole shrunk into it differ everywhere.
void PutQuarteredLogo(TMainForm* f) {
  TBitmap logo;
  logo.SetPixelFormat(pf24bit);
  logo.SetSize(200, 120);
  const TColor colours[] = {clRed, clBlue, clGreen, clBlack};
  for (int q = 0; q < 4; ++q) {
    logo.GetCanvas()->Brush->Color = colours[q];
    logo.GetCanvas()->FillRect(Bounds(q % 2 * 100, q / 2 * 60, 100, 60));
  }
  f->SignPic->GetPicture()->Assign(&logo);
  f->SignPic->SetTransparent(false);
  f->LogoToPrint();  // as a logo loaded from its file
}

// The seal and the logo in a box smaller than their picture, without
// 实际大小 ticked in 版面设置 and with it: the printed page, rendered at
// the screen's resolution, holds what the screen shows in the item's box
// (the whole picture scaled into the box, or its box grown to the
// picture's own size, so nothing is cut) within a few pixels of where the
// box is.
TEST_F(SealSize, TheSealAndTheLogoPrintAsTheyShow) {
  FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
  FormWH = program.MakeKeptForm<TFormWH>();
  Reopen();
  PutQuarteredLogo(f);
  // A logo scaled into its box is drawn filling it on the screen and
  // keeping its proportions in print; only its own size is compared.
  const OwnSizeItem items[] = {{"seal", f->ImageZhang, f->QRImageZhang, FormWH->CheckZhang, {false, true}},
                               {"logo", f->SignPic, f->QRSignPic, FormWH->CheckBox3, {true}}};
  const int dpi = int(std::lround(ScreenPixelsPerMm() * 25.4));
  for (const OwnSizeItem& it : items) {
    const TGraphic* picture = it.item->GetPicture()->GetGraphic();
    ASSERT_TRUE(picture);
    const QSize own(picture->GetWidth(), picture->GetHeight());
    ASSERT_GT(own.width(), 90);
    ASSERT_TRUE(it.item->GetVisible());
    Resize(it.item, 60, 60);
    ASSERT_EQ(it.item->GetWidth(), 60);
    for (const bool natural : it.ways) {
      SCOPED_TRACE(std::string(it.name) + (natural ? ": 实际大小" : ": scaled into the box"));
      program.dialogs.Records.clear();
      f->NSetWH->Click();
      ASSERT_TRUE(FormWH->GetVisible());
      if (it.natural->GetChecked() != natural) WidgetClick(it.natural, {5, 5});
      ASSERT_EQ(it.natural->GetChecked(), natural);
      QTest::mouseClick(FormWH->Button1->Widget(), Qt::LeftButton);
      cwtest::Settle();
      ASSERT_FALSE(FormWH->GetVisible());
      ASSERT_EQ(it.item->GetStretch(), !natural);
      const QSize boxSize = natural ? own : QSize(60, 60);
      ASSERT_EQ(it.item->GetWidth(), boxSize.width());
      ASSERT_EQ(it.item->GetHeight(), boxSize.height());
      const TRect card = f->Drawor->GetBoundsRect(), placed = it.item->GetBoundsRect();
      EXPECT_TRUE(placed.Left >= card.Left && placed.Top >= card.Top && placed.Right <= card.Right &&
                  placed.Bottom <= card.Bottom)
          << "not wholly on the card";
      EXPECT_EQ(program.Messages(), std::vector<std::string>{}) << "a picture the card holds is shown whole unsaid";

      f->Repaint();
      const TRect box = it.item->GetBoundsRect();
      const QImage shown = f->Panel2->Widget()
                               ->grab(QRect(box.Left, box.Top, box.Width(), box.Height()))
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(shown.size(), boxSize);

      const QImage page = cardtest::PrintedFirstPage(program, f, dpi).convertToFormat(QImage::Format_RGB32);
      ASSERT_FALSE(page.isNull());

      // Where the box lies on the first card, give or take the card's move
      // within its column.
      const TQRPage& paper = f->QuickRep1->Page;
      auto dots = [dpi](double mm) { return int(std::lround(mm * dpi / 25.4)); };
      const QPoint expected(dots(paper.LeftMargin + ScreenPixelsToMm(it.twin->GetLeft())),
                            dots(paper.TopMargin + ScreenPixelsToMm(it.twin->GetTop())));
      double best = std::numeric_limits<double>::max();
      for (int dy = -12; dy <= 12; ++dy)
        for (int dx = -12; dx <= 12; ++dx) {
          const QPoint at = expected + QPoint(dx, dy);
          if (at.x() < 0 || at.y() < 0 || at.x() + shown.width() > page.width() ||
              at.y() + shown.height() > page.height())
            continue;
          best = std::min(best, MeanDifference(shown, page, at, 3));
        }
      // The screen's smoothing and the page's differ by up to about 16; the
      // whole picture squeezed into a box the screen shows it cut in, by
      // over 50.
      EXPECT_LT(best, 25) << "the printed picture is not what the screen shows";
    }
  }
}

// 实际大小 for a seal or a logo larger than the card: it keeps its own
// size, from the card's corner, and the user is told what will be cut.
TEST_F(SealSize, APictureLargerThanTheCardAtItsOwnSizeIsNamed) {
  FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
  FormWH = program.MakeKeptForm<TFormWH>();
  const TRect card = f->Drawor->GetBoundsRect();
  TBitmap big;
  big.SetPixelFormat(pf24bit);
  big.SetSize(card.Width() + 40, card.Height() + 20);
  big.GetCanvas()->Brush->Color = clRed;
  big.GetCanvas()->FillRect(Rect(0, 0, big.GetWidth(), big.GetHeight()));
  const std::tuple<std::string, TImage*, TCheckBox*> items[] = {{"印章", f->ImageZhang, FormWH->CheckZhang},
                                                                {"标志图", f->SignPic, FormWH->CheckBox3}};
  for (const auto& [name, item, natural] : items) {
    SCOPED_TRACE(name);
    program.dialogs.Records.clear();
    item->GetPicture()->Assign(&big);
    f->NSetWH->Click();
    ASSERT_TRUE(FormWH->GetVisible());
    for (const auto& [otherName, other, box] : items)
      if (box->GetChecked() != (box == natural)) WidgetClick(box, {5, 5});  // only this one at its own size
    QTest::mouseClick(FormWH->Button1->Widget(), Qt::LeftButton);
    cwtest::Settle();
    EXPECT_EQ(item->GetBoundsRect(), Bounds(card.Left, card.Top, big.GetWidth(), big.GetHeight()));
    const std::vector<std::string> told = program.Messages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].find(name + "的实际大小（" + std::to_string(big.GetWidth()) + "×" +
                           std::to_string(big.GetHeight())),
              0u)
        << told[0];
    EXPECT_NE(told[0].find("超出卡片的部分将被裁去"), std::string::npos) << told[0];
  }
}

}  // namespace
