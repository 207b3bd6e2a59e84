// Character maps of printed PDF files: glyphs a CJK font shares between a
// radical and an ideograph are read back as the ideograph.
#include <gtest/gtest.h>

#include <QFile>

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
