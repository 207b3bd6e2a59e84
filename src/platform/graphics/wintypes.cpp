/*
 * Rectangle tests and arithmetic on TRect under the half-open rule: left and top lie inside, right
 * and bottom outside, and a rectangle whose right does not exceed its left, or bottom its top,
 * counts as empty.
 */
#include "platform/graphics/wintypes.h"

#include <algorithm>

bool PtInRect(const TRect& r, const TPoint& p) {
  return p.x >= r.Left && p.x < r.Right && p.y >= r.Top && p.y < r.Bottom;
}

bool IsRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  // An empty result is stored as the all-zero rectangle; for example (0,0,5,5) and (5,0,9,5) only
  // touch at x 5, giving (5,0,5,5), which becomes (0,0,0,0).
  if (IsRectEmpty(r)) r = TRect{};
  dst = r;
  return !IsRectEmpty(r);
}

bool UnionRect(TRect& dst, const TRect& a, const TRect& b) {
  if (IsRectEmpty(a)) {
    dst = b;
  } else if (IsRectEmpty(b)) {
    dst = a;
  } else {
    dst = {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
           std::max(a.Bottom, b.Bottom)};
  }
  if (IsRectEmpty(dst)) dst = TRect{};
  return !IsRectEmpty(dst);
}

void OffsetRect(TRect& r, int32_t dx, int32_t dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}

void InflateRect(TRect& r, int32_t dx, int32_t dy) {
  r.Left -= dx;
  r.Right += dx;
  r.Top -= dy;
  r.Bottom += dy;
}
