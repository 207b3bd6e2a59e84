// The card batch window's records: browsing, adding, editing, deleting,
// emptying and finding, the live card, and the guard on the stock database.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "batchwindow.h"
#include "designer/cardprogram.h"
#include "imaging/view/dbpix.h"
#include "platform/devices/camerawindow.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_input.h"
#include "records/catchpic.h"
#include "platform/controls/jobprogress.h"
#include "platform/controls/progress.h"
#include "platform/db/dbfio.h"
#include "records/dbpicsu.h"
#include "records/uscanner.h"
#include "records/utextdata.h"
#include "support/control_input.h"
#include "support/realquestion.h"
#include "support/sanetestenv.h"
#include "support/tableholder.h"

using cardtest::CardProgram;
namespace fs = std::filesystem;

namespace {

const char kGuardMessage[] = "修改数据库前要先把数据库保存到你容易找到的目录中！";

class CardTable : public cardtest::BatchWindowTest {
 protected:
  // A copy of the stock table in a folder of its own.
  std::string CopyTable(const std::string& name) {
    const fs::path folder = program_.DataFolder() / name;
    fs::create_directories(folder);
    for (const char* file : {"data.DBF", "data.DBT", "data.MDX"})
      fs::copy_file(program_.DataFolder() / "Mode" / "DATA" / file, folder / file);
    return folder.string() + "/";
  }
  void UseCopy() { UseFolder(CopyTable("work")); }

