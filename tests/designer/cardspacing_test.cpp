// The card spacing (the card band below the layout picture) through sizes
// of the card made by dragging its band: the spacing stays what it was or
// what the user typed, never below 0; 版面设置 shows it and, confirmed with
// nothing changed, changes nothing and refuses nothing it showed; the saved
// template keeps it when another process reads it.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <functional>

#include "anotherprocess.h"
#include "cardprogram.h"
#include "menuchoice.h"
#include "designer/cardtemplate.h"
#include "designer/dirunit.h"
#include "designer/filelist.h"
#include "designer/screenmm.h"
#include "designer/unew.h"
#include "imaging/view/qrpix.h"
#include "panelband.h"
#include "records/dbpicsu.h"
#include "records/wh.h"
#include "support/control_input.h"

using cardtest::CardProgram;
using cardtest::DragBand;
namespace fs = std::filesystem;

namespace {

class CardSpacing : public ::testing::Test {
 protected:
  void SetUp() override {
    f = program.MakeMainForm();
    FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
    FormWH = program.MakeKeptForm<TFormWH>();
    FormDir = program.MakeKeptForm<TFormDir>();
    FormNew = program.MakeKeptForm<TFormNew>();
    FormFileList = program.MakeKeptForm<TFormFileList>();
    f->OnActivate = nullptr;
    f->Show();  // reads the start-up template: the stock card
    fs::create_directories(program.Home().File("mine"));
    program.dialogs.Records.clear();
  }
  void TearDown() override {
    Screen->SetCursor(crDefault);
    FormWH = nullptr;
  }

  int Spacing() const { return f->DetailBand1->GetHeight() - f->QRDrawor->GetHeight(); }
  std::string SpacingShown(int pixels) const { return PixelsAsMm(pixels, ScreenPixelsPerMm()); }

  void OpenLayoutSettings() {
    cardtest::ChooseMenuEntry(f, f->NSetWH->GetParent()->GetCaption(), f->NSetWH->GetCaption(), true);
    ASSERT_TRUE(FormWH->GetVisible());
  }
  void ConfirmLayoutSettings() {
    QTest::mouseClick(FormWH->Button1->Widget(), Qt::LeftButton);
    cwtest::Settle();
  }
  // The template as another process reads it after 另存为 to `name`.
  CardTemplate SavedAndReadBack(const std::string& name) {
    const std::string file = program.Home().File("mine/" + name);
    program.dialogs.AnswerDialog([file](TCommonDialog* dialog) {
      static_cast<TOpenDialog*>(dialog)->FileName = file;
      return true;
    });
    f->NSaveAs->Click();
    cwtest::Settle();
    EXPECT_EQ(program.dialogs.Pending(), 0u);
    return cardtest::ReadTemplateInAnotherProcess(file);
  }

  CardProgram program;
  TMainForm* f = nullptr;
};

// Each size of the card by its band keeps the spacing; 版面设置 then shows
// it, and its 确定 with nothing typed leaves the card and the save as they
// were, with no message.
TEST_F(CardSpacing, TheBandsSizeOfTheCardKeepsTheSpacingAndTheSettingsTakeItUnchanged) {
  struct Case {
    const char* name;
    std::function<TPoint(int w, int h)> at;  // where the band is pressed
    TPoint by;
    const char* typedSpacing;  // typed in 版面设置 before the drag, or none
  } cases[] = {
      {"the lower right corner, larger", [](int w, int h) { return TPoint{w - 3, h - 3}; }, {40, 30}, nullptr},
      {"the lower right corner, smaller", [](int w, int h) { return TPoint{w - 3, h - 3}; }, {-30, -20}, nullptr},
      {"the bottom edge, taller", [](int w, int h) { return TPoint{w / 2, h - 2}; }, {0, 25}, nullptr},
      {"the upper left corner, larger", [](int, int) { return TPoint{2, 2}; }, {-20, -15}, nullptr},
      {"a spacing typed before, then the corner", [](int w, int h) { return TPoint{w - 3, h - 3}; }, {35, 28}, "3"},
  };
  int saves = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.typedSpacing) {
      OpenLayoutSettings();
      cwtest::TypeOver(FormWH->Edit2, c.typedSpacing);
      ConfirmLayoutSettings();
      ASSERT_FALSE(FormWH->GetVisible());
      ASSERT_EQ(Spacing(), MmAsPixels(std::stod(c.typedSpacing), ScreenPixelsPerMm()));
    }
    const int spacing = Spacing(), height = f->QRDrawor->GetHeight();
    ASSERT_GE(spacing, 0);
    DragBand(f, c.at(f->Panel2->GetWidth(), f->Panel2->GetHeight()), c.by);
    cwtest::Settle();
    ASSERT_NE(f->QRDrawor->GetHeight(), height) << "the drag sized the card";
    EXPECT_EQ(f->QRDrawor->GetHeight(), f->Drawor->GetHeight());
    EXPECT_EQ(Spacing(), spacing);

    OpenLayoutSettings();
    EXPECT_EQ(FormWH->Edit2->GetText(), SpacingShown(spacing));
    const CardTemplate shown = f->GatherTemplate();
    const size_t undoSteps = f->DesignUndo.Steps();
    ConfirmLayoutSettings();
    EXPECT_FALSE(FormWH->GetVisible()) << "the window took what it showed";
    EXPECT_TRUE(program.dialogs.Records.empty()) << program.dialogs.Records.front().Text;
    EXPECT_TRUE(f->GatherTemplate() == shown);
    EXPECT_EQ(f->DesignUndo.Steps(), undoSteps) << "a confirmation that changed nothing is no step";

    const CardTemplate read = SavedAndReadBack("card" + std::to_string(++saves) + ".pmt");
    EXPECT_EQ(read.pageData[1], f->Drawor->GetHeight());
    EXPECT_EQ(read.pageData[2] - read.pageData[1], spacing);
    program.dialogs.Records.clear();
  }
}

// A card whose band is shorter than its picture (an older template may
// hold one): 确定 takes the shown spacing unchanged, while the same value
// typed is refused with the box's range.
TEST_F(CardSpacing, TheSettingsRefuseANegativeSpacingOnlyWhenTyped) {
  f->SetCardBandHeight(f->QRDrawor->GetHeight() - 4);
  const CardTemplate before = f->GatherTemplate();
  OpenLayoutSettings();
  const std::string shown = FormWH->Edit2->GetText();
  ASSERT_EQ(shown, SpacingShown(-4));
  ConfirmLayoutSettings();
  EXPECT_FALSE(FormWH->GetVisible());
  EXPECT_TRUE(program.dialogs.Records.empty());
  EXPECT_TRUE(f->GatherTemplate() == before);

  OpenLayoutSettings();
  cwtest::TypeOver(FormWH->Edit2, "-0.5");
  ConfirmLayoutSettings();
  EXPECT_TRUE(FormWH->GetVisible()) << "refused";
  ASSERT_EQ(program.dialogs.Records.size(), 1u);
  EXPECT_EQ(program.dialogs.Records[0].Text, "尺寸应在0到10000毫米之间！");
  EXPECT_TRUE(f->GatherTemplate() == before);
  FormWH->Hide();
}

}  // namespace
