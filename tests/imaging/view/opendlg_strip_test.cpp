// The open dialog's thumbnail strip: files of several frames previewed
// frame by frame, the play button and playback, the strip's keys and
// clicks, the full-size preview of the chosen frame, the clearing at close,
// and the Help button of a dialog with a help topic. Everything is driven
// through real clicks and keys on the dialog's own form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "imaging/core/iebitmap.h"
#include "imaging/io/giflzw.h"
#include "imaging/io/ielzwhooks.h"
#include "imaging/io/pixio.h"
#include "imaging/view/mview.h"
#include "imaging/view/opendlg.h"
#include "imaging/view/opendlg_form.h"
#include "imaging/view/pixmio.h"
#include "imaging/view/pixview.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/runtime/shellapi.h"
#include "platform/controls/stdctrls.h"
#include "platform/runtime/sysutils.h"
#include "support/gifhooks.h"
#include "support/testenv.h"
#include "dialog_input.h"

namespace {

using namespace dialoginput;

struct TFrame {
  int w, h;
  uint8_t r, g, b;
};

// One frame's picture: a plain colour.
void Fill(TPixIO& io, const TFrame& f) {
  io.IEBitmap->Allocate(f.w, f.h, ie24RGB);
  for (int y = 0; y < f.h; ++y) {
    auto* row = reinterpret_cast<TRGB*>(io.IEBitmap->GetScanLine(y));
    for (int x = 0; x < f.w; ++x) row[x] = TRGB{f.b, f.g, f.r};
  }
}

// A file of these frames: TIFF pages or GIF frames (by the extension).
void WriteFrames(const std::string& name, const std::vector<TFrame>& frames, int gifDelay = 2) {
  const bool gif = LowerCase(ExtractFileExt(name)) == ".gif";
  TPixIO io(nullptr);
  for (size_t i = 0; i < frames.size(); ++i) {
    Fill(io, frames[i]);
    io.IOParams->GIF_DelayTime = gifDelay;
    if (i == 0) {
      io.SaveToFile(name);
    } else if (gif) {
      io.IOParams->GIF_ImageIndex = int(i);
      io.InsertToFileGif(name);
    } else {
      io.IOParams->TIFF_ImageIndex = int(i);
      io.InsertToFileTIFF(name);
    }
  }
}

const std::vector<TFrame> kPages = {{40, 30, 200, 0, 0}, {150, 120, 0, 200, 0}, {60, 10, 0, 0, 200}};

class OpenStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFrames(dir.file("pages.tif"), kPages);
    WriteFrames(dir.file("two.tif"), {kPages[0], kPages[2]});
    std::filesystem::copy_file(dir.file("pages.tif"), dir.file("pages.tiff"));
    WriteFrames(dir.file("one.tif"), {kPages[1]});
    WriteFrames(dir.file("anim.gif"), {{64, 48, 250, 0, 0}, {64, 48, 0, 250, 0}, {64, 48, 0, 0, 250}});
    WriteFrames(dir.file("still.gif"), {{32, 32, 0, 250, 0}});
    WriteFrames(dir.file("a.png"), {{100, 100, 9, 9, 9}});
    // The animation's frames again as a video.
    TPixMView frames(nullptr);
    TPixMIO io(nullptr);
    io.SetAttachedMView(&frames);
    io.LoadFromFile(dir.file("anim.gif"));
    io.SaveToFile(dir.file("clip.avi"));
    std::ofstream(dir.file("junk.avi")) << "RIFF, but no video in it";
  }
  bool Run(TOpenPixDialog& d, TModalResult result, const std::function<void(TOpenPixForm*)>& user) {
    d.SetInitialDir(dir.path().string());
    dialogs.AnswerDialog([](TCommonDialog* c) { return c->RunPlatformDialog(); });
    dialogs.AnswerModal(result, [&](TCustomForm*) {
      Settle();
      user(d.Form());
    });
    return d.Execute();
  }
  static void ClickEntry(TOpenPixForm* f, const std::string& shown) {
    const int index = f->FileList->GetItems()->IndexOf(shown);
    ASSERT_GE(index, 0) << shown;
    const TRect r = f->FileList->ItemRect(index);
    WindowClick(f->FileList, {r.Left + 20, (r.Top + r.Bottom) / 2});
    Settle();
  }
  static void Key(TControl* c, Qt::Key key) {
    TPoint origin{0, 0};
    QTest::keyClick(HostWidget(c, origin), key);
    Settle();
  }
  // Pumps timers and paints until `done` or two seconds have passed.
  static bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Application->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  cwtest::TempDir dir;
  TScriptedDialogs dialogs;
  cwtest::TGifHooks gifHooks;  // GIF through the library's own coder
};

