// Common dialogs: what every run shares, whichever way it is answered. The
// Qt dialogs themselves are in commdlg_qt.cpp.
#include "platform/dialogs/commdlg.h"

#include <QPageSize>
#include <QPrinterInfo>
#include <cstdlib>
#include <cstring>

#include "platform/controls/dialogs.h"
#include "platform/controls/questionescape.h"
#include "platform/runtime/sysutils.h"

// Filters ------------------------------------------------------------------------------

std::vector<TFileFilter> ParseFileFilter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Splits on '|' and keeps empty pieces, because the loop runs while start <= size. For example,
  // "A|*.a|" gives "A", "*.a" and a trailing "", and an empty filter gives one empty piece.
  while (start <= filter.size()) {
    size_t end = filter.find('|', start);
    if (end == std::string::npos) end = filter.size();
    parts.push_back(filter.substr(start, end - start));
    start = end + 1;
  }
  std::vector<TFileFilter> filters;
  // Pieces pair up as a description followed by its pattern list; an odd last piece with no
  // partner is ignored.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    TFileFilter entry{parts[i], {}};
    const std::string& list = parts[i + 1];
    size_t from = 0;
    while (from <= list.size()) {
      size_t end = list.find(';', from);
      if (end == std::string::npos) end = list.size();
      // Patterns are trimmed, and empty ones are dropped, so "*.a; ;*.b;" yields "*.a" and "*.b".
      std::string pattern = Trim(list.substr(from, end - from));
      if (!pattern.empty()) entry.Patterns.push_back(pattern);
      from = end + 1;
    }
    if (!entry.Patterns.empty()) filters.push_back(entry);
  }
  return filters;
}

namespace {

// The extension a filter entry stands for ("bmp" for "*.bmp"), or "" when
// its first pattern has wildcards in the extension.
std::string ConcreteExtension(const TFileFilter& filter) {
  // The only caller passes an entry from ParseFileFilter, which keeps no entry without patterns,
  // so front() exists.
  const std::string& pattern = filter.Patterns.front();
  size_t dot = pattern.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = pattern.substr(dot + 1);
  // The last dot is used: "*.*" and "*.b?p" give "", while "*.tar.gz" gives "gz".
  if (ext.empty() || ext.find_first_of("*?") != std::string::npos) return "";
  return ext;
}

// A leading slash or backslash counts as absolute, so such names are not joined to a start folder;
// a drive letter does not count.
bool IsAbsolute(const std::string& name) { return !name.empty() && (name[0] == '/' || name[0] == '\\'); }

}  // namespace

// Open and save ------------------------------------------------------------------------

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), files_(new TStringList) {}

TOpenDialog::~TOpenDialog() { delete files_; }

std::string TOpenDialog::DialogCaption() const { return Title.empty() ? "打开" : Title; }

std::string TSaveDialog::DialogCaption() const { return Title.empty() ? "另存为" : Title; }

bool TOpenDialog::Execute() {
  // Cleared so that an empty list after the run means no names were chosen during it.
  files_->Clear();
  bool ok = RunThroughService();
  // OK on the name the dialog was opened with.
  if (ok && files_->Count() == 0) ok = !FileName.empty() && ChooseFiles({FileName});
  if (!ok) return false;
  // The platform's dialog leaves the process in the chosen folder.
  if (!(Options & ofNoChangeDir)) SetCurrentDir(ExtractFileDir(FileName));
  return true;
}

std::string TOpenDialog::StartFolder() const {
  // InitialDir is used only when it exists; a missing one falls through to FileName's folder
  // instead of failing.
  if (!InitialDir.empty() && DirectoryExists(InitialDir)) return ExpandFileName(NativePath(InitialDir));
  std::string dir = ExtractFileDir(FileName);
  if (!dir.empty() && DirectoryExists(dir)) return ExpandFileName(NativePath(dir));
  return GetCurrentDir();
}

