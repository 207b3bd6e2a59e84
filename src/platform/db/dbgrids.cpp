/*
 * Shows a data set's records as rows of text around the current record, with column 0 as the
 * record indicator and row 0 as the column titles. TGridDataLink turns the data set's events into
 * three calls: LayoutChanged rebuilds columns and titles, DataChanged re-reads row texts into
 * rows_ (keyed by record number), and ShowRows copies rows_ into the cells. Typed text waits in
 * pendingCol_ and pendingText_ until the link asks for data or the cell changes, when
 * StorePendingEdit writes it to the field. Keys, the scroll bar and cell selection move the data
 * set, not the grid; the grid follows through the link's notifications.
 */
#include "platform/db/dbgrids.h"

#include <algorithm>

#include "platform/db/dbctrls.h"  // FieldDisplayText
#include "platform/db/typedtext.h"
#include "platform/controls/dialogs.h"

namespace {

constexpr int kIndicatorWidth = 12;
constexpr const char* kDeleteQuestion = "删除该记录吗？";

bool HoldsText(const TField* field) {
  return field && field->DataType != ftBlob && field->DataType != ftGraphic && field->DataType != ftMemo;
}

const char* Indicator(TDataSetState state) {
  switch (state) {
    case dsEdit: return "I";
    case dsInsert: return "*";
    default: return "▶";
  }
}

}  // namespace

// The grid's link ----------------------------------------------------------------------------

class TDBGrid::TGridDataLink : public TDataLink {
 public:
  explicit TGridDataLink(TDBGrid* grid) : grid_(grid) {}

 protected:
  void ActiveChanged() override { grid_->LayoutChanged(); }
  void LayoutChanged() override { grid_->LayoutChanged(); }
  void DataSetChanged() override { grid_->DataChanged(); }
  // With a field, only the current row is re-read; without one, every row is.
  void RecordChanged(TField* field) override {
    if (field) grid_->CurrentRecordChanged();
    else grid_->DataChanged();
  }
  void EditingChanged() override { grid_->ShowRows(); }
  // The link asks for typed text before the data set posts, so the pending cell goes into its
  // field here.
  void UpdateData() override { grid_->StorePendingEdit(); }

 private:
  TDBGrid* grid_;
};

// Columns ----------------------------------------------------------------------------------

std::string TColumnTitle::GetCaption() const { return captionSet_ ? caption_ : column_->fieldName_; }

// captionSet_ keeps a caption set to "" as empty instead of falling back to the field name.
void TColumnTitle::SetCaption(const std::string& caption) {
  caption_ = caption;
  captionSet_ = true;
  column_->grid_->LayoutChanged();
}

TColumn::TColumn(TDBGrid* grid) : grid_(grid) {}

void TColumn::SetFieldName(const std::string& name) {
  fieldName_ = name;
  grid_->LayoutChanged();
}

// Looked up by name on each call; null while the link is inactive, the name is empty, or no field
// has that name.
TField* TColumn::Field() const {
  TDataSet* data = grid_->link_->Active() ? grid_->link_->DataSet() : nullptr;
  return data && !fieldName_.empty() ? data->FindField(fieldName_) : nullptr;
}

void TColumn::SetWidth(int width) {
  width_ = std::max(width, 0);
  grid_->LayoutChanged();
}

// Position among the columns shown (the explicit list when it has any, otherwise the defaults), or
// -1 when this column is not among them.
int TColumn::Index() const {
  for (int i = 0; i < grid_->ShownColumnCount(); ++i)
    if (grid_->ColumnAt(i + 1) == this) return i;
  return -1;
}

TColumn* TDBGridColumns::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return columns_[size_t(index)].get();
}

TColumn* TDBGridColumns::Add() {
  columns_.push_back(std::make_unique<TColumn>(grid_));
  grid_->LayoutChanged();
  return columns_.back().get();
}

void TDBGridColumns::Clear() {
  columns_.clear();
  grid_->LayoutChanged();
}

