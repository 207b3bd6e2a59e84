// The main window of a bench, shown as the program shows it at start-up:
// its settings kept in the bench's own folder, the bundled template open.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "benchapp.h"
#include "designer/main.h"
#include "platform/runtime/sysutils.h"
#include "records/dbpicsu.h"

// Starts the main window and the card batch window over the program's data
// folder `data`, with the desktop's settings under `base`.
inline TMainForm* ShowMainWindow(const std::filesystem::path& base, const std::filesystem::path& data) {
  setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (base / "share").c_str(), 1);
  SetCurrentDir(data.string());
  TMainForm* main = MakeForm<TMainForm>(Application);
  MainForm = main;
  FormPicEdit = MakeForm<TFormPicEdit>(Application);
  main->OnShow = nullptr;
  main->OnActivate = nullptr;
  main->Show();
  main->NOpen->Click();  // the bundled template, without a dialog
  return main;
}