  // The AAAA texts stored in the table file of `folder`.
  static std::vector<std::string> StoredNames(const std::string& folder) {
    TTable table;
    table.SetDatabaseName(folder);
    table.SetTableName("data.DBF");
    table.Open();
    std::vector<std::string> names;
    for (table.First(); !table.Eof(); table.Next()) names.push_back(table.FieldByName("AAAA")->GetAsString());
    return names;
  }
  std::string Current(const char* field = "AAAA") const {
    return form_->Table1->FieldByName(field)->GetAsString();
  }
  void SetCurrent(const char* field, const std::string& value) {
    form_->Table1->FieldByName(field)->SetAsString(value);
  }
};

TEST_F(CardTable, ToolButtonsBrowseTheRecordsAndTheLiveCardFollows) {
  UseCopy();
  using Click = void (*)(TFormPicEdit*);
  const Click end = [](TFormPicEdit* f) { f->TBEndClick(f); };
  const Click prior = [](TFormPicEdit* f) { f->TBPriorClick(f); };
  const Click first = [](TFormPicEdit* f) { f->TBFirstClick(f); };
  const Click next = [](TFormPicEdit* f) { f->TBNextClick(f); };
  struct Step {
    Click click;
    const char* name;
  } steps[] = {{end, "王小红"}, {prior, "李四"}, {first, "张三"}, {next, "李四"}, {next, "王小红"}, {next, "王小红"}};
  for (const Step& step : steps) {
    step.click(form_);
    EXPECT_EQ(Current(), step.name);
    EXPECT_EQ(PreviewTexts[0]->GetCaption(), step.name);
  }
  // The live card shows every text field of the current record.
  EXPECT_EQ(PreviewTexts[1]->GetCaption(), Current("BBBB"));
  EXPECT_EQ(static_cast<TDBText*>(PreviewTexts[1])->GetDataField(), "BBBB");
}

TEST_F(CardTable, RepaintCopiesTheDesignTextsAndPairsTheButtonsWithTheNavigator) {
  UseCopy();
  main_->DBTexts[2]->SetBounds(31, 47, 90, 17);
  main_->DBTexts[2]->SetVisible(true);
  main_->TitleLabels[2]->SetCaption("部门：");
  main_->TitleLabels[2]->SetBounds(5, 47, 25, 17);
  main_->TitleLabels[2]->SetVisible(true);
  form_->TBFirstClick(form_);
  EXPECT_EQ(PreviewTexts[2]->GetLeft(), 31);
  EXPECT_EQ(PreviewTexts[2]->GetWidth(), 90);
  EXPECT_TRUE(PreviewTexts[2]->GetVisible());
  EXPECT_EQ(PreviewTexts[kTextSlots + 2]->GetCaption(), "部门：");
  EXPECT_EQ(PreviewTexts[kTextSlots + 2]->GetTop(), 47);

  auto check = [this](bool first, bool next, bool save, bool edit) {
    EXPECT_EQ(form_->TBFirst->GetEnabled(), first);
    EXPECT_EQ(form_->TBPrior->GetEnabled(), first);
    EXPECT_EQ(form_->TBNext->GetEnabled(), next);
    EXPECT_EQ(form_->TBEnd->GetEnabled(), next);
    EXPECT_EQ(form_->TBSave->GetEnabled(), save);    // the navigator's edit
    EXPECT_EQ(form_->TBEdit->GetEnabled(), edit);    // the navigator's post
    EXPECT_EQ(form_->TBCancel->GetEnabled(), edit);
    EXPECT_TRUE(form_->TBAdd->GetEnabled());
    EXPECT_TRUE(form_->TBRefresh->GetEnabled());
  };
  {
    SCOPED_TRACE("first record, browsing");
    check(false, true, true, false);
  }
  form_->TBEditClick(form_);
  {
    SCOPED_TRACE("editing");
    ASSERT_EQ(form_->Table1->State(), dsEdit);
    check(false, true, false, true);
  }
  form_->TBCancelClick(form_);
  form_->TBEndClick(form_);
  {
    SCOPED_TRACE("last record");
    check(true, false, true, false);
  }
}

TEST_F(CardTable, AddedAndEditedRecordsAreStored) {
  const std::string folder = CopyTable("work");
  UseFolder(folder);
  form_->TBAddClick(form_);
  EXPECT_EQ(form_->Table1->State(), dsInsert);
  EXPECT_EQ(form_->PixDBView11->GetDataFieldImageFormat(), ifJpeg);
  SetCurrent("AAAA", "赵六");
  form_->TBSaveClick(form_);
  EXPECT_EQ(form_->Table1->State(), dsBrowse);

  form_->TBFirstClick(form_);
  form_->TBEditClick(form_);
  SetCurrent("AAAA", "张三丰");
  form_->TBNextClick(form_);  // moving posts the edit
  EXPECT_EQ(StoredNames(folder), (std::vector<std::string>{"张三丰", "李四", "王小红", "赵六"}));
  EXPECT_TRUE(program_.Messages().empty());
}

TEST_F(CardTable, DeleteCancelsAPendingChangeAndOtherwiseDeletesAfterAsking) {
  const std::string folder = CopyTable("work");
  UseFolder(folder);
  form_->TBAddClick(form_);
  SetCurrent("AAAA", "赵六");
  form_->TBReduceClick(form_);
  EXPECT_EQ(form_->Table1->State(), dsBrowse);
  EXPECT_EQ(form_->Table1->RecordCount(), 3);

  form_->TBFirstClick(form_);
  form_->TBEditClick(form_);
  SetCurrent("AAAA", "改过");
  form_->TBReduceClick(form_);
  EXPECT_EQ(form_->Table1->RecordCount(), 3);
  EXPECT_EQ(Current(), "张三");

  EXPECT_TRUE(program_.dialogs.Records.empty());  // a cancel asks nothing

  // No keeps the record, Yes deletes it.
  program_.dialogs.Answer(IDNO);
  form_->TBReduceClick(form_);
  EXPECT_EQ(StoredNames(folder).size(), 3u);
  program_.dialogs.Answer(IDYES);
  form_->TBReduceClick(form_);
  EXPECT_EQ(StoredNames(folder), (std::vector<std::string>{"李四", "王小红"}));
  ASSERT_EQ(program_.dialogs.Records.size(), 2u);
  EXPECT_EQ(program_.dialogs.Records[0].Text, "真的要删除当前记录吗？");
  EXPECT_EQ(program_.dialogs.Records[0].Caption, "删除");
}

TEST_F(CardTable, ClearEmptiesTheTableAndSaveThenStoresOneEmptyRecord) {
  const std::string folder = CopyTable("work");
  UseFolder(folder);
  // Cancel at the question empties nothing; OK empties the table.
  program_.dialogs.Answer(IDCANCEL);
  form_->TBClearClick(form_);
  EXPECT_EQ(StoredNames(folder).size(), 3u);
  program_.dialogs.Answer(IDOK);
  form_->TBClearClick(form_);
  ASSERT_EQ(program_.Messages(), std::vector<std::string>(2, "真的要清空数据库中的全部记录吗？"));
  EXPECT_EQ(program_.dialogs.Records[0].Caption, "注意");
  // The table is open again at once, shared with the other desks.
  ASSERT_TRUE(form_->Table1->GetActive());
  EXPECT_FALSE(form_->Table1->GetExclusive());
  EXPECT_EQ(form_->Table1->RecordCount(), 0);
  EXPECT_TRUE(StoredNames(folder).empty());

  form_->TBSaveClick(form_);
  EXPECT_EQ(form_->Table1->RecordCount(), 1);
  EXPECT_TRUE(form_->Table1->FieldByName("AAAA")->IsNull());
  form_->FormActivate(form_);  // an open table stays as it is
  EXPECT_EQ(form_->Table1->RecordCount(), 1);
  EXPECT_EQ(cwtest::RecordsSeenByAnotherDesk(folder + "data.DBF"), 1);
}

// 清空 by a click while another desk (a process of its own) has the table
// open: the refusal names it and offers to try again. Given up, the table
// is open and whole on this desk, 刷新 works, and after the other desk
// quits it still opens the table; tried again once the other desk quit,
// the table is emptied. Either way both desks are on the shared table
// afterwards, as they are after an emptying no one refused.
TEST_F(CardTable, AnEmptyingRefusedOrDoneLeavesBothDesksOnTheSharedTable) {
  const struct {
    const char* name;
    bool otherDesk;
    bool retry;  // once the other desk quit; else 取消
    int left;    // records afterwards
  } cases[] = {
      {"the other desk runs, 取消", true, false, 3},
      {"the other desk quits, 重试", true, true, 0},
      {"no other desk", false, false, 0},
  };
  form_->Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = CopyTable(c.name);
    const std::string dbf = folder + "data.DBF";
    UseFolder(folder);
    std::optional<cwtest::TTableHolder> other;
    if (c.otherDesk) other.emplace(dbf, cwtest::THold::Shared);
    program_.dialogs.Records.clear();
    program_.dialogs.Answer(IDOK);  // 真的要清空
    int asked = 0;
    cwtest::TRealQuestion real(program_.dialogs, "数据表", [&](QMessageBox* box) {
      ++asked;
      EXPECT_NE(box->text().toStdString().find("正被另一个程序使用"), std::string::npos);
      EXPECT_EQ(box->windowTitle().toStdString(), "数据表正被使用");
      if (c.retry) other->Quit();
      QTest::mouseClick(cwtest::BoxButton(box, c.retry ? "重试(&R)" : "取消"), Qt::LeftButton);
    });
    WindowClick(form_->TBClear, {form_->TBClear->GetWidth() / 2, form_->TBClear->GetHeight() / 2});
    EXPECT_EQ(asked, c.otherDesk ? 1 : 0);
    EXPECT_EQ(program_.dialogs.Pending(), 0u);
    ASSERT_TRUE(form_->Table1->GetActive());
    EXPECT_FALSE(form_->Table1->GetExclusive());
    EXPECT_EQ(form_->Table1->RecordCount(), c.left);
    EXPECT_EQ(StoredNames(folder).size(), size_t(c.left));
    if (other) other->Quit();
    WindowClick(form_->TBRefresh, {form_->TBRefresh->GetWidth() / 2, form_->TBRefresh->GetHeight() / 2});
    ASSERT_TRUE(form_->Table1->GetActive());
    EXPECT_EQ(form_->Table1->RecordCount(), c.left);
    EXPECT_EQ(cwtest::RecordsSeenByAnotherDesk(dbf), c.left);
  }
}

