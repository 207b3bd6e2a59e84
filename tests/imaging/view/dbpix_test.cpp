#include "imaging/view/dbpix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "dialog_input.h"
#include "imaging/view/ioprevs.h"
#include "picfield_fixture.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/messages.h"

// A record grid as the view finds it among its parents: by class name.
class TDBCtrlGrid : public TWinControl {
 public:
  using TWinControl::TWinControl;
};

namespace {

using picfield::IsBlue;
using picfield::IsGreen;
using picfield::IsRed;

class PixDBViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = new TWinControl(nullptr);
    parent->SetBounds(0, 0, 400, 400);
    view = new TPixDBView(parent);
    view->SetParent(parent);
    view->SetBounds(0, 0, 200, 200);
    view->SetDataSource(&cards.source);
    view->SetDataField("PIC");
  }
  void TearDown() override { parent->Free(); }

  // The shown pixel; black outside the picture.
  QRgb Shown(int x, int y) {
    const QImage& image = view->GetFBitmap()->Image();
    return image.valid(x, y) ? image.pixel(x, y) : qRgb(0, 0, 0);
  }
  QSize ShownSize() { return view->GetFBitmap()->Image().size(); }
  bool ShowsBackground(int x, int y) {
    const int32_t bg = ColorToRGB(view->GetBackground());
    return Shown(x, y) == qRgb(GetRValue(bg), GetGValue(bg), GetBValue(bg));
  }
  // Edits the shown picture as an attached component would.
  void PaintGreen() {
    picfield::Paint24(*view->GetFBitmap(), 30, 20, [](int, int) { return clLime; });
    view->ImageChange();
  }

  picfield::CardTable cards;
  TWinControl* parent = nullptr;
  TPixDBView* view = nullptr;
};

TEST_F(PixDBViewTest, ShowsEachRecordsPictureAsTheCursorMoves) {
  const std::string bmp = picfield::SolidPicture(30, 20, clRed, ieftBMP);
  struct Case {
    const char* name;
    std::string bytes;
    QSize size;  // empty: the view shows no picture of the record
    std::function<bool(QRgb)> colour;
  };
  const Case cases[] = {
      {"BMP", bmp, QSize(30, 20), IsRed},
      {"JPEG", picfield::SolidPicture(40, 24, clBlue, ieftJPEG), QSize(40, 24), IsBlue},
      {"JPEG with stream header", picfield::SolidPicture(16, 16, clBlue, ieftJPEG, true), QSize(16, 16), IsBlue},
      {"empty", "", QSize(), nullptr},
      {"graphic field header before a BMP",
       picfield::GraphicFieldHeader() + picfield::SolidPicture(12, 10, clLime, ieftBMP), QSize(12, 10), IsGreen},
      // The JPEG is found by content a few bytes in, header or not.
      {"graphic field header before a JPEG",
       picfield::GraphicFieldHeader() + picfield::SolidPicture(12, 10, clLime, ieftJPEG), QSize(12, 10), IsGreen},
      {"text", "just words, no picture", QSize(), nullptr},
      {"BMP cut inside its header", bmp.substr(0, 30), QSize(), nullptr},
      {"truncated JPEG", picfield::SolidPicture(64, 64, clBlue, ieftJPEG).substr(0, 200), QSize(), nullptr},
  };
  for (const Case& c : cases) cards.Add(c.bytes);
  cards.table.First();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.size.isEmpty()) {
      // Whatever the size, what is there is background, not a picture.
      QSize s = ShownSize();
      if (!s.isEmpty()) { EXPECT_TRUE(ShowsBackground(s.width() / 2, s.height() / 2)); }
    } else {
      EXPECT_EQ(ShownSize(), c.size);
      EXPECT_TRUE(c.colour(Shown(c.size.width() / 2, c.size.height() / 2)));
    }
    EXPECT_FALSE(view->IsModified());
    cards.table.Next();
  }
}

