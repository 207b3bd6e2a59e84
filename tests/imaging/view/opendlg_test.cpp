// The picture file dialogs: the filter from the format registry, the form
// run through the dialog service and driven by real clicks and keys on
// its list, boxes and buttons, the preview panel's information, and the
// save dialog's extension and "Advanced..." handling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "imaging/core/iebitmap.h"
#include "imaging/io/giflzw.h"
#include "imaging/io/ieformats.h"
#include "imaging/io/ielzwhooks.h"
#include "imaging/io/pixio.h"
#include "imaging/view/ioprevs.h"
#include "imaging/view/mview.h"
#include "imaging/view/opendlg.h"
#include "imaging/view/opendlg_form.h"
#include "imaging/view/pixmio.h"
#include "imaging/view/pixview.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/stdctrls.h"
#include "platform/runtime/sysutils.h"
#include "support/testenv.h"
#include "dialog_input.h"

namespace {

using namespace dialoginput;

// A picture of w x h saved under `name` (the extension picks the format).
void WritePicture(const std::string& name, int w, int h, uint8_t shade = 90) {
  TPixIO io(nullptr);
  io.IEBitmap->Allocate(w, h, ie24RGB);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = io.IEBitmap->GetScanLine(y);
    // ie24RGB rows hold three bytes per pixel, so each row has w * 3 bytes. Every byte gets shade
    // + x + y, wrapped by the uint8_t cast, which makes a gradient rather than one flat colour:
    // shade 90 at x 200, y 0 gives 290 - 256 = 34.
    for (int x = 0; x < w * 3; ++x) row[x] = uint8_t(shade + x + y);
  }
  io.SaveToFile(name);
}

class OpenDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePicture(dir.file("a.png"), 100, 100);
    WritePicture(dir.file("b.jpg"), 200, 120);
    WritePicture(dir.file("c.bmp"), 30, 20);
    // broken.png has a picture extension, so the "All graphics" entry lists it, but its text
    // cannot load. The tests use it for a preview that fails.
    std::ofstream(dir.file("broken.png")) << "not a picture at all";
    // The sub folder gives the list a folder entry, shown as "[sub]", and a second folder with one
    // picture for the folder-change tests.
    std::filesystem::create_directory(dir.path() / "sub");
    WritePicture(dir.file("sub/d.png"), 10, 10);
  }

  // Runs the dialog's own form; `user` acts on it with real input, then
  // the run ends with `result`.
  bool Run(TOpenPixDialog& d, TModalResult result, const std::function<void(TOpenPixForm*)>& user) {
    // The platform dialog is answered by running its real form. The modal answer then takes that
    // form's modal loop, so clicks and keys reach the dialog's own controls.
    dialogs.AnswerDialog([](TCommonDialog* c) { return c->RunPlatformDialog(); });
    dialogs.AnswerModal(result, [&](TCustomForm*) {
      // Pending events run first, so the list's entries and item rectangles are in place before
      // the callback aims clicks at them.
      Settle();
      user(d.Form());
    });
    // The tests compare this result with the run's end: it comes out true after OK with an
    // accepted name and false after Cancel.
    return d.Execute();
  }
  // IndexOf returns -1 when no entry shows exactly this text. Folders are shown in brackets, so
  // callers pass "[sub]" to reach the sub folder.
  static int EntryOf(TOpenPixForm* f, const std::string& shown) {
    return f->FileList->GetItems()->IndexOf(shown);
  }
  static void ClickEntry(TOpenPixForm* f, const std::string& shown, bool dbl = false,
                         Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const int index = EntryOf(f, shown);
    ASSERT_GE(index, 0) << shown;
    // The click goes 20 pixels in from the item's left edge and halfway down its height, so it
    // lands inside the item. dbl and mods pass through for double clicks and Ctrl or Shift clicks.
    const TRect r = f->FileList->ItemRect(index);
    WindowClick(f->FileList, {r.Left + 20, (r.Top + r.Bottom) / 2}, Qt::LeftButton, dbl, mods);
    // Settling after the click lets the preview load and the labels update before the caller
    // checks them.
    Settle();
  }
  // The save form's next run: `name` typed, "Advanced..." clicked (then
  // `after`), and the form left with OK or Cancel.
  void AnswerAdvanced(TSavePixDialog& d, const std::string& name, bool ok, const std::function<void()>& after = {}) {
    dialogs.AnswerDialog([](TCommonDialog* c) { return c->RunPlatformDialog(); });
    // d is taken by reference, and name, ok and after are copied. The callback runs later inside
    // d.Execute, after this function has returned, so references to the parameters would no longer
    // be valid.
    dialogs.AnswerModal(ok ? mrOk : mrCancel, [&d, name, ok, after](TCustomForm*) {
      Settle();
      Type(d.Form()->NameEdit, name);
      // Advanced opens the parameters dialog as a nested modal. The caller's next queued modal
      // answer handles it, and after runs only once that nested dialog has closed, as the quality
      // check in the multi-image test shows.
      Click(d.AdvancedButton);
      if (after) after();
      // With ok false the form stays open, and the queued mrCancel ends the run.
      if (ok) Click(d.Form()->OkButton);
    });
  }
  // The result is 1-based like the dialog's filter index, and 0 means no entry matched. Only each
  // entry's first pattern is compared, so "*.jpg" also finds an entry listed as "*.jpg;*.jpeg". If
  // that entry is the fourth, the result is 4.
  static int FilterIndexOf(const std::string& filter, const std::string& pattern) {
    const std::vector<TFileFilter> filters = ParseFileFilter(filter);
    for (size_t i = 0; i < filters.size(); ++i)
      if (!filters[i].Patterns.empty() && filters[i].Patterns.front() == pattern) return int(i) + 1;
    return 0;
  }

  cwtest::TempDir dir;
  TScriptedDialogs dialogs;
};

