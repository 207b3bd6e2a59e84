/*
 * Tests how the program reaches the Linux desktop. It covers opening documents and pages with
 * ShellExecute, writing the program's launcher and icon, and turning file types written under
 * HKEY_CLASSES_ROOT into MIME packages and hidden launchers. Every contact with the desktop goes
 * through the handler set by SetDesktopHandler. RecordingDesktop puts itself in that place, notes
 * each request and answers as told. Launchers, icons and MIME files land under home.Data, and each
 * folder that changes is sent one Refresh request.
 */
#include "platform/runtime/shellapi.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "desktop_home.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/sysutils.h"

namespace {

// Stands in for the desktop and records what it was asked.
class RecordingDesktop {
 public:
  // The handler captures this, so the object must outlive every call that can reach the desktop.
  // Each request is appended in order and answered with Answer.
  RecordingDesktop() {
    SetDesktopHandler([this](const TDesktopRequest& request) {
      Requests.push_back(request);
      return Answer;
    });
  }
  ~RecordingDesktop() { SetDesktopHandler({}); }
  // Gives the Target of each Refresh request in order: the folders the desktop was told to read
  // again.
  std::vector<std::string> Refreshed() const {
    std::vector<std::string> folders;
    for (const TDesktopRequest& r : Requests)
      if (r.Kind == TDesktopRequest::Refresh) folders.push_back(r.Target);
    return folders;
  }
  std::vector<TDesktopRequest> Requests;
  // Set to false, the desktop reports failure. ShellExecute then returns SE_ERR_NOASSOC, as the
  // last case of the first test shows.
  bool Answer = true;
};

// The tests move a file's time back one hour and then compare stamps, so any rewrite, even with
// the same text, would show as a changed stamp.
std::filesystem::file_time_type Stamp(const std::string& name) { return std::filesystem::last_write_time(name); }

// A shell script with mode 0755, so the name is an executable program file.
void MakeProgram(const std::string& name) {
  std::ofstream(name) << "#!/bin/sh\n";
  ::chmod(name.c_str(), 0755);
}

// The rows start-up writes for the template file type.
void RegisterTemplateType(const std::string& appDir, const std::string& description = "Cardwright Data File") {
  // Writing these rows under HKEY_CLASSES_ROOT is what makes the MIME package and the type's
  // launcher, as the tests below check.
  const TemplateTypeRows rows = TemplateTypeKeys(appDir, description);
  TRegistry registry;
  registry.SetRootKey(HKEY_CLASSES_ROOT);
  for (const auto& [key, value] : rows) {
    // An ASSERT failure here leaves only this helper, and the calling test then goes on.
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteString("", value);
  }
}

}  // namespace

TEST(ShellExecute, OpensDocumentsFoldersAndPagesThroughTheDesktop) {
  cwtest::TempDir dir;
  std::ofstream(dir.file("Cardwright.chm")) << "help";
  ASSERT_TRUE(CreateDir(dir.file("图片")));
  const std::string fileUrl = "file://" + dir.file("Cardwright.chm");
  struct Case {
    std::string verb, file, directory;
    intptr_t result;
    // 42 is the value these cases expect on success.
    std::string opened;  // "" when the desktop is not asked
  } cases[] = {
      {"", "Cardwright.chm", dir.path().string(), 42, fileUrl},
      {"open", "cardwright.CHM", dir.path().string(), 42, fileUrl},
      {"open", dir.file("Cardwright.chm"), "", 42, fileUrl},
      {"explore", dir.file("图片"), "", 42, "file://" + dir.file("%E5%9B%BE%E7%89%87")},
      {"open", "https://example.org/cardwright", "", 42, "https://example.org/cardwright"},
      {"open", "missing.chm", dir.path().string(), SE_ERR_FNF, ""},
      {"open", "nowhere/missing.chm", dir.path().string(), SE_ERR_PNF, ""},
      {"print", "Cardwright.chm", dir.path().string(), SE_ERR_NOASSOC, ""},
      {"open", "", dir.path().string(), SE_ERR_FNF, ""},
  };
  // A new RecordingDesktop for each case, so each case's requests are counted alone.
  for (const Case& c : cases) {
    RecordingDesktop desktop;
    EXPECT_EQ(ShellExecute(nullptr, c.verb, c.file, "", c.directory, SW_SHOWNORMAL), c.result) << c.file;
    if (c.opened.empty()) {
      EXPECT_TRUE(desktop.Requests.empty()) << c.file;
    } else {
      ASSERT_EQ(desktop.Requests.size(), 1u) << c.file;
      EXPECT_EQ(desktop.Requests[0].Kind, TDesktopRequest::Open);
      EXPECT_EQ(desktop.Requests[0].Target, c.opened);
    }
  }
  RecordingDesktop failing;
  failing.Answer = false;
  // The file exists, but the desktop answers false.
  EXPECT_EQ(ShellExecute(nullptr, "open", dir.file("Cardwright.chm"), "", "", SW_SHOWNORMAL), SE_ERR_NOASSOC);
}

