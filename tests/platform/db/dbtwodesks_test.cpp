// Two desks on one table, each a process of its own, as two clerks work: one
// desk puts a record in edit state (a click on its row), the other changes
// the record, then the first posts its own change. No value either desk
// stored is lost unless the user was asked and chose; a record the other
// desk deleted takes no post; a desk that stays on a record reads that
// record's values, whatever the other desk did with the memo blocks.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "dbtest_support.h"
#include "memoreaders.h"
#include "rawwrites.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/idlework.h"
#include "platform/db/dbfio.h"
#include "platform/db/dbtables.h"
#include "support/testenv.h"
#include "twoprocesses.h"

namespace {

using dbtest::InAnotherProgram;
using dbtest::OpenIn;
using Values = std::map<std::string, std::string>;  // field name -> value

constexpr int kRecords = 5;
constexpr int kDesk = 3;  // the record the desk works on (RecNo)

// Three memo blocks of 512 bytes each, whatever the record: a value given
// up is exactly the room of the next one.
std::string Picture(const std::string& tag, size_t length = 1200) {
  std::string value = tag + ":";
  while (value.size() < length) value += char('a' + value.size() % 26);
  return value;
}

Values Initial(int recNo) {
  const std::string n = std::to_string(recNo);
  return {{"AAAA", "学生" + n}, {"BBBB", "初1(" + n + ")班"}, {"PIC", Picture("photo" + n)},
          {"BARCODE", Picture("bar" + n)}};
}

void Set(TTable& table, const Values& values) {
  for (const auto& [field, value] : values) table.FieldByName(field)->SetAsString(value);
}

std::string MakeTable(const cwtest::TempDir& dir) {
  TTable table;
  dbtest::CreateCardTable(table, dir.path().string());
  for (int r = 1; r <= kRecords; ++r) {
    table.Append();
    Set(table, Initial(r));
    table.Post();
  }
  return dir.path().string();
}

Values Stored(const std::string& folder, int physical) {
  auto file = TDbfTable::Open(folder + "/data.DBF", false);
  const std::vector<uint8_t> record = file->ReadRecord(physical);
  Values values;
  for (const TDbfField& field : file->Fields())
    if (field.Name == "AAAA" || field.Name == "BBBB") values[field.Name] = dbfvalue::Get(field, record);
    else if (field.Name == "PIC" || field.Name == "BARCODE") values[field.Name] = file->ReadBlob(field, record);
  return values;
}

bool DeletedInFile(const std::string& folder, int physical) {
  return TDbfTable::Open(folder + "/data.DBF", false)->ReadRecord(physical)[0] == '*';
}

// What the other desk does, in its own process.
using OtherDesk = std::function<void(TTable&)>;

OtherDesk Posts(const Values& values) {
  return [values](TTable& table) {
    table.SetRecNo(kDesk);
    table.Edit();
    Set(table, values);
    table.Post();
  };
}

OtherDesk Deletes() {
  return [](TTable& table) {
    table.SetRecNo(kDesk);
    table.Delete();
  };
}

// The barcode batch: every record's barcode, in one batch of held records.
OtherDesk BarcodeBatch() {
  return [](TTable& table) {
    dbfio::DeferredSync batch;
    for (table.First(); !table.Eof(); table.Next()) {
      table.Edit();
      table.FieldByName("BARCODE")->SetAsString(Picture("batch" + std::to_string(table.GetRecNo())));
    }
  };
}

int RunOtherDesk(const std::string& folder, const OtherDesk& other) {
  return InAnotherProgram([&] {
    TTable table;
    OpenIn(table, folder);
    other(table);
    table.Close();
    return 0;
  });
}

TEST(TwoDesks, APostKeepsWhatTheOtherDeskStoredOrAsksWhoseValueStays) {
  enum When { kBeforeLoad, kBeforeEdit, kAfterEdit };  // the other desk's change
  struct Case {
    const char* what;
    When otherAt;
    OtherDesk other;
    Values mine;
    std::vector<int> answers;  // to the questions, in order (none: the default button)
    Values expected;           // the record afterwards, besides its initial values
    int questions;
    const char* asked;  // a text every question holds
  } cases[] = {
      {"the other renames, this desk sets the class", kAfterEdit, Posts({{"AAAA", "周改名"}}), {{"BBBB", "初9(9)班"}}, {},
       {{"AAAA", "周改名"}, {"BBBB", "初9(9)班"}}, 0, nullptr},
      {"the other renames, this desk changes only the photo", kAfterEdit, Posts({{"AAAA", "周改名"}}),
       {{"PIC", Picture("mine")}}, {}, {{"AAAA", "周改名"}, {"PIC", Picture("mine")}}, 0, nullptr},
      {"the other sets the photo, this desk the class", kAfterEdit, Posts({{"PIC", Picture("other", 2000)}}),
       {{"BBBB", "初9(9)班"}}, {}, {{"PIC", Picture("other", 2000)}, {"BBBB", "初9(9)班"}}, 0, nullptr},
      {"the other sets the barcode, this desk renames", kAfterEdit, Posts({{"BARCODE", Picture("otherbar")}}),
       {{"AAAA", "周改名"}}, {}, {{"BARCODE", Picture("otherbar")}, {"AAAA", "周改名"}}, 0, nullptr},
      {"the other runs the barcode batch, this desk renames", kAfterEdit, BarcodeBatch(), {{"AAAA", "周改名"}}, {},
       {{"BARCODE", Picture("batch3")}, {"AAAA", "周改名"}}, 0, nullptr},
      {"the other renamed before this desk loaded the record", kBeforeLoad, Posts({{"AAAA", "周改名"}}),
       {{"AAAA", "李新名"}}, {}, {{"AAAA", "李新名"}}, 0, nullptr},
      // The desk was shown the old name; its Edit (the first key typed)
      // does not take the other's name as seen.
      {"the other renamed while this desk showed the record", kBeforeEdit, Posts({{"AAAA", "周改名"}}),
       {{"AAAA", "李新名"}}, {}, {{"AAAA", "周改名"}}, 1, "“周改名”"},
      {"the same, this desk keeps its own", kBeforeEdit, Posts({{"AAAA", "周改名"}}), {{"AAAA", "李新名"}},
       {IDYES}, {{"AAAA", "李新名"}}, 1, "“李新名”"},
      {"both store the same name", kAfterEdit, Posts({{"AAAA", "周改名"}}), {{"AAAA", "周改名"}}, {},
       {{"AAAA", "周改名"}}, 0, nullptr},
      {"both rename, the default keeps the other's", kAfterEdit, Posts({{"AAAA", "周改名"}}), {{"AAAA", "李新名"}}, {},
       {{"AAAA", "周改名"}}, 1, "“周改名”"},
      {"both rename, this desk keeps its own", kAfterEdit, Posts({{"AAAA", "周改名"}, {"BBBB", "初5(5)班"}}),
       {{"AAAA", "李新名"}}, {IDYES}, {{"AAAA", "李新名"}, {"BBBB", "初5(5)班"}}, 1, "“周改名”"},
      {"both rename, 否 keeps the other's", kAfterEdit, Posts({{"AAAA", "周改名"}}), {{"AAAA", "李新名"}}, {IDNO},
       {{"AAAA", "周改名"}}, 1, "AAAA"},
      {"both set the photo, the default keeps the other's", kAfterEdit, Posts({{"PIC", Picture("other")}}),
       {{"PIC", Picture("mine", 2500)}, {"BBBB", "初9(9)班"}}, {},
       {{"PIC", Picture("other")}, {"BBBB", "初9(9)班"}}, 1, "PIC"},
      {"both set the photo, this desk keeps its own", kAfterEdit, Posts({{"PIC", Picture("other")}}),
       {{"PIC", Picture("mine", 2500)}}, {IDYES}, {{"PIC", Picture("mine", 2500)}}, 1, "PIC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cwtest::TempDir dir;
    const std::string folder = MakeTable(dir);
    TScriptedDialogs dialogs;
    for (const int answer : c.answers) dialogs.Answer(answer);
    TTable desk;
    OpenIn(desk, folder);
    if (c.otherAt == kBeforeLoad) { ASSERT_EQ(RunOtherDesk(folder, c.other), 0); }
    desk.SetRecNo(kDesk);
    RunIdleWork();  // the record on the desk's screen
    if (c.otherAt == kBeforeEdit) { ASSERT_EQ(RunOtherDesk(folder, c.other), 0); }
    desk.Edit();
    if (c.otherAt == kAfterEdit) { ASSERT_EQ(RunOtherDesk(folder, c.other), 0); }
    Set(desk, c.mine);
    desk.Post();

    ASSERT_EQ(int(dialogs.Records.size()), c.questions);
    for (const TDialogRecord& asked : dialogs.Records) {
      EXPECT_NE(asked.Text.find("第3条记录（"), std::string::npos) << asked.Text;
      EXPECT_NE(asked.Text.find(c.asked), std::string::npos) << asked.Text;
      EXPECT_EQ(asked.Flags & MB_DEFMASK, MB_DEFBUTTON2) << "the default button overwrites";
      EXPECT_EQ(EscapeAnswer(asked.Flags), IDNO) << "Escape overwrites";
    }
    Values expected = Initial(kDesk);
    for (const auto& [field, value] : c.expected) expected[field] = value;
    EXPECT_EQ(Stored(folder, kDesk - 1), expected);
    // What the desk shows after its post is what the file holds.
    for (const auto& [field, value] : expected) EXPECT_EQ(desk.FieldByName(field)->GetAsString(), value) << field;
    // The other records keep theirs (the batch gave each its barcode).
    Values other = Stored(folder, 0);
    if (other["BARCODE"] == Picture("batch1")) other["BARCODE"] = Initial(1)["BARCODE"];
    EXPECT_EQ(other, Initial(1));
  }
}

// The desk sets a record's photo while the other desk stored none, one or
// two photos in it since the desk loaded the record, or another program
// wrote it in a way the journal of record writes does not tell. The second
// of two photos goes into the very blocks the desk loaded (the first gave
// them up), so the reference alone does not tell it from the one loaded:
// a photo the desk read is compared by its bytes, one it did not read by
// the digest taken when the desk settled on the record (the message loop
// idle once the record shows, whether it was loaded with the controls live
// or in a walk with them paused). So a desk on a record the other desk
// changed only elsewhere (its class twice, other records' photos in one
// batch twice, 20 photo posts on other records, more than the journal of
// writes keeps), or whose photo it stored again as it was, twice, is asked
// nothing. Reading the record's other
// picture takes nothing as seen; reading the photo itself does. Nothing
// another program stored is replaced unasked, the question names the
// photo as the window does, and no other record changes (read back by our
// reader and by dbfread).
TEST(TwoDesks, APhotoSetIsComparedWithThePhotoThisDeskSaw) {
  // The desk's reads, around the other desk's stores.
  enum Read { kNothing = 0, kPhotoBefore = 1, kBarcodeAfter = 2, kPhotoAfter = 4 };
  // Besides the photos stored by a program of ours.
  enum Also {
    kNone,
    kRename,        // a program of ours renames the record (the photo stays)
    kInPlace,       // a program that takes no lock writes new bytes into the photo's own blocks
    kInPlaceThenPost,  // the same, then a program of ours renames record 1: its journal entry hides it
    kAppended,      // the same program adds a value after the memo file's last one for the photo
    kStaleJournal,  // the journal's bytes put back as they were before the stores
    kForgedLast,    // the last entry made to say the record was appended (the table ends there)
    kDroppedEntry,  // the first store's entry gone: the journal tells one store of two
    kClassTwice,    // a program of ours changes the record's class twice
    kNeighboursTwice,  // a batch of ours gives records 2 and 4 new photos, twice
    kBusyElsewhere,    // a program of ours posts 20 photos into other records
    kSameTwice,        // a program of ours stores the record's own photo again, twice
  };
  struct Case {
    int stores;
    Also also;
    int read;
    bool asked;
    bool walk = false;  // the desk loads the record with its controls paused
  } cases[] = {
      {0, kNone, kNothing, false},
      {0, kNone, kPhotoBefore, false},
      {1, kNone, kNothing, true},
      {1, kNone, kBarcodeAfter, true},
      {1, kNone, kPhotoBefore, true},
      {1, kNone, kPhotoAfter, false},
      {2, kNone, kNothing, true},
      {2, kNone, kNothing, true, true},
      {2, kNone, kBarcodeAfter, true},
      {2, kNone, kPhotoBefore, true},
      {2, kNone, kPhotoAfter, false},
      {2, kNone, kBarcodeAfter | kPhotoBefore, true},
      {0, kRename, kNothing, false},
      {0, kInPlace, kNothing, true},
      {0, kInPlace, kPhotoBefore, true},
      {0, kInPlace, kPhotoAfter, false},
      {0, kInPlaceThenPost, kPhotoBefore, true},
      {0, kAppended, kNothing, true},
      {2, kStaleJournal, kNothing, true},
      {2, kStaleJournal, kNothing, true, true},
      {2, kForgedLast, kNothing, true, true},
      {2, kDroppedEntry, kNothing, true, true},
      {0, kInPlace, kNothing, true, true},
      {0, kNone, kNothing, false, true},
      {0, kRename, kNothing, false, true},
      {0, kClassTwice, kNothing, false},
      {0, kClassTwice, kNothing, false, true},
      {0, kNeighboursTwice, kNothing, false},
      {0, kNeighboursTwice, kNothing, false, true},
      {0, kBusyElsewhere, kNothing, false},
      {0, kBusyElsewhere, kNothing, false, true},
      {0, kSameTwice, kNothing, false},
      {0, kSameTwice, kNothing, false, true},
  };
  std::vector<std::unique_ptr<cwtest::TempDir>> dirs;
  std::vector<std::string> tables;
  std::vector<memotest::Records> ours;
  for (const Case& c : cases) {
    for (const int answer : {IDNO, IDYES}) {
      if (!c.asked && answer == IDYES) continue;
      SCOPED_TRACE(std::to_string(c.stores) + " stores, also " + std::to_string(c.also) + ", reads " +
                   std::to_string(c.read) + (c.walk ? ", walk" : "") + (answer == IDYES ? ", 是" : ", 否"));
      dirs.push_back(std::make_unique<cwtest::TempDir>());
      const std::string folder = MakeTable(*dirs.back());
      const std::string path = folder + "/data.DBF", memoPath = folder + "/data.DBT";
      auto photoBlock = [&] {
        auto file = TDbfTable::Open(path, false);
        return file->BlobBlock(file->Fields()[13], file->ReadRecord(kDesk - 1));
      };
      const uint32_t loadedBlock = photoBlock();
      const std::string headerBefore = dbtest::ReadFile(memoPath).substr(0, 512);
      TScriptedDialogs dialogs;
      if (c.asked) dialogs.Answer(answer);
      TTable desk;
      OpenIn(desk, folder);
      desk.SetFieldNaming([](const std::string& field) { return field == "PIC" ? "图片一" : ""; });
      if (c.walk) desk.DisableControls();
      desk.SetRecNo(kDesk);
      if (c.walk) desk.EnableControls();
      RunIdleWork();  // the record on the desk's screen
      if (c.read & kPhotoBefore) { ASSERT_EQ(desk.FieldByName("PIC")->GetAsString(), Initial(kDesk)["PIC"]); }
      ASSERT_EQ(RunOtherDesk(folder,
                             [&](TTable& table) {
                               for (int i = 1; i <= c.stores; ++i) Posts({{"PIC", Picture("other" + std::to_string(i))}})(table);
                               if (c.also == kRename) Posts({{"AAAA", "周改名"}})(table);
                               for (int i = 0; c.also == kSameTwice && i < 2; ++i)
                                 Posts({{"PIC", Initial(kDesk)["PIC"]}})(table);
                               if (c.also == kClassTwice)
                                 for (const char* room : {"初2(1)班", "初2(2)班"}) Posts({{"BBBB", room}})(table);
                               for (int round = 1; c.also == kNeighboursTwice && round <= 2; ++round) {
                                 dbfio::DeferredSync batch;
                                 for (const int r : {kDesk - 1, kDesk + 1}) {
                                   table.SetRecNo(r);
                                   table.Edit();
                                   table.FieldByName("PIC")->SetAsString(Picture("n" + std::to_string(round)));
                                   table.Post();
                                 }
                               }
                               for (int i = 0; c.also == kBusyElsewhere && i < 20; ++i) {
                                 table.SetRecNo(i % 2 == 0 ? 1 : kRecords);
                                 table.Edit();
                                 table.FieldByName("PIC")->SetAsString(Picture("busy" + std::to_string(i)));
                                 table.Post();
                               }
                             }),
                0);
      if (c.stores == 2) { ASSERT_EQ(photoBlock(), loadedBlock) << "the second photo took other blocks"; }
      switch (c.also) {
        case kInPlace: dbtest::WriteValueInPlace(path, kDesk - 1, 13, Picture("raw")); break;
        case kInPlaceThenPost:
          dbtest::WriteValueInPlace(path, kDesk - 1, 13, Picture("raw"));
          ASSERT_EQ(RunOtherDesk(folder,
                                 [](TTable& table) {
                                   table.Edit();
                                   table.FieldByName("AAAA")->SetAsString("周改名");
                                   table.Post();
                                 }),
                    0);
          break;
        case kAppended: dbtest::AppendValueWithoutLock(path, kDesk - 1, 13, Picture("raw", 1700)); break;
        case kStaleJournal: dbtest::PutJournalBack(memoPath, headerBefore); break;
        case kForgedLast: dbtest::ForgeLastEntry(memoPath, kDesk - 1); break;
        case kDroppedEntry: dbtest::DropJournalEntry(memoPath, 1); break;
        default: break;
      }
      std::map<int, Values> before;
      for (int r = 1; r <= kRecords; ++r) before[r] = Stored(folder, r - 1);
      const std::string others = before[kDesk]["PIC"];
      if (c.read & kBarcodeAfter) { ASSERT_EQ(desk.FieldByName("BARCODE")->GetAsString(), Initial(kDesk)["BARCODE"]); }
      if (c.read & kPhotoAfter) { ASSERT_EQ(desk.FieldByName("PIC")->GetAsString(), others); }
      desk.Edit();
      desk.FieldByName("PIC")->SetAsString(Picture("mine"));
      desk.Post();

      EXPECT_EQ(dialogs.Records.size(), c.asked ? 1u : 0u);
      if (c.asked && !dialogs.Records.empty()) {
        const std::string& text = dialogs.Records[0].Text;
        EXPECT_NE(text.find("第3条记录（"), std::string::npos) << text;
        EXPECT_NE(text.find("的字段图片一已被另一个程序存入了新的内容"), std::string::npos)
            << text;
        EXPECT_EQ(text.find("PIC"), std::string::npos) << text;
      }
      Values expected = before[kDesk];
      expected["PIC"] = c.asked && answer == IDNO ? others : Picture("mine");
      EXPECT_EQ(Stored(folder, kDesk - 1), expected);
      for (int r = 1; r <= kRecords; ++r) {
        if (r != kDesk) { EXPECT_EQ(Stored(folder, r - 1), before[r]) << "record " << r; }
      }
      desk.Close();
      tables.push_back(path);
      ours.push_back(memotest::ReadOurs(path));
    }
  }
  // Another project's reader sees every table as ours does (texts aside:
  // it reads them as bytes).
  std::vector<memotest::Records> theirs = memotest::ReadWithDbfread(tables, dirs.front()->path().string());
  if (theirs.empty()) GTEST_SKIP() << "python3 with dbfread is not installed";
  ASSERT_EQ(theirs.size(), ours.size());
  for (size_t t = 0; t < ours.size(); ++t) {
    for (auto* records : {&theirs[t], &ours[t]})
      for (auto& record : *records)
        if (!record.empty()) record[0].clear();
    EXPECT_TRUE(memotest::DbfreadSees(theirs[t], ours[t])) << tables[t];
  }
}

// A record the other desk deleted takes neither an edit begun after the
// deletion nor a post of an edit begun before it: the desk says which
// record, drops the change, and lists the records as they are now.
TEST(TwoDesks, AChangeToARecordTheOtherDeskDeletedIsRefused) {
  for (const bool editFirst : {true, false}) {
    SCOPED_TRACE(editFirst ? "edit, then the deletion" : "the deletion, then the edit");
    cwtest::TempDir dir;
    const std::string folder = MakeTable(dir);
    TScriptedDialogs dialogs;
    TTable desk;
    OpenIn(desk, folder);
    desk.SetRecNo(kDesk);
    std::string refusal;
    try {
      if (editFirst) desk.Edit();
      ASSERT_EQ(RunOtherDesk(folder, Deletes()), 0);
      if (!editFirst) desk.Edit();
      desk.FieldByName("BBBB")->SetAsString("初9(9)班");
      desk.Post();
    } catch (const ERecordDeleted& e) {
      refusal = e.Message;
    }
    EXPECT_NE(refusal.find("第3条记录（学生3）已被另一个程序删除"), std::string::npos) << refusal;
    EXPECT_EQ(desk.State(), dsBrowse);
    EXPECT_EQ(desk.RecordCount(), kRecords - 1);
    EXPECT_TRUE(DeletedInFile(folder, kDesk - 1));
    EXPECT_EQ(Stored(folder, kDesk - 1), Initial(kDesk)) << "a value landed in the deleted record";
    // The desk goes on with the records that are there.
    desk.Edit();
    desk.FieldByName("BBBB")->SetAsString("初9(9)班");
    desk.Post();
    EXPECT_EQ(desk.FieldByName("AAAA")->GetAsString(), "学生4");
    EXPECT_EQ(Stored(folder, kDesk)["BBBB"], "初9(9)班");
    EXPECT_TRUE(dialogs.Records.empty());
  }
}

// A copy of the table from when it held three records is put back under
// the desk (its bytes written over the files, as a copy command does) while
// the desk is on record 5: the desk's edit or post names the record as
// gone rather than the table as damaged, writes nothing, and the desk goes
// on with the copy's records.
TEST(TwoDesks, ARecordACopyPutBackLacksIsNamedAsGone) {
  for (const bool editFirst : {true, false}) {
    SCOPED_TRACE(editFirst ? "edit, then the copy" : "the copy, then the edit");
    cwtest::TempDir dir, old;
    const std::string folder = MakeTable(dir);
    {
      TTable copy;
      dbtest::CreateCardTable(copy, old.path().string());
      for (int r = 1; r <= 3; ++r) {
        copy.Append();
        Set(copy, Initial(r));
        copy.Post();
      }
    }
    const std::string oldTable = dbtest::ReadFile(old.path().string() + "/data.DBF");
    const std::string oldMemo = dbtest::ReadFile(old.path().string() + "/data.DBT");
    TScriptedDialogs dialogs;
    TTable desk;
    OpenIn(desk, folder);
    desk.SetRecNo(5);
    RunIdleWork();
    std::string refusal;
    try {
      if (editFirst) desk.Edit();
      dbtest::WriteFile(folder + "/data.DBF", oldTable);
      dbtest::WriteFile(folder + "/data.DBT", oldMemo);
      if (!editFirst) desk.Edit();
      desk.FieldByName("BBBB")->SetAsString("初9(9)班");
      desk.Post();
    } catch (const ERecordDeleted& e) {
      refusal = e.Message;
    }
    EXPECT_NE(refusal.find("第5条记录（学生5）已不在数据表中"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(editFirst ? "修改没有保存。" : "不能修改。"), std::string::npos) << refusal;
    EXPECT_EQ(dbtest::ReadFile(folder + "/data.DBF"), oldTable);
    EXPECT_EQ(dbtest::ReadFile(folder + "/data.DBT"), oldMemo);
    EXPECT_EQ(desk.State(), dsBrowse);
    EXPECT_EQ(desk.RecordCount(), 3);
    EXPECT_TRUE(dialogs.Records.empty());
  }
}

// A desk that stays on a record (browsing, or in the middle of an edit)
// while the other desk gives it a new photo and its old blocks to another
// record reads that record's own photo: never another record's value,
// never a table called damaged (its old reference inside another value).
// An edit's post keeps the other desk's photo.
TEST(TwoDesks, ADeskStayingOnARecordReadsItsOwnValues) {
  struct Case {
    const char* what;
    const char* before;  // the field of the record before that gets a new value first
    size_t newLength;    // of the new values, which go to free runs they fit or to the end
    size_t otherLength;  // of the value that then takes the freed blocks
    bool editing;
  } cases[] = {
      {"the freed blocks hold another record's photo", "PIC", 1200, 1200, false},
      {"the freed blocks lie inside another record's photo", "BARCODE", 2000, 2800, false},
      {"the same while the desk edits the class", "BARCODE", 2000, 2800, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cwtest::TempDir dir;
    const std::string folder = MakeTable(dir);
    TTable desk;
    OpenIn(desk, folder);
    desk.SetRecNo(kDesk);
    ASSERT_EQ(desk.FieldByName("PIC")->GetAsString(), Initial(kDesk)["PIC"]);
    if (c.editing) {
      desk.Edit();
      desk.FieldByName("BBBB")->SetAsString("初9(9)班");
    }
    ASSERT_EQ(InAnotherProgram([&] {
                TTable table;
                OpenIn(table, folder);
                auto give = [&](int recNo, const char* field, const std::string& value) {
                  table.SetRecNo(recNo);
                  table.Edit();
                  table.FieldByName(field)->SetAsString(value);
                  table.Post();
                };
                give(kDesk - 1, c.before, Picture("before", c.newLength));
                give(kDesk, "PIC", Picture("new", c.newLength));
                give(kRecords, "PIC", Picture("reused", c.otherLength));
                return 0;
              }),
              0);
    ASSERT_EQ(Stored(folder, kRecords - 1)["PIC"], Picture("reused", c.otherLength));
    std::string shown;
    ASSERT_NO_THROW(shown = desk.FieldByName("PIC")->GetAsString());
    EXPECT_EQ(shown, Picture("new", c.newLength));
    EXPECT_EQ(static_cast<TBlobField*>(desk.FieldByName("PIC"))->BlobSize(), int64_t(shown.size()));
    if (c.editing) {
      desk.Post();
      Values expected = Initial(kDesk);
      expected["PIC"] = shown;
      expected["BBBB"] = "初9(9)班";
      EXPECT_EQ(Stored(folder, kDesk - 1), expected);
    }
  }
}

}  // namespace

// Records by their number in the file: a number stays with its record
// while the other desk deletes and appends. A value shown before the
// record was loaded (a line exported earlier) is what the post compares
// the stored one with: changed there since, it asks.
TEST(TwoDesks, RecordNumbersAndValuesShownBeforeTheLoad) {
  cwtest::TempDir dir;
  const std::string folder = MakeTable(dir);
  TScriptedDialogs dialogs;
  TTable desk;
  OpenIn(desk, folder);
  ASSERT_EQ(InAnotherProgram([&] {
              TTable other;
              OpenIn(other, folder);
              other.SetRecNo(2);
              other.Delete();
              other.Append();
              other.FieldByName("AAAA")->SetAsString("新同学");
              other.Post();
              other.SetRecNo(3);  // the fourth in the file
              other.Edit();
              other.FieldByName("BBBB")->SetAsString("外班");
              other.Post();
              return 0;
            }),
            0);
  desk.Refresh();
  EXPECT_EQ(desk.VisiblePhysicalRecNos(), (std::vector<int64_t>{1, 3, 4, 5, 6}));
  EXPECT_EQ(desk.PhysicalRecordCount(), 6);
  EXPECT_FALSE(desk.GotoPhysicalRecNo(2));
  EXPECT_FALSE(desk.GotoPhysicalRecNo(7));
  ASSERT_TRUE(desk.GotoPhysicalRecNo(4));
  EXPECT_EQ(desk.GetRecNo(), 3);
  EXPECT_EQ(desk.FieldByName("AAAA")->GetAsString(), "学生4");

  struct Case {
    const char* what;
    std::string shown;
    int answer;  // 0: not asked
    std::string stored;
  } cases[] = {
      {"shown as stored now: no question", "外班", 0, "我班"},
      {"changed there since it was shown, 否", "初1(4)班", IDNO, "外班"},
      {"changed there since it was shown, 是", "初1(4)班", IDYES, "我班"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(desk.GotoPhysicalRecNo(4));
    desk.Edit();
    desk.FieldByName("BBBB")->SetAsString("外班");  // back to the other desk's value
    desk.Post();
    dialogs.Records.clear();
    desk.Edit();
    desk.SetShownText(*desk.FieldByName("BBBB"), c.shown);
    desk.FieldByName("BBBB")->SetAsString("我班");
    if (c.answer) dialogs.Answer(c.answer);
    desk.Post();
    ASSERT_EQ(dialogs.Records.size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(dialogs.Records[0].Text,
                "第3条记录（学生4）的字段BBBB已被另一个程序改为“外班”，这里改为“我班”。\n\n"
                "要用这里的值替换另一个程序存入的值吗？\n选“否”则保留另一个程序存入的值。");
    }
    EXPECT_EQ(Stored(folder, 3)["BBBB"], c.stored);
  }
}
