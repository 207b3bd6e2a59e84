/*
 * Keeps the folder list, file list and filter combo in step. The folder list makes a chosen folder
 * the process's current folder, refills itself and passes the folder to its FileList, and the
 * filter combo passes its chosen mask to its FileList. Both lists read the file system with error
 * codes, so an unreadable folder yields fewer or no entries instead of an exception, and both sort
 * names ignoring case.
 */
#include "platform/controls/filectrl.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Makes the path absolute and lexically normal (no disk access), then strips trailing '/' except
// from the root. Example: "docs/../tmp/" from /home/u becomes "/home/u/tmp". An empty result
// becomes "/".
std::string CleanDir(const std::string& dir) {
  std::string native = NativePath(dir);
  std::error_code ec;
  fs::path p = fs::absolute(native, ec).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? "/" : s;
}

// Masks are split at ';' with empty ones skipped. "*" or "*.*" matches every name, even one
// without a dot; any other mask is a wildcard matched against the whole name, ignoring case.
bool MatchesAny(const std::string& name, const std::string& masks) {
  for (const QString& mask : QString::fromStdString(masks).split(';', Qt::SkipEmptyParts)) {
    QString m = mask.trimmed();
    if (m == "*.*" || m == "*") return true;
    QRegularExpression re(QRegularExpression::wildcardToRegularExpression(m),
                          QRegularExpression::CaseInsensitiveOption);
    if (re.match(QString::fromStdString(name)).hasMatch()) return true;
  }
  return false;
}

}  // namespace

// TFileListBox --------------------------------------------------------------------------

TFileListBox::TFileListBox(TComponent* owner) : TCustomListBox(owner) {
  directory_ = CleanDir(GetCurrentDir());
  ReadFolder();
}

void TFileListBox::SetDirectory(const std::string& dir) {
  directory_ = CleanDir(dir);
  ReadFolder();
}

void TFileListBox::SetMask(const std::string& mask) {
  // An empty mask means all files.
  mask_ = mask.empty() ? "*.*" : mask;
  ReadFolder();
}

void TFileListBox::ReadFolder() {
  std::vector<std::string> names;
  std::error_code ec;
  // Only regular files are listed. An entry whose type cannot be read is skipped, and an iteration
  // error ends the listing with what was read so far.
  for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().string();
    if (MatchesAny(name, mask_)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  items_.BeginUpdate();
  items_.Clear();
  for (const std::string& n : names) items_.Add(n);
  items_.EndUpdate();
}

std::string TFileListBox::GetFileName() const {
  int i = GetItemIndex();
  if (i < 0) return {};
  return (fs::path(directory_) / items_.Get(i)).string();
}

// TDirectoryListBox ---------------------------------------------------------------------

TDirectoryListBox::TDirectoryListBox(TComponent* owner) : TCustomListBox(owner) {
  directory_ = CleanDir(GetCurrentDir());
  ReadFolder();
}

void TDirectoryListBox::SetDirectory(const std::string& dir) {
  std::string clean = CleanDir(dir);
  // Both checks run before any state changes, so a failure throws with the list and folder
  // untouched. The list is re-read and FileList updated even for the same folder, but OnChange
  // fires only when the folder differs.
  if (!DirectoryExists(clean)) throw EInOutError("文件夹不存在：" + dir);
  if (!SetCurrentDir(clean)) throw EInOutError("无法打开文件夹：" + dir);
  bool changed = clean != directory_;
  directory_ = clean;
  ReadFolder();
  if (FileList) FileList->SetDirectory(directory_);
  if (changed && OnChange) OnChange(this);
}

void TDirectoryListBox::ReadFolder() {
  items_.BeginUpdate();
  items_.Clear();
  // The chain of parents from the root down to the folder itself.
  std::vector<std::string> chain;
  // Climbs parent_path until a path is its own parent (the root). Example: "/home/u" gives entries
  // "/", "home", "u"; the root has no file name, so it shows as the path itself.
  for (fs::path p = directory_;; p = p.parent_path()) {
    chain.push_back(p.string());
    if (p == p.parent_path()) break;
  }
  std::reverse(chain.begin(), chain.end());
  for (const std::string& c : chain) {
    std::string name = fs::path(c).filename().string();
    items_.Add(name.empty() ? c : name);
  }
  firstChild_ = items_.Count();
  std::vector<std::string> children;
  std::error_code ec;
  for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError)) children.push_back(it->path().filename().string());
  }
  std::sort(children.begin(), children.end(),
            [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  for (const std::string& c : children) items_.Add(c);
  items_.EndUpdate();
  // Selects the folder itself, the last entry of the chain.
  SetItemIndex(firstChild_ - 1);
}

std::string TDirectoryListBox::GetItemPath(int index) const {
  if (index < 0 || index >= items_.Count()) return {};
  if (index >= firstChild_) return (fs::path(directory_) / items_.Get(index)).string();
  fs::path p = directory_;
  // A chain entry is firstChild_-1-index levels up. Example: for "/home/u", firstChild_ is 3, so
  // entry 0 climbs 2 levels to "/".
  for (int up = firstChild_ - 1 - index; up > 0; --up) p = p.parent_path();
  return p.string();
}

void TDirectoryListBox::Dispatch(TMessage& m) {
  // The base class handles the message first, so the entry under a double click is already chosen.
  // Opening a chain entry moves up and a sub-folder moves down, and SetDirectory can throw from
  // here.
  TCustomListBox::Dispatch(m);
  // A double click (or Enter) opens the entry.
  if ((m.Msg == WM_LBUTTONDBLCLK || (m.Msg == WM_KEYDOWN && m.WParam == WPARAM(VK_RETURN))) && GetItemIndex() >= 0)
    SetDirectory(GetItemPath(GetItemIndex()));
}

// TFilterComboBox -----------------------------------------------------------------------

TFilterComboBox::TFilterComboBox(TComponent* owner) : TComboBox(owner) {
  SetStyle(csDropDownList);
  SetFilter("All files (*.*)|*.*");
}

void TFilterComboBox::SetFilter(const std::string& filter) {
  if (filter == filter_) return;
  filter_ = filter;
  masks_.clear();
  GetItems()->Clear();
  // Parts pair up as description and mask, and a trailing unpaired part is dropped. Example:
  // "Text|*.txt|All|*.*" gives entries "Text" and "All" with masks "*.txt" and "*.*".
  QStringList parts = QString::fromStdString(filter).split('|');
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    GetItems()->Add(parts[i].toStdString());
    masks_.push_back(parts[i + 1].toStdString());
  }
  SetItemIndex(GetItems()->Count() > 0 ? 0 : -1);
  if (FileList) FileList->SetMask(GetMask());
}

std::string TFilterComboBox::GetMask() const {
  int i = GetItemIndex();
  // No choice or an index without a mask gives "*.*".
  return i >= 0 && i < int(masks_.size()) ? masks_[size_t(i)] : "*.*";
}

void TFilterComboBox::Change() {
  // The file list gets the new mask before the base Change runs.
  if (FileList) FileList->SetMask(GetMask());
  TComboBox::Change();
}

// TDriveComboBox ------------------------------------------------------------------------

TDriveComboBox::TDriveComboBox(TComponent* owner) : TComboBox(owner) {
  SetStyle(csDropDownList);
  GetItems()->Add("/");
  SetItemIndex(0);
}
