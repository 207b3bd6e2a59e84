// The text of a PDF file as readers take it out. The PDF painter names each
// glyph by the lowest character the font draws with it, so a glyph that a
// CJK font shares between an ideograph and a radical comes out as the radical
// (门 as ⻔, 一 as ⼀) and the space glyph as a tab. The file's character maps
// are mended after it is written: such glyphs are named by the ideograph and
// the space.
#pragma once

#include <QByteArray>
#include <string>

// A ToUnicode character map with every radical target replaced by its
// ideograph and every control character by a space; the map as it was when
// nothing needs a change or it is not laid out as expected.
QByteArray MendToUnicodeCMap(const QByteArray& cmap);

// Appends to the PDF file an update that replaces the character maps that
// need mending. Nothing is written when none does or the file is not laid
// out as the PDF painter writes it. False only when a failed write could not
// be taken back, so the file may be damaged.
bool MendPdfToUnicode(const std::string& file);
