// The card's texts: the 13 data-field texts and the 13 titles on the card
// panel, their selection, drag and release, the two lists that name and
// show them with their edit boxes, and the show toggle of all texts.
#include "designer/editbox.h"
#include "designer/main.h"
#include "platform/controls/dialogs.h"
#include "records/dbpicsu.h"

namespace {

const char* const kNoTextMarked =
    "你还没在选择框选中要显示的标题！请点选窗口左边的数据库字段标题或静态文字标题！选择框上面有个编辑框，"
    "可以在其中更改标题文字！静态文字标题是每张效果图上都有的文字，数据库标题在每张效果图上随数据库对应字段"
    "内容的不同而不同！";

bool ItemArmed() { return Screen->GetCursor() == crDrag; }

void ShowControl(TControl* c, bool shown) {
  c->SetVisible(shown);
  c->SetEnabled(shown);
}

// The column titles of the main window's and the batch window's grids
// follow the field captions.
void SetColumnTitles(TMainForm* f) {
  for (int j = 0; j < kTextSlots; ++j) {
    const std::string caption = f->CheckListBox1->GetItems()->Get(j);
    if (j < f->DBGrid1->Columns()->Count()) f->DBGrid1->Columns()->Items(j)->Title()->SetCaption(caption);
    if (FormPicEdit && FormPicEdit->DBGrid1 && j < FormPicEdit->DBGrid1->Columns()->Count())
      FormPicEdit->DBGrid1->Columns()->Items(j)->Title()->SetCaption(caption);
  }
}

// Shows the data-field texts whose entries are checked.
void ApplyDataMarks(TMainForm* f) {
  for (int i = 0; i < kTextSlots; ++i) {
    const size_t k = size_t(i);
    f->DataShown[k] = f->CheckListBox1->GetChecked(i);
    ShowControl(f->QRDBTexts[k], f->DataShown[k]);
    ShowControl(f->DBTexts[k], f->DataShown[k]);
  }
}

// Shows the titles whose entries are checked, captioned with their entries.
void ApplyTitleMarks(TMainForm* f) {
  for (int i = 0; i < kTextSlots; ++i) {
    const size_t k = size_t(i);
    f->TitleShown[k] = f->CheckListBox2->GetChecked(i);
    const std::string text = f->CheckListBox2->GetItems()->Get(i);
    ShowControl(f->QRTitleLabels[k], f->TitleShown[k]);
    ShowControl(f->TitleLabels[k], f->TitleShown[k]);
    f->QRTitleLabels[k]->SetCaption(text);
    f->TitleLabels[k]->SetCaption(text);
  }
}

// A tick arms the placement of its text, which stays hidden until the
// click on the layout picture; an untick hides the text at once.
void ArmOrDisarm(TMainForm* f, TCheckListBox* list, bool data, int index, bool wasShown) {
  // One placement waits at a time: a text ticked before is as it was
  // before its tick, a picture armed before stays off the card.
  f->DropTextPlacement();
  if (PicturePlacementKind != 9) f->PicItem = 9;
  PicturePlacementKind = 9;
  if (index >= 0 && index < kTextSlots && list->GetChecked(index)) {
    // The frame and the boxes leave the item they showed: the next one is
    // this text, once placed.
    f->ForgetFramedItem();
    TextPlacementArmed = true;
    TextPlacementIsData = data;
    TextPlacementIndex = index;
    TextPlacementWasShown = wasShown;
    const size_t k = size_t(index);
    f->CardText(data, k)->Hide();
    f->PrintText(data, k)->Hide();
    Screen->SetCursor(crDrag);
    list->SetEnabled(false);
    f->SayClickAwaited(list->GetItems()->Get(index));
  } else {
    Screen->SetCursor(crDefault);
    f->SayClickAwaited("");
  }
}

// Leaves the view without texts: every text shows by its list's marks.
void ShowTextsByMarks(TMainForm* f) {
  f->NShowText->SetCaption("不显示文字(&TextNo)");
  f->BText->Hint = "不显示文字";
  f->BText->SetDown(true);
  ApplyDataMarks(f);
  ApplyTitleMarks(f);
  TextsShown = true;
}

// The box above the list takes the entry chosen, for its caption; the
// grids' column titles and the title texts follow the entries.
void ChooseEntry(TMainForm* f, TCheckListBox* list, TEdit* box, int& editIndex, bool data) {
  const int index = list->GetItemIndex();
  if (index >= 0 && index < kTextSlots) {
    editIndex = index;  // first: setting the box's text rewrites this entry
    box->SetText(list->GetItems()->Get(index));
  }
  if (data) {
    SetColumnTitles(f);
  } else {
    f->TitleTexts.resize(std::max<size_t>(f->TitleTexts.size(), 15));
    for (int j = 0; j < kTextSlots; ++j) {
      f->TitleTexts[size_t(j)] = list->GetItems()->Get(j);
      f->TitleLabels[size_t(j)]->SetCaption(f->TitleTexts[size_t(j)]);
    }
  }
}

// A tick or an untick (a press on the mark, Space) is what changes the
// card: the tick arms its text's placement, the untick hides the text
// (one step of 撤消). Leaving the view without texts comes first, so every
// ticked text shows again, titles and fields alike.
void ListChecked(TMainForm* f, TCheckListBox* list, TEdit* box, int& editIndex, bool data) {
  const int index = list->GetItemIndex();
  if (index < 0 || index >= kTextSlots) return;
  if (!ItemArmed()) f->PicItem = 9;
  // The entry is chosen too, also when the tick greys the list before the
  // click's release reaches it, and by Space.
  ChooseEntry(f, list, box, editIndex, data);
  // Seen before any mark applies: a tick, also one that leaves the view
  // without texts, shows its text at once.
  const bool wasShown = TextsShown && f->CardText(data, size_t(index))->GetVisible();
  const bool arms = list->GetChecked(index);
  if (!arms) {
    // The step starts from the card as the click found it, the mark
    // still set (in the view without texts the mark is what the save keeps).
    list->SetChecked(index, true);
    f->DesignUndo.Begin();
    list->SetChecked(index, false);
  }
  if (!TextsShown) ShowTextsByMarks(f);
  f->NShowText->SetCaption("不显示文字(&TextNo)");
  if (data)
    ApplyDataMarks(f);
  else
    ApplyTitleMarks(f);
  ArmOrDisarm(f, list, data, index, wasShown);
  if (!arms) f->DesignUndo.End();
  TControl* text = f->CardText(data, size_t(index));
  if (!arms && f->ChosenControl() == text) f->ForgetFramedItem();
  f->Repaint();
}

// A click on an entry's words or an arrow key chooses the entry and its
// text: the box above the list takes it for its caption, and the text is
// the chosen item, which the frame surrounds and the boxes show while the
// card shows it (a hidden text has neither). Nothing on the card changes.
void ListChosen(TMainForm* f, TCheckListBox* list, TEdit* box, int& editIndex, bool data) {
  const int index = list->GetItemIndex();
  const bool chosen = index >= 0 && index < kTextSlots;
  ChooseEntry(f, list, box, editIndex, data);
  if (chosen && !ItemArmed()) {
    f->ChooseItem(f->CardText(data, size_t(index)));
    f->ShowChosenItem();
    // As after a click on the text: a press there takes the frame.
    if (f->Shape1->GetVisible()) f->Shape1->BringToFront();
  }
  f->Repaint();
}

// After a release every text of the kind comes to the front and its print
// twin takes its font and bounds (shown state and caption are set already).
template <class Text, class Twin>
void TwinsFollow(const std::array<Text*, kTextSlots>& texts, const std::array<Twin*, kTextSlots>& twins) {
  for (size_t k = 0; k < texts.size(); ++k) {
    texts[k]->BringToFront();
    twins[k]->GetFont()->Assign(texts[k]->GetFont());
    twins[k]->SetBoundsRect(texts[k]->GetBoundsRect());
  }
}

// The box's text replaces the entry its list chose last; an index the list
// does not hold changes nothing.
void RewriteEntry(TCheckListBox* list, TEdit* box, int index) {
  if (index < 0 || index >= list->GetItems()->Count()) return;
  if (list->GetItems()->Get(index) != box->GetText()) list->GetItems()->Put(index, box->GetText());
}

// The title box rewrites its entry, and the card's title and its print
// twin take the new text at once.
void RenameTitle(TMainForm* f) {
  RewriteEntry(f->CheckListBox2, f->Edit1, f->TitleEditIndex);
  const int index = f->TitleEditIndex;
  if (index < 0 || index >= kTextSlots || index >= f->CheckListBox2->GetItems()->Count()) return;
  const std::string caption = f->CheckListBox2->GetItems()->Get(index);
  f->TitleLabels[size_t(index)]->SetCaption(caption);
  f->QRTitleLabels[size_t(index)]->SetCaption(caption);
}

}  // namespace