std::string TOpenDialog::CompleteName(const std::string& typed) const {
  std::string path = IsAbsolute(typed) ? typed : IncludeTrailingPathDelimiter(StartFolder()) + typed;
  path = ExpandFileName(NativePath(path));
  // Nothing is added when there is no default extension or the typed name already has one. For
  // example, "notes.txt" stays as typed, while "notes" can get an extension.
  if (DefaultExt.empty() || !ExtractFileExt(ExtractFileName(path)).empty()) return path;
  // An existing file opens as typed.
  if (!IsSaveDialog() && FileExists(path)) return path;
  // The selected type's own extension comes first, as the platform's does.
  std::vector<TFileFilter> filters = ParseFileFilter(Filter);
  std::string ext;
  // FilterIndex is one-based. An index out of range, or a filter like "*.*" whose extension has
  // wildcards, falls back to DefaultExt. For example, Filter "Bitmap|*.bmp|All|*.*" with
  // FilterIndex 1 turns "pic" into "pic.bmp".
  if (FilterIndex >= 1 && FilterIndex <= int(filters.size())) ext = ConcreteExtension(filters[FilterIndex - 1]);
  if (ext.empty()) ext = DefaultExt;
  return path + "." + ext;
}

bool TOpenDialog::Acceptable(const std::string& path) const {
  const std::string caption = DialogCaption();
  // Either must-exist option requires the folder to exist. This check comes first, so a missing
  // folder is reported rather than a missing file.
  if ((Options & (ofPathMustExist | ofFileMustExist)) && !DirectoryExists(ExtractFileDir(path))) {
    Dialogs().MessageBox(ExtractFileDir(path) + "\n路径不存在。\n请检查路径是否正确。", caption, MB_OK | MB_ICONWARNING);
    return false;
  }
  bool exists = FileExists(path);
  if (!exists && (Options & ofFileMustExist)) {
    Dialogs().MessageBox(ExtractFileName(path) + "\n找不到文件。\n请检查文件名是否正确。", caption,
                         MB_OK | MB_ICONWARNING);
    return false;
  }
  // Only the open dialog asks about creating a file, and its answer alone decides the result.
  if (!exists && !IsSaveDialog() && (Options & ofCreatePrompt))
    return Dialogs().MessageBox(ExtractFileName(path) + "\n文件不存在。\n要创建该文件吗？", caption,
                                MB_YESNO | MB_ICONQUESTION | MB_ESCAPEASNO) == IDYES;
  // Replacing a file is only done when the user says so; No is the default.
  if (exists && IsSaveDialog() && (Options & ofOverwritePrompt))
    return Dialogs().MessageBox(ExtractFileName(path) + " 已存在。\n要替换它吗？", caption,
                                MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_ESCAPEASNO) == IDYES;
  return true;
}

bool TOpenDialog::ChooseFiles(const std::vector<std::string>& names, int filterIndex) {
  // More than one name requires ofAllowMultiSelect; an empty list is never a choice.
  if (names.empty() || (names.size() > 1 && !(Options & ofAllowMultiSelect))) return false;
  const int keptIndex = FilterIndex;
  // The index is set before the names are completed, so CompleteName uses the chosen filter's
  // extension. It is restored if any name is refused.
  if (filterIndex > 0) FilterIndex = filterIndex;
  std::vector<std::string> paths;
  bool accepted = true;
  for (const std::string& name : names) {
    if (Trim(name).empty()) {
      accepted = false;
      break;
    }
    // Names are completed and checked in order. The first refusal stops the loop, so later names
    // raise no questions.
    paths.push_back(CompleteName(name));
    if (!Acceptable(paths.back())) {
      accepted = false;
      break;
    }
  }
  if (!accepted) {
    FilterIndex = keptIndex;
    return false;
  }
  // files_ and FileName change only after every name has passed.
  files_->Clear();
  for (const std::string& path : paths) files_->Add(path);
  FileName = paths.front();
  Options &= ~ofExtensionDifferent;
  // Compared without case. With DefaultExt "txt", "a.TXT" leaves the flag clear and "a.log" sets
  // it.
  if (!DefaultExt.empty() && !SameText(ExtractFileExt(FileName), "." + DefaultExt)) Options |= ofExtensionDifferent;
  return true;
}

// Page setup ----------------------------------------------------------------------------

namespace {

struct TPaper {
  int code, width, length;  // hundredths of a millimetre
};

// Sizes are in hundredths of a millimetre, short side first. Some sizes appear under several
// codes; lookups scan in table order, so the earliest code wins.
const TPaper kPapers[] = {
    {1, 21590, 27940},  {2, 21590, 27940},  {3, 27940, 43180},  {4, 27940, 43180},  {5, 21590, 35560},
    {6, 13970, 21590},  {7, 18415, 26670},  {8, 29700, 42000},  {9, 21000, 29700},  {10, 21000, 29700},
    {11, 14800, 21000}, {12, 25700, 36400}, {13, 18200, 25700}, {14, 21590, 33020}, {15, 21500, 27500},
    {16, 25400, 35560}, {17, 27940, 43180}, {18, 21590, 27940}, {19, 9843, 22543},  {20, 10478, 24130},
    {21, 11430, 26353}, {22, 12065, 27940}, {23, 12700, 29210}, {24, 43180, 55880}, {25, 55880, 86360},
    {26, 86360, 111760},
};

}  // namespace

