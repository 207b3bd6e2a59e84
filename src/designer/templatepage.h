// The page a card template prints on: its paper, and its width and length
// as the page lies (a page wider than long lies across its paper). The
// template keeps the paper's code in PageData70 (the device mode's
// numbering, DMPAPER_USER for a paper of its own size), the length in
// whole millimetres in PageData69, and both sizes to the hundredth in two
// slots older writers fill with 1. A template without those (one written
// by an older program, whose PageData70 was the default printer's paper)
// is on the report's 210 mm wide page at its stored length, as it always
// printed.
#pragma once

#include <string>

#include "designer/cardtemplate.h"

class TQRPage;

struct TemplatePage {
  int paper = 9;  // A4
  double width = 210, length = 297;

  // The same paper and sizes (to the hundredth).
  bool operator==(const TemplatePage& other) const;
};

// The page a template read from the disk prints on.
TemplatePage PageOfTemplate(const CardTemplate& design);
// Why a template read from the disk has a page no printer can take: the
// page slot at fault and its value, beyond what the page setup can set
// (kLeastPaperSide to kMostPaperSide); empty when none. A page too small
// for its card is no fault here: the print names it, and the user mends
// it in 页面设置 and saves.
std::string TemplatePageFault(const CardTemplate& design);
// The template at `path` read whole and its page checked: what every open
// takes before it changes anything on the screen. Raises
// ECardTemplateError naming the file and the cause.
CardTemplate ReadTemplateToOpen(const std::string& path);
// Writes the page into the template's page slots.
void PutTemplatePage(CardTemplate& design, const TemplatePage& page);

// The report page as a template keeps it, and back: the report then lies
// upright (portrait) at the page's own width and length.
TemplatePage PageOfReport(const TQRPage& page);
void ApplyTemplatePage(TQRPage& page, const TemplatePage& templatePage);
