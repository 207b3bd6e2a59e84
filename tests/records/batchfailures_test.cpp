// Every batch over the card-holder table on a disk that fails under it,
// through the real windows: 生成条码, 文本批量入库, the column import and
// the photo import, each over 1,500 records. The memo file fails from its
// first sync, so no group of the batch can be stored; in the second shape
// the disk then drops whole (reads and writes of both files fail) in the
// middle of the walk, and the batch ends on a failing record. Either way
// the user is told how many records were not stored, and which, before
// any closing message, and never the plain "done"; afterwards the table
// opens, and our reader and dbfread agree on every record, which kept its
// old contents.
#include <gtest/gtest.h>

#include <QColor>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbfreadblobs.h"
#include "dbfreadcheck.h"
#include "designer/cardprogram.h"
#include "designer/dirunit.h"
#include "failingdisk.h"
#include "picturefiles.h"
#include "platform/controls/filectrl.h"
#include "platform/controls/progress.h"
#include "platform/db/dbfio.h"
#include "platform/db/dbtables.h"
#include "records/dbpicsu.h"
#include "records/memolines.h"
#include "records/opendata.h"
#include "records/ubarcode.h"
#include "records/uinputcol.h"
#include "records/uselectfield.h"
#include "records/utextdata.h"
#include "support/control_input.h"
#include "tablecopy.h"

namespace {

namespace fs = std::filesystem;
using cwtest::ClickMiddle;

constexpr int kRecords = 1500;
// The record at whose step the disk drops whole: a group of the batch has
// failed before it (a group holds at most 1,000 records).
constexpr int kDiskDropsAt = 1200;
const char* const kBlobFields[] = {"PIC", "BACKGROUND", "BARCODE"};

// One record as a reader lists it: its 13 texts, then its pictures' sums.
using Listed = std::vector<std::string>;

class FailingDiskWindows;
struct TBatch {
  const char* name;
  const char* job;   // its progress window's title
  const char* done;  // what its closing message says when all went well
  std::function<void(FailingDiskWindows&)> run;
};

struct TCase {
  TBatch batch;
  bool diskDrops;  // the disk drops whole in the middle of the walk
};


class FailingDiskWindows : public ::testing::Test {
 public:
  void SetUp() override {
    main_ = program_.MakeMainForm();
    FormPicEdit = program_.MakeKeptForm<TFormPicEdit>();
    FormBarcode = program_.MakeKeptForm<TFormBarcode>();
    FormTextData = program_.MakeKeptForm<TFormTextData>();
    FormInputCol = program_.MakeKeptForm<TFormInputCol>();
    FormSelectField = program_.MakeKeptForm<TFormSelectField>();
    FormDir = program_.MakeKeptForm<TFormDir>();
    OpenDataForm = program_.MakeKeptForm<TOpenDataForm>();
    dbfio::SetDiskSync(false);
    folder_ = tablecopy::UseStockCopy(program_, "cards");
    FillTable();
    dbfio::SetDiskSync(true);  // the syncs reach the disk, where they fail
  }
  void TearDown() override {
    failingdisk::Heal();
    SetProgressObserver({});
    dbfio::SetDiskSync(true);
  }

  // 1,500 records: AAAA a number every barcode takes, BBBB another text,
  // every picture field "old".
  void FillTable() {
    TTable* table = FormPicEdit->Table1;
    dbfio::DeferredSync once;
    table->First();
    for (int i = 0; i < kRecords; ++i) {
      if (i < table->RecordCount())
        table->Edit();
      else
        table->Append();
      table->FieldByName("AAAA")->SetAsString(std::to_string(20261200 + i));
      table->FieldByName("BBBB")->SetAsString("旧" + std::to_string(i));
      for (const char* field : kBlobFields) table->FieldByName(field)->SetAsString("old");
      table->Post();
      table->Next();
    }
    table->First();
  }

