// The data set's cursor and states, and the data sources and links that
// carry its changes to controls.
#include "platform/db/db.h"

#include <algorithm>

namespace {

// The two states in which a record holds a pending change. Posting, cancelling, UpdateRecord and
// the links' editing flag all test for them.
bool IsEditing(TDataSetState state) { return state == dsEdit || state == dsInsert; }

template <class T>
void Forget(std::vector<T*>& list, T* item) {
  // Erase-remove drops every copy of the item, and does nothing when the item is absent.
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// Data set ---------------------------------------------------------------------

TDataSet::~TDataSet() {
  // Descendants close their storage in their own destructor.
  for (TDataSource* source : std::vector<TDataSource*>(sources_)) source->SetDataSet(nullptr);
}

// Each cursor and edit operation begins here, so a closed data set raises before touching storage.
void TDataSet::CheckActive() const {
  if (state_ == dsInactive) throw EDatabaseError("Cannot perform this operation on a closed dataset.");
}

void TDataSet::SetState(TDataSetState state) {
  // Links are told only when the state really changes, so setting the same state twice sends
  // nothing.
  if (state_ == state) return;
  state_ = state;
  DataEvent(deUpdateState);
}

void TDataSet::DataEvent(TDataEvent event, intptr_t info) {
  // Controls must still hand over their edits while they hear nothing else,
  // and must let go of the fields when the data set closes: its fields are
  // freed then, and a reopen makes new ones that EnableControls hands out.
  const bool closing = event == deUpdateState && state_ == dsInactive;
  // Counted even while controls are paused, so ChangeCount stays right for readers. Scrolls are
  // left out because a move changes no record.
  if (event != deDataSetScroll) ++changeCount_;
  if (disableCount_ > 0 && event != deUpdateRecord && !closing) return;
  // A copy is looped over, because a handler may detach a source and change sources_ during the
  // loop.
  for (TDataSource* source : std::vector<TDataSource*>(sources_)) source->Notify(event, info);
}

void TDataSet::DisableControls() { ++disableCount_; }

void TDataSet::EnableControls() {
  // A call with nothing paused does nothing. Only the outermost call notifies: two DisableControls
  // then one EnableControls leaves the count at 1 and is silent.
  if (disableCount_ == 0 || --disableCount_ > 0) return;
  // The state goes first so links become active and find their fields before the change makes them
  // read those fields.
  DataEvent(deUpdateState);
  DataEvent(deDataSetChange);
}

TControlsPause::~TControlsPause() {
  try {
    // Only std::exception is caught. The count has already dropped before anything EnableControls
    // sends can fail.
    data_->EnableControls();
  } catch (const std::exception&) {
    // Counted back all the same; the failure shows at the next read.
  }
}

// With no records there is no index to load.
void TDataSet::LoadCurrent() {
  // Also while opening, before the state says browse.
  if (InternalRecordCount() > 0) InternalLoad(current_);
}

void TDataSet::SetActive(bool value) {
  if (value) Open();
  else Close();
}

void TDataSet::Open() {
  if (state_ != dsInactive) return;
  Fire(BeforeOpen);
  // InternalOpen adds the fields before any link is told the data set is active.
  InternalOpen();
  current_ = 0;
  bof_ = true;
  // Bof is always true after opening; Eof is true only when there are no records.
  eof_ = InternalRecordCount() == 0;
  modified_ = false;
  // The record is loaded before SetState, so links told of browse state read it at once.
  LoadCurrent();
  SetState(dsBrowse);
  Fire(AfterOpen);
}

void TDataSet::Close() {
  if (state_ == dsInactive) return;
  // A BeforePost handler closing the data set drops the change it was asked about.
  if (!inBeforePost_) CheckBrowseMode();
  if (state_ == dsInactive) return;  // BeforePost closed it
  CloseDiscarding();
}

// Skips CheckBrowseMode, so a pending change is dropped without BeforePost.
void TDataSet::CloseDiscarding() {
  if (state_ == dsInactive) return;
  Fire(BeforeClose);
  modified_ = false;
  SetState(dsInactive);  // links let go of the fields first
  InternalClose();
  // The fields are freed only after the deUpdateState above has passed, even when controls are
  // paused.
  fields_.clear();
  current_ = 0;
  eof_ = bof_ = true;
  Fire(AfterClose);
}

// A closed data set counts no records, whatever its storage holds.
int TDataSet::RecordCount() const { return state_ == dsInactive ? 0 : InternalRecordCount(); }

int TDataSet::GetRecNo() const {
  // With 5 records, an insert reports 6; otherwise current_ 2 gives 3, and an empty set gives 0.
  if (state_ == dsInsert) return RecordCount() + 1;
  return RecordCount() > 0 ? current_ + 1 : 0;
}

void TDataSet::SetRecNo(int value) {
  CheckActive();
  // A pending change is posted before the range check, because posting an insert can change
  // RecordCount.
  CheckBrowseMode();
  // Out-of-range values are ignored silently.
  if (value < 1 || value > RecordCount()) return;
  // Goes through MoveBy so scroll events fire. For example, current_ 4 and value 2 give
  // MoveBy(-3).
  MoveBy(value - 1 - current_);
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll);
  current_ = 0;
  bof_ = true;
  eof_ = RecordCount() == 0;
  LoadCurrent();
  // A jump sends deDataSetChange rather than a scroll, so links redraw fully.
  DataEvent(deDataSetChange);
  Fire(AfterScroll);
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll);
  // Clamped to 0 so an empty set keeps a valid index. Eof is always set, and Bof only when the set
  // is empty.
  current_ = std::max(0, RecordCount() - 1);
  eof_ = true;
  bof_ = RecordCount() == 0;
  LoadCurrent();
  DataEvent(deDataSetChange);
  Fire(AfterScroll);
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance) {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll);
  const int count = RecordCount();
  const int from = current_;
  const bool wasEof = eof_, wasBof = bof_;
  if (count == 0) {
    eof_ = bof_ = true;
  } else if (distance > 0) {
    bof_ = false;
    // Computed in 64 bits so a distance near INT_MAX cannot overflow. For example, with 10
    // records, current 8 and distance 5, the cursor goes to 9; it moved 1 of 5, so Eof is set.
    // Next from 8 lands on 9 without Eof; the next Next moves 0 and sets it.
    current_ = int(std::min<int64_t>(int64_t(current_) + distance, count - 1));
    eof_ = current_ - from < distance;
  } else if (distance < 0) {
    eof_ = false;
    current_ = int(std::max<int64_t>(int64_t(current_) + distance, 0));
    // For example, from current 1 with distance -3 the cursor goes to 0; it moved -1, which is
    // more than -3, so Bof is set.
    bof_ = current_ - from > distance;
  }
  if (current_ != from) {
    LoadCurrent();
    // The info carries the signed distance actually moved.
    DataEvent(deDataSetScroll, current_ - from);
  } else if (eof_ != wasEof || bof_ != wasBof) {
    // Running into an end moves nothing, but controls that follow Eof and
    // Bof (a navigator's buttons) must hear of it.
    DataEvent(deDataSetScroll, 0);
  }
  Fire(AfterScroll);
  // May be smaller than asked for; it is 0 at an end, on an empty set, or for a distance of 0.
  return current_ - from;
}

