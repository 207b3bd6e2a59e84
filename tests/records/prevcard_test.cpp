// The bundled card template over a table of a thousand card holders
// previewed and printed from the preview window into a PDF: the pages
// printed, where the cards land in millimetres, texts kept as text, photos
// kept as their JPEG bytes, barcodes that an independent reader scans, page
// pictures, and one mirrored card picture per holder.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <set>

#include "barcode/barcode.h"
#include "designer/cardprogram.h"
#include "designer/dirunit.h"
#include "imaging/view/qrdbpix.h"
#include "imaging/view/qrpix.h"
#include "platform/db/dbfio.h"
#include "platform/db/dbtables.h"
#include "platform/db/dbtest_support.h"
#include "platform/report/pdftest_support.h"
#include "platform/controls/qt_input.h"
#include "records/dbpicsu.h"
#include "records/prev.h"
#include "support/sanitizer.h"
#include "support/childwait.h"

using cardtest::CardProgram;
namespace fs = std::filesystem;

namespace {

// A thousand in plain builds; fewer where the sanitizer slows every card.
constexpr int kRecords = cwtest::kSanitized ? 60 : 1000;
const QColor kPhotoColour(200, 0, 0);

std::string Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

std::string Name(int record) { return "张" + std::to_string(record); }
std::string Department(int record) { return "部门" + std::to_string(record % 7); }
// The record's barcode text: its number in four digits.
std::string Code(int record) {
  const std::string digits = std::to_string(record);
  return std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
}

// A Code 39 picture of the record's barcode text with a white quiet zone
// of `kQuiet` pixels, drawn by the program's barcode control and cut to
// the shape of the template's barcode box (which fits it in keeping its
// shape).
constexpr int kQuiet = 10;
std::string BarcodeBmp(int record, TSize box, int* width) {
  TBarcode barcode(nullptr);
  barcode.SetBar_CodeType(CODE39);
  barcode.SetBar_HumanReadable(false);
  barcode.SetBar_Caption(Code(record));
  TBitmap picture;
  TPoint size;
  barcode.InternalPrint(picture.GetCanvas(), kQuiet, kQuiet, &size);
  *width = size.x + 2 * kQuiet;
  picture.SetSize(*width, *width * box.cy / box.cx);
  picture.GetCanvas()->Brush->Color = clWhite;
  picture.GetCanvas()->FillRect(Rect(0, 0, picture.GetWidth(), picture.GetHeight()));
  barcode.InternalPrint(picture.GetCanvas(), kQuiet, kQuiet, &size);
  TMemoryStream stream;
  picture.SaveToStream(&stream);
  return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.GetSize()));
}

// The texts zbarimg reads from a picture, without their "CODE-39:" tags.
std::set<std::string> ScannedCodes(const std::string& picture) {
  QProcess run;
  run.start("zbarimg", {"--quiet", "--raw", "-Sdisable", "-Scode39.enable", QString::fromStdString(picture)});
  cwtest::WaitForChild(run);
  std::set<std::string> codes;
  for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
    codes.insert(line.trimmed().toStdString());
  return codes;
}

// Words of a PDF page with their boxes in points (pdftotext -bbox).
struct Word {
  QString text;
  double x, y;
};
std::vector<Word> WordsOfPage(const std::string& pdf, int page) {
  QProcess run;
  run.start("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page),
                          QString::fromStdString(pdf), "-"});
  cwtest::WaitForChild(run);
  const QString html = QString::fromUtf8(run.readAllStandardOutput());
  std::vector<Word> words;
  static const QRegularExpression word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re");
  for (auto match = word.globalMatch(html); match.hasNext();) {
    auto m = match.next();
    Word w{m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()};
    // The extractor splits Chinese from digits: a name is joined again.
    if (!words.empty() && words.back().text == "张" && std::abs(words.back().y - w.y) < 1)
      words.back().text += w.text;
    else
      words.push_back(w);
  }
  return words;
}

