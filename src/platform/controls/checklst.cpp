/*
 * Draws and toggles the check marks of a list box; each item's state is kept in items_, and a
 * press in the 16-pixel check column or a Space key flips it, raises OnClickCheck and repaints.
 */
#include "platform/controls/checklst.h"

namespace {
constexpr int kCheckWidth = 16;
}

TCheckListBox::TCheckListBox(TComponent* owner) : TCustomListBox(owner) {}

void TCheckListBox::SetChecked(int index, bool v) { SetState(index, v ? cbChecked : cbUnchecked); }

void TCheckListBox::SetState(int index, TCheckBoxState state) {
  items_.SetState(index, state);
  Invalidate();
}

void TCheckListBox::Toggle(int index) {
  TCheckBoxState s = GetState(index);
  // The cycle is unchecked to checked, then to grayed only when AllowGrayed, else back to
  // unchecked; grayed always goes to unchecked.
  TCheckBoxState next = s == cbUnchecked ? cbChecked : s == cbChecked && AllowGrayed ? cbGrayed : cbUnchecked;
  SetState(index, next);
  if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::ItemPressed(int index, int x) {
  // Only presses inside the check column toggle, and never while the list is disabled.
  if (x < kCheckWidth && GetEnabled()) Toggle(index);
}

void TCheckListBox::KeyPress(char16_t& key) {
  if (key == u' ' && GetItemIndex() >= 0) Toggle(GetItemIndex());
  TCustomListBox::KeyPress(key);
}

void TCheckListBox::DrawItem(int index, TRect rect, bool selected) {
  TCanvas* c = GetCanvas();
  c->Brush->Style = bsSolid;
  c->Brush->Color = GetColor();
  c->FillRect(Rect(rect.Left, rect.Top, rect.Left + kCheckWidth, rect.Bottom));
  // The 13-pixel box is centred in the row: a 17-pixel row puts it 2 pixels below the top.
  int top = rect.Top + (rect.Height() - 13) / 2;
  c->Pen->Color = clBtnShadow;
  c->Brush->Color = clWindow;
  c->Rectangle(rect.Left + 1, top, rect.Left + 14, top + 13);
  if (GetState(index) != cbUnchecked)
    DrawCheckGlyph(ClientImage(), Rect(rect.Left + 1, top, rect.Left + 14, top + 13),
                   GetState(index) == cbGrayed || !GetEnabled() ? clGrayText : clWindowText);
  TCustomListBox::DrawItem(index, Rect(rect.Left + kCheckWidth, rect.Top, rect.Right, rect.Bottom), selected);
}