TControl* TMainForm::SelectedText() const {
  // The last text clicked is the selection only while SelectedItem still
  // names it; a picture press or an opened template moves SelectedItem away.
  if (SelectedItem < 0 || SelectedItem >= kTextSlots) return nullptr;
  const size_t k = size_t(SelectedItem);
  if (LastTextTag == 100 + SelectedItem) return TitleLabels[k];
  if (LastTextTag == SelectedItem) return DBTexts[k];
  return nullptr;
}

void TMainForm::TextItemClick(TObject* Sender) {
  auto* text = dynamic_cast<TControl*>(Sender);
  if (!text) return;
  // An item armed for placement stays the one the next click places.
  const bool armed = ItemArmed();
  if (!armed) ChooseItem(text);
  if (text->Tag > 14)
    StatusBar1->SetSimpleText("你选取了统一标题的第" + std::to_string(text->Tag - 100) + "个标题");
  else
    StatusBar1->SetSimpleText("你选取了数据库项目的第" + std::to_string(text->Tag) + "个项目");
  // A card text is worked on with the select tool: the layout picture's
  // text tool would stay armed behind a hidden tool bar.
  if (TextButton->GetDown()) SelectButton->Click();
  ToolBar2->Hide();
  if (!armed) {
    ShowChosenItem();
    Shape1->BringToFront();
  }
}

