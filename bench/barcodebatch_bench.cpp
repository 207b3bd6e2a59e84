// The barcode batch over 1,000 card holders in a table on disk: the window's
// 批量生成条码 with Code 39 of eight digits, each barcode drawn at the file
// printer's 300 dots per inch, stored as a 1-bit BMP in the BARCODE field,
// the table synced once a group of records. The counter "records/s" is the speed;
// "syncs" counts the table's syncs to the disk during one batch.
//
// The reference, in the same run: the same barcodes encoded and drawn
// alone (no picture file, no table).
#include <QApplication>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "barcodewindow.h"
#include "benchapp.h"
#include "platform/db/dbf.h"

namespace {

// 1,000 records; a handful in the test suite's smoke run.
const int kRecords = BenchSize(1000, 20);

void MakeTable(const std::filesystem::path& folder) {
  std::vector<TDbfField> columns;
  for (char c = 'A'; c <= 'M'; ++c) columns.push_back({std::string(4, c), 'C', 60, 0, 0});
  for (const char* name : {"PIC", "BACKGROUND", "BARCODE"}) columns.push_back({name, 'B', 10, 0, 0});
  TDbfTable::Create((folder / "data.DBF").string(), dbfLevel4, columns);
  TTable table;
  table.SetDatabaseName(folder.string() + "/");
  table.SetTableName("data.DBF");
  table.Open();
  for (int i = 0; i < kRecords; ++i) {
    table.Append();
    table.FieldByName("AAAA")->SetAsString(BarcodeText(i));
    table.Post();
  }
}

void BM_BarcodeBatchIntoTable(benchmark::State& state) {
  BarcodeWindowProgram program("cw_barcodebatch_bench", MakeTable);
  program.ShowWindow();
  program.RunBatches(state, kRecords);
}
BENCHMARK(BM_BarcodeBatchIntoTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_EncodeAndDrawAlone(benchmark::State& state) { EncodeAndDrawAlone(state, kRecords); }
BENCHMARK(BM_EncodeAndDrawAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInApplication(argc, argv); }
