// The collect-save: the table's files copied through a temporary folder
// and the table bound to them only after every file arrived, the pictures
// and the template gathered beside them; and the stock-table guard, which
// offers it before a change, once per batch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "designer/cardprogram.h"
#include "platform/controls/qt_input.h"
#include "designer/cardtemplate.h"
#include "designer/collectsave.h"
#include "designer/dirunit.h"
#include "records/dbpicsu.h"
#include "records/tableguard.h"

using cardtest::CardProgram;
namespace fs = std::filesystem;

namespace {

// The guard's text. GuardMessages counts shown boxes equal to it exactly, so every time the guard
// is offered it counts once.
const char kGuardMessage[] = "修改数据库前要先把数据库保存到你容易找到的目录中！";

// Reads the whole file as raw bytes, so that copies of the table files and the stock template can
// be compared byte for byte.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names of entries of `folder` whose name starts with ".collect".
std::vector<std::string> Leftovers(const fs::path& folder) {
  // A rfind at position 0 is a prefix test. An empty result means no temporary folder was left
  // behind in `folder`.
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind(".collect", 0) == 0) found.push_back(entry.path().string());
  return found;
}

// Builds the main form together with the kept picture-edit and chooser forms, and clears the
// dialog records so that Shown and Pending see only what this test caused.
class CollectSave : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = program_.MakeMainForm();
    // The picture-edit form owns Table1, the table every test drives. The chooser form is the one
    // whose Label1 and FilterComboBox1 the collect-save hides and restores.
    FormPicEdit = program_.MakeKeptForm<TFormPicEdit>();
    FormDir = program_.MakeKeptForm<TFormDir>();
    // The folder of the stock table. CopyTable copies from it, and StockGuard compares against the
    // records stored here.
    stock_ = program_.DataFolder() / "Mode" / "DATA";
    program_.dialogs.Records.clear();
  }

  fs::path NewFolder(const std::string& name) {
    const fs::path folder = program_.Home().File(name);
    fs::create_directories(folder);
    return folder;
  }
  // Copies the three table files (table, memo, index) from the stock folder. copy_file throws if a
  // target already exists, so each name is used once per test.
  fs::path CopyTable(const std::string& name) {
    const fs::path folder = NewFolder(name);
    for (const char* file : {"data.DBF", "data.DBT", "data.MDX"}) fs::copy_file(stock_ / file, folder / file);
    return folder;
  }
  // The table is closed before it is renamed and opened again afterwards. The database name
  // carries a trailing separator, the same way the other helpers bind a table.
  void UseFolder(const fs::path& folder) {
    TTable* table = FormPicEdit->Table1;
    table->Close();
    table->SetDatabaseName(folder.string() + "/");
    table->SetTableName("data.DBF");
    table->Open();
  }
  // The user picks `folder` in the chooser and presses OK.
  void ChooseFolder(const fs::path& folder) {
    // Queues an OK answer for the next modal form. The lambda runs on that form before it returns:
    // it checks that collect mode hid the label and the filter, then picks `folder`. `folder` is
    // captured by value because the lambda runs later.
    program_.dialogs.AnswerModal(mrOk, [folder](TCustomForm* form) {
      auto* chooser = dynamic_cast<TFormDir*>(form);
      ASSERT_NE(chooser, nullptr);
      EXPECT_FALSE(chooser->Label1->GetVisible());
      EXPECT_FALSE(chooser->FilterComboBox1->GetVisible());
      chooser->DirectoryListBox1->SetDirectory(folder.string());
    });
  }
  // Opens a separate table on the folder's files, so only posted records are seen, whatever state
  // Table1 is in.
  static std::vector<std::string> StoredNames(const fs::path& folder) {
    TTable table;
    table.SetDatabaseName(folder.string() + "/");
    table.SetTableName("data.DBF");
    table.Open();
    std::vector<std::string> names;
    for (table.First(); !table.Eof(); table.Next()) names.push_back(table.FieldByName("AAAA")->GetAsString());
    return names;
  }
  TTable* Table() const { return FormPicEdit->Table1; }
  // The texts of the message boxes shown so far.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const TDialogRecord& record : program_.dialogs.Records)
      if (record.Kind == TDialogRecord::Message) texts.push_back(record.Text);
    return texts;
  }
  // The folder the table is bound to right now, taken from its file name.
  fs::path BoundFolder() const { return fs::path(Table()->FileName()).parent_path(); }
  // Leaves the first record in edit with the change not posted. Several tests rely on this pending
  // change.
  void EditFirst(const std::string& name) {
    Table()->First();
    Table()->Edit();
    Table()->FieldByName("AAAA")->SetAsString(name);
  }
  // Checked after every collect, whether it succeeded or not. The chooser's label and filter are
  // visible again, collect mode is off, and the current directory is back at DataDir. The trailing
  // delimiter makes the two paths compare equal.
  void ExpectChooserRestored() {
    EXPECT_TRUE(FormDir->Label1->GetVisible());
    EXPECT_TRUE(FormDir->FilterComboBox1->GetVisible());
    EXPECT_FALSE(CollectMode);
    EXPECT_EQ(fs::path(IncludeTrailingPathDelimiter(GetCurrentDir())), fs::path(DataDir));
  }

  CardProgram program_;
  TMainForm* main_ = nullptr;
  fs::path stock_;
};

