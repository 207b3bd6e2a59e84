// The bundled card printed from a table into a PDF through the card
// program's own report: the main window opens the stock template (layout
// picture, logo, seal, thirteen texts), shows the photo, barcode, logo and
// seal as the 显示 commands do, the picture window's table holds the card
// holders (Chinese texts, a 300 x 400 JPEG photo and a 1-bit Code 39
// barcode picture each), and the report prepares every card, with its
// print twins placed as the print command places them, and writes every
// page.
//
//   bench_cardpdf_bench --benchmark_filter=BM_CardsToPdf/1000
//   CW_CARDPDF_KEEP=/tmp/cards.pdf bench_cardpdf_bench --benchmark_filter=BM_CardsToPdf/20/
//   CW_CARDPDF_SPILL_MB=100000 bench_cardpdf_bench ...   (every prepared page
//   kept in memory: the reference for the report's bounded memory)
//   CW_CARDPDF_THREADS=0 bench_cardpdf_bench ...   (field pictures drawn and
//   the PDF written on the report's own thread; by default pictures on one
//   thread less than the processors, started as they pay, the PDF in runs
//   on up to four)
//
// Profiling the cards alone, without the set-up:
//   valgrind --tool=callgrind --instr-atstart=no bench_cardpdf_bench ...
//   mkfifo ctl; perf record -D -1 --control fifo:ctl ... with
//   CW_CARDPDF_PERF_CTL=ctl (perf is enabled when the cards start)
//
// Each case is meant to run alone in a fresh process (bench/cardpdf.sh
// does that and reads the peak memory), so that the set-up, which happens
// once, is not mixed with the cards: "setup_s" (program window, template,
// table) and "cards/s" (preparing and writing the PDF) are separate
// counters. The photos all differ in their bytes (each carries its own
// comment segment), so none is shared between cards.
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <stdexcept>
#include <tuple>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include "benchapp.h"
#include "barcode/barcode.h"
#include "benchrun.h"
#include "mainwindow.h"
#include "designer/main.h"
#include "imaging/view/qrdbpix.h"
#include "imaging/view/qrpix.h"
#include "platform/runtime/classes.h"
#include "platform/db/dbctrls.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfio.h"
#include "platform/db/dbtables.h"
#include "platform/graphics/fonts.h"
#include "platform/controls/forms.h"
#include "platform/graphics/graphics.h"
#include "platform/controls/menus.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportctrls.h"
#include "platform/runtime/gbk.h"
#include "platform/runtime/sysutils.h"
#include "records/dbpicsu.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The process's peak resident memory so far, in megabytes (VmHWM).
double PeakResidentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
  return 0;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// CPU seconds of the whole process (every thread) so far: on a shared
// machine the CPU time a card takes says more than the wall clock.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// The measured part starts and ends: a profiler run counts the cards, not
// the set-up (callgrind started with --instr-atstart=no, or perf started
// disabled with a control fifo named by CW_CARDPDF_PERF_CTL).
void PerfControl(const char* command) {
  if (const char* fifo = std::getenv("CW_CARDPDF_PERF_CTL")) std::ofstream(fifo) << command << std::endl;
}
void StartMeasured() {
  PerfControl("enable");
  CALLGRIND_START_INSTRUMENTATION;
}
void StopMeasured() {
  CALLGRIND_STOP_INSTRUMENTATION;
  PerfControl("disable");
}

// CPU seconds of the calling thread alone: the report's own thread, which
// walks the table while other threads draw parts of the cards.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// A portrait-like 300 x 400 photo: shaded background, a face, a collar.
std::string PhotoJpeg() {
  QImage photo(300, 400, QImage::Format_RGB32);
  QPainter painter(&photo);
  QLinearGradient back(0, 0, 300, 400);
  back.setColorAt(0, QColor(120, 160, 210));
  back.setColorAt(1, QColor(40, 70, 120));
  painter.fillRect(photo.rect(), back);
  painter.setRenderHint(QPainter::Antialiasing);
  QRadialGradient face(150, 150, 90);
  face.setColorAt(0, QColor(240, 200, 170));
  face.setColorAt(1, QColor(190, 140, 110));
  painter.setBrush(face);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(150, 160), 75, 95);
  painter.setBrush(QColor(30, 30, 40));
  painter.drawRoundedRect(40, 300, 220, 140, 60, 60);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  photo.save(&buffer, "JPG", 85);
  return bytes.toStdString();
}