TEST(DesktopLauncher, WrittenOnceAndRewrittenOnlyWhenItChanges) {
  DesktopHome home;
  RecordingDesktop desktop;
  ASSERT_TRUE(CreateDir(home.File("Card wright")));
  const std::string program = home.File("Card wright/cardwright");
  MakeProgram(program);
  std::ofstream(home.File("Card wright/cardwright.png")) << "png";

  // The launcher goes to applications/cardwright.desktop. Exec is quoted because the program's
  // folder has a blank, Icon is the png beside the program, and the applications folder is
  // refreshed once.
  ASSERT_TRUE(CreateDesktopLauncher(program, "Cardwright", "Cardwright"));
  const std::string launcher = home.Data("applications/cardwright.desktop");
  EXPECT_EQ(ReadFile(launcher),
            "[Desktop Entry]\nType=Application\nName=Cardwright\nComment=Cardwright\n"
            "Exec=\"" + program + "\" %f\nIcon=" + home.File("Card wright/cardwright.png") +
                "\nTerminal=false\n");
  EXPECT_EQ(desktop.Refreshed(), std::vector<std::string>{home.Data("applications")});

  // Every start writes the launcher again; unchanged, the file is left alone.
  auto written = Stamp(launcher);
  // Moved back one hour so that a rewrite would move the stamp forward.
  std::filesystem::last_write_time(launcher, written - std::chrono::hours(1));
  written = Stamp(launcher);
  ASSERT_TRUE(CreateDesktopLauncher(program, "Cardwright", "Cardwright"));
  // Same text means the file is left alone and no second refresh is sent.
  EXPECT_EQ(Stamp(launcher), written);
  EXPECT_EQ(desktop.Refreshed().size(), 1u);

  // A changed comment rewrites the file and refreshes again.
  ASSERT_TRUE(CreateDesktopLauncher(program, "Cardwright", "制卡"));
  EXPECT_NE(ReadFile(launcher).find("Comment=制卡\n"), std::string::npos);
  EXPECT_EQ(desktop.Refreshed().size(), 2u);

  // A working folder becomes the launcher's Path, written in full.
  const std::string before = GetCurrentDir();
  // The working folder "data" is expanded against the current folder at the time of the call. The
  // old folder is put back before the ASSERT, so a failure does not leave it changed.
  SetCurrentDir(home.File("Card wright"));
  const bool withFolder = CreateDesktopLauncher(program, "Cardwright", "制卡", "data");
  SetCurrentDir(before);
  ASSERT_TRUE(withFolder);
  EXPECT_NE(ReadFile(launcher).find("\nPath=" + home.File("Card wright") + "/data\n"), std::string::npos)
      << ReadFile(launcher);
  EXPECT_EQ(desktop.Refreshed().size(), 3u);
}

