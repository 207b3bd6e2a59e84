// The card batch window's live card and card output, through real clicks:
// the show, grid clicks, the picture edit button, one card picture per
// record of a generated table (plain and mirrored), the picture of the
// current card and the batch print.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "batchwindow.h"
#include "designer/cardprogram.h"
#include "designer/dirunit.h"
#include "imaging/view/dbpix.h"
#include "imaging/view/pix.h"
#include "imaging/view/pixview.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/classes.h"
#include "platform/db/dbf.h"
#include "platform/db/dbtest_support.h"
#include "platform/controls/filectrl.h"
#include "platform/controls/menus.h"
#include "platform/controls/progress.h"
#include "platform/controls/stdctrls.h"
#include "platform/runtime/privatetemp.h"
#include "platform/runtime/sysutils.h"
#include "platform/controls/qt_input.h"
#include "records/cardpictures.h"
#include "records/dbpicsu.h"
#include "records/upicprint.h"
#include "support/control_input.h"
#include "support/realquestion.h"
#include "support/testenv.h"

using cardtest::CardProgram;
namespace fs = std::filesystem;

namespace {

constexpr int kCardW = 200, kCardH = 120;
const TRect kPhoto = Rect(10, 10, 50, 60);    // picture one on the card
const TRect kBarcode = Rect(10, 80, 50, 100);  // 40 x 20, drawn 1:1

// A record of the generated table: its name and its photo's colour.
struct Holder {
  const char* name;
  TColor photo;
  int bar = 4;  // the width of its barcode's bars
};

std::string BmpBytes(TBitmap& picture) {
  TMemoryStream stream;
  picture.SaveToStream(&stream);
  return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.GetSize()));
}

std::string SolidBmp(int w, int h, TColor color) {
  TBitmap picture;
  picture.SetSize(w, h);
  picture.GetCanvas()->Brush->Color = color;
  picture.GetCanvas()->FillRect(Rect(0, 0, w, h));
  return BmpBytes(picture);
}

// White and black bars, 4 pixels each (or `bar`), white first: a barcode
// starts with its quiet zone, and a transparent picture leaves out its
// corner colour.
std::string BarcodeBmp(int bar = 4) {
  TBitmap picture;
  picture.SetSize(kBarcode.Width(), kBarcode.Height());
  for (int x = 0; x < picture.GetWidth(); ++x)
    for (int y = 0; y < picture.GetHeight(); ++y)
      picture.GetCanvas()->SetPixel(x, y, (x / bar) % 2 ? clBlack : clWhite);
  return BmpBytes(picture);
}

// A card-holder table of its own with these holders, photos and barcodes.
std::string MakeTable(const fs::path& folder, const std::vector<Holder>& holders) {
  fs::create_directories(folder);
  TTable table;
  dbtest::CreateCardTable(table, folder.string() + "/", 60);
  for (const Holder& holder : holders) {
    const std::string barcode = BarcodeBmp(holder.bar);
    table.Append();
    if (*holder.name) table.FieldByName("AAAA")->SetAsString(holder.name);
    table.FieldByName("BBBB")->SetAsString("技术部");
    if (holder.photo != clNone) table.FieldByName("PIC")->SetAsString(SolidBmp(30, 40, holder.photo));
    table.FieldByName("BARCODE")->SetAsString(barcode);
    table.Post();
  }
  return folder.string() + "/";
}

TColor PixelOf(TBitmap& picture, int x, int y) { return picture.GetCanvas()->GetPixel(x, y); }

// Whether the barcode's bars cross the middle of its box on the card: it
// prints there with its quiet zones inside the box, so narrower than it.
bool BarsInBox(TBitmap& card) {
  const int y = (kBarcode.Top + kBarcode.Bottom) / 2;
  for (int x = kBarcode.Left; x < kBarcode.Right; ++x)
    if (PixelOf(card, x, y) == clBlack) return true;
  return false;
}

class CardOutput : public cardtest::BatchWindowTest {
 protected:
  void SetUp() override {
    BatchWindowTest::SetUp();
    FormDir = program_.MakeKeptForm<TFormDir>();
    FormPrintPic = program_.MakeKeptForm<TFormPrintPic>();
    DesignCard();
  }

  // The design surface: a grey layout picture, the photo, the barcode and
  // the name text.
  void DesignCard() {
    TBitmap layout;
    layout.SetSize(kCardW, kCardH);
    layout.GetCanvas()->Brush->Color = TColor(0xC0C0C0);
    layout.GetCanvas()->FillRect(Rect(0, 0, kCardW, kCardH));
    main_->Drawor->GetPicture()->SetBitmap(&layout);
    main_->Drawor->SetBounds(0, 0, kCardW, kCardH);
    main_->PicOne->SetBounds(kPhoto.Left, kPhoto.Top, kPhoto.Width(), kPhoto.Height());
    main_->PicOne->SetVisible(true);
    main_->BarcodeSet->SetBounds(kBarcode.Left, kBarcode.Top, kBarcode.Width(), kBarcode.Height());
    main_->BarcodeSet->SetVisible(true);
    main_->DBTexts[0]->SetBounds(70, 10, 100, 16);
    main_->DBTexts[0]->SetVisible(true);
  }