// The grid ----------------------------------------------------------------------------------

TDBGrid::TDBGrid(TComponent* owner) : TStringGrid(owner), link_(std::make_unique<TGridDataLink>(this)) {
  ScrollsRows = false;  // its rows show the records around the current one
  Options |= goEditing | goTabs;
  SetColCount(2);
  SetRowCount(2);
  LayoutChanged();
}

TDBGrid::~TDBGrid() = default;

TDataSource* TDBGrid::GetDataSource() const { return link_->GetDataSource(); }

void TDBGrid::SetDataSource(TDataSource* source) { link_->SetDataSource(source); }

// Explicit columns replace the defaults entirely; the defaults are one per field, built in
// LayoutChanged.
int TDBGrid::ShownColumnCount() const {
  return columns_.Count() > 0 ? columns_.Count() : int(defaultColumns_.size());
}

// Grid column c shows column c - 1; column 0 (the indicator) and columns past the last give null.
TColumn* TDBGrid::ColumnAt(int col) const {
  const int index = col - 1;
  if (index < 0 || index >= ShownColumnCount()) return nullptr;
  return columns_.Count() > 0 ? columns_.Items(index) : defaultColumns_[size_t(index)].get();
}

TField* TDBGrid::SelectedField() const {
  TColumn* column = ColumnAt(GetCol());
  return column ? column->Field() : nullptr;
}

// Client height less the title row, divided by a row plus its 1-pixel line, at least 1: with
// DefaultRowHeight 20 and client height 130, (130 - 21) / 21 = 5.
int TDBGrid::VisibleRows() const {
  const int rowHeight = DefaultRowHeight + 1;
  return std::max(1, (GetClientHeight() - rowHeight) / rowHeight);
}

// The defaults are rebuilt from the fields on every call, so pointers to default columns do not
// outlive it. At least one data column is kept even with no columns, and DataChanged then refills
// the rows.
void TDBGrid::LayoutChanged() {
  defaultColumns_.clear();
  if (columns_.Count() == 0 && link_->Active()) {
    TDataSet* data = link_->DataSet();
    for (int i = 0; i < data->FieldCount(); ++i) {
      auto column = std::make_unique<TColumn>(this);
      column->fieldName_ = data->Fields(i)->FieldName;
      defaultColumns_.push_back(std::move(column));
    }
  }
  const int shown = ShownColumnCount();
  SetColCount(1 + std::max(1, shown));
  SetColWidth(0, kIndicatorWidth);
  for (int c = 1; c <= shown; ++c) {
    TColumn* column = ColumnAt(c);
    SetColWidth(c, column->GetWidth());
    SetCell(c, 0, column->Title()->GetCaption());
  }
  DataChanged();
}

std::vector<std::string> TDBGrid::RowTexts() const {
  std::vector<std::string> texts;
  for (int c = 1; c <= ShownColumnCount(); ++c) texts.push_back(FieldDisplayText(ColumnAt(c)->Field()));
  return texts;
}

void TDBGrid::DataChanged() {
  // Any text typed but not stored is dropped here, so callers store it before the data set
  // changes.
  pendingCol_.reset();
  EndTyping();
  TDataSet* data = link_->Active() ? link_->DataSet() : nullptr;
  if (!data) {
    rows_.clear();
    top_ = 1;
    ShowRows();
    return;
  }
  // Keep the current record inside the rows shown, moving them as little as possible.
  const int visible = VisibleRows();
  const int total = data->RecordCount() + (data->State() == dsInsert ? 1 : 0);
  const int current = data->GetRecNo();
  if (current > 0 && current < top_) top_ = current;
  if (current >= top_ + visible) top_ = current - visible + 1;
  // With 5 visible rows, top_ 1 and current 8, top_ becomes 4; with 10 records, the clamp to 1..6
  // keeps it at 4.
  top_ = std::clamp(top_, 1, std::max(1, total - visible + 1));
  if (data->State() == dsBrowse) {
    // The last records too: an insert shows them above the new one, and
    // they cannot be read once it has begun.
    rows_.clear();
    // Texts read inside the ReadRecordAt callback are kept under recNo; a record already read is
    // skipped.
    auto read = [&](int from, int to) {
      for (int recNo = std::max(from, 1); recNo <= to; ++recNo)
        if (!rows_.count(recNo)) data->ReadRecordAt(recNo, [&] { rows_[recNo] = RowTexts(); });
    };
    read(top_, std::min(total, top_ + visible - 1));
    // With 10 records and 5 rows this reads 7 to 10: the four rows left above a new record
    // appended at the end.
    read(total - visible + 2, total);
  } else if (current > 0) {
    // Other records cannot be read while this one is being changed; they keep their texts.
    rows_[current] = RowTexts();
  }
  ShowRows();
}

