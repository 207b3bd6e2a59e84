// What the card shows is what every save keeps: every kind of item moved
// by drag, arrow keys, typed boxes and the layout settings, saved through
// each way of saving and read back by another process; the frame and the
// boxes that follow the item; the layout picture replaced three ways; the
// save question before work that replaces a changed design; the text
// tool's text in the saved picture.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <map>

#include "anotherprocess.h"
#include "designer/cardtemplate.h"
#include "designer/dirunit.h"
#include "designer/filelist.h"
#include "designer/layoutdraw.h"
#include "designer/screenmm.h"
#include "designer/unew.h"
#include "imaging/view/qrdbpix.h"
#include "imaging/view/qrpix.h"
#include "records/dbpicsu.h"
#include "records/wh.h"
#include "platform/graphics/jpegimage.h"
#include "support/control_input.h"
#include "support/realquestion.h"

using cardtest::CardProgram;
using cardtest::ReadTemplateInAnotherProcess;
using cwtest::Settle;
using cwtest::TypeOver;
namespace fs = std::filesystem;

namespace {

TRect TextBox(const TemplateText& t) { return Bounds(t.left, t.top, t.width, t.height); }

// Where the template puts each picture item (left, top, width, height);
// the seal keeps no size.
TRect Photo(const CardTemplate& d) { return Bounds(d.pageData[26], d.pageData[25], d.pageData[5], d.pageData[6]); }
TRect PictureTwo(const CardTemplate& d) { return Bounds(d.pageData[24], d.pageData[23], d.pageData[3], d.pageData[4]); }
TRect Logo(const CardTemplate& d) { return Bounds(d.pageData[22], d.pageData[21], d.pageData[7], d.pageData[8]); }
TRect Barcode(const CardTemplate& d) { return Bounds(d.pageData[31], d.pageData[32], d.pageData[11], d.pageData[12]); }
TPoint Seal(const CardTemplate& d) { return {d.pageData[33], d.pageData[34]}; }

TColor PixelOf(TBitmap& picture, int x, int y) { return picture.GetCanvas()->GetPixel(x, y); }

// The user's own card on a shown main window with the forms its commands
// reach, every kind of item shown and apart.
class KeptDesign : public cardtest::LayoutEditor {
 protected:
  void SetUp() override {
    LayoutEditor::SetUp();
    TextsShown = true;
    LogoShown = BarcodeShown = SealShown = true;
    FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
    FormDir = program.MakeKeptForm<TFormDir>();
    FormWH = program.MakeKeptForm<TFormWH>();
    FormNew = program.MakeKeptForm<TFormNew>();
    FormFileList = program.MakeKeptForm<TFormFileList>();
    // The start-up read of the stock card, as the window's show runs it.
    QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
    // A card with every kind of item shown, apart, saved as the user's own.
    f->Panel2->SetBounds(24, 26, 520, 330);
    f->DetailBand1->SetHeight(f->Drawor->GetHeight() + 10);  // the card's band holds the larger card
    Put(f->DBTexts[0], f->QRDBTexts[0], Bounds(20, 20, 80, 22));
    Put(f->TitleLabels[0], f->QRTitleLabels[0], Bounds(20, 70, 80, 22));
    // Only the first text and title show, so that none of the stock card's
    // other texts lies over the pictures.
    for (int i = 0; i < f->CheckListBox1->GetItems()->Count(); ++i) f->CheckListBox1->SetChecked(i, i == 0);
    for (int i = 0; i < f->CheckListBox2->GetItems()->Count(); ++i) f->CheckListBox2->SetChecked(i, i == 0);
    TextsShown = false;
    f->NShowText->Click();
    Put(f->PicOne, f->QRDBPicOne, Bounds(160, 20, 60, 70));
    Put(f->PicTwo, f->QRDBPicTwo, Bounds(260, 20, 60, 70));
    Put(f->SignPic, f->QRSignPic, Bounds(160, 130, 50, 40));
    Put(f->BarcodeSet, f->QRDBBarCode, Bounds(260, 130, 120, 30));
    Put(f->ImageZhang, f->QRImageZhang, Bounds(160, 210, f->ImageZhang->GetWidth(), f->ImageZhang->GetHeight()));
    fs::create_directories(program.Home().File("mine"));
    mine = program.Home().File("mine/card.pmt");
    SaveAs(mine);
    ASSERT_TRUE(fs::exists(mine));
    program.dialogs.Records.clear();
  }
  void Put(TControl* item, TControl* twin, TRect r) {
    for (TControl* c : {item, twin}) {
      c->SetBoundsRect(r);
      c->Show();
      c->SetEnabled(true);
    }
    item->BringToFront();
  }