  void Click(TControl* button) { WindowClick(button, {button->GetWidth() / 2, button->GetHeight() / 2}); }
  // 张三 (red photo, bars of 4), 王五 (green, 2) and 李四 (blue, 5), shown
  // in the main window and in this one.
  void ShowBothWindowsOnThreeHolders() {
    UseFolder(MakeTable(program_.DataFolder() / "cards", {{"张三", clRed, 4}, {"王五", clGreen, 2}, {"李四", clBlue, 5}}));
    main_->OnShow = nullptr;
    main_->OnActivate = nullptr;
    main_->Show();
    form_->Show();
  }
  // A real click on a cell of the main window's grid, in the row of record `row`.
  void ClickMainGridRow(int row) {
    const TRect cell = main_->DBGrid1->CellRect(1, row), frame = main_->DBGrid1->FrameInsets();
    QTest::mouseClick(main_->DBGrid1->Widget(), Qt::LeftButton, {},
                      QPoint(cell.Left + frame.Left + 3, cell.Top + frame.Top + 3));
    cwtest::Settle();
  }

  // The folder-and-format chooser answered with OK on `folder` and `format`;
  // its folder list and format box stand in where the chooser has none yet.
  void ChooseFolder(const fs::path& folder, const std::string& format) {
    fs::create_directories(folder);
    program_.dialogs.AnswerModal(mrOk, [folder, format](TCustomForm* shown) {
      ASSERT_EQ(shown, FormDir);
      auto* list = dynamic_cast<TDirectoryListBox*>(FormDir->FindComponent("DirectoryListBox1"));
      if (list == nullptr) {
        list = new TDirectoryListBox(FormDir);
        list->Name = "DirectoryListBox1";
      }
      auto* box = dynamic_cast<TFilterComboBox*>(FormDir->FindComponent("FilterComboBox1"));
      if (box == nullptr) {
        box = new TFilterComboBox(FormDir);
        box->Name = "FilterComboBox1";
      }
      list->SetDirectory(folder.string());
      box->SetFilter(format + "|*." + LowerCase(format));
      box->SetItemIndex(0);
    });
  }

  static std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(CardOutput, ShowLaysTheLiveCardOutLikeTheDesignAndGridClicksTakeBackThePictures) {
  UseFolder(MakeTable(program_.DataFolder() / "cards", {{"张三", clRed}, {"王五", clNone}, {"李四", clBlue}}));
  TBitmap logo;
  logo.SetSize(16, 12);
  main_->SignPic->GetPicture()->SetBitmap(&logo);
  main_->SignPic->SetBounds(150, 70, 32, 24);
  main_->SignPic->SetVisible(true);
  main_->ImageZhang->SetVisible(false);
  form_->Show();
  EXPECT_EQ(form_->Image1->GetBoundsRect(), Rect(150, 70, 182, 94));
  EXPECT_EQ(form_->Image1->GetPicture()->GetWidth(), 16);
  EXPECT_TRUE(form_->Image1->GetVisible());
  EXPECT_FALSE(form_->PicZhang->GetVisible());
  EXPECT_EQ(form_->Panel4->GetWidth(), kCardW);
  EXPECT_EQ(form_->Panel4->GetHeight(), kCardH);
  EXPECT_EQ(form_->Drawor->GetFBitmap()->GetWidth(), kCardW);
  EXPECT_EQ(form_->PixDBView1->GetBoundsRect(), kPhoto);
  EXPECT_TRUE(form_->PixDBView1->GetVisible());
  EXPECT_EQ(form_->BarcodePrint->GetBoundsRect(), kBarcode);
  EXPECT_EQ(form_->Image2->GetPicture()->GetWidth(), kCardW);
  EXPECT_EQ(form_->DBGrid1->Columns()->Items(12)->GetWidth(), 68);
  EXPECT_EQ(form_->PixDBView11->GetPixIO()->GetAttachedTImage(), form_->PixDBView1);
  EXPECT_EQ(form_->PixDBView3->GetPixIO()->GetAttachedTImage(), form_->BarcodePrint);

  // The designer had the current record's pictures; shown again, the live
  // card shows them at once, not only after a move to another record.
  form_->Hide();
  main_->BindRecordPictures();
  form_->PixDBView1->GetPicture()->SetGraphic(nullptr);
  form_->BarcodePrint->GetPicture()->SetGraphic(nullptr);
  form_->Show();
  ASSERT_EQ(form_->PixDBView1->GetPicture()->GetWidth(), 30);
  EXPECT_EQ(PixelOf(*form_->PixDBView1->GetPicture()->GetBitmap(), 5, 5), clRed);
  EXPECT_GT(form_->BarcodePrint->GetPicture()->GetWidth(), 0);

  // A record without a photo shows none, not the photo of the record before.
  form_->Table1->Last();
  form_->Table1->First();
  form_->Table1->Next();
  EXPECT_EQ(form_->Table1->FieldByName("AAAA")->GetAsString(), "王五");
  EXPECT_TRUE(form_->PixDBView1->GetPicture()->GetGraphic() == nullptr ||
              form_->PixDBView1->GetPicture()->GetGraphic()->GetEmpty());
  // Shown again on that record after the designer had the views, the live
  // card keeps no photo from before either.
  form_->Hide();
  main_->BindRecordPictures();
  form_->PixDBView1->GetPicture()->GetBitmap()->SetSize(30, 40);
  form_->Show();
  EXPECT_TRUE(form_->PixDBView1->GetPicture()->GetGraphic() == nullptr ||
              form_->PixDBView1->GetPicture()->GetGraphic()->GetEmpty());
  form_->Table1->First();

  // The designer takes the views' I/O for its own pictures; a click on a
  // grid cell gives them back to the live card.
  for (TPixDBView* view : {form_->PixDBView11, form_->PixDBView22, form_->PixDBView3})
    view->GetPixIO()->SetTImage(main_->PicOne);
  QWidget* grid = form_->DBGrid1->Widget();
  ASSERT_NE(grid, nullptr);
  QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(40, 30));
  EXPECT_EQ(form_->PixDBView11->GetPixIO()->GetAttachedTImage(), form_->PixDBView1);
  EXPECT_EQ(form_->PixDBView22->GetPixIO()->GetAttachedTImage(), form_->PixDBView2);
  EXPECT_EQ(form_->PixDBView3->GetPixIO()->GetAttachedTImage(), form_->BarcodePrint);
}

