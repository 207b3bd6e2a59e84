// The card a new user meets first: the stock template opened on the stock
// table reads as a card (every text in a box that holds it, none over
// another, captions naming the table's columns), and its photo, barcode,
// logo and seal are on the card and on paper.
#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>

#include "designer/cardprogram.h"
#include "imaging/view/qrdbpix.h"
#include "imaging/view/qrpix.h"
#include "platform/dialogs/commdlg.h"
#include "platform/db/dbtables.h"
#include "platform/report/pdftest_support.h"
#include "platform/controls/qt_input.h"
#include "records/dbpicsu.h"
#include "support/control_input.h"

using cardtest::CardProgram;
namespace fs = std::filesystem;

namespace {

class StockCard : public ::testing::Test {
 protected:
  void SetUp() override {
    f = program.MakeMainForm();
    FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
    f->OnShow = nullptr;
    f->OnActivate = nullptr;
    f->Show();
    // The start opens the stock template without a dialog, as `make run`
    // does.
    ASSERT_TRUE(f->OpenNoDialog);
    ASSERT_NE(f->TemplatePath.find("未命名.pmt"), std::string::npos);
    QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
    cwtest::Settle();
    program.dialogs.Records.clear();
  }

  // Page 1 of 文件→打印, rendered at 100 dpi.
  QImage PrintedPage() {
    const fs::path pdf = program.Home().File("print.pdf");
    fs::remove(pdf);
    for (const auto& entry : fs::directory_iterator(pdf.parent_path()))
      if (entry.path().extension() == ".png") fs::remove(entry.path());
    program.dialogs.AnswerInput("1");
    program.dialogs.AnswerInput("1");
    f->NPrint->Click();
    const std::vector<QImage> pages = pdftest::RenderPdf(pdf.string(), kDpi);
    EXPECT_FALSE(pages.empty());
    return pages.empty() ? QImage() : pages[0];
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

}  // namespace
