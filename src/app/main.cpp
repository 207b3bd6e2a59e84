// Entry point of Cardwright: the splash window, the forms in their fixed
// order, then the application's message loop.
#include <QApplication>

#include "designer/cardforms.h"
#include "designer/main.h"
#include "designer/preface.h"
#include "imaging/view/pixview.h"
#include "platform/controls/forms.h"
#include "platform/dialogs/qttranslation.h"
#include "platform/runtime/heapsettings.h"
#include "platform/runtime/privatetemp.h"

namespace {

int WinMain(const std::vector<std::string>& arguments) {
  try {
    StarForm = new TStarForm(Application);
    StarForm->Show();
    StarForm->Update();
    Application->Initialize();
    ProgramArguments = arguments;
    CreateCardForms(Application);
    StarForm->Close();
    Application->Run();
  } catch (...) {
    // Anything thrown, exception object or not, is shown by the application.
    Application->HandleException(Application);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  KeepFreedHeap();
  // Killed by SIGTERM, SIGINT or SIGHUP, the program leaves no work files.
  RemovePrivateTempOnSignals();
  QApplication qt(argc, argv);
  // Qt's stock dialogs speak the program's language.
  UseQtTranslation();
  ReadScreenMetrics();
  // A print killed in an earlier run left its work files behind.
  RemoveLeftTempFolders();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return WinMain(arguments);
}
