// Prepared pages past the report's memory bound go into a temporary file:
// read back they are the pages kept in memory, drawing for drawing and
// pixel for pixel, in the preview and in the PDF; the file never shows in
// its folder and is gone with the report; a full disk ends the print with
// a message and no output file.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "drawdib_support.h"
#include "pdftest_support.h"
#include "platform/controls/forms.h"
#include "platform/db/dbtables.h"
#include "platform/db/dbtest_support.h"
#include "platform/report/printers.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportctrls.h"
#include "platform/report/qreportspill.h"
#include "platform/report/qrpreview.h"
#include "platform/runtime/privatetemp.h"
#include "platform/runtime/sysutils.h"
#include "support/testenv.h"

namespace {

namespace fs = std::filesystem;
constexpr int kInch = 96;

std::string Jpeg(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "JPG").write(image);
  return bytes.toStdString();
}

// A card: a picture every card repeats (DrawDib), ink drawn pixel by pixel
// (a ramp of its own on each card: pictures only that card's page holds),
// a two-colour mark of its own and a JPEG photo of its own.
class CardPrintable : public TQRPrintable {
 public:
  TBitmap picture;
  std::vector<std::string> photos;
  void Print(double OfsX, double OfsY) override {
    TQRPrinter* p = ParentReport->QRPrinter;
    const int x = p->XPos(OfsX + Size().Left), y = p->YPos(OfsY + Size().Top);
    const int record = ParentReport->DetailNumber();
    cwtest::DrawDibStretch(p->Canvas, picture, x, y, 200, 100);
    for (int row = 0; row < 200; ++row)
      for (int col = 0; col < 12; ++col)
        p->Canvas->SetPixel(x + 210 + col, y + row, RGB(col * 20, (record * 7) % 256, col * 20 + row % 3));
    for (int bit = 0; bit < 8; ++bit)
      if ((record >> bit) & 1) p->Canvas->FillRect({x + bit * 8, y + 120, x + bit * 8 + 6, y + 140});
    p->AddJpeg({x, y + 150, x + 120, y + 310}, photos[size_t(record - 1) % photos.size()]);
  }
};

class ReportSpill : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ScreenPixelsPerInch(), kInch);
    fs::create_directories(spillFolder);
    setenv("CW_PRINTER_PDF", dir.file("printer.pdf").c_str(), 1);
    report = new TQuickRep(&form);
    report->DataSet = &table;
    report->QRPrinter->SetSpillFolder(spillFolder.string());
    auto* detail = new TQRBand(&form);
    detail->SetParent(report);
    detail->SetHeight(kInch);
    card = new CardPrintable;
    card->SetParent(detail);
    card->SetBounds(kInch, 0, kInch, kInch);
    cwtest::FillPicture(card->picture, 20, 10, clBlue);
    for (int i = 0; i < 25; ++i) {
      QImage photo(60, 80, QImage::Format_RGB32);
      photo.fill(QColor(10 * i, 200 - 5 * i, 90));
      card->photos.push_back(Jpeg(photo));
    }
    auto* name = new TQRDBText(&form);
    name->SetParent(detail);
    name->SetBounds(0, 0, 90, 16);
    name->DataSet = &table;
    name->DataField = "AAAA";
    dbtest::CreateCardTable(table, dir.path().string(), 60);
    for (int i = 1; i <= 25; ++i) {
      table.Append();
      table.FieldByName("AAAA")->SetAsString("卡" + std::to_string(i));
      table.Post();
    }
  }
  void TearDown() override {
    TQRSpillFile::FailWritesPast(-1);
    unsetenv("CW_PRINTER_PDF");
  }

  // Prepares with everything kept in memory, or (bound 0) every finished
  // page in the temporary file.
  void Prepare(size_t bound) {
    report->QRPrinter->SpillBound = bound;
    report->Prepare();
  }

  // A page's drawings as text: every field, pictures by their pixels.
  static std::string Described(const TQRPagePicture& page) {
    std::ostringstream out;
    out << page.PageWidth() << 'x' << page.PageHeight() << '@' << page.Resolution() << '\n';
    for (const TQRDrawing& d : page.Drawings()) {
      out << int(d.Kind) << ' ' << d.Box.Left << ',' << d.Box.Top << ',' << d.Box.Right << ',' << d.Box.Bottom << ' '
          << d.Color << ' ' << d.PenWidth << ' ' << int(d.PenStyle) << ' ' << d.X << ',' << d.Y << ' '
          << d.FontHeight << ' ' << int(d.FontStyle) << ' ' << d.FontName << " [" << d.Text << "]";
      if (d.Picture) {
        out << " picture " << d.Picture->size().width() << 'x' << d.Picture->size().height();
        if (d.Picture->IsJpeg()) {
          out << " jpeg " << std::hash<std::string>()(d.Picture->Jpeg()) << ' ' << d.Picture->Components();
        } else {
          // The colours of the pixels (not the padding after each row).
          const QImage pixels = d.Picture->Pixels();
          const QImage argb = pixels.convertToFormat(QImage::Format_ARGB32);
          out << " format " << int(pixels.format()) << " pixels "
              << qHashBits(argb.constBits(), size_t(argb.sizeInBytes()));
        }
      }
      out << '\n';
    }
    return out.str();
  }

  // File names in the spill folder, and this process's open files there.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(spillFolder)) names.push_back(entry.path().string());
    return names;
  }
  int OpenSpillFiles() const {
    int open = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      const std::string target = fs::read_symlink(fd.path(), error).string();
      open += !error && target.rfind(spillFolder.string(), 0) == 0;
    }
    return open;
  }

  cwtest::TempDir dir;
  fs::path spillFolder = dir.path() / "spill";
  TTable table;
  TForm form{nullptr};
  TQuickRep* report;
  CardPrintable* card;
};