TEST_F(PixDBViewTest, WritesTheEditedPictureBackInTheChosenFormat) {
  struct Case {
    const char* name;
    TDataFieldImageFormat format;
    bool streamHeaders;
    TIEFileType stored;
    const char* prefix;
  };
  const Case cases[] = {
      {"bitmap", ifBitmap, false, ieftBMP, "BM"},
      {"jpeg", ifJpeg, false, ieftJPEG, "\xFF\xD8"},
      {"jpeg with stream header", ifJpeg, true, ieftJPEG, "JFIF"},
  };
  EXPECT_EQ(view->GetJPegQuality(), 25);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cards.OnlyPicture(picfield::SolidPicture(8, 8, clRed, ieftBMP));
    ASSERT_TRUE(IsRed(Shown(4, 4)));
    view->StreamHeaders = c.streamHeaders;
    cards.table.Edit();
    PaintGreen();
    view->SetDataFieldImageFormat(c.format);
    EXPECT_TRUE(view->IsModified());
    cards.table.Post();

    const std::string stored = cards.Pic();
    EXPECT_EQ(stored.substr(0, std::strlen(c.prefix)), c.prefix);
    TMemoryStream bytes;
    bytes.Write(stored.data(), int64_t(stored.size()));
    bytes.SetPosition(0);
    EXPECT_EQ(FindStreamFormat(&bytes), c.stored);
    // Read back from the table: the edit is what the record now holds.
    cards.table.Refresh();
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(ShownSize(), QSize(30, 20));
    EXPECT_TRUE(IsGreen(Shown(15, 10)));
  }
}

TEST_F(PixDBViewTest, AFormatWithoutAWriterKeepsTheStoredPicture) {
  const std::string red = picfield::SolidPicture(8, 8, clRed, ieftBMP);
  for (TDataFieldImageFormat format : {ifUnknown, ifGif}) {
    SCOPED_TRACE(int(format));
    cards.OnlyPicture(red);
    cards.table.Edit();
    PaintGreen();
    view->SetDataFieldImageFormat(format);
    cards.table.Post();
    EXPECT_EQ(cards.Pic(), red);
  }
}

// Assigning no picture clears the view; the record then holds the cleared
// picture, not the old one.
TEST_F(PixDBViewTest, AssigningNothingClearsTheRecordsPicture) {
  const std::string red = picfield::SolidPicture(8, 8, clRed, ieftBMP);
  cards.OnlyPicture(red);
  ASSERT_TRUE(IsRed(Shown(4, 4)));
  cards.table.Edit();
  view->Assign(nullptr);
  EXPECT_TRUE(view->IsModified());
  cards.table.Post();
  EXPECT_NE(cards.Pic(), red);
  cards.table.Refresh();
  EXPECT_FALSE(view->IsModified());
  EXPECT_TRUE(ShowsBackground(4, 4));
}

TEST_F(PixDBViewTest, AnEditIsKeptUntilTheRecordChangesAndLoadingIsNoEdit) {
  const std::string red = picfield::SolidPicture(8, 8, clRed, ieftBMP);
  cards.Add(red);
  cards.Add(picfield::SolidPicture(8, 8, clBlue, ieftBMP));
  cards.table.First();
  // Posting a record whose picture was only shown leaves its bytes alone.
  cards.table.Edit();
  cards.table.FieldByName("AAAA")->SetAsString("x");
  cards.table.Post();
  EXPECT_EQ(cards.Pic(), red);

  cards.table.Edit();
  PaintGreen();
  view->Perform(WM_LBUTTONDBLCLK);  // a reload does not undo the edit
  EXPECT_TRUE(IsGreen(Shown(5, 5)));
  EXPECT_TRUE(view->IsModified());
  cards.table.Cancel();  // the record as stored comes back
  EXPECT_FALSE(view->IsModified());
  EXPECT_TRUE(IsRed(Shown(4, 4)));
  EXPECT_EQ(cards.Pic(), red);
}

TEST_F(PixDBViewTest, AutoDisplayOffShowsNothingUntilSwitchedOn) {
  cards.Add(picfield::SolidPicture(8, 8, clRed, ieftBMP));
  cards.Add(picfield::SolidPicture(8, 8, clBlue, ieftBMP));
  cards.table.First();
  view->SetAutoDisplay(false);
  cards.table.Next();
  EXPECT_FALSE(IsBlue(Shown(4, 4)));
  view->SetAutoDisplay(true);
  EXPECT_TRUE(IsBlue(Shown(4, 4)));
}