  using LayoutEditor::Drag;
  // The user chooses `file` in the next file dialog (empty: Cancel).
  void AnswerFile(const std::string& file) {
    program.dialogs.AnswerDialog([file](TCommonDialog* dialog) {
      if (file.empty()) return false;
      static_cast<TOpenDialog*>(dialog)->FileName = file;
      return true;
    });
  }
  void SaveAs(const std::string& file) {
    AnswerFile(file);
    f->NSaveAs->Click();
  }
  void Reopen(const std::string& file) {
    f->OpenNoDialog = true;
    f->TemplatePath = file;
    f->NOpen->Click();
  }

  TPoint Middle(TControl* c) const { return {c->GetLeft() + c->GetWidth() / 2, c->GetTop() + c->GetHeight() / 2}; }
  // A click on the item: it is selected and framed (the layout picture
  // is in select mode, as after 选择).
  void Select(TControl* item) {
    DrawingMode = false;
    f->Shape1->Hide();
    WidgetClick(f->Panel2, Middle(item));
    Settle();
  }
  // Presses the item's middle and drags it by (dx, dy); a press on a
  // framed item lands on its frame, which carries the item along.
  void Drag(TControl* item, int dx, int dy) {
    const TPoint at = Middle(item);
    SendMouse(f->Panel2, QEvent::MouseMove, at, Qt::NoButton);
    SendMouse(f->Panel2, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(f->Panel2, QEvent::MouseMove, {at.x + dx, at.y + dy}, Qt::LeftButton);
    SendMouse(f->Panel2, QEvent::MouseButtonRelease, {at.x + dx, at.y + dy}, Qt::NoButton);
    Settle();
  }
  void Keys(std::initializer_list<Qt::Key> keys) {
    for (Qt::Key key : keys) QTest::keyClick(f->Panel2->Widget(), key);
  }
  // Types X and Y for the selected item and commits them with Enter.
  void TypePosition(int left, int top) {
    TypeOver(f->EditLeft, std::to_string(left));
    TypeOver(f->EditTop, std::to_string(top));
    QTest::keyClick(f->EditTop->Widget(), Qt::Key_Return);
  }
  // 模板库 and its submenus walked by clicks down to the entry.
  void ChooseLibrary(const std::vector<std::string>& path) {
    WindowClick(f->ToolBar3->Buttons(4), {5, 5});
    for (const std::string& caption : path) {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr) << caption;
      QAction* chosen = nullptr;
      for (QAction* a : menu->actions())
        if (a->text().toStdString() == caption) chosen = a;
      ASSERT_NE(chosen, nullptr) << caption;
      QTest::mouseMove(menu, menu->actionGeometry(chosen).center());
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
      Settle();
    }
  }
  void PressSave() {
    auto* button = dynamic_cast<TToolButton*>(f->FindComponent("BSave"));
    ASSERT_NE(button, nullptr);
    WindowClick(button, {5, 5});
    Settle();
  }

  // Every item moved by hand; the moves that apply to texts move the texts.
  struct Moved {
    TRect data, title, photo, two, logo, barcode;
    TPoint seal;
  };
  Moved OnCard() const {
    return {f->DBTexts[0]->GetBoundsRect(),   f->TitleLabels[0]->GetBoundsRect(), f->PicOne->GetBoundsRect(),
            f->PicTwo->GetBoundsRect(),       f->SignPic->GetBoundsRect(),        f->BarcodeSet->GetBoundsRect(),
            {f->ImageZhang->GetLeft(), f->ImageZhang->GetTop()}};
  }
  static void ExpectHolds(const CardTemplate& d, const Moved& m) {
    EXPECT_EQ(TextBox(d.dataTexts[0]), m.data);
    EXPECT_EQ(TextBox(d.titles[0]), m.title);
    EXPECT_EQ(Photo(d), m.photo);
    EXPECT_EQ(PictureTwo(d), m.two);
    EXPECT_EQ(Logo(d), m.logo);
    EXPECT_EQ(Barcode(d), m.barcode);
    EXPECT_EQ(Seal(d), m.seal);
  }

  TControl* Items(int i) const {
    TControl* items[] = {f->DBTexts[0], f->TitleLabels[0], f->PicOne,    f->PicTwo,
                         f->SignPic,    f->BarcodeSet,     f->ImageZhang};
    return items[i];
  }
  static constexpr int kItems = 7;