void TMainForm::DataTextMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  auto* text = dynamic_cast<TControl*>(Sender);
  if (text && !PressOnCardBand(text, Button, Shift, X, Y)) StartDrag(text, Shift, X, Y);
}
void TMainForm::TitleTextMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  DataTextMouseDown(Sender, Button, Shift, X, Y);
}

void TMainForm::DataTextMouseMove(TObject* Sender, TShiftState, int X, int Y) {
  auto* text = dynamic_cast<TControl*>(Sender);
  if (!text) return;
  SetHitZoneCursor(text, X, Y);
  DragControl(text, X, Y);
}
void TMainForm::TitleTextMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
  DataTextMouseMove(Sender, Shift, X, Y);
}

void TMainForm::DataTextMouseUp(TObject* Sender, TMouseButton, TShiftState, int, int) {
  auto* text = dynamic_cast<TControl*>(Sender);
  // Only a drag that moved or sized the text changes it; a click that
  // only chooses it changes nothing.
  EndItemDrag(text);
  ApplyDataMarks(this);
  TwinsFollow(DBTexts, QRDBTexts);
  FollowReleasedText(Sender);
  DesignUndo.End();
}

void TMainForm::TitleTextMouseUp(TObject* Sender, TMouseButton, TShiftState, int, int) {
  auto* text = dynamic_cast<TControl*>(Sender);
  // As for a field: a click that only chooses the title changes nothing.
  EndItemDrag(text);
  ApplyTitleMarks(this);
  TwinsFollow(TitleLabels, QRTitleLabels);
  FollowReleasedText(Sender);
  DesignUndo.End();
}

// A release that ends a drag of the selected text brings the frame and the
// boxes to where the text now is (a release off the text gives no click).
void TMainForm::FollowReleasedText(TObject* Sender) {
  auto* text = dynamic_cast<TControl*>(Sender);
  if (!text || text != SelectedText() || PicItem <= 5) return;
  FillPositionBoxes(text);
  if (Shape1->GetVisible()) Shape1->SetBoundsRect(text->GetBoundsRect());
}

void TMainForm::TextTwinsFollow() {
  TwinsFollow(DBTexts, QRDBTexts);
  TwinsFollow(TitleLabels, QRTitleLabels);
}

void TMainForm::DataTextDblClick(TObject*) {
  if (SelectedItem < 0 || SelectedItem >= kTextSlots || !FormEditBox) return;
  const size_t k = size_t(SelectedItem);
  FormEditBox->OpenFor(SelectedItem, false, CheckListBox1->GetItems()->Get(SelectedItem), DBTexts[k]->GetFont(),
                       QRDBTexts[k]->DataField, FormPicEdit ? FormPicEdit->DataSource1 : nullptr);
}

void TMainForm::TitleTextDblClick(TObject* Sender) {
  auto* label = dynamic_cast<TLabel*>(Sender);
  if (!label || SelectedItem < 0 || SelectedItem >= kTextSlots || !FormEditBox) return;
  FormEditBox->OpenFor(SelectedItem, true, label->GetCaption(), TitleLabels[size_t(SelectedItem)]->GetFont(), "",
                       nullptr);
}

