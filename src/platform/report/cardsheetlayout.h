// Where the cards of a sheet go on its page: the area inside the margins
// (each at least what the printer cannot print on), the columns that hold
// the card across, and the cards a column holds down; or why none fits.
// All lengths in millimetres.
#pragma once

#include <string>

#include "platform/report/printsystem.h"

struct TCardSheetInput {
  // The page as it lies (a landscape page is its paper's length wide).
  double PageWidth = 210, PageLength = 297;
  TQueueMargins Margins;         // the page's own
  TQueueMargins PrinterMargins;  // what the printer cannot print on, the page as it lies
  int Columns = 1;               // asked for; fewer where the card is wider
  double ColumnSpace = 0;
  double FooterHeight = 0;  // the page footer, on the bottom margin
  // Whether there is a card (a detail band) to place; its size and the
  // blank below it that separates it from the next card down. The last
  // card of a column needs no such blank, nor the last column a space.
  bool HasCard = false;
  double CardWidth = 0, CardHeight = 0, CardSpacing = 0;
};

enum class TCardSheetRefusal {
  None,
  NoRoom,     // the margins leave no room for a column
  CardTooBig  // no column holds the card
};

struct TCardSheet {
  TCardSheetRefusal Refusal = TCardSheetRefusal::None;
  double Left = 0, Top = 0;
  double FullWidth = 0;    // from the left margin to the right one
  double ColumnWidth = 0;  // each column's
  double FooterTop = 0;
  double Bottom = 0;  // where the cards' column ends (the footer's top)
  int Columns = 0;
  int Rows = 0;  // cards of the design height a column holds

  // Whether something `height` tall starting at `y` ends within the column.
  bool Holds(double y, double height) const;
};

TCardSheet LayOutCardSheet(const TCardSheetInput& input);

// Why the card of a sheet refused as CardTooBig fits no column, naming
// both sizes and what takes the room on the side it does not fit: the
// margins or what the printer cannot print on, the page footer, and the
// blank above the card in its band (`cardTop`; the card itself is then
// CardHeight - cardTop tall).
std::string CardDoesNotFitText(const TCardSheetInput& input, double cardTop);
