/*
 * Checks that rectangles are half-open in containment, intersection and union.
 */
#include "platform/graphics/wintypes.h"

#include <gtest/gtest.h>

TEST(WinTypes, RectanglesExcludeRightAndBottom) {
  TRect r = Rect(0, 0, 10, 5);
  EXPECT_TRUE(PtInRect(r, Point(9, 4)));
  EXPECT_FALSE(PtInRect(r, Point(10, 4)));
  EXPECT_FALSE(PtInRect(r, Point(9, 5)));
  TRect i;
  EXPECT_TRUE(IntersectRect(i, r, Rect(5, 2, 20, 20)));
  EXPECT_EQ(i, Rect(5, 2, 10, 5));
  // These share only the edge x = 10, so they do not meet and i is zeroed.
  EXPECT_FALSE(IntersectRect(i, r, Rect(10, 0, 20, 5)));
  EXPECT_EQ(i, TRect{});
  TRect u;
  // The union is (-1,0)-(10,8).
  UnionRect(u, r, Rect(-1, 3, 2, 8));
  EXPECT_EQ(u, Rect(-1, 0, 10, 8));
}
