// Real input on the processing preview dialog, for the tests that open it
// from the imaging views and from the card batch window.
#pragma once

#include "imaging/view/previews.h"
#include "platform/controls/comctrls.h"
#include "support/control_input.h"

// Picks the visible tab showing page `tag` with a click on the tab.
inline void PickPreviewPage(TfPreviews* d, int tag) {
  TPageControl* pages = d->PageControl1;
  const TRect r = pages->TabRect(d->TabSheets[size_t(tag)]->GetTabIndex());
  WidgetClick(pages, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  cwtest::Settle();
}
