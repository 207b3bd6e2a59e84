#include "platform/report/cardsheetlayout.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/report/printers.h"

namespace {

// Paper (upright), orientation, the page's and the printer's margins,
// columns asked for, column space, footer, card and the blank below it:
// the columns and the cards a column holds, or the refusal.
TEST(CardSheetLayout, ColumnsAndRowsOrTheRefusal) {
  const TQueueMargins ten{10, 10, 10, 10}, none{}, edges{15, 25, 10, 20};
  // The queue's 15/25/10/20 on A5 turned a quarter: the larger of each pair.
  const TQueueMargins edgesTurned{25, 15, 25, 15};
  struct Case {
    const char* what;
    double paperWidth, paperLength;
    TPrinterOrientation orientation;
    TQueueMargins margins, printer;
    int columnsAsked;
    double columnSpace, footer, cardWidth, cardHeight, spacing;
    TCardSheetRefusal refusal;
    int columns, rows;
  } cases[] = {
      {"A4, one column", 210, 297, poPortrait, ten, none, 1, 0, 0, 89, 57, 5, TCardSheetRefusal::None, 1, 4},
      {"A4, two columns", 210, 297, poPortrait, ten, none, 2, 2, 0, 89, 57, 5, TCardSheetRefusal::None, 2, 4},
      {"A4, three asked, two fit across", 210, 297, poPortrait, ten, none, 3, 2, 0, 89, 57, 5,
       TCardSheetRefusal::None, 2, 4},
      {"A4 landscape", 210, 297, poLandscape, ten, none, 2, 2, 0, 89, 57, 5, TCardSheetRefusal::None, 2, 3},
      {"A4 inside the printer's margins", 210, 297, poPortrait, ten, edges, 2, 2, 0, 89, 57, 5,
       TCardSheetRefusal::None, 2, 4},
      {"210 x 148 inside the turned A5's margins", 210, 148, poPortrait, ten, edgesTurned, 2, 2, 6.35, 89, 57, 5,
       TCardSheetRefusal::None, 1, 1},
      // 270.65 mm of column below a 6.35 mm footer: the card fits, the
      // blank below it would not.
      {"a tall card with spacing", 210, 297, poPortrait, ten, none, 1, 0, 6.35, 190, 268.6, 2.6,
       TCardSheetRefusal::None, 1, 1},
      {"a card taller than the column", 210, 297, poPortrait, ten, none, 1, 0, 6.35, 190, 271, 0,
       TCardSheetRefusal::CardTooBig, 0, 0},
      // Three 50 mm cards and the two 10 mm blanks between them fill 170 mm.
      {"the last row needs no blank", 100, 190, poPortrait, ten, none, 1, 0, 0, 50, 50, 10,
       TCardSheetRefusal::None, 1, 3},
      // Two 89 mm columns and the 2 mm space between them fill 180 mm.
      {"the last column needs no space", 200, 297, poPortrait, ten, none, 2, 2, 0, 89, 57, 0,
       TCardSheetRefusal::None, 2, 4},
      {"A6, narrower than the card", 105, 148, poPortrait, ten, none, 2, 2, 0, 89, 57, 5,
       TCardSheetRefusal::CardTooBig, 0, 0},
      {"margins meeting", 210, 297, poPortrait, {105, 10, 105, 10}, none, 1, 0, 0, 89, 57, 5,
       TCardSheetRefusal::NoRoom, 0, 0},
      {"the printer's margins leave no column", 148, 210, poLandscape, ten, {10, 100, 10, 100}, 1, 0, 0, 10, 10, 0,
       TCardSheetRefusal::NoRoom, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCardSheetInput input;
    input.PageWidth = c.orientation == poLandscape ? c.paperLength : c.paperWidth;
    input.PageLength = c.orientation == poLandscape ? c.paperWidth : c.paperLength;
    input.Margins = c.margins;
    input.PrinterMargins = c.printer;
    input.Columns = c.columnsAsked;
    input.ColumnSpace = c.columnSpace;
    input.FooterHeight = c.footer;
    input.HasCard = true;
    input.CardWidth = c.cardWidth;
    input.CardHeight = c.cardHeight;
    input.CardSpacing = c.spacing;
    const TCardSheet sheet = LayOutCardSheet(input);
    EXPECT_EQ(sheet.Refusal, c.refusal);
    if (c.refusal != TCardSheetRefusal::None) continue;
    EXPECT_EQ(sheet.Columns, c.columns);
    EXPECT_EQ(sheet.Rows, c.rows);
    // The cards stay within the page's and the printer's margins.
    EXPECT_GE(sheet.Left, std::max(c.margins.Left, c.printer.Left));
    EXPECT_GE(sheet.Top, std::max(c.margins.Top, c.printer.Top));
    const double across = sheet.Left + sheet.Columns * sheet.ColumnWidth + (sheet.Columns - 1) * c.columnSpace;
    EXPECT_NEAR(across, input.PageWidth - std::max(c.margins.Right, c.printer.Right), 1e-9);
    EXPECT_GE(sheet.ColumnWidth + 0.01, c.cardWidth);
    const double lastCardEnds = sheet.Top + (sheet.Rows - 1) * (c.cardHeight + c.spacing) + c.cardHeight;
    EXPECT_LE(lastCardEnds, input.PageLength - std::max(c.margins.Bottom, c.printer.Bottom) - c.footer + 0.01);
  }
}

// Without a card (no detail band) only the margins decide; a card of no
// height never fills a column.
TEST(CardSheetLayout, NoCardOrACardOfNoHeight) {
  TCardSheetInput input;
  input.Margins = {10, 10, 10, 10};
  input.Columns = 3;
  TCardSheet sheet = LayOutCardSheet(input);
  EXPECT_EQ(sheet.Refusal, TCardSheetRefusal::None);
  EXPECT_EQ(sheet.Columns, 3);
  EXPECT_NEAR(sheet.ColumnWidth, 190.0 / 3, 1e-9);
  input.HasCard = true;
  input.CardWidth = 20;
  sheet = LayOutCardSheet(input);
  EXPECT_EQ(sheet.Refusal, TCardSheetRefusal::None);
  EXPECT_EQ(sheet.Rows, std::numeric_limits<int>::max());
}

}  // namespace

namespace {

// A card no column holds is refused naming both sizes, what takes the room
// on the side it does not fit (the margins or the printer's edges, the
// page-number footer, the blank above the card in its band), the smallest
// page that takes it, and the margins only where they can give room.
TEST(CardSheetLayout, ARefusedCardIsToldWhatTakesTheRoom) {
  const TQueueMargins none{}, ten{10, 10, 10, 10}, edges{15, 25, 10, 20};
  struct Case {
    const char* what;
    double pageWidth, pageLength;
    TQueueMargins margins, printer;
    double footer, cardWidth, cardHeight, cardTop;
    std::vector<std::string> said;
    bool marginsGive;  // the page's margins exceed the printer's somewhere
  } cases[] = {
      {"CR80, no margins, edge to edge", 85.6, 53.98, none, none, 6.35, 85.6, 53.98 + 1.32, 1.32,
       {"卡片（85.6 x 54.0 毫米）在纸张（85.6 x 54.0 毫米）上放不下：纸张高53.98毫米，", "上边距0毫米、下边距0毫米",
        "页脚（页码）6.35毫米", "卡片上方的空白1.32毫米", "只剩46.31毫米", "至少是85.6 x 61.65 毫米"},
       false},
      {"A5 across, the printer's edges", 210, 148, none, edges, 0, 89, 140, 0,
       {"纸张高148毫米，", "打印机不能打印的上边25毫米、打印机不能打印的下边20毫米，只剩103毫米", "至少是114 x 185 毫米"},
       false},
      {"too wide for the margins", 100, 297, ten, none, 6.35, 86, 54, 1.32,
       {"卡片（86.0 x 52.7 毫米）", "纸张宽100毫米，左边距10毫米、右边距10毫米，只剩80毫米", "至少是106 x 80.35 毫米"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCardSheetInput in;
    in.PageWidth = c.pageWidth;
    in.PageLength = c.pageLength;
    in.Margins = c.margins;
    in.PrinterMargins = c.printer;
    in.FooterHeight = c.footer;
    in.HasCard = true;
    in.CardWidth = c.cardWidth;
    in.CardHeight = c.cardHeight;
    ASSERT_EQ(LayOutCardSheet(in).Refusal, TCardSheetRefusal::CardTooBig);
    const std::string text = CardDoesNotFitText(in, c.cardTop);
    for (const std::string& part : c.said) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_NE(text.find("请在“页面设置”中选择这样大的纸张"), std::string::npos) << text;
    // Margins are proposed only where they can give room; where they
    // cannot, the user learns that a card printer's page cannot hold it.
    EXPECT_EQ(text.find("减小页边距") != std::string::npos, c.marginsGive) << text;
    EXPECT_EQ(text.find("卡片打印机") != std::string::npos, !c.marginsGive) << text;
    EXPECT_EQ(text.find("除去页边距"), std::string::npos) << text;
  }
}

}  // namespace