void TDBGrid::CurrentRecordChanged() {
  TDataSet* data = link_->DataSet();
  if (data->GetRecNo() > 0) rows_[data->GetRecNo()] = RowTexts();
  ShowRows();
}

void TDBGrid::ShowRows() {
  TDataSet* data = link_->Active() ? link_->DataSet() : nullptr;
  const int total = data ? data->RecordCount() + (data->State() == dsInsert ? 1 : 0) : 0;
  const int current = data ? data->GetRecNo() : 0;
  // Rows from top_ to the last record, no more than fit; at least one data row stays even when the
  // data set is empty.
  const int shown = std::min(VisibleRows(), std::max(0, total - top_ + 1));
  SetRowCount(1 + std::max(1, shown));
  const int columns = ShownColumnCount();
  for (int r = 1; r < GetRowCount(); ++r) {
    const int recNo = top_ + r - 1;
    auto texts = rows_.find(recNo);
    for (int c = 1; c <= columns; ++c)
      SetCell(c, r, texts != rows_.end() && size_t(c - 1) < texts->second.size() ? texts->second[size_t(c - 1)] : "");
    SetCell(0, r, recNo == current && r <= shown ? Indicator(data->State()) : "");
  }
  // Typed text is laid back over the current row after every refill, so repainting does not lose
  // it; with top_ 4 and current 8 that is row 5.
  const int currentRow = current > 0 ? current - top_ + 1 : 1;
  if (pendingCol_ && *pendingCol_ < GetColCount() && currentRow < GetRowCount())
    SetCell(*pendingCol_, currentRow, pendingText_);
  PlaceCurrentCell(GetCol(), currentRow);
  UpdateRecordScrollBar();
}

void TDBGrid::StorePendingEdit() {
  // With no field behind the column, the typed text is dropped.
  if (!pendingCol_) return;
  TColumn* column = ColumnAt(*pendingCol_);
  TField* field = column ? column->Field() : nullptr;
  pendingCol_.reset();
  if (!field) return;
  StoreTypedText(field, pendingText_);
  CurrentRecordChanged();  // the link does not hear its own change
}

bool TDBGrid::SelectCell(int col, int row) {
  if (!TStringGrid::SelectCell(col, row)) return false;
  // Moving to another column while typing stores the cell through the link.
  if (col != GetCol() && pendingCol_ && link_->Editing()) link_->UpdateRecord();
  if (row != GetRow() && link_->Active()) {
    // The record moves; the grid follows it (the data set may stop at an
    // end). The record left is written first: a new one leaves the rows,
    // so the row's record number is taken before.
    TDataSet* data = link_->DataSet();
    const int target = top_ + row - 1;
    data->CheckBrowseMode();
    data->MoveBy(target - data->GetRecNo());
    // The move stands only if the data set reached the asked row; at an end it stops short and the
    // selection is refused.
    return GetRow() == row;
  }
  return true;
}

bool TDBGrid::CanEdit() const { return (Options & goEditing) && link_->Active() && !link_->ReadOnly; }

