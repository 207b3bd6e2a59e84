/*
 * A grid of strings with fixed header columns and rows, a current cell and scroll offsets LeftCol
 * and TopRow. Resize re-fits storage and clamps state whenever a count changes. The scroll helpers
 * keep the current cell in view and refresh both scroll bars. Dispatch turns clicks, keys, typed
 * characters and scroll actions into MoveTo, SetCell, SetLeftCol and SetTopRow. Paint draws each
 * visible cell at the place CellRect computes, and typing_ makes the first character typed replace
 * a cell's text.
 */
#include "platform/controls/grids.h"

#include <QString>
#include <algorithm>

TStringGrid::TStringGrid(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 320, 120);
  SetColor(clWindow);
  TabStop = true;
  // Without csClickEvents a press fires no Click; MoveTo fires it once the current cell has moved.
  ControlStyle = (ControlStyle | csOpaque) & ~csClickEvents;
  Resize();
}

void TStringGrid::Resize() {
  // Cells are indexed [column][row]. Resizing keeps the text of surviving cells, and new columns
  // get DefaultColWidth.
  cells_.resize(size_t(colCount_));
  for (auto& column : cells_) column.resize(size_t(rowCount_));
  colWidths_.resize(size_t(colCount_), DefaultColWidth);
  // The fixed counts are clamped before the current cell, whose bounds depend on them. Example:
  // shrinking from 5 columns to 2 with 3 fixed leaves 1 fixed, and col_ becomes 1.
  fixedCols_ = std::min(fixedCols_, std::max(colCount_ - 1, 0));
  fixedRows_ = std::min(fixedRows_, std::max(rowCount_ - 1, 0));
  // The std::max keeps the lower bound of std::clamp at or below the upper one.
  col_ = std::clamp(col_, fixedCols_, std::max(colCount_ - 1, fixedCols_));
  row_ = std::clamp(row_, fixedRows_, std::max(rowCount_ - 1, fixedRows_));
  ScrollCurrentColIntoView();
  ScrollCurrentRowIntoView();
  Invalidate();
}

namespace {

// Where a scroll bar's action moves the first scrollable column or row.
int ScrolledTo(const TWMScroll& scroll, int current, int page, int end) {
  // Results may fall outside the range (SB_BOTTOM returns the full count); the setters clamp them.
  switch (scroll.ScrollCode) {
    case SB_LINEUP: return current - 1;
    case SB_LINEDOWN: return current + 1;
    case SB_PAGEUP: return current - page;
    case SB_PAGEDOWN: return current + page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return scroll.Pos;
    case SB_TOP: return 0;
    case SB_BOTTOM: return end;
    default: return current;
  }
}

}  // namespace

// Horizontal scrolling ---------------------------------------------------------------------

int TStringGrid::ColsThatFitFrom(int left) const {
  // Each column takes its width plus a 1-pixel grid line. Only whole columns count. Example:
  // client 200 with one fixed and scrollable columns all 64 wide: x reaches 65, then 130 and 195
  // (both fit), then 260, so 2 fit.
  int x = 0;
  for (int i = 0; i < fixedCols_; ++i) x += GetColWidth(i) + 1;
  int fit = 0;
  for (int i = fixedCols_ + left; i < colCount_; ++i, ++fit) {
    x += GetColWidth(i) + 1;
    if (x - 1 > GetClientWidth()) break;
  }
  return std::max(fit, 1);
}

void TStringGrid::SetLeftCol(int left) {
  const int scrollable = colCount_ - fixedCols_;
  // The last scroll position is the first from which every column left fits.
  int last = 0;
  while (last < scrollable - 1 && ColsThatFitFrom(last) < scrollable - last) ++last;
  left = std::clamp(left, 0, last);
  if (left == LeftCol) return;
  LeftCol = left;
  UpdateHorzScrollBar();
  Invalidate();
}

void TStringGrid::ScrollCurrentColIntoView() {
  // A column left of the view becomes the first shown. One right of it advances the start one
  // column at a time, since columns can differ in width.
  if (col_ < fixedCols_ + LeftCol) {
    SetLeftCol(col_ - fixedCols_);
  } else {
    const int shown = ColsThatFitFrom(LeftCol);
    if (col_ >= fixedCols_ + LeftCol + shown) {
      int left = LeftCol;
      while (left < col_ - fixedCols_ && col_ >= fixedCols_ + left + ColsThatFitFrom(left)) ++left;
      SetLeftCol(left);
    }
  }
  // The bar is refreshed even without a scroll, because width changes alter its page.
  UpdateHorzScrollBar();
}

