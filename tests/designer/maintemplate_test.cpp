// The template commands of the main window through their keys and dialogs:
// open, save as, save, the round trip of a moved text, and a bad template
// refused whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QMessageBox>
#include <algorithm>
#include <fstream>
#include <optional>

#include "anotherprocess.h"
#include "cardprogram.h"
#include "designer/filelist.h"
#include "templatebytes.h"
#include "designer/cardtemplate.h"
#include "designer/templatescramble.h"
#include "imaging/view/qrdbpix.h"
#include "platform/controls/qt_input.h"
#include "records/dbpicsu.h"
#include "records/prev.h"
#include "support/realquestion.h"
#include "support/tableholder.h"
#include "support/testenv.h"

using cardtest::CardProgram;
namespace fs = std::filesystem;

namespace {

class TemplateCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    TextPlacementArmed = false;
    TextsShown = true;
    f = program.MakeMainForm();
    FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
    f->OnShow = nullptr;
    f->OnActivate = nullptr;
    f->Show();
    // The start-up read, as the window's show runs it: no dialog.
    ASSERT_TRUE(f->OpenNoDialog);
    QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_FALSE(f->OpenNoDialog);
    program.dialogs.Records.clear();
  }

  // The user chooses `file` in the next file dialog (empty: Cancel).
  void Choose(const std::string& file) {
    program.dialogs.AnswerDialog([file](TCommonDialog* dialog) {
      if (file.empty()) return false;
      static_cast<TOpenDialog*>(dialog)->FileName = file;
      return true;
    });
  }
  void OpenByKey(const std::string& file) {
    Choose(file);
    QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
  }
  void SaveAs(const std::string& file) {
    Choose(file);
    f->NSaveAs->Click();
  }

  void Mouse(QEvent::Type type, TPoint at, Qt::MouseButtons buttons) { SendMouse(f->Panel2, type, at, buttons); }
  // Drags a text by its middle by (dx, dy) with the mouse.
  void Drag(TControl* text, int dx, int dy) {
    f->Shape1->Hide();
    const TPoint at{text->GetLeft() + text->GetWidth() / 2, text->GetTop() + text->GetHeight() / 2};
    Mouse(QEvent::MouseMove, at, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {at.x + dx, at.y + dy}, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {at.x + dx, at.y + dy}, Qt::NoButton);
  }

  std::string Stock() const { return program.Data("Mode/未命名.pmt"); }

  CardProgram program;
  TMainForm* f = nullptr;
};

TEST_F(TemplateCommands, OpenedStockTemplateShowsItsTextsAndBindsItsTable) {
  OpenByKey(Stock());
  EXPECT_EQ(program.dialogs.Pending(), 0u);
  EXPECT_TRUE(f->NSave->GetEnabled());
  EXPECT_EQ(f->CheckListBox1->GetItems()->Get(0), "姓名");
  EXPECT_EQ(f->CheckListBox2->GetItems()->Get(12), "标题13");
  EXPECT_TRUE(f->CheckListBox1->GetChecked(0));
  EXPECT_FALSE(f->CheckListBox1->GetChecked(5));  // the address has no row on the card
  EXPECT_TRUE(f->DBTexts[0]->GetVisible());
  EXPECT_TRUE(f->TitleLabels[0]->GetVisible());
  EXPECT_FALSE(f->TitleLabels[8]->GetVisible());
  EXPECT_EQ(f->DBGrid1->Columns()->Items(1)->Title()->GetCaption(), "性别");
  EXPECT_TRUE(FormPicEdit->Table1->GetActive());
  EXPECT_EQ(fs::path(FormPicEdit->Table1->GetDatabaseName()), fs::path(program.Data("Mode/DATA/")));
  EXPECT_GT(f->Drawor->GetPicture()->GetWidth(), 0);
  EXPECT_FALSE(f->Shape1->GetVisible());
  for (const std::string& text : program.Messages()) EXPECT_EQ(text.find("不存在"), std::string::npos) << text;
}

