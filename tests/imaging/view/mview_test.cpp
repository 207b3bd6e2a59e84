// The thumbnail view's layout, image list, range checks, and selection by
// real mouse, wheel and key events.
#include <climits>

#include "mview_fixture.h"

namespace {

// One expected layout: where image idx lands (x, y, row and column) and the total content size,
// for a given grid width and display mode.
struct LayoutCase {
  const char* name;
  int gridWidth;
  TIEMDisplayMode mode;
  int idx, x, y, row, col;
  int contentW, contentH;
};

}  // namespace

TEST_F(MViewTest, LayoutPlacesCellsByGridWidthAndMode) {
  // Cells sit on a 104-pixel pitch after a 4-pixel margin. So in one row image 4 is at 4 + 4 * 104
  // = 420, and the content is 5 * 104 + 4 = 524 wide. With three columns image 4 is at row 1,
  // column 1, which is (108, 108).
  const LayoutCase cases[] = {
      {"one row", 0, mdGrid, 4, 420, 4, 0, 4, 524, 108},
      {"as many as fit", -1, mdGrid, 4, 108, 108, 1, 1, 212 + 104, 108 + 104},
      {"two columns", 2, mdGrid, 2, 4, 108, 1, 0, 108 + 104, 212 + 104},
      {"single", -1, mdSingle, 4, 0, 0, 0, 0, 104, 104},
  };
  AddImages(5);
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    view->SetGridWidth(c.gridWidth);
    view->SetDisplayMode(c.mode);
    EXPECT_EQ(view->GetImageX(c.idx), c.x);
    EXPECT_EQ(view->GetImageY(c.idx), c.y);
    EXPECT_EQ(view->GetImageRow(c.idx), c.row);
    EXPECT_EQ(view->GetImageCol(c.idx), c.col);
    EXPECT_EQ(view->ContentWidth(), c.contentW);
    EXPECT_EQ(view->ContentHeight(), c.contentH);
  }
  // A control narrower than one cell puts everything on one row.
  view->SetDisplayMode(mdGrid);
  // The grid width is still -1 from the last case, so the column count comes from the control's
  // width. 60 pixels is less than one 104-pixel pitch, and instead of zero columns the view falls
  // back to a single row.
  view->SetBounds(0, 0, 60, 230);
  EXPECT_EQ(view->GetImageRow(4), 0);
  EXPECT_EQ(view->GetImageCol(4), 4);
}

TEST_F(MViewTest, HitTestingIncludesTheRowBelowButNotTheColumnRight) {
  AddImages(3);
  EXPECT_EQ(view->ImageAtPos(4, 4), 0);
  EXPECT_EQ(view->ImageAtPos(103, 104), 0);  // one below the last row
  EXPECT_EQ(view->ImageAtPos(104, 50), -1);  // one right of the last column
  EXPECT_EQ(view->ImageAtPos(2, 50), -1);    // the border
  EXPECT_EQ(view->ImageAtPos(330, 50), -1);  // past the last image
  // Past the last image the insertion point is the image count, 3. At x 110, just inside the
  // second cell, it is that cell's index, 1.
  EXPECT_EQ(view->InsertingPoint(330, 50), 3);
  EXPECT_EQ(view->InsertingPoint(110, 50), 1);
}