TEST(OpenDialogParts, FilterFollowsTheRegistryAndTheExtraPairs) {
  // The GIF coder pointers are process-wide. They are kept here and put back after the loop, so
  // the tests that follow see the library's coder again.
  const TGIFLZWDecompFunc decoder = DefGIF_LZWDECOMPFUNC;
  const TGIFLZWCompFunc encoder = DefGIF_LZWCOMPFUNC;
  TOpenPixDialog open(nullptr);
  TSavePixDialog save(nullptr);
  struct TCase {
    bool gif;
    std::string extra;
  };
  // There are three cases: no GIF coder, the GIF coder, and the GIF coder with one extra
  // description|pattern pair appended.
  for (const TCase& c : {TCase{false, ""}, TCase{true, ""}, TCase{true, "Card files|*.crd"}}) {
    SCOPED_TRACE(c.extra + (c.gif ? " gif" : " no gif"));
    // With both pointers null, neither filter is expected to offer GIF, not even inside the
    // combined "All graphics" patterns.
    DefGIF_LZWDECOMPFUNC = c.gif ? GIFLZWDecompress : nullptr;
    DefGIF_LZWCOMPFUNC = c.gif ? GIFLZWCompress : nullptr;
    open.ExtraFilters = save.ExtraFilters = c.extra;
    const std::string o = open.BuildStrFilter(), s = save.BuildStrFilter();
    const std::vector<TFileFilter> of = ParseFileFilter(o), sf = ParseFileFilter(s);
    ASSERT_GE(of.size(), 3u);
    EXPECT_EQ(of.front().Description, "All graphics");
    // The save filter has no combined "All graphics" entry; it starts straight with a format.
    EXPECT_EQ(sf.front().Description.find("All graphics"), std::string::npos);
    // The open filter's second entry, right after the combined one, is expected to be the TIFF
    // entry, with "*.tif" as its first pattern.
    EXPECT_NE(of[1].Description.find("(TIF;TIFF"), std::string::npos) << of[1].Description;
    EXPECT_EQ(of[1].Patterns.front(), "*.tif");
    const auto& all = of.front().Patterns;
    const bool gifListed = std::find(all.begin(), all.end(), "*.gif") != all.end();
    EXPECT_EQ(gifListed, c.gif);
    // Searching the raw strings for "|*.gif" finds the GIF pattern in whichever entry holds it, in
    // both the open and the save filter.
    EXPECT_EQ(o.find("|*.gif") != std::string::npos, c.gif);
    EXPECT_EQ(s.find("|*.gif") != std::string::npos, c.gif);
    // With no extra pairs, the AVI entry closes the open filter. An extra pair goes after it, in
    // the save filter too, and its pattern also ends the "All graphics" list.
    if (c.extra.empty()) {
      EXPECT_EQ(of.back().Description, "Video for Windows (AVI)");
      EXPECT_EQ(all.back(), "*.avi");
    } else {
      EXPECT_EQ(of.back().Description, "Card files");
      EXPECT_EQ(all.back(), "*.crd");
      EXPECT_EQ(sf.back().Description, "Card files");
    }
  }
  DefGIF_LZWDECOMPFUNC = decoder;
  DefGIF_LZWCOMPFUNC = encoder;
  // FirstExtension keeps only the first pattern of a semicolon list and drops its "*":
  // "*.jpg;*.jpeg" gives ".jpg".
  EXPECT_EQ(TOpenPixDialog::FirstExtension("*.jpg;*.jpeg"), ".jpg");
  EXPECT_EQ(TOpenPixDialog::FirstExtension("*.tif"), ".tif");
}

