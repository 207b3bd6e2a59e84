// The seal's size, which the template does not keep: a seal resized on the
// card is written at its shown size when the card is saved and comes back
// so; one not resized keeps its file; a new seal from the seal designer
// comes onto the card at a size the card holds.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <iterator>

#include "anotherprocess.h"
#include "cardprogram.h"
#include "designer/templatepaths.h"
#include "imaging/view/qrpix.h"
#include "platform/controls/qt_input.h"
#include "support/control_input.h"
#include "support/testenv.h"

using cardtest::CardProgram;
using cwtest::TypeOver;

namespace {

namespace fs = std::filesystem;

TEST(SealPlace, ANewSealFitsTheCard) {
  const TRect card = Bounds(5, 5, 325, 204);  // 86 x 54 mm
  struct Case {
    TRect seal, placed;
  } cases[] = {
      {Bounds(5, 5, 160, 160), Bounds(5, 5, 102, 102)},      // half the card's height
      {Bounds(40, 30, 80, 80), Bounds(40, 30, 80, 80)},      // small enough: as it is
      {Bounds(300, 180, 80, 80), Bounds(250, 129, 80, 80)},  // pushed back onto the card
      {Bounds(0, 0, 204, 102), Bounds(5, 5, 102, 51)},       // proportions kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seal.Left << "," << c.seal.Top << " " << c.seal.Width());
    EXPECT_EQ(SealPlaceOnCard(c.seal, card), c.placed);
  }
}

class SealSize : public ::testing::Test {
 protected:
  void SetUp() override {
    f = program.MakeMainForm();
    f->OnShow = nullptr;
    f->OnActivate = nullptr;
    f->Show();
    QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);  // the start-up read of the stock card
    // The stock card saved as the user's own, beside its own copy of the seal.
    fs::create_directories(fs::path(mine).parent_path());
    program.dialogs.AnswerDialog([this](TCommonDialog* dialog) {
      static_cast<TOpenDialog*>(dialog)->FileName = mine;
      return true;
    });
    f->NSaveAs->Click();
    program.dialogs.Records.clear();
  }
  void Reopen() {
    f->OpenNoDialog = true;
    f->TemplatePath = mine;
    f->NOpen->Click();
  }
  std::string SealFile() { return MapTemplatePath(LoadCardTemplate(mine).sealPath, program.Data("")); }

  CardProgram program;
  TMainForm* f = nullptr;
  const std::string mine = program.Home().File("mine/card.pmt");
};

// W 90 and H 90 typed for the framed seal, Ctrl+S: the seal's picture is
// written beside the template at 90 x 90 under a name of its own (the
// stock seal stays as it was) and the card opened again shows and prints
// it at 90 x 90. A save of the unresized seal writes no seal file.
TEST_F(SealSize, AResizedSealIsSavedAtItsShownSize) {
  const std::string stockSeal = SealFile();
  const std::string stockBytes = cwtest::FileContents(stockSeal);
  TImage* seal = f->ImageZhang;
  ASSERT_NE(seal->GetWidth(), 90);
  WidgetClick(seal, {seal->GetWidth() / 2, seal->GetHeight() / 2});
  ASSERT_TRUE(f->Shape1->GetVisible());
  TypeOver(f->EditW, "90");
  TypeOver(f->EditH, "90");
  QTest::keyClick(f->EditH->Widget(), Qt::Key_Return);
  ASSERT_EQ(seal->GetWidth(), 90);
  ASSERT_EQ(seal->GetHeight(), 90);
  EXPECT_TRUE(f->DesignModified());  // the template itself would not tell

  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
  const CardTemplate saved = cardtest::ReadTemplateInAnotherProcess(mine);
  const std::string written = MapTemplatePath(saved.sealPath, program.Data(""));
  EXPECT_EQ(fs::path(written).parent_path(), fs::path(mine).parent_path());
  EXPECT_NE(fs::path(written), fs::path(stockSeal));
  EXPECT_EQ(QImage(QString::fromStdString(written)).size(), QSize(90, 90));
  EXPECT_TRUE(cwtest::FileContents(stockSeal) == stockBytes);
  EXPECT_FALSE(f->DesignModified());

  Reopen();
  EXPECT_EQ(seal->GetWidth(), 90);
  EXPECT_EQ(seal->GetHeight(), 90);
  EXPECT_EQ(f->QRImageZhang->GetWidth(), 90);
  EXPECT_EQ(f->QRImageZhang->Picture->GetWidth(), 90);
  EXPECT_FALSE(f->DesignModified());

  // Saved again unresized, the seal's file is left alone.
  const auto before = fs::last_write_time(written);
  const size_t files = size_t(std::distance(fs::directory_iterator(fs::path(mine).parent_path()), {}));
  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(SealFile(), written);
  EXPECT_EQ(fs::last_write_time(written), before);
  EXPECT_EQ(size_t(std::distance(fs::directory_iterator(fs::path(mine).parent_path()), {})), files);
  EXPECT_TRUE(program.dialogs.Records.empty() ||
              std::none_of(program.dialogs.Records.begin(), program.dialogs.Records.end(),
                           [](const TDialogRecord& r) { return r.Kind == TDialogRecord::Message; }));
}

}  // namespace
