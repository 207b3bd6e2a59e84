// The magic wand on small pictures drawn as text: '#' is the seed colour,
// '+' a colour within tolerance 15 of it, '.' far from it.
#include "imaging/view/magicwand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "imaging/core/iemask.h"
#include "platform/graphics/graphics.h"

namespace {

// Builds a 24-bit grey picture whose width comes from the first row. '#' becomes level 100, '+'
// level 110 and every other character level 200. So '+' lies 10 from the seed, inside tolerance
// 15, and '.' lies 100 away.
std::unique_ptr<TBitmap> Picture(const std::vector<std::string>& rows) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(int(rows[0].size()), int(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      uint8_t* p = bitmap->ScanLine(int(y)) + x * 3;
      const uint8_t v = rows[y][x] == '#' ? 100 : rows[y][x] == '+' ? 110 : 200;
      p[0] = p[1] = p[2] = v;
    }
  return bitmap;
}

// Reads the mask back as text, 'x' for a set bit and '.' for a clear one, so a whole result
// compares as one vector of strings.
std::vector<std::string> MaskRows(TIEMask& mask) {
  std::vector<std::string> rows;
  for (int y = 0; y < mask.Height; ++y) {
    std::string row;
    for (int x = 0; x < mask.Width; ++x) row += mask.GetPixel(x, y) ? 'x' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Allocates a 1-bit mask the size of the picture, runs the connected fill from seed (x, y) into
// it, and returns it as text rows.
std::vector<std::string> Exclusive(const std::vector<std::string>& picture, int x, int y, bool grow, int tolerance) {
  auto bitmap = Picture(picture);
  TIEMask mask;
  mask.AllocateBits(bitmap->GetWidth(), bitmap->GetHeight(), 1);
  _MakeMagicWandPointsEx(bitmap.get(), x, y, grow, tolerance, &mask);
  return MaskRows(mask);
}

// The ring spans x 1..5 and y 1..4 around a far-coloured hole at x 2..4, y 2..3. Pixel (6, 5)
// shares only a diagonal with ring pixel (5, 4).
const std::vector<std::string> kRing = {
    ".......",  //
    ".#####.",  //
    ".#...#.",  //
    ".#...#.",  //
    ".#####.",  //
    "......#",  // touches the ring at a corner only
};

TEST(MagicWand, ExclusiveFillIsFourConnectedAndKeepsHoles) {
  // With 4-connectivity the diagonal pixel at (6, 5) stays out, and so does the hole.
  EXPECT_EQ(Exclusive(kRing, 1, 1, false, 15), (std::vector<std::string>{".......", ".xxxxx.", ".x...x.", ".x...x.",
                                                                         ".xxxxx.", "......."}));
  // Grow adds the 8 neighbours of every filled pixel.
  EXPECT_EQ(Exclusive(kRing, 1, 1, true, 15), (std::vector<std::string>{"xxxxxxx", "xxxxxxx", "xxxxxxx", "xxxxxxx",
                                                                         "xxxxxxx", "xxxxxxx"}));
}

// At tolerance 0 only the seed matches, since '+' is 10 away. At 15 the '+' pixels join. At 255
// the '.' pixels, 100 away, join too.
TEST(MagicWand, ToleranceDecidesWhatResembles) {
  const std::vector<std::string> picture = {"#+.", "++.", "..."};
  EXPECT_EQ(Exclusive(picture, 0, 0, false, 0), (std::vector<std::string>{"x..", "...", "..."}));
  EXPECT_EQ(Exclusive(picture, 0, 0, false, 15), (std::vector<std::string>{"xx.", "xx.", "..."}));
  EXPECT_EQ(Exclusive(picture, 0, 0, false, 255), (std::vector<std::string>{"xxx", "xxx", "xxx"}));
}

TEST(MagicWand, GlobalSelectsUnconnectedPixelsToo) {
  auto bitmap = Picture(kRing);
  TIEMask mask;
  mask.AllocateBits(7, 6, 1);
  // The global variant matches by colour anywhere, so the unconnected pixel (6, 5) is set. The
  // hole pixel (3, 3) stays clear.
  _MakeMagicWandPointsEx2(bitmap.get(), 1, 1, 15, &mask);
  EXPECT_EQ(mask.GetPixel(6, 5) != 0, true);
  EXPECT_EQ(mask.GetPixel(3, 3), 0);
}

TEST(MagicWand, InclusiveContourFollowsTheOuterEdgeOnly) {
  auto bitmap = Picture(kRing);
  int32_t count = -1;
  const std::vector<TPoint> points = _MakeMagicWandPoints(bitmap.get(), 1, 1, false, 15, count);
  ASSERT_EQ(count, int32_t(points.size()));
  ASSERT_GE(count, 4);
  // Filling the polygon gives the ring with its hole.
  TIEMask mask;
  mask.AllocateBits(7, 6, 1);
  // The contour follows only the outer edge, so filling the polygon closes the hole into a solid 5
  // x 4 block.
  mask.DrawPolygon(1, points.data(), count);
  EXPECT_EQ(MaskRows(mask),
            (std::vector<std::string>{".......", ".xxxxx.", ".xxxxx.", ".xxxxx.", ".xxxxx.", "......."}));
}

TEST(MagicWand, OnePixelRegionIsAUnitSquare) {
  auto bitmap = Picture({"...", ".#.", "..."});
  int32_t count = 0;
  const std::vector<TPoint> points = _MakeMagicWandPoints(bitmap.get(), 1, 1, false, 15, count);
  ASSERT_GT(count, 0);
  int minX = 99, minY = 99, maxX = -1, maxY = -1;
  for (const TPoint& p : points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // Vertices lie on pixel edges, not pixel centres: the single pixel at (1, 1) is bounded by 1..2
  // on both axes.
  EXPECT_EQ(minX, 1);
  EXPECT_EQ(minY, 1);
  EXPECT_EQ(maxX, 2);
  EXPECT_EQ(maxY, 2);
}

TEST(MagicWand, OtherPicturesAndSeedsOutsideGiveNothing) {
  auto bitmap = Picture({"##", "##"});
  // Count starts at 7 so the test shows the call writes 0 when the seed lies outside the picture.
  int32_t count = 7;
  EXPECT_TRUE(_MakeMagicWandPoints(bitmap.get(), 5, 0, false, 15, count).empty());
  EXPECT_EQ(count, 0);
  TBitmap mono;
  mono.SetPixelFormat(pf1bit);
  mono.SetSize(4, 4);
  // A 1-bit picture gives no points, and neither fill sets the mask.
  EXPECT_TRUE(_MakeMagicWandPoints(&mono, 1, 1, false, 15, count).empty());
  TIEMask mask;
  mask.AllocateBits(4, 4, 1);
  _MakeMagicWandPointsEx(&mono, 1, 1, false, 15, &mask);
  _MakeMagicWandPointsEx2(&mono, 1, 1, 15, &mask);
  EXPECT_EQ(mask.GetPixel(1, 1), 0);
}

TEST(MagicWand, LargeRegionsDoNotExhaustTheStack) {
  std::vector<std::string> rows(400, std::string(400, '#'));
  // Even rows are all seed colour. Each odd row keeps one seed pixel, at column 399 when y % 4 ==
  // 1 and column 0 otherwise. This joins the rows into one long serpentine path that a deeply
  // recursive fill would need to follow end to end.
  for (int y = 1; y < 400; y += 2)  // a serpentine of single rows
    rows[y].assign(400, '.'), rows[y][y % 4 == 1 ? 399 : 0] = '#';
  auto bitmap = Picture(rows);
  TIEMask mask;
  mask.AllocateBits(400, 400, 1);
  _MakeMagicWandPointsEx(bitmap.get(), 0, 0, false, 0, &mask);
  EXPECT_NE(mask.GetPixel(0, 398), 0);
}

// Peak resident memory of this process, in bytes; -1 when unknown.
long long PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return -1;
}

// The outline of a large region is traced without a grid of 16 bytes a
// pixel of its box (192 MB for this one): the work memory stays a few
// bits a pixel.
TEST(MagicWand, TracingALargeRegionNeedsNoGridOfItsBox) {
  const int W = 4000, H = 3000;
  TBitmap picture;
  picture.SetPixelFormat(pf24bit);
  picture.SetSize(W, H);
  for (int y = 0; y < H; ++y) std::fill_n(picture.ScanLine(y), size_t(W) * 3, uint8_t(90));
  const long long before = PeakResidentBytes();
  // Starts the peak over from what the process holds now.
  if (before < 0 || !(std::ofstream("/proc/self/clear_refs") << "5").flush())
    GTEST_SKIP() << "the process's peak memory cannot be read here";
  const long long start = PeakResidentBytes();
  int32_t count = 0;
  const std::vector<TPoint> points = _MakeMagicWandPoints(&picture, W / 2, H / 2, false, 0, count);
  const long long used = PeakResidentBytes() - start;
  // 64 MB is a third of the 192 MB a 16-byte-per-pixel grid of 4000 x 3000 would need.
  EXPECT_LT(used, 64ll << 20) << used / (1 << 20) << " MB";
  // The whole picture: every point on its edge, reaching all four sides.
  ASSERT_GE(count, 4);
  std::set<int> xs, ys;
  for (const TPoint& p : points) {
    // The picture is uniform and tolerance is 0, so the region is the whole picture. Its outline
    // runs along the borders, 0..W and 0..H in edge coordinates.
    EXPECT_TRUE(p.x == 0 || p.x == W || p.y == 0 || p.y == H) << p.x << "," << p.y;
    xs.insert(p.x);
    ys.insert(p.y);
  }
  EXPECT_EQ(*xs.begin(), 0);
  EXPECT_EQ(*xs.rbegin(), W);
  EXPECT_EQ(*ys.begin(), 0);
  EXPECT_EQ(*ys.rbegin(), H);
}

}  // namespace