void TDataSet::Append() { Insert(); }

void TDataSet::Insert() {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeInsert);
  // Saved so Cancel can put the cursor back where the insert began.
  savedCurrent_ = current_;
  savedEof_ = eof_;
  savedBof_ = bof_;
  InternalInitRecord();
  modified_ = false;
  // Neither end is reported while a new record is being entered.
  eof_ = bof_ = false;
  SetState(dsInsert);
  // deRecordChange makes field links show the blank record.
  DataEvent(deRecordChange);
  Fire(AfterInsert);
}

void TDataSet::Edit() {
  CheckActive();
  if (IsEditing(state_)) return;
  // With no record to edit, an edit becomes an insert.
  if (RecordCount() == 0) {
    Insert();
    return;
  }
  Fire(BeforeEdit);
  try {
    InternalEdit(current_);  // edit what is stored now
  } catch (const ERecordDeleted&) {
    // The records are read again before the error reaches the caller, so controls already show the
    // data set without the deleted record.
    DropDeleted();
    throw;
  }
  modified_ = false;
  SetState(dsEdit);
  DataEvent(deRecordChange);
  Fire(AfterEdit);
}

void TDataSet::UpdateRecord() {
  if (!IsEditing(state_)) throw EDatabaseError("Dataset not in edit or insert mode.");
  // This reaches links even while controls are paused, so they still hand over their text.
  DataEvent(deUpdateRecord);
}

void TDataSet::Post() {
  CheckActive();
  if (!IsEditing(state_)) throw EDatabaseError("Dataset not in edit or insert mode.");
  PostRecord(false);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (!IsEditing(state_)) return;
  // Controls store their edits first. A stored edit sets modified_ through FieldChanged, which
  // decides between posting and cancelling; for example, a box with typed text leads to
  // PostRecord(true).
  UpdateRecord();
  if (modified_) PostRecord(true);
  else Cancel();
}

