// TPixMIO: parameter records that follow the thumbnail view's images, and
// the frames of TIFF, GIF and AVI files loaded into and saved from it.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/io/avifile.h"
#include "imaging/view/pixmio.h"
#include "mview_fixture.h"
#include "support/gifhooks.h"
#include "support/testenv.h"

namespace {

class PixMIOTest : public MViewTest {
 protected:
  void SetUp() override {
    MViewTest::SetUp();
    mio = new TPixMIO(form);
  }
  // The records' positions as they stand.
  void ExpectNumbered() {
    for (int i = 0; i < mio->GetParamsCount(); ++i) {
      EXPECT_EQ(mio->GetParams(i)->TIFF_ImageIndex, i);
      EXPECT_EQ(mio->GetParams(i)->GIF_ImageIndex, i);
    }
  }
  // Every image deleted one by one.
  void DeleteAll() {
    while (view->GetImageCount() > 0) view->DeleteImage(0);
  }
  // The red byte of image idx's top left pixel.
  int RedOf(int idx) {
    TIEBitmap b;
    view->CopyToIEBitmap(idx, &b);
    return b.GetPixels(0, 0).r;
  }

  TPixMIO* mio = nullptr;
  cwtest::TGifHooks gifHooks;  // the GIF coders, as the card program's forms install them
};

TEST_F(PixMIOTest, RecordsFollowTheViewsInsertsAndDeletes) {
  AddImages(5);
  mio->SetAttachedMView(view);
  ASSERT_EQ(mio->GetParamsCount(), 5);
  ExpectNumbered();
  mio->GetParams(3)->JPEG_Quality = 33;

  view->DeleteImage(2);
  ASSERT_EQ(mio->GetParamsCount(), 4);
  EXPECT_EQ(mio->GetParams(2)->JPEG_Quality, 33);
  ExpectNumbered();

  view->InsertImageEx(2);  // a copy of the record it pushes on
  ASSERT_EQ(mio->GetParamsCount(), 5);
  EXPECT_EQ(mio->GetParams(2)->JPEG_Quality, 33);
  EXPECT_EQ(mio->GetParams(3)->JPEG_Quality, 33);
  view->InsertImageEx(99);  // past the end: a copy of the last
  EXPECT_EQ(mio->GetParamsCount(), 6);
  ExpectNumbered();
  EXPECT_EQ(mio->GetParams(-1), nullptr);
  EXPECT_EQ(mio->GetParams(6), nullptr);

  // Detached, the view's changes no longer reach the records.
  mio->SetAttachedMView(nullptr);
  view->DeleteImage(0);
  EXPECT_EQ(mio->GetParamsCount(), 6);
}

TEST_F(PixMIOTest, TiffPagesSaveInViewOrderAndLoadBeforeTheSelectedImage) {
  AddImages(3, 20, 10);
  mio->SetAttachedMView(view);
  const std::string tif = File("three.tif");
  mio->SaveToFile(tif);
  EXPECT_FALSE(mio->Aborting);

  DeleteAll();
  AddImages(5, 8, 8);
  view->SetSelectedItem(4);
  mio->LoadFromFile(tif);
  EXPECT_FALSE(mio->Aborting);
  ASSERT_EQ(view->GetImageCount(), 8);
  ASSERT_EQ(mio->GetParamsCount(), 8);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(view->GetImageWidth(4 + k), 20);
    EXPECT_EQ(RedOf(4 + k), k);  // image i has red i
    EXPECT_EQ(view->GetImageDelayTime(4 + k), 100);
    EXPECT_EQ(mio->GetParams(4 + k)->FileType, ieftTIFF);
  }
  EXPECT_EQ(RedOf(7), 4);  // the selected image moved behind the pages
  ExpectNumbered();
}

TEST_F(PixMIOTest, SquarePixelsOnRequest) {
  AddImages(1, 20, 10);
  mio->SetAttachedMView(view);
  mio->GetParams(0)->DPIX = 100;
  mio->GetParams(0)->DPIY = 50;
  const std::string tif = File("wide.tif");
  mio->SaveToFile(tif);
  for (const bool adjust : {false, true}) {
    DeleteAll();
    mio->AutoAdjustDPI = adjust;
    mio->LoadFromFile(tif);
    ASSERT_EQ(view->GetImageCount(), 1);
    EXPECT_EQ(view->GetImageWidth(0), 20);
    EXPECT_EQ(view->GetImageHeight(0), adjust ? 20 : 10);  // 10 / 50 x 100
    EXPECT_EQ(mio->GetParams(0)->DPIY, adjust ? 100 : 50);
  }
}

