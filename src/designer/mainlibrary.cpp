// The template library: a blank template, a library template by category
// and number, the custom templates the user saved under a number, and the
// new-template question. Every way ends in the template Open command with
// the path set and the dialog skipped; an opened library or custom
// template is untitled afterwards, so a save never writes into the library.
#include "designer/mainlibrary.h"

#include "designer/cardtemplate.h"
#include "designer/main.h"
#include "designer/unew.h"
#include "designer/filelist.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/questionescape.h"
#include "platform/runtime/sysutils.h"

namespace {

const char* const kUntitledTemplate = "Mode\\未命名.pmt";
const char* const kUntitledPicture = "Mode\\Untitle.JPG";
const char* const kLibraryFailure = "打开模板失败，可能是找不到指定的模板";

// Deletes what the path names; true when nothing is left there.
bool RemoveFile(const std::string& path) {
  if (!FileExists(path) && !DirectoryExists(path)) return true;
  return DeleteFile(path);
}

}  // namespace

// Opens `path` through the Open command without its dialog, the layout
// picture painted white first when `white` (once the template was read and
// checked). An open that fails leaves no armed flag behind for the next
// Open.
void OpenTemplateWithoutDialog(TMainForm* f, const std::string& path, bool white) {
  // A template that cannot be read leaves the card's own path: the next
  // save writes the card on the screen where it belongs.
  const std::string shownPath = f->TemplatePath;
  f->OpenNoDialog = true;
  f->OpenPaintsLayoutWhite = white;
  f->TemplatePath = path;
  try {
    f->NOpen->Click();
  } catch (...) {
    f->OpenNoDialog = f->OpenPaintsLayoutWhite = false;
    f->TemplatePath = shownPath;
    throw;
  }
}

std::string OpenFailureText(const std::exception& failure, const std::string& path, const char* general) {
  // A template that is there and was refused by the reader or the page
  // check is named with that cause (the message names the file too).
  // Any other failure over a file that is there names the file and the
  // cause, never a path that may be wrong.
  if (!FileExists(path)) return general;
  if (const auto* refused = dynamic_cast<const ECardTemplateError*>(&failure); refused && !refused->Message.empty())
    return refused->Message;
  const std::string cause = failure.what();
  return "无法打开模板\"" + path + "\"" + (cause.empty() ? std::string("。") : "：" + cause);
}

void TMainForm::NewBlankTemplate() {
  SetCurrentDir(DataDir);
  OpenTemplateWithoutDialog(this, kUntitledTemplate);
  // A blank card: the stock template's place and table, none of its items.
  RemoveEveryItem();
  FileNew->Click();
  // The blank card is where the user starts: nothing on it to keep yet.
  MarkDesignSaved();
}

std::string TMainForm::TemplateName() const {
  if (!LibraryName.empty() && TemplatePath == kUntitledTemplate) return LibraryName;
  return ChangeFileExt(ExtractFileName(TemplatePath), "");
}

void TMainForm::OpenLibraryTemplate(const std::string& category, int number, const std::string& name) {
  const std::string path = DataDir + "Mode/" + category + "/" + IntToStr(number) + ".pmt";
  try {
    SetCurrentDir(DataDir);
    OpenTemplateWithoutDialog(this, path, true);
    TemplatePath = kUntitledTemplate;
    LibraryName = name;
    BGFileName = kUntitledPicture;
    // The next 显示文字 shows the texts.
    TextsShown = false;
  } catch (const std::exception& failure) {
    ShowMessage(OpenFailureText(failure, path, kLibraryFailure));
  }
}

void TMainForm::NGongZHUO1Click(TObject* Sender) {
  auto* entry = dynamic_cast<TLibraryEntry*>(Sender);
  if (!entry || !SettleDesignChanges()) return;
  // Named as the menu shows it: 工作证 → 竖 is 工作证（竖）; an entry
  // that is only a number (收据 → 1) adds nothing to its category.
  const std::string caption = entry->GetCaption();
  const bool numbered = caption.find_first_not_of("0123456789") == std::string::npos;
  OpenLibraryTemplate(entry->Category, int(entry->Tag),
                      numbered ? entry->Category : entry->Category + "（" + caption + "）");
}

// A failure here reaches the application's handler.
void TMainForm::CustomTemplateClick(TObject* Sender) {
  auto* entry = dynamic_cast<TMenuItem*>(Sender);
  if (entry == nullptr || !SettleDesignChanges()) return;
  const std::string path = DataDir + kCustomTemplateFolder + IntToStr(entry->Tag) + ".pmt";
  SetCurrentDir(DataDir);
  OpenTemplateWithoutDialog(this, path, true);
  TemplatePath = kUntitledTemplate;
  LibraryName = "自定义模板" + IntToStr(entry->Tag);
  BGFileName = kUntitledPicture;
}

