// The steps 撤消 takes back on the card: the places and sizes one user
// action changed (a drag of the card's band, a drag of an item, an arrow
// key, the position boxes), as they were before it.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/controls/controls.h"

class TDesignUndo {
 public:
  // `controls` names every control whose bounds the card keeps: the card
  // panel, the design items and their print twins.
  explicit TDesignUndo(std::function<std::vector<TControl*>()> controls) : controls_(std::move(controls)) {}

  // Notes the bounds before an action; an action still open ends first.
  void Begin();
  // The bounds the action changed become a step (none when it changed none).
  void End();
  // Puts the last step's bounds back; false when there is none.
  bool Undo();
  // A new card: the steps of the old one go.
  void Clear();
  bool CanUndo() const { return !steps_.empty(); }

 private:
  using TPlaces = std::vector<std::pair<TControl*, TRect>>;
  TPlaces Current() const;

  std::function<std::vector<TControl*>()> controls_;
  TPlaces before_;
  bool open_ = false;
  std::vector<TPlaces> steps_;
};
