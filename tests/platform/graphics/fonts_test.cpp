#include "platform/graphics/fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>

#include "platform/graphics/gdi.h"
#include "platform/graphics/graphics.h"

namespace {

TEST(Fonts, SystemFaceNamesMapToInstalledFamilies) {
  // The family Qt actually resolves, so a missing font fails here rather
  // than falling back silently.
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {{"宋体", "Noto Serif CJK SC"},       {"新宋体", "Noto Serif CJK SC"},
               {"仿宋", "Noto Serif CJK SC"},       {"仿宋_GB2312", "Noto Serif CJK SC"},
               {"黑体", "Noto Sans Mono CJK SC"},   {"微软雅黑", "Noto Sans Mono CJK SC"},
               {"楷体_GB2312", "AR PL UKai CN"},    {"楷体", "AR PL UKai CN"},
               {"Arial", "DejaVu Sans"},            {"arial", "DejaVu Sans"},
               {"MS Sans Serif", "DejaVu Sans"},    {"Times New Roman", "DejaVu Serif"},
               {"Courier New", "DejaVu Sans Mono"}, {"DejaVu Serif", "DejaVu Serif"}};
  for (const Case& c : cases) {
    EXPECT_EQ(MapFontFace(c.face), c.family) << c.face;
    // The Song faces take their Latin letters from a serif of their own.
    const std::string first = c.family == std::string("Noto Serif CJK SC") ? "Nimbus Roman" : c.family;
    for (TFontStyles style : {TFontStyles(0), TFontStyles(fsBold)}) {
      // Qt may name the maker after a family several makers install.
      const std::string resolved = QFontInfo(MakeQFont(c.face, -12, style)).family().toStdString();
      EXPECT_EQ(resolved.substr(0, resolved.find(" [")), first) << c.face << style;
    }
  }
}

// The system's Hei and Kai faces set Chinese one em wide and Latin half an
// em wide, and a title's box was laid out around that width; the stand-ins
// measure the same, the Song one no wider for Chinese, digits and spaces.
TEST(Fonts, ChineseFacesMeasureAsTheSystemsFacesDo) {
  struct Case {
    const char* face;
    const char* text;
    double ems;  // the width there
    bool exact;
  } cases[] = {{"黑体", "准 考 证", 4, true},          {"黑体", "2026年秋季考试", 7, true},
               {"黑体", "No.12 Ab", 4, true},           {"楷体_GB2312", "2026年秋季考试", 7, true},
               {"楷体_GB2312", "准 考 证", 4, true},    {"宋体", "准 考 证", 4, false},
               {"宋体", "2026年秋季考试", 7, false},    {"宋体", "电话：010-62751000", 9, false}};
  TBitmap measure;
  measure.SetSize(1, 1);
  TCanvas* canvas = measure.GetCanvas();
  for (const Case& c : cases)
    for (TFontStyles style : {TFontStyles(0), TFontStyles(fsBold)}) {
      SCOPED_TRACE(std::string(c.face) + " " + c.text + (style ? " bold" : ""));
      canvas->Font->Name = c.face;
      canvas->Font->Height = -20;
      canvas->Font->Style = style;
      const int width = canvas->TextExtent(c.text).cx;
      if (c.exact)
        EXPECT_NEAR(width, c.ems * 20, 1);
      else
        EXPECT_LE(width, c.ems * 20);
    }
}

TEST(Fonts, HeightsAndStyles) {
  QFont em = MakeQFont("Arial", -20, fsBold | fsItalic | fsUnderline);
  EXPECT_EQ(em.pixelSize(), 20);
  EXPECT_TRUE(em.bold());
  EXPECT_TRUE(em.italic());
  EXPECT_TRUE(em.underline());
  EXPECT_FALSE(em.strikeOut());
  EXPECT_TRUE(em.styleStrategy() & QFont::PreferAntialias);
  EXPECT_FALSE(em.styleStrategy() & QFont::NoAntialias);
  // A positive height is the whole cell.
  QFont cell = MakeQFont("Arial", 20, 0);
  EXPECT_NEAR(QFontMetrics(cell).height(), 20, 1);
  EXPECT_LT(cell.pixelSize(), 20);
}

TEST(Fonts, EnumerationListsInstalledAndSystemFaces) {
  std::vector<TFontFace> faces = EnumFontFaces();
  auto find = [&](const std::string& name) {
    return std::find_if(faces.begin(), faces.end(), [&](const TFontFace& f) { return f.Name == name; });
  };
  ASSERT_NE(find("宋体"), faces.end());
  EXPECT_EQ(find("宋体")->Charset, GB2312_CHARSET);
  ASSERT_NE(find("Arial"), faces.end());
  EXPECT_EQ(find("Arial")->Charset, ANSI_CHARSET);
  ASSERT_NE(find("DejaVu Sans"), faces.end());
  std::vector<std::string> names = ScreenFonts();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a) < QString::fromStdString(b);
  }));
  EXPECT_EQ(names.size(), faces.size());

  // The enumeration callback stops the walk by answering 0.
  int calls = 0;
  EXPECT_EQ(EnumFontsA(GetDC(nullptr), nullptr,
                       [](const LOGFONTA*, const void*, uint32_t, intptr_t data) {
                         return ++*reinterpret_cast<int*>(data) < 2 ? 1 : 0;
                       },
                       reinterpret_cast<intptr_t>(&calls)),
            0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(ScreenPixelsPerInch(), 96);
}

}  // namespace
