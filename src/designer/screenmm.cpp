#include "designer/screenmm.h"

#include "platform/graphics/gdi.h"

double PixelsPerMm(int pixels, int millimetres, int logicalDpi) {
  const int quotient = millimetres > 0 ? pixels / millimetres : 0;
  if (quotient > 0) return quotient;
  return (logicalDpi > 0 ? logicalDpi : 96) / 25.4;
}

double ScreenPixelsPerMm() {
  HDC screen = GetDC(nullptr);
  const double ppmm =
      PixelsPerMm(GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, HORZSIZE), GetDeviceCaps(screen, LOGPIXELSX));
  ReleaseDC(nullptr, screen);
  return ppmm;
}
