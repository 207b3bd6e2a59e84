// The picture files a template names and the commands load are read by
// what their bytes are: pictures other programs write (progressive, CMYK
// and YCCK JPEGs, the bitmap forms, palette and two-colour PNGs, GIFs, a
// PNG under a .bmp name, a GIF under a .JPG name) show their own pixels, a
// picture far larger than the card is read scaled down, and a file that is
// no picture is refused saying why.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "designer/designpicture.h"
#include "platform/graphics/graphics.h"
#include "support/testenv.h"

namespace {

namespace fs = std::filesystem;

std::string Corpus(const std::string& name) { return cwtest::DataPath("pictures/" + name).string(); }

QImage Reference(const std::string& name) {
  return QImage(QString::fromStdString(Corpus("refs/" + name + ".png"))).convertToFormat(QImage::Format_RGB32);
}

// The mean difference per channel and the largest, over the whole picture.
std::pair<double, int> Difference(const QImage& a, const QImage& b) {
  double sum = 0;
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
        sum += std::abs(d);
        most = std::max(most, std::abs(d));
      }
    }
  return {sum / (3.0 * a.width() * a.height()), most};
}

// The reference picture as a YCCK JPEG (the form print tools write with
// the APP14 marker): the black takes what the three colours share.
std::string YcckOf(const QImage& rgb) {
  std::vector<unsigned char> inks(size_t(rgb.width()) * size_t(rgb.height()) * 4);
  size_t at = 0;
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x, at += 4) {
      const QRgb p = rgb.pixel(x, y);
      // Stored inverted: 255 is no ink, so each value is what is left of white.
      const int white = std::max({qRed(p), qGreen(p), qBlue(p)});
      auto of = [white](int v) { return white == 0 ? 0 : (v * 255 + white / 2) / white; };
      inks[at] = uint8_t(of(qRed(p)));
      inks[at + 1] = uint8_t(of(qGreen(p)));
      inks[at + 2] = uint8_t(of(qBlue(p)));
      inks[at + 3] = uint8_t(white);
    }
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int failed = tjCompress2(tj, inks.data(), rgb.width(), 0, rgb.height(), TJPF_CMYK, &out, &size, TJSAMP_444,
                                 95, 0);
  std::string bytes = failed ? std::string() : std::string(reinterpret_cast<char*>(out), size);
  tjFree(out);
  tjDestroy(tj);
  return bytes;
}

// A corpus file copied under another name, as users rename pictures.
std::string Renamed(const cwtest::TempDir& folder, const std::string& corpus, const std::string& name) {
  const std::string path = (folder.path() / name).string();
  fs::copy_file(Corpus(corpus), path);
  return path;
}

TEST(PictureFile, PicturesOtherProgramsWriteShowTheirOwnPixels) {
  const cwtest::TempDir folder;
  const QImage scene = Reference("jpg-cmyk-97x61");
  const std::string ycck = (folder.path() / "ycck.jpg").string();
  std::ofstream(ycck, std::ios::binary) << YcckOf(scene);
  struct Row {
    const char* what;
    std::string file;
    QImage expected;
    double meanAtMost;  // per channel: 0 for the lossless rows
    int mostAtMost = 0;
  } rows[] = {
      {"a progressive JPEG", Corpus("jpg-progressive-97x61.jpg"), Reference("jpg-progressive-97x61"), 3.5, 255},
      {"a CMYK JPEG", Corpus("jpg-cmyk-97x61.jpg"), Reference("jpg-cmyk-97x61"), 3.5, 255},
      // The same picture in RGB: the inks give back its colours.
      {"a CMYK JPEG against the picture in RGB", Corpus("jpg-cmyk-97x61.jpg"), Reference("jpg-baseline-444-97x61"),
       6, 255},
      {"a YCCK JPEG", ycck, scene, 3.5, 255},
      {"a grey JPEG", Corpus("jpg-grey-97x61.jpg"), Reference("jpg-grey-97x61"), 3.5, 255},
      {"an 8-bit RLE bitmap", Corpus("bmp-rle8-97x61.bmp"), Reference("bmp-rle8-97x61"), 0},
      {"a 4-bit RLE bitmap", Corpus("bmp-rle4-97x61.bmp"), Reference("bmp-rle4-97x61"), 0},
      {"a two-colour bitmap", Corpus("bmp-1bit-2colour-31x17.bmp"), Reference("bmp-1bit-2colour-31x17"), 0},
      {"a black and white bitmap", Corpus("bmp-1bit-bw-97x61.bmp"), Reference("bmp-1bit-bw-97x61"), 0},
      {"a 4-bit bitmap", Corpus("bmp-4bit-97x61.bmp"), Reference("bmp-4bit-97x61"), 0},
      {"an 8-bit bitmap", Corpus("bmp-8bit-97x61.bmp"), Reference("bmp-8bit-97x61"), 0},
      {"an OS/2 bitmap", Corpus("bmp-os2-8bit-33x21.bmp"), Reference("bmp-os2-8bit-33x21"), 0},
      // 5- and 6-bit channels widened by a shift, not scaled: at most 7 off.
      {"a 16-bit bitmap", Corpus("bmp-16bit-555-33x21.bmp"), Reference("bmp-16bit-555-33x21"), 4, 7},
      {"a 16-bit 565 bitmap", Corpus("bmp-16bit-565-bitfields-33x21.bmp"), Reference("bmp-16bit-565-bitfields-33x21"),
       4, 7},
      {"a 32-bit bitmap", Corpus("bmp-32bit-33x21.bmp"), Reference("bmp-32bit-33x21"), 0},
      {"a top-down bitmap", Corpus("bmp-topdown-24bit-31x17.bmp"), Reference("bmp-topdown-24bit-31x17"), 0},
      {"a version 4 bitmap", Corpus("bmp-v4-24bit-31x17.bmp"), Reference("bmp-v4-24bit-31x17"), 0},
      {"a two-colour PNG", Corpus("png-pal1-97x61.png"), Reference("png-pal1-97x61"), 0},
      {"a two-colour PNG under a .bmp name", Renamed(folder, "png-pal1-97x61.png", "logo1.bmp"),
       Reference("png-pal1-97x61"), 0},
      {"a PNG under a .bmp name", Renamed(folder, "png-pal4-97x61.png", "logo.bmp"), Reference("png-pal4-97x61"), 0},
      {"a 2-bit palette PNG", Corpus("png-pal2-33x21.png"), Reference("png-pal2-33x21"), 0},
      {"a 2-bit grey PNG", Corpus("png-suite-basn0g02.png"), Reference("png-suite-basn0g02"), 0},
      {"a 16-bit PNG", Corpus("png-rgb16-33x21.png"), Reference("png-rgb16-33x21").convertToFormat(QImage::Format_RGB32),
       1, 1},
      {"an interlaced PNG", Corpus("png-interlaced-97x61.png"), Reference("png-interlaced-97x61"), 0},
      {"a two-colour GIF", Corpus("gif-2colour-97x61.gif"), Reference("gif-2colour-97x61"), 0},
      {"a 256-colour GIF", Corpus("gif-256colour-97x61.gif"), Reference("gif-256colour-97x61"), 0},
      {"an interlaced GIF", Corpus("gif-interlaced-97x61.gif"), Reference("gif-interlaced-97x61"), 0},
      {"a GIF under a .JPG name", Renamed(folder, "gif-16colour-97x61.gif", "B.JPG"), Reference("gif-16colour-97x61"),
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_FALSE(row.expected.isNull());
    TBitmap read;
    ASSERT_NO_THROW(ReadPictureFile(&read, row.file));
    EXPECT_TRUE(read.GetPixelFormat() == pf24bit || read.GetPixelFormat() == pf32bit);
    const QImage shown = read.Image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), row.expected.size());
    const auto [mean, most] = Difference(shown, row.expected);
    EXPECT_LE(mean, row.meanAtMost) << "largest " << most;
    EXPECT_LE(most, row.mostAtMost);
  }
}

