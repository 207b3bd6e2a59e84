/*
 * Tests the registry kept as a text store file. TRegistry objects pick a root, open keys by paths
 * written with backslashes and read and write string values. Each write goes to the store file, so
 * a second object reads back what the first wrote. The tests cover letter case, relative and
 * absolute paths, escaping, failed writes that leave the old file whole, and damaged store lines.
 * Each test builds a DesktopHome first, and RegistryFileName() is expected to lie inside that
 * home's configuration folder.
 */
#include "platform/runtime/registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "desktop_home.h"
#include "platform/runtime/shellapi.h"
#include "platform/runtime/sysutils.h"

namespace {

// Keeps the desktop untouched while file types are registered.
class QuietDesktop {
 public:
  // Writing the template rows under HKEY_CLASSES_ROOT sends requests to the desktop. This handler
  // accepts every request and does nothing with it.
  QuietDesktop() {
    SetDesktopHandler([](const TDesktopRequest&) { return true; });
  }
  // An empty handler is put back so that later tests do not reach this one.
  ~QuietDesktop() { SetDesktopHandler({}); }
};

}  // namespace

// The template file type as start-up registers it, read back by another
// object, from the file in the user's configuration folder.
TEST(Registry, ValuesRoundTripThroughTheStoreFile) {
  DesktopHome home;
  QuietDesktop desktop;
  const std::string appDir = "/opt/Card wright/";
  // Gives (key, value) pairs. The open command row is appDir plus "Cardwright.EXE %1", as the
  // check further down expects.
  const TemplateTypeRows rows = TemplateTypeKeys(appDir);
  {
    // The writer lives only in this block, so the reader below shares nothing with it except the
    // store file.
    TRegistry registry;
    registry.SetRootKey(HKEY_CLASSES_ROOT);
    for (const auto& [key, value] : rows) {
      ASSERT_TRUE(registry.OpenKey(key, true)) << key;
      // An empty value name is the key's default value, which the store file writes as @=.
      registry.WriteString("", value);
    }
  }
  EXPECT_EQ(RegistryFileName(), home.Config("Cardwright/registry"));
  // In the store file a section line names the root and the key path, and the default value
  // follows on its own line.
  EXPECT_NE(ReadFile(RegistryFileName()).find("[HKEY_CLASSES_ROOT\\.pmt]\n@=\"CardwrightFile\"\n"), std::string::npos);

  TRegistry reader;
  reader.SetRootKey(HKEY_CLASSES_ROOT);
  for (const auto& [key, value] : rows) {
    ASSERT_TRUE(reader.OpenKeyReadOnly(key)) << key;
    EXPECT_EQ(reader.ReadString(""), value) << key;
  }
  // Letter case of keys and value names does not matter.
  ASSERT_TRUE(reader.OpenKey("\\cardwrightfile\\SHELL\\open\\command", false));
  // The lower-cased and upper-cased path still finds the key that was written with mixed case.
  EXPECT_EQ(reader.ReadString(""), appDir + "Cardwright.EXE %1");

  // Other roots hold their own keys.
  reader.SetRootKey(HKEY_LOCAL_MACHINE);
  // The key was written only under HKEY_CLASSES_ROOT, so the same path under HKEY_LOCAL_MACHINE is
  // not found.
  EXPECT_FALSE(reader.KeyExists("\\.pmt"));
}

// The texts include an empty text, quotes, backslashes, a line break, Chinese and a text shaped
// like a default-value line. Each must read back exactly, so escaping has to keep one value on one
// store line.
TEST(Registry, TextsKeepQuotesBackslashesLineBreaksAndChinese) {
  DesktopHome home;
  const std::string texts[] = {"", "a \"quoted\" word", "C:\\path\\", "two\nlines", "打开模板", "@=\"not a value\""};
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("\\Software\\Cardwright\\Texts", true));
  for (size_t i = 0; i < std::size(texts); ++i) registry.WriteString("Name " + std::to_string(i), texts[i]);
  // A quote inside a value name must be escaped the same way as a quote in a value.
  registry.WriteString("\"odd\" name", "x");
  registry.CloseKey();

  TRegistry reader;
  ASSERT_TRUE(reader.OpenKeyReadOnly("\\Software\\Cardwright\\Texts"));
  for (size_t i = 0; i < std::size(texts); ++i) {
    // Value names ignore letter case, so "name 0" finds "Name 0".
    EXPECT_TRUE(reader.ValueExists("name " + std::to_string(i)));
    EXPECT_EQ(reader.ReadString("Name " + std::to_string(i)), texts[i]) << i;
  }
  EXPECT_EQ(reader.ReadString("\"odd\" name"), "x");
  EXPECT_FALSE(reader.ValueExists("missing"));
  // A missing value reads as an empty text and does not throw.
  EXPECT_EQ(reader.ReadString("missing"), "");
}

