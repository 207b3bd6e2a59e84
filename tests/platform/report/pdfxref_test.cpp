// Written PDF files read back: their cross-reference table, read a piece at
// a time and found by number; stream data plain, or inflated from Flate
// only whole and only up to a fixed size, however far its few bytes would
// inflate.
#include "platform/report/pdfxref.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <algorithm>

namespace {

QByteArray StreamObject(const QByteArray& data, bool flate) {
  return "7 0 obj\n<< /Length " + QByteArray::number(data.size()) + (flate ? " /Filter /FlateDecode" : "") +
         " >>\nstream\n" + data + "\nendstream\nendobj\n";
}

// zlib data, as a PDF's Flate filter holds it (qCompress puts the size first).
QByteArray Deflated(const QByteArray& data) { return qCompress(data, 9).mid(4); }

// A table longer than one piece read, with objects written out of their
// numbers' order, a free entry, and two numbers at one offset (the later
// holds it): each object is found where it lies, up to the next one.
TEST(PdfXref, ALongTableIsReadInPiecesAndFoundByNumber) {
  QTemporaryDir dir;
  const QString name = dir.filePath("long.pdf");
  const int count = 40000, freed = 123, twin = 20001;
  QByteArray file = "%PDF-1.4\n";
  std::vector<qint64> offsets(size_t(count) + 1, 0);
  for (int k = 0; k < count; ++k) {
    const int number = k % 2 ? count - k / 2 : 1 + k / 2;  // 1, 40000, 2, 39999, ...
    if (number == freed || number == twin) continue;
    offsets[size_t(number)] = file.size();
    if (number == twin - 1) offsets[size_t(twin)] = file.size();
    file += QByteArray::number(number) + " 0 obj\n<< /N " + QByteArray::number(number) + " >>\nendobj\n";
  }
  QFile out(name);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(file);
  const qint64 start = out.pos();
  ASSERT_TRUE(WritePdfXrefTable(out, offsets));
  out.write("trailer\n<< /Size " + QByteArray::number(count + 1) + " /Root 1 0 R >>\nstartxref\n" +
            QByteArray::number(start) + "\n%%EOF\n");
  out.close();

  QFile in(name);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  TPdfXref xref;
  ASSERT_TRUE(ReadPdfXref(in, xref));
  EXPECT_EQ(xref.start, start);
  EXPECT_EQ(xref.size, count + 1);
  EXPECT_EQ(xref.objects.size(), size_t(count - 2));
  EXPECT_TRUE(std::is_sorted(xref.objects.begin(), xref.objects.end()));
  EXPECT_TRUE(xref.trailer.startsWith("trailer"));
  const TPdfObjectPlaces places(xref);
  EXPECT_FALSE(places.Find(freed));
  EXPECT_FALSE(places.Find(twin - 1)) << "the later number holds a shared offset";
  EXPECT_FALSE(places.Find(0));
  EXPECT_FALSE(places.Find(count + 1));
  for (int number : {1, 2, 16384, 16385, twin, 39999, count}) {
    const auto place = places.Find(number);
    ASSERT_TRUE(place) << number;
    const QByteArray object = file.mid(place->first, place->second - place->first);
    EXPECT_TRUE(object.startsWith(QByteArray::number(number == twin ? twin - 1 : number) + " 0 obj")) << number;
    EXPECT_TRUE(object.endsWith("endobj\n")) << number;
  }
  // A table cut short is refused.
  QFile cut(name);
  ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
  const QByteArray whole = cut.readAll();
  cut.resize(0);
  cut.write(whole.left(start + 1000) + "trailer\n<< >>\nstartxref\n" + QByteArray::number(start) + "\n%%EOF\n");
  cut.close();
  QFile again(name);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  TPdfXref refused;
  EXPECT_FALSE(ReadPdfXref(again, refused));
}

TEST(PdfStreamData, InflatesWholeDataUpToTheCap) {
  const QByteArray text = "begincmap\n<0001> <4E00>\nendcmap\n";
  EXPECT_EQ(PdfStreamData(StreamObject(text, false)), text);
  EXPECT_EQ(PdfStreamData(StreamObject(Deflated(text), true)), text);
  const QByteArray most(kMostPdfStreamBytes, ' ');
  EXPECT_EQ(PdfStreamData(StreamObject(Deflated(most), true)), most);

  struct Case {
    const char* what;
    QByteArray data;
  };
  const QByteArray whole = Deflated(text);
  const Case refused[] = {
      {"one byte past the cap", Deflated(QByteArray(kMostPdfStreamBytes + 1, ' '))},
      {"four times the cap", Deflated(QByteArray(kMostPdfStreamBytes * 4, ' '))},
      {"cut off", whole.left(whole.size() - 6)},
      {"not zlib data", "plain words"},
  };
  for (const Case& c : refused) EXPECT_FALSE(PdfStreamData(StreamObject(c.data, true))) << c.what;
}

}  // namespace