// The pictures of a PDF as pdfimages lists them.
struct PdfImage {
  int width, height;
  std::string encoding;  // "jpeg", "image" (lossless), ...
};
std::vector<PdfImage> ImagesOf(const std::string& pdf) {
  QProcess run;
  run.start("pdfimages", {"-list", QString::fromStdString(pdf)});
  cwtest::WaitForChild(run);
  // page num type width height color comp bpc enc ...; two heading lines.
  std::vector<PdfImage> images;
  for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split('\n').mid(2)) {
    const QStringList f = line.simplified().split(' ');
    if (f.size() >= 9) images.push_back({f[3].toInt(), f[4].toInt(), f[8].toStdString()});
  }
  return images;
}

// The JPEG streams of a page as they are stored in the PDF.
std::vector<std::string> JpegStreamsOfPage(const std::string& pdf, int page, const std::string& prefix) {
  const QString p = QString::number(page);
  QProcess::execute("pdfimages", {"-j", "-f", p, "-l", p, QString::fromStdString(pdf), QString::fromStdString(prefix)});
  std::vector<std::string> streams;
  const fs::path folder = fs::path(prefix).parent_path();
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(fs::path(prefix).filename().string() + "-", 0) == 0 && entry.path().extension() == ".jpg")
      streams.push_back(dbtest::ReadFile(entry.path().string()));
  }
  return streams;
}

double PointsToMm(double points) { return points * 25.4 / 72; }

bool PhotoRed(const QImage& image, int x, int y) {
  const QColor c = image.pixelColor(x, y);
  return c.red() > 150 && c.green() < 60 && c.blue() < 60;
}

// The first red rectangle (the photo of a card) in reading order within
// the left half of the picture.
QRect FirstPhoto(const QImage& image) {
  return pdftest::FirstRectWhere(image, PhotoRed, QRect(0, 0, image.width() / 2, image.height()));
}

class CardPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    f = program.MakeMainForm();
    FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
    f->OnShow = nullptr;
    f->OnActivate = nullptr;
    f->Show();
    QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);  // the bundled template, no dialog
    // Its logo and seal switched off: nothing covers the photo, and the
    // page's JPEG pictures are the photos and the layout pictures.
    const std::pair<TMenuItem*, TControl*> toggles[] = {{f->NShowSignPic, f->SignPic}, {f->NZhang, f->ImageZhang}};
    // The show flags are the window's, not the template's: an earlier
    // test may have left them off.
    LogoShown = SealShown = true;
    for (const auto& [toggle, item] : toggles) {
      ASSERT_TRUE(item->GetVisible());
      toggle->Click();
      ASSERT_FALSE(item->GetVisible());
    }
    MakeTable();
    PrevForm = program.MakeKeptForm<TPrevForm>();
    program.dialogs.Records.clear();
  }

  // A thousand card holders with Chinese names, a JPEG photo of the photo
  // box's size each and a barcode picture of their own.
  void MakeTable() {
    const fs::path folder = program.DataFolder() / "cards";
    fs::create_directories(folder);
    TDbfTable::Create((folder / "data.DBF").string(), dbfLevel4, dbtest::CardColumns(60));
    QImage photo(f->QRDBPicOne->GetWidth(), f->QRDBPicOne->GetHeight(), QImage::Format_RGB32);
    photo.fill(kPhotoColour);
    photoSize = photo.size();
    photoJpeg = Encoded(photo, "JPG");
    const std::string& jpeg = photoJpeg;
    const TSize barcodeBox{f->QRDBBarCode->GetWidth(), f->QRDBBarCode->GetHeight()};
    TTable* table = FormPicEdit->Table1;
    // A table made for the test need not wait for the disk at each post.
    const dbfio::NoDiskSync quick;
    table->Close();
    table->SetDatabaseName(folder.string() + "/");
    table->SetTableName("data.DBF");
    table->Open();
    for (int i = 1; i <= kRecords; ++i) {
      table->Append();
      table->FieldByName("AAAA")->SetAsString(Name(i));
      table->FieldByName("BBBB")->SetAsString(Department(i));
      table->FieldByName("PIC")->SetAsString(jpeg);
      table->FieldByName("BARCODE")->SetAsString(BarcodeBmp(i, barcodeBox, &barcodeWidth));
      table->Post();
    }
    table->First();
  }

  static void Press(TToolButton* button) { WindowClick(button, {button->GetWidth() / 2, button->GetHeight() / 2}); }

  CardProgram program;
  TMainForm* f = nullptr;
  int barcodeWidth = 0;  // of the barcode pictures, in pixels
  QSize photoSize;        // of every record's photo
  std::string photoJpeg;  // its bytes
};

