// Parts of a printable drawn on the report printer's threads
// (TQRPrinter::DrawDeferred): ink and pictures drawn there land on the page
// between what the printable added before and after, as they do when drawn
// at once; `done` runs in print order on the report's thread; a part that
// fails makes the preparation fail, and the next one starts clean.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/db/dbtest_support.h"
#include "drawdib_support.h"
#include "platform/db/dbtables.h"
#include "platform/graphics/gdi.h"
#include "platform/report/qreport.h"
#include "support/testenv.h"

namespace {

// A printable that adds a line, draws a record-sized red ink bar and a
// small picture on another thread, then adds another line.
class DeferringPrintable : public TQRPrintable {
 public:
  TDataSet* DataSet = nullptr;
  std::vector<int> done;  // the records whose parts were placed, in order
  int failOn = 0;         // the record whose part raises

  void Print(double OfsX, double OfsY) override {
    TQRPrinter* p = ParentReport->QRPrinter;
    const int record = DataSet->GetRecNo();
    const int x = p->XPos(OfsX + Size().Left), y = p->YPos(OfsY + Size().Top);
    Line(p, x, y);
    p->DrawDeferred(
        [x, y, record, fail = failOn](TCanvas* canvas) {
          if (record == fail) throw std::runtime_error("part failed");
          canvas->Brush->Color = clRed;
          canvas->FillRect({x, y + 10, x + 10 + record * 3, y + 20});
          TBitmap picture;
          picture.SetPixelFormat(pf24bit);
          picture.SetSize(4 + record % 3, 2);
          cwtest::DrawDibStretch(canvas, picture, x, y + 30, 40, 20);
        },
        [this, record] { done.push_back(record); });
    Line(p, x, y + 60);
  }

 private:
  static void Line(TQRPrinter* p, int x, int y) {
    TQRDrawing d;
    d.Kind = TQRDrawing::dkLine;
    d.Box = {x, y, x + 50, y};
    p->AddDrawing(std::move(d));
  }
};

class ReportDeferredTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbtest::CreateCardTable(table, dir.path().string(), 60);
    for (int i = 1; i <= 23; ++i) {
      table.Append();
      table.Post();
    }
    report.DataSet = &table;
    auto* detail = new TQRBand;
    detail->SetParent(&report);
    detail->SetHeight(96);
    printable = new DeferringPrintable;
    printable->SetParent(detail);
    printable->SetBounds(10, 10, 96, 48);
    printable->DataSet = &table;
  }

  // Every drawing of every page: kind, box and picture size.
  std::vector<std::string> Drawings() {
    std::vector<std::string> all;
    for (int p = 1; p <= report.QRPrinter->PageCount(); ++p)
      for (const TQRDrawing& d : report.QRPrinter->GetPage(p)->Drawings())
        all.push_back(std::to_string(p) + ":" + std::to_string(d.Kind) + " " + std::to_string(d.Box.Left) + "," +
                      std::to_string(d.Box.Top) + "," + std::to_string(d.Box.Right) + "," +
                      std::to_string(d.Box.Bottom) + " " + std::to_string(d.Color) +
                      (d.Picture ? " " + std::to_string(d.Picture->size().width()) : ""));
    return all;
  }

  cwtest::TempDir dir;
  TTable table;
  TQuickRep report;
  DeferringPrintable* printable = nullptr;
};

TEST_F(ReportDeferredTest, PartsLandWhereTheyWereDrawnAndFinishInPrintOrder) {
  std::vector<int> order(23);
  for (int i = 0; i < 23; ++i) order[size_t(i)] = i + 1;
  report.QRPrinter->Threads = 0;
  report.Prepare();
  const std::vector<std::string> alone = Drawings();
  ASSERT_GT(report.PageCount(), 2);
  // Lines, the ink bar as a red fill, and the picture between them.
  ASSERT_GE(alone.size(), 4u);
  EXPECT_EQ(alone[0].substr(0, 4), "1:1 ");
  EXPECT_EQ(alone[1].substr(0, 4), "1:0 ");
  EXPECT_NE(alone[1].find(" 255"), std::string::npos);
  EXPECT_EQ(alone[2].substr(0, 4), "1:3 ");
  EXPECT_EQ(alone[3].substr(0, 4), "1:1 ");
  EXPECT_EQ(printable->done, order);
  for (int threads : {2, 5}) {
    SCOPED_TRACE(threads);
    printable->done.clear();
    report.QRPrinter->Threads = threads;
    report.Prepare();
    EXPECT_EQ(Drawings(), alone);
    EXPECT_EQ(printable->done, order);
  }
}

TEST_F(ReportDeferredTest, AFailedPartFailsThePreparationAndTheNextStartsClean) {
  report.QRPrinter->Threads = 0;
  report.Prepare();
  const std::vector<std::string> whole = Drawings();
  for (int threads : {0, 3}) {
    SCOPED_TRACE(threads);
    report.QRPrinter->Threads = threads;
    printable->failOn = 12;
    EXPECT_THROW(report.Prepare(), std::runtime_error);
    printable->failOn = 0;
    report.Prepare();
    EXPECT_EQ(Drawings(), whole);
  }
}

}  // namespace