TEST(OpenDialogParts, FoldersSizesAndPlacesComeOutRight) {
  TOpenPixDialog d(nullptr);
  struct TDir {
    const char *in, *out;
  };
  // One trailing separator is removed unless the path is a root ("/" or "C:\\"). "/tmp/x//" loses
  // only its last slash and becomes "/tmp/x/".
  for (const TDir& c : {TDir{"/tmp/pictures/", "/tmp/pictures"}, TDir{"/", "/"}, TDir{"C:\\", "C:\\"},
                        TDir{"C:\\cards\\", "C:\\cards"}, TDir{"/tmp/x//", "/tmp/x/"}}) {
    d.SetInitialDir(c.in);
    EXPECT_EQ(d.GetInitialDir(), c.out) << c.in;
  }
  struct TSize {
    int64_t bytes;
    const char* text;
  };
  // Sizes past 4 GB stay whole.
  for (const TSize& c : {TSize{1023, "1023 bytes"}, TSize{1024, "1 Kb"}, TSize{30000, "29 Kb"},
                         TSize{int64_t(5) << 30, "5242880 Kb"}})
    EXPECT_EQ(TOpenPixDialog::SizeText(c.bytes), c.text);
  // 100 x 100 pixels at 3 x 8 = 24 bits is 300 bytes per row times 100 rows, which is 30000.
  EXPECT_EQ(TOpenPixDialog::MemoryNeed(1, 100, 100, 3, 8), 30000);
  // 100 one-bit pixels need 13 bytes, yet 160 = 10 rows of 16 bytes, so each row is expected to be
  // padded up to a multiple of four bytes.
  EXPECT_EQ(TOpenPixDialog::MemoryNeed(1, 100, 10, 1, 1), 160);
  // 300 x 20000 x 60000 is about 3.6e11, far past 32 bits, so the product must be formed in 64
  // bits.
  EXPECT_EQ(TOpenPixDialog::MemoryNeed(300, 20000, 20000, 3, 8), int64_t(300) * 20000 * 60000);
  struct TPlace {
    int sw, sh, w, h, x, y;
  };
  // The expected values put x at half the spare width and y at a third of the spare height, both
  // truncated toward zero. (1280 - 600) / 2 = 340 and (1024 - 400) / 3 = 208. A too-tall form gets
  // (600 - 700) / 3 = -33, and a form 1 pixel too wide gets x = 0.
  for (const TPlace& c : {TPlace{1280, 1024, 600, 400, 340, 208}, TPlace{800, 600, 400, 700, 200, -33},
                          TPlace{800, 600, 801, 600, 0, 0}}) {
    const TPoint p = TIECommonDialog::CentredOrigin(c.sw, c.sh, c.w, c.h);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

TEST_F(OpenDialogTest, ClickingAFilePreviewsItAndOkChoosesIt) {
  TOpenPixDialog d(nullptr);
  d.SetInitialDir(dir.path().string() + "/");
  std::vector<std::string> log;
  d.OnShow = [&](TObject*) { log.push_back("show"); };
  d.OnClose = [&](TObject*) { log.push_back("close"); };
  d.OnSelectionChange = [&](TObject*) { log.push_back("select " + ExtractFileName(d.GetFileName())); };
  // The current folder is kept because a successful choice moves the process into the chosen
  // file's folder. It is restored once that move has been checked.
  const std::string cwd = GetCurrentDir();
  EXPECT_TRUE(Run(d, mrOk, [&](TOpenPixForm* f) {
    // Folders first, then the pictures the "All graphics" entry lists.
    EXPECT_EQ(f->Entries(), (std::vector<std::string>{"sub", "a.png", "b.jpg", "broken.png", "c.bmp"}));
    EXPECT_EQ(f->GetCaption(), "打开");
    ClickEntry(f, "b.jpg");
    EXPECT_EQ(d.PicLabel1->GetCaption(), "200 x 120 pixel");
    EXPECT_NE(d.InfoLabel1->GetCaption().find("JPEG"), std::string::npos);
    EXPECT_EQ(d.InfoLabel2->GetCaption(),
              "File: " + TOpenPixDialog::SizeText(std::filesystem::file_size(dir.file("b.jpg"))) + "   Mem: 70 Kb");
    // 16777216 is 2 to the 24th, the colour count of a 24-bit picture.
    EXPECT_EQ(d.PicLabel2->GetCaption().substr(0, 9), "16777216 ");
    EXPECT_TRUE(d.PreviewButton->GetEnabled());
    EXPECT_FALSE(d.PixView->GetIsEmpty());
    // A damaged file leaves the labels empty and the buttons off.
    ClickEntry(f, "broken.png");
    EXPECT_EQ(d.PicLabel1->GetCaption(), "");
    EXPECT_EQ(d.InfoLabel2->GetCaption(), "");
    EXPECT_FALSE(d.PreviewButton->GetEnabled());
    ClickEntry(f, "a.png");
    const std::string info = d.InfoLabel2->GetCaption();
    // 100 x 100 x 3 = 30000 bytes gives 29 Kb.
    EXPECT_EQ(info.substr(info.find("   Mem: ")), "   Mem: 29 Kb");
    Click(f->OkButton);
    EXPECT_EQ(f->ModalResult, mrOk);
  }));
  EXPECT_EQ(d.GetFileName(), dir.file("a.png"));
  // The choice leaves the process in the chosen file's folder.
  EXPECT_EQ(GetCurrentDir(), dir.path().string());
  SetCurrentDir(cwd);
  ASSERT_EQ(d.Files()->Count(), 1);
  EXPECT_EQ(d.Files()->Get(0), dir.file("a.png"));
  // There is one select entry for each clicked file, the broken one included. Clicking OK adds no
  // select entry, and close comes last.
  EXPECT_EQ(log, (std::vector<std::string>{"show", "select b.jpg", "select broken.png", "select a.png", "close"}));
  // The preview holds nothing between runs.
  EXPECT_TRUE(d.PixView->GetIsEmpty());
}

TEST_F(OpenDialogTest, FoldersTypesAndRefusalsKeepTheDialogOpen) {
  TOpenPixDialog d(nullptr);
  d.SetInitialDir(dir.path().string());
  // ofFileMustExist is what makes the dialog refuse "missing.bmp" further down.
  d.Options |= ofFileMustExist;
  int folders = 0, types = 0;
  bool refuse = true;
  d.OnFolderChange = [&](TObject*) { ++folders; };
  d.OnTypeChange = [&](TObject*) { ++types; };
  d.OnCanClose = [&](TObject*, bool& can) { can = !refuse; };
  EXPECT_TRUE(Run(d, mrOk, [&](TOpenPixForm* f) {
    // A double click on a folder entry enters that folder and fires OnFolderChange once; the Up
    // button fires it again.
    ClickEntry(f, "[sub]", true);
    EXPECT_EQ(f->Folder(), (dir.path() / "sub").string());
    EXPECT_EQ(f->Entries(), (std::vector<std::string>{"d.png"}));
    EXPECT_EQ(folders, 1);
    Click(f->UpButton);
    EXPECT_EQ(f->Folder(), dir.path().string());
    EXPECT_EQ(folders, 2);
    // Only the BMP files under their type.
    Pick(f->TypeCombo, FilterIndexOf(d.Filter, "*.bmp") - 1);
    EXPECT_EQ(f->Entries(), (std::vector<std::string>{"sub", "c.bmp"}));
    EXPECT_GE(types, 1);
    ClickEntry(f, "c.bmp");
    Click(f->OkButton);
    EXPECT_NE(f->ModalResult, mrOk);  // the handler said no
    // The refused OK still records the chosen name in the dialog.
    EXPECT_EQ(d.GetFileName(), dir.file("c.bmp"));
    // A name that is not there is refused with a message.
    Type(f->NameEdit, "missing.bmp");
    Click(f->OkButton);
    EXPECT_NE(f->ModalResult, mrOk);
    ASSERT_FALSE(dialogs.Records.empty());
    // The newest record is the message box that the refusal of the missing name raised.
    EXPECT_NE(dialogs.Records.back().Text.find("找不到文件"), std::string::npos);
    refuse = false;
    Type(f->NameEdit, "c.bmp");
    Click(f->OkButton);
    EXPECT_EQ(f->ModalResult, mrOk);
  }));
  EXPECT_EQ(d.GetFileName(), dir.file("c.bmp"));
  EXPECT_EQ(d.GetFilterIndex(), FilterIndexOf(d.Filter, "*.bmp"));
}

TEST_F(OpenDialogTest, WithoutThePreviewTheLabelsComeFromTheParametersAlone) {
  // A PNG whose file goes past 4 GB (a sparse tail): its size is told whole.
  WritePicture(dir.file("huge.png"), 64, 32);
  // The file grows past its PNG data to 5 GB + 7 bytes. The labels still give 64 x 32 from the
  // picture's data, while the size is the whole file. 5368709127 / 1024 = 5242880 Kb, since the 7
  // bytes fall away in the division.
  std::filesystem::resize_file(dir.file("huge.png"), (uintmax_t(5) << 30) + 7);
  TOpenPixDialog d(nullptr);
  d.SetInitialDir(dir.path().string());
  d.Options |= ofAllowMultiSelect;
  Run(d, mrOk, [&](TOpenPixForm* f) {
    // A click at (6, 10) lands on the check box and unchecks it. From then on the picture view
    // stays empty, and only the labels are filled.
    WindowClick(d.PreviewCheck, {6, 10});
    Settle();
    EXPECT_FALSE(d.PreviewCheck->GetChecked());
    ClickEntry(f, "huge.png");
    EXPECT_EQ(d.PicLabel1->GetCaption(), "64 x 32 pixel");
    EXPECT_EQ(d.PreviewFileSize(), (int64_t(5) << 30) + 7);
    EXPECT_EQ(d.InfoLabel2->GetCaption().substr(0, 16), "File: 5242880 Kb");
    EXPECT_TRUE(d.PixView->GetIsEmpty());
    // Several quoted names.
    Type(f->NameEdit, "\"a.png\" \"c.bmp\"");
    Click(f->OkButton);
  });
  ASSERT_EQ(d.Files()->Count(), 2);
  // The quoted names become separate files, kept in the order they were typed.
  EXPECT_EQ(d.Files()->Get(1), dir.file("c.bmp"));
}

TEST_F(OpenDialogTest, CtrlAndShiftClicksChooseSeveralFiles) {
  TOpenPixDialog d(nullptr);
  d.SetInitialDir(dir.path().string());
  d.Options |= ofAllowMultiSelect;
  EXPECT_TRUE(Run(d, mrOk, [&](TOpenPixForm* f) {
    struct TStep {
      const char* entry;
      Qt::KeyboardModifiers mods;
      const char* names;
    };
    // Entries: [sub] a.png b.jpg broken.png c.bmp.
    for (const TStep& s : {TStep{"a.png", Qt::NoModifier, "a.png"},
                           TStep{"broken.png", Qt::ShiftModifier, "\"a.png\" \"b.jpg\" \"broken.png\""},
                           TStep{"broken.png", Qt::ControlModifier, "\"a.png\" \"b.jpg\""},
                           // The run from the Ctrl click takes the folder too;
                           // folders are not named.
                           TStep{"[sub]", Qt::ShiftModifier, "\"a.png\" \"b.jpg\" \"broken.png\""},
                           TStep{"c.bmp", Qt::NoModifier, "c.bmp"},
                           TStep{"a.png", Qt::ShiftModifier, "\"a.png\" \"b.jpg\" \"broken.png\" \"c.bmp\""},
                           TStep{"broken.png", Qt::ControlModifier, "\"a.png\" \"b.jpg\" \"c.bmp\""}}) {
      // A Shift click runs from the last plain or Ctrl click's entry to the clicked one, and a
      // Ctrl click toggles one entry. Going from broken.png back to [sub] selects entries 0 to 3,
      // but only the files among them are named.
      SCOPED_TRACE(s.entry);
      ClickEntry(f, s.entry, false, s.mods);
      EXPECT_EQ(f->NameEdit->GetText(), s.names);
    }
    // The preview shows the first chosen file.
    EXPECT_EQ(d.PicLabel1->GetCaption(), "100 x 100 pixel");
    Click(f->OkButton);
  }));
  ASSERT_EQ(d.Files()->Count(), 3);
  EXPECT_EQ(d.Files()->Get(0), dir.file("a.png"));
  EXPECT_EQ(d.Files()->Get(1), dir.file("b.jpg"));
  EXPECT_EQ(d.Files()->Get(2), dir.file("c.bmp"));
  EXPECT_EQ(d.GetFileName(), dir.file("a.png"));
  // Without the option a Ctrl click still chooses one file.
  d.Options &= ~ofAllowMultiSelect;
  EXPECT_TRUE(Run(d, mrOk, [&](TOpenPixForm* f) {
    ClickEntry(f, "a.png");
    ClickEntry(f, "c.bmp", false, Qt::ControlModifier);
    // -1 marks a list that is not in multi-selection mode, so the Ctrl click just replaced the
    // earlier choice.
    EXPECT_EQ(f->FileList->GetSelCount(), -1);
    EXPECT_EQ(f->NameEdit->GetText(), "c.bmp");
    Click(f->OkButton);
  }));
  ASSERT_EQ(d.Files()->Count(), 1);
  EXPECT_EQ(d.Files()->Get(0), dir.file("c.bmp"));
}

TEST_F(OpenDialogTest, AManyPageFileShowsItsFirstPageAndKeepsTheFormAnswering) {
  TPixIO io(nullptr);
  io.IEBitmap->Allocate(40, 30, ie24RGB);
  io.SaveToFile(dir.file("pages.tif"));
  // The 40 x 30 picture is written as the first page, and the 900 x 700 picture becomes pages 2
  // and 3. The labels must report only the first page's size.
  io.IEBitmap->Allocate(900, 700, ie24RGB);
  io.IOParams->TIFF_ImageIndex = 1;
  io.InsertToFileTIFF(dir.file("pages.tif"));
  io.IOParams->TIFF_ImageIndex = 2;
  io.InsertToFileTIFF(dir.file("pages.tif"));
  std::filesystem::copy_file(dir.file("pages.tif"), dir.file("pages.tiff"));
  TOpenPixDialog d(nullptr);
  d.SetInitialDir(dir.path().string());
  Run(d, mrCancel, [&](TOpenPixForm* f) {
    // An event posted before the choice is handled while the file loads.
    bool answeredWhileLoading = false;
    // A zero-delay timer only fires if events are pumped. It runs during the click's load and
    // records whether the progress bar was up at that moment.
    QTimer::singleShot(0, [&] { answeredWhileLoading = d.ProgressBar->GetVisible(); });
    ClickEntry(f, "pages.tif");
    EXPECT_TRUE(answeredWhileLoading);
    EXPECT_EQ(d.PreviewFrameCount(), 3);
    EXPECT_EQ(d.PicLabel1->GetCaption(), "40 x 30 pixel , 3 frames");
    // Its pages go to the thumbnail strip.
    EXPECT_EQ(d.PixMView->GetImageCount(), 3);
    // ".tiff" is one picture to the preview.
    ClickEntry(f, "pages.tiff");
    EXPECT_EQ(d.PreviewFrameCount(), 1);
    EXPECT_EQ(d.PicLabel1->GetCaption(), "40 x 30 pixel");
  });
}

TEST_F(OpenDialogTest, ATypeChangeGivesTypedNamesTheNewTypesExtension) {
  struct TCase {
    const char* defaultExt;
    const char* picked;  // the type chosen in the box, none when empty
    const char* chosen;
  };
  // The cases cover three rules. With no type picked the default extension is used. A picked
  // type's extension wins over the default. An empty default still takes the picked type's
  // extension.
  for (const TCase& c : {TCase{"jpg", "", "foo.jpg"}, TCase{"jpg", "*.png", "foo.png"},
                         TCase{"", "*.bmp", "foo.bmp"}, TCase{"jpg", "*.jpg", "foo.jpg"}}) {
    SCOPED_TRACE(std::string(c.defaultExt) + " " + c.picked);
    TOpenPixDialog d(nullptr);
    d.SetInitialDir(dir.path().string());
    d.DefaultExt = c.defaultExt;
    EXPECT_TRUE(Run(d, mrOk, [&](TOpenPixForm* f) {
      if (*c.picked) Pick(f->TypeCombo, FilterIndexOf(d.Filter, c.picked) - 1);
      Type(f->NameEdit, "foo");
      Click(f->OkButton);
    }));
    EXPECT_EQ(d.GetFileName(), dir.file(c.chosen));
  }
}

TEST_F(OpenDialogTest, SaveTypeChangeReplacesTheLastExtension) {
  TSavePixDialog d(nullptr);
  d.SetInitialDir(dir.path().string());
  EXPECT_TRUE(Run(d, mrOk, [&](TOpenPixForm* f) {
    EXPECT_EQ(f->GetCaption(), "另存为");
    EXPECT_TRUE(d.AdvancedButton->GetVisible());
    Pick(f->TypeCombo, FilterIndexOf(d.Filter, "*.jpg") - 1);
    Type(f->NameEdit, "card.front.jpg");
    // Only the part after the last dot is replaced: "card.front.jpg" becomes "card.front.png".
    Pick(f->TypeCombo, FilterIndexOf(d.Filter, "*.png") - 1);
    EXPECT_EQ(f->NameEdit->GetText(), "card.front.png");
    Type(f->NameEdit, "scan");
    // A name without an extension gets the new type's extension appended: "scan" becomes
    // "scan.tif".
    Pick(f->TypeCombo, FilterIndexOf(d.Filter, "*.tif") - 1);
    EXPECT_EQ(f->NameEdit->GetText(), "scan.tif");
    Type(f->NameEdit, "plain");
    Click(f->OkButton);
  }));
  // A name without an extension gets the type's first one.
  EXPECT_EQ(d.GetFileName(), dir.file("plain.tif"));
  struct TName {
    const char *name, *ext, *out;
  };
  // A dot inside a folder name or a leading dot does not count as an extension: "/x.y/name" and
  // ".hidden" both get the new extension appended.
  for (const TName& c : {TName{"a.b.jpg", ".png", "a.b.png"}, TName{"plain", ".tif", "plain.tif"},
                         TName{"/x.y/name", ".bmp", "/x.y/name.bmp"}, TName{".hidden", ".png", ".hidden.png"}})
    EXPECT_EQ(TSavePixDialog::ReplaceExtension(c.name, c.ext), c.out);
}

TEST_F(OpenDialogTest, AdvancedEditsTheAttachedParametersAndCancelPutsThemBack) {
  TPixIO io(nullptr);
  io.IEBitmap->Allocate(30, 20, ie24RGB);
  io.IOParams->JPEG_Quality = 60;
  // Turning off the simplified dialogs makes Advanced open the full parameters form with its
  // format pages.
  io.SimplifiedParamsDialogs = false;
  TSavePixDialog d(nullptr);
  d.SetAttachedPixIO(&io);
  d.SetAttachedPixIO(nullptr);  // ignored
  EXPECT_EQ(d.GetAttachedPixIO(), &io);
  d.SetInitialDir(dir.path().string());
  int shownPages = 0;
  dialogs.AnswerDialog([](TCommonDialog* c) { return c->RunPlatformDialog(); });
  dialogs.AnswerModal(mrCancel, [&](TCustomForm*) {
    Settle();
    TOpenPixForm* f = d.Form();
    // Extensions outside the table do nothing.
    Type(f->NameEdit, "photo.pix");
    const size_t before = dialogs.Records.size();
    Click(d.AdvancedButton);
    // No record was added, so no parameters dialog or message opened for ".pix".
    EXPECT_EQ(dialogs.Records.size(), before);
    Type(f->NameEdit, "photo.jpg");
    Click(d.AdvancedButton);
  });
  // The save-parameters dialog of the JPEG page: the quality goes to 90.
  dialogs.AnswerModal(mrOk, [&](TCustomForm* form) {
    auto* p = static_cast<TfIOPreviews*>(form);
    shownPages = p->ActivePageTag();
    QTest::mouseClick(p->Edit22->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::keyClick(p->Edit22->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(p->Edit22->Widget(), "90");
    Click(p->Button1);
  });
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(shownPages, iopJPEG1);
  // The save form itself was cancelled, so the quality is back to 60 even though the inner dialog
  // accepted 90.
  EXPECT_EQ(io.IOParams->JPEG_Quality, 60);
  EXPECT_EQ(dialogs.Pending(), 0u);

  // The TGA page for ".win"; OK keeps what was chosen.
  AnswerAdvanced(d, "photo.win", true);
  dialogs.AnswerModal(mrOk, [&](TCustomForm* form) {
    auto* p = static_cast<TfIOPreviews*>(form);
    shownPages = p->ActivePageTag();
    WindowClick(p->CheckBox1, {6, 8});
    Settle();
    Click(p->Button1);
  });
  // The value is read before the run, so the test checks that it flipped without assuming its
  // default.
  const bool compressed = io.IOParams->TGA_Compressed;
  EXPECT_TRUE(d.Execute());
  EXPECT_EQ(shownPages, iopTGA1);
  EXPECT_NE(io.IOParams->TGA_Compressed, compressed);
}

TEST_F(OpenDialogTest, AMultiImageAttachmentGuardsItsFirstImage) {
  // The view is made with new because Free at the end deletes it.
  auto* view = new TPixMView(nullptr);
  TPixMIO* mio = view->GetPixMIO();
  TSavePixDialog d(nullptr);
  d.SetAttachedPixIO(mio);
  d.SetAttachedPixIO(view);  // a view is neither kind: ignored
  EXPECT_EQ(d.GetAttachedPixIO(), mio);
  d.SetInitialDir(dir.path().string());
  // Without images there is nothing to save: no dialog at all.
  const size_t shown = dialogs.Records.size();
  // With no images in the attachment, Execute returns false before any dialog is recorded.
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(dialogs.Records.size(), shown);

  for (int i = 0; i < 2; ++i) {
    TIEBitmap b;
    b.Allocate(30 + 10 * i, 20, ie24RGB);
    view->SetIEBitmapEx(view->AppendImage(), &b);
  }
  mio->GetParams(0)->JPEG_Quality = 60;
  mio->GetParams(1)->JPEG_Quality = 30;
  int quality = 0;
  // "Advanced..." edits the first image's record, Cancel puts it back.
  AnswerAdvanced(d, "frames.jpg", false, [&] { quality = mio->GetParams(0)->JPEG_Quality; });
  dialogs.AnswerModal(mrOk, [&](TCustomForm* form) {
    auto* p = static_cast<TfIOPreviews*>(form);
    EXPECT_EQ(p->IOParams, mio->GetParams(0));
    EXPECT_EQ(p->ActivePageTag(), iopJPEG1);
    Type(p->Edit22, "90");
    Click(p->Button1);
  });
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(quality, 90);
  EXPECT_EQ(mio->GetParams(0)->JPEG_Quality, 60);
  // Only the first image's record was edited and restored; the second keeps its 30.
  EXPECT_EQ(mio->GetParams(1)->JPEG_Quality, 30);
  EXPECT_EQ(dialogs.Pending(), 0u);

  // OK keeps the edit.
  AnswerAdvanced(d, "frames.jpg", true);
  dialogs.AnswerModal(mrOk, [&](TCustomForm* form) {
    auto* p = static_cast<TfIOPreviews*>(form);
    Type(p->Edit22, "75");
    Click(p->Button1);
  });
  EXPECT_TRUE(d.Execute());
  EXPECT_EQ(mio->GetParams(0)->JPEG_Quality, 75);
  // The component going clears the attachment.
  view->Free();
  EXPECT_EQ(d.GetAttachedPixIO(), nullptr);
}

TEST_F(OpenDialogTest, WithoutOptionsTheSaveFormIsSmallAndPlain) {
  TSavePixDialog d(nullptr);
  // ExOptions 0 hides Advanced, the preview check and the picture panel, and the form is expected
  // to shrink below 500 pixels wide.
  d.ExOptions = 0;
  d.SetInitialDir(dir.path().string());
  Run(d, mrCancel, [&](TOpenPixForm* f) {
    EXPECT_FALSE(d.AdvancedButton->GetVisible());
    EXPECT_FALSE(d.PreviewCheck->GetVisible());
    EXPECT_FALSE(d.PicturePanel->GetVisible());
    EXPECT_LT(f->GetClientWidth(), 500);
  });
  // With the options, the picture panel sits right of the list.
  d.ExOptions = sdShowPreview | sdShowAdvanced;
  Run(d, mrCancel, [&](TOpenPixForm* f) {
    EXPECT_TRUE(d.PicturePanel->GetVisible());
    // The picture panel's left edge is exactly the right edge of the form's static area.
    EXPECT_EQ(d.PicturePanel->GetLeft(), f->StaticRect().Right);
  });
}

TEST_F(OpenDialogTest, ZoomFullSizePreviewAndThePlainForm) {
  TOpenPixDialog d(nullptr);
  d.SetInitialDir(dir.path().string());
  Run(d, mrCancel, [&](TOpenPixForm* f) {
    ClickEntry(f, "b.jpg");
    Pick(d.ZoomCombo, 4);  // 100%
    EXPECT_DOUBLE_EQ(d.PixView->GetZoom(), 100);
    // A double click opens the picture at full size in a form of its own.
    std::string caption;
    int width = 0, height = 0;
    dialogs.AnswerModal(mrCancel, [&](TCustomForm* preview) {
      caption = preview->GetCaption();
      width = preview->GetClientWidth();
      height = preview->GetClientHeight();
      EXPECT_EQ(preview->Name, "PreviewForm");
    });
    // The double click lands on the preview picture and opens the full-size form, answered above.
    // That form's client area matches the picture's 200 x 120.
    WindowClick(d.PixView, {20, 20}, Qt::LeftButton, true);
    Settle();
    EXPECT_NE(caption.find(dir.file("b.jpg")), std::string::npos) << caption;
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 120);
    // Unchecking the preview blanks it and turns its buttons off.
    WindowClick(d.PreviewCheck, {6, 10});
    Settle();
    EXPECT_TRUE(d.PixView->GetIsEmpty());
    EXPECT_FALSE(d.PreviewButton->GetEnabled());
    EXPECT_EQ(d.PicLabel1->GetCaption(), "");
    // Checking the box again reloads the still-selected file, so its label comes back.
    WindowClick(d.PreviewCheck, {6, 10});
    Settle();
    EXPECT_EQ(d.PicLabel1->GetCaption(), "200 x 120 pixel");
  });
  // Without the extended part the information panel stays away.
  d.ExtendedDialog = false;
  Run(d, mrCancel, [&](TOpenPixForm*) {
    EXPECT_FALSE(d.InfoPanel->GetVisible());
    EXPECT_FALSE(d.ZoomCombo->GetVisible());
    EXPECT_FALSE(d.PicLabel1->GetVisible());
  });
}

}  // namespace