TEST_F(MViewTest, EveryIndexIsRangeChecked) {
  AddImages(3);
  // These cover one before and one past the list and both int limits. Each getter must return its
  // empty value, and each setter or action must leave the list untouched, which the colour check
  // after the loop confirms.
  for (int bad : {-1, 3, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(view->GetImageWidth(bad), 0);
    EXPECT_EQ(view->GetImageOriginalHeight(bad), 0);
    EXPECT_EQ(view->GetImageX(bad), 0);
    EXPECT_EQ(view->GetImageID(bad), -1);
    EXPECT_EQ(view->GetImageFileName(bad), "");
    EXPECT_EQ(view->GetImageTopText(bad), nullptr);
    EXPECT_EQ(view->GetBitmap(bad), nullptr);
    EXPECT_EQ(view->GetImageVisibility(bad), 0);
    EXPECT_FALSE(view->DeleteImageNU(bad));
    view->SetImageFileName(bad, "x.bmp");
    view->SetImageID(bad, 7);
    view->SetImageDelayTime(bad, 5);
    view->SetImageOriginalWidth(bad, 5);
    view->SetIEBitmapEx(bad, nullptr);
    view->ReleaseBitmap(bad);
    view->UnSelectImage(bad);
    view->MoveImage(bad, 0);
    // Only negative destinations are tried, since a destination past the end is a legal move to
    // the end, as MoveImage(1, 99) shows later. For the other values this moves image 0 onto
    // itself.
    view->MoveImage(0, bad < 0 ? bad : 0);
    view->SetSelectedItem(bad);
    EXPECT_EQ(view->GetSelectedIndex(), -1);
    EXPECT_FALSE(view->SetImageFromFile(bad, File("none.bmp")));
  }
  EXPECT_EQ(view->GetImageCount(), 3);
  // AddImages gives image i the colour (i, 2i, 3i), so image 2 reads 0x020406 only if nothing
  // moved or changed.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(StoredColour(i), uint32_t(i << 16 | (2 * i) << 8 | 3 * i));
}

TEST_F(MViewTest, DeletingKeepsTheSameImageCurrent) {
  struct Case {
    const char* name;
    int current, deleted;
    int expectedIndex;
    uint32_t expectedColourOf;  // which original image is then current
  } cases[] = {
      {"before the current", 2, 1, 1, 2},
      {"after the current", 2, 3, 2, 2},
      {"the current, images follow", 2, 2, 2, 3},
      {"the current and last", 4, 4, 3, 3},
  };
  // Each case starts from five fresh images. For example, with image 2 current, deleting image 1
  // shifts it to index 1 while it still holds original 2's colour.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->Clear();
    AddImages(5);
    view->SetSelectedItem(c.current);
    view->DeleteImage(c.deleted);
    EXPECT_EQ(view->GetImageCount(), 4);
    EXPECT_EQ(view->GetSelectedIndex(), c.expectedIndex);
    EXPECT_EQ(StoredColour(view->GetSelectedIndex()), c.expectedColourOf << 16 | (2 * c.expectedColourOf) << 8 |
                                                          3 * c.expectedColourOf);
    // A delete leaves GetLastOp at 2, and reading it once resets it, so the second read gives 0.
    EXPECT_EQ(view->GetLastOp(), 2);
    EXPECT_EQ(view->GetLastOp(), 0);
  }
}

TEST_F(MViewTest, MovingAndDeletingSelectedImages) {
  AddImages(5);
  view->SetSelectedItem(0);
  // The selection follows the moved image to index 3, and the images after index 0 shift up, so
  // original 1 is now first.
  view->MoveImage(0, 3);
  EXPECT_EQ(view->GetSelectedIndex(), 3);
  EXPECT_EQ(StoredColour(3), 0u);
  EXPECT_EQ(StoredColour(0), 0x010203u);
  // After the first move the order is 1, 2, 3, 0, 4. Moving index 1 (original 2) to 99 puts it
  // last, at index 4.
  view->MoveImage(1, 99);  // to the end
  EXPECT_EQ(StoredColour(4), 0x020406u);

  view->Clear();
  AddImages(5);
  view->SetEnableMultiSelect(true);
  // In a single row, cell i is centred near x 54 + 104 * i, so these clicks pick images 0 and 2,
  // leaving originals 1, 3 and 4 after the delete.
  Click({54, 54});
  Click({262, 54}, Qt::ControlModifier);
  ASSERT_EQ(view->MultiSelectedImagesCount(), 2);
  view->DeleteSelectedImages();
  ASSERT_EQ(view->GetImageCount(), 3);
  EXPECT_EQ(StoredColour(0), 0x010203u);
  EXPECT_EQ(StoredColour(1), 0x030609u);
  EXPECT_EQ(StoredColour(2), 0x04080Cu);
}