TEST_F(TemplateCommands, MovedTextSurvivesSaveAsAndReopen) {
  OpenByKey(Stock());
  TDBText* name = f->DBTexts[0];
  const TPoint before{name->GetLeft(), name->GetTop()};
  Drag(name, 17, 9);
  ASSERT_EQ(name->GetLeft(), before.x + 17);
  // Page values keep whole millimetres; the picture options come back too.
  f->QuickRep1->Page.BottomMargin = 12.7;
  f->QRDBPicOne->Fit = false;
  const CardTemplate moved = f->GatherTemplate();
  EXPECT_EQ(moved.pageData[63], 12);

  const std::string copy = program.Home().File("mine/卡片 一.pmt");
  fs::create_directories(fs::path(copy).parent_path());
  SaveAs(copy);
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(f->TemplatePath, copy);
  EXPECT_EQ(f->RecentFiles[0], copy);
  EXPECT_EQ(LoadCardTemplate(copy), moved);

  // Saving again gives the same bytes; the file is stored scrambled.
  std::ifstream first(copy, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(first)), {});
  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
  std::ifstream second(copy, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(second)), {}), bytes);
  EXPECT_EQ(bytes.find("[Section1]"), std::string::npos);

  OpenByKey(Stock());
  EXPECT_EQ(name->GetLeft(), before.x);
  OpenByKey(copy);
  EXPECT_EQ(name->GetLeft(), before.x + 17);
  EXPECT_EQ(name->GetTop(), before.y + 9);
  EXPECT_EQ(f->QuickRep1->Page.BottomMargin, 12.0);
  EXPECT_FALSE(f->QRDBPicOne->Fit);
  EXPECT_FALSE(f->PicOne->GetStretch());
  EXPECT_EQ(f->GatherTemplate(), moved);
}

// The logo, picture two and the photo come back shown or hidden as they
// were saved, whether or not the preview ever set their print twins.
TEST_F(TemplateCommands, ShownPicturesComeBackAfterSaveAsAndReopen) {
  OpenByKey(Stock());
  TImage* items[] = {f->SignPic, f->PicTwo, f->PicOne};
  ASSERT_TRUE(f->PicOne->GetVisible());
  ASSERT_TRUE(f->SignPic->GetVisible());
  ASSERT_FALSE(f->PicTwo->GetVisible());
  for (bool flipped : {false, true}) {
    SCOPED_TRACE(flipped);
    if (flipped)
      for (TImage* item : items) item->SetVisible(!item->GetVisible());
    bool before[3];
    for (int i = 0; i < 3; ++i) before[i] = items[i]->GetVisible();
    const std::string copy = program.Home().File(flipped ? "flipped.pmt" : "shown.pmt");
    SaveAs(copy);
    OpenByKey(Stock());
    OpenByKey(copy);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i]->GetVisible(), before[i]) << items[i]->Name;
  }
}

// The show toggles name what a click does to the card as opened: an item
// on the card offers 不显示, one off it 显示, and the tool buttons are down
// for the items shown, whatever the card before had.
TEST_F(TemplateCommands, ShowCommandsFollowTheOpenedCard) {
  struct Entry {
    TMenuItem* menu;
    TImage* item;
    TToolButton* button;
    const char *offered, *shownOffers;
  } entries[] = {
      {f->NShowPhoto, f->PicOne, f->BPhoto, "显示图一(&ShowPhoto)", "不显示图一(&ShowPhotoNo)"},
      {f->NShowBG, f->PicTwo, f->BBackPic, "显示图二(&EachBG)", "不显示图二(&EachBGNo)"},
      {f->NShowSignPic, f->SignPic, f->TBSignPic, "显示标志图(&IP)", "不显示标志图(&IPNo)"},
      {f->NBarcodeS, f->BarcodeSet, f->TBBarcode, "显示条码(&IP)", "不显示条码(&IPNo)"},
      {f->NZhang, f->ImageZhang, f->TBZhang, "显示印章(&ZSYes)", "不显示印章(&ZSNo)"},
  };
  auto expectFollowing = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const Entry& e : entries) {
      EXPECT_EQ(e.menu->GetCaption(), e.item->GetVisible() ? e.shownOffers : e.offered) << e.item->Name;
      EXPECT_EQ(e.button->GetDown(), e.item->GetVisible()) << e.item->Name;
    }
  };
  OpenByKey(Stock());
  ASSERT_TRUE(f->PicOne->GetVisible());
  ASSERT_FALSE(f->PicTwo->GetVisible());
  expectFollowing("stock card");
  // A card with every item flipped, saved and opened after the stock one.
  for (const Entry& e : entries) e.item->SetVisible(!e.item->GetVisible());
  const std::string flipped = program.Home().File("flipped.pmt");
  SaveAs(flipped);
  OpenByKey(Stock());
  OpenByKey(flipped);
  EXPECT_FALSE(f->PicOne->GetVisible());
  expectFollowing("flipped card");
  // The photo's entry now shows it: the click arms it for placing.
  OpenByKey(Stock());
  expectFollowing("stock card again");
  // Its click hides the photo, which the menu then offers to show.
  WidgetClick(f->BPhoto, {f->BPhoto->GetWidth() / 2, f->BPhoto->GetHeight() / 2});
  EXPECT_FALSE(f->PicOne->GetVisible());
  expectFollowing("photo hidden by its button");
}