  std::string mine;
};

// Each way of moving items, saved each way the user saves, comes back from
// the file read by another process as the card showed it; the card read
// back in the window shows it too.
TEST_F(KeptDesign, EveryWayOfMovingEveryItemReachesEverySave) {
  enum Way { kDrag, kArrows, kBoxes, kLayoutSettings };
  enum SavePath { kToolButton, kSaveKey, kSaveAs, kExit, kCollect, kCustom };
  struct Case {
    Way way;
    SavePath save;
  } cases[] = {{kDrag, kToolButton}, {kArrows, kSaveKey}, {kBoxes, kExit},  {kLayoutSettings, kSaveAs},
               {kDrag, kCollect},    {kBoxes, kCustom}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "way " << c.way << ", save " << c.save);
    Reopen(mine);
    const Moved before = OnCard();
    switch (c.way) {
      case kDrag:
        for (int i = 0; i < kItems; ++i) {
          Select(Items(i));
          Drag(Items(i), 7 + i, 5);
        }
        break;
      case kArrows:
        for (int i = 0; i < kItems; ++i) {
          Select(Items(i));
          Keys({Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Right});
        }
        break;
      case kBoxes:
        for (int i = 0; i < kItems; ++i) {
          Select(Items(i));
          TypePosition(Items(i)->GetLeft() + 11, Items(i)->GetTop() + 4);
        }
        break;
      case kLayoutSettings: {
        FormWH->Show();
        const std::pair<TEdit*, int> places[] = {
            {FormWH->Edit11, 170}, {FormWH->Edit12, 25},  {FormWH->Edit1, 275},      {FormWH->Edit10, 30},
            {FormWH->EditInsL, 150}, {FormWH->EditInsT, 140}, {FormWH->EditBarcodeL, 270}, {FormWH->EditBarcodeT, 140},
            {FormWH->EditZhangL, 170}, {FormWH->EditZhangT, 220}};
        for (const auto& [box, value] : places) TypeOver(box, std::to_string(value));
        QTest::mouseClick(FormWH->Button1->Widget(), Qt::LeftButton);
        Settle();
        break;
      }
    }
    const Moved after = OnCard();
    // Every item the way reaches did move.
    const bool textsMove = c.way != kLayoutSettings;
    EXPECT_EQ(after.data != before.data, textsMove);
    EXPECT_EQ(after.title != before.title, textsMove);
    EXPECT_NE(after.photo, before.photo);
    EXPECT_NE(after.two, before.two);
    EXPECT_NE(after.logo, before.logo);
    EXPECT_NE(after.barcode, before.barcode);
    EXPECT_NE(after.seal, before.seal);

    std::string saved = mine;
    switch (c.save) {
      case kToolButton: PressSave(); break;
      case kSaveKey: QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier); break;
      case kSaveAs:
        saved = program.Home().File("mine/copy.pmt");
        SaveAs(saved);
        break;
      case kExit: {
        program.dialogs.Answer(IDYES);  // 真的退出吗？
        program.dialogs.Answer(IDYES);  // 要保存修改结果吗？
        bool canClose = false;
        f->FormCloseQuery(f, canClose);
        EXPECT_TRUE(canClose);
        break;
      }
      case kCollect: {
        const fs::path folder = program.Home().File("collected");
        fs::create_directories(folder);
        program.dialogs.AnswerModal(mrOk, [folder](TCustomForm* form) {
          static_cast<TFormDir*>(form)->DirectoryListBox1->SetDirectory(folder.string());
        });
        f->NMoveDB->Click();
        saved = (folder / "collected.pmt").string();
        break;
      }
      case kCustom:
        ChooseLibrary({"自定义模板", "保存为自定义模板"});
        saved = program.Data("Mode/自定义模板/1.pmt");
        break;
    }
    ASSERT_TRUE(fs::exists(saved));
    ExpectHolds(ReadTemplateInAnotherProcess(saved), after);
    EXPECT_FALSE(f->DesignModified());

    // Opened again, the card shows the saved design.
    Reopen(saved);
    const Moved reopened = OnCard();
    EXPECT_EQ(reopened.data, after.data);
    EXPECT_EQ(reopened.title, after.title);
    EXPECT_EQ(reopened.photo, after.photo);
    EXPECT_EQ(reopened.logo, after.logo);
    EXPECT_EQ(reopened.barcode, after.barcode);
  }
}

