/*
 * Data-aware controls built on data links: a text label, an edit-box link and a record navigator.
 * The edit link turns typing into an Edit of the data set and marks itself modified. It stores the
 * box's text through OnUpdateData when the control is left or the record is posted, and Escape
 * restores the field's value. The navigator's link re-enables its buttons whenever the data set's
 * state or records change. Each button click calls the matching data set operation, and the
 * buttons are laid out again on WM_SIZE.
 */
#include "platform/db/dbctrls.h"
#include "platform/db/typedtext.h"

#include "platform/controls/dialogs.h"

// A null field shows as empty text, and BLOB, graphic and memo fields show a type marker instead
// of their bytes.
std::string FieldDisplayText(const TField* field) {
  if (!field) return {};
  switch (field->DataType) {
    case ftBlob: return "(BLOB)";
    case ftGraphic: return "(GRAPHIC)";
    case ftMemo: return "(MEMO)";
    default: return field->GetAsString();
  }
}

// TDBText --------------------------------------------------------------------------------

TDBText::TDBText(TComponent* owner) : TFieldControl(owner) {
  SetAutoSize(false);
  // The caption is rebuilt from the field on every data change.
  link_->OnDataChange = [this](TObject*) { SetCaption(FieldDisplayText(link_->Field())); };
}

// Edit boxes -----------------------------------------------------------------------------

TEditFieldLink::TEditFieldLink(TCustomEdit* edit) : edit_(edit) {
  OnDataChange = [this](TObject*) {
    // While entering_ is set, the record reload caused by Edit would otherwise overwrite the text
    // just typed.
    if (!entering_) ShowField();
  };
  // Called from UpdateData only while the link is modified.
  OnUpdateData = [this](TObject*) { StoreTypedText(Field(), edit_->GetText()); };
}

void TEditFieldLink::ShowField() {
  // While set, the SetText below is not taken as typing by TextChanged.
  showing_ = true;
  // A memo shows the text itself, as the rich text box is its editor.
  TField* field = Field();
  edit_->SetText(field && field->DataType == ftMemo ? field->GetAsString() : FieldDisplayText(field));
  showing_ = false;
}

void TEditFieldLink::TextChanged() {
  if (showing_ || entering_) return;
  // Copied on each change, so Edit follows the box's current read-only setting.
  ReadOnly = edit_->ReadOnly;
  bool editing = false;
  // A picture's bytes never take a box's text.
  const TField* field = Field();
  if (field && field->DataType != ftBlob && field->DataType != ftGraphic) {
    // Putting the record in edit state reloads it; the new text stays.
    entering_ = true;
    try {
      editing = Edit();
    } catch (...) {
      entering_ = false;
      // A failed Edit puts the field's value back in the box before the error goes on.
      ShowField();
      throw;
    }
    entering_ = false;
  }
  // Marked now; the text is stored when the control is left or the record is posted.
  if (editing) Modified();
  else ShowField();  // the record cannot change: the box shows it again
}

void TEditFieldLink::Message(const TMessage& m) {
  // Escape drops the box's change. Leaving the box stores a change if one is pending.
  if (m.Msg == WM_KEYDOWN && m.WParam == VK_ESCAPE) Reset();
  else if (m.Msg == CM_EXIT && IsModified()) UpdateRecord();
}

// Navigator ------------------------------------------------------------------------------

namespace {

// One caption per button, in TNavigateBtn order: first, prior, next, last, insert, delete, edit,
// post, cancel, refresh.
const char* const kNavCaptions[NavigateBtnCount] = {"|◀", "◀", "▶", "▶|", "+", "−", "▲", "✓", "✕", "↻"};

}  // namespace

class TDBNavigator::TNavDataLink : public TDataLink {
 public:
  explicit TNavDataLink(TDBNavigator* navigator) : navigator_(navigator) {}

 protected:
  void ActiveChanged() override { navigator_->UpdateButtons(); }
  void EditingChanged() override { navigator_->UpdateButtons(); }
  // The base link sends scrolls and layout changes here too, so a move that only changes Eof or
  // Bof still updates the buttons.
  void DataSetChanged() override { navigator_->UpdateButtons(); }

