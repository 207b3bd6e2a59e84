/*
 * Indexes exported lines by the trimmed text in each memo column, so a cell can name the one line
 * it came from; a text held by several lines maps to kNone.
 */
#include "records/exportedrecords.h"

std::string TrimmedCell(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

TExportedIdentity::TExportedIdentity(const TExportedLines& exported) {
  for (size_t i = 0; i < exported.Lines.size(); ++i)
    for (int c = 0; c < kMemoColumns; ++c) {
      const std::string text = TrimmedCell(exported.Lines[i].Cells[size_t(c)]);
      if (text.empty()) continue;
      const auto [at, added] = lineOf_[size_t(c)].emplace(text, i);
      if (!added) at->second = kNone;
    }
}

size_t TExportedIdentity::LineTold(int c, const std::string& cell) const {
  const auto found = lineOf_[size_t(c)].find(TrimmedCell(cell));
  return found == lineOf_[size_t(c)].end() ? kNone : found->second;
}
