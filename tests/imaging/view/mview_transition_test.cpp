// The thumbnail view's change of the shown frame: at once, or through a
// transition effect that locks the view's painting while it runs; each
// played frame painted before the frame number moves on; a frame's cell
// centred in the view.
#include "mview_fixture.h"

namespace {

const uint32_t kFrameColours[] = {0x100000, 0x400000, 0x800000};

class MViewTransitionTest : public MViewTest {
 protected:
  // Three 50 x 50 frames of the colours above, shown one at a time.
  void AddFrames() {
    view->SetBackGround(TColor(0xFFFFFF));
    view->Style = iemsFlat;
    for (uint32_t colour : kFrameColours) {
      const int idx = view->AppendImage();
      TIEBitmap b;
      b.Allocate(50, 50, ie24RGB);
      for (int y = 0; y < 50; ++y) {
        auto* row = reinterpret_cast<TRGB*>(b.GetScanLine(y));
        for (int x = 0; x < 50; ++x) row[x] = TRGB{0, 0, uint8_t(colour >> 16)};
      }
      view->SetIEBitmapEx(idx, &b);
    }
    view->Deselect();
  }
};

TEST_F(MViewTransitionTest, ATransitionLocksPaintingUntilItEnds) {
  AddFrames();
  view->SetDisplayMode(mdSingle);
  PaintNow();
  ASSERT_EQ(Shown(50, 50), kFrameColours[0]);
  view->TransitionEffect = iettCrossDissolve;
  view->TransitionDuration = 300;
  view->SetVisibleFrame(2);
  EXPECT_EQ(view->GetVisibleFrame(), 2);
  EXPECT_TRUE(view->GetTransitionRunning());
  // A paint asked for meanwhile draws nothing over the effect.
  PaintNow();
  EXPECT_EQ(Shown(50, 50), kFrameColours[0]);
  // The effect passes through blends of the two frames on its way.
  bool blended = false;
  ASSERT_TRUE(PumpUntil([&] {
    const uint32_t now = Shown(50, 50);
    blended |= now != kFrameColours[0] && now != kFrameColours[2];
    return !view->GetTransitionRunning();
  }));
  EXPECT_TRUE(blended);
  PumpUntil([&] { return Shown(50, 50) == kFrameColours[2]; }, 1000);
  EXPECT_EQ(Shown(50, 50), kFrameColours[2]);
  PaintNow();
  EXPECT_EQ(Shown(50, 50), kFrameColours[2]);
  // Without an effect, or with no time for one, the frame changes at once.
  struct TCase {
    TIETransitionType effect;
    int duration, frame;
  };
  for (const TCase& c : {TCase{iettNone, 300, 1}, TCase{iettLeftRight1, 0, 0}}) {
    view->TransitionEffect = c.effect;
    view->TransitionDuration = c.duration;
    view->SetVisibleFrame(c.frame);
    EXPECT_FALSE(view->GetTransitionRunning());
    PaintNow();
    EXPECT_EQ(Shown(50, 50), kFrameColours[c.frame]) << c.frame;
  }
  // Out of range, or the frame already shown: nothing starts.
  view->TransitionEffect = iettCrossDissolve;
  for (int f : {0, -1, 3}) {
    view->SetVisibleFrame(f);
    EXPECT_FALSE(view->GetTransitionRunning()) << f;
    EXPECT_EQ(view->GetVisibleFrame(), 0);
  }
}

TEST_F(MViewTransitionTest, PlaybackPaintsEachFrameBeforeMovingOn) {
  AddFrames();
  for (int i = 0; i < 3; ++i) view->SetImageDelayTime(i, 200);
  std::vector<int> drawn;
  view->OnImageDraw = [&](TObject*, int idx, int, int, TCanvas*) { drawn.push_back(idx); };
  view->SetPlaying(true);
  // Frame 0 is on the screen now, for its own delay; the next is due.
  EXPECT_EQ(drawn, std::vector<int>{0});
  EXPECT_EQ(Shown(50, 50), kFrameColours[0]);
  EXPECT_EQ(view->GetVisibleFrame(), 1);
  ASSERT_TRUE(PumpUntil([&] { return drawn.size() >= 3 && drawn.back() == 2; }));
  EXPECT_EQ(drawn[1], 1);
  view->SetPlaying(false);
}

TEST_F(MViewTransitionTest, CenterFrameCentresTheFramesCell) {
  AddImages(10);
  view->SetVisibleFrame(5);
  view->CenterFrame();
  const int expected = view->GetImageX(5) - (view->GetClientWidth() - view->GetThumbWidth()) / 2;
  EXPECT_EQ(view->GetViewX(), std::min(expected, view->GetMaximumViewX()));
  EXPECT_GT(view->GetViewX(), 0);
  // The first frame's cell cannot go further right than the start.
  view->SetVisibleFrame(0);
  view->CenterFrame();
  EXPECT_EQ(view->GetViewX(), 0);
}

}  // namespace