TEST_F(ReportSpill, SpilledPagesReadBackAsThePagesKeptInMemory) {
  Prepare(size_t(1) << 40);
  const int pages = report->PageCount();
  ASSERT_GE(pages, 3);
  EXPECT_EQ(report->QRPrinter->SpilledPages(), 0);
  EXPECT_EQ(report->QRPrinter->SpilledBytes(), 0);
  const size_t keptPictures = report->QRPrinter->Pictures().Count();
  std::vector<std::string> kept;
  std::vector<QImage> keptImages;
  for (int p = 1; p <= pages; ++p) {
    kept.push_back(Described(*report->QRPrinter->GetPage(p)));
    keptImages.push_back(report->QRPrinter->GetPage(p)->ToImage(150));
  }
  const std::string keptPdf = dir.file("kept.pdf");
  ASSERT_EQ(report->QRPrinter->ExportToPdf(keptPdf, 1, pages), pages);

  Prepare(0);
  ASSERT_EQ(report->PageCount(), pages);
  // Every page but the last went into the file, and the pictures only they
  // held with them.
  EXPECT_EQ(report->QRPrinter->SpilledPages(), pages - 1);
  EXPECT_GT(report->QRPrinter->SpilledBytes(), 25 * 300);
  EXPECT_LT(report->QRPrinter->Pictures().Count(), keptPictures / 2);
  // Read back in any order, and again after others pushed them out; a
  // page asked for stays whole for its holder however many are read after
  // it.
  const auto firstRead = report->QRPrinter->GetPage(1);
  for (int p : {2, 1, pages, 3, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "page " << p);
    const auto page = report->QRPrinter->GetPage(p);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Described(*page), kept[size_t(p - 1)]);
    EXPECT_TRUE(page->ToImage(150) == keptImages[size_t(p - 1)]);
    for (int other = 1; other <= pages; ++other) report->QRPrinter->GetPage(other);
  }
  EXPECT_EQ(Described(*firstRead), kept[0]);
  // The PDF of read-back pages shows what the kept pages' PDF shows, with
  // each photo in its own bytes.
  const std::string spilledPdf = dir.file("spilled.pdf");
  ASSERT_EQ(report->QRPrinter->ExportToPdf(spilledPdf, 1, pages), pages);
  const std::vector<QImage> a = pdftest::RenderPdf(keptPdf, 50), b = pdftest::RenderPdf(spilledPdf, 50);
  ASSERT_EQ(a.size(), size_t(pages));
  ASSERT_EQ(b.size(), a.size());
  for (size_t p = 0; p < a.size(); ++p) EXPECT_TRUE(a[p] == b[p]) << "page " << p + 1;
  std::ifstream file(spilledPdf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int jpegs = 0;
  for (size_t at = bytes.find("/DCTDecode"); at != std::string::npos; at = bytes.find("/DCTDecode", at + 1)) ++jpegs;
  EXPECT_EQ(jpegs, 25);
  // Pages held, one read back and one in memory, outlive the pages dropped.
  const auto spilled = report->QRPrinter->GetPage(2), last = report->QRPrinter->GetPage(pages);
  report->QRPrinter->Cleanup();
  EXPECT_EQ(Described(*spilled), kept[1]);
  EXPECT_EQ(Described(*last), kept[size_t(pages - 1)]);
  EXPECT_TRUE(spilled->ToImage(150) == keptImages[1]);
}