void TStringGrid::UpdateHorzScrollBar() {
  const int scrollable = colCount_ - fixedCols_;
  // The bar shows while scrolled or while some scrollable column does not fit.
  const bool needed = scrollable > 0 && (LeftCol > 0 || ColsThatFitFrom(0) < scrollable);
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  info.nMin = 0;
  info.nMax = std::max(scrollable - 1, 0);
  info.nPage = unsigned(ColsThatFitFrom(LeftCol));
  info.nPos = LeftCol;
  ::SetScrollInfo(this, SB_HORZ, info, true);
  ShowScrollBarNow(SB_HORZ, needed);
}

// Vertical scrolling -----------------------------------------------------------------------

// Whole rows that fit below the fixed ones (rows are all of one height).
int TStringGrid::RowsThatFit() const {
  const int step = DefaultRowHeight + 1;
  // The +1 lets the last row's bottom line fall outside. Example: a 24-pixel row height (step 25),
  // one fixed row and a client 120 high give (121 - 25) / 25 = 3.
  return std::max((GetClientHeight() + 1 - fixedRows_ * step) / step, 1);
}

void TStringGrid::SetTopRow(int top) {
  const int scrollable = rowCount_ - fixedRows_;
  // The highest top leaves a full last page. Without ScrollsRows, TopRow stays 0.
  top = ScrollsRows ? std::clamp(top, 0, std::max(scrollable - RowsThatFit(), 0)) : 0;
  if (top == TopRow) return;
  TopRow = top;
  UpdateVertScrollBar();
  Invalidate();
}

void TStringGrid::ScrollCurrentRowIntoView() {
  if (row_ >= fixedRows_ && row_ < fixedRows_ + TopRow)
    SetTopRow(row_ - fixedRows_);
  else if (row_ >= fixedRows_ + TopRow + RowsThatFit())
    SetTopRow(row_ - fixedRows_ - RowsThatFit() + 1);
  else
    SetTopRow(TopRow);  // a taller grid may show rows scrolled away
  UpdateVertScrollBar();
}

void TStringGrid::UpdateVertScrollBar() {
  if (!ScrollsRows) return;  // the grid's own data sets its bar
  const int scrollable = rowCount_ - fixedRows_;
  const bool needed = scrollable > 0 && (TopRow > 0 || RowsThatFit() < scrollable);
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  info.nMin = 0;
  info.nMax = std::max(scrollable - 1, 0);
  info.nPage = unsigned(RowsThatFit());
  info.nPos = TopRow;
  ::SetScrollInfo(this, SB_VERT, info, true);
  ShowScrollBarNow(SB_VERT, needed);
}

void TStringGrid::SetColCount(int n) {
  colCount_ = std::max(n, 1);
  Resize();
}

void TStringGrid::SetRowCount(int n) {
  rowCount_ = std::max(n, 1);
  Resize();
}

void TStringGrid::SetFixedCols(int n) {
  // An invalid count throws here, whereas Resize quietly clamps.
  if (n < 0 || n >= colCount_) throw EInvalidOperation("Fixed column count must be less than column count");
  fixedCols_ = n;
  Resize();
}

void TStringGrid::SetFixedRows(int n) {
  if (n < 0 || n >= rowCount_) throw EInvalidOperation("Fixed row count must be less than row count");
  fixedRows_ = n;
  Resize();
}

std::string TStringGrid::GetCell(int col, int row) const {
  // Out of range reads give an empty string, whereas SetCell throws.
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return {};
  return cells_[size_t(col)][size_t(row)];
}

void TStringGrid::SetCell(int col, int row, const std::string& text) {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_)
    throw EListError("Grid index out of range (" + IntToStr(col) + ", " + IntToStr(row) + ")");
  cells_[size_t(col)][size_t(row)] = text;
  Invalidate();
}

int TStringGrid::GetColWidth(int col) const {
  // An out-of-range column reports the default width instead of throwing.
  return col >= 0 && col < colCount_ ? colWidths_[size_t(col)] : DefaultColWidth;
}

void TStringGrid::SetColWidth(int col, int width) {
  if (col < 0 || col >= colCount_) throw EListError("Grid index out of range");
  // A negative width is stored as 0. The re-scroll follows because what fits has changed.
  colWidths_[size_t(col)] = std::max(width, 0);
  ScrollCurrentColIntoView();
  ScrollCurrentRowIntoView();
  Invalidate();
}

