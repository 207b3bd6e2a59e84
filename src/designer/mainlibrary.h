// The template library's menu: its categories and their numbered entries.
#pragma once

#include <exception>
#include <string>

#include "platform/controls/menus.h"

// A library entry: it keeps the category of its template itself, so what
// its parent menu shows (an accelerator, a translation) never changes the
// file it opens. Its number is its Tag.
class TLibraryEntry : public TMenuItem {
 public:
  using TMenuItem::TMenuItem;
  std::string Category;
};

// The folder of the custom templates under the working folder.
inline const char* const kCustomTemplateFolder = "Mode/自定义模板/";

class TMainForm;
// Sets the window's template path and its open-without-dialog flag and runs
// the template Open command, which paints the layout picture white first
// when `white` (once the template was read and checked); when the open
// raises, the flags are cleared before the exception goes on.
void OpenTemplateWithoutDialog(TMainForm* form, const std::string& path, bool white = false);
// What a failed open of the template at `path` tells the user: the cause
// the template's reader or page check named, the file and any other cause
// for a file that is there, or `general` for a file not there.
std::string OpenFailureText(const std::exception& failure, const std::string& path, const char* general);