void TDataSet::PostRecord(bool moving) {
  UpdateRecord();
  try {
    // While set, a Close from the handler skips CheckBrowseMode, which would otherwise enter
    // PostRecord again.
    inBeforePost_ = true;
    Fire(BeforePost);
    inBeforePost_ = false;
  } catch (const EAbort&) {
    inBeforePost_ = false;
    Cancel();
    // A move goes on after EAbort; an explicit Post passes EAbort to its caller.
    if (moving) return;
    throw;
  } catch (...) {
    // Other failures keep the edit state, so the change can be corrected and posted again.
    inBeforePost_ = false;
    throw;
  }
  if (!IsEditing(state_)) return;  // BeforePost cancelled the change itself
  try {
    // The cursor follows the written record; an insert lands on the index InternalPost returns.
    current_ = InternalPost(state_ == dsInsert);
  } catch (const ERecordDeleted&) {
    DropDeleted();
    throw;
  }
  modified_ = false;
  eof_ = bof_ = false;
  LoadCurrent();
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  Fire(AfterPost);
}

void TDataSet::Cancel() {
  CheckActive();
  if (!IsEditing(state_)) return;
  Fire(BeforeCancel);
  if (state_ == dsInsert) {
    // The saved position is clamped to the records there now. For example, a saved 7 with only 5
    // records gives 4; with none it gives 0.
    current_ = std::min(savedCurrent_, std::max(0, RecordCount() - 1));
    eof_ = savedEof_;
    bof_ = savedBof_;
  }
  modified_ = false;
  // An edit is rolled back through InternalCancelEdit. An insert, or a set with no records, just
  // reloads the restored current record.
  if (state_ == dsEdit && InternalRecordCount() > 0) InternalCancelEdit(current_);
  else LoadCurrent();
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  // Runs after the links have heard the change, as InternalCancelled expects.
  InternalCancelled();
  Fire(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  // A record never posted has nothing stored to delete.
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (RecordCount() == 0) throw EDatabaseError("Cannot perform this operation on an empty dataset.");
  Fire(BeforeDelete);
  Fire(BeforeScroll);
  InternalDelete(current_);
  modified_ = false;
  // The cursor stays at the same index unless that was the last record. For example, deleting
  // index 4 of 5 leaves 4 records and current 3; deleting the only record gives 0, with Eof and
  // Bof true.
  current_ = std::max(0, std::min(current_, RecordCount() - 1));
  eof_ = bof_ = RecordCount() == 0;
  LoadCurrent();
  // Also ends an edit of the record just deleted.
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  Fire(AfterDelete);
  Fire(AfterScroll);
}

// Fires no handlers and skips CheckActive; it is reached only from Edit and PostRecord failures.
void TDataSet::DropDeleted() {
  modified_ = false;
  InternalRefresh();
  current_ = std::max(0, std::min(current_, RecordCount() - 1));
  eof_ = bof_ = RecordCount() == 0;
  LoadCurrent();
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
}

void TDataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  InternalRefresh();
  current_ = std::max(0, std::min(current_, RecordCount() - 1));
  // Unlike Delete, Eof and Bof are kept as they were while records remain.
  if (RecordCount() == 0) eof_ = bof_ = true;
  LoadCurrent();
  DataEvent(deDataSetChange);
}

void TDataSet::ReadRecordAt(int recNo, const std::function<void()>& read) {
  CheckActive();
  if (state_ != dsBrowse) throw EDatabaseError("Dataset not in browse mode.");
  if (recNo < 1 || recNo > RecordCount()) throw EDatabaseError("Record " + std::to_string(recNo) + " out of range.");
  // The current record is read in place without reloading, so its pending edits are what read
  // sees.
  if (recNo - 1 == current_) {
    read();
    return;
  }
  InternalReadAside(recNo - 1, read);
}

void TDataSet::ReadTogether(const std::function<void()>& read) {
  // With no current record there is nothing to hold together, so read runs plainly.
  if (state_ == dsInactive || !HasRecord()) return read();
  InternalReadTogether(read);
}

void TDataSet::InternalReadAside(int index, const std::function<void()>& read) {
  InternalLoad(index);
  try {
    read();
  } catch (...) {
    // The current record is restored on failure too, so the fields never stay on the record read
    // aside.
    LoadCurrent();
    throw;
  }
  LoadCurrent();
}

TField* TDataSet::Fields(int index) const {
  // Raises EListError, not EDatabaseError, for an index outside 0 to FieldCount()-1.
  if (index < 0 || index >= FieldCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fields_[size_t(index)].get();
}

TField* TDataSet::FindField(const std::string& name) const {
  // Linear search; with duplicate names the first field wins.
  for (const auto& field : fields_)
    if (SameText(field->FieldName, name)) return field.get();
  return nullptr;
}

TField* TDataSet::FieldByName(const std::string& name) const {
  TField* field = FindField(name);
  if (!field) throw EDatabaseError("Field '" + name + "' not found");
  return field;
}

TStream* TDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  auto* blob = dynamic_cast<TBlobField*>(field);
  // A null field raises too, naming an empty field. Memo and graphic fields derive from TBlobField
  // and are accepted.
  if (!blob) throw EDatabaseError("Field '" + (field ? field->FieldName : std::string()) + "' is not a BLOB field.");
  return new TBlobStream(blob, mode);
}

