// Qt's own texts (the stock file, colour, font and print dialogs, standard
// buttons, context menus of edit boxes) in the program's language.
#pragma once

#include <string>

// The program's language: its own texts are Chinese.
constexpr const char* kProgramLanguage = "zh_CN";

// Loads Qt's translation of `language` ("zh_CN") from Qt's translations
// folder into the running application in place of one loaded before; the
// language also becomes Qt's default locale (dates and sizes in the file
// dialog). False when no translation of it is installed.
bool UseQtTranslation(const std::string& language = kProgramLanguage);
// Back to Qt's built-in English texts and the system's locale.
void DropQtTranslation();
