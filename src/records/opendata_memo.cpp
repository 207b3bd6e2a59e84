// The text import window's memo column files: open, save and save as.
#include <functional>
#include <map>
#include <set>

#include "designer/mainshared.h"
#include "platform/controls/dialogs.h"
#include "records/memolines.h"
#include "records/importlines.h"
#include "records/opendata.h"

namespace {

const char kUnnamed[] = "未命名";

void EnterDataFolder() {
  if (MainForm) SetCurrentDir(MainForm->AppDir + "data\\");
}

// The cells a file lacks, for the user: whole lines, whole columns, then
// single cells, the first ten.
std::string MissingCalled(const TMemoFile& file, const std::function<std::string(int)>& title) {
  std::map<int, int> inLine, inColumn;  // missing cells by line, by column
  for (const auto& [c, r] : file.Missing) ++inLine[r], ++inColumn[c];
  const int lines = int(file.Columns[0].size());
  std::vector<std::string> items;
  std::set<int> wholeLines, wholeColumns;
  for (const auto& [r, count] : inLine)
    if (count >= kMemoColumns) wholeLines.insert(r), items.push_back("第" + std::to_string(r + 1) + "行");
  for (const auto& [c, count] : inColumn)
    if (c >= 0 && lines > 1 && count >= lines) wholeColumns.insert(c), items.push_back("“" + title(c) + "”栏");
  std::set<std::pair<int, int>> named;  // a cell and what it came from name one place
  for (const auto& [c, r] : file.Missing) {
    if (wholeLines.count(r) || wholeColumns.count(c) || !named.emplace(c, r).second) continue;
    items.push_back("第" + std::to_string(r + 1) + "行" +
                    (c < 0 ? std::string("的记录号") : "的“" + title(c) + "”栏"));
  }
  return Listed(items);
}

}  // namespace

void TOpenDataForm::bopenClick(TObject*) {
  od->Filter = "CardwrightFile(*.mem)|*.mem";
  if (!od->Execute()) return;
  EnterDataFolder();
  // Read first: a file that cannot be read leaves the columns as they are.
  TMemoFile file = ReadMemoFile(od->FileName);
  if (!file.Fault.empty()) {
    ShowMessage("文件“" + od->FileName + "”无法读入：" + file.Fault + "。\n文件没有打开，各栏没有改动。");
    return;
  }
  if (!file.Missing.empty()) {
    ShowMessage("文件“" + od->FileName + "”缺少下面各处的数据（空白的格也有“" + kMemoBlank +
                "”）：" + MissingCalled(file, [this](int c) { return ColumnTitle(c); }) + "。\n文件没有打开，各栏没有改动。");
    return;
  }
  ColumnCells = std::move(file.Columns);
  CurrentMemoFile = od->FileName;
  SetColumns(ColumnCells);
  // Lines saved after 从库导出 go back into their records; others by place.
  ExportedLines = std::move(file.Origin);
  LinesFromFile = true;
  if (file.FileLines > kMemoRows)
    ShowMessage("文件有 " + std::to_string(file.FileLines) + " 行，每栏最多读入 " + std::to_string(kMemoRows) +
                " 行：只读入了前 " + std::to_string(kMemoRows) + " 行。");
}

void TOpenDataForm::bsaveClick(TObject* sender) {
  if (CurrentMemoFile == kUnnamed) {
    BSaveAsClick(sender);
    return;
  }
  for (int c = 0; c < kMemoColumns; ++c) ColumnCells[size_t(c)] = MemoLines(Columns[size_t(c)]);
  const int lines = int(ColumnCells[0].size());
  WriteMemoColumnFile(CurrentMemoFile, ColumnCells, lines, ExportedLines);
  if (lines > kMemoRows)
    ShowMessage("文件每栏最多保存" + std::to_string(kMemoRows) + "行，第" + std::to_string(kMemoRows + 1) +
                "行起的数据没有保存！");
}

void TOpenDataForm::BSaveAsClick(TObject* sender) {
  if (!savedialog->Execute()) return;
  EnterDataFolder();
  CurrentMemoFile = savedialog->FileName;
  if (CurrentMemoFile.size() < 4 || CurrentMemoFile.compare(CurrentMemoFile.size() - 4, 4, ".mem") != 0)
    CurrentMemoFile += ".mem";
  bsaveClick(sender);
}