  // Every record through a table of our own, opened afresh.
  std::vector<Listed> OurRecords() const {
    TTable table;
    table.SetDatabaseName(folder_);
    table.SetTableName("data.DBF");
    table.Open();
    std::vector<Listed> records;
    for (table.First(); !table.Eof(); table.Next()) {
      Listed record;
      for (char c = 'A'; c <= 'M'; ++c) record.push_back(table.FieldByName(std::string(4, c))->GetAsString());
      for (const char* field : kBlobFields) record.push_back(dbfreadblobs::Sum(table.FieldByName(field)->GetAsString()));
      records.push_back(record);
    }
    return records;
  }
  // The same through python's dbfread.
  std::vector<Listed> DbfreadRecords() const {
    const dbfreadcheck::TTexts texts = dbfreadcheck::ReadTexts(folder_ + "data.DBF", program_.DataFolder().string());
    EXPECT_EQ(texts.error, "");
    std::vector<Listed> records = texts.records;
    for (const char* field : kBlobFields) {
      const std::vector<std::string> sums = dbfreadblobs::Sums(folder_ + "data.DBF", field);
      EXPECT_EQ(sums.size(), records.size()) << field << ": " << (sums.empty() ? "" : sums.back());
      for (size_t r = 0; r < records.size() && r < sums.size(); ++r) records[r].push_back(sums[r]);
    }
    return records;
  }

  // The next field chooser takes item `item` by a click, then OK.
  void ChooseField(int item) {
    program_.dialogs.AnswerModal(mrOk, [item](TCustomForm* shown) {
      ASSERT_EQ(shown, FormSelectField);
      const TRect r = FormSelectField->RadioGroup1->ItemRect(item);
      WidgetClick(FormSelectField->RadioGroup1, {r.Left + 6, (r.Top + r.Bottom) / 2});
    });
  }
  // The next folder chooser confirms `folder` with its BMP files.
  void ChooseFolder(const fs::path& folder) {
    program_.dialogs.AnswerModal(mrOk, [folder](TCustomForm* shown) {
      ASSERT_EQ(shown, FormDir);
      FormDir->DirectoryListBox1->SetDirectory(folder.string());
      FormDir->FilterComboBox1->SetFilter("BMP|*.bmp");
      FormDir->FilterComboBox1->SetItemIndex(0);
    });
  }

  void Answer(int result) { program_.dialogs.Answer(result); }
  void AnswerModal() { program_.dialogs.AnswerModal(mrOk); }
  // 1,500 pictures for the records in turn.
  fs::path Pictures() const {
    const fs::path folder = program_.DataFolder() / "pictures";
    const std::string bytes = picturefiles::PictureBytes("bmp", Qt::blue);
    for (int i = 0; i < kRecords; ++i) picturefiles::WriteFile(folder, std::to_string(100000 + i) + ".bmp", bytes, i);
    return folder;
  }
  // The window's table opened again on the files saved in `base`.
  void RestoreTable(const std::string& base) {
    FormPicEdit->Table1->Close();
    for (const char* file : {"data.DBF", "data.DBT"})
      fs::copy_file(base + file, folder_ + file, fs::copy_options::overwrite_existing);
    FormPicEdit->Table1->Open();
  }
  // After a failed emptying: the window's table holds `holds` records and
  // opens again with all of `full` (or none when `holds` is 0), in our
  // reader and in dbfread.
  void ExpectTableHolds(int holds, const std::vector<Listed>& full) {
    ASSERT_TRUE(FormPicEdit->Table1->GetActive());
    EXPECT_EQ(FormPicEdit->Table1->RecordCount(), holds);
    FormPicEdit->Table1->Close();
    EXPECT_NO_THROW(FormPicEdit->Table1->Open());
    const std::vector<Listed> ours = OurRecords();
    EXPECT_TRUE(ours == (holds ? full : std::vector<Listed>{})) << ours.size() << " records";
    EXPECT_TRUE(DbfreadRecords() == ours);
  }
  // The message boxes from the `from`-th dialog on.
  std::vector<std::string> NotesFrom(size_t from) const {
    std::vector<std::string> texts;
    for (size_t i = from; i < program_.dialogs.Records.size(); ++i)
      if (program_.dialogs.Records[i].Kind == TDialogRecord::Message) texts.push_back(program_.dialogs.Records[i].Text);
    return texts;
  }