// A click in the main window's grid names another record: the live card
// shows that record's photo and barcode, as its texts, not those of the
// record it showed before (the designer's pictures take them too).
TEST_F(CardOutput, AClickInTheMainGridShowsThatRecordsPicturesOnTheLiveCard) {
  ShowBothWindowsOnThreeHolders();
  ASSERT_EQ(PixelOf(*form_->PixDBView1->GetPicture()->GetBitmap(), 5, 5), clRed);
  // The colour of the barcode's pixel in column x: bars of 4 or of 5.
  auto barAt = [](TImage* barcode, int x) { return PixelOf(*barcode->GetPicture()->GetBitmap(), x, 5); };
  ASSERT_EQ(barAt(form_->BarcodePrint, 4), clBlack);
  for (const int row : {3, 2, 3}) {
    SCOPED_TRACE("row " + std::to_string(row));
    ClickMainGridRow(row);
    ASSERT_EQ(form_->Table1->GetRecNo(), row);
    const TColor photo = row == 3 ? clBlue : clGreen;
    const int bar = row == 3 ? 5 : 2;
    for (TImage* shown : {form_->PixDBView1, main_->PicOne}) {
      ASSERT_GT(shown->GetPicture()->GetWidth(), 0);
      EXPECT_EQ(PixelOf(*shown->GetPicture()->GetBitmap(), 5, 5), photo);
    }
    for (TImage* barcode : {form_->BarcodePrint, main_->BarcodeSet}) {
      ASSERT_GT(barcode->GetPicture()->GetWidth(), 0);
      EXPECT_EQ(barAt(barcode, bar - 1), clWhite);
      EXPECT_EQ(barAt(barcode, bar), clBlack);
    }
  }
  main_->Hide();
}