TEST_F(ReportSpill, PicturePlacesPackInEightBytesAndKeepTheRestAside) {
  constexpr uint64_t kAside = TQRFilePlaces::kAside, kNotFiled = TQRFilePlaces::kNotFiled;
  constexpr int64_t kTiB = int64_t(1) << 40;
  struct Case {
    int64_t offset;
    uint32_t length;
    uint64_t packed;
  } cases[] = {
      {-1, 0, kNotFiled},
      {0, 1, 1},
      {0, 0xFFFFFE, 0xFFFFFE},
      {0, 0xFFFFFF, kAside},  // the length that marks a place aside
      {0, 0x1000000, kAside},
      {7, 0xFFFFFFFF, kAside},
      {0, 0, kAside},  // would read as not filed
      {int64_t(1) << 32, 77, uint64_t(1) << 56 | 77},
      {kTiB - 1, 0xFFFFFE, 0xFFFFFFFFFFFFFFFE},
      {kTiB, 1, kAside},
      {int64_t(1) << 62, 5, kAside},
  };
  TQRFilePlaces places;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << c.offset << ", " << c.length);
    EXPECT_EQ(TQRFilePlaces::Pack({c.offset, c.length}), c.packed);
    if (c.packed != kAside && c.packed != kNotFiled) {
      const TQRFilePlace back = TQRFilePlaces::Unpack(c.packed);
      EXPECT_EQ(back.Offset, c.offset);
      EXPECT_EQ(back.Length, c.length);
    }
    places.Set(uint32_t(i * 5000 + 1), {c.offset, c.length});  // across blocks
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << c.offset << ", " << c.length);
    const TQRFilePlace back = places.Get(uint32_t(i * 5000 + 1));
    EXPECT_EQ(back.Offset, c.offset);
    EXPECT_EQ(back.Length, c.length);
    EXPECT_EQ(places.Filed(uint32_t(i * 5000 + 1)), c.offset >= 0);
    EXPECT_FALSE(places.Filed(uint32_t(i * 5000 + 2)));
  }
  EXPECT_FALSE(places.Filed(0));
  EXPECT_FALSE(places.Filed(~0u));
  // A place kept aside and set again in 8 bytes reads as the new one.
  places.Set(5001, {40, 2});
  EXPECT_EQ(places.Get(5001).Offset, 40);
  EXPECT_EQ(places.Get(5001).Length, 2u);
  places.Clear();
  EXPECT_FALSE(places.Filed(5));
}

TEST_F(ReportSpill, PicturesPast16MiBGoIntoTheFileAndComeBackWhole) {
  // An image and a JPEG's bytes each longer than a packed length holds,
  // and a picture after them, at an offset past 24 bits.
  QImage big(2100, 2100, QImage::Format_ARGB32);
  for (int y = 0; y < big.height(); ++y)
    for (int x = 0; x < big.width(); ++x) big.setPixel(x, y, qRgba(x % 256, y % 256, (x ^ y) % 256, 255 - x % 7));
  ASSERT_GT(big.sizeInBytes(), 16 << 20);
  std::string bigJpeg(17 << 20, '\0');
  for (size_t i = 0; i < bigJpeg.size(); ++i) bigJpeg[i] = char(i * 2654435761u >> 13);
  QImage small(5, 3, QImage::Format_RGB32);
  small.fill(QColor(1, 2, 3));

  TQRPictureStore store;
  store.SetSpillFolder(spillFolder.string());
  TQRPagePicture page(800, 600, 300);
  for (TQRPictureRef picture : {store.Share(big), store.ShareJpeg(bigJpeg, 300, 200, 3), store.Share(small)}) {
    TQRDrawing d;
    d.Kind = TQRDrawing::dkPicture;
    d.Box = {0, 0, 10, 10};
    d.Picture = std::move(picture);
    page.Add(std::move(d));
  }
  const TQRFilePlace place = store.SpillPage(page);
  EXPECT_EQ(store.Count(), 0u);  // every picture went with the page
  EXPECT_GT(store.SpilledBytes(), int64_t(33) << 20);
  page.TakeDrawings();  // nothing of them left in memory

  const std::unique_ptr<TQRPagePicture> back = store.ReadPage(place);
  ASSERT_EQ(back->Drawings().size(), 3u);
  EXPECT_TRUE(back->Drawings()[0].Picture->Pixels() == big);
  ASSERT_TRUE(back->Drawings()[1].Picture->IsJpeg());
  EXPECT_EQ(back->Drawings()[1].Picture->size(), QSize(300, 200));
  EXPECT_TRUE(back->Drawings()[1].Picture->Jpeg() == bigJpeg);
  EXPECT_TRUE(back->Drawings()[2].Picture->Pixels() == small);
}

