/*
 * Builds the spin edit from an edit and a child up-down control whose own range is left unlimited.
 * The edit keeps the number as text, and both the arrow clicks and the Up and Down keys go through
 * Step, which reads the typed value, adds the increment, and writes the result back within the
 * limits.
 */
#include "platform/controls/spin.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kButtonWidth = 15;

}  // namespace

TSpinEdit::TSpinEdit(TComponent* owner) : TCustomEdit(owner), button_(new TUpDown(this)) {
  SetBounds(0, 0, 121, 22);
  button_->SetParent(this);
  button_->Thousands = false;
  // The edit does the stepping, so that its limits and the typed text count.
  button_->SetMin(INT_MIN);
  button_->SetMax(INT_MAX);
  button_->OnClick = [this](TObject*, TUDBtnType which) {
    // Resetting the button's position to 0 on each click means only the direction of the click is
    // used.
    button_->SetPosition(0);
    Step(which == btNext ? Increment : -Increment);
  };
  SetText("0");
}

int TSpinEdit::WithinLimits(int value) const {
  // With MinValue above MaxValue the bounds are swapped for the clamp: min 10 and max 5 bring 12
  // down to 10.
  return Limited() ? std::clamp(value, std::min(min_, max_), std::max(min_, max_)) : value;
}

int TSpinEdit::GetValue() const {
  int value;
  return TryStrToInt(Trim(GetText()), value) ? value : min_;
}

void TSpinEdit::SetValue(int value) { SetText(IntToStr(WithinLimits(value))); }

void TSpinEdit::SetMinValue(int value) { min_ = value; }

void TSpinEdit::SetMaxValue(int value) { max_ = value; }

void TSpinEdit::Step(int delta) {
  if (ReadOnly) return;
  // The sum is taken in long long so INT_MAX plus 1 is held at INT_MAX instead of wrapping.
  const long long next = (long long)GetValue() + delta;
  SetValue(int(std::clamp<long long>(next, INT_MIN, INT_MAX)));
  SelectAll();
}

void TSpinEdit::PlaceButton() {
  const TRect r = GetClientRect();
  button_->SetBounds(r.Right - kButtonWidth, 0, kButtonWidth, r.Bottom);
}

void TSpinEdit::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_KEYDOWN:
      if (m.WParam == WPARAM(VK_UP) || m.WParam == WPARAM(VK_DOWN)) {
        Step(m.WParam == WPARAM(VK_UP) ? Increment : -Increment);
        return;
      }
      break;
    case CM_EXIT:
      if (Limited() && GetValue() != WithinLimits(GetValue())) SetValue(GetValue());
      break;
    case WM_SIZE:
      TCustomEdit::Dispatch(m);
      PlaceButton();
      return;
    case CM_ENABLEDCHANGED:
      // The arrows go grey and still with the edit.
      button_->SetEnabled(GetEnabled());
      break;
  }
  TCustomEdit::Dispatch(m);
}
