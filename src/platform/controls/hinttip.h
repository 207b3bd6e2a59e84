// The hint window: the short part of a control's hint shown beside the
// pointer once it has rested on the control for a moment.
#pragma once

#include <string>

class TControl;

// The pointer moved onto `control` (nullptr: off every control), whose
// hint (its own or the nearest one it lies on) is `hint`: a tip that shows
// goes, and one with the short part is planned for the new control when it
// or a control it lies on shows hints.
void HintTipFollow(TControl* control, const std::string& hint);
// Hides the tip and drops a planned one (a button press, a closing dialog).
void HintTipCancel();
// The text shown now; empty while no tip shows.
const char* HintTipShown();