// The red frame and the X/Y/W/H boxes leave an item that is hidden, and
// a card opened after another keeps none of its values in them.
TEST_F(TemplateCommands, FrameAndBoxesLeaveAHiddenItemAndTheCardBefore) {
  OpenByKey(Stock());
  auto framed = [&](TControl* item) {
    const TPoint at{item->GetLeft() + 8, item->GetTop() + 8};  // the stock seal covers the photo's lower part
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    ASSERT_TRUE(f->Shape1->GetVisible());
    ASSERT_EQ(f->EditLeft->GetText(), std::to_string(item->GetLeft() - f->Drawor->GetLeft()));
    ASSERT_EQ(f->EditW->GetText(), std::to_string(item->GetWidth()));
  };
  auto expectNothingFramed = [&] {
    EXPECT_FALSE(f->Shape1->GetVisible());
    for (TEdit* box : {f->EditLeft, f->EditTop, f->EditW, f->EditH}) EXPECT_EQ(box->GetText(), "") << box->Name;
  };
  framed(f->SignPic);
  WidgetClick(f->TBSignPic, {f->TBSignPic->GetWidth() / 2, f->TBSignPic->GetHeight() / 2});
  ASSERT_FALSE(f->SignPic->GetVisible());
  expectNothingFramed();
  // Hiding another item leaves the framed one framed.
  framed(f->PicOne);
  WidgetClick(f->TBBarcode, {f->TBBarcode->GetWidth() / 2, f->TBBarcode->GetHeight() / 2});
  EXPECT_TRUE(f->Shape1->GetVisible());
  EXPECT_EQ(f->EditLeft->GetText(), std::to_string(f->PicOne->GetLeft() - f->Drawor->GetLeft()));
  // Another card opened (the changed one not saved): the boxes are empty
  // until an item is chosen.
  program.dialogs.Answer(IDNO);
  OpenByKey(Stock());
  expectNothingFramed();
}

TEST_F(TemplateCommands, BadTemplateChangesNothing) {
  OpenByKey(Stock());
  const CardTemplate design = f->GatherTemplate();
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string plain;
  {
    std::ifstream in(Stock(), std::ios::binary);
    plain.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto replaced = [&plain](const std::string& from, const std::string& to) {
    std::string s = plain;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const Case cases[] = {
      {"Mode/bad-number.pmt", replaced("PageData0=", "PageData0=x")},
      {"Mode/bad-font.pmt", replaced("Font103=", "Font103=-")},
      {"Mode/empty.pmt", ""},
  };
  for (const Case& c : cases) {
    const std::string file = program.Data(c.name);
    std::ofstream(file, std::ios::binary) << c.bytes;
    OpenByKey(file);
    EXPECT_EQ(f->GatherTemplate(), design) << c.name;
    EXPECT_EQ(f->CheckListBox1->GetItems()->Get(0), "姓名") << c.name;
  }
  EXPECT_EQ(program.dialogs.Pending(), 0u);
}

TEST_F(TemplateCommands, CancelledDialogsChangeNothing) {
  OpenByKey(Stock());
  const CardTemplate design = f->GatherTemplate();
  const std::string path = f->TemplatePath;
  f->Shape1->Show();
  OpenByKey("");
  EXPECT_EQ(f->TemplatePath, path);
  EXPECT_EQ(f->GatherTemplate(), design);
  EXPECT_FALSE(f->Shape1->GetVisible());
  const auto recent = f->RecentFiles;
  SaveAs("");
  EXPECT_EQ(f->TemplatePath, path);
  EXPECT_EQ(f->RecentFiles, recent);
}

TEST_F(TemplateCommands, StockTemplateIsNeverOverwritten) {
  OpenByKey(Stock());
  const auto before = fs::last_write_time(Stock());
  const auto recent = f->RecentFiles;
  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(fs::last_write_time(Stock()), before);
  EXPECT_EQ(f->RecentFiles, recent);
}

TEST_F(TemplateCommands, MissingPicturesAndTableFallBackWithTheirMessages) {
  CardTemplate design = LoadCardTemplate(Stock());
  design.sealPath = "D:\\gone\\seal.bmp";
  design.logoPath = "D:\\gone\\logo.bmp";
  design.layoutPath = "D:\\gone\\layout.jpg";
  design.tableFolder = "D:\\gone\\";
  const std::string file = program.Home().File("lost.pmt");
  SaveCardTemplate(file, design);
  OpenByKey(file);
  const std::vector<std::string> messages = program.Messages();
  auto shown = [&messages](const std::string& text) {
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  };
  EXPECT_TRUE(shown("D:\\gone\\\\data.MDX该模板的数据库已经不存在！"));
  // Each missing picture is named with its file; the card goes on naming it.
  auto told = [&messages](const std::string& start, const std::string& file) {
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& text) {
      return text.rfind(start, 0) == 0 && text.find(file) != std::string::npos;
    });
  };
  EXPECT_TRUE(told("指定位置的印章图不存在！是否删除或移动了？        ", design.sealPath));
  EXPECT_TRUE(told("指定位置的标志图不存在！是否删除或移动了？        ", design.logoPath));
  EXPECT_TRUE(told("指定位置底图不存在！是否删除或移动了？        ", design.layoutPath));
  EXPECT_TRUE(FormPicEdit->Table1->GetActive());
  EXPECT_EQ(fs::path(FormPicEdit->Table1->GetDatabaseName()), fs::path(program.Data("Mode/DATA/")));
  EXPECT_EQ(f->TemplateBGPath, design.layoutPath);
  EXPECT_EQ(f->LogoPath, design.logoPath);
  EXPECT_EQ(f->SealPath, design.sealPath);
}

