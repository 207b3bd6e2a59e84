/*
 * Keeps the main window's five recent template paths and offers them for opening.
 * RememberRecentTemplate orders the list when a template is saved. FormShow lists every slot, and
 * Button1Click opens the chosen one only after the current design's changes are settled.
 */
#include "designer/filelist.h"

#include <vector>

#include "designer/main.h"
#include "designer/mainlibrary.h"
#include "designer/templatepaths.h"
#include "platform/controls/dialogs.h"
#include "platform/runtime/sysutils.h"

TFormFileList* FormFileList = nullptr;

// The new path goes first. Entries that are empty, equal to it, or mapping to the same file are
// dropped, and blanks fill the end. Saving C over {A,B,C,D,E} gives {C,A,B,D,E}, while saving a
// new F gives {F,A,B,C,D}.
void RememberRecentTemplate(std::array<std::string, 5>& recent, const std::string& path, const std::string& dataDir) {
  const std::string file = MapTemplatePath(path, dataDir);
  std::vector<std::string> kept{path};
  for (const std::string& old : recent)
    if (!old.empty() && old != path && MapTemplatePath(old, dataDir) != file) kept.push_back(old);
  for (size_t k = 0; k < recent.size(); ++k) recent[k] = k < kept.size() ? kept[k] : "";
}

TFormFileList::TFormFileList(TComponent* owner) : TForm(owner) {
  Name = "FormFileList";
  SetCaption("最近保存的模板");
  Position = poMainFormCenter;
  SetBorderStyle(bsDialog);  // only a close box
  SetClientWidth(560);
  SetClientHeight(230);
  RadioGroup1 = new TRadioGroup(this);
  RadioGroup1->Name = "RadioGroup1";
  RadioGroup1->SetParent(this);
  RadioGroup1->SetCaption("文件名");
  RadioGroup1->SetBounds(8, 8, 544, 172);
  Button1 = new TButton(this);
  Button1->Name = "Button1";
  Button1->SetParent(this);
  Button1->SetCaption("打开");
  Button1->SetBounds(384, 192, 80, 28);
  ButtonCancel = new TButton(this);
  ButtonCancel->Name = "ButtonCancel";
  ButtonCancel->SetParent(this);
  ButtonCancel->SetCaption("取消");
  ButtonCancel->SetBounds(472, 192, 80, 28);
  ButtonCancel->Cancel = true;
  ButtonCancel->OnClick = [this](TObject*) { Hide(); };
  OnShow = [this](TObject* s) { FormShow(s); };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
}

TFormFileList::~TFormFileList() {
  if (FormFileList == this) FormFileList = nullptr;
}

void TFormFileList::FormShow(TObject*) {
  TStrings* items = RadioGroup1->GetItems();
  items->Clear();
  TMainForm* main = MainWindow();
  if (main == nullptr) return;
  // Empty slots get a row too, so each row's index equals its slot index, which Button1Click
  // relies on.
  for (const std::string& path : main->RecentFiles) {
    const std::string folder = path.empty() ? "" : ExtractFilePath(path);
    items->Add("文件名:" + ExtractFileName(path) + "    目录:" + folder);
  }
}

void TFormFileList::Button1Click(TObject*) {
  Hide();
  const int index = RadioGroup1->GetItemIndex();
  TMainForm* main = MainWindow();
  if (main == nullptr || index < 0 || index >= int(main->RecentFiles.size())) return;
  const std::string path = main->RecentFiles[size_t(index)];
  // Relative recent paths are resolved from the data folder.
  SetCurrentDir(DataDir);
  if (path.empty() || !FileExists(MapTemplatePath(path, DataDir))) {
    // The card on the screen keeps its own path: a save never makes a
    // file where the entry pointed.
    main->OpenNoDialog = false;
    ShowMessage(path.empty() ? std::string("文件不存在!") : "文件不存在!\n" + MapTemplatePath(path, DataDir));
    return;
  }
  // A cancelled question, or a save that did not happen, leaves the current design open.
  if (!main->SettleDesignChanges()) return;
  OpenTemplateWithoutDialog(main, path);
}