TEST_F(PixDBViewTest, AStringFieldNamesAFileBelowTheAbsolutePath) {
  std::filesystem::create_directories(cards.dir.path() / "pics");
  const std::string file = cards.dir.file("pics/card.bmp");
  {
    TMemoryStream out;
    const std::string bytes = picfield::SolidPicture(10, 6, clRed, ieftBMP);
    out.Write(bytes.data(), int64_t(bytes.size()));
    out.SaveToFile(file);
  }
  cards.Add("", "card.bmp");
  view->SetDataField("AAAA");
  // Prefix and name are joined as they stand: without the separator the
  // file is not found.
  view->SetAbsolutePath(cards.dir.file("pics"));
  EXPECT_FALSE(IsRed(Shown(3, 3)));
  view->SetAbsolutePath(cards.dir.file("pics") + "/");
  EXPECT_EQ(ShownSize(), QSize(10, 6));
  EXPECT_TRUE(IsRed(Shown(3, 3)));

  // Posting an edit rewrites the file; the field's text stays.
  cards.table.Edit();
  PaintGreen();
  cards.table.Post();
  EXPECT_EQ(cards.table.FieldByName("AAAA")->GetAsString(), "card.bmp");
  EXPECT_EQ(FindFileFormat(file, false), ieftBMP);
  TBitmap back;
  back.LoadFromFile(file);
  EXPECT_EQ(back.GetWidth(), 30);
  EXPECT_TRUE(IsGreen(back.Image().pixel(15, 10)));
}

// Through the file routines a file never carries the stream header: with
// StreamHeaders on, a plain PCX, TIFF or JPEG file loads, and the saved file
// is a plain one any reader takes.
TEST_F(PixDBViewTest, AStringFieldsFileNeverCarriesTheStreamHeader) {
  struct Case {
    const char* name;
    TIEFileType type;
    TDataFieldImageFormat format;
    std::string start;  // the first bytes of a plain file
  };
  const Case cases[] = {
      {"card.pcx", ieftPCX, ifPCX, std::string("\x0A", 1)},
      {"card.tif", ieftTIFF, ifTIFF, "II"},
      {"card.jpg", ieftJPEG, ifJpeg, "\xFF\xD8"},
  };
  view->StreamHeaders = true;
  view->SetDataField("AAAA");
  cards.Add("", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = cards.dir.file(c.name);
    {
      TMemoryStream out;
      const std::string bytes = picfield::SolidPicture(12, 9, clRed, c.type);
      out.Write(bytes.data(), int64_t(bytes.size()));
      out.SaveToFile(file);
    }
    cards.table.Edit();
    cards.table.FieldByName("AAAA")->SetAsString(c.name);
    cards.table.Post();
    view->SetAbsolutePath(cards.dir.path().string() + "/");
    EXPECT_EQ(ShownSize(), QSize(12, 9));
    EXPECT_TRUE(IsRed(Shown(6, 4)));

    cards.table.Edit();
    PaintGreen();
    view->SetDataFieldImageFormat(c.format);
    cards.table.Post();
    TMemoryStream saved;
    saved.LoadFromFile(file);
    const std::string bytes(static_cast<const char*>(saved.Memory()), size_t(saved.GetSize()));
    EXPECT_EQ(bytes.substr(0, c.start.size()), c.start);
    EXPECT_EQ(FindFileFormat(file, false), c.type);
    TPixIO plain(nullptr);
    TBitmap back;
    plain.SetAttachedBitmap(&back);
    plain.LoadFromFile(file);
    EXPECT_FALSE(plain.Aborting);
    EXPECT_EQ(back.GetWidth(), 30);
    EXPECT_TRUE(IsGreen(back.Image().pixel(15, 10)));
  }
}

TEST_F(PixDBViewTest, PreviewOptionsAndFontAreTheIOComponents) {
  TPixIO* io = view->GetPixIO();
  EXPECT_EQ(view->GetIOPreviewsParams(), 0u);
  view->SetIOPreviewsParams(ioppApplyButton | ioppDefaultLockPreview);
  EXPECT_EQ(io->PreviewsParams, ioppApplyButton | ioppDefaultLockPreview);
  io->PreviewsParams = ioppApplyButton;
  EXPECT_EQ(view->GetIOPreviewsParams(), ioppApplyButton);

  EXPECT_EQ(view->GetPreviewFont(), io->GetPreviewFont());
  TFont font;
  font.Name = "黑体";
  font.SetSize(13);
  view->SetPreviewFont(&font);
  font.Name = "宋体";  // a copy was taken
  EXPECT_EQ(io->GetPreviewFont()->Name, "黑体");
  EXPECT_EQ(io->GetPreviewFont()->GetSize(), 13);
}

