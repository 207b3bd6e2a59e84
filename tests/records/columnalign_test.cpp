// A column compared with the column it was made from as a diff compares
// texts: a cell inserted or removed is found at its line; cells changed in
// place, lines added below and lines left off at the end are not shifts.
#include "records/columnalign.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One letter a cell; equal letters, equal cells.
std::vector<int> Cells(const std::string& letters) { return {letters.begin(), letters.end()}; }

TEST(ColumnAlign, FindsTheLineOfACellInsertedOrRemoved) {
  const size_t kNone = size_t(-1);
  struct Case {
    const char *what, *was, *now;
    size_t line, cells = 0;  // cells: how many more line up aligned
  } cases[] = {
      {"unchanged", "abcdef", "abcdef", kNone},
      {"cells changed in place", "abcdef", "aXcdYf", kNone},
      {"a column pasted anew", "abcdef", "UVWXYZ", kNone},
      {"lines added below", "abcdef", "abcdefgh", kNone},
      {"the last cells left off", "abcdef", "abcd", kNone},
      {"both columns empty", "", "", kNone},
      {"an empty column", "abc", "", kNone},
      {"a stray Return before line 4", "abcdef", "abc_def", 3, 3},
      {"a cell removed at line 3", "abcdef", "abdef", 2, 3},
      {"the first cell removed", "abcdef", "bcdef", 0, 5},
      {"a cell inserted first", "abcdef", "Xabcdef", 0, 6},
      {"a change, then a cell inserted", "abcdef", "aBcdXef", 4, 2},
      {"a cell inserted, then a change", "abcdef", "abXcdeF", 2, 3},
      {"repeated values: one inserted, the last one off", "aabbcc", "aaabbc", 2, 1},
      {"repeated values changed in place", "aabbcc", "abbbcc", kNone},
      {"two cells traded values", "abcdef", "acbdef", 1, 1},
      {"the last but one cell removed", "abcdef", "abcdf", 4, 1},
      {"a cell removed and one inserted further down", "abcdefgh", "acdeXfgh", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<TColumnShift> shift = ShiftedLine(Cells(c.was), Cells(c.now));
    EXPECT_EQ(shift ? shift->Line : kNone, c.line);
    if (shift) {
      EXPECT_EQ(shift->Cells, c.cells);
    }
  }
}

// Long columns: thousands of cells, few values, many changes, still found.
TEST(ColumnAlign, LongColumnsOfFewValues) {
  std::vector<int> was, now;
  for (int i = 0; i < 3000; ++i) was.push_back(i / 300);  // ten classes
  now = was;
  for (int i = 0; i < 3000; i += 7) now[size_t(i)] = 100 + i % 5;  // changed in place
  EXPECT_FALSE(ShiftedLine(was, now));
  now.insert(now.begin() + 2001, 9);
  const auto shift = ShiftedLine(was, now);
  ASSERT_TRUE(shift);
  EXPECT_EQ(shift->Line / 100, 20u);  // at or near line 2001
}

}  // namespace
