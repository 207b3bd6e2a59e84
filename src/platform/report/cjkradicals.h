// CJK radicals and the unified ideographs drawn with the same glyph.
#pragma once

// The ideograph that CJK fonts draw with the glyph of radical `c` (a code
// point of the CJK Radicals Supplement or the Kangxi Radicals); `c` itself
// when it is no such radical.
char16_t IdeographOfRadical(char16_t c);
