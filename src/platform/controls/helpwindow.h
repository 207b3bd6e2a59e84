// A window of the program that shows an HTML help file, for a desktop that
// cannot open it in a browser. Links inside the pages are followed in the
// window; links to other places are handed to the desktop.
#pragma once

#include <string>

// Shows `file` (an HTML file) in the program's help window, made on first
// use and raised when shown again. False when the file cannot be read or
// no window can be shown (no graphical application).
bool ShowHelpWindow(const std::string& file);
