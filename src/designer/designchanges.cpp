// Whether the design changed since it was opened or saved, and the
// question that guards a change of design (open, new, exit) when it did.
// The design counts as changed when what a save would write differs from
// what the last open or save left, or when the layout picture was replaced
// or drawn on since: every way of changing the card is caught, whichever
// command or mouse path made it.
#include <filesystem>

#include "designer/cardtemplate.h"
#include "designer/main.h"
#include "platform/controls/dialogs.h"
#include "platform/runtime/sysutils.h"

namespace {

// The same design; a table binding counts only once one was recorded (a
// window starts before the batch window binds its table).
bool SameDesign(CardTemplate now, const CardTemplate& saved) {
  if (saved.tableFolder.empty() && saved.tableFile.empty()) {
    now.tableFolder.clear();
    now.tableFile.clear();
  }
  return now == saved;
}

}  // namespace

bool TMainForm::DesignModified() {
  if (!SavedDesign || SealUnsaved) return true;
  if (LayoutGeneration != SavedLayoutGeneration || LayoutDrawnOn()) return true;
  return !SameDesign(GatherTemplate(), *SavedDesign);
}

void TMainForm::MarkDesignSaved(bool layoutRecorded) {
  SavedDesign = std::make_shared<const CardTemplate>(GatherTemplate());
  if (layoutRecorded) SavedLayoutGeneration = LayoutGeneration;
}

bool TMainForm::LayoutRecorded() {
  if (LayoutSourceFile.empty() || LayoutDrawnOn()) return false;
  if (LayoutSourceFile == TemplateBGPath) return true;
  // The same file may be named two ways ("Mode\Untitle.JPG" and its full path).
  std::error_code error;
  return std::filesystem::equivalent(NativePath(LayoutSourceFile), NativePath(TemplateBGPath), error);
}

bool TMainForm::LayoutStandsIn() {
  return LayoutStandInGeneration >= 0 && LayoutGeneration == LayoutStandInGeneration &&
         LayoutStandInFor == TemplateBGPath && !LayoutDrawnOn();
}

bool TMainForm::SettleDesignChanges() {
  if (!DesignModified()) return true;
  const int answer = Application->MessageBox("要保存修改结果吗？", "保存结果", MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return false;
  if (answer == IDNO) return true;
  (NSave->GetEnabled() ? NSave : NSaveAs)->Click();
  // A save that did not happen (its dialog cancelled, the collect-save's
  // folder refused) keeps the design: the work goes on only once it is kept.
  return !DesignModified();
}
