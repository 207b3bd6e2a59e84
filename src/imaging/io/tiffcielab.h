// CIELab samples of TIFF pages (photometric 8, 8 bits a sample): L* 0..100
// stored as 0..255, a* and b* as signed bytes, relative to the D50 white
// that TIFF readers assume when a page names no white point. Pixels are
// sRGB; the conversion adapts between the two whites (Bradford).
#pragma once

#include <cstdint>

#include "imaging/core/iedefs.h"

void TIFFRGBToCIELab(const TRGB& rgb, uint8_t lab[3]);
TRGB TIFFCIELabToRGB(const uint8_t lab[3]);