// Shown and hidden items and a text's font as the card shows them are what
// the save keeps: the logo hidden by its tool button, a field text unticked
// in its list, a title's font chosen by the font command.
TEST_F(KeptDesign, VisibilityAndFontReachTheSave) {
  WindowClick(f->TBSignPic, {5, 5});
  Settle();
  ASSERT_FALSE(f->SignPic->GetVisible());
  const TRect mark = f->CheckListBox1->ItemRect(0);
  WidgetClick(f->CheckListBox1, {mark.Left + 3, (mark.Top + mark.Bottom) / 2});
  Settle();
  ASSERT_FALSE(f->DBTexts[0]->GetVisible());
  Select(f->TitleLabels[0]);
  program.dialogs.AnswerDialog([](TCommonDialog* d) {
    auto* dialog = static_cast<TFontDialog*>(d);
    dialog->Font.Name = "黑体";
    dialog->Font.SetSize(15);
    dialog->Font.Style = fsBold;
    return true;
  });
  WindowClick(f->BFont, {5, 5});
  Settle();
  ASSERT_EQ(f->TitleLabels[0]->GetFont()->Name, "黑体");
  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);

  const CardTemplate saved = ReadTemplateInAnotherProcess(mine);
  EXPECT_EQ(saved.pageData[41], 0);  // the logo
  EXPECT_EQ(saved.pageData[43], 1);  // the photo
  EXPECT_EQ(saved.dataTexts[0].font.shown, std::optional<bool>(false));
  EXPECT_EQ(saved.titles[0].font.shown, std::optional<bool>(true));
  EXPECT_EQ(saved.titles[0].font.name, "黑体");
  EXPECT_EQ(saved.titles[0].font.size, 15);
  EXPECT_EQ(saved.titles[0].font.style, unsigned(tfsBold));
  Reopen(mine);
  EXPECT_FALSE(f->SignPic->GetVisible());
  EXPECT_FALSE(f->DBTexts[0]->GetVisible());
  EXPECT_EQ(f->TitleLabels[0]->GetFont()->Name, "黑体");
}

// A file of `w` x `h`: left half red, right half blue.
std::string WriteHalves(const std::string& path, int w, int h) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  b.GetCanvas()->Brush->Color = clRed;
  b.GetCanvas()->FillRect(Rect(0, 0, w / 2, h));
  b.GetCanvas()->Brush->Color = clBlue;
  b.GetCanvas()->FillRect(Rect(w / 2, 0, w, h));
  if (UpperCase(ExtractFileExt(path)) == ".BMP") {
    b.SaveToFile(path);
  } else {
    TJPEGImage jpeg;
    jpeg.Assign(&b);
    jpeg.SaveToFile(path);
  }
  return path;
}

// A picture file as a bitmap.
void ReadPicture(const std::string& path, TBitmap& out) {
  TPicture picture;
  picture.LoadFromFile(path);
  out.Assign(picture.GetGraphic());
  out.SetPixelFormat(pf24bit);
}

bool Reddish(TColor c) { return GetRValue(c) > 180 && GetGValue(c) < 90 && GetBValue(c) < 90; }
bool Bluish(TColor c) { return GetBValue(c) > 180 && GetRValue(c) < 90 && GetGValue(c) < 90; }