// After a click in the main window's grid (the designer takes the views),
// the batch window's own moves load the record they show into its card:
// its photo and barcode are those of the record its texts name.
TEST_F(CardOutput, TheBatchWindowsOwnMovesShowTheirRecordsPicturesAfterAMainGridClick) {
  ShowBothWindowsOnThreeHolders();
  auto barAt = [](TImage* barcode, int x) { return PixelOf(*barcode->GetPicture()->GetBitmap(), x, 5); };
  struct Move {
    const char* name;
    std::function<void()> make;
    const char* shows;
    TColor photo;
    int bar;
  } moves[] = {
      {"后一条", [this] { Click(form_->TBNext); }, "李四", clBlue, 5},
      {"首记录", [this] { Click(form_->TBFirst); }, "张三", clRed, 4},
      {"查找 李四",
       [this] {
         form_->EditFind->SetText("李四");  // as an input method commits it
         Click(form_->ButtonOk);
       },
       "李四", clBlue, 5},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    ClickMainGridRow(2);
    ASSERT_EQ(form_->Table1->FieldByName("AAAA")->GetAsString(), "王五");
    move.make();
    cwtest::Settle();
    ASSERT_EQ(form_->Table1->FieldByName("AAAA")->GetAsString(), move.shows);
    ASSERT_GT(form_->PixDBView1->GetPicture()->GetWidth(), 0);
    EXPECT_EQ(PixelOf(*form_->PixDBView1->GetPicture()->GetBitmap(), 5, 5), move.photo);
    ASSERT_GT(form_->BarcodePrint->GetPicture()->GetWidth(), 0);
    EXPECT_EQ(barAt(form_->BarcodePrint, move.bar - 1), clWhite);
    EXPECT_EQ(barAt(form_->BarcodePrint, move.bar), clBlack);
    // The card the window prints is the one it shows.
    TBitmap card;
    form_->RenderCard(&card);
    EXPECT_EQ(PixelOf(card, kPhoto.Left + 5, kPhoto.Top + 5), move.photo);
  }
  EXPECT_EQ(program_.Messages(), std::vector<std::string>{});
  main_->Hide();
}

// A record being added is written by 保存 alone: 添加 twice with a click
// in the main window's grid between, then 后一条, leaves the table as it
// was. 取消 can be pressed while the record is being added, and the card of
// the new record, printed by 单张打印卡图, shows no other record's photo and
// tells nothing in English.
TEST_F(CardOutput, ARecordBeingAddedIsWrittenOnlyBySaveAndShowsNoOtherRecordsPhoto) {
  ShowBothWindowsOnThreeHolders();
  TTable* table = form_->Table1;
  const int count = table->RecordCount();
  const std::string file = table->GetDatabaseName() + table->GetTableName();
  // The record count the table's file holds in its header.
  auto countOnDisk = [&file] {
    const std::string bytes = cwtest::FileContents(file);
    return bytes.size() < 8 ? -1 : int(uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8 | uint8_t(bytes[6]) << 16);
  };
  ASSERT_EQ(countOnDisk(), count);
  Click(form_->TBAdd);
  cwtest::Settle();
  EXPECT_TRUE(form_->TBCancel->GetEnabled());
  Click(form_->TBCancel);
  cwtest::Settle();
  ClickMainGridRow(2);
  ASSERT_EQ(table->FieldByName("AAAA")->GetAsString(), "王五");
  Click(form_->TBAdd);
  cwtest::Settle();
  ASSERT_EQ(table->State(), dsInsert);
  EXPECT_TRUE(form_->TBCancel->GetEnabled()) << "取消 is grey while a record is being added";
  // The new record's card: no photo of 张三, 王五 or 李四.
  program_.dialogs.Records.clear();
  program_.dialogs.Answer(IDNO);
  Click(form_->SBPrintPic);
  cwtest::Settle();
  for (const std::string& message : program_.Messages()) {
    SCOPED_TRACE(message);
    EXPECT_EQ(std::count_if(message.begin(), message.end(), [](char c) { return std::isalpha(uint8_t(c)); }), 0)
        << "a message in English";
  }
  ASSERT_TRUE(fs::exists(SingleCardPicturePath()));
  TBitmap card;
  card.LoadFromFile(SingleCardPicturePath());
  ASSERT_EQ(card.GetWidth(), kCardW);
  const TColor photo = PixelOf(card, kPhoto.Left + 5, kPhoto.Top + 5);
  for (const TColor other : {clRed, clGreen, clBlue}) EXPECT_NE(photo, other) << "another record's photo";
  FormPrintPic->Hide();
  Click(form_->TBNext);
  cwtest::Settle();
  EXPECT_EQ(table->RecordCount(), count);
  EXPECT_EQ(countOnDisk(), count) << "the empty record was written";
  main_->Hide();
}

// Closing the window by its frame while a record is being added drops
// that record: 出卡 opens the window again on a record of the table, and
// nothing was written.
TEST_F(CardOutput, ClosingTheWindowDropsARecordBeingAdded) {
  ShowBothWindowsOnThreeHolders();
  TTable* table = form_->Table1;
  const int count = table->RecordCount();
  ClickMainGridRow(2);
  Click(form_->TBAdd);
  cwtest::Settle();
  ASSERT_EQ(table->State(), dsInsert);
  form_->Widget()->close();  // as the window's close button does
  cwtest::Settle();
  ASSERT_FALSE(form_->GetVisible());
  EXPECT_EQ(table->State(), dsBrowse) << "the blank record is still open";
  Click(main_->BPicOut);
  cwtest::Settle();
  EXPECT_TRUE(form_->GetVisible());
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(table->RecordCount(), count);
  EXPECT_FALSE(table->FieldByName("AAAA")->GetAsString().empty()) << "the window opened on a blank record";
  main_->Hide();
}