TEST_F(OpenStripTest, ManyFrameFilesGoToTheStripAndOthersToThePictureView) {
  struct TCase {
    const char* file;
    int frames;  // 0: previewed as one picture
  };
  // ".tiff" stays one picture whatever its pages; one page or one GIF
  // frame are single pictures too.
  const TCase cases[] = {{"pages.tif", 3}, {"pages.tiff", 0}, {"anim.gif", 3}, {"still.gif", 0},
                         {"two.tif", 2},   {"one.tif", 0},    {"a.png", 0},    {"clip.avi", 3}, {"pages.tif", 3}};
  TOpenPixDialog d(nullptr);
  Run(d, mrCancel, [&](TOpenPixForm* f) {
    EXPECT_FALSE(d.PixMView->GetVisible());
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.file);
      ClickEntry(f, c.file);
      const bool strip = c.frames > 0;
      EXPECT_EQ(d.PixMView->GetVisible(), strip);
      EXPECT_EQ(d.PixView->GetVisible(), !strip);
      EXPECT_EQ(d.PlayButton->GetEnabled(), strip);
      EXPECT_TRUE(d.PreviewButton->GetEnabled());
      EXPECT_EQ(d.PixMView->GetImageCount(), c.frames);
      // The loader keeps exactly one record per frame from file to file.
      EXPECT_EQ(d.FrameLoader->GetParamsCount(), c.frames);
      EXPECT_EQ(d.PreviewFrameCount(), strip ? c.frames : 1);
      EXPECT_EQ(d.PixView->GetIsEmpty(), strip);
      EXPECT_EQ(d.PixMView->GetSelectedIndex(), strip ? 0 : -1);
    }
    // A video we cannot read previews nothing.
    ClickEntry(f, "junk.avi");
    EXPECT_EQ(d.PixMView->GetImageCount(), 0);
    EXPECT_FALSE(d.PlayButton->GetEnabled());
    EXPECT_FALSE(d.PreviewButton->GetEnabled());
    EXPECT_EQ(d.PicLabel1->GetCaption(), "");
    EXPECT_EQ(d.InfoLabel2->GetCaption(), "");
    // The strip's own settings.
    EXPECT_EQ(d.PixMView->GetThumbWidth(), 100);
    EXPECT_EQ(d.PixMView->GetThumbHeight(), 109);
    EXPECT_EQ(d.PixMView->GetBackground(), clWhite);
    EXPECT_EQ(d.PixMView->GetScrollBars(), ssHorizontal);
  });
  // Closing leaves nothing in either view.
  EXPECT_EQ(d.PixMView->GetImageCount(), 0);
  EXPECT_EQ(d.FrameLoader->GetParamsCount(), 0);
  EXPECT_TRUE(d.PixView->GetIsEmpty());
}