// At the last record, with editing allowed, Down appends a new record.
void TDBGrid::NextRow() {
  TDataSet* data = link_->DataSet();
  // A new record not typed into is the last one already.
  if (data->State() == dsInsert && !data->Modified() && !pendingCol_) return;
  data->MoveBy(1);
  if (data->Eof() && CanEdit()) data->Append();
}

void TDBGrid::PriorRow() {
  TDataSet* data = link_->DataSet();
  // Up from a new record not typed into cancels it instead of moving.
  if (data->State() == dsInsert && !data->Modified() && !pendingCol_)
    data->Cancel();
  else
    data->MoveBy(-1);
}

void TDBGrid::TabToCell(bool forward) {
  int col, row;
  TabTarget(forward, col, row);
  // Past the last column the next record, before the first the previous one.
  if (forward && col <= GetCol()) NextRow();
  if (!forward && col >= GetCol()) PriorRow();
  SetCol(col);
}

// Posts first, then moves relatively to the record clamped into 1..count; an empty data set does
// not move.
void TDBGrid::GoToRecord(int recNo) {
  TDataSet* data = link_->DataSet();
  data->CheckBrowseMode();
  const int count = data->RecordCount();
  if (count == 0) return;
  data->MoveBy(std::clamp(recNo, 1, count) - data->GetRecNo());
}

bool TDBGrid::MoveByKey(int key, TShiftState shift) {
  TDataSet* data = link_->DataSet();
  const bool ctrl = shift & ssCtrl;
  const int current = data->GetRecNo();
  // Returns whether the key was used. Page Down moves by VisibleRows from the current record;
  // Ctrl+Page Down goes to the last row shown: top_ 4 with 6 grid rows gives record 8.
  switch (key) {
    case VK_HOME:
    case VK_END:
      if (!ctrl) return false;  // the first and last column
      if (key == VK_HOME)
        data->First();
      else
        data->Last();
      return true;
    case VK_NEXT:
      // Ctrl: the last record shown.
      GoToRecord(ctrl ? top_ + std::max(GetRowCount() - 1, 1) - 1 : current + VisibleRows());
      return true;
    case VK_PRIOR: GoToRecord(ctrl ? top_ : current - VisibleRows()); return true;
    default: return false;
  }
}

// The bar's positions are records: position p is record p + 1.
void TDBGrid::ScrollRecords(const TWMScroll& scroll) {
  if (!link_->Active()) return;
  TDataSet* data = link_->DataSet();
  const int current = data->GetRecNo();
  switch (scroll.ScrollCode) {
    case SB_LINEUP: GoToRecord(current - 1); break;
    case SB_LINEDOWN: GoToRecord(current + 1); break;
    case SB_PAGEUP: GoToRecord(current - VisibleRows()); break;
    case SB_PAGEDOWN: GoToRecord(current + VisibleRows()); break;
    case SB_TOP: data->First(); break;
    case SB_BOTTOM: data->Last(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The message carries 16 bits; the bar keeps the whole position.
      SCROLLINFO info;
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(this, SB_VERT, info);
      // The bar's positions start at 0, records at 1.
      GoToRecord(info.nTrackPos + 1);
      break;
    }
    default: break;
  }
  UpdateRecordScrollBar();
}

// Shown while the records do not all fit in the rows (a bar without range
// hides).
void TDBGrid::UpdateRecordScrollBar() {
  TDataSet* data = link_->Active() ? link_->DataSet() : nullptr;
  const int total = data ? data->RecordCount() + (data->State() == dsInsert ? 1 : 0) : 0;
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // A range of 0..0 hides the bar; with 30 records and 5 rows the range is 0..29, one position per
  // record, at the current record less one.
  info.nMax = total > VisibleRows() ? total - 1 : 0;
  info.nPage = 1;
  info.nPos = data ? std::max(data->GetRecNo() - 1, 0) : 0;
  SetScrollInfo(this, SB_VERT, info, true);
}

