// The picture file dialog's form: its standard controls, the folder list
// and how the user's clicks and keys on them reach the dialog.
#include "imaging/view/opendlg_form.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "imaging/view/opendlg.h"
#include "platform/controls/buttons.h"
#include "platform/dialogs/commdlg.h"
#include "platform/controls/messages.h"
#include "platform/controls/stdctrls.h"
#include "platform/runtime/sysutils.h"

namespace {

// A "*.ext" or "*" pattern against a file name, ignoring letter case.
bool MatchesPattern(const std::string& name, const std::string& pattern) {
  const std::string p = LowerCase(pattern), n = LowerCase(name);
  if (p == "*" || p == "*.*") return true;
  if (p.size() >= 2 && p[0] == '*' && p.find('*', 1) == std::string::npos)
    return n.size() >= p.size() - 1 && n.compare(n.size() - (p.size() - 1), p.size() - 1, p, 1) == 0;
  return n == p;
}

bool MatchesAny(const std::string& name, const std::string& patterns) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    const std::string one = Trim(patterns.substr(start, end - start));
    if (!one.empty() && MatchesPattern(name, one)) return true;
    start = end + 1;
  }
  return false;
}

template <class T>
T* Make(TForm* form, TWinControl* parent, const char* name, int x, int y, int w, int h) {
  auto* c = new T(form);
  c->Name = name;
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

}  // namespace

// Builds every standard control in code and sizes the form. Without a picture panel it is 420
// wide, with one 660, leaving 660 - 412 = 248 for that panel beside the standard controls. The
// height is 312, or 372 for the extended dialog so the information row fits below, plus 30 when
// the Help button shows. static_ records the controls' block (8,8 to 412,306, or to 336 with
// Help), and PlacePanels lays the dialog's panels out around it.
TOpenPixForm::TOpenPixForm(TOpenPixDialog* dialog, bool withPicture) : TForm(nullptr), dialog_(dialog) {
  Name = "OpenPixForm";
  SetBorderStyle(bsDialog);
  const int width = withPicture ? 660 : 420;
  // A help topic adds a row for the Help button below Cancel.
  const bool help = dialog->HelpContext != 0;
  const int helpRow = help ? 30 : 0;
  SetClientWidth(width);
  SetClientHeight((dialog->ExtendedDialog ? 372 : 312) + helpRow);
  static_ = {8, 8, 412, 306 + helpRow};

  LookInLabel = Make<TLabel>(this, this, "LookInLabel", 8, 13, 80, 16);
  LookInLabel->SetCaption(dialog->IsSaveDialog() ? "保存在(I):" : "查找范围(I):");
  FolderEdit = Make<TEdit>(this, this, "FolderEdit", 96, 10, 280, 22);
  UpButton = Make<TSpeedButton>(this, this, "UpButton", 382, 9, 26, 24);
  UpButton->SetCaption("↑");
  UpButton->Hint = "向上一级";
  UpButton->ShowHint = true;
  FileList = Make<TListBox>(this, this, "FileList", 8, 40, 400, 196);
  FileList->SetMultiSelect((dialog->Options & ofAllowMultiSelect) != 0);
  NameLabel = Make<TLabel>(this, this, "NameLabel", 8, 249, 84, 16);
  NameLabel->SetCaption("文件名(N):");
  NameEdit = Make<TEdit>(this, this, "NameEdit", 96, 246, 216, 22);
  TypeLabel = Make<TLabel>(this, this, "TypeLabel", 8, 279, 84, 16);
  TypeLabel->SetCaption(dialog->IsSaveDialog() ? "保存类型(T):" : "文件类型(T):");
  TypeCombo = Make<TComboBox>(this, this, "TypeCombo", 96, 276, 216, 22);
  TypeCombo->SetStyle(csDropDownList);
  TypeCombo->DropDownCount = 12;
  OkButton = Make<TButton>(this, this, "OkButton", 320, 245, 88, 25);
  OkButton->SetCaption(dialog->IsSaveDialog() ? "保存(&S)" : "打开(&O)");
  OkButton->Default = true;
  CancelButton = Make<TButton>(this, this, "CancelButton", 320, 275, 88, 25);
  CancelButton->SetCaption("取消");
  CancelButton->Cancel = true;
  CancelButton->ModalResult = mrCancel;
  HelpButton = Make<TButton>(this, this, "HelpButton", 320, 305, 88, 25);
  HelpButton->SetCaption("帮助(&H)");
  HelpButton->SetVisible(help);
  HelpButton->OnClick = [this](TObject*) { dialog_->DoHelp(); };

  // The type box lists the filter's descriptions in filter order, so combo index i is filter i +
  // 1. That is why OkClick passes GetItemIndex() + 1 to the dialog.
  for (const TFileFilter& f : ParseFileFilter(dialog->Filter)) TypeCombo->GetItems()->Add(f.Description);
  const int index = dialog->GetFilterIndex();
  // FilterIndex is 1-based. Anything outside 1..count, including 0 or an index past a short
  // filter, falls back to the first type.
  TypeCombo->SetItemIndex(index >= 1 && index <= TypeCombo->GetItems()->Count() ? index - 1 : 0);

  FileList->OnClick = [this](TObject*) { ListClick(); };
  // A double click (or Enter) opens a folder or chooses a file.
  FileList->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState shift, int, int) {
    if (button == mbLeft && (shift & ssDouble)) ListDblClick();
  };
  // Enter is zeroed after handling, so the key goes no further once it has opened a folder or
  // chosen a file.
  FileList->OnKeyDown = [this](TObject*, Word& key, TShiftState) {
    if (key != VK_RETURN) return;
    key = 0;
    ListDblClick();
  };
  TypeCombo->OnChange = [this](TObject*) { TypeChange(); };
  OkButton->OnClick = [this](TObject*) { OkClick(); };
  // ExtractFileDir of the folder without its delimiter gives the parent. At the root the parent is
  // empty or the same text, so the list stays put, but DoFolderChange is still raised.
  UpButton->OnClick = [this](TObject*) {
    const std::string parent = ExtractFileDir(ExcludeTrailingPathDelimiter(folder_));
    if (!parent.empty() && parent != folder_) ShowFolder(parent);
    dialog_->DoFolderChange();
  };
  FolderEdit->OnKeyDown = [this](TObject*, Word& key, TShiftState) { FolderKey(key); };

  // The file name is taken before ShowFolder runs. The name box then gets only its name part,
  // because the folder part is shown by the list.
  const std::string name = ExtractFileName(dialog->GetFileName());
  ShowFolder(dialog->StartFolder());
  NameEdit->SetText(name);
  // Typing goes to the name box first, Enter chooses.
  SetActiveControl(NameEdit);
}