TEST_F(CollectSave, GathersTheTablePicturesAndTemplateIntoTheFolderAndUsesTheTableFromThere) {
  const fs::path cards = NewFolder("cards");
  // An older data.DBF is already in the target. Its bytes must end up equal to the stock file.
  std::ofstream(cards / "data.DBF") << "an older table, replaced whole";
  main_->LogoPath = program_.Data("Mode/SignPic.bmp");
  main_->SignPic->GetPicture()->LoadFromFile(main_->LogoPath);
  main_->SealPath = program_.Data("Mode/ZhangPic.bmp");
  main_->ImageZhang->GetPicture()->LoadFromFile(main_->SealPath);
  // Gives the drawing a 40×30 size, so that there is a layout picture to write as cards.jpg.
  main_->Drawor->GetPicture()->GetBitmap()->SetSize(40, 30);
  const std::string oldFolder = Table()->GetDatabaseName();
  // Seeded with 7, so a 0 afterwards shows that the success path reset it.
  main_->MoveDBResult = 7;
  ChooseFolder(cards);
  main_->NMoveDB->Click();

  for (const char* file : {"data.DBF", "data.DBT", "data.MDX"}) EXPECT_EQ(Bytes(cards / file), Bytes(stock_ / file));
  for (const char* file : {"cards.jpg", "cards.pmt", "SignPic.bmp", "ZhangPic.bmp"})
    EXPECT_TRUE(fs::is_regular_file(cards / file)) << file;
  EXPECT_TRUE(Leftovers(cards).empty());
  EXPECT_EQ(main_->MoveDBResult, 0);
  EXPECT_EQ(BoundFolder(), cards);
  EXPECT_TRUE(Table()->GetActive());
  // The test expects the rebound table to be left in edit state.
  EXPECT_EQ(Table()->State(), dsEdit);
  EXPECT_EQ(main_->TemplatePath, (cards / "cards.pmt").string());
  EXPECT_EQ(main_->TemplateBGPath, (cards / "cards.jpg").string());
  EXPECT_EQ(main_->LogoPath, (cards / "SignPic.bmp").string());
  EXPECT_EQ(main_->SealPath, (cards / "ZhangPic.bmp").string());
  // Both folders appear in the message, the target with its trailing separator (cards / "").
  EXPECT_EQ(Shown().back(),
            "  成功! 数据库文件从：\n'" + oldFolder + "'  \n备份到：\n'" + (cards / "").string() + "'");
  // The template names the collected table and pictures.
  const CardTemplate saved = LoadCardTemplate((cards / "cards.pmt").string());
  EXPECT_EQ(saved.tableFolder, (cards / "").string());
  EXPECT_EQ(saved.layoutPath, (cards / "cards.jpg").string());
  EXPECT_EQ(saved.logoPath, (cards / "SignPic.bmp").string());
  ExpectChooserRestored();
}