TEST_F(CardOutput, TheLiveCardMovesWhenTheDesignChangedAndNotAtEveryPaint) {
  UseFolder(MakeTable(program_.DataFolder() / "cards", {{"张三", clRed}}));
  form_->Show();
  form_->Repaint();
  TLabel* text = PreviewTexts[2];
  main_->DBTexts[2]->SetBounds(33, 44, 80, 16);
  main_->DBTexts[2]->SetVisible(true);
  form_->Repaint();
  EXPECT_EQ(text->GetBoundsRect(), Rect(33, 44, 113, 60));
  EXPECT_TRUE(text->GetVisible());
  // Nothing changed: a paint leaves the live card as it is, with nothing
  // left to repaint.
  form_->Panel4->Update();
  ASSERT_FALSE(form_->Panel4->UpdatePending());
  form_->Repaint();
  EXPECT_FALSE(form_->Panel4->UpdatePending());
}

TEST_F(CardOutput, PictureEditButtonSwitchesBetweenPictureOneAndTwo) {
  form_->Show();
  EXPECT_EQ(form_->BEditPic->GetCaption(), "修改图二");
  const std::pair<const char*, TPixDBView*> steps[] = {
      {"修改图一", form_->PixDBView11}, {"修改图二", form_->PixDBView22}, {"修改图一", form_->PixDBView11}};
  for (const auto& [caption, view] : steps) {
    Click(form_->BEditPic);
    EXPECT_EQ(form_->BEditPic->GetCaption(), caption);
    EXPECT_EQ(form_->PixIO1->GetAttachedPix(), view);
    EXPECT_EQ(form_->PixProc1->GetAttachedPix(), view);
  }
}

// Four holders: a name, no name, the first name again and a name with a
// separator. Each gets its own picture with its own photo and the barcode.
TEST_F(CardOutput, BatchWritesOneCardPicturePerRecordPlainAndMirrored) {
  // 王五 has no photo: his card shows the layout picture there, not 李四's photo.
  const std::vector<Holder> holders = {{"张三", clRed}, {"", clLime}, {"张三", clBlue}, {"李/四", clYellow}, {"王五", clNone}};
  const std::string table = MakeTable(program_.DataFolder() / "cards", holders);
  UseFolder(table);
  form_->Show();
  const char* files[] = {"张三.BMP", "无名.BMP", "张三 (2).BMP", "李_四.BMP", "王五.BMP"};
  const fs::path plain = program_.Home().File("plain"), mirrored = program_.Home().File("mirrored");
  for (const auto& [folder, answer] : {std::pair{plain, IDNO}, std::pair{mirrored, IDYES}}) {
    SCOPED_TRACE(folder.string());
    program_.dialogs.Records.clear();
    ChooseFolder(folder, "BMP");
    program_.dialogs.Answer(answer);
    Click(form_->BBatchSave);
    ASSERT_EQ(program_.dialogs.Records.size(), 3u);
    EXPECT_EQ(program_.dialogs.Records[1].Text, "要生成背面镜像图吗？");
    EXPECT_EQ(program_.dialogs.Records[2].Text.rfind("卡图生成完毕，共 5 张，保存在 ", 0), 0u);
    EXPECT_EQ(program_.dialogs.Records[1].Caption, "任君选择");
    EXPECT_EQ(program_.dialogs.Records[1].Flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"张三 (2).BMP", "张三.BMP", "无名.BMP", "李_四.BMP", "王五.BMP"}));
    EXPECT_TRUE(form_->Table1->Eof());
  }
  for (size_t i = 0; i < holders.size(); ++i) {
    SCOPED_TRACE(files[i]);
    TBitmap card, back;
    card.LoadFromFile((plain / files[i]).string());
    back.LoadFromFile((mirrored / files[i]).string());
    ASSERT_EQ(card.GetWidth(), kCardW);
    ASSERT_EQ(card.GetHeight(), kCardH);
    EXPECT_EQ(PixelOf(card, kPhoto.Left + 5, kPhoto.Top + 5), holders[i].photo == clNone ? TColor(0xC0C0C0) : holders[i].photo);
    EXPECT_EQ(PixelOf(card, kPhoto.Right + 2, kPhoto.Bottom + 2), TColor(0xC0C0C0));
    EXPECT_TRUE(BarsInBox(card));
    // The back is the front flipped left to right, pixel for pixel.
    ASSERT_EQ(back.GetWidth(), kCardW);
    ASSERT_EQ(back.GetHeight(), kCardH);
    int wrong = 0;
    for (int y = 0; y < kCardH; ++y)
      for (int x = 0; x < kCardW; ++x) wrong += PixelOf(back, x, y) != PixelOf(card, kCardW - 1 - x, y);
    EXPECT_EQ(wrong, 0);
  }
  // The nameless record stays nameless in the table.
  form_->Table1->First();
  form_->Table1->Next();
  EXPECT_TRUE(form_->Table1->FieldByName("AAAA")->IsNull());
  EXPECT_EQ(form_->Table1->State(), dsBrowse);
  EXPECT_TRUE(program_.Messages().size() == 3u);
}

