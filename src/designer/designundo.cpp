// The card's undo steps: each keeps only the bounds its action changed, so
// taking back an early step never moves what later steps placed.
#include "designer/designundo.h"

#include <algorithm>

namespace {

// Enough for any session of work; the oldest steps go first.
constexpr size_t kMostSteps = 200;

}  // namespace

TDesignUndo::TPlaces TDesignUndo::Current() const {
  TPlaces places;
  for (TControl* c : controls_())
    if (c) places.emplace_back(c, c->GetBoundsRect());
  return places;
}

void TDesignUndo::Begin() {
  if (open_) End();
  before_ = Current();
  open_ = true;
}

void TDesignUndo::End() {
  if (!open_) return;
  open_ = false;
  const TPlaces now = Current();
  TPlaces changed;
  for (const auto& [control, bounds] : before_)
    for (const auto& after : now)
      if (after.first == control && after.second != bounds) changed.emplace_back(control, bounds);
  before_.clear();
  if (changed.empty()) return;
  if (steps_.size() == kMostSteps) steps_.erase(steps_.begin());
  steps_.push_back(std::move(changed));
}

bool TDesignUndo::Undo() {
  if (open_) End();
  if (steps_.empty()) return false;
  const TPlaces step = std::move(steps_.back());
  steps_.pop_back();
  // Only controls the card still has (another window's may have gone).
  const std::vector<TControl*> present = controls_();
  for (const auto& [control, bounds] : step)
    if (std::find(present.begin(), present.end(), control) != present.end()) control->SetBoundsRect(bounds);
  return true;
}

void TDesignUndo::Clear() {
  open_ = false;
  before_.clear();
  steps_.clear();
}
