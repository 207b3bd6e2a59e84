// Character maps of printed PDF files: glyphs a CJK font shares between a
// radical and an ideograph are read back as the ideograph.
#include <gtest/gtest.h>

#include <QFile>
#include <string>

#include "platform/report/cjkradicals.h"
#include "platform/report/pdftounicode.h"
#include "support/testenv.h"

namespace {

QByteArray CMap(const QByteArray& entries) {
  return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
         "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
         entries + "endcmap\nend\nend\n";
}

TEST(CjkRadicals, RadicalsGiveTheIdeographOfTheirGlyph) {
  const std::pair<char16_t, char16_t> cases[] = {
      {0x2F00, u'一'}, {0x2ED4, u'门'}, {0x2EE9, u'黄'}, {0x2EF0, u'龙'}, {0x2EE2, u'马'},
      {0x2F08, u'人'}, {0x2F24, u'大'}, {0x2F3E, u'户'}, {0x2FD5, u'龠'},
      // Not radicals, or radicals without an ideograph of their own.
      {u'门', u'门'}, {u'A', u'A'}, {0x2E80, 0x2E80}, {0x2FE0, 0x2FE0}};
  for (const auto& [radical, ideograph] : cases)
    EXPECT_EQ(int(IdeographOfRadical(radical)), int(ideograph)) << std::hex << int(radical);
}

TEST(PdfToUnicode, MapsNameRadicalsByTheirIdeographAndControlsBySpace) {
  struct Case {
    const char* what;
    QByteArray entries, expected;  // expected empty: unchanged
  };
  const Case cases[] = {
      {"a list range as the PDF painter writes it",
       "2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0007> [<2F00> <2ED4> <2EE9> <0009> <90E8> <0041> <D83D> ]\n"
       "endbfrange\n",
       "2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0007> [<4E00> <95E8> <9EC4> <0020> <90E8> <0041> <D83D> ]\n"
       "endbfrange\n"},
      {"a running range over a radical becomes a list",
       "1 beginbfrange\n<0010> <0012> <2ED3>\nendbfrange\n",
       "1 beginbfrange\n<0010> <0012> [<957F> <95E8> <2ED5> ]\nendbfrange\n"},
      {"single characters; longer targets stay",
       "3 beginbfchar\n<0003> <2F08>\n<0004> <D83DDE00>\n<0005> <4E00>\nendbfchar\n",
       "3 beginbfchar\n<0003> <4EBA>\n<0004> <D83DDE00>\n<0005> <4E00>\nendbfchar\n"},
      {"nothing to mend", "1 beginbfrange\n<0001> <0003> <4E00>\nendbfrange\n", ""},
      {"a section without its end", "1 beginbfrange\n<0001> <0001> [<2F00> ]\n", ""},
      {"a range over more than its last byte", "1 beginbfrange\n<00FF> <0100> <2F00>\nendbfrange\n", ""},
      {"a running range past the last code", "1 beginbfrange\n<0001> <0003> <FFFE>\nendbfrange\n", ""},
      {"a list without its close", "1 beginbfrange\n<0001> <0002> [<2F00> <2F01>\nendbfrange\n", ""},
      {"something else among the entries", "1 beginbfchar\n<0001> /x <2F00>\nendbfchar\n", ""},
      {"an odd number of single entries", "1 beginbfchar\n<0001> <2F00> <0002>\nendbfchar\n", ""},
  };
  for (const Case& c : cases) {
    const QByteArray cmap = CMap(c.entries);
    EXPECT_EQ(MendToUnicodeCMap(cmap), c.expected.isEmpty() ? cmap : CMap(c.expected)) << c.what;
  }
}

// A section of `count` running ranges of 256 codes each, the
// destinations of each starting at `first`.
QByteArray Ranges(int count, const QByteArray& first) {
  QByteArray entries = QByteArray::number(count) + " beginbfrange\n";
  for (int i = 0; i < count; ++i) {
    const QByteArray high = QByteArray::number(0x100 + i % 256, 16).right(2).toUpper();
    entries += "<" + high + "00> <" + high + "FF> <" + first + ">\n";
  }
  return entries + "endbfrange\n";
}
QByteArray RadicalRanges(int count) { return CMap(Ranges(count, "2F00")); }

TEST(PdfToUnicode, AMapNamingMoreCodesThanAFontHasIsLeftAsItIs) {
  // A font has at most 65,536 glyphs: 256 ranges of 256 codes are mended
  // (each becomes a list of 256 destinations), one range more is not.
  const QByteArray full = RadicalRanges(256);
  const QByteArray mended = MendToUnicodeCMap(full);
  EXPECT_EQ(mended.count("[<4E00> "), 256);  // the first radical's ideograph, once a range
  EXPECT_LT(mended.size(), full.size() + 65536 * 7);
  EXPECT_EQ(MendToUnicodeCMap(mended), mended);
  const QByteArray over = RadicalRanges(257);
  EXPECT_EQ(MendToUnicodeCMap(over), over);
  // The codes of every section count: one mended character beside ranges
  // that need nothing.
  const QByteArray radical = "1 beginbfchar\n<0001> <2F00>\nendbfchar\n";
  const QByteArray within = CMap(radical + Ranges(255, "0041")), past = CMap(radical + Ranges(256, "0041"));
  EXPECT_EQ(MendToUnicodeCMap(within), CMap("1 beginbfchar\n<0001> <4E00>\nendbfchar\n" + Ranges(255, "0041")));
  EXPECT_EQ(MendToUnicodeCMap(past), past);
}

// A PDF file laid out as the PDF painter writes one: a font naming a
// Flate-compressed character map.
QByteArray PdfWithMap(const QByteArray& cmap) {
  const QByteArray data = qCompress(cmap, 9).mid(4);  // the zlib stream alone
  const QByteArray objects[] = {"<< /Type /Font /ToUnicode 2 0 R >>",
                                "<< /Length " + QByteArray::number(data.size()) + " /Filter /FlateDecode >>\nstream\n" +
                                    data + "\nendstream"};
  QByteArray pdf = "%PDF-1.4\n";
  std::vector<qsizetype> offsets;
  for (int n = 0; n < 2; ++n) {
    offsets.push_back(pdf.size());
    pdf += QByteArray::number(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
  }
  const qsizetype start = pdf.size();
  pdf += "xref\n0 3\n0000000000 65535 f \n";
  for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  return pdf + "trailer\n<< /Size 3 >>\nstartxref\n" + QByteArray::number(start) + "\n%%EOF\n";
}

TEST(PdfToUnicode, AFilesMapsAreMendedInAnUpdateOfBoundedSize) {
  cwtest::TempDir dir;
  struct Case {
    const char* what;
    QByteArray cmap;
    bool mended;
  };
  const Case cases[] = {
      {"a map with a radical", CMap("1 beginbfrange\n<0001> <0003> [<2F00> <0041> <0042> ]\nendbfrange\n"), true},
      {"a map of every code over the radicals", RadicalRanges(256), true},
      // Once 18 MB and seconds from a file of a thousand bytes.
      {"a map naming codes ten thousand times over", RadicalRanges(10000), false},
  };
  for (const Case& c : cases) {
    const QByteArray pdf = PdfWithMap(c.cmap);
    const std::string file = dir.file("map.pdf");
    QFile out(QString::fromStdString(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(pdf);
    out.close();
    EXPECT_TRUE(MendPdfToUnicode(file)) << c.what;
    QFile in(QString::fromStdString(file));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray after = in.readAll();
    ASSERT_TRUE(after.startsWith(pdf)) << c.what;
    const QByteArray update = after.mid(pdf.size());
    if (!c.mended) {
      EXPECT_TRUE(update.isEmpty()) << c.what;
      continue;
    }
    // The map again, mended, in plain bytes, and a table naming it.
    EXPECT_TRUE(update.startsWith("2 0 obj\n")) << c.what;
    EXPECT_TRUE(update.contains(MendToUnicodeCMap(c.cmap))) << c.what;
    EXPECT_TRUE(update.contains("xref\n2 1\n" + QByteArray::number(pdf.size()).rightJustified(10, '0'))) << c.what;
    EXPECT_TRUE(update.contains("/Prev ")) << c.what;
    EXPECT_LT(update.size(), c.cmap.size() + 65536 * 7 + 1024) << c.what;
  }
}

TEST(PdfToUnicode, FilesNotLaidOutAsThePainterWritesThemAreLeftAlone) {
  cwtest::TempDir dir;
  const QByteArray kinds[] = {"", "%PDF-1.4\nnot a pdf at all\n",
                              "%PDF-1.4\n1 0 obj\n<< /ToUnicode 2 0 R >>\nendobj\nstartxref\n9\n%%EOF\n"};
  for (const QByteArray& bytes : kinds) {
    const std::string file = dir.file("odd.pdf");
    QFile out(QString::fromStdString(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    EXPECT_TRUE(MendPdfToUnicode(file));
    QFile in(QString::fromStdString(file));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), bytes);
  }
  EXPECT_TRUE(MendPdfToUnicode(dir.file("missing.pdf")));
}

}  // namespace