// A program's own icon goes into the user's icon theme; its launcher and the
// file types it opens show it by name, and the launcher names the desktop
// menu's sections it belongs in.
TEST(DesktopLauncher, ShowsTheInstalledIconAndItsMenuSections) {
  DesktopHome home;
  RecordingDesktop desktop;
  ASSERT_TRUE(CreateDir(home.File("app")));
  const std::string appDir = home.File("app") + "/";
  MakeProgram(appDir + "Cardwright");
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\"><rect width=\"9\" height=\"9\"/></svg>\n";
  // The icon goes to icons/hicolor/scalable/apps/ under the lower-cased name, with the text
  // unchanged.
  ASSERT_TRUE(InstallDesktopIcon("Cardwright", svg));
  const std::string icon = home.Data("icons/hicolor/scalable/apps/cardwright.svg");
  EXPECT_EQ(ReadFile(icon), svg);
  // Installed again unchanged, the file is left alone.
  std::filesystem::last_write_time(icon, Stamp(icon) - std::chrono::hours(1));
  const auto stamp = Stamp(icon);
  ASSERT_TRUE(InstallDesktopIcon("Cardwright", svg));
  // Installing the same text again leaves the file untouched.
  EXPECT_EQ(Stamp(icon), stamp);

  // With an installed icon, Icon names it instead of a png path. Exec is unquoted here because the
  // path has no blank. The sections are joined with ';', and a ';' follows the last one.
  ASSERT_TRUE(CreateDesktopLauncher(appDir + "Cardwright", "Cardwright", "制卡", "", {"Graphics", "Office"}));
  EXPECT_EQ(ReadFile(home.Data("applications/cardwright.desktop")),
            "[Desktop Entry]\nType=Application\nName=Cardwright\nComment=制卡\nExec=" + appDir +
                "Cardwright %f\nIcon=cardwright\nCategories=Graphics;Office;\nTerminal=false\n");
  // The template type registered for "Cardwright.EXE" shows the same icon.
  RegisterTemplateType(appDir);
  // The type's MIME package names the same icon.
  EXPECT_NE(ReadFile(home.Data("mime/packages/cardwright-filetype-cardwrightfile.xml")).find("    <icon name=\"cardwright\"/>\n"),
            std::string::npos);
  EXPECT_NE(ReadFile(home.Data("applications/cardwright-filetype-cardwrightfile.desktop")).find("\nIcon=cardwright\n"),
            std::string::npos);
  // A folder in the icon's place cannot take it.
  ASSERT_TRUE(std::filesystem::create_directories(home.Data("icons/hicolor/scalable/apps/other.svg")));
  // A folder with the icon's file name makes installing fail and return false.
  EXPECT_FALSE(InstallDesktopIcon("other", svg));
}

