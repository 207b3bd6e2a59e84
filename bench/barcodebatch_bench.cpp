// The barcode batch over 1,000 card holders in a table on disk: the window's
// 批量生成条码 with Code 39 of eight digits, each barcode drawn at the file
// printer's 300 dots per inch, stored as a 1-bit BMP in the BARCODE field,
// the table synced once at the end. The counter "records/s" is the speed;
// "syncs" counts the table's syncs to the disk during one batch.
//
// The reference, in the same run: the same barcodes encoded and drawn
// alone (no picture file, no table).
#include <QApplication>
#include <benchmark/benchmark.h>


#include <cstdlib>
#include <filesystem>

#include "benchapp.h"
#include "barcode/barcode.h"
#include "benchrun.h"
#include "designer/main.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfio.h"
#include "platform/db/dbtables.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/runtime/sysutils.h"
#include "records/dbpicsu.h"
#include "records/ubarcode.h"

namespace {

namespace fs = std::filesystem;

// 1,000 records; a handful in the test suite's smoke run.
const int kRecords = BenchSize(1000, 20);
constexpr int kDpi = 300;

std::string Code(int i) { return std::to_string(20260000 + i); }

// A program folder with the stock data, the main window, the picture
// window's table of kRecords card holders and the barcode window.
struct BarcodeProgram {
  BenchFolder folder_{"cw_barcodebatch_bench"};
  fs::path base = folder_.Path();
  TScriptedDialogs dialogs;

  BarcodeProgram() {
    fs::create_directories(base / "program");
    fs::copy(CW_DATA_DIR, base / "program" / "data", fs::copy_options::recursive);
    setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (base / "share").c_str(), 1);
    setenv("CW_PRINTER_PDF", (base / "print.pdf").c_str(), 1);  // a 300 dpi printer
    SetCurrentDir((base / "program" / "data").string());
    MainForm = MakeForm<TMainForm>(Application);
    FormPicEdit = MakeForm<TFormPicEdit>(Application);
    FormBarcode = MakeForm<TFormBarcode>(Application);
    const fs::path folder = base / "cards";
    fs::create_directories(folder);
    std::vector<TDbfField> columns;
    for (char c = 'A'; c <= 'M'; ++c) columns.push_back({std::string(4, c), 'C', 60, 0, 0});
    for (const char* name : {"PIC", "BACKGROUND", "BARCODE"}) columns.push_back({name, 'B', 10, 0, 0});
    TDbfTable::Create((folder / "data.DBF").string(), dbfLevel4, columns);
    TTable* table = FormPicEdit->Table1;
    table->Close();
    table->SetDatabaseName(folder.string() + "/");
    table->SetTableName("data.DBF");
    table->Open();
    table->DisableControls();
    for (int i = 0; i < kRecords; ++i) {
      table->Append();
      table->FieldByName("AAAA")->SetAsString(Code(i));
      table->Post();
    }
    table->EnableControls();
    FormBarcode->Show();
    FormBarcode->RGCodetyp->SetItemIndex(int(CODE39));
    FormBarcode->ComboBox1->SetItemIndex(0);  // the first field, AAAA
  }
  ~BarcodeProgram() {
    FormBarcode->Free();
    FormPicEdit->Free();
    MainForm->Free();
  }
};

void BM_BarcodeBatchIntoTable(benchmark::State& state) {
  BarcodeProgram program;
  uint64_t syncs = 0;
  for (auto _ : state) {
    const uint64_t before = dbfio::SyncCount();
    FormBarcode->PrintBtnClick(nullptr);
    syncs = dbfio::SyncCount() - before;
    program.dialogs.Records.clear();
  }
  state.counters["records/s"] =
      benchmark::Counter(double(kRecords) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["syncs"] = double(syncs);
  state.counters["memo_MB"] = double(fs::file_size(program.base / "cards" / "data.DBT")) / 1e6;
}
BENCHMARK(BM_BarcodeBatchIntoTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_EncodeAndDrawAlone(benchmark::State& state) {
  TBarcode barcode(nullptr);
  barcode.SetBar_CodeType(CODE39);
  TBitmap bitmap;
  for (auto _ : state)
    for (int i = 0; i < kRecords; ++i) {
      barcode.SetBar_Caption(Code(i));
      RenderBarcodeAt(&barcode, bitmap, kDpi);
      benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
  state.counters["records/s"] =
      benchmark::Counter(double(kRecords) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeAndDrawAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInApplication(argc, argv); }
