/*
 * Turns a bound table into the path the user sees, and into the words of a changed-table warning.
 * The status bar's fourth panel carries that path, and the panel is added on first use.
 */
#include "designer/cardtableplace.h"

#include <filesystem>

#include "platform/controls/comctrls.h"
#include "platform/db/dbtables.h"
#include "platform/runtime/sysutils.h"

namespace {

// The bar's hint, position and print panels come first.
constexpr int kTablePanel = 3;
constexpr int kTablePanelWidth = 480;

}  // namespace

// Joins the table's database folder, when it has one, with its table name. ExpandFileName then
// expands the result and lexically_normal drops its "." and ".." parts, so a folder "data" and a
// table "card.dbf" come out as one expanded path.
std::string CardTablePlace(const TTable* table) {
  if (table == nullptr || table->GetTableName().empty()) return "";
  const std::string folder = table->GetDatabaseName();
  const std::string file = NativePath((folder.empty() ? "" : IncludeTrailingPathDelimiter(folder)) +
                                      table->GetTableName());
  return std::filesystem::path(ExpandFileName(file)).lexically_normal().string();
}

std::string CardTablePlaceText(const std::string& place) { return "卡片数据库：" + place; }

bool CardTablePlaceShown(TStatusBar* bar) { return bar != nullptr && bar->GetPanels()->Count() > kTablePanel; }

void ShowCardTablePlace(TStatusBar* bar, const std::string& place) {
  if (bar == nullptr) return;
  TStatusPanels* panels = bar->GetPanels();
  while (panels->Count() <= kTablePanel) panels->Add()->SetWidth(kTablePanelWidth);
  panels->Items(kTablePanel)->SetText(CardTablePlaceText(place));
}

std::string CardTableChangedText(const std::string& before, const std::string& now) {
  return "打开的模板换用了另一个数据库，卡片将从这个数据库打印：\n" + now + "\n原来用的数据库是：\n" + before;
}
