// The card's undo steps: each keeps only the values its action changed, so
// taking back an early step never moves what later steps placed.
#include "designer/designundo.h"

#include <algorithm>

namespace {

// Enough for any session of work; the oldest steps go first.
constexpr size_t kMostSteps = 200;

enum { kBounds, kVisible, kEnabled };

}  // namespace

void AddControlBounds(std::vector<TDesignValue>& values, TControl* control, bool seen) {
  if (!control) return;
  values.push_back({control, kBounds, seen, [control] { return TDesignValue::TValue(control->GetBoundsRect()); },
                    [control](const TDesignValue::TValue& v) { control->SetBoundsRect(std::get<TRect>(v)); }});
}

void AddControlValues(std::vector<TDesignValue>& values, TControl* control, bool seen) {
  if (!control) return;
  AddControlBounds(values, control, seen);
  values.push_back({control, kVisible, seen, [control] { return TDesignValue::TValue(control->GetVisible()); },
                    [control](const TDesignValue::TValue& v) { control->SetVisible(std::get<bool>(v)); }});
  // Whether a control takes clicks does not show: alone it makes no step.
  values.push_back({control, kEnabled, false, [control] { return TDesignValue::TValue(control->GetEnabled()); },
                    [control](const TDesignValue::TValue& v) { control->SetEnabled(std::get<bool>(v)); }});
}

std::vector<TDesignUndo::TNoted> TDesignUndo::Current() const {
  std::vector<TNoted> noted;
  for (const TDesignValue& v : values_()) noted.push_back({v.Owner, v.Aspect, v.Seen, v.Read()});
  return noted;
}

void TDesignUndo::Begin() {
  if (open_) End();
  before_ = Current();
  open_ = true;
}

void TDesignUndo::End() {
  if (!open_) return;
  open_ = false;
  const std::vector<TNoted> now = Current();
  std::vector<TNoted> changed;
  bool seen = false;
  for (const TNoted& old : before_) {
    auto same = [&old](const TNoted& n) { return n.Owner == old.Owner && n.Aspect == old.Aspect; };
    auto after = std::find_if(now.begin(), now.end(), same);
    if (after == now.end() || after->Value == old.Value) continue;
    changed.push_back(old);
    seen = seen || old.Seen;
  }
  before_.clear();
  // A click that changed only what the card does not show (a print twin
  // catching up) is no step: 撤消 would seem to do nothing.
  if (seen) {
    if (steps_.size() == kMostSteps) steps_.erase(steps_.begin());
    steps_.push_back(std::move(changed));
  }
  for (; waiting_ > 0; --waiting_) TakeBack();
}

bool TDesignUndo::Undo() {
  if (open_) {
    ++waiting_;
    return true;
  }
  return TakeBack();
}

bool TDesignUndo::TakeBack() {
  if (steps_.empty()) return false;
  const std::vector<TNoted> step = std::move(steps_.back());
  steps_.pop_back();
  // Only values the card still has (another window's may have gone).
  const std::vector<TDesignValue> present = values_();
  for (const TNoted& old : step)
    for (const TDesignValue& v : present)
      if (v.Owner == old.Owner && v.Aspect == old.Aspect) v.Write(old.Value);
  if (takenBack_) takenBack_();
  return true;
}

void TDesignUndo::Clear() {
  open_ = false;
  waiting_ = 0;
  before_.clear();
  steps_.clear();
}
