// The help command: the help pages of the working folder, shown by the
// desktop's browser, or in a window of the program when the desktop has
// no program to open them.
#include "designer/main.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/helpwindow.h"
#include "platform/runtime/shellapi.h"

void TMainForm::BHelpClick(TObject*) {
  ShowMessage("最新的帮助请到Cardwright的主页下载。");
  const std::string help = DataDir + kHelpFile;
  const intptr_t opened = ShellExecute(GetHandle(), "", help, "", "", SW_SHOWNORMAL);
  if (opened > 32) return;
  if (opened == SE_ERR_NOASSOC && ShowHelpWindow(help)) return;
  ShowMessage(std::string("无法打开帮助文件") + help + "！");
}

void TMainForm::Nhelp1Click(TObject*) { BHelp->Click(); }