  cardtest::CardProgram program_;
  TMainForm* main_ = nullptr;
  std::string folder_;
};

class BatchOnAFailingDisk : public FailingDiskWindows, public ::testing::WithParamInterface<TCase> {};

// Each batch, as the user starts it.
std::vector<TBatch> Batches() {
  return {
      {"生成条码", "生成条码", "成功生成条形码!",
       [](FailingDiskWindows&) {
         FormBarcode->Show();
         cwtest::Settle();
         ClickMiddle(FormBarcode->PrintBtn);
       }},
      {"文本批量入库", "文本批量入库", "入库完毕",
       [](FailingDiskWindows& t) {
         OpenDataForm->Show();
         std::vector<std::string> names;
         for (int i = 0; i < kRecords; ++i) names.push_back("新" + std::to_string(i));
         SetMemoLines(OpenDataForm->Columns[0], names);
         t.Answer(IDOK);  // the columns are complete
         t.Answer(IDNO);  // updating, not emptying first
         ClickMiddle(OpenDataForm->ToolButton5);
       }},
      {"column import", "文本批量入库", "成功入库",
       [](FailingDiskWindows& t) {
         FormTextData->Show();
         t.ChooseField(0);  // AAAA's lines
         t.AnswerModal();   // staged as they are
         t.ChooseField(1);  // into BBBB
         t.Answer(IDOK);
         ClickMiddle(FormTextData->SpeedButton7);
       }},
      {"photo import", "导入图片", "图片导入结束",
       [](FailingDiskWindows& t) {
         const fs::path pictures = t.Pictures();
         FormPicEdit->Show();
         t.Answer(IDYES);  // a batch
         t.Answer(IDNO);   // in folder order
         t.ChooseFolder(pictures);
         t.Answer(IDNO);   // into picture two
         ClickMiddle(FormPicEdit->TBSetPic);
       }},
  };
}

// The success texts of each batch over all 1,500 records.
std::string Done(const TBatch& batch) {
  const std::string done = batch.done;
  if (done == "入库完毕") return "入库完毕：更新了 " + std::to_string(kRecords) + " 条记录";
  if (done == "图片导入结束") return "图片导入结束：已为 " + std::to_string(kRecords) + " 条记录存入图片";
  return done;
}

TEST_P(BatchOnAFailingDisk, TellsWhatWasNotStoredBeforeAnyClosingMessage) {
  const TCase& c = GetParam();
  const std::vector<Listed> before = OurRecords();
  ASSERT_EQ(before.size(), size_t(kRecords));
  const int table = failingdisk::DescriptorOf(folder_ + "data.DBF");
  const int memo = failingdisk::DescriptorOf(folder_ + "data.DBT");
  ASSERT_GE(table, 0);
  ASSERT_GE(memo, 0);

  constexpr size_t kNotYet = size_t(-1);
  size_t started = kNotYet;  // the dialogs shown before the walk's first step
  SetProgressObserver([&](TProgressWindow& w) {
    if (w.Job != c.batch.job) return;
    if (started == kNotYet) started = program_.dialogs.Records.size();
    if (c.diskDrops && w.Done() == kDiskDropsAt)
      for (const int fd : {table, memo}) {
        failingdisk::FailReads(fd);
        failingdisk::FailWrites(fd);
      }
  });
  failingdisk::FailSyncs(memo);
  c.batch.run(*this);
  failingdisk::Heal();
  SetProgressObserver({});
  ASSERT_NE(started, kNotYet) << "the batch did not start";

  const std::vector<std::string> notes = NotesFrom(started);
  ASSERT_FALSE(notes.empty());
  // First of all, the failure with the records it did not store.
  EXPECT_NE(notes[0].find("无法写入"), std::string::npos) << notes[0];
  // The first group may hold one record or many, as the group timer falls.
  EXPECT_TRUE(notes[0].find("条记录没有存入（第1条") != std::string::npos ||
              notes[0].find("条记录没有存入（第1至") != std::string::npos)
      << notes[0];
  for (const std::string& note : notes) EXPECT_EQ(note.find(Done(c.batch)), std::string::npos) << note;
  if (c.diskDrops) {
    // The batch ended on the failing record: the count of what its groups
    // did not store, then the failure that ended it.
    ASSERT_EQ(notes.size(), 2u) << testing::PrintToString(notes);
    EXPECT_NE(notes[0].find("批量处理因出错停止：这次批量处理改动的记录中已存入 0 条，"), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find("之后的记录都没有改动"), std::string::npos) << notes[0];
    EXPECT_NE(notes[1].find("data.DB"), std::string::npos) << notes[1];
  } else {
    // The batch ran to its end: its closing message counts them all.
    ASSERT_EQ(notes.size(), 2u) << testing::PrintToString(notes);
    EXPECT_NE(notes[1].find(std::to_string(kRecords) + " 条记录没有存入"), std::string::npos) << notes[1];
  }

  // The table opens, every record kept its old contents, and dbfread lists
  // the same.
  FormPicEdit->Table1->Close();
  EXPECT_NO_THROW(FormPicEdit->Table1->Open());
  const std::vector<Listed> after = OurRecords();
  EXPECT_TRUE(after == before) << after.size() << " records";
  EXPECT_TRUE(DbfreadRecords() == after);
}

// 文本批量入库 with 清空 first, the emptying stopped at each of its steps
// by the table file's failing writes, syncs or cut: no record is imported,
// the user is told so with the records the table holds now (all of them,
// or none once the end mark is on the file), never the plain "done"; the
// table opens, and our reader and dbfread list the same records.
TEST_F(FailingDiskWindows, AnImportWhoseEmptyingFailsSaysWhatTheTableHoldsNow) {
  struct TStep {
    const char* name;
    unsigned calls;
    int holds;  // records the table holds afterwards
  } const steps[] = {
      {"the end mark's write fails", failingdisk::kWrites, kRecords},
      {"its sync fails", failingdisk::kSyncs, 0},
      {"the cut fails", failingdisk::kCuts, 0},
  };
  const std::string base = program_.DataFolder().string() + "/full/";
  std::filesystem::copy(folder_, base);
  const std::vector<Listed> full = OurRecords();
  ASSERT_EQ(full.size(), size_t(kRecords));
  OpenDataForm->Show();
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) names.push_back("新" + std::to_string(i));
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.name);
    RestoreTable(base);
    SetMemoLines(OpenDataForm->Columns[0], names);
    program_.dialogs.Records.clear();
    Answer(IDOK);   // the columns are complete
    Answer(IDYES);  // 清空 first
    failingdisk::FailCallsOn(folder_ + "data.DBF", step.calls);
    ClickMiddle(OpenDataForm->ToolButton5);
    failingdisk::Heal();
    const std::vector<std::string> notes = NotesFrom(2);
    ASSERT_EQ(notes.size(), 1u) << testing::PrintToString(notes);
    EXPECT_NE(notes[0].find("无法写入"), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find("没有导入任何记录。数据库现在有 " + std::to_string(step.holds) + " 条记录。"),
              std::string::npos)
        << notes[0];
    ASSERT_NO_FATAL_FAILURE(ExpectTableHolds(step.holds, full));
  }
}

