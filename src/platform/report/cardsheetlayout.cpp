#include "platform/report/cardsheetlayout.h"

#include <algorithm>
#include <limits>

namespace {

// Lengths from pixels at a screen's factor come a hair off the typed
// millimetres: a card that fits to the hundredth fits.
constexpr double kHair = 0.01;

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