 private:
  TDBNavigator* navigator_;
};

TNavButton::TNavButton(TDBNavigator* navigator, TNavigateBtn index) : TSpeedButton(navigator), Index(index) {
  SetParent(navigator);
  SetCaption(kNavCaptions[index]);
}

TDBNavigator::TDBNavigator(TComponent* owner) : TCustomControl(owner), link_(std::make_unique<TNavDataLink>(this)) {
  for (int i = 0; i < NavigateBtnCount; ++i) {
    auto* button = new TNavButton(this, TNavigateBtn(i));
    // i is captured by value so each button reports its own index.
    button->OnClick = [this, i](TObject*) { BtnClick(TNavigateBtn(i)); };
    buttons_[i] = button;
  }
  SetBounds(0, 0, 241, 25);
  // With no data source yet, this disables every button.
  UpdateButtons();
}

TDBNavigator::~TDBNavigator() = default;

TDataSource* TDBNavigator::GetDataSource() const { return link_->GetDataSource(); }

void TDBNavigator::SetDataSource(TDataSource* source) {
  link_->SetDataSource(source);
  UpdateButtons();
}

void TDBNavigator::SetEnabled(bool enabled) {
  TCustomControl::SetEnabled(enabled);
  UpdateButtons();
}

void TDBNavigator::UpdateButtons() {
  TDataSet* data = link_->DataSet();
  const bool active = GetEnabled() && link_->Active();
  const bool editing = active && link_->Editing();
  // data is dereferenced only when active, because an active link always has a data set. On an
  // empty set Bof and Eof are both true, so moves and delete are off while insert stays on.
  const bool up = active && !data->Bof();
  const bool down = active && !data->Eof();
  const bool enabled[NavigateBtnCount] = {
      up, up, down, down,                       // first, prior, next, last
      active, active && !(data->Bof() && data->Eof()),  // insert, delete
      active && !editing, editing, editing,     // edit, post, cancel
      active,                                   // refresh
  };
  for (int i = 0; i < NavigateBtnCount; ++i) buttons_[i]->SetEnabled(enabled[i]);
}

void TDBNavigator::BtnClick(TNavigateBtn index) {
  TDataSet* data = link_->DataSet();
  // Clicks are ignored without an open data set.
  if (!data || !link_->Active()) return;
  switch (index) {
    case nbFirst: data->First(); break;
    case nbPrior: data->Prior(); break;
    case nbNext: data->Next(); break;
    case nbLast: data->Last(); break;
    case nbInsert: data->Insert(); break;
    case nbDelete:
      // Declining the prompt returns before the delete and before OnClick.
      if (ConfirmDelete && MessageDlg("Delete record?", mtConfirmation, mbOK | mbCancel) != mrOk) return;
      data->Delete();
      break;
    case nbEdit: data->Edit(); break;
    case nbPost: data->Post(); break;
    case nbCancel: data->Cancel(); break;
    case nbRefresh: data->Refresh(); break;
  }
  // Fires only after the operation returned; a raised error skips it.
  if (OnClick) OnClick(this, index);
}

void TDBNavigator::LayoutButtons() {
  // The buttons share the width evenly; the first ones take what is left over.
  const int width = GetClientWidth(), height = GetClientHeight();
  // For example, ten buttons over a width of 243 give each 24, with 3 left over, so the first
  // three are 25 wide.
  const int each = width / NavigateBtnCount, extra = width % NavigateBtnCount;
  int x = 0;
  for (int i = 0; i < NavigateBtnCount; ++i) {
    int w = each + (i < extra ? 1 : 0);
    buttons_[i]->SetBounds(x, 0, w, height);
    x += w;
  }
}

void TDBNavigator::Dispatch(TMessage& m) {
  TCustomControl::Dispatch(m);
  // Laid out after the base handler, so the new client size is used.
  if (m.Msg == WM_SIZE) LayoutButtons();
}
