// Test support: a 24-bit TBitmap drawn through DrawDib, stretched into a
// box on a canvas, the way report printables hand pictures to the printer.
#pragma once

#include "platform/graphics/gdi.h"
#include "platform/graphics/graphics.h"

namespace cwtest {

// Makes `picture` a width x height picture of one colour.
inline void FillPicture(TBitmap& picture, int width, int height, TColor colour) {
  picture.SetSize(width, height);
  picture.GetCanvas()->Brush->Color = colour;
  picture.GetCanvas()->FillRect({0, 0, width, height});
}

inline void DrawDibStretch(TCanvas* canvas, TBitmap& picture, int x, int y, int width, int height) {
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = picture.GetWidth();
  header.biHeight = -picture.GetHeight();
  header.biPlanes = 1;
  header.biBitCount = 24;
  HDRAWDIB dd = DrawDibOpen();
  DrawDibDraw(dd, canvas->GetHandle(), x, y, width, height, &header, picture.ScanLine(0), 0, 0,
              picture.GetWidth(), picture.GetHeight(), 0);
  DrawDibClose(dd);
}

}  // namespace cwtest