// 文本批量入库 of lines that change nothing (every record exported as it
// is), on a disk that fails under the table once the walk has begun or
// stopped by 取消: each failure is told once, and no message counts a
// record as stored.
TEST_F(FailingDiskWindows, AnUpdateThatStoresNothingCountsNothingAndTellsEachFailureOnce) {
  struct TFault {
    const char* name;
    bool table, memo;  // whose reads and writes fail
    bool cancels = false;  // or 取消 is clicked there
    bool twoChanged = false;  // two lines changed, and the table's syncs fail from the start
  } const faults[] = {
      {"the table file fails", true, false},
      {"the memo file fails", false, true},
      {"the disk drops", true, true},
      {"取消 is clicked", false, false, true},
      {"two lines changed, their group not stored", false, false, false, true},
  };
  const std::vector<Listed> before = OurRecords();
  OpenDataForm->Show();
  for (const TFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    program_.dialogs.Records.clear();
    ClickMiddle(OpenDataForm->ToolButton2);  // every record into the columns, as it is
    const size_t asked = program_.dialogs.Records.size();
    if (fault.twoChanged) {
      std::vector<std::string> lines = MemoLines(OpenDataForm->Columns[1]);
      lines[0] = "改0";
      lines[1] = "改1";
      SetMemoLines(OpenDataForm->Columns[1], lines);
      failingdisk::FailCallsOn(folder_ + "data.DBF", failingdisk::kSyncs);
    }
    Answer(IDOK);  // the columns are complete
    Answer(IDNO);  // updating, not emptying first
    const int table = failingdisk::DescriptorOf(folder_ + "data.DBF");
    const int memo = failingdisk::DescriptorOf(folder_ + "data.DBT");
    SetProgressObserver([&](TProgressWindow& w) {
      if (w.Job != std::string("文本批量入库") || w.Done() != 2) return;
      if (fault.cancels) {
        QWidget* button = w.CancelButton->Widget();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
      }
      for (const int fd : {fault.table ? table : -1, fault.memo ? memo : -1}) {
        if (fd < 0) continue;
        failingdisk::FailReads(fd);
        failingdisk::FailWrites(fd);
        failingdisk::FailSyncs(fd);
      }
    });
    ClickMiddle(OpenDataForm->ToolButton5);
    SetProgressObserver({});
    failingdisk::Heal();
    const std::vector<std::string> notes = NotesFrom(asked);
    EXPECT_FALSE(notes.empty());
    // No line of any message is told again, in the same box or another.
    std::vector<std::string> told;
    for (const std::string& note : notes)
      for (size_t from = 0; from <= note.size();) {
        const size_t end = std::min(note.find('\n', from), note.size());
        told.push_back(note.substr(from, end - from));
        from = end + 1;
      }
    for (size_t i = 0; i < told.size(); ++i)
      for (size_t j = i + 1; j < told.size(); ++j) EXPECT_NE(told[i], told[j]) << "told twice";
    for (const std::string& note : notes)
      for (const char* count : {"已入库 1", "已入库 2", "已入库 3", "更新了 1", "更新了 2", "更新了 3", "已存入 1", "已存入 2"})
        EXPECT_EQ(note.find(count), std::string::npos) << note;
    FormPicEdit->Table1->Cancel();
    FormPicEdit->Table1->Close();
    FormPicEdit->Table1->Open();
    EXPECT_TRUE(OurRecords() == before);
  }
}