// A layout picture replaced by 换底图, by 底图 打开 and by 底图 新建, and
// not drawn on, is what the next save records: its own file, unscaled.
// A picture the template already names unchanged is not asked for again.
TEST_F(KeptDesign, LayoutPictureReplacedThreeWaysIsRecorded) {
  const double p = ScreenPixelsPerMm();
  struct Case {
    const char* how;
    std::string source;  // empty: a new blank picture of 60 x 40 mm
    std::string savedAs;
    int width, height;
  } cases[] = {
      {"换底图", WriteHalves(program.Home().File("mine/wide.bmp"), 400, 100), program.Home().File("mine/base1.bmp"), 400,
       100},
      {"打开", WriteHalves(program.Home().File("mine/tall.jpg"), 120, 300), program.Home().File("mine/base2.jpg"), 120,
       300},
      {"新建", "", program.Home().File("mine/base3.bmp"), int(std::lround(60 * p)), int(std::lround(40 * p))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Reopen(mine);
    if (c.source.empty()) {
      program.dialogs.AnswerModal(mrOk, [](TCustomForm*) {
        for (auto [edit, text] : {std::pair{newimageform->ImageWidth, "60"}, {newimageform->ImageHeight, "40"}})
          TypeOver(edit, text);
      });
      Layout("新建");
    } else {
      AnswerFile(c.source);
      if (std::string(c.how) == "换底图")
        Click(f->BChangeBG);
      else
        Layout("打开");
    }
    ASSERT_TRUE(f->DesignModified());
    // The picture has no place in the template yet: its save asks a name.
    program.dialogs.Records.clear();
    AnswerFile(c.savedAs);
    QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(program.dialogs.Pending(), 0u);
    const CardTemplate saved = ReadTemplateInAnotherProcess(mine);
    EXPECT_EQ(saved.layoutPath, c.savedAs);
    TBitmap written;
    ReadPicture(c.savedAs, written);
    EXPECT_EQ(written.GetWidth(), c.width);
    EXPECT_EQ(written.GetHeight(), c.height);
    if (!c.source.empty()) {
      EXPECT_TRUE(Reddish(PixelOf(written, 2, c.height / 2)));
      EXPECT_TRUE(Bluish(PixelOf(written, c.width - 3, c.height / 2)));
    }
    EXPECT_FALSE(f->DesignModified());
    // Saved again unchanged: no picture dialog, the same picture named.
    program.dialogs.Records.clear();
    QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
    for (const TDialogRecord& r : program.dialogs.Records) EXPECT_NE(r.Kind, TDialogRecord::Common);
    EXPECT_EQ(ReadTemplateInAnotherProcess(mine).layoutPath, c.savedAs);
    // Read back, the card's unscaled picture is that picture.
    Reopen(mine);
    EXPECT_EQ(f->ImageTemp->GetPicture()->GetWidth(), c.width);
    EXPECT_EQ(f->ImageTemp->GetPicture()->GetHeight(), c.height);
  }
}

// The collect-save and 保存为自定义模板 write the unscaled source picture
// with the drawing carried to it, not the copy fitted to the card panel.
TEST_F(KeptDesign, CollectAndCustomSavesWriteTheUnscaledDrawnPicture) {
  AnswerFile(WriteHalves(program.Home().File("mine/wide.bmp"), 400, 100));
  Click(f->BChangeBG);
  ASSERT_NE(f->Drawor->GetWidth(), 400);
  // A black bar across the shown picture's middle.
  const int y = f->Drawor->GetHeight() / 2;
  AnswerColour(clBlack);
  Click(f->BrushColor);
  Click(f->RectangleButton);
  Drag({{0, y - 8}, {f->Drawor->GetWidth() - 1, y + 8}});
  ASSERT_TRUE(f->LayoutDrawnOn());

  const fs::path folder = program.Home().File("collected");
  fs::create_directories(folder);
  program.dialogs.AnswerModal(mrOk, [folder](TCustomForm* form) {
    static_cast<TFormDir*>(form)->DirectoryListBox1->SetDirectory(folder.string());
  });
  Choose("文件(&F)", "集中保存(Al&lSave)");
  ASSERT_TRUE(fs::exists(folder / "collected.pmt"));
  EXPECT_EQ(ReadTemplateInAnotherProcess((folder / "collected.pmt").string()).layoutPath, (folder / "collected.jpg").string());
  ChooseLibrary({"自定义模板", "保存为自定义模板"});
  for (const fs::path& file : {folder / "collected.jpg", program.DataFolder() / "Mode" / "自定义模板" / "1.JPG"}) {
    SCOPED_TRACE(file.string());
    TBitmap written;
    ReadPicture(file.string(), written);
    ASSERT_EQ(written.GetWidth(), 400);
    EXPECT_EQ(written.GetHeight(), 100);
    EXPECT_TRUE(Reddish(PixelOf(written, 2, 10)));
    EXPECT_TRUE(Bluish(PixelOf(written, 397, 10)));
    const TColor bar = PixelOf(written, 200, 50);
    EXPECT_LT(GetRValue(bar) + GetGValue(bar) + GetBValue(bar), 150);
  }

  // Collecting into the same folder again asks before the template there
  // is replaced; No leaves it as it was.
  const std::string before = cwtest::FileContents((folder / "collected.pmt").string());
  Drag(f->DBTexts[0], 5, 0);
  program.dialogs.Records.clear();
  program.dialogs.AnswerModal(mrOk, [folder](TCustomForm* form) {
    static_cast<TFormDir*>(form)->DirectoryListBox1->SetDirectory(folder.string());
  });
  program.dialogs.Answer(IDNO);
  Choose("文件(&F)", "集中保存(Al&lSave)");
  ASSERT_FALSE(program.dialogs.Records.empty());
  EXPECT_EQ(program.dialogs.Records.back().Text, "文件夹中已有模板collected.pmt，要覆盖它吗？");
  EXPECT_EQ(cwtest::FileContents((folder / "collected.pmt").string()), before);

  // Escape on the real question box answers 否 there, as 否 collects
  // nothing: the template stays as it was.
  program.dialogs.AnswerModal(mrOk, [folder](TCustomForm* form) {
    static_cast<TFormDir*>(form)->DirectoryListBox1->SetDirectory(folder.string());
  });
  bool closed = false;
  cwtest::TRealQuestion real(program.dialogs, "文件夹中已有模板collected.pmt", [&](QMessageBox* box) {
    closed = !cwtest::SurvivesEscapeAndClose(box);
  });
  Choose("文件(&F)", "集中保存(Al&lSave)");
  EXPECT_TRUE(closed);
  EXPECT_EQ(real.Answer, IDNO);
  EXPECT_EQ(program.dialogs.Pending(), 0u);
  EXPECT_EQ(cwtest::FileContents((folder / "collected.pmt").string()), before);
}

// A question that never comes: the saving and the work follow the answer.
// Each command that replaces the design asks only for a changed design;
// Yes saves first, No goes on without saving, 取消 keeps the design.
TEST_F(KeptDesign, SaveQuestionGuardsOpenNewAndExit) {
  const std::string other = program.Home().File("mine/other.pmt");
  fs::copy_file(mine, other);
  f->RecentFiles[1] = other;
  enum Answer { kUnchanged, kCancel, kNo, kYes };
  struct Command {
    const char* name;
    // Runs the command; `goesOn` scripts the dialogs of the work itself.
    std::function<bool(bool goesOn)> run;
  };
  const Command commands[] = {
      {"打开模板",
       [&](bool goesOn) {
         if (goesOn) AnswerFile(other);
         QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
         return f->TemplatePath == other;
       }},
      {"模板库",
       [&](bool) {
         ChooseLibrary({"工作证", "竖"});
         return f->TemplatePath == "Mode\\未命名.pmt";
       }},
      {"最近保存的模板",
       [&](bool) {
         FormFileList->Show();
         FormFileList->RadioGroup1->SetItemIndex(1);
         QTest::mouseClick(FormFileList->Button1->Widget(), Qt::LeftButton);
         Settle();
         return f->TemplatePath == other;
       }},
      {"新建",
       [&](bool) {
         FormNew->Hide();
         WindowClick(f->Bnew, {5, 5});
         Settle();
         const bool shown = FormNew->GetVisible();
         FormNew->Hide();
         return shown;
       }},
      {"退出",
       [&](bool) {
         bool canClose = false;
         f->FormCloseQuery(f, canClose);
         return canClose;
       }},
  };
  for (const Command& command : commands) {
    for (Answer answer : {kUnchanged, kCancel, kNo, kYes}) {
      SCOPED_TRACE(testing::Message() << command.name << ", answer " << answer);
      Reopen(mine);
      const TRect saved = f->DBTexts[0]->GetBoundsRect();
      if (answer != kUnchanged) {
        Select(f->DBTexts[0]);
        Drag(f->DBTexts[0], 6, 3);
      }
      const TRect shown = f->DBTexts[0]->GetBoundsRect();
      ASSERT_EQ(shown != saved, answer != kUnchanged);
      program.dialogs.Records.clear();
      f->RecentFiles[1] = other;
      const bool exiting = std::string(command.name) == "退出";
      if (exiting) program.dialogs.Answer(IDYES);  // 真的退出吗？
      if (answer != kUnchanged) program.dialogs.Answer(answer == kCancel ? IDCANCEL : answer == kNo ? IDNO : IDYES);
      const bool newCard = std::string(command.name) == "新建";
      const bool wentOn = command.run(answer != kCancel);
      int asked = 0;
      for (const TDialogRecord& r : program.dialogs.Records) asked += r.Text == "要保存修改结果吗？";
      EXPECT_EQ(asked, answer == kUnchanged ? 0 : 1);
      // 新建's Yes saves and ends there, as its question always did.
      EXPECT_EQ(wentOn, answer != kCancel && !(newCard && answer == kYes));
      EXPECT_EQ(TextBox(ReadTemplateInAnotherProcess(mine).dataTexts[0]), answer == kYes ? shown : saved);
      if (answer == kCancel) {
        EXPECT_EQ(f->DBTexts[0]->GetBoundsRect(), shown);
      }
      EXPECT_EQ(program.dialogs.Pending(), 0u);
      // The next case starts from the card as first saved.
      if (answer == kYes) {
        Reopen(mine);
        f->DBTexts[0]->SetBoundsRect(saved);
        f->TextTwinsFollow();
        QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
      }
    }
  }
}

// The text tool: the second click stamps the typed text into the picture,
// which the save writes (pixels read back from the file); another tool, an
// opened template or a new picture leaves no box floating.
TEST_F(KeptDesign, TextToolTextReachesTheSavedPicture) {
  // A blank picture the panel shows at its own size: panel and picture
  // coordinates are the same.
  program.dialogs.AnswerModal(mrOk, [](TCustomForm*) {
    for (auto [edit, text] : {std::pair{newimageform->ImageWidth, "60"}, {newimageform->ImageHeight, "40"}})
      TypeOver(edit, text);
  });
  Layout("新建");
  // Nothing of the card lies over the picture's clicks.
  for (int i = 0; i < kTextSlots; ++i) {
    f->DBTexts[size_t(i)]->Hide();
    f->TitleLabels[size_t(i)]->Hide();
  }
  for (TImage* item : {f->PicOne, f->PicTwo, f->SignPic, f->BarcodeSet, f->ImageZhang}) item->Hide();
  AnswerColour(clRed);
  Click(f->PenColor);
  Click(f->TextButton);
  ClickAt(20, 15);
  ASSERT_TRUE(f->Edit->GetVisible());
  QTest::keyClicks(f->Edit->Widget(), "HI");
  const TRect box = Bounds(f->Edit->GetLeft(), f->Edit->GetTop(), f->Edit->GetWidth(), f->Edit->GetHeight());
  ClickAt(f->Drawor->GetWidth() - 10, f->Drawor->GetHeight() - 10);
  EXPECT_FALSE(f->Edit->GetVisible());

  const std::string picture = program.Home().File("mine/text.bmp");
  AnswerFile(picture);
  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadTemplateInAnotherProcess(mine).layoutPath, picture);
  TBitmap written;
  ReadPicture(picture, written);
  int red = 0, elsewhere = 0;
  for (int y = 0; y < written.GetHeight(); ++y)
    for (int x = 0; x < written.GetWidth(); ++x) {
      const TColor c = PixelOf(written, x, y);
      if (c == clWhite) continue;
      red += Reddish(c);
      elsewhere += !(x >= box.Left - 2 && x < box.Right && y >= box.Top - 2 && y < box.Bottom);
    }
  EXPECT_GT(red, 10);
  EXPECT_EQ(elsewhere, 0);

  // No box floats on: another tool, an opened template, a new picture.
  const std::function<void()> leave[] = {
      [&] { Click(f->SelectButton); },
      [&] {
        AnswerFile(mine);
        QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
      },
      [&] {
        program.dialogs.AnswerModal(mrOk);
        Layout("新建");
      },
  };
  for (size_t i = 0; i < std::size(leave); ++i) {
    SCOPED_TRACE(i);
    Click(f->TextButton);
    ClickAt(30, 20);
    ASSERT_TRUE(f->Edit->GetVisible());
    QTest::keyClicks(f->Edit->Widget(), "X");
    leave[i]();
    EXPECT_FALSE(f->Edit->GetVisible());
    // A new card or picture drops the text with the box.
    if (i > 0) {
      EXPECT_EQ(f->Edit->GetText(), "");
    }
  }
}

