// Whether a record still is the one a line of 从库导出 came from, told only
// by texts that tell card holders apart: a text that was the only one of
// its kind in its column at the export (a name, a number). Texts many
// share (a sex, a post, a class) never tell one holder from another, so a
// table another program emptied and refilled keeps none of its lines'
// records even where those texts happen to agree.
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
  // Whether exported line `line` has a text that tells it apart.
  bool Told(size_t line) const;
  // Whether `record` still is exported line `line`: more of the line's
  // telling texts are still in their columns than not (another desk may
  // have corrected one of them), or as many with the name (the first
  // column) among them. A line without one is the same record only while
  // every one of its texts is as exported.
  bool Is(size_t line, const TRecordTexts& record) const;
  // Another exported line `record` holds a telling text of, or kNone.
  size_t OtherLine(size_t line, const TRecordTexts& record) const;

 private:
  const TExportedLines& exported_;
  std::array<std::unordered_map<std::string, size_t>, kMemoColumns> lineOf_;  // repeated: kNone
};

// A cell's text without the blanks at its end, which the table drops.
std::string TrimmedCell(const std::string& text);
