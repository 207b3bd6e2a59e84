// The hint window: the short part of a control's hint shown beside the
// pointer once it has rested on the control for a moment.
#pragma once

class TControl;

// The pointer moved onto `control` (nullptr: off every control): a tip
// that shows goes, and one is planned for the new control when it or a
// control it lies on shows hints.
void HintTipFollow(TControl* control);
// Hides the tip and drops a planned one (a button press, a closing dialog).
void HintTipCancel();
// The text shown now; empty while no tip shows.
const char* HintTipShown();
