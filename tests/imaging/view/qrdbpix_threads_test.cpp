// Cards prepared with their field pictures drawn on several threads come
// out exactly as cards prepared on one: the same drawings in the same
// order on every page, the same pictures, the same last placement, and
// whole pages handed to a page listener.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "imaging/view/qrdbpix.h"
#include "picfield_fixture.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportctrls.h"
#include "platform/report/qreportpage.h"

namespace {

constexpr int kRecords = 45;  // four and a half pages of ten cards

// A picture of its own for each record: size and colour change with it.
std::string RecordPicture(int i) {
  TBitmap bitmap;
  const TColor colours[] = {clRed, clBlue, clLime, clBlack};
  picfield::Paint24(bitmap, 30 + i % 7, 12 + i % 5,
                    [&](int x, int y) { return (x + y + i) % 3 == 0 ? clWhite : colours[i % 4]; });
  return picfield::Encode(bitmap, i % 5 == 0 ? ieftPNG : ieftBMP);
}

// Every drawing of every page as text, pictures by their pixels.
std::string Pages(TQRPrinter& printer) {
  std::ostringstream out;
  for (int p = 1; p <= printer.PageCount(); ++p) {
    out << "page " << p << "\n";
    for (const TQRDrawing& d : printer.GetPage(p)->Drawings()) {
      out << int(d.Kind) << " " << d.Box.Left << "," << d.Box.Top << "," << d.Box.Right << "," << d.Box.Bottom << " "
          << d.Color << " " << d.PenWidth << " " << d.X << "," << d.Y << " " << d.FontName << " " << d.FontHeight
          << " " << d.Text;
      if (d.Picture) {
        // The pixels that show: bits past a 1-bit row's end are not kept.
        const QImage picture = d.Picture->Pixels();
        const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
        out << " picture " << pixels.width() << "x" << pixels.height() << " " << picture.format() << " "
            << qHashBits(pixels.constBits(), size_t(pixels.sizeInBytes()));
      }
      out << "\n";
    }
  }
  return out.str();
}

class QRThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ScreenPixelsPerInch(), 96);
    cards.table.DisableControls();
    for (int i = 1; i <= kRecords; ++i) {
      cards.table.Append();
      cards.table.FieldByName("AAAA")->SetAsString("张小明" + std::to_string(i));
      // Some records have no barcode, one a picture no reader knows.
      if (i % 9 != 4) cards.table.FieldByName("BARCODE")->SetAsString(i == 7 ? "not a picture" : RecordPicture(i));
      if (i % 2) cards.table.FieldByName("PIC")->SetAsString(picfield::SolidPicture(20, 24, clRed, ieftJPEG));
      cards.table.Post();
    }
    cards.table.EnableControls();
    cards.table.First();

    report.DataSet = &cards.table;
    report.Page.Columns = 2;
    auto* detail = new TQRBand;
    detail->SetParent(&report);
    detail->SetHeight(96 * 2);
    auto* text = new TQRDBText;
    text->SetParent(detail);
    text->SetBounds(2, 2, 150, 16);
    text->DataSet = &cards.table;
    text->DataField = "AAAA";
    photo = cards.AddPicture(detail, "PIC", 150, 4, 60, 80);
    barcode = cards.AddPicture(detail, "BARCODE", 4, 100, 200, 40);
    barcode->ImageBorder = barcode->ImageShadow = false;  // its frame goes after it
    barcode->Frame.DrawBottom = true;
    auto* footer = new TQRBand;
    footer->BandType = rbPageFooter;
    footer->SetParent(&report);
    footer->SetHeight(20);
    auto* page = new TQRSysData;
    page->SetParent(footer);
    page->Text = "第";
  }

  picfield::CardTable cards;
  TQuickRep report;
  TQRDBPix* photo = nullptr;
  TQRDBPix* barcode = nullptr;
};

TEST_F(QRThreadsTest, ThreadedCardsComeOutAsCardsDrawnOnOneThread) {
  report.QRPrinter->Threads = 0;
  report.Prepare();
  const std::string alone = Pages(*report.QRPrinter);
  const TQRPicturePlacement lastAlone = barcode->LastPlacement();
  ASSERT_EQ(report.PageCount(), 5);
  ASSERT_NE(alone.find(" picture 30x"), std::string::npos);  // barcodes were drawn
  const size_t pictures = report.QRPrinter->Pictures().Count();

  for (int threads : {1, 3, 7}) {
    SCOPED_TRACE(threads);
    report.QRPrinter->Threads = threads;
    report.Prepare();
    EXPECT_EQ(Pages(*report.QRPrinter), alone);
    EXPECT_EQ(report.QRPrinter->Pictures().Count(), pictures);
    const TQRPicturePlacement last = barcode->LastPlacement();
    EXPECT_EQ(std::tie(last.Xi, last.Yi, last.L, last.M), std::tie(lastAlone.Xi, lastAlone.Yi, lastAlone.L, lastAlone.M));
  }
}

