#include "records/exportedrecords.h"

std::string TrimmedCell(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

TExportedIdentity::TExportedIdentity(const TExportedLines& exported) : exported_(exported) {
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

bool TExportedIdentity::Told(size_t line) const {
  for (int c = 0; c < kMemoColumns; ++c)
    if (LineTold(c, exported_.Lines[line].Cells[size_t(c)]) == line) return true;
  return false;
}

bool TExportedIdentity::Is(size_t line, const TRecordTexts& record) const {
  const TLineCells& was = exported_.Lines[line].Cells;
  size_t kept = 0, lost = 0;
  bool nameKept = false;
  for (int c = 0; c < kMemoColumns; ++c) {
    if (LineTold(c, was[size_t(c)]) != line) continue;
    const bool same = TrimmedCell(record.Cells[size_t(c)]) == TrimmedCell(was[size_t(c)]);
    ++(same ? kept : lost);
    nameKept = nameKept || (c == 0 && same);
  }
  if (kept + lost > 0) return kept > lost || (kept == lost && nameKept);
  for (int c = 0; c < kMemoColumns; ++c)
    if (TrimmedCell(record.Cells[size_t(c)]) != TrimmedCell(was[size_t(c)])) return false;
  return true;
}

size_t TExportedIdentity::OtherLine(size_t line, const TRecordTexts& record) const {
  for (int c = 0; c < kMemoColumns; ++c) {
    const size_t other = LineTold(c, record.Cells[size_t(c)]);
    if (other != kNone && other != line) return other;
  }
  return kNone;
}
