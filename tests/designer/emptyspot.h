// A point of the layout picture that no shown item covers, so that a click
// there reaches the picture itself.
#pragma once

#include <gtest/gtest.h>

#include "designer/main.h"

namespace cardtest {

// In the picture's own coordinates; a failure when the card has none.
inline TPoint EmptySpot(TMainForm* f) {
  for (int y = 10; y < f->Drawor->GetHeight(); y += 10)
    for (int x = 10; x < f->Drawor->GetWidth(); x += 10) {
      const TPoint at{f->Drawor->GetLeft() + x, f->Drawor->GetTop() + y};
      bool covered = false;
      for (TControl* c : f->DesignPlaceControls()) {
        const TRect r = c->GetBoundsRect();
        covered = covered || (c != f->Panel2 && c->GetVisible() && at.x >= r.Left - 2 && at.x < r.Right + 2 &&
                              at.y >= r.Top - 2 && at.y < r.Bottom + 2);
      }
      if (!covered) return {x, y};
    }
  ADD_FAILURE() << "the card has no empty spot";
  return {0, 0};
}

}  // namespace cardtest
