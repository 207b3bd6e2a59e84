/*
 * Keeps the program icon as an SVG document compiled in as one string constant.
 */
#include "designer/programicon.h"

// A raw string with the delimiter svg, so its quotes need no escaping. Shapes paint in order,
// later over earlier: the shadow offset by (2, 3), the card, the band, the slot, the photo, the
// text lines, the barcode, and last the seal over the corner. The card spans x 3 to 59 with a
// 2-wide stroke, so its inner edge runs from 4 to 58, the same span the band's path covers (4 + 4
// + 46 + 4 = 58).
const char* const kProgramIconSvg = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <!-- the card, with a shadow below it -->
  <rect x="5" y="11" width="56" height="44" rx="5" fill="#000000" fill-opacity="0.18"/>
  <rect x="3" y="8" width="56" height="44" rx="5" fill="#fdfdfb" stroke="#3a5f8f" stroke-width="2"/>
  <!-- its coloured band with the punched slot -->
  <path d="M4 13 a4 4 0 0 1 4 -4 h46 a4 4 0 0 1 4 4 v5 h-54 z" fill="#3f72b4"/>
  <rect x="25" y="11.5" width="12" height="3" rx="1.5" fill="#fdfdfb"/>
  <!-- the holder's photo -->
  <rect x="8" y="22" width="16" height="20" rx="1.5" fill="#d8e4f2" stroke="#7d98bb" stroke-width="1"/>
  <circle cx="16" cy="29" r="4" fill="#7d98bb"/>
  <path d="M9.5 41.5 c0.5 -5 3 -7 6.5 -7 s6 2 6.5 7 z" fill="#7d98bb"/>
  <!-- name and number lines -->
  <rect x="28" y="23" width="24" height="3.2" rx="1.2" fill="#33475f"/>
  <rect x="28" y="29.5" width="18" height="2.6" rx="1.2" fill="#8a9bb0"/>
  <rect x="28" y="35" width="21" height="2.6" rx="1.2" fill="#8a9bb0"/>
  <!-- the barcode -->
  <g fill="#1d1d1d">
    <rect x="28" y="41" width="1.4" height="7"/>
    <rect x="30.6" y="41" width="0.8" height="7"/>
    <rect x="32.4" y="41" width="2" height="7"/>
    <rect x="35.4" y="41" width="0.8" height="7"/>
    <rect x="37.2" y="41" width="1.4" height="7"/>
    <rect x="39.8" y="41" width="0.8" height="7"/>
    <rect x="41.6" y="41" width="2" height="7"/>
    <rect x="44.6" y="41" width="1.4" height="7"/>
    <rect x="47" y="41" width="0.8" height="7"/>
    <rect x="48.8" y="41" width="2" height="7"/>
    <rect x="51.8" y="41" width="0.8" height="7"/>
  </g>
  <!-- the seal over the corner -->
  <circle cx="13" cy="45" r="5.5" fill="none" stroke="#d23a2e" stroke-width="1.6" stroke-opacity="0.85"/>
  <path d="M13 41.6 l1 2.2 2.4 0.2 -1.8 1.6 0.6 2.4 -2.2 -1.3 -2.2 1.3 0.6 -2.4 -1.8 -1.6 2.4 -0.2 z"
        fill="#d23a2e" fill-opacity="0.85"/>
</svg>
)svg";
