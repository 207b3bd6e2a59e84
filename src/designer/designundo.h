// The steps 撤消 takes back on the card: the values one user action
// changed (the places, sizes and visibility of the card's controls, the
// card's print settings), as they were before it.
#pragma once

#include <functional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/controls/controls.h"

// One value of the card that a step may change, read and written through
// the card's own calls. `Owner` and `Aspect` name it from one reading of
// the card to the next.
struct TDesignValue {
  using TValue = std::variant<TRect, bool, int>;
  const void* Owner = nullptr;
  int Aspect = 0;
  // Only what the user sees on the card makes a step: a print twin that
  // merely catches up with its design item does not.
  bool Seen = true;
  std::function<TValue()> Read;
  std::function<void(const TValue&)> Write;
};

// A control's bounds, visibility and enabled state as three values; with
// `seen` its bounds and visibility show on the card.
void AddControlValues(std::vector<TDesignValue>& values, TControl* control, bool seen = true);
// Its bounds alone (whether it shows is kept another way).
void AddControlBounds(std::vector<TDesignValue>& values, TControl* control, bool seen = true);

class TDesignUndo {
 public:
  // `values` names every value of the card a step may change, in the order
  // they are put back (the card panel first: the items lie on it).
  // `takenBack` runs after every step taken back, so the window follows.
  TDesignUndo(std::function<std::vector<TDesignValue>()> values, std::function<void()> takenBack)
      : values_(std::move(values)), takenBack_(std::move(takenBack)) {}

  // Notes the values before an action; an action still open ends first.
  void Begin();
  // The values the action changed become a step (none when it changed
  // nothing the user sees).
  void End();
  // Puts the last step's values back; false when there is none. While an
  // action is still under way (the band's size loop also handles the keys
  // that follow its release) the press waits and takes that action back
  // once it ends.
  bool Undo();
  // A new card: the steps of the old one go.
  void Clear();
  bool CanUndo() const { return !steps_.empty(); }
  // An action is under way: what it changes becomes a step.
  bool Recording() const { return open_; }
  size_t Steps() const { return steps_.size(); }

 private:
  struct TNoted {
    const void* Owner;
    int Aspect;
    bool Seen;
    TDesignValue::TValue Value;
  };
  std::vector<TNoted> Current() const;
  bool TakeBack();

  std::function<std::vector<TDesignValue>()> values_;
  std::vector<TNoted> before_;
  std::function<void()> takenBack_;
  bool open_ = false;
  int waiting_ = 0;  // presses that came while the action was under way
  std::vector<std::vector<TNoted>> steps_;
};