TEST_F(CardPrint, AThousandCardsPreviewPrintPagesTwoToFiveAndSavePagePictures) {
  TQuickRep* report = f->QuickRep1;
  // The stock card shows its barcode: the barcode button's first click
  // hides it, the second arms it, and a click on the layout picture puts
  // its corner where the click was (the picture lies inside the panel).
  ASSERT_TRUE(f->BarcodeSet->GetVisible());
  const TPoint barcodeAt{f->BarcodeSet->GetLeft(), f->BarcodeSet->GetTop()};
  for (int i = 0; i < 2 && f->PicItem != 3; ++i) Press(f->TBBarcode);
  ASSERT_EQ(f->PicItem, 3);
  WindowClick(f->Drawor, {barcodeAt.x - f->Drawor->GetLeft(), barcodeAt.y - f->Drawor->GetTop()});
  ASSERT_TRUE(f->BarcodeSet->GetVisible());
  ASSERT_EQ(f->BarcodeSet->GetLeft(), barcodeAt.x);

  // The designer's preview button shows every page; the page buttons page.
  Press(f->BPrev);
  ASSERT_TRUE(PrevForm->GetVisible());
  const int pages = report->PageCount();
  ASSERT_GT(pages, 5);
  EXPECT_EQ(PrevForm->StatusBar1->GetSimpleText(), "第1页共" + std::to_string(pages) + "页");
  Press(PrevForm->ToolButton6);
  EXPECT_EQ(PrevForm->StatusBar1->GetSimpleText(),
            "第" + std::to_string(pages) + "页共" + std::to_string(pages) + "页");
  Press(PrevForm->ToolButton3);
  Press(PrevForm->ToolButton5);
  EXPECT_EQ(PrevForm->StatusBar1->GetSimpleText(), "第2页共" + std::to_string(pages) + "页");

  program.dialogs.AnswerInput("2");
  program.dialogs.AnswerInput("5");
  Press(PrevForm->BPrint);
  const std::string pdf = program.Home().File("print.pdf");
  ASSERT_TRUE(fs::exists(pdf));
  const int dpi = 100;
  const std::vector<QImage> printed = pdftest::RenderPdf(pdf, dpi);
  ASSERT_EQ(printed.size(), 4u);

  // Cards per page from the first page: the names on page 1 of the PDF are
  // those of page 2 of the report.
  const std::vector<Word> words = WordsOfPage(pdf, 1);
  std::vector<int> records;
  for (const Word& word : words)
    for (int i = 1; i <= kRecords; ++i)
      if (word.text == QString::fromStdString(Name(i))) records.push_back(i);
  ASSERT_FALSE(records.empty());
  const int perPage = records.front() - 1;
  ASSERT_GT(perPage, 0);
  EXPECT_EQ(int(records.size()), perPage);
  EXPECT_EQ(pages, (kRecords + perPage - 1) / perPage);
  const std::vector<Word> last = WordsOfPage(pdf, 4);
  const QString lastName = QString::fromStdString(Name(5 * perPage));
  EXPECT_TRUE(std::any_of(last.begin(), last.end(), [&](const Word& w) { return w.text == lastName; }));
  // Every card's department is text as well, 门 read back as itself and
  // not as the radical that shares its glyph.
  const long departments = std::count_if(words.begin(), words.end(), [](const Word& w) {
    return w.text.startsWith(QStringLiteral("部门"));
  });
  EXPECT_EQ(departments, perPage);

  // The first card of the page sits at the margins: its name where the
  // template puts the name, its photo in the photo box.
  const TQRPage& page = report->Page;
  const double pxToMm = 25.4 / 96;
  const Word first = *std::find_if(words.begin(), words.end(),
                                   [&](const Word& w) { return w.text == QString::fromStdString(Name(perPage + 1)); });
  TQRDBText* name = f->QRDBTexts[0];
  EXPECT_NEAR(PointsToMm(first.x), page.LeftMargin + name->GetLeft() * pxToMm, 1.0);
  EXPECT_NEAR(PointsToMm(first.y), page.TopMargin + name->GetTop() * pxToMm, 1.5);

  const QRect photo = FirstPhoto(printed[0]);
  ASSERT_FALSE(photo.isNull());
  TQRDBPix* box = f->QRDBPicOne;
  EXPECT_NEAR(pdftest::PixelsToMm(photo.left(), dpi), page.LeftMargin + box->GetLeft() * pxToMm, 0.6);
  EXPECT_NEAR(pdftest::PixelsToMm(photo.top(), dpi), page.TopMargin + box->GetTop() * pxToMm, 0.6);
  EXPECT_NEAR(pdftest::PixelsToMm(photo.width(), dpi), box->GetWidth() * pxToMm, 0.6);
  EXPECT_NEAR(pdftest::PixelsToMm(photo.height(), dpi), box->GetHeight() * pxToMm, 0.6);

  // Its layout picture fills the layout box: the design fits the picture
  // to the box's full height, centred across, so the picture's blue head
  // band starts at the box's top, its blue foot ends at the box's bottom,
  // and the band is centred in the box. (The embedded picture is the box's
  // size in pixels, below.)
  const auto blue = [](const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return c.blue() > 150 && c.red() < 130;
  };
  const QRect heading =
      pdftest::FirstRectWhere(printed[0], blue, QRect(0, 0, printed[0].width() / 2, printed[0].height() / 4));
  ASSERT_FALSE(heading.isNull());
  TQRPix* layout = f->QRDrawor;
  // Across: the outermost blue pixels of a row of the band (the card's
  // texts sit on it); down: the last blue pixel of the foot.
  const int row = heading.top() + 2;
  int left = -1, right = -1;
  for (int x = 0; x < printed[0].width() / 2; ++x)
    if (blue(printed[0], x, row)) {
      if (left < 0) left = x;
      right = x;
    }
  const int limit = heading.top() + int((layout->GetHeight() * pxToMm + 2) * dpi / 25.4);
  int foot = heading.bottom();
  for (int y = heading.bottom(); y < limit && y < printed[0].height(); ++y)
    if (blue(printed[0], left + 2, y)) foot = y;
  EXPECT_NEAR(pdftest::PixelsToMm(heading.top(), dpi), page.TopMargin + layout->GetTop() * pxToMm, 0.6);
  EXPECT_NEAR(pdftest::PixelsToMm(foot + 1 - heading.top(), dpi), layout->GetHeight() * pxToMm, 0.6);
  EXPECT_NEAR(pdftest::PixelsToMm((left + right + 1) / 2.0, dpi),
              page.LeftMargin + (layout->GetLeft() + layout->GetWidth() / 2.0) * pxToMm, 0.6);
  EXPECT_LE(pdftest::PixelsToMm(right + 1 - left, dpi), layout->GetWidth() * pxToMm + 0.3);
  EXPECT_GT(pdftest::PixelsToMm(right + 1 - left, dpi), layout->GetWidth() * pxToMm * 0.9);

  // Its barcode: the first bar past the quiet zone. The picture has a pixel
  // a module; it prints with the most whole printer dots (300 an inch) a
  // pixel that fit the barcode box, centred there.
  TQRDBPix* bars = f->QRDBBarCode;
  const double dotMm = 25.4 / 300;
  const int barcodeHeight = barcodeWidth * bars->GetHeight() / bars->GetWidth();
  const int boxDotsX = int(bars->GetWidth() * pxToMm / dotMm) - 1, boxDotsY = int(bars->GetHeight() * pxToMm / dotMm) - 1;
  const int dots = std::min(boxDotsX / barcodeWidth, boxDotsY / barcodeHeight);
  ASSERT_GE(dots, 1);
  const double scale = dots * dotMm / pxToMm;  // screen pixels a picture pixel
  const double barLeft =
      page.LeftMargin + (bars->GetLeft() + (bars->GetWidth() - barcodeWidth * scale) / 2 + kQuiet * scale) * pxToMm;
  const double barTop =
      page.TopMargin + (bars->GetTop() + (bars->GetHeight() - barcodeHeight * scale) / 2 + kQuiet * scale) * pxToMm;
  const auto mmToPx = [](double mm) { return int(mm * dpi / 25.4); };
  const QRect barArea(QPoint(mmToPx(barLeft - 1), mmToPx(barTop - 1)),
                      QPoint(mmToPx(page.LeftMargin + bars->GetBoundsRect().Right * pxToMm),
                             mmToPx(page.TopMargin + bars->GetBoundsRect().Bottom * pxToMm)));
  const QRect bar = pdftest::FirstDarkRect(printed[0], barArea);
  ASSERT_FALSE(bar.isNull());
  EXPECT_NEAR(pdftest::PixelsToMm(bar.left(), dpi), barLeft, 0.6);
  EXPECT_NEAR(pdftest::PixelsToMm(bar.top(), dpi), barTop, 0.6);

  // Page 2 saved as a picture, plain and mirrored, through the preview's
  // save button and the questions it asks.
  const std::string folder = program.Home().File("pages") + "/";
  fs::create_directories(folder);
  for (const bool mirror : {false, true}) {
    program.dialogs.Answer(mirror ? IDYES : IDNO);  // 保存为背面镜像图吗？
    program.dialogs.Answer(IDNO);                   // not every page
    program.dialogs.AnswerInput("2");
    const std::string file = folder + (mirror ? "back" : "front");  // PNG adds its extension
    program.dialogs.AnswerDialog(
        [file](TCommonDialog* d) { return static_cast<TSaveDialog*>(d)->ChooseFiles({file}, 4); });
    Press(PrevForm->BSaveAsPic);
    EXPECT_EQ(program.dialogs.Pending(), 0u);
  }
  const QImage front(QString::fromStdString(folder + "front.PNG"));
  const QImage back(QString::fromStdString(folder + "back.PNG"));
  ASSERT_FALSE(front.isNull());
  ASSERT_EQ(front.size(), back.size());
  // The page at screen resolution.
  EXPECT_NEAR(pdftest::PixelsToMm(front.width(), 96), page.Width, 0.5);
  EXPECT_NEAR(pdftest::PixelsToMm(front.height(), 96), page.Length, 0.5);
  EXPECT_EQ(front.convertToFormat(QImage::Format_RGB32).mirrored(true, false),
            back.convertToFormat(QImage::Format_RGB32));

  // Its first card's photo in the template's photo box.
  const QRect onPicture = FirstPhoto(front);
  ASSERT_FALSE(onPicture.isNull());
  EXPECT_NEAR(pdftest::PixelsToMm(onPicture.left(), 96), page.LeftMargin + box->GetLeft() * pxToMm, 0.5);
  EXPECT_NEAR(pdftest::PixelsToMm(onPicture.top(), 96), page.TopMargin + box->GetTop() * pxToMm, 0.5);
  EXPECT_NEAR(onPicture.width(), box->GetWidth(), 2);
  EXPECT_NEAR(onPicture.height(), box->GetHeight(), 2);

  // The barcodes of the page scan, at a printer's resolution, to the texts
  // of the page's records.
  const std::string scan = program.Home().File("scan");
  QProcess::execute("pdftoppm", {"-r", "300", "-f", "1", "-l", "1", "-singlefile", "-png",
                                 QString::fromStdString(pdf), QString::fromStdString(scan)});
  std::set<std::string> expected;
  for (int i = perPage + 1; i <= 2 * perPage; ++i) expected.insert(Code(i));
  EXPECT_EQ(ScannedCodes(scan + ".png"), expected);

  // The photos go into the PDF as their own JPEG bytes; the barcodes as
  // exact pictures, never JPEG.
  std::set<std::string> photoEncodings, barcodeEncodings;
  for (const PdfImage& image : ImagesOf(pdf)) {
    if (image.width == photoSize.width() && image.height == photoSize.height())
      photoEncodings.insert(image.encoding);
    else if (image.width == barcodeWidth * dots)  // `dots` dots a pixel, as printed
      barcodeEncodings.insert(image.encoding);
  }
  EXPECT_EQ(photoEncodings, std::set<std::string>{"jpeg"});
  ASSERT_FALSE(barcodeEncodings.empty());
  EXPECT_EQ(barcodeEncodings.count("jpeg"), 0u);
  // The JPEG streams of the page: each card's photo as its own bytes, and
  // each card's layout picture.
  int photos = 0, layouts = 0;
  for (const std::string& embedded : JpegStreamsOfPage(pdf, 1, program.Home().File("embedded"))) {
    const QSize size = QImage::fromData(QByteArray::fromStdString(embedded), "JPG").size();
    if (size == QSize(layout->GetWidth(), layout->GetHeight())) {
      ++layouts;
      continue;
    }
    ++photos;
    EXPECT_TRUE(embedded == photoJpeg) << embedded.size() << " bytes of " << size.width() << " x " << size.height();
  }
  EXPECT_EQ(photos, perPage);
  EXPECT_EQ(layouts, perPage);
}