// The clerk clicks a record in the grid (an edit nobody types into) while
// its card shows the photo; another desk (a process of its own) stores a
// new photo there; the clerk's next window takes the focus from the grid,
// which drops the untouched edit; then the clerk sets a photo and saves.
// The photo the card showed is still what the change is compared with:
// the clerk is asked, naming 图片一, and 是 stores the clerk's photo.
TEST_F(CardTable, ADroppedGridEditKeepsThePhotoTheCardShowed) {
  const std::string folder = CopyTable("photo");
  UseFolder(folder);
  form_->Show();
  cwtest::Settle();
  const TRect cell = form_->DBGrid1->CellRect(1, 2);  // 李四's name
  WindowClick(form_->DBGrid1, {(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
  ASSERT_EQ(Current(), "李四");
  const std::string shown = Current("PIC");  // as the live card reads it
  form_->Table1->Edit();                     // the click's edit, untouched
  const pid_t other = fork();
  if (other == 0) {
    int code = 2;
    try {
      TTable table;
      table.SetDatabaseName(folder);
      table.SetTableName("data.DBF");
      table.Open();
      table.SetRecNo(2);
      table.Edit();
      table.FieldByName("PIC")->SetAsString("the other desk's photo");
      table.Post();
      code = 0;
    } catch (...) {
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  WindowClick(form_->EditFind, {4, 4});  // the focus leaves the grid
  EXPECT_EQ(form_->Table1->State(), dsBrowse) << "the untouched edit is dropped";
  program_.dialogs.Records.clear();
  program_.dialogs.Answer(IDYES);
  form_->Table1->Edit();
  SetCurrent("PIC", "the clerk's photo");
  form_->TBSaveClick(form_);
  ASSERT_EQ(program_.Messages().size(), 1u);
  EXPECT_NE(program_.Messages()[0].find("的字段图片一已被另一个程序存入了新的内容"), std::string::npos)
      << program_.Messages()[0];
  EXPECT_NE(shown, "the other desk's photo");
  TTable stored;
  stored.SetDatabaseName(folder);
  stored.SetTableName("data.DBF");
  stored.Open();
  stored.SetRecNo(2);
  EXPECT_EQ(stored.FieldByName("PIC")->GetAsString(), "the clerk's photo");
}

// A text only the current record holds: the search after it finds
// nothing, says so and stays; the next one starts at the top and finds it.
TEST_F(CardTable, FindStepsThroughTheHitsAndStartsOverAfterTheEnd) {
  UseCopy();
  form_->TBFirstClick(form_);
  form_->TBNextClick(form_);  // on 李四, the only record with that text
  form_->EditFind->SetText("  李四 ");
  form_->ButtonOkClick(form_);
  EXPECT_EQ(program_.Messages(), std::vector<std::string>{"没有找到“李四”：从当前记录的下一条查到了最后一条。"});
  EXPECT_EQ(Current(), "李四");
  EXPECT_EQ(form_->ButtonOk->GetCaption(), "从头搜索：");
  program_.dialogs.Records.clear();
  form_->ButtonOkClick(form_);
  EXPECT_TRUE(program_.Messages().empty());
  EXPECT_EQ(Current(), "李四");
  EXPECT_EQ(form_->DBGrid1->GetSelectedIndex(), 0);
  EXPECT_EQ(form_->ButtonOk->GetCaption(), "搜索下一个：");
}

// 查找 by a real click on the shown window: a name no record holds is said
// not found and the record, the grid's row and column and the live card
// stay where the search began; a name a later record holds moves there
// without a word; after a search that found nothing the next one starts at
// the top, as the caption says.
TEST_F(CardTable, FindSaysWhenNothingMatchesAndStaysOnTheRecord) {
  UseCopy();
  form_->Show();
  cwtest::ClickMiddle(form_->TBNext);  // on 李四
  form_->DBGrid1->SetSelectedIndex(2);
  struct Case {
    const char* text;
    const char* message;  // "" for none
    const char* record;   // where the search leaves the table
    int column;           // the grid's selected column then
    const char* caption;
  } cases[] = {
      {"赵六", "没有找到“赵六”：从当前记录的下一条查到了最后一条。", "李四", 2, "从头搜索："},
      {"张三", "", "张三", 0, "搜索下一个："},  // from the top, though 张三 lies before 李四
      {"王小红", "", "王小红", 0, "搜索下一个："},
      {"赵六", "没有找到“赵六”：从当前记录的下一条查到了最后一条。", "王小红", 0, "从头搜索："},
      {"赵六", "没有找到“赵六”。", "王小红", 0, "从头搜索："},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    program_.dialogs.Records.clear();
    // The record in edit state, as the designer's record click leaves it,
    // and the buttons saying so.
    form_->Table1->Edit();
    form_->RecordButtonsFollow();
    ASSERT_TRUE(form_->TBEdit->GetEnabled());
    form_->EditFind->SetText(c.text);
    cwtest::ClickMiddle(form_->ButtonOk);
    EXPECT_EQ(program_.Messages(), *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(Current(), c.record);
    EXPECT_EQ(PreviewTexts[0]->GetCaption(), c.record);
    EXPECT_EQ(form_->DBGrid1->GetSelectedIndex(), c.column);
    EXPECT_EQ(form_->ButtonOk->GetCaption(), c.caption);
    // The record buttons follow the record the search left shown.
    const bool later = Current() != "张三";
    EXPECT_EQ(form_->TBFirst->GetEnabled(), later);
    EXPECT_EQ(form_->TBPrior->GetEnabled(), later);
    // So do 保存 (the navigator's edit), 编辑 (its post) and 取消.
    const bool editing = form_->Table1->State() == dsEdit;
    EXPECT_EQ(form_->TBSave->GetEnabled(), !editing);
    EXPECT_EQ(form_->TBEdit->GetEnabled(), editing);
    EXPECT_EQ(form_->TBCancel->GetEnabled(), editing);
  }
  // And they work from there at once.
  cwtest::ClickMiddle(form_->TBFirst);
  EXPECT_EQ(Current(), "张三");
}

TEST_F(CardTable, FindMatchesPartsOfAnyColumnAndNeverAnEmptyText) {
  UseCopy();
  form_->TBFirstClick(form_);
  // The first hit in the current record's next records, column by column.
  form_->TBEndClick(form_);
  const std::string department = Current("CCCC");
  ASSERT_FALSE(department.empty());
  const std::string part = department.substr(0, 3);  // one GBK character, in UTF-8

  const std::string empty = "没有找到：要查找的文字是空的。";
  struct Case {
    std::string text;
    bool found;
    std::string message;  // "" for none
  } cases[] = {{part, true, ""}, {"", false, empty}, {"   ", false, empty}, {"没有这个", false, "没有找到“没有这个”。"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    form_->Table1->Last();
    form_->Table1->Next();  // at the end, so the search starts at the top
    ASSERT_TRUE(form_->Table1->Eof());
    program_.dialogs.Records.clear();
    form_->EditFind->SetText(c.text);
    form_->ButtonOkClick(form_);
    EXPECT_EQ(program_.Messages(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(form_->Table1->Eof(), !c.found);  // nothing found: still at the end
    if (c.found) {
      EXPECT_NE(Current(form_->DBGrid1->Columns()->Items(form_->DBGrid1->GetSelectedIndex())->GetFieldName().c_str())
                    .find(part),
                std::string::npos);
    }
  }
}

// The table's reads of a plain walk over every record with its views
// paused, each record's first text read.
uint64_t WalkReads(TTable* table) {
  const uint64_t before = dbfio::ReadCount();
  table->DisableControls();
  for (table->First(); !table->Eof(); table->Next()) table->FieldByName("AAAA")->GetAsString();
  table->EnableControls();
  return dbfio::ReadCount() - before;
}

// 查找 reads each record once: the grid and the live card stay where they
// are until the record found. Past a moment it counts the records in a
// progress window, whose 取消 stops it at the record it got to.
TEST_F(CardTable, FindReadsEachRecordOnceAndStopsOnCancel) {
  UseCopy();
  form_->Show();
  for (int i = 0; i < 60; ++i) {
    form_->Table1->Append();
    SetCurrent("AAAA", "第" + std::to_string(i) + "号");
    form_->Table1->Post();
  }
  const int records = form_->Table1->RecordCount();
  form_->EditFind->SetText("第59号");
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "to the record");
    SetProgressMoment(std::chrono::milliseconds(cancel ? 0 : 60000));
    std::vector<int> counts;
    SetProgressObserver([&](TProgressWindow& w) {
      EXPECT_EQ(w.Job, "查找");
      EXPECT_EQ(w.Total(), records);
      counts.push_back(w.Done());
      // Mid-run, a real click on the window's buttons is not delivered.
      EXPECT_FALSE(cwtest::ClickGetsThrough(form_->TBNext));
      QWidget* button = w.CancelButton->Widget();
      QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    });
    form_->TBFirstClick(form_);
    const uint64_t before = dbfio::ReadCount();
    cwtest::ClickMiddle(form_->ButtonOk);
    const uint64_t reads = dbfio::ReadCount() - before;
    SetProgressObserver({});
    EXPECT_TRUE(program_.Messages().empty());  // a stop is the user's: nothing to say
    EXPECT_EQ(form_->ButtonOk->GetCaption(), "搜索下一个：");
    if (cancel) {
      EXPECT_EQ(counts, std::vector<int>{1});
      EXPECT_NE(Current(), "第59号");
    } else {
      EXPECT_TRUE(counts.empty());
      EXPECT_EQ(Current(), "第59号");
      EXPECT_EQ(form_->DBGrid1->GetSelectedIndex(), 0);
      // The reads of a plain walk over the records, and the grid's rows and
      // the live card's pictures once at the end (they read some hundred
      // records a step before).
      EXPECT_LT(reads, WalkReads(form_->Table1) + uint64_t(4 * records)) << reads;
    }
  }
  SetProgressMoment(std::chrono::milliseconds(330));
}

// The stock table's folder in the spellings the program may meet.
TEST_F(CardTable, GuardRefusesChangesToTheStockDatabaseWhenNothingIsCollected) {
  const std::string start = main_->StartDir;
  ASSERT_FALSE(start.empty());
  const std::string stock = program_.Data("Mode/DATA") + "/";
  const std::vector<std::string> before = StoredNames(stock);
  fs::copy_file(program_.Data("Mode/DATA/data.DBF"), program_.Data("Mode/data.DBF"));
  fs::copy_file(program_.Data("Mode/DATA/data.DBT"), program_.Data("Mode/data.DBT"));
  const std::string folders[] = {main_->AppDir + "data\\Mode\\data\\", start + "/mode/DATA", start + "\\MODE\\Data\\",
                                 start + "//Mode/", start + "\\Mode"};
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    UseFolder(folder);
    program_.dialogs.Records.clear();
    form_->TBFirstClick(form_);
    form_->TBEditClick(form_);
    SetCurrent("AAAA", "改过");
    form_->TBSaveClick(form_);  // an explicit post
    EXPECT_EQ(program_.Messages(), std::vector<std::string>{kGuardMessage});
    EXPECT_EQ(main_->MoveDBResult, 5);
    EXPECT_EQ(form_->Table1->State(), dsBrowse);
    EXPECT_EQ(Current(), "张三");

    form_->TBEditClick(form_);
    SetCurrent("AAAA", "改过");
    form_->TBNextClick(form_);  // a post by moving: the change goes, the move happens
    EXPECT_EQ(Current(), "李四");
    EXPECT_EQ(program_.Messages().size(), 2u);
    EXPECT_EQ(StoredNames(folder), before);
  }
}

TEST_F(CardTable, GuardLeavesOtherFoldersAlone) {
  const std::string folder = CopyTable("Mode/DATA/copy");
  UseFolder(folder);
  form_->TBEditClick(form_);
  SetCurrent("AAAA", "改过");
  form_->TBSaveClick(form_);
  EXPECT_TRUE(program_.Messages().empty());
  EXPECT_EQ(StoredNames(folder)[0], "改过");
}

TEST_F(CardTable, GuardRunsTheCollectSaveAndDropsTheChangeWhenTheTableMoved) {
  const std::string stock = program_.Data("Mode/DATA") + "/";
  const std::string moved = CopyTable("moved");
  const std::vector<std::string> before = StoredNames(stock);
  auto* item = dynamic_cast<TMenuItem*>(main_->FindComponent("NMoveDB"));
  if (item == nullptr) {
    item = new TMenuItem(main_);
    item->Name = "NMoveDB";
  }
  // Stands in for the user choosing each answer of the collect-save.
  for (const bool collected : {false, true}) {
    SCOPED_TRACE(collected);
    int runs = 0;
    item->OnClick = [&](TObject*) {
      ++runs;
      if (!collected) return;
      UseFolder(moved);
      main_->MoveDBResult = 0;
    };
    UseFolder(main_->AppDir + "data\\Mode\\data\\");
    form_->TBFirstClick(form_);
    form_->TBEditClick(form_);
    SetCurrent("AAAA", "改过");
    form_->TBSaveClick(form_);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(form_->Table1->State(), dsBrowse);
    EXPECT_EQ(StoredNames(stock), before);
  }
  // The table now lives in the collected folder, untouched by the dropped change.
  EXPECT_EQ(form_->Table1->GetDatabaseName(), moved);
  EXPECT_EQ(StoredNames(moved), before);
}

// A name typed into the window's grid and committed by moving on meets the
// same guard: on the stock table the message shows and the file keeps its
// names; on a copy the name is stored.
TEST_F(CardTable, NamesTypedIntoTheGridAreStoredOrRefusedByTheGuard) {
  const std::string stock = program_.Data("Mode/DATA") + "/";
  const std::string copy = CopyTable("work");
  const std::vector<std::string> before = StoredNames(stock);
  form_->Show();
  for (const std::string& folder : {main_->AppDir + "data\\Mode\\data\\", copy}) {
    SCOPED_TRACE(folder);
    UseFolder(folder);
    program_.dialogs.Records.clear();
    QWidget* grid = form_->DBGrid1->Widget();
    ASSERT_NE(grid, nullptr);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->rect().center());
    ASSERT_TRUE(form_->DBGrid1->Focused());
    form_->Table1->First();
    form_->DBGrid1->SetSelectedIndex(0);
    for (QChar ch : QStringLiteral("赵六")) QTest::sendKeyEvent(QTest::Click, grid, Qt::Key_unknown, QString(ch), {});
    EXPECT_EQ(form_->Table1->State(), dsEdit);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(form_->Table1->State(), dsBrowse);
    EXPECT_EQ(program_.Messages(), folder == copy ? std::vector<std::string>{} : std::vector<std::string>{kGuardMessage});
  }
  EXPECT_EQ(StoredNames(stock), before);
  EXPECT_EQ(StoredNames(copy)[0], "赵六");
}

// The buttons that hand over to another window, each by a real click: the
// camera window comes up previewing the camera (the test pattern), the
// scanner window lists the test backend's two scanners, and 批量入库
// leaves this window for the database editing window.
TEST_F(CardTable, ButtonsOpenTheCameraTheScannerAndTheEditingWindow) {
  cwtest::TestScanners scanners;
  FormCatchPic = program_.MakeKeptForm<TFormCatchPic>();
  FormScanner = program_.MakeKeptForm<TFormScanner>();
  FormTextData = program_.MakeKeptForm<TFormTextData>();
  struct Case {
    const char* what;
    TSpeedButton* button;
    TForm* window;
    std::function<bool()> working;
    bool leaves;
  } cases[] = {
      {"摄像头拍照...", form_->SpeedButton3, FormCatchPic,
       [] { return FormCatchPic->CaptureWindow() && FormCatchPic->CaptureWindow()->Connected(); }, false},
      {"使用扫描仪...", form_->SpeedButton4, FormScanner,
       [] { return FormScanner->ComboBox1->GetItems()->Count() == 2; }, false},
      {"批量入库", form_->SBBactchIn, FormTextData, [] { return true; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form_->Show();
    cwtest::Settle();
    EXPECT_EQ(c.button->GetCaption(), c.what);
    cwtest::ClickMiddle(c.button);
    EXPECT_TRUE(c.window->GetVisible());
    EXPECT_TRUE(c.working());
    EXPECT_EQ(form_->GetVisible(), !c.leaves);
    c.window->Hide();
  }
  EXPECT_TRUE(program_.dialogs.Records.empty());
}

TEST_F(CardTable, ThePreviewTextsLeaveWithTheWindow) {
  ASSERT_NE(PreviewTexts[0], nullptr);
  program_.Forget(form_);
  form_->Free();
  for (TLabel* text : PreviewTexts) EXPECT_EQ(text, nullptr);
}

}  // namespace
