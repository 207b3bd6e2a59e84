// The recent-templates list a save fills: each file once, the newest first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "designer/filelist.h"
#include "support/testenv.h"

namespace {

using Recent = std::array<std::string, 5>;

// Each case starts from the five-slot list it gives and saves one file. The saved file must end
// first and appear only once; older entries, including a Windows spelling of the same file, drop
// out; the rest keep their order; when a sixth file comes in, the last entry falls off.
TEST(RecentTemplates, ASavedFileStandsOnceAndFirst) {
  cwtest::TempDir dir;
  const std::string data = dir.file("data") + "/";
  std::filesystem::create_directories(data + "Cards");
  const std::string card = data + "Cards/card.pmt";
  // The card file is written to disk inside the data folder's Cards subfolder, so the saved path
  // names a file that exists.
  std::ofstream(card) << "[Section1]";
  struct Case {
    const char* what;
    Recent before;
    std::string saved;
    Recent after;
  } cases[] = {
      {"the first save", {}, card, {card, "", "", "", ""}},
      {"saved again", {card, "b.pmt", "", "", ""}, card, {card, "b.pmt", "", "", ""}},
      {"an older one saved", {"a.pmt", "b.pmt", card, "d.pmt", ""}, card, {card, "a.pmt", "b.pmt", "d.pmt", ""}},
      // The stored spelling of a Windows template names the same file.
      {"the same file spelled otherwise", {"a.pmt", "CARDS\\Card.pmt", "", "", ""}, card, {card, "a.pmt", "", "", ""}},
      {"a list held twice before", {card, card, card, "", ""}, card, {card, "", "", "", ""}},
      {"a sixth file", {"a.pmt", "b.pmt", "c.pmt", "d.pmt", "e.pmt"}, card, {card, "a.pmt", "b.pmt", "c.pmt", "d.pmt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recent recent = c.before;
    RememberRecentTemplate(recent, c.saved, data);
    EXPECT_EQ(recent, c.after);
  }
}

}  // namespace