TRect TOpenPixForm::StaticRect() const { return static_; }

// Joins the selected filter's patterns with ";", the form MatchesAny splits again. With no
// selection, or an index past the parsed filters, every file matches ("*").
std::string TOpenPixForm::CurrentPatterns() const {
  const std::vector<TFileFilter> filters = ParseFileFilter(dialog_->Filter);
  const int index = TypeCombo->GetItemIndex();
  if (index < 0 || index >= int(filters.size())) return "*";
  std::string patterns;
  for (const std::string& p : filters[size_t(index)].Patterns) patterns += (patterns.empty() ? "" : ";") + p;
  return patterns;
}

// Rebuilds the list from scratch. entries_ and isFolder_ stay parallel to the list items, so a
// list index addresses all three. An empty folder text becomes "/".
void TOpenPixForm::ShowFolder(const std::string& folder) {
  folder_ = ExcludeTrailingPathDelimiter(folder);
  if (folder_.empty()) folder_ = "/";
  FolderEdit->SetText(folder_);
  std::vector<std::string> folders, files;
  std::error_code error;
  const std::string patterns = CurrentPatterns();
  // A folder that can't be read sets the error and ends the loop, which leaves an empty or partial
  // list instead of raising.
  for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Entries whose names start with a dot are hidden.
    if (name.empty() || name[0] == '.') continue;
    std::error_code kindError;
    // When the kind can't be read the entry counts as a file, so it is listed only if it matches
    // the patterns. Folders are listed whatever the filter is.
    if (it->is_directory(kindError))
      folders.push_back(name);
    else if (MatchesAny(name, patterns))
      files.push_back(name);
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  entries_.clear();
  isFolder_.clear();
  FileList->GetItems()->BeginUpdate();
  FileList->GetItems()->Clear();
  for (const std::string& f : folders) {
    entries_.push_back(f);
    isFolder_.push_back(true);
    FileList->GetItems()->Add("[" + f + "]");
  }
  for (const std::string& f : files) {
    entries_.push_back(f);
    isFolder_.push_back(false);
    FileList->GetItems()->Add(f);
  }
  FileList->GetItems()->EndUpdate();
}