// 生成条码 whose post fails right after its earlier records were stored
// (the memo file's writes fail from the record the walk reaches): however
// the group timer fell, the message says how many of the batch's records
// are stored and the record from which on none changed, and the file holds
// exactly that.
TEST_F(FailingDiskWindows, ABatchStoppedByAFailingPostSaysWhatItStored) {
  constexpr int kFailsAt = 300;
  const std::vector<Listed> before = OurRecords();
  const int memo = failingdisk::DescriptorOf(folder_ + "data.DBT");
  ASSERT_GE(memo, 0);
  size_t started = size_t(-1);
  SetProgressObserver([&](TProgressWindow& w) {
    if (w.Job != std::string("生成条码")) return;
    if (started == size_t(-1)) started = program_.dialogs.Records.size();
    if (w.Done() == kFailsAt) failingdisk::FailWrites(memo);
  });
  FormBarcode->Show();
  cwtest::Settle();
  ClickMiddle(FormBarcode->PrintBtn);
  failingdisk::Heal();
  SetProgressObserver({});
  ASSERT_NE(started, size_t(-1)) << "the batch did not start";
  const std::vector<std::string> notes = NotesFrom(started);
  ASSERT_EQ(notes.size(), 2u) << testing::PrintToString(notes);
  EXPECT_NE(notes[1].find("data.DBT"), std::string::npos) << notes[1];

  FormPicEdit->Table1->Cancel();  // the failed record's change, still in the window
  FormPicEdit->Table1->Close();
  FormPicEdit->Table1->Open();
  const std::vector<Listed> after = OurRecords();
  ASSERT_EQ(after.size(), before.size());
  size_t stored = 0;
  while (stored < after.size() && after[stored] != before[stored]) ++stored;
  for (size_t r = stored; r < after.size(); ++r) EXPECT_TRUE(after[r] == before[r]) << "record " << r + 1;
  EXPECT_GT(stored, 0u);
  EXPECT_NE(notes[0].find("已存入 " + std::to_string(stored) + " 条；第" + std::to_string(stored + 1) +
                          "条记录和它之后的记录都没有改动。"),
            std::string::npos)
      << notes[0] << " (the file holds " << stored << ")";
  EXPECT_TRUE(DbfreadRecords() == after);
}