TEST_F(OpenStripTest, KeysAndClicksInTheStripShowTheChosenFrame) {
  TOpenPixDialog d(nullptr);
  Run(d, mrCancel, [&](TOpenPixForm* f) {
    ClickEntry(f, "pages.tif");
    // Three frames of 30 rows of 120 bytes: 10800 bytes.
    EXPECT_EQ(d.PicLabel1->GetCaption(), "40 x 30 pixel , 3 frames");
    const std::string info = d.InfoLabel2->GetCaption();
    EXPECT_EQ(info.substr(info.find("   Mem: ")), "   Mem: 10 Kb");
    EXPECT_NE(d.InfoLabel1->GetCaption().find("TIFF"), std::string::npos);
    // A click on the second thumbnail; the keys then move from there.
    const int x = d.PixMView->GetImageX(1) - d.PixMView->GetViewX() + 50;
    WindowClick(d.PixMView, {x, 60});
    Settle();
    EXPECT_EQ(d.PixMView->GetSelectedIndex(), 1);
    EXPECT_EQ(d.PicLabel1->GetCaption(), "150 x 120 pixel , 3 frames");
    Key(d.PixMView, Qt::Key_Right);
    EXPECT_EQ(d.PixMView->GetSelectedIndex(), 2);
    EXPECT_EQ(d.PicLabel1->GetCaption(), "60 x 10 pixel , 3 frames");
    Key(d.PixMView, Qt::Key_Home);
    EXPECT_EQ(d.PicLabel1->GetCaption(), "40 x 30 pixel , 3 frames");
    Key(d.PixMView, Qt::Key_End);
    Key(d.PixMView, Qt::Key_Left);
    EXPECT_EQ(d.PixMView->GetSelectedIndex(), 1);
    EXPECT_EQ(d.PicLabel1->GetCaption(), "150 x 120 pixel , 3 frames");
    // The full-size preview holds that frame.
    int width = 0, height = 0;
    dialogs.AnswerModal(mrCancel, [&](TCustomForm* preview) {
      width = preview->GetClientWidth();
      height = preview->GetClientHeight();
    });
    Click(d.PreviewButton);
    EXPECT_EQ(width, 150);
    EXPECT_EQ(height, 120);
    // Unchecking the preview empties the strip and turns its buttons off.
    WindowClick(d.PreviewCheck, {6, 10});
    Settle();
    EXPECT_EQ(d.PixMView->GetImageCount(), 0);
    EXPECT_FALSE(d.PlayButton->GetEnabled());
    EXPECT_FALSE(d.PreviewButton->GetEnabled());
    EXPECT_EQ(d.PicLabel1->GetCaption(), "");
  });
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(OpenStripTest, ThePlayButtonPlaysTheFramesAndClosingStopsThem) {
  TOpenPixDialog d(nullptr);
  Run(d, mrCancel, [&](TOpenPixForm* f) {
    ClickEntry(f, "anim.gif");
    EXPECT_FALSE(d.PixMView->GetPlaying());
    Click(d.PlayButton);
    EXPECT_TRUE(d.PlayButton->GetDown());
    EXPECT_TRUE(d.PixMView->GetPlaying());
    EXPECT_EQ(d.PixMView->GetDisplayMode(), mdSingle);
    EXPECT_FALSE(d.PreviewButton->GetEnabled());
    EXPECT_FALSE(d.ZoomCombo->GetEnabled());
    // The timer steps through every frame, and round again.
    std::set<int> seen;
    int steps = 0, last = d.PixMView->GetVisibleFrame();
    EXPECT_TRUE(PumpUntil([&] {
      const int now = d.PixMView->GetVisibleFrame();
      if (now != last) ++steps, last = now;
      seen.insert(now);
      return seen.size() == 3 && steps >= 4;
    }));
    // The labels keep the chosen frame's information meanwhile.
    EXPECT_EQ(d.PicLabel1->GetCaption(), "64 x 48 pixel , 3 frames");
    // Up again: stopped, back to the grid with the first frame chosen.
    Click(d.PlayButton);
    EXPECT_FALSE(d.PixMView->GetPlaying());
    EXPECT_EQ(d.PixMView->GetDisplayMode(), mdGrid);
    EXPECT_EQ(d.PixMView->GetSelectedIndex(), 0);
    EXPECT_TRUE(d.PreviewButton->GetEnabled());
    EXPECT_TRUE(d.ZoomCombo->GetEnabled());
    // Another file while playing stops it.
    Click(d.PlayButton);
    ClickEntry(f, "pages.tif");
    EXPECT_FALSE(d.PixMView->GetPlaying());
    EXPECT_FALSE(d.PlayButton->GetDown());
    ClickEntry(f, "anim.gif");
    Click(d.PlayButton);
    EXPECT_TRUE(d.PixMView->GetPlaying());
    Click(f->CancelButton);
  });
  EXPECT_FALSE(d.PixMView->GetPlaying());
  EXPECT_EQ(d.PixMView->GetImageCount(), 0);
  // Nothing plays on after the close.
  const int frame = d.PixMView->GetVisibleFrame();
  PumpUntil([] { return false; });
  EXPECT_EQ(d.PixMView->GetVisibleFrame(), frame);
}

TEST_F(OpenStripTest, ANewChoiceWhileFramesLoadStopsTheLoad) {
  TOpenPixDialog d(nullptr);
  Run(d, mrCancel, [&](TOpenPixForm* f) {
    ClickEntry(f, "anim.gif");
    // Chosen while the pages load: the load stops, the newer file shows.
    bool playableWhileLoading = true;
    QTimer::singleShot(0, [&] {
      playableWhileLoading = d.PlayButton->GetEnabled();
      ClickEntry(f, "a.png");
    });
    ClickEntry(f, "pages.tif");
    EXPECT_FALSE(playableWhileLoading);
    EXPECT_EQ(f->NameEdit->GetText(), "a.png");
    EXPECT_EQ(d.PicLabel1->GetCaption(), "100 x 100 pixel");
    EXPECT_FALSE(d.PixView->GetIsEmpty());
    // Fitted to the view, not left at the zoom a fit of the empty view
    // would give (its blank dot blown up to the view's height).
    EXPECT_LT(d.PixView->GetZoom(), 250.0);
    EXPECT_EQ(d.PixMView->GetImageCount(), 0);
    EXPECT_EQ(d.FrameLoader->GetParamsCount(), 0);
    EXPECT_FALSE(d.PlayButton->GetEnabled());
  });
}

TEST_F(OpenStripTest, AlwaysAnimatePlaysAnimationsButNotPages) {
  TOpenPixDialog d(nullptr);
  d.AlwaysAnimate = true;
  Run(d, mrCancel, [&](TOpenPixForm* f) {
    EXPECT_FALSE(d.PlayButton->GetVisible());
    ClickEntry(f, "anim.gif");
    EXPECT_TRUE(d.PixMView->GetPlaying());
    EXPECT_TRUE(d.PlayButton->GetDown());
    ClickEntry(f, "pages.tif");
    EXPECT_FALSE(d.PixMView->GetPlaying());
    EXPECT_FALSE(d.PlayButton->GetDown());
    ClickEntry(f, "clip.avi");
    EXPECT_TRUE(d.PixMView->GetPlaying());
    // Without a GIF decoder a GIF is no animation.
    DefGIF_LZWDECOMPFUNC = nullptr;
    IEUpdateGIFStatus();
    ClickEntry(f, "anim.gif");
    EXPECT_FALSE(d.PixMView->GetVisible());
    EXPECT_FALSE(d.PixMView->GetPlaying());
    DefGIF_LZWDECOMPFUNC = GIFLZWDecompress;
    IEUpdateGIFStatus();
  });
}

TEST_F(OpenStripTest, HelpButtonOpensTheHelpPagesOnlyWithAHelpTopic) {
  std::ofstream(dir.file("help.html")) << "<html></html>";
  std::vector<std::string> opened;
  SetDesktopHandler([&](const TDesktopRequest& r) {
    opened.push_back(r.Target);
    return true;
  });
  const std::string keptHelp = Application->HelpFile;
  Application->HelpFile = dir.file("help.html");
  TOpenPixDialog d(nullptr);
  int plainHeight = 0;
  Run(d, mrCancel, [&](TOpenPixForm* f) {
    EXPECT_FALSE(f->HelpButton->GetVisible());
    plainHeight = f->GetClientHeight();
    d.DoHelp();  // no topic: nothing answered
  });
  EXPECT_TRUE(opened.empty());
  d.HelpContext = 12;
  Run(d, mrCancel, [&](TOpenPixForm* f) {
    ASSERT_TRUE(f->HelpButton->GetVisible());
    // Its own row: below Cancel, above the information panel.
    EXPECT_EQ(f->GetClientHeight(), plainHeight + 30);
    EXPECT_GE(f->HelpButton->GetTop(), f->CancelButton->GetTop() + f->CancelButton->GetHeight());
    EXPECT_LE(f->HelpButton->GetTop() + f->HelpButton->GetHeight(), d.InfoPanel->GetTop());
    Click(f->HelpButton);
  });
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("help.html"), std::string::npos) << opened[0];
  // Without help pages the request fails quietly.
  Application->HelpFile.clear();
  EXPECT_FALSE(Application->HelpContext(12));
  Application->HelpFile = dir.file("gone.html");
  EXPECT_FALSE(Application->HelpContext(12));
  EXPECT_EQ(opened.size(), 1u);
  Application->HelpFile = keptHelp;
  SetDesktopHandler({});
}

// The picture of the dialog with an animation in the strip, for the docs
// (written only when CW_SHOT_DIR names a folder).
TEST_F(OpenStripTest, ScreenshotOfTheStrip) {
  const char* shots = std::getenv("CW_SHOT_DIR");
  TOpenPixDialog d(nullptr);
  Run(d, mrCancel, [&](TOpenPixForm* f) {
    ClickEntry(f, "anim.gif");
    WindowClick(d.PixMView, {160, 60});
    Settle();
    f->Invalidate();
    Settle();
    if (shots) f->Widget()->grab().save(QString::fromStdString(std::string(shots) + "/open-picture-strip.png"));
    EXPECT_EQ(d.PixMView->GetSelectedIndex(), 1);
  });
}

}  // namespace