// The batch counts its cards in a progress window; Escape there stops it
// after the card being written, and the message says how far it came.
TEST_F(CardOutput, BatchCountsItsCardsAndStopsOnEscape) {
  UseFolder(MakeTable(program_.DataFolder() / "cards", {{"张三", clRed}, {"李四", clLime}, {"王五", clBlue}}));
  form_->Show();
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "to the end");
    const fs::path folder = program_.Home().File(stop ? "stopped" : "all");
    std::vector<std::string> counts;
    SetProgressObserver([&](TProgressWindow& w) {
      EXPECT_EQ(w.Job, "批量生成卡图");
      counts.push_back(w.Text->GetCaption());
      // Mid-run, a real click on the window's buttons is not delivered.
      if (w.Done() == 1) {
        EXPECT_FALSE(cwtest::ClickGetsThrough(form_->BBatchSave));
      }
      if (stop && w.Done() == 2) QTest::keyClick(w.Widget(), Qt::Key_Escape);
    });
    program_.dialogs.Records.clear();
    ChooseFolder(folder, "BMP");
    program_.dialogs.Answer(IDNO);
    Click(form_->BBatchSave);
    SetProgressObserver({});
    ASSERT_EQ(program_.dialogs.Records.size(), 3u);
    if (stop) {
      EXPECT_EQ(counts, (std::vector<std::string>{"已完成 0 / 3", "已完成 1 / 3", "已完成 2 / 3"}));
      EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"张三.BMP", "李四.BMP"}));
      EXPECT_EQ(program_.dialogs.Records[2].Text, "已停止：生成卡图 2 张（共 3 张）。");
    } else {
      EXPECT_EQ(counts.back(), "已完成 3 / 3");
      EXPECT_EQ(FilesIn(folder).size(), 3u);
      EXPECT_EQ(program_.dialogs.Records[2].Text, "卡图生成完毕，共 3 张，保存在 " + folder.string() + "。");
    }
  }
}

// 逐张生成卡图 of the main window's file menu runs the batch with this
// window never shown, or shown before the design changed: the cards are
// laid out as the design is now all the same.
TEST_F(CardOutput, FileMenuWritesCardsAsTheDesignIsNowWhetherOrNotTheWindowWasShown) {
  UseFolder(MakeTable(program_.DataFolder() / "cards", {{"张三", clRed}}));
  main_->OnShow = nullptr;
  main_->OnActivate = nullptr;
  main_->Show();
  const TRect moved = Rect(120, 20, 160, 70);
  const struct Step {
    const char* name;
    bool showFirst;
    TRect photo;
  } steps[] = {{"never shown", false, kPhoto}, {"shown, then the photo moved", true, moved}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.showFirst) {
      form_->Show();
      form_->Hide();
      main_->PicOne->SetBounds(moved.Left, moved.Top, moved.Width(), moved.Height());
    }
    const fs::path folder = program_.Home().File(step.showFirst ? "moved" : "hidden");
    ChooseFolder(folder, "BMP");
    program_.dialogs.Answer(IDNO);
    QTest::keyClick(main_->Widget(), Qt::Key_F, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_X);  // 逐张生成卡图(E&xportPic)
    QCoreApplication::processEvents();
    EXPECT_EQ(program_.dialogs.Pending(), 0u);
    TBitmap card;
    card.LoadFromFile((folder / "张三.BMP").string());
    ASSERT_EQ(card.GetWidth(), kCardW);
    ASSERT_EQ(card.GetHeight(), kCardH);
    EXPECT_EQ(PixelOf(card, step.photo.Left + 5, step.photo.Top + 5), clRed);
    EXPECT_TRUE(BarsInBox(card));
  }
}