TEST_F(MViewTest, ClicksSelectAndTellOnlyOfChanges) {
  AddImages(4);
  std::vector<int> told;
  view->OnImageSelect = [&](TObject*, int idx) { told.push_back(idx); };
  Click({158, 54});
  EXPECT_EQ(view->GetSelectedIndex(), 1);
  // Neither a click on the image already current nor one on a border fires OnImageSelect again, so
  // only the first click is reported.
  Click({158, 54});  // the current image again
  Click({2, 54});    // a border
  EXPECT_EQ(told, std::vector<int>({1}));
  // Selecting puts the current image into the view's bitmap, at the 40-pixel width AddImages
  // stored.
  ASSERT_NE(view->GetFBitmap(), nullptr);
  EXPECT_EQ(view->GetFBitmap()->GetWidth(), 40);
}

TEST_F(MViewTest, ControlAndShiftClicksBuildTheMultipleSelection) {
  AddImages(6);
  view->SetGridWidth(-1);  // three columns, two rows
  view->SetEnableMultiSelect(true);
  const TPoint cell[6] = {{54, 54}, {158, 54}, {262, 54}, {54, 158}, {158, 158}, {262, 158}};
  auto selected = [&] {
    std::set<int> s;
    for (int i = 0; i < view->MultiSelectedImagesCount(); ++i) s.insert(view->GetMultiSelectedImages(i));
    return s;
  };
  Click(cell[0]);
  // Without options, Shift selects the run of indices from the anchor, 0 through 4, across the row
  // break.
  Click(cell[4], Qt::ShiftModifier);
  EXPECT_EQ(selected(), std::set<int>({0, 1, 2, 3, 4}));
  // With iemoRegion, Shift selects the rectangle of rows 0 to 1 and columns 0 to 1 between the two
  // cells, which leaves out image 2.
  view->MultiSelectionOptions = iemoRegion;
  Click(cell[0]);
  Click(cell[4], Qt::ShiftModifier);
  EXPECT_EQ(selected(), std::set<int>({0, 1, 3, 4}));
  // Control-click on a selected image takes it out and leaves none current.
  Click(cell[4], Qt::ControlModifier);
  EXPECT_EQ(selected(), std::set<int>({0, 1, 3}));
  EXPECT_EQ(view->GetSelectedIndex(), -1);
}

TEST_F(MViewTest, WheelScrollsOneCellPitch) {
  AddImages(12);
  view->SetGridWidth(-1);  // four rows of three
  // Four rows make the content 4 * 104 + 4 = 420 high, and the client area is 230 high, so the
  // scroll limit is 190.
  ASSERT_EQ(view->GetMaximumViewY(), 420 - 230);
  Wheel({50, 50}, -120);
  // One wheel notch down (-120) scrolls one cell pitch, 104.
  EXPECT_EQ(view->GetViewY(), 104);
  Wheel({50, 50}, 120);
  EXPECT_EQ(view->GetViewY(), 0);
  Wheel({50, 50}, -120);
  Wheel({50, 50}, -120);
  EXPECT_EQ(view->GetViewY(), 190);  // held at the maximum
  // At ViewY 190, client y 30 is content y 220. That lies inside row 2 (which starts at 212) and
  // column 0, which holds image 6.
  EXPECT_EQ(view->ImageAtPos(54, 30), 6);
}

TEST_F(MViewTest, KeysMoveTheSelection) {
  AddImages(12);
  view->SetGridWidth(-1);
  view->SetSelectedItem(0);
  struct Step {
    Qt::Key key;
    int expected;
  } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Down, 4},     {Qt::Key_End, 11},  {Qt::Key_PageDown, 11},
               {Qt::Key_Up, 8},    {Qt::Key_PageUp, 2},   {Qt::Key_Left, 1},  {Qt::Key_Home, 0}};
  // With three columns, Down and Up step by 3. End and Home go to the last and first image,
  // PageDown at the end stays put, and PageUp from 8 lands on 2.
  for (const Step& s : steps) {
    Key(s.key);
    EXPECT_EQ(view->GetSelectedIndex(), s.expected) << "key " << s.key;
    // The new current image must report the same visibility value, 2, whichever way the selection
    // moved, including after End and Home.
    EXPECT_EQ(view->GetImageVisibility(s.expected), 2) << "key " << s.key;
  }
}

