// A report prepared in the report's progress window: its cards counted,
// 取消 (or Escape) stopping them. What a print and a fresh preview wait for.
#pragma once

class TQuickRep;

// Prepares `report`'s pages; false when the user stopped it (the pages
// prepared so far are dropped).
bool PrepareCounted(TQuickRep* report);
