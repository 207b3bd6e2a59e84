// The program's icon: an ID card with a photo, text lines and a barcode,
// as an SVG picture of our own. The desktop shows it for the program's
// launcher and for card template files.
#pragma once

// The SVG text of the icon (64 x 64 units, scalable).
extern const char* const kProgramIconSvg;