TEST_F(MViewTest, TheScrollBarScrollsByCellsAndPages) {
  AddImages(30);
  view->SetGridWidth(-1);  // ten rows of three
  view->SetScrollBars(ssVertical);
  const TScrollBarState& bar = view->ScrollBar(SB_VERT);
  ASSERT_TRUE(bar.Visible);
  // The bar works in a fixed range of 0 to 65535, so its position is scaled from pixels rather
  // than set in them; the check after the clicks tests that scaling.
  EXPECT_EQ(bar.Max, 65535);
  TPoint origin{0, 0};
  QWidget* host = HostWidget(view, origin);
  QScrollBar* sb = nullptr;
  // The last visible vertical Qt scroll bar among the host's children is taken as the view's bar.
  for (QScrollBar* s : host->findChildren<QScrollBar*>())
    if (s->orientation() == Qt::Vertical && s->isVisible()) sb = s;
  ASSERT_NE(sb, nullptr);
  // The arrow at the bottom: one cell pitch; the trough below the thumb: a page.
  QTest::mouseClick(sb, Qt::LeftButton, {}, QPoint(sb->width() / 2, sb->height() - 3));
  EXPECT_EQ(view->GetViewY(), 104);
  QTest::mouseClick(sb, Qt::LeftButton, {}, QPoint(sb->width() / 2, sb->height() - 30));
  EXPECT_EQ(view->GetViewY(), 104 + view->GetClientHeight());
  // The bar position is ViewY * 65536 / (client height + maximum ViewY - 1), allowed to be off by
  // one unit for rounding.
  EXPECT_NEAR(bar.Pos, view->GetViewY() * 65536.0 / (view->GetClientHeight() + view->GetMaximumViewY() - 1), 1);
  // Scrolled to the end, the whole content still fits the bar's range.
  view->Perform(WM_VSCROLL, SB_BOTTOM, 0);
  // Ten rows give content 10 * 104 + 4 = 1044 high, and SB_BOTTOM scrolls to 1044 minus the client
  // height.
  EXPECT_EQ(view->GetViewY(), view->ContentHeight() - view->GetClientHeight());
  // Twenty pixels above the bottom of the client area is in the last row, column 0, which holds
  // image 27.
  EXPECT_EQ(view->ImageAtPos(54, view->GetClientHeight() - 20), 27);
}

TEST_F(MViewTest, TheCurrentBitmapGoesBackToItsImageWhenEdited) {
  AddImages(2);
  view->SetSelectedItem(1);
  TBitmap* current = view->GetFBitmap();
  ASSERT_NE(current, nullptr);
  current->SetSize(10, 8);
  current->GetCanvas()->Brush->Color = TColor(0x00FF00);
  current->GetCanvas()->FillRect(Rect(0, 0, 10, 8));
  // Changing the selection is what writes the edited bitmap back into image 1, at its new 10 x 8
  // size.
  view->SetSelectedItem(0);
  EXPECT_EQ(view->GetImageWidth(1), 10);
  EXPECT_EQ(view->GetImageHeight(1), 8);
  EXPECT_EQ(StoredColour(1), 0x00FF00u);
  view->Style = iemsFlat;
  view->Update();
  PaintNow();
  EXPECT_EQ(Shown(158, 54), 0x00FF00u);  // drawn at its new size, fitted
}

