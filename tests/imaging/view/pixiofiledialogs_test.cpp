// The I/O component's entries to the open and save picture dialogs: what
// each dialog is given, the chosen name, and "" for a cancelled one.
#include <gtest/gtest.h>

#include <string>

#include "imaging/io/pixio.h"
#include "imaging/view/opendlg.h"
#include "platform/controls/dialogs.h"
#include "support/testenv.h"

namespace {

// Each pass runs one scripted answer through the open dialog, then the save dialog, with the same
// folder, name, flag, index 2 and filter, so one set of checks covers both.
TEST(PixIOFileDialogs, OpenAndSaveHandTheirSettingsAndReturnTheChoice) {
  cwtest::TempDir dir;
  TScriptedDialogs dialogs;
  TPixIO io(nullptr);
  // Both flags are set on the component so the dialog's own AutoAdjustDPI and FilteredAdjustDPI
  // can be checked as copied from it.
  io.AutoAdjustDPI = true;
  io.FilteredAdjustDPI = true;
  const std::string wanted = dir.file("card.png");
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "open");
    TOpenPixDialog* seen = nullptr;
    bool saveDialog = false;
    // The hook sees the dialog while it is shown; a non-picture dialog fails the check and is
    // answered false.
    dialogs.AnswerDialog([&](TCommonDialog* d) {
      seen = dynamic_cast<TOpenPixDialog*>(d);
      EXPECT_NE(seen, nullptr);
      if (!seen) return false;
      EXPECT_EQ(seen->GetOwner(), &io);
      EXPECT_EQ(seen->GetInitialDir(), dir.path().string());
      EXPECT_TRUE(seen->AlwaysAnimate);
      EXPECT_TRUE(seen->AutoAdjustDPI);
      EXPECT_TRUE(seen->FilteredAdjustDPI);
      EXPECT_EQ(seen->ExtraFilters, "Cards|*.crd");
      EXPECT_EQ(seen->GetFilterIndex(), 2);
      if (auto* s = dynamic_cast<TSavePixDialog*>(d)) {
        saveDialog = true;
        EXPECT_EQ(s->GetAttachedPixIO(), &io);
        EXPECT_EQ(s->PreviewBorderStyle, iepsCropShadow);
      }
      // The chosen name, not "first.png", is what the execute call must return.
      return seen->ChooseFiles({wanted});
    });
    const std::string got = save ? io.ExecuteSaveDialog(dir.path().string(), "first.png", true, 2, "Cards|*.crd")
                                  : io.ExecuteOpenDialog(dir.path().string(), "first.png", true, 2, "Cards|*.crd");
    ASSERT_NE(seen, nullptr);
    // saveDialog is set only by the TSavePixDialog cast, so this ties the dialog's type to the
    // call made.
    EXPECT_EQ(saveDialog, save);
    EXPECT_EQ(got, wanted);
    // Cancelled: no name.
    dialogs.AnswerDialog([](TCommonDialog*) { return false; });
    EXPECT_EQ(save ? io.ExecuteSaveDialog("", "", false, 1, "") : io.ExecuteOpenDialog("", "", false, 1, ""), "");
  }
  // The dialogs went with their run.
  EXPECT_EQ(io.ComponentCount(), 0);
}

}  // namespace