// The photo with a comment segment naming the record after its start
// marker: the same picture in bytes of its own.
std::string PhotoOfRecord(const std::string& photo, int record) {
  const std::string text = "card " + std::to_string(record);
  const size_t length = text.size() + 2;
  std::string comment = {'\xFF', '\xFE', char(length >> 8), char(length & 0xFF)};
  return photo.substr(0, 2) + comment + text + photo.substr(2);
}

// The form the cases below store their photos in: empty for JPEG, else
// "BMP" or "PNG" (a picture the report draws rather than embeds).
std::string PhotoFormat;

// The photo of record `record` in PhotoFormat: the JPEG's pixels with the
// record's number in the first pixel, so that no two are the same.
std::string PhotoInFormat(const std::string& jpeg, int record) {
  QImage photo = QImage::fromData(QByteArray::fromStdString(jpeg), "JPG").convertToFormat(QImage::Format_RGB32);
  photo.setPixel(0, 0, qRgb(record & 0xFF, (record >> 8) & 0xFF, (record >> 16) & 0xFF));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  photo.save(&buffer, PhotoFormat.c_str());
  return bytes.toStdString();
}

// A Code 39 barcode picture of `text`, as the bytes of a 1-bit BMP (the
// form the barcode batch stores).
std::string BarcodeBmp(TBarcode& barcode, const std::string& text, const std::string& file) {
  barcode.SetBar_Caption(text);
  barcode.SaveToFileEx(4, file, true, 1);
  TBitmap picture;
  picture.LoadFromFile(file);
  picture.SetPixelFormat(pf1bit);
  TMemoryStream bytes;
  picture.SaveToStream(&bytes);
  return std::string(static_cast<const char*>(bytes.Memory()), size_t(bytes.GetSize()));
}