// After a drag or an arrow key the frame and the boxes stand on the
// selected item; a focus change applies nothing, typed or not.
TEST_F(KeptDesign, FrameAndBoxesFollowTheItemAndOnlyCommitsApply) {
  for (TControl* item : {static_cast<TControl*>(f->PicOne), static_cast<TControl*>(f->DBTexts[0])}) {
    const int margin = item == f->PicOne ? 2 : 0;
    auto expectFollowed = [&] {
      // The boxes count from the card's corner.
      EXPECT_EQ(f->EditLeft->GetText(), std::to_string(item->GetLeft() - f->Drawor->GetLeft()));
      EXPECT_EQ(f->EditTop->GetText(), std::to_string(item->GetTop() - f->Drawor->GetTop()));
      EXPECT_TRUE(f->Shape1->GetVisible());
      EXPECT_EQ(f->Shape1->GetBoundsRect(), Bounds(item->GetLeft() - margin, item->GetTop() - margin,
                                                   item->GetWidth() + 2 * margin, item->GetHeight() + 2 * margin));
    };
    Select(item);
    const TPoint start{item->GetLeft(), item->GetTop()};
    Drag(item, 9, 6);
    ASSERT_EQ((TPoint{item->GetLeft(), item->GetTop()}), (TPoint{start.x + 9, start.y + 6}));
    expectFollowed();
    // The frame stays in front of the layout picture, so it is seen.
    int frameAt = -1, pictureAt = -1;
    for (int i = 0; i < f->Panel2->ControlCount(); ++i) {
      if (f->Panel2->Controls(i) == f->Shape1) frameAt = i;
      if (f->Panel2->Controls(i) == f->Drawor) pictureAt = i;
    }
    EXPECT_GT(frameAt, pictureAt);
    Keys({Qt::Key_Right, Qt::Key_Down, Qt::Key_Down});
    ASSERT_EQ((TPoint{item->GetLeft(), item->GetTop()}), (TPoint{start.x + 10, start.y + 8}));
    expectFollowed();
    const TRect placed = item->GetBoundsRect();
    // A click into a box with nothing typed, then the focus going to
    // another window: the item stays.
    QTest::mouseClick(f->EditLeft->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    FormWH->Show();
    FormWH->Edit11->SetFocus();
    FormWH->Hide();
    EXPECT_EQ(item->GetBoundsRect(), placed);
    // A typed value that is not committed: the focus leaves, nothing moves.
    TypeOver(f->EditLeft, "3");
    f->Edit2->SetFocus();
    Settle();
    EXPECT_EQ(item->GetBoundsRect(), placed);
    // Chosen again, the item shows its place; a typed value Enter commits.
    Select(item);
    EXPECT_EQ(f->EditLeft->GetText(), std::to_string(placed.Left - f->Drawor->GetLeft()));
    TypeOver(f->EditLeft, std::to_string(placed.Left - f->Drawor->GetLeft() + 20));
    QTest::keyClick(f->EditLeft->Widget(), Qt::Key_Return);
    EXPECT_EQ(item->GetLeft(), placed.Left + 20);
  }
  // The text's print twin took each place the text was given.
  EXPECT_EQ(f->QRDBTexts[0]->GetBoundsRect(), f->DBTexts[0]->GetBoundsRect());
}

}  // namespace