TEST_F(CardOutput, BatchWritesNothingForAnEmptyTableOrACancelledChooser) {
  const std::string table = MakeTable(program_.DataFolder() / "empty", {});
  UseFolder(table);
  form_->Show();
  const fs::path folder = program_.Home().File("none");
  for (const int answer : {IDYES, IDNO}) {
    ChooseFolder(folder, "JPG");
    program_.dialogs.Answer(answer);
    Click(form_->BBatchSave);
    EXPECT_EQ(program_.dialogs.Pending(), 0u);
    EXPECT_TRUE(FilesIn(folder).empty());
    EXPECT_EQ(form_->Table1->RecordCount(), 0);
  }
  // Cancel at the chooser: no question, no picture.
  UseFolder(MakeTable(program_.DataFolder() / "one", {{"张三", clRed}}));
  program_.dialogs.Records.clear();
  program_.dialogs.AnswerModal(mrCancel);
  Click(form_->BBatchSave);
  ASSERT_EQ(program_.dialogs.Records.size(), 1u);
  EXPECT_EQ(program_.dialogs.Records[0].Kind, TDialogRecord::Modal);
  EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(CardOutput, FormatBoxNamesTheExtensionInCapitalsAndAnUnwritableFolderStopsTheBatch) {
  UseFolder(MakeTable(program_.DataFolder() / "cards", {{"张三", clRed}, {"李四", clBlue}}));
  form_->Show();
  const fs::path folder = program_.Home().File("jpg");
  ChooseFolder(folder, "JPG");
  program_.dialogs.Answer(IDNO);
  Click(form_->BBatchSave);
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"张三.JPG", "李四.JPG"}));
  TPix reader(nullptr);
  reader.LoadFromFile((folder / "张三.JPG").string());
  EXPECT_EQ(reader.GetFBitmap()->GetWidth(), kCardW);

  // A picture that cannot be written stops the batch at its record with
  // the error shown; what was written stays.
  const fs::path blocked = program_.Home().File("blocked");
  fs::create_directories(blocked / "李四.BMP");  // a folder where the file would go
  ChooseFolder(blocked, "BMP");
  program_.dialogs.Answer(IDNO);
  program_.dialogs.Records.clear();
  Click(form_->BBatchSave);
  ASSERT_EQ(program_.dialogs.Records.size(), 3u);
  EXPECT_NE(program_.dialogs.Records[2].Text.find("李四.BMP"), std::string::npos);
  EXPECT_EQ(program_.dialogs.Records[2].Flags & MB_ICONMASK, unsigned(MB_ICONSTOP));
  EXPECT_EQ(form_->Table1->FieldByName("AAAA")->GetAsString(), "李四");
  EXPECT_TRUE(fs::is_regular_file(blocked / "张三.BMP"));
}

TEST_F(CardOutput, SingleCardPictureGoesToThePrivateFolderAndShowsThePrintWindow) {
  UseFolder(MakeTable(program_.DataFolder() / "cards", {{"张三", clRed}, {"李四", clBlue}}));
  form_->Show();
  form_->Table1->Last();
  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    program_.dialogs.Records.clear();
    program_.dialogs.Answer(answer);
    Click(form_->SBPrintPic);
    ASSERT_EQ(program_.Messages(), std::vector<std::string>{"是打印背面镜像图吗？"});
    EXPECT_EQ(fs::path(SingleCardPicturePath()).parent_path().string() + "/", PrivateTempFolder());
    TBitmap card;
    card.LoadFromFile(SingleCardPicturePath());
    ASSERT_EQ(card.GetWidth(), kCardW);
    const int x = answer == IDYES ? kCardW - 1 - (kPhoto.Left + 5) : kPhoto.Left + 5;
    EXPECT_EQ(PixelOf(card, x, kPhoto.Top + 5), clBlue);
    EXPECT_TRUE(FormPrintPic->GetVisible());
    FormPrintPic->Hide();
  }
  EXPECT_FALSE(fs::exists(program_.Data("temPic3.bmp")));

  // With the print window still open, each click shows its own record's card.
  for (const auto& [first, photo] : {std::pair{true, clRed}, std::pair{false, clBlue}}) {
    SCOPED_TRACE(first);
    if (first)
      form_->Table1->First();
    else
      form_->Table1->Last();
    program_.dialogs.Answer(IDNO);
    Click(form_->SBPrintPic);
    ASSERT_TRUE(FormPrintPic->GetVisible());
    TBitmap* shown = FormPrintPic->PixView1->GetFBitmap();
    ASSERT_EQ(shown->GetWidth(), kCardW);
    EXPECT_EQ(PixelOf(*shown, kPhoto.Left + 5, kPhoto.Top + 5), photo);
  }
  FormPrintPic->Hide();
}