// A template opened while the preview shows the card's pages closes the
// preview: it never goes on showing another template's pages.
TEST_F(TemplateCommands, AnotherTemplateOpenedClosesThePreviewOfTheCardBefore) {
  PrevForm = program.MakeKeptForm<TPrevForm>();
  f->NPreview->Click();
  ASSERT_TRUE(PrevForm->GetVisible());
  OpenByKey(program.Data("Mode/名片/2.pmt"));
  EXPECT_EQ(f->TemplatePath, program.Data("Mode/名片/2.pmt"));
  EXPECT_FALSE(PrevForm->GetVisible());
}

// A copy of the stock table in `name` below the data folder and a template
// that names it; returns the folder (with a separator) and writes the
// template to `templateFile`.
std::string TemplateWithItsTable(const CardProgram& program, const std::string& stock, const std::string& name,
                                 const std::string& templateFile) {
  const fs::path folder = program.DataFolder() / name;
  fs::create_directories(folder);
  for (const char* file : {"data.DBF", "data.DBT", "data.MDX"})
    fs::copy_file(program.DataFolder() / "Mode" / "DATA" / file, folder / file);
  CardTemplate design = LoadCardTemplate(stock);
  design.tableFolder = folder.string() + "/";
  SaveCardTemplate(templateFile, design);
  return folder.string() + "/";
}

// A template whose table another program (a process of its own) holds, for
// its sole use or by its write lock for longer than an open waits: the open
// says so and offers to try again; it never calls the table missing nor
// binds another one. Tried again once the other program let go, the
// template's table is bound; given up, the table stays closed but named as
// the template's own, and the batch window's 刷新 opens it later.
TEST_F(TemplateCommands, ATableAnotherProgramHoldsIsOfferedAgainNeverCalledMissing) {
  const struct {
    const char* name;
    cwtest::THold how;
    bool retry;  // once the other program let go; else 取消
  } cases[] = {
      {"held", cwtest::THold::Alone, false},
      {"held then let go", cwtest::THold::Alone, true},
      {"locked past the wait", cwtest::THold::WriteLock, true},
  };
  FormPicEdit->Show();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = program.Home().File("desk" + std::to_string(n++) + ".pmt");
    const std::string folder = TemplateWithItsTable(program, Stock(), c.name, file);
    std::optional<cwtest::TTableHolder> other(std::in_place, folder + "data.DBF", c.how);
    program.dialogs.Records.clear();
    int asked = 0;
    cwtest::TRealQuestion real(program.dialogs, "数据表", [&](QMessageBox* box) {
      ++asked;
      EXPECT_EQ(box->windowTitle().toStdString(), "数据表正被使用");
      const std::string text = box->text().toStdString();
      EXPECT_TRUE(text.find("正被另一个程序使用") != std::string::npos ||
                  text.find("已被另一个程序锁定") != std::string::npos)
          << text;
      if (c.retry) other->Quit();
      QTest::mouseClick(cwtest::BoxButton(box, c.retry ? "重试(&R)" : "取消"), Qt::LeftButton);
    });
    OpenByKey(file);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(program.dialogs.Pending(), 0u);
    for (const std::string& text : program.Messages()) {
      EXPECT_EQ(text.find("不存在"), std::string::npos) << text;
      EXPECT_EQ(text.find("示例数据库"), std::string::npos) << text;
    }
    TTable* table = FormPicEdit->Table1;
    EXPECT_EQ(fs::path(table->GetDatabaseName()), fs::path(folder));
    EXPECT_EQ(table->GetActive(), c.retry);
    other->Quit();
    if (!c.retry) {
      TToolButton* refresh = FormPicEdit->TBRefresh;
      WindowClick(refresh, {refresh->GetWidth() / 2, refresh->GetHeight() / 2});
    }
    ASSERT_TRUE(table->GetActive());
    EXPECT_FALSE(table->GetExclusive());
    EXPECT_EQ(table->RecordCount(), 3);
  }
}

