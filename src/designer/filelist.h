// The recent-templates window: the five templates saved last.
// Created once at start-up, owned by the application, shown and hidden.
#pragma once

#include <array>
#include <string>

#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"

class TFormFileList : public TForm {
 public:
  explicit TFormFileList(TComponent* owner);
  ~TFormFileList() override;

  TRadioGroup* RadioGroup1;  // "文件名": one entry per recent slot
  TButton* Button1;          // "打开"
  TButton* ButtonCancel;     // "取消": hides with nothing opened (Escape too)
  // Lists the main window's recent templates, slot 0 to 4.
  void FormShow(TObject* Sender);
  // Opens the chosen slot's template (none chosen: nothing) and hides.
  void Button1Click(TObject* Sender);
};

extern TFormFileList* FormFileList;

// Puts a template just saved first in the recent list: each file stands
// there once, the newest first, and the oldest beyond five drops out. Paths
// naming the same file (relative ones from `dataDir`, any letter case the
// template paths allow) count as one.
void RememberRecentTemplate(std::array<std::string, 5>& recent, const std::string& path, const std::string& dataDir);