bool PaperSizeOfCode(int code, int& width, int& length) {
  for (const TPaper& paper : kPapers)
    if (paper.code == code) {
      width = paper.width;
      length = paper.length;
      return true;
    }
  return false;
}

int PaperCodeOfSize(int width, int length) {
  // Put short side first so that a landscape size finds the same code.
  if (width > length) std::swap(width, length);
  for (const TPaper& paper : kPapers)
    if (std::abs(paper.width - width) <= 100 && std::abs(paper.length - length) <= 100) return paper.code;
  return DMPAPER_USER;
}

void TPageSetupDialog::SetPaper(int code) {
  PaperSize = code;
  // For a code outside the table nothing is filled, so DMPAPER_USER keeps the current width and
  // length.
  PaperSizeOfCode(code, PaperWidth, PaperLength);
}

namespace {

// Header of a device-names block: byte offsets from the block's start to each zero-terminated
// name, followed by wDefault.
struct DEVNAMES {
  uint16_t wDriverOffset;
  uint16_t wDeviceOffset;
  uint16_t wOutputOffset;
  uint16_t wDefault;
};

// Lengths of a request in its own unit.
int ToRequestUnit(int hundredthsMm, bool inches) {
  // Converts to thousandths of an inch. For example, 21000 becomes 21000*1000/2540 = 8267.7,
  // rounded to 8268; converting back gives 21000.72, rounded to 21001, so a round trip can drift
  // by one.
  return inches ? int(Round(hundredthsMm * 1000.0 / 2540.0)) : hundredthsMm;
}
int FromRequestUnit(int value, bool inches) { return inches ? int(Round(value * 2540.0 / 1000.0)) : value; }

// Fills (making it when 0) the device-mode block from the dialog's page.
bool StoreDevMode(HGLOBAL& handle, const TPageSetupDialog& page) {
  if (handle == 0) handle = GlobalAlloc(GHND, sizeof(DEVMODEA));
  // A caller's block smaller than DEVMODEA is refused rather than written past.
  if (handle == 0 || GlobalSize(handle) < sizeof(DEVMODEA)) return false;
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(handle));
  std::memset(mode->dmDeviceName, 0, sizeof mode->dmDeviceName);
  // The copy is cut to 31 bytes, so the field still ends with a zero after the memset.
  std::strncpy(mode->dmDeviceName, page.PrinterName.c_str(), sizeof mode->dmDeviceName - 1);
  mode->dmSize = sizeof(DEVMODEA);
  // Flags are ORed in, so flags already set in a caller's block stay set.
  mode->dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
  mode->dmOrientation = int16_t(page.Orientation);
  mode->dmPaperSize = int16_t(page.PaperSize);
  // Hundredths become the block's tenths, capped at the int16 maximum; for example, 29700 becomes
  // 2970.
  mode->dmPaperWidth = int16_t(std::min(page.PaperWidth / 10, 32767));
  mode->dmPaperLength = int16_t(std::min(page.PaperLength / 10, 32767));
  // A block with a copy count of 0 gets 1 copy; any other count is kept.
  if (mode->dmCopies == 0) mode->dmCopies = 1;
  GlobalUnlock(handle);
  return true;
}

// Takes paper and orientation from a caller's device-mode block.
void LoadDevMode(HGLOBAL handle, TPageSetupDialog& page) {
  if (handle == 0 || GlobalSize(handle) < sizeof(DEVMODEA)) return;
  const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(handle));
  int width = 0, length = 0;
  // A known code takes the table's sizes. Otherwise, when both block sizes are positive, they are
  // used in tenths and sorted so that width is the short side. In any other case the dialog's
  // paper is left as it was.
  if (PaperSizeOfCode(mode->dmPaperSize, width, length)) {
    page.SetPaper(mode->dmPaperSize);
  } else if (mode->dmPaperWidth > 0 && mode->dmPaperLength > 0) {
    page.PaperSize = DMPAPER_USER;
    page.PaperWidth = std::min(mode->dmPaperWidth, mode->dmPaperLength) * 10;
    page.PaperLength = std::max(mode->dmPaperWidth, mode->dmPaperLength) * 10;
  }
  // Any other orientation value leaves the dialog's orientation unchanged.
  if (mode->dmOrientation == DMORIENT_PORTRAIT || mode->dmOrientation == DMORIENT_LANDSCAPE)
    page.Orientation = mode->dmOrientation;
  GlobalUnlock(handle);
}