// The thirteen texts of record `i` (fields AAAA to MMMM).
std::vector<std::string> RecordTexts(int i) {
  const char* surnames[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄"};
  return {std::string(surnames[i % 8]) + "小明" + std::to_string(i),
          "卡片设计有限公司",
          "海淀区中关村" + std::to_string(i) + "号",
          "010-6275" + std::to_string(1000 + i % 9000),
          "工程师",
          "三楼" + std::to_string(300 + i % 40) + "室",
          "NO." + std::to_string(100000 + i),
          "研发部",
          std::to_string(10000000 + i),
          std::to_string(20000000 + i),
          "138" + std::to_string(10000000 + i),
          "u" + std::to_string(i) + "@cw.cn",
          "备注：第" + std::to_string(i) + "张卡"};
}

// Cards posted one by one before the rest are written in bulk.
constexpr int kPostedCards = 1000;

// A barcode picture of its own for card `i`: the posted card's barcode it
// repeats, with the card's number in the bits of its bottom row (a row the
// module grid is not read from), so no two cards share a picture.
std::string BarcodeOfCard(const std::vector<std::string>& barcodes, int i) {
  std::string bmp = barcodes[size_t(i - 1) % barcodes.size()];
  uint32_t bits = 0;
  std::memcpy(&bits, bmp.data() + 10, 4);  // where the pixel rows start
  for (int b = 0; b < 24 && bits + 3 < bmp.size(); ++b)
    if ((i >> b) & 1) bmp[bits + size_t(b / 8)] = char(bmp[bits + size_t(b / 8)] ^ (0x80 >> (b % 8)));
  return bmp;
}

// Cards first..last appended to the dBASE IV table `dbf` and its memo file
// directly: each field picture is a content of the memo file (a length
// header, then the bytes, in whole blocks), each record names its blocks.
void AppendInBulk(const fs::path& dbf, int first, int last, const std::string& photo,
                  const std::vector<std::string>& barcodes) {
  std::vector<uint8_t> blank;
  std::vector<TDbfField> fields;
  int64_t count = 0;
  {
    std::unique_ptr<TDbfTable> table = TDbfTable::Open(dbf.string(), true);
    blank = table->BlankRecord();
    fields = table->Fields();
    count = table->PhysicalCount();
  }
  auto field = [&](const std::string& name) -> const TDbfField& {
    for (const TDbfField& f : fields)
      if (f.Name == name) return f;
    throw std::runtime_error("no field " + name);
  };
  fs::path dbt = dbf;
  dbt.replace_extension(".DBT");
  std::fstream memo(dbt, std::ios::in | std::ios::out | std::ios::binary);
  std::fstream table(dbf, std::ios::in | std::ios::out | std::ios::binary);
  uint8_t head[32] = {};
  memo.read(reinterpret_cast<char*>(head), 32);
  uint32_t nextFree = 0;
  uint16_t blockSize = 0;
  std::memcpy(&nextFree, head, 4);
  std::memcpy(&blockSize, head + 20, 2);
  table.read(reinterpret_cast<char*>(head), 32);
  uint16_t headerLength = 0;
  std::memcpy(&headerLength, head + 8, 2);
  std::string memoBytes, records;
  auto putBlob = [&](std::vector<uint8_t>& record, const TDbfField& f, const std::string& data) {
    const uint32_t block = nextFree + uint32_t(memoBytes.size() / blockSize);
    const uint32_t length = uint32_t(data.size() + 8);
    memoBytes.append("\xFF\xFF\x08\x00", 4);
    memoBytes.append(reinterpret_cast<const char*>(&length), 4);
    memoBytes.append(data);
    memoBytes.resize((memoBytes.size() + blockSize - 1) / blockSize * blockSize, '\0');
    char digits[16];
    std::snprintf(digits, sizeof digits, "%10u", block);
    std::memcpy(record.data() + f.Offset, digits, size_t(f.Length));
  };
  // Written a thousand cards at a time: the set-up must not hold the
  // table's bytes (gigabytes at 200,000 cards) in memory.
  int64_t memoAt = int64_t(nextFree) * blockSize;
  int64_t recordAt = int64_t(headerLength) + count * int64_t(blank.size());
  auto flush = [&] {
    memo.seekp(std::streamoff(memoAt));
    memo.write(memoBytes.data(), std::streamsize(memoBytes.size()));
    memoAt += int64_t(memoBytes.size());
    nextFree += uint32_t(memoBytes.size() / blockSize);
    memoBytes.clear();
    table.seekp(std::streamoff(recordAt));
    table.write(records.data(), std::streamsize(records.size()));
    recordAt += int64_t(records.size());
    records.clear();
  };
  for (int i = first; i <= last; ++i) {
    std::vector<uint8_t> record = blank;
    const std::vector<std::string> texts = RecordTexts(i);
    for (size_t c = 0; c < texts.size(); ++c) {
      const TDbfField& f = field(std::string(4, char('A' + c)));
      const std::string gbk(GbkTruncate(Utf8ToGbk(texts[c]), size_t(f.Length)));
      std::memcpy(record.data() + f.Offset, gbk.data(), gbk.size());
    }
    putBlob(record, field("PIC"), PhotoOfRecord(photo, i));
    putBlob(record, field("BARCODE"), BarcodeOfCard(barcodes, i));
    records.append(reinterpret_cast<const char*>(record.data()), record.size());
    if ((i - first) % 1000 == 999) flush();
  }
  records.push_back('\x1A');
  flush();
  memo.seekp(0);
  memo.write(reinterpret_cast<const char*>(&nextFree), 4);
  const uint32_t total = uint32_t(count + (last - first + 1));
  table.seekp(4);
  table.write(reinterpret_cast<const char*>(&total), 4);
  if (!memo || !table) throw std::runtime_error("the card table could not be written");
}

// A program folder with the stock data, a private desktop, the window and
// the bundled template opened, the table of `records` card holders bound.
struct CardProgram {
  BenchFolder folder{"cw_cardpdf_bench"};
  fs::path base = folder.Path();
  TMainForm* main = nullptr;

  explicit CardProgram(int records) {
    fs::create_directories(base / "program");
    fs::copy(CW_DATA_DIR, base / "program" / "data", fs::copy_options::recursive);
    main = ShowMainWindow(base, base / "program" / "data");
    ShowItems();
    ReadableTexts();
    // As the print command does before it prepares.
    main->PlacePrintTwins();
    MakeTable(records);
    PaintShownWindows();
  }
  ~CardProgram() {
    FormPicEdit->Free();
    main->Free();
  }

  // The photo, barcode, logo and seal shown as their 显示 commands show
  // them: the command arms the item, a release on the layout picture
  // places it. The photo goes right of the texts; the others stay where
  // the template has them.
  void ShowItems() {
    main->ShowHints = false;  // no one-time hint boxes in a bench
    main->PicOne->SetBounds(245, 45, 75, 100);
    const std::tuple<TControl*, TMenuItem*, bool*> items[] = {{main->PicOne, main->NShowPhoto, &PhotoShown},
                                                              {main->BarcodeSet, main->NBarcodeS, &BarcodeShown},
                                                              {main->SignPic, main->NShowSignPic, &LogoShown},
                                                              {main->ImageZhang, main->NZhang, &SealShown}};
    for (const auto& [item, show, shown] : items) {
      if (item->GetVisible()) continue;
      if (*shown) show->Click();  // taken for shown: the first click hides it
      show->Click();
      main->PlaceArmedItem(item->GetLeft(), item->GetTop());
    }
  }
  // Texts in boxes too narrow for a name are widened to the photo's left
  // edge, as a user sizes them; a template with readable boxes keeps them.
  void ReadableTexts() {
    for (size_t k = 0; k < main->QRDBTexts.size(); ++k) {
      TQRDBText* twin = main->QRDBTexts[k];
      TControl* text = main->DBTexts[k];
      if (!twin || !text || twin->GetWidth() >= 100) continue;
      const int width = std::max(main->PicOne->GetLeft() - 5 - twin->GetLeft(), 100);
      for (TControl* c : {static_cast<TControl*>(twin), text}) c->SetWidth(width);
    }
  }

  // The first cards (up to kPostedCards) are posted as a user adds them;
  // the rest are written straight into the table's files (AppendInBulk),
  // so that a table of 200,000 cards is made in seconds.
  void MakeTable(int records) {
    const fs::path folder = base / "cards";
    fs::create_directories(folder);
    std::vector<TDbfField> columns;
    for (char c = 'A'; c <= 'M'; ++c) columns.push_back({std::string(4, c), 'C', 60, 0, 0});
    for (const char* name : {"PIC", "BACKGROUND", "BARCODE"}) columns.push_back({name, 'B', 10, 0, 0});
    TDbfTable::Create((folder / "data.DBF").string(), dbfLevel4, columns);
    const std::string photo = PhotoJpeg();
    TBarcode barcode(nullptr);
    barcode.SetBar_CodeType(CODE39);
    const std::string barFile = (folder / "bar.bmp").string();
    TTable* table = FormPicEdit->Table1;
    table->Close();
    table->SetDatabaseName(folder.string() + "/");
    table->SetTableName("data.DBF");
    table->Open();
    table->DisableControls();
    // The table is made in the set-up: its posts need not wait for the disk.
    const dbfio::NoDiskSync quick;
    std::vector<std::string> barcodes;
    for (int i = 1; i <= std::min(records, kPostedCards); ++i) {
      table->Append();
      const std::vector<std::string> texts = RecordTexts(i);
      for (size_t c = 0; c < texts.size(); ++c) table->FieldByName(std::string(4, char('A' + c)))->SetAsString(texts[c]);
      table->FieldByName("PIC")->SetAsString(PhotoFormat.empty() ? PhotoOfRecord(photo, i) : PhotoInFormat(photo, i));
      barcodes.push_back(BarcodeBmp(barcode, std::to_string(100000 + i), barFile));
      table->FieldByName("BARCODE")->SetAsString(barcodes.back());
      table->Post();
    }
    if (records > kPostedCards) {
      table->Close();
      AppendInBulk(folder / "data.DBF", kPostedCards + 1, records, photo, barcodes);
      table->Open();
    }
    table->EnableControls();
    table->First();
  }
};

void BM_CardsToPdf(benchmark::State& state) {
  const int records = int(state.range(0));
  const auto setupStart = Clock::now();
  CardProgram program(records);
  const double setup = Seconds(setupStart);
  const double setupPeak = PeakResidentMB();
  TQuickRep* report = program.main->QuickRep1;
  if (const char* threads = std::getenv("CW_CARDPDF_THREADS")) report->QRPrinter->Threads = std::atoi(threads);
  // The prepared pages' memory bound in MiB (CW_CARDPDF_SPILL_MB=100000
  // keeps every page in memory, as the report did before it had one).
  if (const char* bound = std::getenv("CW_CARDPDF_SPILL_MB")) report->QRPrinter->SpillBound = size_t(std::atof(bound) * 1048576);
  const std::string pdf = (program.base / "cards.pdf").string();
  double prepareSeconds = 0, pdfSeconds = 0, prepareThreadCpu = 0;
  const double cpuStart = CpuSeconds();
  StartMeasured();
  for (auto _ : state) {
    const auto start = Clock::now();
    const double threadCpu = ThreadCpuSeconds();
    report->Prepare();
    prepareSeconds += Seconds(start);
    prepareThreadCpu += ThreadCpuSeconds() - threadCpu;
    state.counters["peak_prepared_MB"] = PeakResidentMB();
    const auto written = Clock::now();
    report->QRPrinter->ExportToPdf(pdf, 1, report->PageCount());
    pdfSeconds += Seconds(written);
  }
  StopMeasured();
  const double cpu = CpuSeconds() - cpuStart;
  state.counters["cards/s"] = double(records) * state.iterations() / (prepareSeconds + pdfSeconds);
  state.counters["cpu_ms/card"] = 1000 * cpu / (double(records) * state.iterations());
  state.counters["prepare_s"] = prepareSeconds / state.iterations();
  // Of which the report's own thread was at work (the rest it waited).
  state.counters["prepare_own_cpu_s"] = prepareThreadCpu / state.iterations();
  state.counters["pdf_s"] = pdfSeconds / state.iterations();
  state.counters["pictures_MB"] = double(report->QRPrinter->Pictures().Bytes()) / 1e6;
  state.counters["setup_s"] = setup;
  state.counters["peak_setup_MB"] = setupPeak;
  state.counters["peak_MB"] = PeakResidentMB();
  state.counters["threads"] = report->QRPrinter->Threads;
  state.counters["pages"] = report->PageCount();
  state.counters["pdf_MB"] = double(fs::file_size(pdf)) / 1e6;
  // A copy of the file to look at (CW_CARDPDF_KEEP=path), e.g. to compare
  // its rendered pages with those of an earlier build; the first page as
  // the preview draws it goes beside it (path.png).
  if (const char* keep = std::getenv("CW_CARDPDF_KEEP")) {
    fs::copy_file(pdf, keep, fs::copy_options::overwrite_existing);
    report->QRPrinter->GetPage(1)->ToImage(TQRPrinter::RecordDpi).save(QString::fromStdString(std::string(keep) + ".png"));
  }
}
// The same cards with their photos stored as BMP or PNG files: the report
// draws each photo's pixels onto the page rather than embedding its bytes.
void BM_BmpCardsToPdf(benchmark::State& state) {
  PhotoFormat = "BMP";
  BM_CardsToPdf(state);
  PhotoFormat.clear();
}
void BM_PngCardsToPdf(benchmark::State& state) {
  PhotoFormat = "PNG";
  BM_CardsToPdf(state);
  PhotoFormat.clear();
}

// The reference: the same cards drawn straight into Qt's PDF writer on one
// thread, as a program without a report would draw them: the layout
// picture, logo and seal (the same QImage each card, which the writer keeps
// once), the record's thirteen texts in the card's fonts and boxes, its
// photo and barcode decoded from their bytes and drawn into their boxes.
// Boxes, fonts and page flow are read off the card report; no table, no
// kept pages. Qt's writer compresses each photo again where ours embeds the
// JPEG bytes.
void BM_QtPdfReference(benchmark::State& state) {
  const int records = int(state.range(0));
  const auto setupStart = Clock::now();
  CardProgram program(0);
  TMainForm* m = program.main;
  const QString mode = QString::fromStdString((program.base / "program" / "data" / "Mode").string());
  const QImage layout(mode + "/Untitle.JPG");
  // The logo and seal print with their white left out, as on the card.
  auto withoutWhite = [](QImage picture) {
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    picture.setAlphaChannel(picture.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskOutColor));
    return picture;
  };
  const QImage logo = withoutWhite(QImage(mode + "/SignPic.bmp")), seal = withoutWhite(QImage(mode + "/ZhangPic.bmp"));
  const std::string photo = PhotoJpeg();
  TBarcode barcode(nullptr);
  barcode.SetBar_CodeType(CODE39);
  const std::string barFile = (program.base / "bar.bmp").string();
  // The card table's pictures: a barcode made for each posted card, the
  // later cards' barcodes and every photo made from them as each card is
  // drawn (a copy of a few KB each, as the report reads them from the
  // table), so that 50,000 cards' pictures need not be held at once.
  std::vector<std::string> barcodes;
  for (int i = 1; i <= std::min(records, kPostedCards); ++i)
    barcodes.push_back(BarcodeBmp(barcode, std::to_string(100000 + i), barFile));
  auto box = [](TControl* c) { return QRect(c->GetLeft(), c->GetTop(), c->GetWidth(), c->GetHeight()); };
  struct Text {
    QRect box;
    QFont font;
    QColor colour;
    int field;
  };
  std::vector<Text> texts;
  for (int k = 0; k < int(m->QRDBTexts.size()); ++k) {
    TQRDBText* t = m->QRDBTexts[size_t(k)];
    if (!t->GetEnabled()) continue;
    TFont* f = t->GetFont();
    const TColor c = f->Color;
    texts.push_back({box(t), MakeQFont(f->Name, f->Height, f->Style), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF),
                     t->DataField.empty() ? k : t->DataField[0] - 'A'});
  }
  const TQRPage& page = m->QuickRep1->Page;
  const double mmToScreen = 96 / 25.4;
  const int columns = std::max(1, page.Columns);
  const double columnMm = (page.PageWidth() - page.LeftMargin - page.RightMargin - (columns - 1) * page.ColumnSpace) / columns;
  const int band = m->DetailBand1->GetHeight();
  const int perColumn = std::max(1, int((page.PageLength() - page.TopMargin - page.BottomMargin) * mmToScreen) / band);
  const double setup = Seconds(setupStart);
  const std::string pdf = (program.base / "reference.pdf").string();
  const double cpuStart = CpuSeconds();
  double seconds = 0;
  StartMeasured();
  for (auto _ : state) {
    const auto start = Clock::now();
    QPdfWriter writer(QString::fromStdString(pdf));
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QSizeF(page.PageWidth(), page.PageLength()), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.scale(300 / 96.0, 300 / 96.0);  // draw in the card's screen pixels
    for (int i = 0; i < records; ++i) {
      const int slot = i % (perColumn * columns);
      if (i > 0 && slot == 0) writer.newPage();
      const int column = slot / perColumn, row = slot % perColumn;
      painter.save();
      painter.translate((page.LeftMargin + column * (columnMm + page.ColumnSpace)) * mmToScreen,
                        page.TopMargin * mmToScreen + row * band);
      painter.drawImage(box(m->QRDrawor), layout);
      painter.drawImage(box(m->QRSignPic), logo);
      painter.drawImage(box(m->QRImageZhang), seal);
      const std::vector<std::string> values = RecordTexts(i + 1);
      for (const Text& t : texts) {
        painter.setFont(t.font);
        painter.setPen(t.colour);
        // The box grows downwards to hold every line, as the card's texts do.
        painter.drawText(t.box.adjusted(0, 0, 0, band), Qt::TextWordWrap, QString::fromStdString(values[size_t(t.field) % values.size()]));
      }
      painter.drawImage(box(m->QRDBPicOne), QImage::fromData(QByteArray::fromStdString(PhotoOfRecord(photo, i + 1)), "JPG"));
      const std::string bar = i < kPostedCards ? barcodes[size_t(i)] : BarcodeOfCard(barcodes, i + 1);
      painter.drawImage(box(m->QRDBBarCode), QImage::fromData(QByteArray::fromStdString(bar), "BMP"));
      painter.restore();
    }
    painter.end();
    seconds += Seconds(start);
  }
  StopMeasured();
  state.counters["cards/s"] = double(records) * state.iterations() / seconds;
  state.counters["cpu_ms/card"] = 1000 * (CpuSeconds() - cpuStart) / (double(records) * state.iterations());
  state.counters["setup_s"] = setup;
  state.counters["pdf_MB"] = double(fs::file_size(pdf)) / 1e6;
  if (const char* keep = std::getenv("CW_CARDPDF_KEEP"))
    fs::copy_file(pdf, std::string(keep) + ".reference.pdf", fs::copy_options::overwrite_existing);
}

