// The texts that were the only one of their kind in their column when
// 从库导出 wrote the lines (a name, a number): the cells a column can be
// aligned by when its cells may have moved. Texts many share (a sex, a
// post, a class) tell no line from another.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "records/memocolumns.h"

class TExportedIdentity {
 public:
  static constexpr size_t kNone = size_t(-1);

  explicit TExportedIdentity(const TExportedLines& exported);

  // The exported line whose column `c` alone held `cell` (blanks at the
  // end not counted), or kNone: blank, repeated, or never exported.
  size_t LineTold(int c, const std::string& cell) const;

 private:
  std::array<std::unordered_map<std::string, size_t>, kMemoColumns> lineOf_;  // repeated: kNone
};

// A cell's text without the blanks at its end, which the table drops.
std::string TrimmedCell(const std::string& text);
