// The main window's batch-window and table-choice commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "designer/cardprogram.h"
#include "platform/dialogs/commdlg.h"
#include "platform/db/dbf.h"
#include "platform/db/dbtest_support.h"
#include "records/dbpicsu.h"

using cardtest::CardProgram;
namespace fs = std::filesystem;

namespace {

// Fixture that builds the main form and a kept picture-edit form, then records where that form's
// table is bound before any choice is made.
class TableChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = program_.MakeMainForm();
    // Assigns the global FormPicEdit, whose Table1 every test reads after the command runs.
    FormPicEdit = program_.MakeKeptForm<TFormPicEdit>();
    // Captured before any choice, so refused or cancelled choices can be checked to leave the
    // table bound to this stock folder.
    stockFolder_ = FormPicEdit->Table1->GetDatabaseName();
    // Clearing the records makes Messages() count only what the command under test shows.
    program_.dialogs.Records.clear();
  }

  // The user picks `file` in the open dialog (an empty name cancels it).
  void Choose(const std::string& file) {
    // The handler answers the next dialog: false cancels it, true accepts it with FileName set.
    program_.dialogs.AnswerDialog([file](TCommonDialog* dialog) {
      if (file.empty()) return false;
      static_cast<TOpenDialog*>(dialog)->FileName = file;
      return true;
    });
    // Starting from the home folder means the later check that the current folder equals DataDir
    // shows that the command itself left it there.
    SetCurrentDir(program_.Home().File(""));  // the dialog may have moved it
    main_->NOpenDB->Click();
  }

  // Copies the stock table with its memo and index files into a new folder under the data folder
  // and returns the copied DBF's path. copy_file throws if a target exists, so each name can be
  // used once per program.
  std::string CopyStockTable(const std::string& name) {
    const fs::path folder = program_.DataFolder() / name;
    fs::create_directories(folder);
    for (const char* file : {"data.DBF", "data.DBT", "data.MDX"})
      fs::copy_file(program_.DataFolder() / "Mode" / "DATA" / file, folder / file);
    return (folder / "data.DBF").string();
  }

  CardProgram program_;
  TMainForm* main_ = nullptr;
  std::string stockFolder_;
};

TEST_F(TableChoice, ACardTableIsBoundInEditStateAndNamed) {
  const std::string chosen = CopyStockTable("copy");
  Choose(chosen);
  TTable* table = FormPicEdit->Table1;
  EXPECT_TRUE(table->GetActive());
  EXPECT_EQ(table->State(), dsEdit);
  // Joining the database and table names by plain string concatenation only yields the chosen path
  // if the database name ends with a separator.
  EXPECT_EQ(fs::path(table->GetDatabaseName() + table->GetTableName()), fs::path(chosen));
  ASSERT_EQ(program_.Messages().size(), 2u);  // the dialog, then the message
  EXPECT_EQ(program_.Messages().back(), "当前数库目录为：" + table->GetDatabaseName());
  EXPECT_EQ(main_->OpenDialog1->Filter, "(*.dbf)|*.dbf");
  EXPECT_EQ(fs::path(IncludeTrailingPathDelimiter(GetCurrentDir())), fs::path(DataDir));
}

TEST_F(TableChoice, OtherFilesAndCancelLeaveTheTableBound) {
  const std::string garbage = program_.Data("garbage.dbf");
  std::ofstream(garbage, std::ios::binary) << "not a table at all";
  // A well-formed table without the card's fields.
  const std::string plain = program_.Data("plain.dbf");
  TDbfTable::Create(plain, dbfLevel4, {TDbfField{"NAME", 'C', 20}});
  // The card's names, but a picture field that holds text, or a text
  // field that holds a blob.
  const std::string picturesAsText = program_.Data("picturesastext.dbf");
  TDbfTable::Create(picturesAsText, dbfLevel4, dbtest::CardColumns(20, 'C'));
  std::vector<TDbfField> blobText = dbtest::CardColumns();
  // Making the first card column a 10-byte memo produces the single type mismatch expected below
  // for AAAA.
  blobText[0].Type = 'M';
  blobText[0].Length = 10;
  const std::string textAsBlob = program_.Data("textasblob.dbf");
  TDbfTable::Create(textAsBlob, dbfLevel4, blobText);
  struct Case {
    std::string file;
    bool refused;
    const char* problem;
  } cases[] = {{garbage, true, ""},
               {plain, true, "缺少字段：AAAA"},
               {picturesAsText, true, "字段类型不符：PIC, BACKGROUND, BARCODE"},
               {textAsBlob, true, "字段类型不符：AAAA"},
               {"", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    program_.dialogs.Records.clear();
    Choose(c.file);
    TTable* table = FormPicEdit->Table1;
    EXPECT_TRUE(table->GetActive());
    EXPECT_EQ(table->GetDatabaseName(), stockFolder_);
    // A refusal adds one message after the dialog record, so refused cases expect two entries and
    // the cancel expects one.
    EXPECT_EQ(program_.Messages().size(), c.refused ? 2u : 1u);
    if (c.refused) {
      EXPECT_NE(program_.Messages().back().find("不能选用此数据库"), std::string::npos);
      EXPECT_NE(program_.Messages().back().find(c.problem), std::string::npos) << program_.Messages().back();
    }
    EXPECT_EQ(fs::path(IncludeTrailingPathDelimiter(GetCurrentDir())), fs::path(DataDir));
  }
}

TEST(BatchWindowCommand, ShowsTheBatchWindow) {
  CardProgram program;
  TMainForm* main = program.MakeMainForm();
  FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
  main->NPicEdit->Click();
  EXPECT_TRUE(FormPicEdit->GetVisible());
  // Hiding the kept form again after the visibility check.
  FormPicEdit->Hide();
}

}  // namespace