TEST(Registry, KeysOpenRelativeOrFromTheRootAndDeleteWithWhatIsBelow) {
  DesktopHome home;
  TRegistry registry;
  // A new TRegistry starts on HKEY_CURRENT_USER.
  EXPECT_EQ(registry.GetRootKey(), HKEY_CURRENT_USER);
  EXPECT_FALSE(registry.OpenKey("\\Software\\Cardwright", false)) << "missing and not to be made";
  // The trailing backslash is dropped, and CurrentPath has no leading one.
  ASSERT_TRUE(registry.OpenKey("\\Software\\Cardwright\\", true));
  EXPECT_EQ(registry.CurrentPath(), "Software\\Cardwright");
  // A path without a leading backslash is taken relative to the open key, and the doubled
  // backslash counts as one.
  ASSERT_TRUE(registry.OpenKey("Recent\\\\List", true)) << "relative to the open key";
  EXPECT_EQ(registry.CurrentPath(), "Software\\Cardwright\\Recent\\List");
  registry.WriteString("File0", "a.pmt");
  ASSERT_TRUE(registry.CreateKey("\\Software\\Cardwright\\Layout"));

  EXPECT_TRUE(registry.KeyExists("\\Software"));
  EXPECT_TRUE(registry.KeyExists("\\software\\CARDWRIGHT\\recent"));
  TStringList names;
  ASSERT_TRUE(registry.OpenKey("\\Software\\Cardwright", false));
  // Only the direct subkeys are listed, in the order they were made: Recent before Layout.
  registry.GetKeyNames(&names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names.Get(0), "Recent");
  EXPECT_EQ(names.Get(1), "Layout");

  // The name is relative to the open key, and the deletion takes the subkey List with it.
  EXPECT_TRUE(registry.DeleteKey("Recent"));
  EXPECT_FALSE(registry.KeyExists("\\Software\\Cardwright\\Recent\\List"));
  EXPECT_TRUE(registry.KeyExists("\\Software\\Cardwright\\Layout"));
  EXPECT_FALSE(registry.DeleteKey("Recent")) << "already gone";
  EXPECT_FALSE(registry.DeleteKey("\\")) << "never a whole root";
  // A line break in a key name is refused, even when the key may be created.
  EXPECT_FALSE(registry.OpenKey("\\bad\nkey", true));
}

TEST(Registry, WritesThatCannotBeKeptRaise) {
  DesktopHome home;
  TRegistry registry;
  // With no key open, writing throws.
  EXPECT_THROW(registry.WriteString("x", "y"), ERegistryException) << "no key open";
  ASSERT_TRUE(registry.OpenKey("\\Software\\Cardwright", true));
  registry.WriteString("Kept", "1");
  // A key opened read-only refuses both writing and deleting a value.
  ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Cardwright"));
  EXPECT_THROW(registry.WriteString("x", "y"), ERegistryException);
  EXPECT_FALSE(registry.DeleteValue("Kept"));

  // A folder where the new store file would go: the write fails and the
  // old file stays whole.
  ASSERT_TRUE(ForceDirectories(RegistryFileName() + ".new"));
  // A folder sits at the store file's name plus ".new", so a save cannot be made beside the store
  // file. The write must throw this message.
  ASSERT_TRUE(registry.OpenKey("\\Software\\Cardwright", false));
  try {
    registry.WriteString("Lost", "2");
    ADD_FAILURE() << "the write should fail";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message, "Failed to set data for 'Lost'");
  }
  // Making a new key also needs a save, so it fails too.
  EXPECT_FALSE(registry.OpenKey("\\Software\\New", true));
  ASSERT_TRUE(registry.OpenKey("\\Software\\Cardwright", false));
  // The earlier value is still there, and the failed value is not kept either.
  EXPECT_EQ(registry.ReadString("Kept"), "1");
  EXPECT_FALSE(registry.ValueExists("Lost"));
}

TEST(Registry, DamagedLinesOfTheStoreAreSkipped) {
  DesktopHome home;
  ASSERT_TRUE(ForceDirectories(ExtractFileDir(RegistryFileName())));
  // Text before any section is ignored. A value with no closing quote, one with text after its
  // closing quote, and a line with no = are each skipped. A line ending in CR LF is still read.
  std::ofstream(RegistryFileName()) << "garbage before any key\n"
                                       "[HKEY_CURRENT_USER\\Software\\A]\n"
                                       "\"Good\"=\"yes\"\n"
                                       "\"Unclosed\"=\"no\n"
                                       "\"Trailing\"=\"no\" junk\n"
                                       "novalue\n"
                                       "@=\"default\"\r\n";
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\A"));
  EXPECT_EQ(registry.ReadString("Good"), "yes");
  EXPECT_EQ(registry.ReadString(""), "default");
  EXPECT_FALSE(registry.ValueExists("Unclosed"));
  EXPECT_FALSE(registry.ValueExists("Trailing"));
}
