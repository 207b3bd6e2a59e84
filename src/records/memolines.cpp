#include "records/memolines.h"

#include <algorithm>

std::vector<std::string> MemoLines(TMemo* memo) {
  // A NUL pasted into a column would end the text a field stores.
  std::string text = memo->GetText();
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return SplitMemoLines(text);
}

void SetMemoLines(TMemo* memo, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  memo->SetText(text);
}

void AppendMemoLines(TMemo* memo, const std::vector<std::string>& lines) {
  std::vector<std::string> all = MemoLines(memo);
  all.insert(all.end(), lines.begin(), lines.end());
  SetMemoLines(memo, all);
}