// A changed design asks first: Yes saves it and ends, No shows the wizard,
// whose choice then replaces the design without asking again; 取消 ends.
void TMainForm::NnewClick(TObject*) {
  NewAnswered = false;
  if (DesignModified()) {
    const int answer = Application->MessageBox("要保存修改结果吗？", "保存结果", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    if (answer == IDYES) {
      (NSave->GetEnabled() ? NSave : NSaveAs)->Click();
      return;
    }
    NewAnswered = true;
  }
  if (FormNew) FormNew->Show();
}

bool TMainForm::MayStartNewCard() {
  const bool answered = NewAnswered;
  NewAnswered = false;
  return answered || SettleDesignChanges();
}

void TMainForm::NFileListClick(TObject*) {
  if (FormFileList) FormFileList->Show();
}

// The template and its layout picture are written straight into the
// custom folder (a save through the template Save command would hand a
// path under Mode to the collect-save); the menu entry follows only a
// template that reached the disk.
void TMainForm::NAddMenuClick(TObject*) {
  if (CustomTemplateCount <= 0) {
    CustomTemplateCount = 0;
    const int after = MenuFunction->IndexOf(Exitcmd) + 1;
    if (after < MenuFunction->Count() && MenuFunction->Items(after)->IsLine()) {
      MenuFunction->Items(after)->SetVisible(true);
    } else {
      auto* line = new TMenuItem(this);
      line->SetCaption(cLineCaption);
      MenuFunction->Insert(after, line);
    }
  }
  if (CustomTemplateCount >= kMaxCustomTemplates) {
    ShowMessage("你已经创建了" + IntToStr(kMaxCustomTemplates) + "项菜单!");
    return;
  }
  SetCurrentDir(DataDir);
  const std::string name = IntToStr(CustomTemplateCount + 1);
  ForceDirectories(DataDir + kCustomTemplateFolder);
  // The unscaled picture with the drawing carried to it, as 底图 保存
  // writes it, not the copy fitted to the panel.
  const std::string picture = DataDir + kCustomTemplateFolder + name + ".JPG";
  if (!SaveLayoutPicture(picture)) return;
  // A designed seal goes beside the template, named as the picture is.
  SaveDesignedSeal(DataDir + kCustomTemplateFolder, "Mode\\自定义模板\\");
  TemplatePath = "Mode\\自定义模板\\" + name + ".pmt";
  BGFileName = TemplateBGPath = "Mode\\自定义模板\\" + name + ".JPG";
  LayoutSourceFile = TemplateBGPath;
  SaveCardTemplate(DataDir + kCustomTemplateFolder + name + ".pmt", GatherTemplate());
  MarkDesignSaved();

  auto* entry = new TMenuItem(this);
  entry->SetCaption(name);
  entry->Tag = CustomTemplateCount + 1;
  entry->OnClick = [this](TObject* s) { CustomTemplateClick(s); };
  MenuFunction->Add(entry);
  ++CustomTemplateCount;
}

// Only the last custom template goes, once the user said so (否 is the
// default and what Escape answers): its template and its layout picture. A
// seal saved beside it stays: a template saved anywhere else may name that
// file, and no search can find every such template. A file that stays on
// the disk keeps its entry, so the numbers on the disk and in the menu
// never part.
void TMainForm::ExitcmdClick(TObject*) {
  if (MenuFunction->Count() < 4 || CustomTemplateCount <= 0) {
    ShowMessage("没有自定义模板可以删除!");
    CustomTemplateCount = 0;
    return;
  }
  SetCurrentDir(DataDir);
  const int n = CustomTemplateCount;
  const std::string base = DataDir + kCustomTemplateFolder + IntToStr(n);
  const std::string files = IntToStr(n) + ".pmt、" + IntToStr(n) + ".JPG";
  if (Application->MessageBox("要删除自定义模板" + IntToStr(n) + "吗？\n它的文件" + files + "将被删除。", "删除自定义模板",
                              MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_ESCAPEASNO) != IDYES)
    return;
  if (!RemoveFile(base + ".pmt") || !RemoveFile(base + ".JPG")) return;
  const int at = n + 2;
  if (at < MenuFunction->Count()) {
    TMenuItem* entry = MenuFunction->Items(at);
    MenuFunction->Delete(at);
    entry->Free();
  }
  --CustomTemplateCount;
  ShowMessage("你已经删除了模板!");
}

void TMainForm::WireTemplateLibrary() {
  Nnew->OnClick = [this](TObject* s) { NnewClick(s); };
  Bnew->OnClick = [this](TObject*) { Nnew->Click(); };
  NFileList->OnClick = [this](TObject* s) { NFileListClick(s); };
  NAddMenu->OnClick = [this](TObject* s) { NAddMenuClick(s); };
  Exitcmd->OnClick = [this](TObject* s) { ExitcmdClick(s); };
}
