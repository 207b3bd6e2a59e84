// Whether a seal file is still shown by a template: a custom template's
// delete takes its seal only when no template the program can find shows
// that file, and keeps it whenever that cannot be told.
#pragma once

#include <string>
#include <vector>

// The places the program finds templates in.
struct TemplatePlaces {
  std::string library;               // searched with every folder inside it
  std::vector<std::string> folders;  // searched without their folders
  std::vector<std::string> files;    // single templates (the recent list)
};

// True when a template file (*.pmt) of `places` other than `leaving`
// shows the file `seal` (as the template's open finds its seal), or when a
// template or a folder there cannot be read: it might.
bool SealShownElsewhere(const std::string& seal, const TemplatePlaces& places, const std::string& leaving,
                        const std::string& base);