TRect TStringGrid::CellRect(int col, int row) const {
  auto xOf = [&](int c) {
    int x = 0;
    for (int i = 0; i < c; ++i) {
      // Example: with one fixed column and LeftCol 2, column 4 starts at width(0) + 1 + width(3) +
      // 1.
      if (i >= fixedCols_ && i < fixedCols_ + LeftCol) continue;  // scrolled away
      x += GetColWidth(i) + 1;
    }
    return x;
  };
  auto yOf = [&](int r) {
    int visibleBefore = r < fixedRows_ ? r : fixedRows_ + std::max(r - fixedRows_ - TopRow, 0);
    return visibleBefore * (DefaultRowHeight + 1);
  };
  // Scrolled-away cells give an empty rect. Cells past the right or bottom edge still get real
  // coordinates.
  if (col >= fixedCols_ && col < fixedCols_ + LeftCol) return {};
  if (row >= fixedRows_ && row < fixedRows_ + TopRow) return {};
  int x = xOf(col), y = yOf(row);
  return Rect(x, y, x + GetColWidth(col), y + DefaultRowHeight);
}

bool TStringGrid::MouseToCell(TPoint p, int& col, int& row) const {
  for (int r = 0; r < rowCount_; ++r)
    for (int c = 0; c < colCount_; ++c) {
      TRect cell = CellRect(c, r);
      // Widening by 1 gives each cell the grid line to its right and below.
      cell.Right += 1;
      cell.Bottom += 1;
      if (PtInRect(cell, p)) {
        col = c;
        row = r;
        return true;
      }
    }
  return false;
}

bool TStringGrid::MoveTo(int col, int row, bool) {
  // The clamp keeps the current cell out of the fixed area. An arrow key at the edge clamps back
  // to the same cell and changes nothing.
  col = std::clamp(col, fixedCols_, colCount_ - 1);
  row = std::clamp(row, fixedRows_, rowCount_ - 1);
  if (col == col_ && row == row_) return true;
  // A veto from OnSelectCell leaves the cell, the typing state and the scroll untouched.
  if (!SelectCell(col, row)) return false;
  col_ = col;
  row_ = row;
  typing_ = false;
  ScrollCurrentColIntoView();
  ScrollCurrentRowIntoView();
  Invalidate();
  Click();
  return true;
}

bool TStringGrid::SelectCell(int col, int row) {
  bool can = true;
  if (OnSelectCell) OnSelectCell(this, col, row, can);
  return can;
}

// This places the cell the same way as MoveTo, but without asking OnSelectCell and without firing
// Click.
void TStringGrid::PlaceCurrentCell(int col, int row) {
  col = std::clamp(col, fixedCols_, colCount_ - 1);
  row = std::clamp(row, fixedRows_, rowCount_ - 1);
  if (col == col_ && row == row_) return;
  col_ = col;
  row_ = row;
  typing_ = false;
  ScrollCurrentColIntoView();
  ScrollCurrentRowIntoView();
  Invalidate();
}

void TStringGrid::EndTyping() {
  // The next typed character will replace the cell's text again.
  if (!typing_) return;
  typing_ = false;
  Invalidate();
}

void TStringGrid::TabTarget(bool forward, int& col, int& row) const {
  // The target wraps to the next row's first non-fixed column, and from the last row to the first
  // non-fixed row. Example: 4 columns (1 fixed) and 5 rows: (3,2) goes to (1,3), (3,4) to (1,1),
  // and backward from (1,1) to (3,4).
  col = col_ + (forward ? 1 : -1);
  row = row_;
  if (col >= colCount_) {
    col = fixedCols_;
    row = row + 1 < rowCount_ ? row + 1 : fixedRows_;
  } else if (col < fixedCols_) {
    col = colCount_ - 1;
    row = row - 1 >= fixedRows_ ? row - 1 : rowCount_ - 1;
  }
}

