// Points the user's configuration and data folders at a fresh temporary
// folder for one test, so that registry and desktop files start empty;
// with the registry rows start-up writes for the template file type.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/testenv.h"

// The whole contents of a file ("" when it cannot be read).
inline std::string ReadFile(const std::string& name) {
  return cwtest::FileContents(name);
}

class DesktopHome {
 public:
  DesktopHome() : config_(Get("XDG_CONFIG_HOME")), data_(Get("XDG_DATA_HOME")) {
    setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
    setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
  }
  ~DesktopHome() {
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
  }
  std::string Config(const std::string& name) const { return dir_.file("config/" + name); }
  std::string Data(const std::string& name) const { return dir_.file("data/" + name); }
  std::string File(const std::string& name) const { return dir_.file(name); }

 private:
  static std::string Get(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
  }
  cwtest::TempDir dir_;
  std::string config_, data_;
};

// The registry rows (key, default value) that start-up writes for the
// template file type of a program in `appDir`.
using TemplateTypeRows = std::vector<std::pair<std::string, std::string>>;
inline TemplateTypeRows TemplateTypeKeys(const std::string& appDir,
                                         const std::string& description = "Cardwright Data File") {
  return {
      {"\\.pmt", "CardwrightFile"},
      {"\\CardwrightFile", description},
      {"\\CardwrightFile\\DefaultIcon", appDir + "Cardwright.EXE,0"},
      {"\\CardwrightFile\\Shell", "Open"},
      {"\\CardwrightFile\\Shell\\Open", "Open with Cardwright"},
      {"\\CardwrightFile\\Shell\\Open\\Command", appDir + "Cardwright.EXE %1"},
  };
}
