// Card-holder tables of 1,000, 10,000 and 50,000 records, a photo in every
// record: the barcode window's 批量生成条码 (Code 39 of eight digits drawn at
// 300 dots per inch, stored in BARCODE) and a photo fill (every record's
// PIC given another photo through its post, in one batch as the picture
// import makes it). The counter "records/s" is the speed; what matters is
// that it stays the same whatever the table's size.
//
// The references, in the same run: the same barcodes encoded and drawn
// alone (no picture file, no table), and the batch's floor at each size
// (the same work with its bytes written and synced by a plain loop).
//
// The tables are written straight into the files (records, and one photo
// value each in the memo file), not through 50,000 posts.
//
// Two programs on one table: a photo post right after the other program
// posted one, at 1,000 and 50,000 records (what re-reading the other's
// write costs must not grow with the table). And opening a crafted table
// of 40,000 records whose values nest (each runs to the end of the memo
// file) named in falling order, beside the same values named in rising
// order.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "barcodewindow.h"
#include "benchapp.h"
#include "benchrun.h"
#include "platform/db/dbctrls.h"
#include "platform/db/dbf.h"
#include "platform/db/dbtables.h"

namespace {

namespace fs = std::filesystem;

const int kReference = BenchSize(1000, 20);

// A 1-bit picture as a BMP file's bytes: the headers, the two-colour table
// and the rows bottom up, each padded to four bytes.
std::string MonoBmp(const TBitmap& bitmap) {
  const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
  const uint32_t stride = uint32_t((width + 31) / 32 * 4), headers = 14 + 40 + 8;
  std::string bytes(headers + size_t(stride) * size_t(height), '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  out[0] = 'B';
  out[1] = 'M';
  dbfio::Put32(out + 2, uint32_t(bytes.size()));
  dbfio::Put32(out + 10, headers);
  dbfio::Put32(out + 14, 40);
  dbfio::Put32(out + 18, uint32_t(width));
  dbfio::Put32(out + 22, uint32_t(height));
  out[26] = 1;
  out[28] = 1;
  dbfio::Put32(out + 58, 0x00FFFFFF);  // entry 1 white
  for (int y = 0; y < height; ++y)
    std::memcpy(out + headers + size_t(height - 1 - y) * stride, bitmap.ScanLine(y), size_t((width + 7) / 8));
  return bytes;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string StockPhoto(const char* name) { return FileBytes(fs::path(CW_DATA_DIR) / "Mode" / fs::path(name)); }

// A new card-holder table in `folder` to fill byte by byte: its blank
// record and columns, its header counting `count` records (without the
// end-of-file mark) and its memo file's header naming `nextFree`.
struct TRawTable {
  std::vector<uint8_t> blank;
  std::vector<TDbfField> fields;
  std::string head, memo;
};

TRawTable CreateRawTable(const fs::path& folder, int count, uint32_t nextFree) {
  std::vector<TDbfField> columns;
  for (char c = 'A'; c <= 'M'; ++c) columns.push_back({std::string(4, c), 'C', 60, 0, 0});
  for (const char* name : {"PIC", "BACKGROUND", "BARCODE"}) columns.push_back({name, 'B', 10, 0, 0});
  const fs::path dbf = folder / "data.DBF", dbt = folder / "data.DBT";
  TDbfTable::Create(dbf.string(), dbfLevel4, columns);
  TRawTable raw;
  {
    auto table = TDbfTable::Open(dbf.string(), false);
    raw.blank = table->BlankRecord();
    raw.fields = table->Fields();
  }
  raw.head = FileBytes(dbf);
  raw.head.pop_back();  // the end-of-file mark goes after the records
  dbfio::Put32(reinterpret_cast<uint8_t*>(raw.head.data()) + 4, uint32_t(count));
  raw.memo = FileBytes(dbt);
  dbfio::Put32(reinterpret_cast<uint8_t*>(raw.memo.data()), nextFree);
  return raw;
}

// Writes data.DBF and data.DBT in `folder`: `count` card holders, AAAA the
// barcode text, PIC one photo each, in the layout the table's posts write.
void WriteCardTable(const fs::path& folder, int count, const std::string& photo) {
  std::string value(8, '\0');
  dbfio::Put32(reinterpret_cast<uint8_t*>(value.data()), 0x0008FFFF);
  dbfio::Put32(reinterpret_cast<uint8_t*>(value.data()) + 4, uint32_t(photo.size() + 8));
  value += photo;
  value.resize((value.size() + 511) / 512 * 512, '\0');
  const uint32_t blocks = uint32_t(value.size() / 512);
  const TRawTable raw = CreateRawTable(folder, count, 1 + uint32_t(count) * blocks);
  std::ofstream records(folder / "data.DBF", std::ios::binary | std::ios::trunc);
  records << raw.head;
  std::ofstream values(folder / "data.DBT", std::ios::binary | std::ios::trunc);
  values << raw.memo;
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> record = raw.blank;
    dbfvalue::Set(raw.fields[0], record, BarcodeText(i));
    dbfvalue::SetBlock(raw.fields[13], record, 1 + uint32_t(i) * blocks);
    records.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
    values << value;
  }
  records << '\x1A';
}

// The barcode window's program over a table written as above.
struct CardProgram : BarcodeWindowProgram {
  explicit CardProgram(int count)
      : BarcodeWindowProgram("cw_tablescale_bench",
                             [count](const fs::path& folder) { WriteCardTable(folder, count, StockPhoto("Untitle.JPG")); }) {}
  double MemoMB() const { return double(fs::file_size(cards / "data.DBT")) / 1e6; }
};

void Sizes(benchmark::internal::Benchmark* bench) {
  for (int size : {1000, 10000, 50000}) bench->Arg(BenchSize(size, size / 500));
}

void BM_BarcodeBatch(benchmark::State& state) {
  const int count = int(state.range(0));
  CardProgram program(count);
  program.ShowWindow();
  program.RunBatches(state, count);
}
BENCHMARK(BM_BarcodeBatch)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Every record's photo replaced by another one of a different size, then
// back: the new values take the runs the old ones freed.
void BM_PhotoFill(benchmark::State& state) {
  const int count = int(state.range(0));
  CardProgram program(count);
  const std::string photos[2] = {StockPhoto("工作证/1.JPG"), StockPhoto("Untitle.JPG")};
  TTable* table = FormPicEdit->Table1;
  int round = 0;
  for (auto _ : state) {
    dbfio::DeferredSync batch;
    const std::string& photo = photos[round++ % 2];
    table->DisableControls();
    for (table->First(); !table->Eof(); table->Next()) {
      table->Edit();
      table->FieldByName("PIC")->SetAsString(photo);
      table->Post();
    }
    table->EnableControls();
  }
  state.counters["records/s"] = benchmark::Counter(double(count) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["memo_MB"] = program.MemoMB();
}
BENCHMARK(BM_PhotoFill)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The batch's floor at each size: the same barcodes encoded and drawn, made
// 1-bit and put into a BMP, each written at the end of a memo file and its
// record rewritten in a table file by a plain loop, both files synced after
// 1,000 records or 250 ms and at the end (as the batch's group commit does).
void BM_BarcodeBatchFloor(benchmark::State& state) {
  const int count = int(state.range(0));
  BenchFolder folder("cw_tablescale_floor");
  TBarcode barcode(nullptr);
  barcode.SetBar_CodeType(CODE39);
  TBitmap bitmap;
  const size_t recordSize = 13 * 60 + 3 * 10 + 1;
  const std::string record(recordSize, ' ');
  for (auto _ : state) {
    const int memo = ::open((folder.Path() / "floor.dbt").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int table = ::open((folder.Path() / "floor.dbf").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    off_t memoEnd = 512;
    auto syncedAt = std::chrono::steady_clock::now();
    int unsynced = 0;
    for (int i = 0; i < count; ++i) {
      barcode.SetBar_Caption(BarcodeText(i));
      RenderBarcodeAt(&barcode, bitmap, kBarcodeDpi);
      bitmap.SetPixelFormat(pf1bit);
      std::string value = MonoBmp(bitmap);
      value.resize((value.size() + 511) / 512 * 512, '\0');
      benchmark::DoNotOptimize(::pwrite(memo, value.data(), value.size(), memoEnd));
      memoEnd += off_t(value.size());
      benchmark::DoNotOptimize(::pwrite(table, record.data(), record.size(), off_t(i) * off_t(recordSize)));
      const auto now = std::chrono::steady_clock::now();
      if (++unsynced == 1000 || now - syncedAt >= std::chrono::milliseconds(250) || i + 1 == count) {
        ::fdatasync(memo);
        ::fdatasync(table);
        unsynced = 0;
        syncedAt = now;
      }
    }
    ::close(memo);
    ::close(table);
  }
  state.counters["records/s"] = benchmark::Counter(double(count) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BarcodeBatchFloor)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// 出卡's 查找 for the last record's text, from the first record, with the
// window shown (grid and live card attached): "reads/record" counts the
// table's file reads a record searched, which must not grow with the table.
void BM_FindLast(benchmark::State& state) {
  const int count = int(state.range(0));
  CardProgram program(count);
  FormPicEdit->Show();
  FormPicEdit->EditFind->SetText(BarcodeText(count - 1));
  uint64_t reads = 0;
  for (auto _ : state) {
    FormPicEdit->TBFirstClick(nullptr);
    const uint64_t before = dbfio::ReadCount();
    FormPicEdit->ButtonOkClick(nullptr);
    reads = dbfio::ReadCount() - before;
    if (FormPicEdit->Table1->GetRecNo() != count) state.SkipWithError("the last record was not found");
  }
  state.counters["records/s"] = benchmark::Counter(double(count) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["reads/record"] = double(reads) / count;
}
BENCHMARK(BM_FindLast)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The reference: a plain walk over the same table, every text column read.
void BM_WalkTable(benchmark::State& state) {
  const int count = int(state.range(0));
  CardProgram program(count);
  TTable* table = FormPicEdit->Table1;
  uint64_t reads = 0;
  for (auto _ : state) {
    const uint64_t before = dbfio::ReadCount();
    table->DisableControls();
    for (table->First(); !table->Eof(); table->Next())
      for (int f = 0; f < 13; ++f) benchmark::DoNotOptimize(table->Fields(f)->GetAsString());
    table->EnableControls();
    reads = dbfio::ReadCount() - before;
  }
  state.counters["records/s"] = benchmark::Counter(double(count) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["reads/record"] = double(reads) / count;
}
BENCHMARK(BM_WalkTable)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A clerk's walk: First/Next over 20,000 records with a 6 KB photo each,
// two texts shown by their controls (live), beside the same walk with the
// controls paused (the reference, same table, same run). The live walk
// reads no picture (the digests a post compares with wait until the desk
// settles on a record), so it costs the paused one and the two controls'
// own work for each record.
void BM_WalkTwoTextsShown(benchmark::State& state) {
  const int count = BenchSize(20000, 40);
  const bool live = state.range(0) != 0;
  BenchFolder folder("cw_tablescale_walk");
  std::string photo = StockPhoto("工作证/1.JPG");
  photo.resize(6 * 1024, '\0');
  WriteCardTable(folder.Path(), count, photo);
  TTable table;
  table.SetDatabaseName(folder.String());
  table.SetTableName("data.DBF");
  table.Open();
  TDataSource source;
  source.SetDataSet(&table);
  TDBText name(nullptr), number(nullptr);
  name.SetDataSource(&source);
  name.SetDataField("AAAA");
  number.SetDataSource(&source);
  number.SetDataField("BBBB");
  for (auto _ : state) {
    if (!live) table.DisableControls();
    for (table.First(); !table.Eof(); table.Next()) benchmark::DoNotOptimize(name.GetCaption());
    if (!live) table.EnableControls();
  }
  state.SetLabel(live ? "controls live" : "controls paused (reference)");
  state.counters["records/s"] = benchmark::Counter(double(count) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WalkTwoTextsShown)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Two programs (two opens, each with its own locks) post photos in turn;
// every post comes right after the other's.
void BM_PostAfterAnotherProgram(benchmark::State& state) {
  const int count = int(state.range(0));
  BenchFolder folder("cw_tablescale_two");
  const std::string photos[2] = {StockPhoto("工作证/1.JPG"), StockPhoto("Untitle.JPG")};
  WriteCardTable(folder.Path(), count, photos[1]);
  TTable desks[2];
  for (TTable& desk : desks) {
    desk.SetDatabaseName(folder.String());
    desk.SetTableName("data.DBF");
    desk.Open();
  }
  int post = 0;
  for (auto _ : state) {
    TTable& desk = desks[post % 2];
    desk.SetRecNo(1 + int((int64_t(post) * 7919) % count));
    desk.Edit();
    desk.FieldByName("PIC")->SetAsString(photos[post % 2]);
    desk.Post();
    ++post;
  }
  state.counters["posts/s"] = benchmark::Counter(double(post), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PostAfterAnotherProgram)
    ->Arg(BenchSize(1000, 100))
    ->Arg(BenchSize(50000, 200))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(BenchSize(400, 10));

// A table whose records name values that nest: the value at block b runs
// to the end of the memo file. Named in falling order (record 0 the last
// block) or rising order.
void WriteNestedTable(const fs::path& folder, int count, bool falling) {
  const uint32_t end = 1 + uint32_t(count);
  const TRawTable raw = CreateRawTable(folder, count, end);
  std::ofstream records(folder / "data.DBF", std::ios::binary | std::ios::trunc);
  records << raw.head;
  std::ofstream values(folder / "data.DBT", std::ios::binary | std::ios::trunc);
  values << raw.memo;
  std::string block(512, 'v');
  for (uint32_t b = 1; b < end; ++b) {
    dbfio::Put32(reinterpret_cast<uint8_t*>(block.data()), 0x0008FFFF);
    dbfio::Put32(reinterpret_cast<uint8_t*>(block.data()) + 4, (end - b) * 512);
    values << block;
  }
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> record = raw.blank;
    dbfvalue::SetBlock(raw.fields[13], record, falling ? end - 1 - uint32_t(i) : 1 + uint32_t(i));
    records.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
  }
  records << '\x1A';
}

void BM_OpenNestedClaims(benchmark::State& state) {
  const int count = BenchSize(40000, 500);
  BenchFolder folder("cw_tablescale_nested");
  WriteNestedTable(folder.Path(), count, state.range(0) != 0);
  for (auto _ : state) {
    auto table = TDbfTable::Open((folder / "data.DBF").string(), false);
    benchmark::DoNotOptimize(table->PhysicalCount());
  }
  state.SetLabel(state.range(0) ? "falling" : "rising");
  state.counters["records/s"] = benchmark::Counter(double(count) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenNestedClaims)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_EncodeAndDrawAlone(benchmark::State& state) { EncodeAndDrawAlone(state, kReference); }
BENCHMARK(BM_EncodeAndDrawAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInApplication(argc, argv); }
