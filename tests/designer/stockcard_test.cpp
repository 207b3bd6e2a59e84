// The card a new user meets first: the stock template opened on the stock
// table reads as a card (every text in a box that holds it, none over
// another, captions naming the table's columns), and its photo, barcode,
// logo and seal are on the card and on paper.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <array>
#include <filesystem>
#include <vector>

#include "designer/cardprogram.h"
#include "designer/newimage.h"
#include "designer/printedpage.h"
#include "imaging/view/qrdbpix.h"
#include "imaging/view/qrpix.h"
#include "platform/dialogs/commdlg.h"
#include "platform/db/dbtables.h"
#include "platform/report/pdftest_support.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportprinter.h"
#include "platform/controls/qt_input.h"
#include "records/dbpicsu.h"
#include "records/wh.h"
#include "support/control_input.h"
#include "support/childwait.h"

using cardtest::CardProgram;
namespace fs = std::filesystem;

namespace {

class StockCard : public ::testing::Test {
 protected:
  void SetUp() override {
    // The start opens the stock template without a dialog, as `make run`
    // does.
    f = cardtest::StartOnStockCard(program);
    program.dialogs.Records.clear();
  }

  // Page 1 of 文件→打印, rendered at `dpi`.
  QImage PrintedPage(int dpi = kDpi) {
    const QImage page = cardtest::PrintedFirstPage(program, f, dpi);
    EXPECT_FALSE(page.isNull());
    return page;
  }
  // Where a print twin lies on the page of the first card.
  QRect OnPage(TControl* twin) const {
    const TQRPage& page = f->QuickRep1->Page;
    auto px = [](double mm) { return int(mm * kDpi / 25.4); };
    const double mm = 25.4 / 96;
    return QRect(px(page.LeftMargin + twin->GetLeft() * mm), px(page.TopMargin + twin->GetTop() * mm),
                 px(twin->GetWidth() * mm), px(twin->GetHeight() * mm));
  }

  static constexpr int kDpi = 100;
  CardProgram program;
  TMainForm* f = nullptr;
};

TEST_F(StockCard, TextsStandInBoxesThatHoldThemUnderTheTablesCaptions) {
  // The field captions name what the stock table's columns hold.
  const char* const captions[] = {"姓名", "性别", "部门", "职务", "身份证号", "地址", "编号", "电话"};
  for (int i = 0; i < int(std::size(captions)); ++i) EXPECT_EQ(f->CheckListBox1->GetItems()->Get(i), captions[i]);
  TTable* table = FormPicEdit->Table1;
  table->First();
  EXPECT_EQ(table->FieldByName("EEEE")->GetAsString().size(), 18u);  // an ID number under 身份证号
  EXPECT_NE(table->FieldByName("FFFF")->GetAsString().find("市"), std::string::npos);  // an address under 地址

  // Every shown text: a box that holds its text on one line, apart from
  // every other shown text.
  std::vector<std::pair<std::string, TRect>> shown;
  TBitmap measure;
  measure.SetSize(1, 1);
  for (int i = 0; i < kTextSlots; ++i)
    for (TControl* text : {static_cast<TControl*>(f->DBTexts[size_t(i)]), static_cast<TControl*>(f->TitleLabels[size_t(i)])}) {
      if (!text->GetVisible()) continue;
      const std::string words = text->GetText();
      measure.GetCanvas()->Font->Assign(text->GetFont());
      const TSize size = measure.GetCanvas()->TextExtent(words);
      EXPECT_LE(size.cx, text->GetWidth()) << words;
      EXPECT_LE(size.cy, text->GetHeight()) << words;
      shown.push_back({words, text->GetBoundsRect()});
    }
  EXPECT_GE(shown.size(), 12u);  // six rows of a title and its field
  for (size_t a = 0; a < shown.size(); ++a)
    for (size_t b = a + 1; b < shown.size(); ++b) {
      TRect overlap;
      EXPECT_FALSE(IntersectRect(overlap, shown[a].second, shown[b].second)) << shown[a].first << " / " << shown[b].first;
    }
}

// Each picture is on the card, and printed: switched off with its tool
// button, its place on paper changes.
TEST_F(StockCard, PhotoBarcodeLogoAndSealShowAndPrint) {
  struct Item {
    const char* name;
    TControl* design;
    TControl* twin;
    TToolButton* button;
  } items[] = {{"photo", f->PicOne, f->QRDBPicOne, f->BPhoto},
               {"barcode", f->BarcodeSet, f->QRDBBarCode, f->TBBarcode},
               {"logo", f->SignPic, f->QRSignPic, f->TBSignPic},
               {"seal", f->ImageZhang, f->QRImageZhang, f->TBZhang}};
  for (const Item& item : items) EXPECT_TRUE(item.design->GetVisible()) << item.name;
  const QImage with = PrintedPage();
  ASSERT_FALSE(with.isNull());
  std::vector<QRect> places;
  for (const Item& item : items) places.push_back(OnPage(item.twin));
  for (const Item& item : items) {
    WindowClick(item.button, {item.button->GetWidth() / 2, item.button->GetHeight() / 2});
    cwtest::Settle();
    EXPECT_FALSE(item.design->GetVisible()) << item.name;
  }
  const QImage without = PrintedPage();
  ASSERT_EQ(without.size(), with.size());
  for (size_t i = 0; i < std::size(items); ++i) {
    SCOPED_TRACE(items[i].name);
    const QRect place = places[i].intersected(with.rect());
    ASSERT_FALSE(place.isEmpty());
    int changed = 0;
    for (int y = place.top(); y <= place.bottom(); ++y)
      for (int x = place.left(); x <= place.right(); ++x) {
        const QColor a = with.pixelColor(x, y), b = without.pixelColor(x, y);
        if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60) ++changed;
      }
    EXPECT_GT(changed, place.width() * place.height() / 20);
  }
}