// The file type start-up registers under HKEY_CLASSES_ROOT becomes a MIME
// type and a hidden launcher; the registered "Cardwright.EXE" is the
// program beside it, even with a blank in its unquoted folder.
TEST(DesktopFileTypes, RegisteredTypeBecomesMimeTypeAndLauncherOnce) {
  DesktopHome home;
  RecordingDesktop desktop;
  ASSERT_TRUE(CreateDir(home.File("Card wright")));
  const std::string appDir = home.File("Card wright") + "/";
  MakeProgram(appDir + "Cardwright");

  // Files are named cardwright-filetype- plus the lower-cased type name.
  RegisterTemplateType(appDir);
  const std::string package = home.Data("mime/packages/cardwright-filetype-cardwrightfile.xml");
  const std::string launcher = home.Data("applications/cardwright-filetype-cardwrightfile.desktop");
  // The glob comes from the ".pmt" key, the MIME type is application/x- plus the lower-cased type
  // name, and the comment is the type's description.
  EXPECT_EQ(ReadFile(package),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"application/x-cardwrightfile\">\n"
            "    <comment>Cardwright Data File</comment>\n"
            "    <glob pattern=\"*.pmt\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n");
  // "Cardwright.EXE %1" becomes the program beside it without ".EXE", quoted for the blank in its
  // folder, and %1 becomes %f. NoDisplay keeps the launcher out of the menu.
  EXPECT_EQ(ReadFile(launcher),
            "[Desktop Entry]\nType=Application\nName=Open with Cardwright\nComment=Cardwright Data File\n"
            "Exec=\"" + appDir + "Cardwright\" %f\nTerminal=false\n"
            "MimeType=application/x-cardwrightfile;\nNoDisplay=true\n");
  std::vector<std::string> refreshed = desktop.Refreshed();
  // Several rows were written, yet each folder is refreshed exactly once.
  EXPECT_EQ(std::count(refreshed.begin(), refreshed.end(), home.Data("mime")), 1);
  EXPECT_EQ(std::count(refreshed.begin(), refreshed.end(), home.Data("applications")), 1);

  // The next start registers the same rows: nothing is written again.
  std::filesystem::last_write_time(package, Stamp(package) - std::chrono::hours(1));
  std::filesystem::last_write_time(launcher, Stamp(launcher) - std::chrono::hours(1));
  auto packageStamp = Stamp(package), launcherStamp = Stamp(launcher);
  // Earlier requests are cleared, so the check below sees only this registration.
  desktop.Requests.clear();
  RegisterTemplateType(appDir);
  EXPECT_EQ(Stamp(package), packageStamp);
  EXPECT_EQ(Stamp(launcher), launcherStamp);
  // The same rows again give no writes and no refresh.
  EXPECT_TRUE(desktop.Requests.empty());

  // A changed description is written; a removed type is taken away.
  RegisterTemplateType(appDir, "制卡模板");
  // A changed description rewrites the package.
  EXPECT_NE(ReadFile(package).find("<comment>制卡模板</comment>"), std::string::npos);
  TRegistry registry;
  registry.SetRootKey(HKEY_CLASSES_ROOT);
  // Deleting the extension key removes both the package and the launcher.
  ASSERT_TRUE(registry.DeleteKey("\\.pmt"));
  EXPECT_FALSE(FileExists(package));
  EXPECT_FALSE(FileExists(launcher));
}

TEST(DesktopFileTypes, KeysWithoutAnOpenCommandAreNotTypes) {
  DesktopHome home;
  RecordingDesktop desktop;
  TRegistry registry;
  registry.SetRootKey(HKEY_CLASSES_ROOT);
  // An extension and a described type without Shell\Open\Command make no MIME folder and send no
  // request.
  ASSERT_TRUE(registry.OpenKey("\\.mem", true));
  registry.WriteString("", "MemFile");
  ASSERT_TRUE(registry.OpenKey("\\MemFile", true));
  registry.WriteString("", "Memo <columns> & rows");
  registry.CloseKey();
  EXPECT_FALSE(DirectoryExists(home.Data("mime")));
  EXPECT_TRUE(desktop.Requests.empty());

  // With a quoted command the type appears, its texts escaped.
  ASSERT_TRUE(registry.OpenKey("\\MemFile\\Shell\\Open\\Command", true));
  // The program path is quoted and holds a blank and a '$'. In the launcher the '$' becomes two
  // backslashes and '$', the quoted "%1" becomes %f and the trailing --x stays. The description's
  // <, > and & are written as XML entities.
  registry.WriteString("", "\"/opt/a b/$prog.exe\" \"%1\" --x");
  registry.CloseKey();
  EXPECT_NE(ReadFile(home.Data("mime/packages/cardwright-filetype-memfile.xml")).find("<comment>Memo &lt;columns&gt; &amp; rows</comment>"),
            std::string::npos);
  EXPECT_NE(ReadFile(home.Data("applications/cardwright-filetype-memfile.desktop")).find("Exec=\"/opt/a b/\\\\$prog.exe\" %f --x\n"),
            std::string::npos);
}