TEST_F(ReportSpill, ThePreviewShowsASpilledPage) {
  auto* preview = new TQRPreview(&form);
  preview->SetParent(&form);
  preview->SetBounds(0, 0, 500, 700);
  preview->SetQRPrinter(report->QRPrinter);
  std::vector<QImage> shown;
  for (size_t bound : {size_t(1) << 40, size_t(0)}) {
    Prepare(bound);
    preview->SetPageNumber(2);
    preview->Repaint();
    shown.push_back(preview->ClientImage().copy());
  }
  ASSERT_GT(report->QRPrinter->SpilledPages(), 1);
  EXPECT_TRUE(shown[0] == shown[1]);
  // The page shows the cards' ink, not paper alone.
  EXPECT_FALSE(pdftest::FirstDarkRect(shown[1]).isEmpty());
}

TEST_F(ReportSpill, TheTemporaryFileNeverShowsAndGoesWithTheReport) {
  Prepare(0);
  ASSERT_GT(report->QRPrinter->SpilledPages(), 0);
  // Off its folder from the start: nothing to leave behind, even if the
  // program is killed.
  EXPECT_TRUE(FolderEntries().empty());
  EXPECT_EQ(OpenSpillFiles(), 1);
  report->Print();
  EXPECT_TRUE(fs::exists(dir.file("printer.pdf")));
  EXPECT_EQ(OpenSpillFiles(), 1);  // the preview may still show the pages
  report->QRPrinter->Cleanup();
  EXPECT_EQ(OpenSpillFiles(), 0);
  Prepare(0);
  EXPECT_EQ(OpenSpillFiles(), 1);
  delete report;
  report = nullptr;
  EXPECT_EQ(OpenSpillFiles(), 0);
  EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(ReportSpill, AFullDiskEndsThePrintWithAMessageAndNoFile) {
  const std::string pdf = dir.file("printer.pdf");
  struct Case {
    const char* what;
    int64_t room;  // bytes the file may take
  } cases[] = {{"no room at all", 0}, {"room for a page or two", 20000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(pdf);
    TQRSpillFile::FailWritesPast(c.room);
    report->QRPrinter->SpillBound = 0;
    try {
      report->Print();
      ADD_FAILURE() << "the print went on";
    } catch (const EPrinter& e) {
      const std::string message = e.Message;
      EXPECT_NE(message.find("已满"), std::string::npos) << message;
      EXPECT_NE(message.find(spillFolder.string()), std::string::npos) << message;
    }
    TQRSpillFile::FailWritesPast(-1);
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_TRUE(FolderEntries().empty());
    // The table is back where it was, its views follow it again.
    EXPECT_FALSE(table.ControlsDisabled());
    // The space is given back at once, not when the program ends.
    EXPECT_EQ(OpenSpillFiles(), 0);
  }
  // With room again the same report prints.
  report->Print();
  EXPECT_TRUE(fs::exists(pdf));
}

TEST_F(ReportSpill, APrintThatCannotWriteItsWorkFilesNamesTheFolderAndGivesItsSpaceBack) {
  const std::string pdf = dir.file("printer.pdf");
  const std::string savedTmp = std::getenv("TMPDIR");
  // The PDF's work files go where TMPDIR points; a folder that is not
  // there takes none.
  const fs::path missing = dir.path() / "no-such-folder";
  Prepare(0);
  ASSERT_EQ(OpenSpillFiles(), 1);
  fs::remove_all(PrivateTempFolder());
  setenv("TMPDIR", missing.c_str(), 1);
  try {
    report->Print();
    ADD_FAILURE() << "the print went on";
  } catch (const EPrinter& e) {
    const std::string message = e.Message;
    EXPECT_NE(message.find(missing.string()), std::string::npos) << message;
    EXPECT_NE(message.find(SysErrorMessage(ENOENT)), std::string::npos) << message;
  }
  setenv("TMPDIR", savedTmp.c_str(), 1);
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(OpenSpillFiles(), 0);
  // With the folder back the same report prepares and prints again.
  report->Print();
  EXPECT_TRUE(fs::exists(pdf));
}

}  // namespace