void TMainForm::CheckListBox1Click(TObject*) { ListChosen(this, CheckListBox1, Edit2, FieldEditIndex, true); }
void TMainForm::CheckListBox2Click(TObject*) { ListChosen(this, CheckListBox2, Edit1, TitleEditIndex, false); }
void TMainForm::CheckListBox1ClickCheck(TObject*) { ListChecked(this, CheckListBox1, Edit2, FieldEditIndex, true); }
void TMainForm::CheckListBox2ClickCheck(TObject*) { ListChecked(this, CheckListBox2, Edit1, TitleEditIndex, false); }

bool TMainForm::TextKeptShown(bool data, size_t k) const {
  // A text waiting for its placement is kept as it was before its tick.
  if (TextPlacementArmed && TextPlacementIsData == data && TextPlacementIndex == int(k)) return TextPlacementWasShown;
  // The view without texts hides them only on the screen.
  if (!TextsShown) return (data ? CheckListBox1 : CheckListBox2)->GetChecked(int(k));
  return CardText(data, k)->GetVisible();
}

void TMainForm::KeepTextShown(bool data, size_t k, bool shown) {
  (data ? CheckListBox1 : CheckListBox2)->SetChecked(int(k), shown);
  (data ? DataShown : TitleShown)[k] = shown;
  if (!TextsShown) return;  // the view shows the texts once it ends
  ShowControl(CardText(data, k), shown);
  ShowControl(PrintText(data, k), shown);
}

void TMainForm::Edit1KeyUp(TObject*, Word&, TShiftState) { RenameTitle(this); }
void TMainForm::Edit2KeyUp(TObject*, Word&, TShiftState) { RewriteEntry(CheckListBox1, Edit2, FieldEditIndex); }

void TMainForm::NShowTextClick(TObject*) {
  if (TextsShown) {
    // A text waiting for its click is not placed behind a view that shows
    // no texts.
    if (TextPlacementArmed) CancelPlacement();
    NShowText->SetCaption("显示文字(&Text)");
    BText->Hint = "显示文字";
    BText->SetDown(false);
    for (int i = 0; i < kTextSlots; ++i) {
      const size_t k = size_t(i);
      for (TControl* c : {static_cast<TControl*>(DBTexts[k]), static_cast<TControl*>(QRDBTexts[k]),
                          static_cast<TControl*>(TitleLabels[k]), static_cast<TControl*>(QRTitleLabels[k])})
        ShowControl(c, false);
    }
    TextsShown = false;
  } else {
    ShowTextsByMarks(this);
  }
  // A chosen text the view hides has no frame and no boxes.
  FramedItemFollows();
  bool anyMarked = false;
  for (int i = 0; i < kTextSlots; ++i) anyMarked = anyMarked || DataShown[size_t(i)] || TitleShown[size_t(i)];
  if (!anyMarked) ShowMessage(kNoTextMarked);
}

void TMainForm::WireTexts() {
  CheckListBox1->OnClick = [this](TObject* s) { CheckListBox1Click(s); };
  CheckListBox2->OnClick = [this](TObject* s) { CheckListBox2Click(s); };
  CheckListBox1->OnClickCheck = [this](TObject* s) { CheckListBox1ClickCheck(s); };
  CheckListBox2->OnClickCheck = [this](TObject* s) { CheckListBox2ClickCheck(s); };
  Edit1->OnKeyUp = [this](TObject* s, Word& key, TShiftState shift) { Edit1KeyUp(s, key, shift); };
  Edit2->OnKeyUp = [this](TObject* s, Word& key, TShiftState shift) { Edit2KeyUp(s, key, shift); };
  // Text an input method commits comes with no key release; the change of
  // the text rewrites the entry as well.
  Edit1->OnChange = [this](TObject*) { RenameTitle(this); };
  Edit2->OnChange = [this](TObject*) { RewriteEntry(CheckListBox1, Edit2, FieldEditIndex); };
  // The first click of a double-click puts the frame over the text, so the
  // frame hands the double-click on to the text it frames.
  Shape1->OnDblClick = [this](TObject*) {
    if (PlacedByLastPress) return;  // the second press of a placing click
    TControl* text = SelectedText();
    if (text && PicItem > 5 && text->OnDblClick) text->OnDblClick(text);
  };
  NShowText->OnClick = [this](TObject* s) { NShowTextClick(s); };
  NFont1->OnClick = [this](TObject* s) { NFont1Click(s); };
  BFont->OnClick = [this](TObject*) { NFont1->Click(); };
  FontBox->OnChange = [this](TObject* s) { FontBoxChange(s); };
  FontSize->OnChange = [this](TObject* s) { FontSizeChange(s); };
}