// Width and height in millimetres of every picture of a PDF file, from its
// pixels and resolution as pdfimages lists them.
std::vector<std::pair<double, double>> PicturesMm(const fs::path& pdf) {
  QProcess list;
  list.start("pdfimages", {"-list", QString::fromStdString(pdf.string())});
  cwtest::WaitForChild(list);
  std::vector<std::pair<double, double>> sizes;
  for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split('\n')) {
    const QStringList c = line.simplified().split(' ');
    if (c.size() < 14 || c[12].toDouble() <= 0 || c[13].toDouble() <= 0) continue;
    sizes.push_back({c[3].toDouble() / c[12].toDouble() * 25.4, c[4].toDouble() / c[13].toDouble() * 25.4});
  }
  return sizes;
}

// The longest run of dark pixels along any row of `box`.
int LongestDarkRow(const QImage& image, const QRect& box) {
  int longest = 0;
  const QRect inside = box.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    int run = 0;
    for (int x = inside.left(); x <= inside.right(); ++x) {
      run = qGray(image.pixel(x, y)) < 128 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

// The card on paper is the design surface at its printed size: the layout
// picture as many millimetres as the designer shows, each picture's box
// where the surface has it (within one dot at 300 dpi), an underlined
// title underlined in both, and no frame, outline or shadow on paper that
// the surface does not show.
TEST_F(StockCard, ThePrintIsTheDesignSurfaceAtItsPrintedSize) {
  constexpr int kPrintDpi = 300;
  // A shown title, underlined.
  int title = -1;
  for (int i = 0; i < kTextSlots && title < 0; ++i)
    if (f->TitleLabels[size_t(i)]->GetVisible() && !f->TitleLabels[size_t(i)]->GetCaption().empty()) title = i;
  ASSERT_GE(title, 0);
  for (TFont* font : {f->TitleLabels[size_t(title)]->GetFont(), f->QRTitleLabels[size_t(title)]->GetFont()})
    font->Style = TFontStyles(fsUnderline);
  f->Repaint();
  const QImage with = PrintedPage(kPrintDpi);
  ASSERT_FALSE(with.isNull());
  const fs::path pdf = program.Home().File("print.pdf");

  // The layout picture's size on paper, from its pixels and resolution.
  const double wantW = ScreenPixelsToMm(f->Drawor->GetWidth()), wantH = ScreenPixelsToMm(f->Drawor->GetHeight());
  bool layoutFound = false;
  for (const auto& [w, h] : PicturesMm(pdf))
    layoutFound = layoutFound || (std::abs(w - wantW) <= 0.5 && std::abs(h - wantH) <= 0.5);
  EXPECT_TRUE(layoutFound) << "no picture of " << wantW << " x " << wantH << " mm";

  // Each picture's box on paper where the surface has it: its place on the
  // layout picture and its size, within a dot (the placements are of the
  // last card printed).
  const double pagePx = TQRPrinter::RecordDpi / 25.4, mm = ScreenPixelsToMm(1);
  const int dot = TQRPrinter::RecordDpi / kPrintDpi;
  const TQRPicturePlacement card = f->QRDrawor->LastPlacement();
  EXPECT_NEAR(card.X1 + 1 - card.X0, f->Drawor->GetWidth() * mm * pagePx, dot);
  EXPECT_NEAR(card.Y1 + 1 - card.Y0, f->Drawor->GetHeight() * mm * pagePx, dot);
  const std::pair<TControl*, TQRPicturePrintable*> pictures[] = {
      {f->PicOne, f->QRDBPicOne}, {f->SignPic, f->QRSignPic}, {f->BarcodeSet, f->QRDBBarCode}};
  for (const auto& [design, twin] : pictures) {
    SCOPED_TRACE(design->Name);
    const TQRPicturePlacement& r = twin->LastPlacement();
    EXPECT_NEAR(r.X0 - card.X0, (design->GetLeft() - f->Drawor->GetLeft()) * mm * pagePx, dot);
    EXPECT_NEAR(r.Y0 - card.Y0, (design->GetTop() - f->Drawor->GetTop()) * mm * pagePx, dot);
    EXPECT_NEAR(r.X1 + 1 - r.X0, design->GetWidth() * mm * pagePx, dot);
    EXPECT_NEAR(r.Y1 + 1 - r.Y0, design->GetHeight() * mm * pagePx, dot);
  }
  const TQRPage& page = f->QuickRep1->Page;

  // The underline on the surface and on paper.
  TBitmap surface;
  surface.SetSize(f->Panel2->GetWidth(), f->Panel2->GetHeight());
  f->Panel2->PaintTo(surface.GetCanvas(), 0, 0);
  TLabel* shown = f->TitleLabels[size_t(title)];
  TBitmap measure;
  measure.GetCanvas()->Font->Assign(shown->GetFont());
  const int textWidth = measure.GetCanvas()->TextWidth(shown->GetCaption());
  ASSERT_GT(textWidth, 10);
  const QRect onSurface(shown->GetLeft(), shown->GetTop(), shown->GetWidth(), shown->GetHeight());
  EXPECT_GE(LongestDarkRow(surface.Image(), onSurface), textWidth * 3 / 4);
  const double dotsPerPixel = kPrintDpi / 96.0;
  TQRLabel* printed = f->QRTitleLabels[size_t(title)];
  const QRect onPaper(int((page.LeftMargin / 25.4 * kPrintDpi) + printed->GetLeft() * dotsPerPixel),
                      int((page.TopMargin / 25.4 * kPrintDpi) + printed->GetTop() * dotsPerPixel),
                      int(printed->GetWidth() * dotsPerPixel) + 2, int(printed->GetHeight() * dotsPerPixel) + 2);
  EXPECT_GE(LongestDarkRow(with, onPaper), int(textWidth * dotsPerPixel * 3 / 4));

  // No shadow and no outline: beside and below the logo's and the layout
  // picture's printed pictures, the paper is what it is without them.
  const TQRPicturePlacement logo = f->QRSignPic->LastPlacement(), layout = f->QRDrawor->LastPlacement();
  WindowClick(f->TBSignPic, {f->TBSignPic->GetWidth() / 2, f->TBSignPic->GetHeight() / 2});
  cwtest::Settle();
  const QImage without = PrintedPage(kPrintDpi);
  ASSERT_EQ(without.size(), with.size());
  auto strips = [&](const TQRPicturePlacement& r) {
    const int left = r.Xi / dot, top = r.Yi / dot, right = (r.Xi + r.L) / dot, bottom = (r.Yi + r.M) / dot;
    // Three dots wide, one dot away from the picture's edge.
    return std::array<QRect, 2>{QRect(right + 1, top, 3, bottom - top + 4), QRect(left, bottom + 1, right - left + 4, 3)};
  };
  for (const QRect& strip : strips(logo))
    for (int y = strip.top(); y <= strip.bottom(); ++y)
      for (int x = strip.left(); x <= strip.right(); ++x)
        ASSERT_LE(std::abs(qGray(with.pixel(x, y)) - qGray(without.pixel(x, y))), 24) << "beside the logo at " << x << "," << y;
  for (const QRect& strip : strips(layout))
    for (int y = strip.top(); y <= strip.bottom(); ++y)
      for (int x = strip.left(); x <= strip.right(); ++x)
        ASSERT_GE(qGray(with.pixel(x, y)), 230) << "beside the layout picture at " << x << "," << y;
}

// A card designed on a new layout picture of 86 x 54 mm (an ID card) with
// the photo moved prints at 86 x 54 mm, the photo where the card shows it.
TEST_F(StockCard, ADesignedCardPrintsAtTheTypedSize) {
  newimageform = program.MakeKeptForm<Tnewimageform>();
  program.dialogs.AnswerModal(mrOk, [](TCustomForm*) {
    cwtest::TypeOver(newimageform->ImageWidth, "86");
    cwtest::TypeOver(newimageform->ImageHeight, "54");
  });
  f->FileNew->Click();
  ASSERT_EQ(program.dialogs.Pending(), 0u);
  f->PicOne->SetBounds(f->Drawor->GetLeft() + 230, f->Drawor->GetTop() + 30, 80, 100);
  PrintedPage(300);
  bool card = false;
  for (const auto& [w, h] : PicturesMm(program.Home().File("print.pdf")))
    card = card || (std::abs(w - 86) <= 0.5 && std::abs(h - 54) <= 0.5);
  EXPECT_TRUE(card) << "no 86 x 54 mm card on paper";
  const double pagePx = TQRPrinter::RecordDpi / 25.4, mm = ScreenPixelsToMm(1);
  const TQRPicturePlacement layout = f->QRDrawor->LastPlacement(), photo = f->QRDBPicOne->LastPlacement();
  EXPECT_NEAR(photo.X0 - layout.X0, 230 * mm * pagePx, 2);
  EXPECT_NEAR(photo.Y0 - layout.Y0, 30 * mm * pagePx, 2);
}

// The stock card is cut where it prints: its frame, found on the rendered
// page as what 显示纸张边框 turned off in 版面设置 takes away, lies on the
// edges of the card picture (the first card's cream face on white paper).
TEST_F(StockCard, ItsPrintedFrameLiesOnThePicturesEdges) {
  constexpr int kFrameDpi = 200;
  const QImage with = PrintedPage(kFrameDpi);
  FormWH = program.MakeKeptForm<TFormWH>();
  f->NSetWH->Click();
  ASSERT_TRUE(FormWH->CheckPageE->GetChecked());
  WidgetClick(FormWH->CheckPageE, {5, 5});
  QTest::mouseClick(FormWH->Button1->Widget(), Qt::LeftButton);
  cwtest::Settle();
  ASSERT_FALSE(f->DetailBand1->Frame.DrawBottom);
  const QImage without = PrintedPage(kFrameDpi);
  ASSERT_EQ(with.size(), without.size());

  // The frame: the pixels it changes joined to the first one, as a box.
  auto changed = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < with.width() && y < with.height() &&
           std::abs(qGray(with.pixel(x, y)) - qGray(without.pixel(x, y))) > 48;
  };
  const QRect first = pdftest::FirstRectWhere(with, [&](const QImage&, int x, int y) { return changed(x, y); });
  ASSERT_FALSE(first.isEmpty()) << "no frame on the page";
  QRect frame(first.topLeft(), QSize(1, 1));
  std::vector<bool> seen(size_t(with.width()) * size_t(with.height()));
  std::vector<QPoint> next{first.topLeft()};
  while (!next.empty()) {
    const QPoint p = next.back();
    next.pop_back();
    frame |= QRect(p, QSize(1, 1));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = p.x() + dx, y = p.y() + dy;
        if (!changed(x, y) || seen[size_t(y) * size_t(with.width()) + size_t(x)]) continue;
        seen[size_t(y) * size_t(with.width()) + size_t(x)] = true;
        next.push_back({x, y});
      }
  }
  ASSERT_GT(frame.width(), 100);
  ASSERT_GT(frame.height(), 100);
  // The picture: the first card's face where it leaves the paper's white,
  // met coming in from just outside the frame along the rows and columns
  // through its middle (the cards stand 2.6 mm apart).
  auto paper = [&without](int x, int y) {
    const QRgb c = without.pixel(x, y);
    return qRed(c) >= 250 && qGreen(c) >= 250 && qBlue(c) >= 250;
  };
  const int outside = 4, middleY = frame.center().y(), middleX = frame.center().x();
  int left = std::max(frame.left() - outside, 0), right = frame.right() + outside;
  int top = std::max(frame.top() - outside, 0), bottom = frame.bottom() + outside;
  ASSERT_LT(right, without.width());
  ASSERT_LT(bottom, without.height());
  while (left < middleX && paper(left, middleY)) ++left;
  while (right > middleX && paper(right, middleY)) --right;
  while (top < middleY && paper(middleX, top)) ++top;
  while (bottom > middleY && paper(middleX, bottom)) --bottom;
  // Within a fifth of a millimetre: one line's width and the rounding.
  const double within = 0.2;
  EXPECT_NEAR(pdftest::PixelsToMm(frame.left() - left, kFrameDpi), 0, within);
  EXPECT_NEAR(pdftest::PixelsToMm(frame.top() - top, kFrameDpi), 0, within);
  EXPECT_NEAR(pdftest::PixelsToMm(frame.right() - right, kFrameDpi), 0, within);
  EXPECT_NEAR(pdftest::PixelsToMm(frame.bottom() - bottom, kFrameDpi), 0, within);
  EXPECT_NEAR(pdftest::PixelsToMm(frame.width(), kFrameDpi), ScreenPixelsToMm(f->Drawor->GetWidth()), within);
  EXPECT_NEAR(pdftest::PixelsToMm(frame.height(), kFrameDpi), ScreenPixelsToMm(f->Drawor->GetHeight()), within);
}

}  // namespace
