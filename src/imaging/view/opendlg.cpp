// The file dialogs' base and the open dialog: the filter of the readable
// formats, the run, and the user's choice with its checks.
#include "imaging/view/opendlg.h"

#include <memory>

#include "imaging/io/ieformats.h"
#include "imaging/view/opendlg_form.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/controls/questionescape.h"
#include "platform/controls/stdctrls.h"
#include "platform/runtime/sysutils.h"

// Base ------------------------------------------------------------------------------------

TIECommonDialog::TIECommonDialog(TComponent* owner) : TCommonDialog(owner) {}

// The window is centred horizontally and placed a third of the way down. A 1920×1080 screen with a
// 600×400 window gives (660, 226).
TPoint TIECommonDialog::CentredOrigin(int screenWidth, int screenHeight, int width, int height) {
  // Integer division truncates toward zero, also for a window larger than
  // the screen.
  return TPoint{(screenWidth - width) / 2, (screenHeight - height) / 3};
}

// The active form is remembered and reactivated when the dialog returns, if focus has moved,
// including when the dialog exits by an exception.
bool TIECommonDialog::TaskModalDialog() {
  TCustomForm* active = Screen ? Screen->GetActiveForm() : nullptr;
  struct TRestore {
    TCustomForm* form;
    ~TRestore() {
      if (form && Screen && Screen->GetActiveForm() != form) form->Activate();
    }
  } restore{active};
  return Dialogs().ExecuteDialog(this);
}

void TIECommonDialog::DoShow() {
  // attached_ pairs this with DoClose, so OnClose fires at most once per show.
  attached_ = true;
  if (OnShow) OnShow(this);
}

void TIECommonDialog::DoClose() {
  if (!attached_) return;
  attached_ = false;
  if (OnClose) OnClose(this);
}

void TIECommonDialog::DoHelp() {
  // A HelpContext of 0 means no help topic.
  if (HelpContext != 0 && Application) Application->HelpContext(HelpContext);
}

// Open dialog -------------------------------------------------------------------------------

namespace {

// Empty parts are kept: "a;;b" gives a, an empty part, and b, and an empty text gives one empty
// part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// Only a leading slash or backslash counts as absolute, so a name beginning with a drive letter is
// joined to a folder.
bool IsAbsolutePath(const std::string& name) { return !name.empty() && (name[0] == '/' || name[0] == '\\'); }

}  // namespace

TOpenPixDialog::~TOpenPixDialog() = default;

std::string TOpenPixDialog::DialogCaption() const {
  if (!Title.empty()) return Title;
  // An explicit Title wins. Otherwise the caption depends on whether this is a save dialog.
  return saveDialog_ ? "另存为" : "打开";
}

void TOpenPixDialog::SetInitialDir(const std::string& dir) {
  std::string d = dir;
  const size_t n = d.size();
  // Drops one trailing delimiter unless it follows a colon, so a drive root keeps its delimiter
  // and a lone "/" is kept as well.
  if (n > 1 && (d[n - 1] == '/' || d[n - 1] == '\\') && d[n - 2] != ':') d.pop_back();
  initialDir_ = d;
}

std::string TOpenPixDialog::GetFileName() const {
  // While the form is shown, the name comes from its name box, and relative names are joined to
  // the form's folder. Otherwise this returns the last chosen name.
  if (!form_) return fileName_;
  const std::string name = GetFileName2();
  if (name.empty()) return "";
  return IsAbsolutePath(name) ? name : IncludeTrailingPathDelimiter(form_->Folder()) + name;
}

std::string TOpenPixDialog::GetFileName2() const {
  if (!form_) return fileName_;
  std::string typed = Trim(form_->NameEdit->GetText());
  // The first of several quoted names.
  if (!typed.empty() && typed.front() == '"') {
    const size_t end = typed.find('"', 1);
    typed = typed.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  }
  return typed;
}

int TOpenPixDialog::GetFilterIndex() const {
  // The combo index is 0-based and the filter index 1-based, so "no item" (−1) becomes 0.
  if (form_) return form_->TypeCombo->GetItemIndex() + 1;
  return filterIndex_;
}

std::string TOpenPixDialog::FirstExtension(const std::string& patterns) {
  // Takes the text from the first dot up to the next semicolon: "*.jpg;*.jpeg" gives ".jpg", and
  // text with no dot gives "".
  const size_t dot = patterns.find('.');
  if (dot == std::string::npos) return "";
  const size_t end = patterns.find(';', dot);
  return patterns.substr(dot, end == std::string::npos ? std::string::npos : end - dot);
}

