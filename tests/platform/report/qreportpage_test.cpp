// A page's drawings are kept small (a batch holds hundreds of thousands of
// them): their texts and font names keep what was put in, through copies,
// moves and assignments, for any length.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/report/qreportpage.h"

namespace {

TEST(QRDrawingTest, TextsKeepTheirBytesThroughCopiesAndMoves) {
  const std::string cases[] = {"", "a", "张小明1", std::string(300, 'x') + "末", std::string("a\0b", 3)};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.size());
    TQRDrawing d;
    d.Kind = TQRDrawing::dkText;
    d.Text = text;
    d.FontName = std::string("Noto Sans CJK SC");
    TQRDrawing copy = d;
    TQRDrawing moved = std::move(d);
    for (const TQRDrawing* kept : {&copy, &moved}) {
      EXPECT_EQ(std::string(kept->Text), text);
      EXPECT_EQ(kept->Text.size(), text.size());
      EXPECT_EQ(kept->Text.empty(), text.empty());
      EXPECT_EQ(kept->FontName.Name(), "Noto Sans CJK SC");
      EXPECT_EQ(kept->Kind, TQRDrawing::dkText);
    }
    const TQRText& same = copy.Text;
    copy.Text = same;  // itself
    EXPECT_EQ(copy.Text, text);
    std::ostringstream out;
    out << moved.Text << moved.FontName;
    EXPECT_EQ(out.str(), text + "Noto Sans CJK SC");
  }
  // Drawings in a growing list keep their texts.
  std::vector<TQRDrawing> list;
  for (int i = 0; i < 100; ++i) {
    TQRDrawing d;
    d.Text = "卡" + std::to_string(i);
    list.push_back(std::move(d));
  }
  for (int i = 0; i < 100; ++i) EXPECT_EQ(list[size_t(i)].Text, "卡" + std::to_string(i));
}

TEST(QRDrawingTest, FontNamesAreKeptOnceAndCompareByName) {
  TQRFontName a(std::string("SimSun")), b("SimSun"), c("SimHei"), none;
  EXPECT_EQ(&a.Name(), &b.Name());
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  EXPECT_EQ(none.Name(), "");
  EXPECT_TRUE(none == TQRFontName(""));
  // The kind, pen style and font style share a word.
  TQRDrawing d;
  d.PenStyle = psInsideFrame;
  d.FontStyle = fsBold | fsItalic | fsUnderline | fsStrikeOut;
  EXPECT_EQ(d.PenStyle, psInsideFrame);
  EXPECT_EQ(d.FontStyle, TFontStyles(fsBold | fsItalic | fsUnderline | fsStrikeOut));
  EXPECT_EQ(d.Kind, TQRDrawing::dkFill);
}

}  // namespace