void TDBGrid::DeleteAfterConfirming() {
  TDataSet* data = link_->DataSet();
  // Nothing happens when the grid cannot edit, or when the data set is empty and no record is
  // being inserted.
  if (!CanEdit() || (data->IsEmpty() && data->State() != dsInsert)) return;
  if (MessageDlg(kDeleteQuestion, mtConfirmation, mbOK | mbCancel) == IDCANCEL) return;
  data->Delete();
}

// Return stores the cell and posts the record; a new record not typed
// into is dropped, as when the grid leaves it.
void TDBGrid::PostOnReturn() {
  TDataSet* data = link_->DataSet();
  if (data->State() == dsInsert && !data->Modified() && !pendingCol_) {
    data->Cancel();
    return;
  }
  // The typed cell is stored before CheckBrowseMode posts, so the post includes it.
  if (pendingCol_) link_->UpdateRecord();
  data->CheckBrowseMode();
}

void TDBGrid::PostOnExit() {
  if (link_->Active() && link_->Editing()) link_->DataSet()->CheckBrowseMode();
}

void TDBGrid::TypeIntoCell(TMessage& m) {
  const char16_t ch = char16_t(m.WParam);
  // Control characters other than Backspace, and 0x7F, are not typed; the field must hold text and
  // the link must put the data set into edit state.
  if ((ch != VK_BACK && ch < 0x20) || ch == 0x7F) return;  // 0x7F: the Delete key's character
  // Only text fields take typing, and only once the record is in edit state.
  if (!HoldsText(SelectedField()) || !link_->Edit()) return;
  TStringGrid::Dispatch(m);
  // The cell's whole text after the base grid has applied the key becomes the pending text.
  pendingCol_ = GetCol();
  pendingText_ = GetCell(GetCol(), GetRow());
}

void TDBGrid::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_CHAR:
      if (Options & goEditing) {
        TypeIntoCell(m);
        return;
      }
      break;
    case WM_KEYDOWN: {
      const int key = int(m.WParam);
      if (!link_->Active()) break;
      const TShiftState shift = KeyDataToShiftState(m.LParam);
      // Rows are records: the keys move the data set past the rows shown too.
      bool handled = true;
      if (key == VK_DOWN)
        NextRow();
      else if (key == VK_UP)
        PriorRow();
      else if (key == VK_TAB && (Options & goTabs) && !(shift & ssAlt))
        TabToCell(!(shift & ssShift));
      else if (key == VK_INSERT && CanEdit())
        link_->DataSet()->Insert();
      else if (key == VK_DELETE && (shift & ssCtrl))
        DeleteAfterConfirming();
      else
        handled = MoveByKey(key, shift);
      // Keys used here go to TCustomControl, past TStringGrid's own key handling, so the string
      // grid does not move its cell a second time.
      if (handled) {
        TCustomControl::Dispatch(m);
        return;
      }
      // Return and Escape also reach the string grid after posting or cancelling.
      if (key == VK_RETURN && link_->Editing()) PostOnReturn();
      if (key == VK_ESCAPE && link_->Editing()) link_->DataSet()->Cancel();
      break;
    }
    case CM_WANTSPECIALKEY:
      // Escape cancels a change even after Tab stored the cell.
      if (int(m.WParam) == VK_ESCAPE && link_->Editing()) {
        m.Result = 1;
        return;
      }
      break;
    case CM_EXIT:
      PostOnExit();
      break;
    case WM_VSCROLL:
      // Scrolling is handled entirely here and never reaches the string grid.
      ScrollRecords(TWMScroll(m));
      return;
    case WM_LBUTTONUP: {
      TStringGrid::Dispatch(m);
      TWMMouse mouse(m);
      int c, r;
      // The base grid handles the click first; OnCellClick fires only for a data row in a shown
      // column.
      if (OnCellClick && MouseToCell({mouse.XPos, mouse.YPos}, c, r) && r >= 1 && ColumnAt(c))
        OnCellClick(ColumnAt(c));
      return;
    }
  }
  TStringGrid::Dispatch(m);
  // A new size changes VisibleRows, so top_ and the rows are fitted again.
  if (m.Msg == WM_SIZE) DataChanged();
}