std::string TOpenPixDialog::BuildStrFilter() const {
  IEUpdateGIFStatus();
  std::string all, filter;
  for (PIEFileFormatInfo entry : iegFileFormats()) {
    // Save dialogs list formats that have a writer, open dialogs formats that have a reader.
    if (saveDialog_ ? !entry->WriteFunction : !entry->ReadFunction) continue;
    std::string patterns, upper;
    for (const std::string& ext : Split(entry->Extensions, ';')) {
      if (Trim(ext).empty()) continue;
      // Extensions "JPG; jpeg" give the patterns "*.jpg;*.jpeg" and the label "(JPG;JPEG)". A
      // format with no usable extension is skipped.
      patterns += (patterns.empty() ? "*." : ";*.") + LowerCase(Trim(ext));
      upper += (upper.empty() ? "" : ";") + UpperCase(Trim(ext));
    }
    if (patterns.empty()) continue;
    all += (all.empty() ? "" : ";") + patterns;
    filter += "|" + entry->FullName + " (" + upper + ")|" + patterns;
  }
  all += ";*.avi";
  filter += "|Video for Windows (AVI)|*.avi";
  // Further pairs: the text as it is, and its pattern parts for the
  // all-graphics entry.
  const std::string extra = Trim(ExtraFilters);
  if (!extra.empty()) {
    const std::vector<std::string> parts = Split(extra, '|');
    std::string patterns;
    // The odd-numbered parts are patterns: "Raw|*.raw;*.nef" adds "*.raw;*.nef" to the
    // all-graphics list.
    for (size_t i = 1; i < parts.size(); i += 2)
      if (!Trim(parts[i]).empty()) patterns += (patterns.empty() ? "" : ";") + Trim(parts[i]);
    filter += "|" + extra;
    if (!patterns.empty()) all += ";" + patterns;
  }
  // Save dialogs have no all-graphics entry, so only the leading "|" is removed.
  if (saveDialog_) return filter.substr(1);
  return "All graphics|" + all + filter;
}

std::string TOpenPixDialog::StartFolder() const {
  // The start folder is the initial directory if it exists, then the folder of the last file name,
  // then the current directory.
  if (!initialDir_.empty() && DirectoryExists(initialDir_)) return ExpandFileName(NativePath(initialDir_));
  const std::string dir = ExtractFileDir(fileName_);
  if (!dir.empty() && DirectoryExists(dir)) return ExpandFileName(NativePath(dir));
  return GetCurrentDir();
}

std::string TOpenPixDialog::CompleteName(const std::string& typed) const {
  std::string path = IsAbsolutePath(typed) ? typed : IncludeTrailingPathDelimiter(StartFolder()) + typed;
  path = ExpandFileName(NativePath(path));
  // A name with no extension gets typedExt_ appended, unless it is ".*" or an existing file is
  // being opened: "photo" with ".jpg" becomes photo.jpg.
  if (!ExtractFileExt(ExtractFileName(path)).empty()) return path;
  // An existing file opens as typed.
  if (!saveDialog_ && FileExists(path)) return path;
  return path + (typedExt_ == ".*" ? "" : typedExt_);
}

std::string TOpenPixDialog::FilterExtension(int index) const {
  const std::vector<TFileFilter> filters = ParseFileFilter(Filter);
  // index is 1-based into the parsed Filter. An out-of-range index or an entry with no patterns
  // gives "".
  if (index < 1 || index > int(filters.size()) || filters[size_t(index - 1)].Patterns.empty()) return "";
  return FirstExtension(filters[size_t(index - 1)].Patterns.front());
}

bool TOpenPixDialog::Acceptable(const std::string& path) const {
  const std::string caption = DialogCaption();
  // The folder is checked only when a path or file must exist. The overwrite prompt below defaults
  // to No and treats Escape as No.
  if ((Options & (ofPathMustExist | ofFileMustExist)) && !DirectoryExists(ExtractFileDir(path))) {
    Dialogs().MessageBox(ExtractFileDir(path) + "\n路径不存在。\n请检查路径是否正确。", caption, MB_OK | MB_ICONWARNING);
    return false;
  }
  const bool exists = FileExists(path);
  if (!exists && (Options & ofFileMustExist)) {
    Dialogs().MessageBox(ExtractFileName(path) + "\n找不到文件。\n请检查文件名是否正确。", caption,
                         MB_OK | MB_ICONWARNING);
    return false;
  }
  if (exists && saveDialog_ && (Options & ofOverwritePrompt))
    return Dialogs().MessageBox(ExtractFileName(path) + " 已存在。\n要替换它吗？", caption,
                                MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_ESCAPEASNO) == IDYES;
  return true;
}

