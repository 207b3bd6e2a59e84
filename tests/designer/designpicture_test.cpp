// The picture files a template names are read by what their bytes are:
// pictures other programs write (progressive, CMYK and YCCK JPEGs, RLE
// and 32-bit bitmaps, a PNG under a .bmp name) show their own pixels, and
// a file that is no picture is refused saying why.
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

TEST(PictureFile, PicturesOtherProgramsWriteShowTheirOwnPixels) {
  const cwtest::TempDir folder;
  const QImage scene = Reference("jpg-cmyk-97x61");
  const std::string ycck = (folder.path() / "ycck.jpg").string();
  std::ofstream(ycck, std::ios::binary) << YcckOf(scene);
  const std::string pngAsBmp = (folder.path() / "logo.bmp").string();
  fs::copy_file(Corpus("png-pal4-97x61.png"), pngAsBmp);
  struct Row {
    const char* what;
    std::string file;
    QImage expected;
    double meanAtMost;  // per channel: 0 for the lossless rows
  } rows[] = {
      {"a progressive JPEG", Corpus("jpg-progressive-97x61.jpg"), Reference("jpg-progressive-97x61"), 3.5},
      {"a CMYK JPEG", Corpus("jpg-cmyk-97x61.jpg"), Reference("jpg-cmyk-97x61"), 3.5},
      // The same picture in RGB: the inks give back its colours.
      {"a CMYK JPEG against the picture in RGB", Corpus("jpg-cmyk-97x61.jpg"), Reference("jpg-baseline-444-97x61"),
       6},
      {"a YCCK JPEG", ycck, scene, 3.5},
      {"an 8-bit RLE bitmap", Corpus("bmp-rle8-97x61.bmp"), Reference("bmp-rle8-97x61"), 0},
      {"a 32-bit bitmap", Corpus("bmp-32bit-33x21.bmp"), Reference("bmp-32bit-33x21"), 0},
      {"a PNG under a .bmp name", pngAsBmp, Reference("png-pal4-97x61"), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_FALSE(row.expected.isNull());
    TBitmap read;
    ASSERT_NO_THROW(ReadPictureFile(&read, row.file));
    const QImage shown = read.Image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), row.expected.size());
    const auto [mean, most] = Difference(shown, row.expected);
    EXPECT_LE(mean, row.meanAtMost) << "largest " << most;
    if (row.meanAtMost == 0) {
      EXPECT_EQ(most, 0);
    }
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
