// Page 1 of the stock card and of every card of the template library,
// printed to PDF, against the renders kept in tests/data/printed-cards: a
// stored value read otherwise, a frame or an item moved by a millimetre
// shows there, while the antialiasing of words and edges may change.
//
// After a deliberate change to what these cards print, renew the renders
// and look at each before committing them:
//   CW_RENEW_PRINTED_CARDS=1 build/tests/test_designer --gtest_filter='PrintedCards.*'
// A failing comparison leaves the page and its differences (red) in
// printed-cards-diff/ beside the test program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>

#include "cardprogram.h"
#include "printedpage.h"
#include "designer/mainlibrary.h"
#include "support/pagecompare.h"

using cardtest::CardProgram;
namespace fs = std::filesystem;

namespace {

// A millimetre is 2.4 pixels: more than the one pixel a comparison allows.
constexpr int kDpi = 60;
// Differing pixels a page may have: a few where antialiasing falls
// otherwise, far fewer than the edges of one item or frame moved.
constexpr int kAllowedPixels = 30;

class PrintedCards : public ::testing::Test {
 protected:
  void SetUp() override { f = cardtest::StartOnStockCard(program); }

  // The page printed now against the render kept as `name`, or kept anew.
  void Check(const std::string& name) {
    SCOPED_TRACE(name);
    const QImage page = cardtest::PrintedFirstPage(program, f, kDpi);
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(program.dialogs.Pending(), 0u);
    const fs::path kept = cwtest::DataPath("printed-cards/" + name + ".png");
    const QString keptName = QString::fromStdString(kept.string());
    if (std::getenv("CW_RENEW_PRINTED_CARDS")) {
      fs::create_directories(kept.parent_path());
      ASSERT_TRUE(page.convertToFormat(QImage::Format_RGB888).save(keptName));
      return;
    }
    const QImage reference(keptName);
    ASSERT_FALSE(reference.isNull()) << "no render kept as " << kept;
    const cwtest::PageDifference difference = cwtest::ComparePages(reference, page);
    if (difference.pixels <= kAllowedPixels) return;
    const fs::path out = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "printed-cards-diff";
    fs::create_directories(out);
    page.save(QString::fromStdString((out / (name + ".png")).string()));
    difference.marked.save(QString::fromStdString((out / (name + "-differences.png")).string()));
    ADD_FAILURE() << difference.pixels << " pixels differ from " << kept << "; see " << out;
  }

  CardProgram program;
  TMainForm* f = nullptr;
};

TEST_F(PrintedCards, FirstPagesMatchTheirKeptRenders) {
  Check("未命名");
  int library = 0;
  for (int i = 0; i < f->ComponentCount(); ++i) {
    auto* entry = dynamic_cast<TLibraryEntry*>(f->Components(i));
    if (!entry) continue;
    const std::string name = entry->Category + "-" + std::to_string(entry->Tag);
    if (!fs::exists(program.Data("Mode/" + entry->Category + "/" + std::to_string(entry->Tag) + ".pmt"))) continue;
    f->MarkDesignSaved();  // nothing to ask about the card on the screen
    entry->Click();
    ASSERT_EQ(program.dialogs.Pending(), 0u) << name;
    ++library;
    Check(name);
  }
  EXPECT_EQ(library, 12);  // the cards of the library's seven categories
}

}  // namespace