// A table that is there but cannot be used is named with its reason (not
// called missing) before the stock table takes its place.
TEST_F(TemplateCommands, ATableThatCannotBeUsedIsNamedWithItsReason) {
  const std::string file = program.Home().File("damaged.pmt");
  const std::string folder = TemplateWithItsTable(program, Stock(), "damaged", file);
  fs::resize_file(folder + "data.DBF", 10);
  OpenByKey(file);
  int named = 0;
  for (const std::string& text : program.Messages()) {
    EXPECT_EQ(text.find("不存在"), std::string::npos) << text;
    named += text.rfind("不能使用该模板的数据库：", 0) == 0 && text.find("damaged") != std::string::npos &&
             text.find("现在使用程序自带的示例数据库。") != std::string::npos;
  }
  EXPECT_EQ(named, 1);
  EXPECT_TRUE(FormPicEdit->Table1->GetActive());
  EXPECT_EQ(fs::path(FormPicEdit->Table1->GetDatabaseName()), fs::path(program.Data("Mode/DATA/")));
}

// A picture reference a record write cut in its middle left behind (it
// names a block inside a value) is a damaged value of its record, not a
// damaged table: the template's own table opens, not the stock one, and
// the record is named.
TEST_F(TemplateCommands, ATornPictureReferenceLeavesTheTemplatesOwnTableInUse) {
  const std::string file = program.Home().File("torn.pmt");
  const std::string folder = TemplateWithItsTable(program, Stock(), "torn", file);
  const std::string memo = cwtest::FileContents(folder + "data.DBT");
  constexpr size_t kBlock = 512;
  const uint32_t nextFree = uint8_t(memo[0]) | uint8_t(memo[1]) << 8;
  uint32_t inside = 0;  // a block no value starts at
  for (uint32_t b = 1; b < nextFree && inside == 0; ++b)
    if (memo.compare(b * kBlock, 4, std::string("\xFF\xFF\x08\x00", 4)) != 0) inside = b;
  ASSERT_NE(inside, 0u);
  std::string table = cwtest::FileContents(folder + "data.DBF");
  constexpr size_t kHeader = 545, kRecord = 811, kPic = 781;  // the stock table's layout
  std::string reference = std::to_string(inside);
  reference.insert(0, 10 - reference.size(), ' ');
  table.replace(kHeader + kRecord + kPic, 10, reference);
  std::ofstream(folder + "data.DBF", std::ios::binary) << table;
  OpenByKey(file);
  int named = 0;
  for (const std::string& text : program.Messages()) {
    EXPECT_EQ(text.find("不能使用该模板的数据库"), std::string::npos) << text;
    EXPECT_EQ(text.find("示例数据库"), std::string::npos) << text;
    named += text.find("第2条记录的字段PIC已损坏") != std::string::npos;
  }
  EXPECT_EQ(named, 1);
  TTable* opened = FormPicEdit->Table1;
  ASSERT_TRUE(opened->GetActive());
  EXPECT_EQ(fs::path(opened->GetDatabaseName()), fs::path(folder));
  EXPECT_EQ(opened->RecordCount(), 3);
}

}  // namespace