// Two cards on a large layout picture (argument: its side in pixels; 0
// keeps the template's own picture, the reference in the same run):
// preparing and writing the PDF, and the picture store's memory after.
void BM_LargeLayoutPicture(benchmark::State& state) {
  const int side = int(state.range(0));
  CardProgram program(2);
  if (side > 0) {
    // A 24-bit picture as a large JPEG loads, shaded so that it does not
    // compress to nothing.
    LayoutPrintBitmap->SetPixelFormat(pf24bit);
    LayoutPrintBitmap->SetSize(side, side);
    for (int y = 0; y < side; ++y) {
      uint8_t* row = LayoutPrintBitmap->ScanLine(y);
      for (int x = 0; x < side; ++x) {
        row[3 * x] = uint8_t(x * 255 / side);
        row[3 * x + 1] = uint8_t(y * 255 / side);
        row[3 * x + 2] = uint8_t((x ^ y) & 0xFF);
      }
    }
    program.main->QRDrawor->SetAttachedBitmap(LayoutPrintBitmap);
  }
  TQuickRep* report = program.main->QuickRep1;
  const std::string pdf = (program.base / "cards.pdf").string();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    report->Prepare();
    report->QRPrinter->ExportToPdf(pdf, 1, report->PageCount());
    seconds += Seconds(start);
  }
  state.counters["s"] = seconds / state.iterations();
  state.counters["pictures_MB"] = double(report->QRPrinter->Pictures().Bytes()) / 1e6;
  state.counters["pdf_MB"] = double(fs::file_size(pdf)) / 1e6;
}
BENCHMARK(BM_LargeLayoutPicture)->Arg(0)->Arg(8000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One iteration: the first is the cold run the figures are about.
// The 20-card case is for looking at the file, not for timing.
void CardCounts(benchmark::internal::Benchmark* b) {
  b->Arg(20);
  if (!SmokeRun()) b->Arg(1000)->Arg(10000);
}
// The report's memory must not grow with the cards: it runs to 200,000.
// The reference, whose writer keeps an entry for every object of its one
// file and takes some 50 s for 50,000 cards, stops there.
void LongCardCounts(benchmark::internal::Benchmark* b) {
  CardCounts(b);
  if (!SmokeRun()) b->Arg(50000)->Arg(200000);
}
void ReferenceCardCounts(benchmark::internal::Benchmark* b) {
  CardCounts(b);
  if (!SmokeRun()) b->Arg(50000);
}
BENCHMARK(BM_CardsToPdf)->Apply(LongCardCounts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
// Photos of other forms at the smaller sizes (a PNG photo takes a few
// milliseconds to make, in the set-up).
void OtherPhotoCounts(benchmark::internal::Benchmark* b) {
  b->Arg(20);
  if (!SmokeRun()) b->Arg(1000);
}
BENCHMARK(BM_BmpCardsToPdf)->Apply(OtherPhotoCounts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_PngCardsToPdf)->Apply(OtherPhotoCounts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_QtPdfReference)->Apply(ReferenceCardCounts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInApplication(argc, argv); }