// A picture far larger than the card is scaled down once as it is read,
// to no less than the card; one near the card's size stays as it is.
TEST(PictureFile, APictureFarLargerThanTheCardIsReadScaledDown) {
  const cwtest::TempDir folder;
  QImage big(1200, 800, QImage::Format_RGB32);
  big.fill(Qt::white);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 600; ++x) big.setPixel(x, y, qRgb(0, 0, 0));  // the top left quarter dark
  for (const char* name : {"big.bmp", "big.jpg", "big.png"}) {
    SCOPED_TRACE(name);
    const std::string path = (folder.path() / name).string();
    ASSERT_TRUE(big.save(QString::fromStdString(path)));
    TBitmap read;
    ReadPictureFile(&read, path, TSize{150, 100});
    EXPECT_GE(read.GetWidth(), 150);
    EXPECT_GE(read.GetHeight(), 100);
    EXPECT_LE(read.GetWidth(), 300);
    EXPECT_LE(read.GetHeight(), 200);
    const QImage shown = read.Image();
    EXPECT_LT(qGray(shown.pixel(read.GetWidth() / 4, read.GetHeight() / 4)), 40);
    EXPECT_GT(qGray(shown.pixel(read.GetWidth() * 3 / 4, read.GetHeight() * 3 / 4)), 215);
    TBitmap near;
    ReadPictureFile(&near, path, TSize{700, 500});
    EXPECT_EQ(near.GetWidth(), 1200);
  }
}

TEST(PictureFile, AFileThatIsNoPictureIsRefusedSayingWhy) {
  const cwtest::TempDir folder;
  auto file = [&folder](const std::string& name, const std::string& bytes) {
    const std::string path = (folder.path() / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  const std::string jpeg = cwtest::FileContents(Corpus("jpg-baseline-444-97x61.jpg"));
  const std::pair<std::string, const char*> rows[] = {
      {file("empty.bmp", ""), "0字节"},
      {file("random.bmp", std::string(300, '\x5A')), "不是能读取的图片"},
      {file("cut.png", cwtest::FileContents(Corpus("png-pal1-97x61.png")).substr(0, 60)), ""},
      {file("cut.jpg", jpeg.substr(0, 100)), "JPEG"},
      {file("cut.bmp", cwtest::FileContents(Corpus("bmp-24bit-97x61.bmp")).substr(0, 200)), ""},
      {(folder.path() / "none.bmp").string(), "无法打开"},
  };
  for (const auto& [path, why] : rows) {
    SCOPED_TRACE(path);
    TBitmap read;
    try {
      ReadPictureFile(&read, path);
      ADD_FAILURE() << "read";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()), "");
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
    }
    EXPECT_TRUE(read.GetEmpty());
  }
}

}  // namespace