namespace {

// The window's show reads the start-up template: the one named on the
// command line (its letter case lost on the way), or a refusal that names
// its cause and leaves the design as the window made it.
TEST(StartTemplateFile, CommandLineTemplateOpensOrIsRefusedWhole) {
  for (bool bad : {false, true}) {
    SCOPED_TRACE(bad);
    CardProgram program;
    CardTemplate design = LoadCardTemplate(program.Data("Mode/未命名.pmt"));
    design.dataTexts[0].caption = "员工姓名";
    design.dataTexts[0].left = 41;
    const std::string file = program.Home().File("Cards/Staff.pmt");
    fs::create_directories(fs::path(file).parent_path());
    SaveCardTemplate(file, design);
    if (bad) {
      std::string bytes = FormatCardTemplate(design);
      bytes.replace(bytes.find("PageData9="), 10, "PageData9=-");
      std::ofstream(file, std::ios::binary) << ScrambleTemplateBytes(bytes);
    }
    TMainForm* f = program.MakeMainForm({file});
    FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
    f->OnActivate = nullptr;
    const CardTemplate before = f->GatherTemplate();
    program.dialogs.Records.clear();
    f->Show();
    if (bad) {
      EXPECT_EQ(f->GatherTemplate(), before);
      ASSERT_FALSE(program.Messages().empty());
      // The file is there: the message names it and the key at fault.
      const std::string said = program.Messages().back();
      EXPECT_EQ(said.find("可能是路径有误"), std::string::npos) << said;
      EXPECT_NE(said.find("PageData9"), std::string::npos) << said;
      EXPECT_TRUE(IsStockTemplatePath(f->TemplatePath)) << f->TemplatePath;  // a save never writes the refused file
    } else {
      EXPECT_EQ(f->CheckListBox1->GetItems()->Get(0), "员工姓名");
      EXPECT_EQ(f->DBTexts[0]->GetLeft(), 41);
      EXPECT_TRUE(f->NSave->GetEnabled());
    }
  }
}

TEST_F(TemplateCommands, YesToSaveAtCloseWritesTheOpenedTemplate) {
  const std::string copy = program.Home().File("staff.pmt");
  SaveAs(copy);
  Drag(f->DBTexts[1], 11, 0);
  const CardTemplate moved = f->GatherTemplate();
  program.dialogs.Answer(IDYES);
  program.dialogs.Answer(IDYES);
  bool canClose = false;
  f->FormCloseQuery(f, canClose);
  ASSERT_TRUE(canClose);
  TCloseAction action = caHide;
  f->FormClose(f, action);
  EXPECT_EQ(LoadCardTemplate(copy), moved);
  // Saved twice, the file stands once in the recent list, first.
  EXPECT_EQ(f->RecentFiles[0], copy);
  EXPECT_EQ(std::count(f->RecentFiles.begin(), f->RecentFiles.end(), copy), 1);
}

}  // namespace

namespace {

TEST_F(TemplateCommands, FailedSaveStaysOutOfTheRecentList) {
  const std::string copy = program.Home().File("kept.pmt");
  SaveAs(copy);
  const auto recent = f->RecentFiles;
  ASSERT_EQ(recent[0], copy);
  // A folder that does not exist cannot take the new file.
  const std::string lost = program.Home().File("no such folder/lost.pmt");
  Choose(lost);
  EXPECT_THROW(f->NSaveAs->Click(), std::exception);
  EXPECT_FALSE(fs::exists(lost));
  EXPECT_EQ(f->RecentFiles, recent);
  EXPECT_TRUE(fs::exists(copy));
}

}  // namespace