// Three outcomes. Cancel shows nothing and keeps 7. A folder under Mode is refused with one
// message and keeps 7. A folder where data.MDX is a directory fails on the third file and sets the
// result to 3.
TEST_F(CollectSave, CancelledRefusedOrFailedCollectsLeaveTheTableWhereItWas) {
  const fs::path work = CopyTable("work");
  const fs::path blocked = NewFolder("blocked");
  fs::create_directories(blocked / "data.MDX" / "inside");  // a folder cannot be replaced by the index file
  struct Case {
    const char* what;
    fs::path folder;  // empty: the chooser is cancelled
    std::vector<std::string> messages;
    int result;
  } cases[] = {
      {"cancelled", {}, {}, 7},
      {"under Mode", program_.DataFolder() / "Mode" / "DATA", {"不能集中保存到Mode文件夹中：它存放程序自带的模板和数据库。请另选一个文件夹！"}, 7},
      {"third file", blocked, {"备份数据库失败！", "  失败于备份第3个文件!"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts bound to work with no dialog records, so messages from one case do not
    // carry into the next.
    UseFolder(work);
    program_.dialogs.Records.clear();
    main_->MoveDBResult = 7;
    if (c.folder.empty())
      program_.dialogs.AnswerModal(mrCancel);
    else
      ChooseFolder(c.folder);
    main_->NMoveDB->Click();
    EXPECT_EQ(Shown(), c.messages);
    EXPECT_EQ(main_->MoveDBResult, c.result);
    EXPECT_EQ(BoundFolder(), work);
    EXPECT_TRUE(Table()->GetActive());
    // Zero pending answers shows that the queued chooser answer was used.
    EXPECT_EQ(program_.dialogs.Pending(), 0u);
    ExpectChooserRestored();
  }
  // Nothing reached the blocked folder, not even the files before the failure.
  EXPECT_FALSE(fs::exists(blocked / "data.DBF"));
  // The template name follows the folder's name, as with cards.pmt for cards.
  EXPECT_FALSE(fs::exists(blocked / "blocked.pmt"));
  EXPECT_TRUE(Leftovers(blocked).empty());
}

// Collected into the table's own folder (文件 → 集中保存 with the mouse),
// the records stay and the message says the table was there already.
TEST_F(CollectSave, IntoTheTablesOwnFolderKeepsItsRecords) {
  const fs::path work = CopyTable("work");
  UseFolder(work);
  EditFirst("改过");
  // The change is posted first, so the names read from disk are the ones that must survive the
  // collect.
  Table()->Post();
  const std::vector<std::string> names = StoredNames(work);
  ChooseFolder(work);
  main_->OnShow = nullptr;  // no start-up template, no start question
  main_->OnActivate = nullptr;
  main_->Show();
  // The first toolbar button drops the file menu. The entry is matched by prefix, and events are
  // processed after the click so that its handlers run, as in ChooseMenuEntry.
  WindowClick(main_->ToolBar3->Buttons(0), {5, 5});
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QAction* collect = nullptr;
  for (QAction* a : menu->actions())
    if (a->text().toStdString().rfind("集中保存", 0) == 0) collect = a;
  ASSERT_NE(collect, nullptr);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(collect).center());
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(program_.dialogs.Pending(), 0u);
  EXPECT_EQ(main_->MoveDBResult, 0);
  EXPECT_EQ(StoredNames(work), names);
  EXPECT_EQ(BoundFolder(), work);
  EXPECT_TRUE(Leftovers(work).empty());
  ASSERT_FALSE(Shown().empty());
  EXPECT_EQ(Shown().front(), "  数据库文件已在：\n'" + (work / "").string() + "'  \n中，不必备份。");
  // No message carries the success text, so no copy was reported.
  for (const std::string& text : Shown()) EXPECT_EQ(text.find("备份到"), std::string::npos) << text;
}

TEST_F(CollectSave, APendingChangeOfAnotherTableIsWrittenBeforeTheCopy) {
  const fs::path work = CopyTable("work");
  const fs::path cards = NewFolder("cards");
  UseFolder(work);
  // The edit on work is left pending. The test expects it to be posted into work before the files
  // are copied, so both tables hold it.
  EditFirst("先写入");
  ChooseFolder(cards);
  main_->NMoveDB->Click();
  EXPECT_EQ(StoredNames(work)[0], "先写入");
  EXPECT_EQ(StoredNames(cards)[0], "先写入");
}

// The stock template is never written: its Save runs the collect-save,
// whose own template save starts no second one.
TEST_F(CollectSave, SavingTheStockTemplateCollectsOnce) {
  const fs::path cards = NewFolder("cards");
  // A relative path with backslashes naming the stock template. Saving to it starts the
  // collect-save. Exactly one modal record, the chooser, shows that the template save inside the
  // collect started no second one.
  main_->TemplatePath = "Mode\\未命名.pmt";
  const std::string stockTemplate = Bytes(program_.DataFolder() / "Mode" / "未命名.pmt");
  ChooseFolder(cards);
  main_->NSave->Click();
  EXPECT_EQ(program_.dialogs.Pending(), 0u);
  size_t modal = 0;
  for (const TDialogRecord& record : program_.dialogs.Records) modal += record.Kind == TDialogRecord::Modal;
  EXPECT_EQ(modal, 1u);
  EXPECT_TRUE(fs::is_regular_file(cards / "cards.pmt"));
  EXPECT_EQ(Bytes(program_.DataFolder() / "Mode" / "未命名.pmt"), stockTemplate);
}

// CollectTargetOf takes the template and picture names from the folder's last name, and an empty
// refusal means the target is accepted.
TEST(CollectTargets, NamesPathsAndRefusals) {
  const CollectTarget cards = CollectTargetOf("/home/user/cards/");
  EXPECT_EQ(cards.Folder, "/home/user/cards/");
  EXPECT_EQ(cards.TemplatePath, "/home/user/cards/cards.pmt");
  EXPECT_EQ(cards.PicturePath, "/home/user/cards/cards.jpg");
  EXPECT_EQ(CollectRefusal(cards), "");
  struct Case {
    const char* folder;
    bool refused;
  } cases[] = {{"/", true},          {"/srv/data/Mode", true}, {"/srv/data/mode/DATA", true},
               {"/srv/data/MODE/x", true}, {"/srv/models", false}, {"/srv/卡片", false}};
  // Root is refused, and so is any path with a component named Mode in any case. "models", which
  // only starts with it, and non-ASCII names are accepted.
  for (const Case& c : cases) EXPECT_EQ(!CollectRefusal(CollectTargetOf(c.folder)).empty(), c.refused) << c.folder;
  EXPECT_EQ(TableSibling("/a/b/data.DBF", "MDX"), "/a/b/data.MDX");
}

// Keeps Table1 on the stock table, which SetUp asserts. It records the stock names so each test
// can show the stock files never changed.
class StockGuard : public CollectSave {
 protected:
  void SetUp() override {
    CollectSave::SetUp();
    ASSERT_TRUE(IsStockTable(Table(), main_->StartDir));
    before_ = StoredNames(stock_);
  }
  size_t GuardMessages() const {
    size_t n = 0;
    for (const std::string& text : Shown()) n += text == kGuardMessage;
    return n;
  }
  std::vector<std::string> before_;
};

TEST_F(StockGuard, AChangeGoesIntoTheCollectedCopyOrIsDropped) {
  const fs::path cards = NewFolder("cards");
  // Refused: the chooser is cancelled, the change is dropped.
  EditFirst("改过");
  // Cancelling the chooser drops the change: the result becomes 5 and the table goes back to
  // browse.
  program_.dialogs.AnswerModal(mrCancel);
  FormPicEdit->TBSaveClick(FormPicEdit);
  EXPECT_EQ(GuardMessages(), 1u);
  EXPECT_EQ(main_->MoveDBResult, 5);
  EXPECT_EQ(Table()->State(), dsBrowse);
  EXPECT_EQ(StoredNames(stock_), before_);

  // Collected: the edit and then a new record land in the copy.
  EditFirst("改过");
  ChooseFolder(cards);
  FormPicEdit->TBSaveClick(FormPicEdit);
  EXPECT_EQ(BoundFolder(), cards);
  EXPECT_EQ(StoredNames(stock_), before_);
  std::vector<std::string> expected = before_;
  expected[0] = "改过";
  EXPECT_EQ(StoredNames(cards), expected);
  // Once the table is bound to the copy it is no longer stock, so adding a record asks nothing.
  // The second guard message came from the collected edit above.
  FormPicEdit->TBAddClick(FormPicEdit);
  Table()->FieldByName("AAAA")->SetAsString("新人");
  Table()->Post();
  expected.push_back("新人");
  EXPECT_EQ(StoredNames(cards), expected);
  EXPECT_EQ(GuardMessages(), 2u);
}

TEST_F(StockGuard, ANewRecordOfTheStockTableIsCarriedIntoTheCopy) {
  const fs::path cards = NewFolder("cards");
  FormPicEdit->TBAddClick(FormPicEdit);
  Table()->FieldByName("AAAA")->SetAsString("新人");
  ChooseFolder(cards);
  // Posting the new record triggers the guard. The record is then written into the copy, not into
  // the stock table.
  Table()->Next();  // moving posts
  std::vector<std::string> expected = before_;
  expected.push_back("新人");
  EXPECT_EQ(StoredNames(cards), expected);
  EXPECT_EQ(StoredNames(stock_), before_);
}

// A name typed into the main window's grid on the stock table: the guard
// asks once, the chooser takes the focus from the grid, and the name lands
// in the collected copy.
TEST_F(StockGuard, ANameTypedIntoTheGridGoesIntoTheCollectedCopy) {
  const fs::path cards = NewFolder("cards");
  main_->Show();
  QWidget* grid = main_->DBGrid1->Widget();
  // Clicking gives the grid the focus, and the selected row 0 receives the typed characters, which
  // put the table in edit.
  QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(40, 30));
  Table()->First();
  main_->DBGrid1->SetSelectedIndex(0);
  for (QChar ch : QStringLiteral("赵六")) QTest::sendKeyEvent(QTest::Click, grid, Qt::Key_unknown, QString(ch), {});
  ASSERT_EQ(Table()->State(), dsEdit);
  // The chooser takes the focus from the grid while the edit is pending. The test expects this to
  // raise no second guard offer, so exactly one message is counted.
  program_.dialogs.AnswerModal(mrOk, [&](TCustomForm* form) {
    form->SetFocus();
    QCoreApplication::processEvents();
    static_cast<TFormDir*>(form)->DirectoryListBox1->SetDirectory(cards.string());
  });
  // Moving down posts the typed name. Posting starts the guard, which collects into cards.
  QTest::keyClick(grid, Qt::Key_Down);
  std::vector<std::string> expected = before_;
  expected[0] = "赵六";
  EXPECT_EQ(StoredNames(cards), expected);
  EXPECT_EQ(StoredNames(stock_), before_);
  EXPECT_EQ(GuardMessages(), 1u);
  main_->Hide();
}

