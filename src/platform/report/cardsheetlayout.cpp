#include "platform/report/cardsheetlayout.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Lengths from pixels at a screen's factor come a hair off the typed
// millimetres: a card that fits to the hundredth fits.
constexpr double kHair = 0.01;

// Millimetres to the hundredth, as the page setup takes them, without
// trailing zeros.
std::string Mm(double mm) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", mm);
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

// The card's and the paper's sizes, to a tenth.
std::string Size(double width, double length) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f x %.1f", width, length);
  return text;
}

// One edge as it takes room: the page's margin, or what the printer cannot
// print on where that is more.
std::string Edge(const char* side, double margin, double printer) {
  if (printer > margin) return std::string("打印机不能打印的") + side + "边" + Mm(printer) + "毫米";
  return std::string(side) + "边距" + Mm(margin) + "毫米";
}

}  // namespace

bool TCardSheet::Holds(double y, double height) const { return y + height <= Bottom + kHair; }

TCardSheet LayOutCardSheet(const TCardSheetInput& in) {
  TCardSheet sheet;
  // Nothing goes where the printer cannot print.
  const double left = std::max(in.Margins.Left, in.PrinterMargins.Left);
  const double right = std::max(in.Margins.Right, in.PrinterMargins.Right);
  const double top = std::max(in.Margins.Top, in.PrinterMargins.Top);
  const double bottom = std::max(in.Margins.Bottom, in.PrinterMargins.Bottom);
  sheet.Left = left;
  sheet.Top = top;
  sheet.FullWidth = in.PageWidth - left - right;
  auto columnWidth = [&](int columns) { return (sheet.FullWidth - (columns - 1) * in.ColumnSpace) / columns; };
  sheet.Columns = std::max(in.Columns, 1);
  sheet.ColumnWidth = columnWidth(sheet.Columns);
  sheet.FooterTop = in.PageLength - bottom - in.FooterHeight;
  sheet.Bottom = sheet.FooterTop;
  if (!(in.PageWidth > 0) || !(in.PageLength > 0) || !(sheet.ColumnWidth > 0) || !(sheet.Bottom > sheet.Top)) {
    sheet.Refusal = TCardSheetRefusal::NoRoom;
    return sheet;
  }
  if (!in.HasCard) return sheet;
  // Cards never overlap nor run off the page: a paper too narrow for the
  // columns asked for takes fewer; one that holds no card is refused.
  while (sheet.Columns > 1 && columnWidth(sheet.Columns) + kHair < in.CardWidth) --sheet.Columns;
  sheet.ColumnWidth = columnWidth(sheet.Columns);
  if (sheet.ColumnWidth + kHair < in.CardWidth || !sheet.Holds(sheet.Top, in.CardHeight)) {
    sheet.Refusal = TCardSheetRefusal::CardTooBig;
    return sheet;
  }
  // Counted as the report places them, card after card down the column.
  const double step = in.CardHeight + std::max(in.CardSpacing, 0.0);
  if (!(step > 0)) {
    sheet.Rows = std::numeric_limits<int>::max();
    return sheet;
  }
  for (double y = sheet.Top; sheet.Holds(y, in.CardHeight); y += step) ++sheet.Rows;
  return sheet;
}

std::string CardDoesNotFitText(const TCardSheetInput& in, double cardTop) {
  const double left = std::max(in.Margins.Left, in.PrinterMargins.Left);
  const double right = std::max(in.Margins.Right, in.PrinterMargins.Right);
  const double top = std::max(in.Margins.Top, in.PrinterMargins.Top);
  const double bottom = std::max(in.Margins.Bottom, in.PrinterMargins.Bottom);
  std::string text = "卡片（" + Size(in.CardWidth, in.CardHeight - cardTop) + " 毫米）在纸张（" +
                     Size(in.PageWidth, in.PageLength) + " 毫米）上放不下：";
  const double roomAcross = in.PageWidth - left - right;
  if (roomAcross + kHair < in.CardWidth) {
    text += "纸张宽" + Mm(in.PageWidth) + "毫米，" + Edge("左", in.Margins.Left, in.PrinterMargins.Left) + "、" +
            Edge("右", in.Margins.Right, in.PrinterMargins.Right) + "，只剩" + Mm(std::max(roomAcross, 0.0)) + "毫米。";
  } else {
    std::string taken = Edge("上", in.Margins.Top, in.PrinterMargins.Top) + "、" +
                        Edge("下", in.Margins.Bottom, in.PrinterMargins.Bottom);
    if (in.FooterHeight > 0) taken += "、页脚（页码）" + Mm(in.FooterHeight) + "毫米";
    if (cardTop > 0) taken += "、卡片上方的空白" + Mm(cardTop) + "毫米";
    const double room = in.PageLength - top - bottom - in.FooterHeight - cardTop;
    text += "纸张高" + Mm(in.PageLength) + "毫米，" + taken + "，只剩" + Mm(std::max(room, 0.0)) + "毫米。";
  }
  // What the user can change: the smallest page that takes the card with
  // these edges, and the margins only where they exceed the printer's.
  const double leastWidth = in.CardWidth + left + right;
  const double leastLength = in.CardHeight + top + bottom + in.FooterHeight;
  const bool marginsGive = in.Margins.Left > in.PrinterMargins.Left || in.Margins.Right > in.PrinterMargins.Right ||
                           in.Margins.Top > in.PrinterMargins.Top || in.Margins.Bottom > in.PrinterMargins.Bottom;
  text += "\n能放下这张卡片的纸张至少是" + Mm(leastWidth) + " x " + Mm(leastLength) + " 毫米：请在“页面设置”中选择这样大的纸张";
  if (marginsGive) return text + "，或减小页边距。";
  return text + "（页边距已不能再小）。打印机没有这样大的纸张时（如卡片打印机），这张卡片在它上面打印不下，只能在“版面设置”中把卡片改小。";
}