TEST_F(MViewTest, ThumbnailsAreAtLeastOnePixel) {
  struct Case {
    int cellW, cellH, picW, picH;
    int storedW, storedH;
  } cases[] = {
      {100, 100, 1000, 1, 100, 1},  // a thin line keeps one row
      {0, 0, 40, 30, 1, 1},         // a cell of no size is one pixel
      {-5, 10, 40, 30, 1, 1},
  };
  // With ietThumb, images are stored shrunk to fit the thumb cell, while their original size is
  // kept separately.
  view->StoreType = ietThumb;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cellW << "x" << c.cellH);
    view->Clear();
    view->SetThumbWidth(c.cellW);
    view->SetThumbHeight(c.cellH);
    // Zero and negative thumb sizes are raised to at least one pixel.
    EXPECT_GE(view->GetThumbWidth(), 1);
    EXPECT_GE(view->GetThumbHeight(), 1);
    AddImages(1, c.picW, c.picH);
    // For example, a 1000 x 1 picture in a 100-pixel cell scales by 0.1 to 100 x 0.1, and its
    // height is kept at 1 row rather than 0.
    EXPECT_EQ(view->GetImageWidth(0), c.storedW);
    EXPECT_EQ(view->GetImageHeight(0), c.storedH);
    EXPECT_EQ(view->GetImageOriginalWidth(0), c.picW);
    PaintNow();
  }
}

TEST_F(MViewTest, DraggingAndShiftKeysExtendTheSelection) {
  AddImages(6);
  view->SetGridWidth(-1);
  view->SetEnableMultiSelect(true);
  auto selected = [&] {
    std::set<int> s;
    for (int i = 0; i < view->MultiSelectedImagesCount(); ++i) s.insert(view->GetMultiSelectedImages(i));
    return s;
  };
  // A drag from the empty space right of the cells anchors at image 0.
  Mouse(QEvent::MouseButtonPress, {330, 150}, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, {158, 158}, Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {158, 158}, Qt::LeftButton, Qt::NoButton);
  // With the anchor at image 0 and the release over image 4, the run 0 to 4 by index is selected,
  // and image 4 becomes current.
  EXPECT_EQ(selected(), std::set<int>({0, 1, 2, 3, 4}));
  EXPECT_EQ(view->GetSelectedIndex(), 4);
  // Shift with the arrows adds the images passed over.
  Click({54, 54});
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  // Shift with the arrows adds only the images stepped onto: Right reaches 1 and Down from 1
  // reaches 4, so 2 and 3 stay out.
  EXPECT_EQ(selected(), std::set<int>({0, 1, 4}));
  EXPECT_EQ(view->GetSelectedIndex(), 4);
  // An arrow without Shift drops the multiple selection and keeps just the image moved to, 3.
  Key(Qt::Key_Left);
  EXPECT_EQ(selected(), std::set<int>({3}));
}

TEST_F(MViewTest, ImageCacheSizeIsTheStoresMappingLimit) {
  // The default cache size of 10 is the same number as the store's mapping limit.
  EXPECT_EQ(view->GetImageCacheSize(), 10);
  EXPECT_EQ(view->ImageStore().GetMappingLimit(), 10);
  AddImages(6);
  auto readAll = [&] {
    for (int i = 0; i < view->GetImageCount(); ++i)
      EXPECT_EQ(StoredColour(i), uint32_t(i << 16 | 2 * i << 8 | 3 * i)) << i;
  };
  readAll();
  // Reading all six images maps all six, still within the limit of 10.
  EXPECT_EQ(view->ImageStore().GetMappedCount(), 6);
  // Lowering it unmaps at once; every image stays readable.
  view->SetImageCacheSize(2);
  EXPECT_EQ(view->ImageStore().GetMappedCount(), 2);
  readAll();
  // Reading every image again maps them in turn but never holds more than 2.
  EXPECT_EQ(view->ImageStore().GetMappedCount(), 2);
  PaintNow();
  EXPECT_LE(view->ImageStore().GetMappedCount(), 2);
  // Clear makes the new store with it.
  view->Clear();
  // Clear builds a new store, but with the limit set earlier rather than the default 10.
  EXPECT_EQ(view->ImageStore().GetMappingLimit(), 2);
  AddImages(4);
  readAll();
  EXPECT_EQ(view->ImageStore().GetMappedCount(), 2);
  // The store keeps at least one image mapped.
  view->SetImageCacheSize(0);
  // The view reports the 0 it was given, while the store holds its limit at 1, so reads still map
  // one image.
  EXPECT_EQ(view->GetImageCacheSize(), 0);
  EXPECT_EQ(view->ImageStore().GetMappingLimit(), 1);
  readAll();
  EXPECT_EQ(view->ImageStore().GetMappedCount(), 1);
}