TEST_F(CardPrint, AThousandCardsWriteOneMirroredPictureEach) {
  FormDir = program.MakeKeptForm<TFormDir>();
  const fs::path folder = program.Home().File("backs");
  fs::create_directories(folder);
  program.dialogs.AnswerModal(mrOk, [folder](TCustomForm* shown) {
    ASSERT_EQ(shown, FormDir);
    FormDir->DirectoryListBox1->SetDirectory(folder.string());
    FormDir->FormPaint(FormDir);  // its paint fills the format box
    FormDir->FilterComboBox1->SetItemIndex(4);  // BMP: exact pixels to compare
    ASSERT_EQ(FormDir->FilterComboBox1->GetText(), "BMP");
  });
  program.dialogs.Answer(IDYES);  // 要生成背面镜像图吗？
  FormPicEdit->Show();
  WindowClick(FormPicEdit->BBatchSave, {FormPicEdit->BBatchSave->GetWidth() / 2, FormPicEdit->BBatchSave->GetHeight() / 2});
  EXPECT_EQ(program.dialogs.Pending(), 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), kRecords);

  // Each holder's picture is the card the window shows for the holder,
  // flipped left to right.
  for (const int record : {1, 2, kRecords / 2, kRecords}) {
    SCOPED_TRACE(record);
    TTable* table = FormPicEdit->Table1;
    table->First();
    table->MoveBy(record - 1);
    TBitmap front;
    FormPicEdit->RenderCard(&front);
    front.SetPixelFormat(pf24bit);
    TBitmap back;
    back.LoadFromFile((folder / (Name(record) + ".BMP")).string());
    ASSERT_EQ(back.GetWidth(), front.GetWidth());
    ASSERT_EQ(back.GetHeight(), front.GetHeight());
    back.SetPixelFormat(pf24bit);
    int wrong = 0;
    const int w = front.GetWidth();
    for (int y = 0; y < front.GetHeight(); ++y) {
      const uint8_t* got = back.ScanLine(y);
      const uint8_t* row = front.ScanLine(y);
      for (int x = 0; x < w; ++x) wrong += std::memcmp(got + x * 3, row + (w - 1 - x) * 3, 3) != 0;
    }
    EXPECT_EQ(wrong, 0);
  }
  // The cards differ by their holder: the pictures are not one card over.
  TBitmap first, second;
  first.LoadFromFile((folder / (Name(1) + ".BMP")).string());
  second.LoadFromFile((folder / (Name(2) + ".BMP")).string());
  first.SetPixelFormat(pf24bit);
  second.SetPixelFormat(pf24bit);
  ASSERT_EQ(first.GetHeight(), second.GetHeight());
  int differing = 0;
  for (int y = 0; y < first.GetHeight(); ++y)
    differing += std::memcmp(first.ScanLine(y), second.ScanLine(y), size_t(first.GetWidth()) * 3) != 0;
  EXPECT_GT(differing, 0);
}

}  // namespace