// 否 to the mirror questions writes the cards unmirrored, so Escape and
// the close box answer neither: the real question box stays until 否 is
// clicked, and nothing is written before.
TEST_F(CardOutput, EscapeDoesNotAnswerTheMirrorQuestions) {
  UseFolder(MakeTable(program_.DataFolder() / "cards", {{"张三", clRed}, {"李四", clBlue}}));
  form_->Show();
  const fs::path folder = program_.Home().File("cards");
  struct Case {
    const char* question;
    TControl* start;
    std::function<std::vector<std::string>()> written;
  } cases[] = {
      {"要生成背面镜像图吗？", form_->BBatchSave, [&] { return FilesIn(folder); }},
      {"是打印背面镜像图吗？", form_->SBPrintPic,
       [] { return fs::exists(SingleCardPicturePath()) ? std::vector<std::string>{"card"} : std::vector<std::string>{}; }},
  };
  ChooseFolder(folder, "BMP");
  fs::remove(SingleCardPicturePath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    bool stayed = false;
    size_t before = 99;
    cwtest::TRealQuestion real(program_.dialogs, c.question, [&](QMessageBox* box) {
      stayed = cwtest::SurvivesEscapeAndClose(box);
      before = c.written().size();
      if (stayed) QTest::mouseClick(cwtest::BoxButton(box, "否(&N)"), Qt::LeftButton);
    });
    Click(c.start);
    cwtest::Settle();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(real.Answer, IDNO);
    EXPECT_FALSE(c.written().empty());
  }
  EXPECT_EQ(program_.dialogs.Pending(), 0u);
  FormPrintPic->Hide();
}

TEST_F(CardOutput, BatchPrintRunsTheDesignersPrintPreview) {
  form_->Show();
  auto* item = dynamic_cast<TMenuItem*>(main_->FindComponent("NPreview"));
  if (item == nullptr) {
    item = new TMenuItem(main_);
    item->Name = "NPreview";
  }
  int runs = 0;
  item->OnClick = [&](TObject*) { ++runs; };
  Click(form_->SBBatchPrint);
  EXPECT_EQ(runs, 1);
}

}  // namespace

namespace {

// The bundled template over a table of many holders (Chinese names,
// photos, barcodes; one without a name, one name twice): one mirrored card
// picture each, checked against the flipped card of its record. Kept to a
// few hundred records so that the suite stays quick under the sanitizers.
constexpr int kHolders = 40;

TEST_F(CardOutput, BundledTemplateWritesMirroredCardPicturesForEveryHolder) {
  main_->OnShow = nullptr;
  main_->OnActivate = nullptr;
  main_->Show();
  QTest::keyClick(main_->Widget(), Qt::Key_O, Qt::ControlModifier);  // the start-up template, no dialog
  ASSERT_NE(main_->TemplatePath.find("未命名.pmt"), std::string::npos);
  std::vector<Holder> holders;
  std::vector<std::string> names;
  static const char* const kFamily[] = {"张", "李", "王", "赵", "陈", "刘"};
  for (int i = 0; i < kHolders; ++i) {
    names.push_back(std::string(kFamily[i % 6]) + "持卡人" + std::to_string(i));
    holders.push_back({"", TColor(((i * 37) & 0xFF) | ((i * 11) & 0xFF) << 8 | 0x400000)});
  }
  names[10] = "";
  names[20] = names[0];
  for (int i = 0; i < kHolders; ++i) holders[size_t(i)].name = names[size_t(i)].c_str();
  UseFolder(MakeTable(program_.DataFolder() / "thousand", holders));
  ASSERT_EQ(form_->Table1->RecordCount(), kHolders);
  form_->Show();
  const fs::path folder = program_.Home().File("backs");
  ChooseFolder(folder, "PNG");
  program_.dialogs.Answer(IDYES);
  Click(form_->BBatchSave);
  EXPECT_EQ(program_.dialogs.Pending(), 0u);
  EXPECT_EQ(FilesIn(folder).size(), size_t(kHolders));

  const std::pair<int, const char*> samples[] = {{0, nullptr}, {10, "无名.PNG"}, {20, nullptr}, {kHolders - 1, nullptr}};
  for (const auto& [index, given] : samples) {
    SCOPED_TRACE(index);
    const std::string file = given ? given : index == 20 ? names[0] + " (2).PNG" : names[size_t(index)] + ".PNG";
    form_->Table1->First();
    form_->Table1->MoveBy(index);
    TBitmap front;
    form_->RenderCard(&front);
    EXPECT_EQ(PixelOf(front, main_->PicOne->GetLeft() + 3, main_->PicOne->GetTop() + 3), holders[size_t(index)].photo);
    TPix back(nullptr);
    back.LoadFromFile((folder / file).string());
    TBitmap* picture = back.GetFBitmap();
    ASSERT_EQ(picture->GetWidth(), front.GetWidth());
    ASSERT_EQ(picture->GetHeight(), front.GetHeight());
    ASSERT_EQ(picture->GetPixelFormat(), pf24bit);
    // Row by row against the front, flipped here pixel by pixel.
    int wrong = 0;
    const int w = front.GetWidth();
    for (int y = 0; y < front.GetHeight(); ++y) {
      const uint8_t* got = picture->ScanLine(y);
      const uint8_t* row = front.ScanLine(y);
      for (int x = 0; x < w; ++x) wrong += std::memcmp(got + x * 3, row + (w - 1 - x) * 3, 3) != 0;
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