TEST_F(PixMIOTest, GifFramesWithoutDelayTakeThePreviousOne) {
  AddImages(3, 6, 4);
  mio->SetAttachedMView(view);
  const int delays[] = {0, 20, 0};
  for (int i = 0; i < 3; ++i) mio->GetParams(i)->GIF_DelayTime = delays[i];
  const std::string gif = File("anim.gif");
  mio->SaveToFile(gif);
  ASSERT_FALSE(mio->Aborting);

  DeleteAll();
  mio->LoadFromFile(gif);
  ASSERT_FALSE(mio->Aborting);
  ASSERT_EQ(view->GetImageCount(), 3);
  EXPECT_EQ(view->GetImageDelayTime(0), 10);
  EXPECT_EQ(view->GetImageDelayTime(1), 200);
  EXPECT_EQ(view->GetImageDelayTime(2), 200);
  EXPECT_EQ(mio->GetParams(1)->FileType, ieftGIF);
}

TEST_F(PixMIOTest, AviFramesLoadWithTheirDelayAndSaveAtTheFirstImagesRate) {
  mio->SetAttachedMView(view);
  mio->LoadFromFile(cwtest::DataPath("avi/bgr24.avi").string());
  ASSERT_FALSE(mio->Aborting);
  ASSERT_EQ(view->GetImageCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(view->GetImageDelayTime(i), 40);
    EXPECT_EQ(mio->GetParams(i)->GIF_DelayTime, 40);
    EXPECT_EQ(mio->GetParams(i)->Width, 33);
    EXPECT_EQ(mio->GetParams(i)->BitsPerSample, 8);
    EXPECT_EQ(mio->GetParams(i)->SamplesPerPixel, 3);
    EXPECT_EQ(mio->GetParams(i)->DPIX, gSystemDPIX);
  }

  // Saved back, with an odd-sized image in the middle.
  AddImages(1, 5, 5);
  view->MoveImage(3, 1);
  const std::string avi = File("back.avi");
  mio->SaveToFile(avi);
  TFileStream file(avi, fmOpenRead);
  TIEAviReader reader;
  ASSERT_TRUE(reader.Open(&file)) << reader.Error;
  EXPECT_EQ(reader.FrameCount(), 4);
  EXPECT_EQ(reader.Info().Scale, 1u);
  EXPECT_EQ(reader.Info().Rate, 25u);
  EXPECT_EQ(reader.Info().Width, 33);
  TIEBitmap frame1, frame0;
  reader.ReadFrame(0, &frame0);
  reader.ReadFrame(1, &frame1);
  EXPECT_EQ(frame1.GetPixels(7, 7), frame0.GetPixels(7, 7));  // the odd one repeats its neighbour

  // Nothing to read: aborted, nothing added; another extension: nothing at all.
  const int before = view->GetImageCount();
  mio->LoadFromFile(File("missing.avi"));
  EXPECT_TRUE(mio->Aborting);
  mio->LoadFromFile(File("picture.bmp"));
  EXPECT_EQ(view->GetImageCount(), before);
  EXPECT_THROW(mio->SaveToFile(File("no/such/folder/x.avi")), EInvalidGraphic);
}

// Clear tells the listeners of every deletion; MoveImage carries the moved
// image's record along and renumbers the rest.
TEST_F(PixMIOTest, RecordsFollowMoveImageAndClear) {
  AddImages(4);
  mio->SetAttachedMView(view);
  for (int i = 0; i < 4; ++i) mio->GetParams(i)->JPEG_Quality = 10 + i;
  auto qualities = [this] {
    std::vector<int> q;
    for (int i = 0; i < mio->GetParamsCount(); ++i) q.push_back(mio->GetParams(i)->JPEG_Quality);
    return q;
  };
  struct TCase {
    int from, to;
    std::vector<int> qualities;  // image i had red i and quality 10 + i
  };
  const TCase cases[] = {
      {0, 2, {11, 12, 10, 13}},
      {3, 0, {13, 11, 12, 10}},
      {1, 99, {13, 12, 10, 11}},  // past the end: to the end
      {2, 2, {13, 12, 10, 11}},   // no move
      {-1, 1, {13, 12, 10, 11}},  // not an image
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    view->MoveImage(c.from, c.to);
    EXPECT_EQ(qualities(), c.qualities);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(RedOf(i), c.qualities[size_t(i)] - 10);
    ExpectNumbered();
  }

  // A detached component keeps its order.
  TPixMIO other(nullptr);
  other.SetAttachedMView(view);
  other.GetParams(0)->JPEG_Quality = 1;
  other.SetAttachedMView(nullptr);
  view->MoveImage(0, 3);
  EXPECT_EQ(other.GetParams(0)->JPEG_Quality, 1);
  EXPECT_EQ(qualities(), (std::vector<int>{12, 10, 11, 13}));

  view->Clear();
  EXPECT_EQ(view->GetImageCount(), 0);
  EXPECT_EQ(mio->GetParamsCount(), 0);
  EXPECT_EQ(other.GetParamsCount(), 4);
  AddImages(2);
  EXPECT_EQ(mio->GetParamsCount(), 2);
  ExpectNumbered();
}

// A list change the view made before the component listened is counted
// once, by the attach, not again at the view's next notification.
TEST_F(PixMIOTest, AttachingCountsEarlierChangesOnce) {
  AddImages(5);
  view->InsertImageEx(5);  // LastOp stays set: nobody read it
  mio->SetAttachedMView(view);
  ASSERT_EQ(mio->GetParamsCount(), 6);
  view->Update();
  view->SetSelectedItem(2);
  EXPECT_EQ(mio->GetParamsCount(), 6);
  ExpectNumbered();
}

