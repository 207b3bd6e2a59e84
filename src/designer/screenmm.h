// Pixels a millimetre of the screen, as the card layout counts them: the
// layout settings window and a new layout picture both size in millimetres.
#pragma once

// Pixels per millimetre of a screen `pixels` wide and `millimetres` across:
// their integer quotient, as the layout has always counted; logical DPI /
// 25.4 when the screen reports no size or a quotient of 0.
double PixelsPerMm(int pixels, int millimetres, int logicalDpi);
// The same for the screen.
double ScreenPixelsPerMm();
