// What the benches of the barcode batch window share: a program folder
// with the stock data, the main window, the picture window's table bound to
// a table of card holders and the barcode window set to Code 39 of the
// first field; the batch run once with its counters; and the reference,
// the same barcodes encoded and drawn alone.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "barcode/barcode.h"
#include "benchrun.h"
#include "designer/main.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/db/dbfio.h"
#include "platform/db/dbtables.h"
#include "platform/runtime/sysutils.h"
#include "records/dbpicsu.h"
#include "records/ubarcode.h"

constexpr int kBarcodeDpi = 300;

inline std::string BarcodeText(int i) { return std::to_string(20260000 + i); }

struct BarcodeWindowProgram {
  BenchFolder folder_;
  std::filesystem::path base = folder_.Path();
  std::filesystem::path cards = base / "cards";
  TScriptedDialogs dialogs;

  // `makeTable` writes data.DBF (and data.DBT) into the folder it is given.
  BarcodeWindowProgram(const std::string& stem, const std::function<void(const std::filesystem::path&)>& makeTable)
      : folder_(stem) {
    namespace fs = std::filesystem;
    fs::create_directories(base / "program");
    fs::copy(CW_DATA_DIR, base / "program" / "data", fs::copy_options::recursive);
    setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (base / "share").c_str(), 1);
    setenv("CW_PRINTER_PDF", (base / "print.pdf").c_str(), 1);  // a 300 dpi printer
    SetCurrentDir((base / "program" / "data").string());
    MainForm = MakeForm<TMainForm>(Application);
    FormPicEdit = MakeForm<TFormPicEdit>(Application);
    FormBarcode = MakeForm<TFormBarcode>(Application);
    fs::create_directories(cards);
    makeTable(cards);
    TTable* table = FormPicEdit->Table1;
    table->Close();
    table->SetDatabaseName(cards.string() + "/");
    table->SetTableName("data.DBF");
    table->Open();
  }
  ~BarcodeWindowProgram() {
    FormBarcode->Free();
    FormPicEdit->Free();
    MainForm->Free();
  }
  // The window shown, Code 39 of the first field chosen.
  void ShowWindow() {
    FormBarcode->Show();
    FormBarcode->RGCodetyp->SetItemIndex(int(CODE39));
    FormBarcode->ComboBox1->SetItemIndex(0);  // the first field, AAAA
  }
  // Runs the batch once a benchmark iteration: records/s, the syncs of one
  // batch and the memo file's size.
  void RunBatches(benchmark::State& state, int records) {
    uint64_t syncs = 0;
    for (auto _ : state) {
      const uint64_t before = dbfio::SyncCount();
      FormBarcode->PrintBtnClick(nullptr);
      syncs = dbfio::SyncCount() - before;
      dialogs.Records.clear();
    }
    state.counters["records/s"] =
        benchmark::Counter(double(records) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["syncs"] = double(syncs);
    state.counters["memo_MB"] = double(std::filesystem::file_size(cards / "data.DBT")) / 1e6;
  }
};

inline void EncodeAndDrawAlone(benchmark::State& state, int records) {
  TBarcode barcode(nullptr);
  barcode.SetBar_CodeType(CODE39);
  TBitmap bitmap;
  for (auto _ : state)
    for (int i = 0; i < records; ++i) {
      barcode.SetBar_Caption(BarcodeText(i));
      RenderBarcodeAt(&barcode, bitmap, kBarcodeDpi);
      benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
  state.counters["records/s"] = benchmark::Counter(double(records) * state.iterations(), benchmark::Counter::kIsRate);
}