namespace {

// A template that cannot be read, opened over a changed card of the user's
// own, leaves everything as it was: the card, its lists and texts, the
// window's title, the recent list and the file the next save writes. The
// save then writes the card's own file and leaves the damaged one alone.
// What a template holds that the card does not show goes back as it was
// read, save after save, read back by another process: the slots the
// program does not apply (PageData70, the default printer's paper when it
// was written, among them), the first of the two column counts, a text's
// character set and pitch, and its height beside an unchanged size. What
// the user changes is written as changed.
TEST_F(TemplateCommands, ASaveKeepsWhatTheCardDoesNotShowAsItWasRead) {
  std::string bytes = cwtest::FileContents(Stock());
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"PageData13=1\r\n", "PageData13=7\r\n"},
           {"PageData62=2\r\n", "PageData62=1\r\n"},
           {"PageData70=9\r\n", "PageData70=11\r\n"},
           {"PageData79=1\r\n", "PageData79=-3\r\n"},
           {"Font100=1\r\n", "Font100=134\r\n"},
           {"Font102=-13\r\n", "Font102=-40\r\n"},
           {"Font205=fpDefault\r\n", "Font205=fpVariable\r\n"}}) {
    const size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
  }
  const std::string mine = program.Home().File("mine/kept.pmt");
  fs::create_directories(fs::path(mine).parent_path());
  std::ofstream(mine, std::ios::binary) << ScrambleTemplateBytes(bytes);
  const CardTemplate read = LoadCardTemplate(mine);
  OpenByKey(mine);
  EXPECT_EQ(f->QuickRep1->Page.Columns, 2);

  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
  CardTemplate saved = cardtest::ReadTemplateInAnotherProcess(mine);
  for (int k : {13, 62, 64, 70, 79}) EXPECT_EQ(saved.pageData[size_t(k)], read.pageData[size_t(k)]) << k;
  for (size_t i = 0; i < size_t(CardTemplate::kTextCount); ++i) {
    EXPECT_EQ(saved.dataTexts[i].font, read.dataTexts[i].font) << i;
    EXPECT_EQ(saved.titles[i].font, read.titles[i].font) << i;
  }
  EXPECT_EQ(saved.pageData[70], 11);
  EXPECT_EQ(saved.dataTexts[0].font.charset, 134);
  EXPECT_EQ(saved.dataTexts[0].font.height, -40);
  EXPECT_EQ(saved.titles[0].font.pitch, "fpVariable");
  EXPECT_FALSE(f->DesignModified());

  // Changed by the user: the columns, both counts; a size, with the height
  // the face then has.
  f->QuickRep1->Page.Columns = 3;
  f->DBTexts[0]->GetFont()->SetSize(14);
  EXPECT_TRUE(f->DesignModified());
  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
  saved = cardtest::ReadTemplateInAnotherProcess(mine);
  EXPECT_EQ(saved.pageData[62], 3);
  EXPECT_EQ(saved.pageData[64], 3);
  EXPECT_EQ(saved.pageData[70], 11);
  EXPECT_EQ(saved.pageData[13], 7);
  EXPECT_EQ(saved.pageData[79], -3);
  EXPECT_EQ(saved.dataTexts[0].font.size, 14);
  EXPECT_EQ(saved.dataTexts[0].font.height, f->DBTexts[0]->GetFont()->Height);
  EXPECT_NE(saved.dataTexts[0].font.height, -40);
  EXPECT_EQ(saved.dataTexts[0].font.charset, 134);
}

