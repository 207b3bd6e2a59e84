// Which table the cards print from: choosing a library template, whose
// table is the stock sample table, while the user's own table is bound says
// that the table changed, names the new one in the status bar, and the card
// shows the new table's record at once. Driven by real clicks on the menus.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <filesystem>

#include "cardprogram.h"
#include "designer/cardtableplace.h"
#include "designer/cardtemplate.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/qt_input.h"
#include "platform/dialogs/commdlg.h"
#include "records/dbpicsu.h"
#include "support/control_input.h"

using cardtest::CardProgram;

namespace {

namespace fs = std::filesystem;

constexpr int kLibraryMenu = 4;
constexpr int kTablePanel = 3;

QAction* ActionOf(QMenu* menu, const std::string& text) {
  for (QAction* a : menu->actions())
    if (a->text().toStdString() == text) return a;
  return nullptr;
}

// The picture a design item shows.
QImage Shown(TImage* item) {
  TGraphic* graphic = item->GetPicture()->GetGraphic();
  if (graphic == nullptr || graphic->GetEmpty()) return {};
  TBitmap bitmap;
  bitmap.Assign(graphic);
  return bitmap.Image().convertToFormat(QImage::Format_RGB32);
}

std::string BmpOf(QColor colour) {
  QImage image(40, 50, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "bmp");
  return bytes.toStdString();
}

class PrintedTable : public ::testing::Test {
 protected:
  void SetUp() override {
    f = program.MakeMainForm();
    f->OnShow = nullptr;
    f->OnActivate = nullptr;
    FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
    f->Show();
    f->OpenNoDialog = false;
    f->BindRecordPictures();
    program.dialogs.Records.clear();
  }

  // Drops the library menu and clicks through the captions.
  void ChooseLibrary(const std::vector<std::string>& path) {
    WindowClick(f->ToolBar3->Buttons(kLibraryMenu), {5, 5});
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (size_t i = 0; i < path.size(); ++i) {
      QAction* a = ActionOf(menu, path[i]);
      ASSERT_NE(a, nullptr) << path[i];
      QTest::mouseMove(menu, menu->actionGeometry(a).center());
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      cwtest::Settle();
      if (i + 1 == path.size()) break;
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr) << path[i];
    }
    cwtest::Settle();
  }

  // 选用数据库 with `file` picked in its dialog.
  void ChooseTable(const std::string& file) {
    program.dialogs.AnswerDialog([file](TCommonDialog* dialog) {
      static_cast<TOpenDialog*>(dialog)->FileName = file;
      return true;
    });
    f->NOpenDB->Click();
    cwtest::Settle();
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const TDialogRecord& r : program.dialogs.Records)
      if (r.Kind == TDialogRecord::Message) texts.push_back(r.Text);
    return texts;
  }

  std::string StatusTable() const {
    TStatusPanels* panels = f->StatusBar1->GetPanels();
    return panels->Count() > kTablePanel ? panels->Items(kTablePanel)->GetText() : "";
  }

  CardProgram program;
  TMainForm* f = nullptr;
};

TEST_F(PrintedTable, ALibraryTemplateThatSwitchesTheTableSaysSoAndShowsItsRecord) {
  TTable* table = FormPicEdit->Table1;
  const std::string stock = CardTablePlace(table);
  ASSERT_FALSE(stock.empty());
  EXPECT_EQ(StatusTable(), CardTablePlaceText(stock));
  const QImage stockPhoto = Shown(f->PicOne), stockBarcode = Shown(f->BarcodeSet);
  ASSERT_FALSE(stockPhoto.isNull());
  ASSERT_FALSE(stockBarcode.isNull());

  // The clerk's own table, whose first card has its own photo and barcode.
  const fs::path mine = program.DataFolder() / "clerk";
  fs::create_directories(mine);
  for (const char* file : {"data.DBF", "data.DBT", "data.MDX"})
    fs::copy_file(program.DataFolder() / "Mode" / "DATA" / file, mine / file);
  ChooseTable((mine / "data.DBF").string());
  const std::string own = CardTablePlace(table);
  EXPECT_EQ(fs::path(own), mine / "data.DBF");
  EXPECT_EQ(StatusTable(), CardTablePlaceText(own));
  table->First();
  table->Edit();
  table->FieldByName("PIC")->SetAsString(BmpOf(Qt::red));
  table->FieldByName("BARCODE")->SetAsString(BmpOf(Qt::green));
  table->Post();
  f->BindRecordPictures();
  ASSERT_EQ(Shown(f->PicOne).pixelColor(5, 5), QColor(Qt::red));
  ASSERT_EQ(Shown(f->BarcodeSet).pixelColor(5, 5), QColor(Qt::green));
  // The clerk looked at the records in the batch window, which takes the
  // record views for its own previews, and closed it.
  FormPicEdit->Show();
  cwtest::Settle();
  FormPicEdit->Hide();

  // A library template binds the stock table: said once, named in the
  // status bar, and the card shows the stock table's first record.
  program.dialogs.Records.clear();
  ChooseLibrary({"工作证", "竖"});
  EXPECT_EQ(CardTablePlace(table), stock);
  EXPECT_EQ(Messages(), std::vector<std::string>{CardTableChangedText(own, stock)});
  EXPECT_EQ(StatusTable(), CardTablePlaceText(stock));
  EXPECT_EQ(Shown(f->PicOne), stockPhoto);
  EXPECT_EQ(Shown(f->BarcodeSet), stockBarcode);

  // Another template of the same table changes nothing to say.
  program.dialogs.Records.clear();
  ChooseLibrary({"名片", "横"});
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  EXPECT_EQ(StatusTable(), CardTablePlaceText(stock));
}

// The template the program starts with binds its own table (beside it)
// without a word: nothing was shown from another table yet. The status bar
// names it.
TEST(PrintedTableAtStart, TheStartTemplatesTableIsNamedWithoutAMessage) {
  CardProgram program;
  const fs::path folder = program.DataFolder() / "staff";
  fs::create_directories(folder);
  for (const char* file : {"data.DBF", "data.DBT", "data.MDX"})
    fs::copy_file(program.DataFolder() / "Mode" / "DATA" / file, folder / file);
  CardTemplate design = LoadCardTemplate(program.Data("Mode/未命名.pmt"));
  design.tableFolder = folder.string() + "/";
  const std::string file = (folder / "staff.pmt").string();
  SaveCardTemplate(file, design);
  TMainForm* f = program.MakeMainForm({file});
  FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
  f->OnActivate = nullptr;
  program.dialogs.Records.clear();
  f->Show();
  cwtest::Settle();
  EXPECT_EQ(fs::path(CardTablePlace(FormPicEdit->Table1)), folder / "data.DBF");
  EXPECT_EQ(program.Messages(), std::vector<std::string>{});
  ASSERT_GT(f->StatusBar1->GetPanels()->Count(), kTablePanel);
  EXPECT_EQ(f->StatusBar1->GetPanels()->Items(kTablePanel)->GetText(),
            CardTablePlaceText(CardTablePlace(FormPicEdit->Table1)));
}

}  // namespace
