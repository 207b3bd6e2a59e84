// Stream data read back from written PDF files: plain, or inflated from
// Flate only whole and only up to a fixed size, however far its few bytes
// would inflate.
#include "platform/report/pdfxref.h"

#include <gtest/gtest.h>

namespace {

QByteArray StreamObject(const QByteArray& data, bool flate) {
  return "7 0 obj\n<< /Length " + QByteArray::number(data.size()) + (flate ? " /Filter /FlateDecode" : "") +
         " >>\nstream\n" + data + "\nendstream\nendobj\n";
}

// zlib data, as a PDF's Flate filter holds it (qCompress puts the size first).
QByteArray Deflated(const QByteArray& data) { return qCompress(data, 9).mid(4); }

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