TEST_F(StockGuard, DeleteAndEmptyOfferTheMoveBeforeTheyAsk) {
  // Declined: nothing is deleted or emptied, and their own questions never come.
  program_.dialogs.AnswerModal(mrCancel);
  FormPicEdit->TBReduceClick(FormPicEdit);
  program_.dialogs.AnswerModal(mrCancel);
  FormPicEdit->TBClearClick(FormPicEdit);
  EXPECT_EQ(Shown(), std::vector<std::string>(2, kGuardMessage));
  EXPECT_EQ(StoredNames(stock_), before_);
  // A delete reaching the table from elsewhere is refused the same way.
  program_.dialogs.AnswerModal(mrCancel);
  Table()->First();
  // A delete called straight on the stock table is refused by raising EAbort after the guard is
  // declined.
  EXPECT_THROW(Table()->Delete(), EAbort);
  EXPECT_EQ(StoredNames(stock_), before_);

  // Collected for the emptying: it asks, then empties the copy.
  const fs::path cards = NewFolder("cards");
  program_.dialogs.Records.clear();
  ChooseFolder(cards);
  // The second answer, OK, goes to the clearing question that follows the collect.
  program_.dialogs.Answer(IDOK);
  FormPicEdit->TBClearClick(FormPicEdit);
  EXPECT_EQ(Shown().front(), kGuardMessage);
  EXPECT_EQ(Shown().back(), "真的要清空数据库中的全部记录吗？");
  EXPECT_TRUE(StoredNames(cards).empty());
  EXPECT_EQ(StoredNames(stock_), before_);
}