// The device a caller's device names, else its device mode, name; empty
// when neither does.
std::string NamedDevice(HGLOBAL names, HGLOBAL mode) {
  std::string device;
  const size_t size = names ? GlobalSize(names) : 0;
  // Only a block larger than the header can hold a name. The copy stops at the first zero or at
  // the block's end, so an offset past the end gives an empty name.
  if (size > sizeof(DEVNAMES)) {
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(names));
    DEVNAMES head;
    std::memcpy(&head, bytes, sizeof head);
    for (size_t i = head.wDeviceOffset; i < size && bytes[i] != 0; ++i) device += char(bytes[i]);
    GlobalUnlock(names);
  }
  // Falls back to the device mode's name, read within its 32-byte field without needing a
  // terminator.
  if (device.empty() && mode && GlobalSize(mode) >= sizeof(DEVMODEA)) {
    const auto* m = static_cast<const DEVMODEA*>(GlobalLock(mode));
    device.assign(m->dmDeviceName, strnlen(m->dmDeviceName, sizeof m->dmDeviceName));
    GlobalUnlock(mode);
  }
  return device;
}

}  // namespace

namespace {

// The name and paper of printer `name`, or of the default printer when
// none is named; the PDF output's (A4) when no printer is installed or the
// printer object prints only to a file. A named printer the print system
// does not know keeps its name, on A4.
void FillPrinterPage(TPageSetupDialog& page, const std::string& name = std::string()) {
  // Either the environment variable or the name "PDF" forces a null printer info, which leads to
  // the PDF-on-A4 branch below.
  const bool fileOnly = std::getenv("CW_PRINTER_PDF") || name == "PDF";
  QPrinterInfo printer = fileOnly        ? QPrinterInfo()
                         : name.empty() ? QPrinterInfo::defaultPrinter()
                                        : QPrinterInfo::printerInfo(QString::fromStdString(name));
  if (printer.isNull()) {
    page.PrinterName = name.empty() ? "PDF" : name;
    page.SetPaper(DMPAPER_A4);
    return;
  }
  page.PrinterName = printer.printerName().toStdString();
  QSizeF size = printer.defaultPageSize().size(QPageSize::Millimeter);
  // Millimetres become hundredths; for example, 210 x 297 mm gives 21000 x 29700, which is code 9.
  int width = int(Round(size.width() * 100)), length = int(Round(size.height() * 100));
  page.PaperSize = PaperCodeOfSize(width, length);
  page.PaperWidth = std::min(width, length);
  page.PaperLength = std::max(width, length);
}

}  // namespace

HGLOBAL DeviceNames(const std::string& device) {
  const size_t offset = sizeof(DEVNAMES);
  // Empty driver and output names around the device name.
  HGLOBAL handle = GlobalAlloc(GHND, offset + 1 + device.size() + 1 + 1);
  if (handle == 0) return 0;
  auto* names = static_cast<uint8_t*>(GlobalLock(handle));
  // With the 8-byte header and the name "ab", the offsets are: driver 8, device 9, output 9+2+1 =
  // 12.
  DEVNAMES head{uint16_t(offset), uint16_t(offset + 1), uint16_t(offset + 1 + device.size() + 1), 1};
  std::memcpy(names, &head, sizeof head);
  std::memcpy(names + offset + 1, device.data(), device.size());
  GlobalUnlock(handle);
  return handle;
}

