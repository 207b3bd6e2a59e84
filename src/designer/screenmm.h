// Pixels a millimetre of the design surface: the factor the card report
// prints design pixels with, so that a millimetre the designer shows or
// takes (a new layout picture, the layout settings window, the rulers) is a
// printed millimetre.
#pragma once

// Pixels per millimetre at `pixelsPerInch` (96 when that is not positive),
// not truncated.
double PixelsPerMm(int pixelsPerInch);
// The same for the screen's logical resolution, which the report prints
// design pixels at.
double ScreenPixelsPerMm();
