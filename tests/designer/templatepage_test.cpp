// The page a template keeps: templates of older programs (PageData70 the
// default printer's paper, the length all they kept) read as they always
// printed, and a page written is read back as it was.
#include <gtest/gtest.h>

#include "designer/cardtemplate.h"
#include "designer/templatepage.h"
#include "platform/dialogs/commdlg.h"

namespace {

CardTemplate Stored(int length, int paper, int width100 = 1, int length100 = 1) {
  CardTemplate t;
  t.pageData[69] = length;
  t.pageData[70] = paper;
  t.pageData[kPageWidthSlot] = width100;
  t.pageData[kPageLengthSlot] = length100;
  return t;
}

TEST(TemplatePage, OlderTemplatesReadOnTheReportsWidthAtTheirLength) {
  const struct {
    const char* what;
    CardTemplate stored;
    int paper;
    double width, length;
  } cases[] = {
      {"the stock card", Stored(297, DMPAPER_A4), DMPAPER_A4, 210, 297},
      {"an A4 card kept with an A5 default printer", Stored(297, DMPAPER_A5), DMPAPER_A4, 210, 297},
      {"the 210 x 148 card sheet", Stored(148, DMPAPER_A5), DMPAPER_A5, 210, 148},
      {"the card sheet with an A4 default printer", Stored(148, DMPAPER_A4), DMPAPER_A5, 210, 148},
      {"a length no paper has", Stored(210, DMPAPER_A4), DMPAPER_USER, 210, 210},
      // Sizes a program that changed the length alone left behind.
      {"sizes beside another length", Stored(297, DMPAPER_A5, 14800, 21000), DMPAPER_A4, 210, 297},
      {"sizes below a millimetre", Stored(297, DMPAPER_A4, 99, 29700), DMPAPER_A4, 210, 297},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TemplatePage page = PageOfTemplate(c.stored);
    EXPECT_EQ(page.paper, c.paper);
    EXPECT_DOUBLE_EQ(page.width, c.width);
    EXPECT_DOUBLE_EQ(page.length, c.length);
  }
}

TEST(TemplatePage, APageWrittenReadsBackAsItWas) {
  const TemplatePage pages[] = {{DMPAPER_A5, 148, 210},    {DMPAPER_A5, 210, 148},
                                {DMPAPER_LETTER, 279.4, 215.9}, {DMPAPER_B5, 182, 257},
                                {DMPAPER_USER, 130.55, 190.5},  {DMPAPER_A4, 210, 297}};
  for (const TemplatePage& page : pages) {
    SCOPED_TRACE(testing::Message() << page.paper << ": " << page.width << " x " << page.length);
    CardTemplate t = Stored(297, DMPAPER_A4);
    PutTemplatePage(t, page);
    EXPECT_EQ(t.pageData[70], page.paper);
    EXPECT_EQ(t.pageData[69], int(page.length));  // whole millimetres for older readers
    EXPECT_EQ(PageOfTemplate(ParseCardTemplate(FormatCardTemplate(t))), page);
  }
}

}  // namespace