namespace {

// Collecting into the template's own folder asks before it replaces a
// picture file there that the card does not take its picture from (a
// layout picture the template no longer uses, another seal of the name
// the seal takes), naming each; No collects nothing, Yes writes the card's
// pictures over them and the template names them. The card's own picture
// files are written again without a question.
TEST_F(KeptDesign, CollectIntoItsOwnFolderNamesEachPictureItWouldReplace) {
  const fs::path folder = program.Home().File("cards");
  fs::create_directories(folder);
  auto chooseFolder = [&] {
    program.dialogs.AnswerModal(mrOk, [folder](TCustomForm* form) {
      static_cast<TFormDir*>(form)->DirectoryListBox1->SetDirectory(folder.string());
    });
  };
  chooseFolder();
  Choose("文件(&F)", "集中保存(Al&lSave)");
  ASSERT_TRUE(fs::exists(folder / "cards.pmt"));
  ASSERT_EQ(f->TemplatePath, (folder / "cards.pmt").string());

  // Collected again unchanged: only the template's question.
  program.dialogs.Records.clear();
  chooseFolder();
  program.dialogs.Answer(IDYES);
  Choose("文件(&F)", "集中保存(Al&lSave)");
  EXPECT_EQ(program.dialogs.Pending(), 0u);
  for (const TDialogRecord& r : program.dialogs.Records) EXPECT_EQ(r.Text.find("已有以下图片"), std::string::npos);

  // A new layout picture, saved: cards.jpg is no longer the card's. A seal
  // from another folder whose name a file in the card's folder has too.
  AnswerFile(WriteHalves(program.Home().File("mine/wide.bmp"), 400, 100));
  Click(f->BChangeBG);
  fs::create_directories(program.Home().File("other"));
  const std::string otherSeal = program.Home().File("other/Seal2.bmp");
  QImage red(40, 40, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(otherSeal), "BMP"));
  QImage green(20, 20, QImage::Format_RGB32);
  green.fill(Qt::green);
  ASSERT_TRUE(green.save(QString::fromStdString((folder / "Seal2.bmp").string()), "BMP"));
  AnswerFile(otherSeal);
  Choose("设置(&O)", "更换印章(&CZhang)");
  ASSERT_EQ(f->SealPath, otherSeal);
  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);

  std::map<std::string, std::string> before;
  for (const auto& entry : fs::directory_iterator(folder))
    before[entry.path().filename().string()] = cwtest::FileContents(entry.path().string());
  const std::string question =
      "文件夹中已有以下图片，集中保存将替换它们：\n    Seal2.bmp\n    cards.jpg\n要替换吗？";
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    program.dialogs.Records.clear();
    chooseFolder();
    program.dialogs.Answer(IDYES);  // the template of that name
    program.dialogs.Answer(answer);
    Choose("文件(&F)", "集中保存(Al&lSave)");
    EXPECT_EQ(program.dialogs.Pending(), 0u);
    int asked = 0;
    for (const TDialogRecord& r : program.dialogs.Records) asked += r.Text == question;
    EXPECT_EQ(asked, 1);
    if (answer == IDNO) {
      for (const auto& [name, bytes] : before)
        EXPECT_TRUE(cwtest::FileContents((folder / name).string()) == bytes) << name;
      EXPECT_EQ(f->SealPath, otherSeal);
    }
  }
  const CardTemplate saved = ReadTemplateInAnotherProcess((folder / "cards.pmt").string());
  EXPECT_EQ(saved.sealPath, (folder / "Seal2.bmp").string());
  EXPECT_EQ(saved.layoutPath, (folder / "cards.jpg").string());
  TBitmap seal, layout;
  ReadPicture((folder / "Seal2.bmp").string(), seal);
  ASSERT_EQ(seal.GetWidth(), 40);
  EXPECT_TRUE(Reddish(PixelOf(seal, 20, 20)));
  ReadPicture((folder / "cards.jpg").string(), layout);
  EXPECT_EQ(layout.GetWidth(), 400);
}

}  // namespace