// 清空 in the card batch window stopped at each of its steps by the table
// file's failing writes, syncs or cut: the user is told whether the table
// is now empty, and the table opens with all its records or none, in our
// reader and in dbfread.
TEST_F(FailingDiskWindows, ClearingWhoseEmptyingFailsSaysWhetherTheTableIsEmpty) {
  struct TStep {
    const char* name;
    unsigned calls;
    const char* told;
    int holds;
  } const steps[] = {
      {"the end mark's write fails", failingdisk::kWrites, "数据库没有清空，现在仍有 1500 条记录。", kRecords},
      {"its sync fails", failingdisk::kSyncs, "数据库已经清空，现在没有记录。", 0},
      {"the cut fails", failingdisk::kCuts, "数据库已经清空，现在没有记录。", 0},
  };
  const std::string base = program_.DataFolder().string() + "/full/";
  std::filesystem::copy(folder_, base);
  const std::vector<Listed> full = OurRecords();
  FormPicEdit->Show();
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.name);
    RestoreTable(base);
    program_.dialogs.Records.clear();
    Answer(IDOK);  // 真的要清空
    failingdisk::FailCallsOn(folder_ + "data.DBF", step.calls);
    ClickMiddle(FormPicEdit->TBClear);
    failingdisk::Heal();
    const std::vector<std::string> notes = NotesFrom(1);
    ASSERT_EQ(notes.size(), 1u) << testing::PrintToString(notes);
    EXPECT_NE(notes[0].find("无法写入"), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find(std::string("清空数据库时出错：") + step.told), std::string::npos) << notes[0];
    ASSERT_NO_FATAL_FAILURE(ExpectTableHolds(step.holds, full));
  }
}

std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  for (const TBatch& batch : Batches())
    for (const bool drops : {false, true}) cases.push_back({batch, drops});
  return cases;
}

std::string CaseName(const testing::TestParamInfo<TCase>& info) {
  std::string name = info.param.batch.name == std::string("生成条码")       ? "Barcodes"
                     : info.param.batch.name == std::string("文本批量入库") ? "TextImport"
                     : info.param.batch.name == std::string("column import") ? "ColumnImport"
                                                                            : "PhotoImport";
  return name + (info.param.diskDrops ? "ThenTheDiskDrops" : "SyncsFail");
}

INSTANTIATE_TEST_SUITE_P(EveryBatch, BatchOnAFailingDisk, testing::ValuesIn(Cases()), CaseName);

}  // namespace
