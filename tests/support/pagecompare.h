// Two renders of a printed page compared as a reader sees them: a pixel
// differs only when nothing within one pixel around it on the other page
// is near its grey, so the antialiasing of words and edges may change
// while a line or an item moved by more than a pixel shows.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace cwtest {

struct PageDifference {
  int pixels = 0;  // differing pixels, counted on either page
  QImage marked;   // the reference page faded, its differing pixels red
};

namespace detail {

// Whether some pixel of `other` within one pixel of (x, y) is within
// `tolerance` grey levels of `grey`.
inline bool MatchedNear(const QImage& other, int x, int y, int grey, int tolerance) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int ox = x + dx, oy = y + dy;
      if (ox < 0 || oy < 0 || ox >= other.width() || oy >= other.height()) continue;
      if (std::abs(int(other.constScanLine(oy)[ox]) - grey) <= tolerance) return true;
    }
  return false;
}

}  // namespace detail

// Pages of different sizes differ everywhere.
inline PageDifference ComparePages(const QImage& reference, const QImage& page, int tolerance = 64) {
  PageDifference result;
  if (reference.size() != page.size()) {
    result.pixels = std::max(reference.width() * reference.height(), page.width() * page.height());
    result.marked = page;
    return result;
  }
  const QImage a = reference.convertToFormat(QImage::Format_Grayscale8);
  const QImage b = page.convertToFormat(QImage::Format_Grayscale8);
  result.marked = reference.convertToFormat(QImage::Format_RGB32);
  {
    QPainter fade(&result.marked);
    fade.fillRect(result.marked.rect(), QColor(255, 255, 255, 200));
  }
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const bool differs = !detail::MatchedNear(b, x, y, a.constScanLine(y)[x], tolerance) ||
                           !detail::MatchedNear(a, x, y, b.constScanLine(y)[x], tolerance);
      if (!differs) continue;
      ++result.pixels;
      result.marked.setPixel(x, y, qRgb(255, 0, 0));
    }
  return result;
}

}  // namespace cwtest