// The save-parameters dialog opens on the page of the format the field is
// written in; OK marks the record's picture for rewriting, Cancel does not.
TEST_F(PixDBViewTest, TheIOPreviewOpensOnThePageOfTheFieldsFormat) {
  struct Case {
    TDataFieldImageFormat format;
    int page;  // 0: no page, nothing is shown
  };
  // The view's I/O shows the simplified pages where a format has two.
  const Case cases[] = {{ifBitmap, iopBMP1}, {ifJpeg, iopJPEG2}, {ifGif, iopGIF2}, {ifPCX, iopPCX1},
                        {ifTIFF, iopTIFF2},  {ifPNG, iopPNG1},   {ifTGA, iopTGA1}, {ifPXM, 0},
                        {ifUnknown, 0}};
  TScriptedDialogs dialogs;
  cards.OnlyPicture(picfield::SolidPicture(8, 8, clRed, ieftBMP));
  view->SetIOPreviewsParams(ioppApplyButton);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    view->SetDataFieldImageFormat(c.format);
    cards.table.Refresh();  // the format change is no edit to keep here
    ASSERT_FALSE(view->IsModified());
    const size_t shown = dialogs.Records.size();
    if (c.page == 0) {
      EXPECT_FALSE(view->DoIOPreview());
      EXPECT_EQ(dialogs.Records.size(), shown);
      continue;
    }
    dialogs.AnswerModal(mrCancel, [&](TCustomForm* form) {
      auto* d = static_cast<TfIOPreviews*>(form);
      dialoginput::Settle();
      EXPECT_EQ(d->ActivePageTag(), c.page);
      EXPECT_TRUE(d->Button4->GetVisible()) << "the options reach the dialog";
    });
    EXPECT_FALSE(view->DoIOPreview());
    EXPECT_EQ(dialogs.Records.size(), shown + 1);
    EXPECT_FALSE(view->IsModified());
    cards.table.Edit();
    dialogs.AnswerModal(mrOk, [&](TCustomForm* form) {
      dialoginput::Settle();
      dialoginput::Click(static_cast<TfIOPreviews*>(form)->Button1);
    });
    EXPECT_TRUE(view->DoIOPreview());
    EXPECT_TRUE(view->IsModified());
    cards.table.Cancel();
  }
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// A picture changed without telling the view still paints as it is now:
// every paint rebuilds the view's back buffer.
TEST_F(PixDBViewTest, PaintingShowsThePictureAsItIsNow) {
  cards.OnlyPicture(picfield::SolidPicture(30, 20, clRed, ieftBMP));
  view->SetBorderStyle(bsNone);
  auto paintedAt = [&](int x, int y) {
    view->Invalidate();
    UpdateWindow(view);
    return view->ClientImage().pixel(x, y);
  };
  EXPECT_TRUE(IsRed(paintedAt(10, 10)));
  picfield::Paint24(*view->GetFBitmap(), 30, 20, [](int, int) { return clBlue; });
  EXPECT_TRUE(IsBlue(paintedAt(10, 10)));
}

// Painting for a record grid reads the grid's current record afresh, even
// while the data set keeps its controls unaware of the moves; the view's
// own picture stays. Elsewhere the view paints what it shows.
TEST_F(PixDBViewTest, InARecordGridThePanelPaintsTheGridsCurrentRecord) {
  cards.Add(picfield::SolidPicture(30, 20, clRed, ieftBMP));
  cards.Add(picfield::SolidPicture(30, 20, clBlue, ieftBMP));
  cards.table.First();
  view->SetBorderStyle(bsNone);
  auto* grid = new TDBCtrlGrid(parent);
  grid->SetParent(parent);
  grid->SetBounds(0, 0, 300, 300);
  auto* panel = new TWinControl(grid);
  panel->SetParent(grid);
  panel->SetBounds(0, 0, 250, 250);
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(200, 200);
  auto paintToShows = [&](const std::function<bool(QRgb)>& colour) {
    target.GetCanvas()->Brush->Color = clWhite;
    target.GetCanvas()->FillRect(TRect{0, 0, 200, 200});
    view->PaintTo(target.GetCanvas(), &target);
    const bool first = colour(target.Image().pixel(10, 10));
    target.GetCanvas()->FillRect(TRect{0, 0, 200, 200});
    view->PaintToEx(&target, nullptr, nullptr);
    return first && colour(target.Image().pixel(10, 10));
  };
  cards.table.DisableControls();
  cards.table.Next();
  EXPECT_TRUE(paintToShows(IsRed)) << "outside a grid the view paints itself";
  for (TWinControl* home : {static_cast<TWinControl*>(grid), panel}) {
    view->SetParent(home);
    EXPECT_TRUE(paintToShows(IsBlue));
    EXPECT_TRUE(IsRed(Shown(10, 10))) << "the view keeps its picture";
    EXPECT_FALSE(view->IsModified());
  }
  cards.table.EnableControls();
}

}  // namespace