// A single click fills the name box and previews. A click on a folder, or a multi-selection
// holding only folders, leaves both alone.
void TOpenPixForm::ListClick() {
  const int index = FileList->GetItemIndex();
  if (index < 0 || index >= int(entries_.size())) return;
  // A list of several choices names every chosen file; folders name none.
  const std::string names = FileList->GetMultiSelect() ? ChosenNames()
                            : isFolder_[size_t(index)] ? ""
                                                       : entries_[size_t(index)];
  if (names.empty()) return;
  NameEdit->SetText(names);
  dialog_->DoSelectionChange();
}

// One chosen file gives its bare name; none gives "". Two give "a.jpg" "b.png", each wrapped in
// quotes with a space between, which is the form OkClick splits.
std::string TOpenPixForm::ChosenNames() const {
  std::vector<std::string> names;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!isFolder_[i] && FileList->GetSelected(int(i))) names.push_back(entries_[i]);
  if (names.size() == 1) return names.front();
  // Several names go quoted, as OkClick reads them back.
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "\"" : " \"") + n + "\"";
  return text;
}

// Reached by double click or Enter. On a folder it enters it. On a file it puts the name in the
// box and runs the same path as the OK button.
void TOpenPixForm::ListDblClick() {
  const int index = FileList->GetItemIndex();
  if (index < 0 || index >= int(entries_.size())) return;
  if (isFolder_[size_t(index)]) {
    ShowFolder(IncludeTrailingPathDelimiter(folder_) + entries_[size_t(index)]);
    dialog_->DoFolderChange();
    return;
  }
  NameEdit->SetText(entries_[size_t(index)]);
  OkClick();
}

// The list is refilled with the new type's patterns before the dialog hears of the change, so the
// dialog's handlers already see the new list.
void TOpenPixForm::TypeChange() {
  ShowFolder(folder_);
  dialog_->TypeChanged();
}

// Enter in the folder box moves to the typed folder only if it exists, expanded to a full path.
// Otherwise nothing changes and the text stays for correcting.
void TOpenPixForm::FolderKey(Word& key) {
  if (key != VK_RETURN) return;
  key = 0;
  const std::string typed = Trim(FolderEdit->GetText());
  if (DirectoryExists(typed)) {
    ShowFolder(ExpandFileName(NativePath(typed)));
    dialog_->DoFolderChange();
  }
}

void TOpenPixForm::OkClick() {
  // Several names come quoted: "a.jpg" "b.png".
  const std::string typed = Trim(NameEdit->GetText());
  std::vector<std::string> names;
  if (typed.find('"') != std::string::npos) {
    size_t at = 0;
    while ((at = typed.find('"', at)) != std::string::npos) {
      const size_t end = typed.find('"', at + 1);
      if (end == std::string::npos) break;
      names.push_back(typed.substr(at + 1, end - at - 1));
      at = end + 1;
    }
  } else if (!typed.empty()) {
    names.push_back(typed);
  }
  if (names.empty()) return;
  // A folder typed as the name opens it.
  const std::string first = IncludeTrailingPathDelimiter(folder_) + names.front();
  if (names.size() == 1 && DirectoryExists(names.front().front() == '/' ? names.front() : first)) {
    ShowFolder(names.front().front() == '/' ? names.front() : first);
    NameEdit->SetText("");
    dialog_->DoFolderChange();
    return;
  }
  for (std::string& n : names)
    if (n.front() != '/') n = IncludeTrailingPathDelimiter(folder_) + n;
  // The form closes with mrOk only when the dialog accepts the names. A refusal keeps it open with
  // the names still in the box.
  if (dialog_->ChooseFiles(names, TypeCombo->GetItemIndex() + 1)) ModalResult = mrOk;
}