TEST_F(QRThreadsTest, APageListenerSeesEachPageWhole) {
  report.QRPrinter->Threads = 0;
  report.Prepare();
  std::vector<size_t> alone;
  for (int p = 1; p <= report.PageCount(); ++p) alone.push_back(report.QRPrinter->GetPage(p)->Drawings().size());

  report.QRPrinter->Threads = 3;
  std::vector<size_t> seen;
  report.QRPrinter->OnPageAvailable = [&](int page) {
    seen.push_back(report.QRPrinter->GetPage(page)->Drawings().size());
  };
  report.Prepare();
  EXPECT_EQ(seen, alone);
}

// The last record's barcode is missing: its print forgets the placement of
// the pictures before it, even when those are still being drawn.
TEST_F(QRThreadsTest, TheLastPlacementIsThatOfTheLastPrint) {
  cards.table.Last();
  cards.table.Edit();
  cards.table.FieldByName("BARCODE")->Clear();
  cards.table.Post();
  for (int threads : {0, 3}) {
    report.QRPrinter->Threads = threads;
    report.Prepare();
    EXPECT_EQ(barcode->LastPlacement().L, 0) << threads;
    EXPECT_GT(photo->LastPlacement().L, 0) << threads;
  }
}

// Bars of one to three modules of `pixels` pixels each, `modules` modules
// in all, their widths following the record.
std::string BarsPicture(int record, int modules, int pixels) {
  std::vector<bool> dark;
  for (int i = 0; int(dark.size()) < modules; ++i) dark.insert(dark.end(), size_t(1 + (i + record) % 3), i % 2 == 0);
  TBitmap bitmap;
  picfield::Paint24(bitmap, int(dark.size()) * pixels, 24,
                    [&](int x, int) { return dark[size_t(x / pixels)] ? clBlack : clWhite; });
  return picfield::Encode(bitmap, record % 4 == 0 ? ieftPNG : ieftBMP);
}

// Barcodes measured on the threads: their fills and digits land where one
// thread puts them, and the ones too long for the box are listed in print
// order with their record, page and text, whatever the thread count.
TEST_F(QRThreadsTest, ThreadedBarcodesComeOutAsBarcodesOnOneThread) {
  setenv("CW_PRINTER_PDF", cards.dir.file("printer.pdf").c_str(), 1);
  cards.table.First();
  for (int i = 1; !cards.table.Eof(); ++i, cards.table.Next()) {
    cards.table.Edit();
    // Most fit; every fifth is far too long for the box; some show no bars.
    if (i % 9 != 4 && i != 7)
      cards.table.FieldByName("BARCODE")->SetAsString(i % 5 == 0 ? BarsPicture(i, 1400, 1)
                                                      : i % 11 == 3 ? RecordPicture(i)
                                                                    : BarsPicture(i, 40 + i, 2 + i % 2));
    cards.table.Post();
  }
  barcode->Barcodes = true;
  barcode->BarcodeTextField = "AAAA";
  auto tooSmall = [&] {
    std::ostringstream out;
    for (const TQRDBPix::TTooSmall& t : barcode->BarcodesTooSmall())
      out << t.Record << " " << t.Page << " " << t.Text << " " << t.RoomMm << " " << t.NeededMm << "\n";
    return out.str();
  };
  report.QRPrinter->Threads = 0;
  report.Prepare();
  const std::string alone = Pages(*report.QRPrinter), listedAlone = tooSmall();
  ASSERT_EQ(barcode->BarcodesTooSmall().size(), 8u);
  EXPECT_EQ(barcode->BarcodesTooSmall()[7].Text, "张小明45");
  EXPECT_EQ(barcode->BarcodesTooSmall()[7].Page, 5);
  const std::vector<TQRDrawing>& first = report.QRPrinter->GetPage(1)->Drawings();
  ASSERT_GT(std::count_if(first.begin(), first.end(),
                          [](const TQRDrawing& d) { return d.Kind == TQRDrawing::dkFill && d.Color == clBlack; }),
            40);  // the bars went on as fills

  for (int threads : {1, 3, 7}) {
    SCOPED_TRACE(threads);
    report.QRPrinter->Threads = threads;
    report.Prepare();
    EXPECT_EQ(Pages(*report.QRPrinter), alone);
    EXPECT_EQ(tooSmall(), listedAlone);
  }
  unsetenv("CW_PRINTER_PDF");
}