bool TOpenPixDialog::ChooseFiles(const std::vector<std::string>& names, int filterIndex) {
  // Every name is completed and checked before files_ changes. Any rejection restores the filter
  // index and extension that were adopted for the check.
  if (names.empty() || (names.size() > 1 && !(Options & ofAllowMultiSelect))) return false;
  const int keptIndex = filterIndex_;
  const std::string keptExt = typedExt_;
  // Another type chosen with the names counts as a type change.
  if (filterIndex > 0 && filterIndex != GetFilterIndex()) typedExt_ = FilterExtension(filterIndex);
  if (filterIndex > 0) filterIndex_ = filterIndex;
  auto keep = [&] {
    filterIndex_ = keptIndex;
    typedExt_ = keptExt;
  };
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    if (Trim(name).empty() || !Acceptable(CompleteName(name))) {
      keep();
      return false;
    }
    paths.push_back(CompleteName(name));
  }
  const std::string keptName = fileName_;
  files_->Clear();
  for (const std::string& p : paths) files_->Add(p);
  fileName_ = paths.front();
  // OnCanClose may veto, and the earlier file name is then restored.
  if (!DoCanClose()) {
    // Refused: the dialog stays open with its selection.
    files_->Clear();
    fileName_ = keptName;
    keep();
    return false;
  }
  Options &= ~ofExtensionDifferent;
  // The comparison ignores case: DefaultExt "jpg" with a.JPG does not set the flag.
  if (!DefaultExt.empty() && !SameText(ExtractFileExt(fileName_), "." + DefaultExt)) Options |= ofExtensionDifferent;
  return true;
}

bool TOpenPixDialog::DoCanClose() {
  bool can = true;
  if (OnCanClose) OnCanClose(this, can);
  return can;
}

void TOpenPixDialog::DoFolderChange() {
  if (OnFolderChange) OnFolderChange(this);
}

void TOpenPixDialog::TypeChanged() {
  // The extension follows the first pattern of the type now selected in the combo.
  if (form_) typedExt_ = FirstExtension(form_->CurrentPatterns());
  DoTypeChange();
}

void TOpenPixDialog::DoTypeChange() {
  if (OnTypeChange) OnTypeChange(this);
}

bool TOpenPixDialog::Execute() {
  templateName_ = "IDD_IETEMPLATE";
  PreviewCheck->SetCaption(iemsg(IEMSG_PREVIEW, MsgLanguage));
  PreviewCheck->SetVisible(true);
  // With AutoSetFilter, any Filter already assigned is replaced.
  if (AutoSetFilter) Filter = BuildStrFilter();
  return DoExecute();
}

bool TOpenPixDialog::DoExecute() {
  PlayButton->SetVisible(!AlwaysAnimate);
  files_->Clear();
  // The initial typed extension: DefaultExt "png" gives ".png". Otherwise it is the first
  // extension of the entry at filterIndex_.
  typedExt_ = DefaultExt.empty() ? FilterExtension(filterIndex_) : "." + DefaultExt;
  if (!TaskModalDialog()) return false;
  // The choice leaves the process in the chosen file's folder.
  if (!(Options & ofNoChangeDir)) {
    const std::string dir = ExtractFileDir(fileName_);
    if (!dir.empty() && DirectoryExists(dir)) SetCurrentDir(dir);
  }
  return true;
}

bool TOpenPixDialog::RunPlatformDialog() {
  // The form lives only for this call. form_ points at it while it is shown, so the getters read
  // the form; afterwards they return the stored fields.
  std::unique_ptr<TOpenPixForm> form(new TOpenPixForm(this, previewEnabled_));
  form->SetCaption(DialogCaption());
  form->Position = poDesigned;
  if (Screen) {
    const TPoint at = CentredOrigin(Screen->GetWidth(), Screen->GetHeight(), form->GetWidth(), form->GetHeight());
    form->SetLeft(at.x);
    form->SetTop(at.y);
  }
  form_ = form.get();
  PlacePanels();
  DoShow();
  const bool ok = form->ShowModal() == mrOk;
  // The name box is read before the form goes.
  const int index = GetFilterIndex();
  DoClose();
  ClearPreview();
  form_ = nullptr;
  form.reset();
  // A cancelled dialog keeps the earlier filter index.
  if (ok) filterIndex_ = index;
  return ok;
}