void TDataSet::CheckEditing(const TField& field) const {
  // Raises unless the data set is open and in edit or insert state.
  CheckActive();
  if (!IsEditing(state_)) throw EDatabaseError("Dataset not in edit or insert mode.");
}

void TDataSet::FieldChanged(const TField& field) {
  // Marks the record so CheckBrowseMode posts it rather than cancelling it.
  modified_ = true;
  // The field's address travels as info, so a field link can ignore changes to other fields.
  DataEvent(deFieldChange, reinterpret_cast<intptr_t>(&field));
}

// Data source --------------------------------------------------------------------

TDataSource::~TDataSource() {
  // Leaves the data set first, then unhooks each link over a copy, because SetDataSource erases
  // from links_.
  SetDataSet(nullptr);
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet_ == dataSet) return;
  // A source is in at most one data set's list; it leaves the old list before joining the new one.
  if (dataSet_) Forget(dataSet_->sources_, this);
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->sources_.push_back(this);
  // Links recompute their active and editing flags against the new data set, or against none.
  Notify(deUpdateState, 0);
}

void TDataSource::Notify(TDataEvent event, intptr_t info) {
  // A copy is looped over, because a link may change its source during the loop.
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->DataEvent(event, info);
}

// Data links ------------------------------------------------------------------------

TDataLink::~TDataLink() {
  // The link leaves its source's list so the source never calls a freed link.
  if (source_) Forget(source_->links_, this);
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source_ == source) return;
  if (source_) Forget(source_->links_, this);
  source_ = source;
  if (source_) source_->links_.push_back(this);
  // The link is told at once whether the new source's data set is active.
  UpdateState();
}

void TDataLink::UpdateState() {
  TDataSet* dataSet = DataSet();
  const bool active = dataSet && dataSet->GetActive();
  const bool editing = active && IsEditing(dataSet->State());
  // Each flag is reported only when it changes; active is reported before editing.
  if (active != active_) {
    active_ = active;
    ActiveChanged();
  }
  if (editing != editing_) {
    editing_ = editing;
    EditingChanged();
  }
}

void TDataLink::DataEvent(TDataEvent event, intptr_t info) {
  switch (event) {
    case deUpdateState:
      UpdateState();
      break;
    case deFieldChange:
    case deRecordChange:
      // A control storing its own edit does not hear it back.
      if (!updating_ && active_) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange:
      if (active_) DataSetChanged();
      break;
    case deDataSetScroll:
      // The signed distance from MoveBy, narrowed back to int.
      if (active_) DataSetScrolled(int(info));
      break;
    case deLayoutChange:
      if (active_) LayoutChanged();
      break;
    case deUpdateRecord:
      UpdateRecord();
      break;
  }
}

bool TDataLink::Edit() {
  // editing_ is refreshed synchronously, because SetState inside Edit sends deUpdateState to this
  // link before the return.
  if (!ReadOnly && active_ && !editing_) DataSet()->Edit();
  return editing_;
}

void TDataLink::UpdateRecord() {
  // updating_ prevents re-entry, and while it is set the link's own field changes are not echoed
  // back to it.
  if (!active_ || updating_) return;
  updating_ = true;
  try {
    UpdateData();
  } catch (...) {
    // Reset on failure so the link can store again later.
    updating_ = false;
    throw;
  }
  updating_ = false;
}

void TFieldDataLink::SetFieldName(const std::string& name) {
  if (fieldName_ == name) return;
  fieldName_ = name;
  UpdateField();
}

void TFieldDataLink::UpdateField() {
  // A field is resolved only while the data set is active and a name is set; otherwise the link
  // holds null.
  TField* field = Active() && !fieldName_.empty() ? DataSet()->FindField(fieldName_) : nullptr;
  // When the field is unchanged nothing is sent, so a relayout with the same fields does not
  // redraw the control.
  if (field == field_) return;
  field_ = field;
  EditingChanged();
  // The control redraws from the new field, or blanks for none.
  RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field) {
  // A change to some other field is ignored; null means the whole record changed.
  if (field && field != field_) return;
  // A new value from the record replaces the control's unsaved change.
  modified_ = false;
  if (OnDataChange) OnDataChange(this);
}

void TFieldDataLink::EditingChanged() {
  if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLink::UpdateData() {
  if (!modified_) return;
  if (field_ && OnUpdateData) OnUpdateData(this);
  // Cleared even with no field or handler, so a stale change is not stored later.
  modified_ = false;
}
