/*
 * Turns dots per inch into pixels per millimetre; for example, 96 gives about 3.78.
 */
#include "designer/screenmm.h"

#include "platform/graphics/fonts.h"

double PixelsPerMm(int pixelsPerInch) { return (pixelsPerInch > 0 ? pixelsPerInch : 96) / 25.4; }

double ScreenPixelsPerMm() { return PixelsPerMm(ScreenPixelsPerInch()); }