TEST_F(StockGuard, ABatchAsksOnceAndNeverGoesOnInARebindTable) {
  {  // Declined: the batch does not start.
    // Constructing the batch offers the guard. Declining leaves Ok false.
    program_.dialogs.AnswerModal(mrCancel);
    TTableBatch batch;
    EXPECT_FALSE(batch.Ok());
  }
  EXPECT_EQ(GuardMessages(), 1u);

  const fs::path cards = NewFolder("cards");
  ChooseFolder(cards);
  {
    TTableBatch batch;
    ASSERT_TRUE(batch.Ok());
    // The running batch is registered while it exists. Once it leaves scope the registration is
    // cleared.
    EXPECT_EQ(RunningTableBatch(), &batch);
    // A walk that edits every record asks nothing more.
    for (Table()->First(); !Table()->Eof() && batch.Ok(); Table()->Next()) {
      Table()->Edit();
      Table()->FieldByName("BBBB")->SetAsString("批量");
    }
    EXPECT_TRUE(batch.Ok());
    // Bound elsewhere (here: the stock table again) the batch stops, and a
    // post there is dropped without a question.
    UseFolder(stock_);
    EXPECT_FALSE(batch.Ok());
    EditFirst("不该写入");
    Table()->Post();
    EXPECT_EQ(StoredNames(stock_), before_);
  }
  EXPECT_EQ(RunningTableBatch(), nullptr);
  EXPECT_EQ(GuardMessages(), 2u);
  TTable copy;
  copy.SetDatabaseName(cards.string() + "/");
  copy.SetTableName("data.DBF");
  copy.Open();
  for (copy.First(); !copy.Eof(); copy.Next()) EXPECT_EQ(copy.FieldByName("BBBB")->GetAsString(), "批量");
}

// Closing and reopening the same table also ends a batch. Work is not stock, so the guard is never
// shown.
TEST_F(StockGuard, ABatchStopsWhenItsTableIsOpenedAgain) {
  const fs::path work = CopyTable("work");
  UseFolder(work);
  TTableBatch batch;
  ASSERT_TRUE(batch.Ok());
  Table()->Close();
  Table()->Open();
  EXPECT_FALSE(batch.Ok());
  EXPECT_EQ(GuardMessages(), 0u);
}

}  // namespace