bool PageSetupDlg(PAGESETUPDLG* request) {
  // A null request, or one whose size field differs from this struct, is refused before anything
  // is read.
  if (request == nullptr || request->lStructSize != sizeof(PAGESETUPDLG)) return false;
  TPageSetupDialog page(nullptr);
  if (request->Flags & PSD_RETURNDEFAULT) {
    FillPrinterPage(page);
    // Both handles must be 0 here; a non-zero one makes the call fail before anything is
    // allocated.
    if (request->hDevMode != 0 || request->hDevNames != 0) return false;
    HGLOBAL mode = 0;
    if (!StoreDevMode(mode, page)) return false;
    request->hDevMode = mode;
    request->hDevNames = DeviceNames(page.PrinterName);
    return true;
  }
  // Chosen once, and used both to read and to write the request's lengths.
  const bool inches = request->Flags & PSD_INTHOUSANDTHSOFINCHES;
  // The page is set up for the printer the caller names (its device
  // names, else its device mode), else for the default one.
  FillPrinterPage(page, NamedDevice(request->hDevNames, request->hDevMode));
  page.PrinterShown = request->PrinterShown;
  page.PrinterNote = request->PrinterNote;
  // The caller's device mode overrides the named printer's default paper and orientation.
  LoadDevMode(request->hDevMode, page);
  // A size of the user's given as the paper lies, finer than the device
  // mode's tenths.
  if (page.PaperSize == DMPAPER_USER && request->ptPaperSize.x > 0 && request->ptPaperSize.y > 0) {
    // ptPaperSize is given as the paper lies, so landscape swaps it back. For example, landscape
    // (29700, 21000) gives width 21000 and length 29700.
    const bool across = page.Orientation == DMORIENT_LANDSCAPE;
    page.PaperWidth = FromRequestUnit(across ? request->ptPaperSize.y : request->ptPaperSize.x, inches);
    page.PaperLength = FromRequestUnit(across ? request->ptPaperSize.x : request->ptPaperSize.y, inches);
  }
  if (request->Flags & PSD_MARGINS) {
    page.MarginLeft = FromRequestUnit(request->rtMargin.Left, inches);
    page.MarginTop = FromRequestUnit(request->rtMargin.Top, inches);
    page.MarginRight = FromRequestUnit(request->rtMargin.Right, inches);
    page.MarginBottom = FromRequestUnit(request->rtMargin.Bottom, inches);
  }
  // On cancel the request's handles and lengths are left untouched.
  if (!page.Execute()) return false;
  // Writes into the caller's block, or makes a new one when hDevMode was 0.
  if (!StoreDevMode(request->hDevMode, page)) return false;
  // A names block is made only when the caller supplied none.
  if (request->hDevNames == 0) request->hDevNames = DeviceNames(page.PrinterName);
  const bool landscape = page.Orientation == DMORIENT_LANDSCAPE;
  // Reported as the paper lies, so in landscape the long side becomes x.
  request->ptPaperSize = {ToRequestUnit(landscape ? page.PaperLength : page.PaperWidth, inches),
                          ToRequestUnit(landscape ? page.PaperWidth : page.PaperLength, inches)};
  request->rtMargin = {ToRequestUnit(page.MarginLeft, inches), ToRequestUnit(page.MarginTop, inches),
                       ToRequestUnit(page.MarginRight, inches), ToRequestUnit(page.MarginBottom, inches)};
  return true;
}

// Folder browser ------------------------------------------------------------------------

bool TFolderDialog::ChooseFolder(const std::string& folder) {
  // A relative folder is joined to Root, or to the current folder when Root is empty.
  std::string base = Root.empty() ? GetCurrentDir() : Root;
  std::string path = IsAbsolute(folder) ? folder : IncludeTrailingPathDelimiter(base) + folder;
  path = ExcludeTrailingPathDelimiter(ExpandFileName(NativePath(path)));
  // Removing the trailing delimiter from the root folder leaves an empty string, so "/" is put
  // back.
  if (path.empty()) path = "/";
  if (!DirectoryExists(path)) return false;
  if (!Root.empty()) {
    std::string root = IncludeTrailingPathDelimiter(ExpandFileName(NativePath(Root)));
    // A prefix test with both sides ending in a delimiter, so Root "/data" accepts "/data" and
    // "/data/x" but not "/database".
    if (IncludeTrailingPathDelimiter(path).compare(0, root.size(), root) != 0) return false;
  }
  Directory = path;
  return true;
}

bool SelectDirectory(const std::string& caption, const std::string& root, std::string& directory) {
  TFolderDialog dialog(nullptr);
  dialog.Caption = caption;
  dialog.Root = root;
  // Shown first; `directory` is replaced only on OK and keeps the caller's value on cancel.
  dialog.Directory = directory;
  if (!dialog.Execute()) return false;
  directory = dialog.Directory;
  return true;
}