// A template whose page no printer dialog can set (a side beyond 3276.7 mm
// or below 1 mm) is refused at opening, the page's slot and its value
// named, the card on the screen kept; a page at the dialogs' limits, one
// too small for its card (the print names that) and a file of the original
// program open.
TEST_F(TemplateCommands, APageNoPrinterTakesIsRefusedAtOpeningWithItsSlotNamed) {
  OpenByKey(Stock());
  const CardTemplate shown = f->GatherTemplate();
  const struct {
    const char* name;
    int width, length, lengthMm;  // PageData38, 39 and 69
    const char* said;             // empty: opens
  } cases[] = {
      {"a 10 m length", 1, 1, 10000, "PageData69的值10000超出范围"},
      {"10 m by 10 m", 1000000, 1000000, 10000, "PageData38的值1000000超出范围"},
      {"a 0 mm length", 1, 1, 0, "PageData69的值0超出范围"},
      {"1 x 1 mm", 100, 100, 1, ""},
      {"narrower than the card", 8000, 29700, 297, ""},
      {"shorter than the card", 21000, 5000, 50, ""},
      {"at the dialogs' limits", 327670, 327670, 3276, ""},
      {"a file of the original program", 1, 1, 297, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CardTemplate design = LoadCardTemplate(Stock());
    design.pageData[kPageWidthSlot] = c.width;
    design.pageData[kPageLengthSlot] = c.length;
    design.pageData[69] = c.lengthMm;
    const std::string file = program.Home().File(std::string("pages/") + c.name + ".pmt");
    fs::create_directories(fs::path(file).parent_path());
    SaveCardTemplate(file, design);
    program.dialogs.Records.clear();
    OpenByKey(file);
    std::vector<std::string> messages;
    for (const TDialogRecord& r : program.dialogs.Records)
      if (r.Kind == TDialogRecord::Message) messages.push_back(r.Text);
    if (!*c.said) {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(f->TemplatePath, file);
      f->MarkDesignSaved();
      OpenByKey(Stock());
      continue;
    }
    ASSERT_EQ(messages.size(), 1u);
    const std::string& error = messages[0];
    EXPECT_EQ(error.rfind("无法打开模板\"" + file + "\"：", 0), 0u) << error;
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_EQ(f->GatherTemplate(), shown);
  }
}

TEST_F(TemplateCommands, FailedOpenLeavesTheCardAndItsOwnFile) {
  FormFileList = program.MakeKeptForm<TFormFileList>();
  const std::string mine = program.Home().File("mine/card.pmt");
  fs::create_directories(fs::path(mine).parent_path());
  fs::create_directories(program.Home().File("damaged"));
  SaveAs(mine);
  const std::string saved = cwtest::FileContents(mine);

  // A template written on Windows with a fraction where a whole number
  // belongs, bytes that are no template, and the card's file cut short.
  std::string windows = templatebytes::Bytes(templatebytes::WindowsTemplate{});
  windows.replace(windows.find("PageData45=1\r\n"), 14, "PageData45=1.0\r\n");
  std::string junk(5000, '\0');
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = char((i * 7919 + 13) >> 3);
  struct Damaged {
    const char* name;
    std::string bytes;
    bool fromRecentList;
  } damaged[] = {
      {"windows.pmt", templatebytes::Scramble(windows), false},
      {"junk.pmt", junk, false},
      {"truncated.pmt", saved.substr(0, saved.size() * 2 / 3), false},
      {"truncated-recent.pmt", saved.substr(0, saved.size() / 3), true},
  };
  for (const Damaged& d : damaged)
    std::ofstream(program.Home().File("damaged/" + std::string(d.name)), std::ios::binary) << d.bytes;
  f->RecentFiles[3] = program.Home().File("damaged/truncated-recent.pmt");

  Drag(f->DBTexts[0], 13, 5);
  f->CheckListBox2->GetItems()->Put(0, "职员姓名");
  f->TitleLabels[0]->SetCaption("职员姓名");
  const CardTemplate changed = f->GatherTemplate();
  const std::string caption = f->GetCaption();
  const auto recent = f->RecentFiles;

  for (const Damaged& d : damaged) {
    SCOPED_TRACE(d.name);
    const std::string file = program.Home().File("damaged/" + std::string(d.name));
    program.dialogs.Records.clear();
    program.dialogs.Answer(IDNO);  // 要保存修改结果吗？ not now
    if (d.fromRecentList) {
      FormFileList->Show();
      FormFileList->RadioGroup1->SetItemIndex(3);
      QTest::mouseClick(FormFileList->Button1->Widget(), Qt::LeftButton);
    } else {
      OpenByKey(file);
    }
    EXPECT_EQ(program.dialogs.Pending(), 0u);
    ASSERT_GE(program.dialogs.Records.size(), 2u);  // the question, then the error
    EXPECT_EQ(program.dialogs.Records.front().Text, "要保存修改结果吗？");
    // The error names the file beside the key at fault.
    const std::string error = program.dialogs.Records.back().Text;
    EXPECT_EQ(error.rfind("无法打开模板\"" + file + "\"：", 0), 0u) << error;
    EXPECT_NE(error.find("模板中["), std::string::npos) << error;
    EXPECT_EQ(f->TemplatePath, mine);
    EXPECT_EQ(f->GatherTemplate(), changed);
    EXPECT_EQ(f->CheckListBox1->GetItems()->Get(0), "姓名");
    EXPECT_EQ(f->CheckListBox2->GetItems()->Get(0), "职员姓名");
    EXPECT_EQ(f->TitleLabels[0]->GetCaption(), "职员姓名");
    EXPECT_EQ(f->GetCaption(), caption);
    EXPECT_EQ(f->RecentFiles, recent);
    EXPECT_FALSE(f->OpenNoDialog);
    EXPECT_TRUE(f->DesignModified());
  }

  // Ctrl+S writes the card's own file; every damaged file is as it was.
  program.dialogs.Records.clear();
  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(cardtest::ReadTemplateInAnotherProcess(mine), changed);
  EXPECT_EQ(cardtest::ReadTemplateInAnotherProcess(mine).titles[0].caption, "职员姓名");
  for (const Damaged& d : damaged)
    EXPECT_TRUE(cwtest::FileContents(program.Home().File("damaged/" + std::string(d.name))) == d.bytes) << d.name;
  EXPECT_EQ(f->RecentFiles[0], mine);
  EXPECT_FALSE(f->DesignModified());
}

}  // namespace