void TStringGrid::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDBLCLK:
      // A grid takes no single clicks, but its double click is an event.
      DblClick();
      break;
    case WM_LBUTTONDOWN: {
      if (CanFocus()) SetFocus();
      TWMMouse mouse(m);
      int c, r;
      // Clicks on fixed cells or outside all cells only take focus.
      if (MouseToCell({mouse.XPos, mouse.YPos}, c, r) && c >= fixedCols_ && r >= fixedRows_) MoveTo(c, r, true);
      break;
    }
    case WM_KEYDOWN:
      switch (int(m.WParam)) {
        case VK_LEFT: MoveTo(col_ - 1, row_, true); break;
        case VK_RIGHT: MoveTo(col_ + 1, row_, true); break;
        case VK_UP: MoveTo(col_, row_ - 1, true); break;
        case VK_DOWN: MoveTo(col_, row_ + 1, true); break;
        case VK_HOME: MoveTo(fixedCols_, row_, true); break;
        case VK_END: MoveTo(colCount_ - 1, row_, true); break;
        case VK_TAB:
          if (Options & goTabs) {
            int c, r;
            TabTarget((KeyDataToShiftState(m.LParam) & ssShift) == 0, c, r);
            MoveTo(c, r, true);
          }
          break;
        case VK_RETURN:
        case VK_ESCAPE: EndTyping(); break;
      }
      break;
    case WM_CHAR:
      if (Options & goEditing) {
        char16_t ch = char16_t(m.WParam);
        // The first key typed into a cell replaces its text, as the editor opens selected.
        std::string text = typing_ ? GetCell(col_, row_) : std::string();
        QString q = QString::fromStdString(text);
        if (ch == VK_BACK)
          q.chop(1);
        else if (ch >= 0x20 && ch != 0x7F)  // 0x7F: the Delete key's character
          q += QChar(ch);
        else
          break;
        typing_ = true;
        SetCell(col_, row_, q.toStdString());
        if (OnSetEditText) OnSetEditText(this, col_, row_, GetCell(col_, row_));
      }
      break;
    case WM_HSCROLL:
      // SetLeftCol clamps SB_BOTTOM's count. The early return skips the base dispatch.
      SetLeftCol(ScrolledTo(TWMScroll(m), LeftCol, ColsThatFitFrom(LeftCol), colCount_));
      return;
    case WM_VSCROLL:
      SetTopRow(ScrolledTo(TWMScroll(m), TopRow, RowsThatFit(), rowCount_));
      return;
    case CM_WANTSPECIALKEY: {
      // Tab moves between cells with goTabs; Return and Escape end a cell's editing.
      const int key = int(m.WParam);
      // Result 1 claims the key for the grid and skips the base dispatch.
      if (ClaimNavigationKeys(m) || (key == VK_TAB && (Options & goTabs)) ||
          (key == VK_RETURN && (Options & goEditing)) || (key == VK_ESCAPE && typing_)) {
        m.Result = 1;
        return;
      }
      break;
    }
  }
  TCustomControl::Dispatch(m);
  // After a resize the current cell is brought back into view and the bars are refit.
  if (m.Msg == WM_SIZE) {
    ScrollCurrentColIntoView();
    ScrollCurrentRowIntoView();
  }
}

void TStringGrid::Paint() {
  TCanvas* c = GetCanvas();
  TRect client = GetClientRect();
  c->Brush->Style = bsSolid;
  c->Brush->Color = clBtnShadow;
  // The shadow fill shows through the 1-pixel gaps between cells as grid lines.
  c->FillRect(client);
  c->Font->Assign(GetFont());
  for (int r = 0; r < rowCount_; ++r)
    for (int col = 0; col < colCount_; ++col) {
      TRect cell = CellRect(col, r);
      // This skips scrolled-away or zero-width cells and cells starting beyond the client.
      if (cell.Width() <= 0 || cell.Left >= client.Right || cell.Top >= client.Bottom) continue;
      bool fixed = col < fixedCols_ || r < fixedRows_;
      bool current = col == col_ && r == row_;
      // The cell being typed into looks like an edit box, its caret after the text.
      bool editing = current && typing_;
      bool highlighted = current && !fixed && !editing;
      const std::string& text = cells_[size_t(col)][size_t(r)];
      // Fixed cells use the button face. The current cell is highlighted unless it is fixed or
      // being typed into.
      c->Brush->Color = fixed ? clBtnFace : highlighted ? clHighlight : GetColor();
      c->FillRect(cell);
      TColor keep = c->Font->Color;
      if (highlighted) c->Font->Color = clHighlightText;
      c->BkMode = TRANSPARENT;
      c->TextRect(cell, cell.Left + 2, cell.Top + 2, text);
      if (editing) {
        // The caret is kept inside the cell when the text overflows.
        const int x = std::min(cell.Left + 2 + c->TextWidth(text), cell.Right - 1);
        c->Pen->Color = c->Font->Color;
        c->MoveTo(x, cell.Top + 2);
        c->LineTo(x, cell.Top + 2 + c->TextHeight("0"));
      }
      c->Font->Color = keep;
    }
}