// The view's own component: made once, owned by the view, attached to it,
// reporting to the view's progress event, and gone with the view.
TEST_F(PixMIOTest, TheViewMakesItsOwnComponentOnDemand) {
  AddImages(3);
  int reported = 0;
  view->SetOnProgress([&](TObject*, int) { ++reported; });
  TPixMIO* own = view->GetPixMIO();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(view->GetPixMIO(), own);
  EXPECT_EQ(own->GetOwner(), view);
  EXPECT_EQ(own->GetAttachedMView(), view);
  EXPECT_EQ(own->GetParamsCount(), 3);
  own->OnProgress(own, 50);
  EXPECT_EQ(reported, 1);
  view->SetOnProgress({});
  EXPECT_FALSE(own->OnProgress);

  // Two components on one view both follow every change.
  mio->SetAttachedMView(view);
  own->GetParams(0)->JPEG_Quality = 7;
  mio->GetParams(0)->JPEG_Quality = 8;
  view->MoveImage(0, 2);
  EXPECT_EQ(own->GetParams(2)->JPEG_Quality, 7);
  EXPECT_EQ(mio->GetParams(2)->JPEG_Quality, 8);
  view->InsertImage(0);
  view->InsertImageEx(9);
  view->DeleteImage(1);
  ASSERT_EQ(own->GetParamsCount(), 4);
  ASSERT_EQ(mio->GetParamsCount(), 4);
  EXPECT_EQ(own->GetParams(2)->JPEG_Quality, 7);
  EXPECT_EQ(mio->GetParams(2)->JPEG_Quality, 8);
  // A listener that changes the list again does not hide the first change
  // from the listeners after it.
  bool again = true;
  const int first = view->RegisterBitmapChangeEvent([&](TObject*, bool) {
    if (again && view->GetToldOp() == 1) {
      again = false;
      view->DeleteImageNU(view->GetToldOpIdx());
    }
  });
  TPixMIO late(nullptr);
  late.SetAttachedMView(view);
  view->InsertImageEx(0);
  view->RemoveBitmapChangeEvent(first);
  EXPECT_EQ(view->GetImageCount(), 4);
  EXPECT_EQ(late.GetParamsCount(), 4);
  EXPECT_EQ(mio->GetParamsCount(), 4);

  // Freed with the view; the outside component forgets it.
  view->Free();
  view = nullptr;
  EXPECT_EQ(mio->GetAttachedMView(), nullptr);
  EXPECT_EQ(mio->GetParamsCount(), 4);  // surplus records stay
}

TEST_F(PixMIOTest, OtherExtensionsChangeNothing) {
  AddImages(2);
  mio->SetAttachedMView(view);
  const std::string bmp = File("picture.bmp");
  WriteSolidPicture(bmp, 8, 8, 200, 0, 0);
  const std::string before = cwtest::FileContents(bmp);
  for (const std::string& name : {bmp, File("noextension"), File("dot.folder/file")}) {
    mio->LoadFromFile(name);
    mio->SaveToFile(name);
  }
  EXPECT_EQ(view->GetImageCount(), 2);
  EXPECT_EQ(mio->GetParamsCount(), 2);
  EXPECT_EQ(cwtest::FileContents(bmp), before);
  EXPECT_FALSE(std::filesystem::exists(File("noextension")));
}

// Images fetched from their files keep what the files said in the view's
// own component's records, and still save in view order.
TEST_F(PixMIOTest, FetchedImagesKeepTheirFilesParameters) {
  WriteSolidPicture(File("a.tif"), 12, 6, 10, 0, 0);
  WriteSolidPicture(File("b.tif"), 12, 6, 20, 0, 0);
  WriteSolidPicture(File("c.png"), 12, 6, 30, 0, 0);
  for (int i = 0; i < 3; ++i) view->AppendImage();
  view->SetImageFileName(0, File("a.tif"));
  view->SetImageFileName(1, File("b.tif"));
  EXPECT_EQ(RedOf(1), 20);  // fetched at once
  EXPECT_EQ(RedOf(0), 10);
  ASSERT_TRUE(view->SetImageFromFile(2, File("c.png")));
  TPixMIO* own = view->GetPixMIO();
  ASSERT_EQ(own->GetParamsCount(), 3);
  EXPECT_EQ(own->GetParams(0)->FileType, ieftTIFF);
  EXPECT_EQ(own->GetParams(1)->FileType, ieftTIFF);
  EXPECT_EQ(own->GetParams(2)->FileType, ieftPNG);
  EXPECT_EQ(own->GetParams(1)->Width, 12);

  own->SaveToFile(File("all.tif"));
  ASSERT_FALSE(own->Aborting);
  view->Clear();
  mio->SetAttachedMView(view);
  mio->LoadFromFile(File("all.tif"));
  ASSERT_EQ(view->GetImageCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RedOf(i), 10 * (i + 1));
}

}  // namespace
