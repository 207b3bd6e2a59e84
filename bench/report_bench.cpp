// Preparing a card report over 1,000 records (13 text fields, three
// pictures a card drawn on the report printer's canvas) and writing it to
// PDF. The counter "cards/s" is the speed.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <filesystem>

#include "benchapp.h"
#include "benchrun.h"
#include "platform/db/dbf.h"
#include "platform/db/dbtables.h"
#include "platform/graphics/gdi.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportctrls.h"

namespace {

const int kCards = BenchSize(1000, 10);

// Draws a 120 x 160 picture into its box through DrawDib, as the picture
// controls of the cards do.
class CardPicture : public TQRPrintable {
 public:
  TBitmap picture;
  // Each edge of the box goes through XPos/YPos to printer pixels, and the extent is the
  // difference of two converted edges. The picture's full 120 x 160 is then stretched into that
  // extent.
  void Print(double OfsX, double OfsY) override {
    TQRPrinter* p = ParentReport->QRPrinter;
    TQRPrintableSize s = Size();
    BITMAPINFOHEADER header{};
    // By the BITMAPINFOHEADER rules, a negative height marks rows stored top down, so ScanLine(0)
    // is read as the top row; biSize 40 is the header's own size.
    header.biSize = 40, header.biWidth = picture.GetWidth(), header.biHeight = -picture.GetHeight();
    header.biPlanes = 1, header.biBitCount = 24;
    int x0 = p->XPos(OfsX + s.Left), y0 = p->YPos(OfsY + s.Top);
    DrawDibDraw(nullptr, p->Canvas->GetHandle(), x0, y0, p->XPos(OfsX + s.Left + s.Width) - x0,
                p->YPos(OfsY + s.Top + s.Height) - y0, &header, picture.ScanLine(0), 0, 0, picture.GetWidth(),
                picture.GetHeight(), 0);
  }
};

struct CardReport {
  BenchFolder folder{"cw_report_bench"};
  TTable table;
  TQuickRep report;

  CardReport() {
    std::vector<TDbfField> columns;
    // These are thirteen character columns, AAAA to MMMM, each 40 wide.
    for (char c = 'A'; c <= 'M'; ++c) columns.push_back({std::string(4, c), 'C', 40, 0, 0});
    TDbfTable::Create((folder / "data.DBF").string(), dbfLevel4, columns);
    table.SetDatabaseName(folder.String());
    table.SetTableName("data.DBF");
    table.Open();
    // Each record is appended, given all thirteen values and posted, so the table holds kCards
    // records before the report is built.
    for (int i = 0; i < kCards; ++i) {
      table.Append();
      for (char c = 'A'; c <= 'M'; ++c)
        table.FieldByName(std::string(4, c))->SetAsString("张三 " + std::to_string(i) + " " + std::string(1, c));
      table.Post();
    }
    report.DataSet = &table;
    // Two columns, so the cards print two across a page.
    report.Page.Columns = 2;
    auto* band = new TQRBand;
    band->SetParent(&report);
    band->SetHeight(210);
    // The texts stack 13 units apart from 5, so the last one spans 161 to 174, inside the band's
    // 210.
    for (int i = 0; i < 13; ++i) {
      auto* text = new TQRDBText;
      text->SetParent(band);
      text->DataSet = &table;
      text->DataField = std::string(4, char('A' + i));
      text->SetBounds(20, 13 * i + 5, 120, 13);
      text->Transparent = true;
    }
    // The three pictures sit at x = 150, 200 and 250, each 45 wide.
    for (int i = 0; i < 3; ++i) {
      auto* picture = new CardPicture;
      picture->SetParent(band);
      picture->SetBounds(150 + i * 50, 10, 45, 60);
      picture->picture.SetSize(120, 160);
      // The colours differ per picture: 0x306090, 0x60C120 and 0x9121B0.
      picture->picture.GetCanvas()->Brush->Color = 0x306090 * (i + 1);
      picture->picture.GetCanvas()->FillRect({0, 0, 120, 160});
    }
    // A page footer band holding one TQRSysData.
    auto* footer = new TQRBand;
    footer->BandType = rbPageFooter;
    footer->SetParent(&report);
    footer->SetHeight(20);
    (new TQRSysData)->SetParent(footer);
  }
};

void BM_PrepareCards(benchmark::State& state) {
  CardReport cards;
  // The same report is prepared again in each iteration; the table and controls are built once,
  // outside the timing.
  for (auto _ : state) cards.report.Prepare();
  // The number of cards times the iterations, as a rate, gives cards per second.
  state.counters["cards/s"] = benchmark::Counter(double(kCards) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrepareCards)->Unit(benchmark::kMillisecond);

void BM_PrepareCardsToPdf(benchmark::State& state) {
  CardReport cards;
  std::string pdf = (cards.folder / "cards.pdf").string();
  for (auto _ : state) {
    cards.report.Prepare();
    // Every prepared page, from 1 to PageCount, goes into the same PDF path each iteration.
    cards.report.QRPrinter->ExportToPdf(pdf, 1, cards.report.PageCount());
  }
  state.counters["cards/s"] = benchmark::Counter(double(kCards) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrepareCardsToPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInApplication(argc, argv); }