// A table whose cards differ in every field, some texts long enough to
// wrap and stretch their card (so cards move to the next column or page at
// places of their own), prepared on threads: every page drawing for drawing
// as on one thread, no card lost or moved.
TEST(QRThreadsCardsTest, CardsDifferingInEveryFieldComeOutAsOnOneThread) {
  ASSERT_EQ(ScreenPixelsPerInch(), 96);
  setenv("CW_PRINTER_PDF", "/nonexistent/unused.pdf", 1);
  picfield::CardTable cards;
  constexpr int kCards = 37;
  cards.table.DisableControls();
  for (int i = 1; i <= kCards; ++i) {
    cards.table.Append();
    for (char c = 'A'; c <= 'M'; ++c) {
      std::string text = std::string(1, c) + std::to_string(i);
      // Now and then a text of several lines (the names stay one line).
      if ((i + c) % 7 == 0 && c != 'A') text += " 张三李四王五赵六孙七周八吴九郑十" + std::to_string(i * c);
      cards.table.FieldByName(std::string(4, c))->SetAsString(text);
    }
    cards.table.FieldByName("PIC")->SetAsString(
        picfield::SolidPicture(20 + i % 5, 24 + i % 3, i % 2 ? clRed : clBlue, ieftJPEG));
    cards.table.FieldByName("BACKGROUND")->SetAsString(RecordPicture(i));
    cards.table.FieldByName("BARCODE")->SetAsString(i % 6 == 0 ? BarsPicture(i, 1400, 1) : BarsPicture(i, 30 + i, 2));
    cards.table.Post();
  }
  cards.table.EnableControls();
  cards.table.First();

  TQuickRep report;
  report.DataSet = &cards.table;
  report.Page.Columns = 2;
  auto* detail = new TQRBand;
  detail->SetParent(&report);
  detail->SetHeight(96 * 3 / 2);
  for (int i = 0; i < 13; ++i) {
    auto* text = new TQRDBText;
    text->SetParent(detail);
    text->SetBounds(2, 2 + i * 10, 90, 10);
    text->DataSet = &cards.table;
    text->DataField = std::string(4, char('A' + i));
    text->AutoStretch = text->WordWrap = text->Transparent = i % 2 == 0;
  }
  cards.AddPicture(detail, "PIC", 120, 8, 48, 60);
  cards.AddPicture(detail, "BACKGROUND", 200, 8, 48, 32);
  TQRDBPix* barcode = cards.AddPicture(detail, "BARCODE", 120, 100, 96, 16);
  barcode->Barcodes = true;
  barcode->BarcodeTextField = "AAAA";

  report.QRPrinter->Threads = 0;
  report.Prepare();
  const std::string alone = Pages(*report.QRPrinter);
  const size_t tooSmall = barcode->BarcodesTooSmall().size();
  ASSERT_EQ(tooSmall, size_t(kCards / 6));
  // Some cards stretch past the design height.
  {
    const double design = ScreenPixelsToMm(detail->GetHeight());
    int taller = 0;
    for (cards.table.First(); !cards.table.Eof(); cards.table.Next()) taller += detail->NeededHeight() > design;
    EXPECT_GE(taller, 3);
  }
  ASSERT_GE(report.PageCount(), 3);
  // Every card is there, once, in table order.
  size_t at = 0;
  for (int i = 1; i <= kCards; ++i) {
    at = alone.find(" A" + std::to_string(i) + "\n", at);
    ASSERT_NE(at, std::string::npos) << i;
  }
  for (int threads : {1, 3, 7}) {
    SCOPED_TRACE(threads);
    report.QRPrinter->Threads = threads;
    report.Prepare();
    EXPECT_EQ(Pages(*report.QRPrinter), alone);
    EXPECT_EQ(barcode->BarcodesTooSmall().size(), tooSmall);
  }
  unsetenv("CW_PRINTER_PDF");
}

}  // namespace
