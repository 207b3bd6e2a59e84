// Two programs on one table, each a process of its own: a post made from a
// record loaded before the other program changed it, a reader that opened
// before the other program stored a value, two writers and two batches at
// the same time, and opens while a batch runs. Every record stays whole in
// our reader and in dbfread, and nobody is refused.
#include <gtest/gtest.h>

#include "dbtest_support.h"
#include "memoreaders.h"
#include "platform/controls/dialogs.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfio.h"
#include "platform/db/dbtables.h"
#include "support/testenv.h"
#include "twoprocesses.h"

namespace {

using namespace memotest;
using dbtest::ExitCode;
using dbtest::OpenIn;
using dbtest::Spawn;

// Rewrites records `first`, `first + step`, ... to generations 1 to
// `generations`, in one batch when `batch`.
int RewriteAll(const std::string& folder, int count, int first, int step, int generations, bool batch) {
  TTable table;
  OpenIn(table, folder);
  auto sweep = [&] {
    for (int g = 1; g <= generations; ++g)
      for (int r = first; r < count; r += step) Rewrite(table, r, g);
  };
  if (batch) {
    dbfio::DeferredSync group;
    sweep();
  } else {
    sweep();
  }
  return 0;
}

// dbfread leaves deleted records out (`deleted`, -1 for none).
void ExpectWholeEverywhere(const std::string& folder, const Records& expected, int deleted = -1) {
  Records ours = ReadOurs(folder + "/data.DBF");  // opens: no reference is damaged
  EXPECT_EQ(ours, expected);
  if (deleted >= 0) ours.erase(ours.begin() + deleted);
  ExpectDbfreadAgrees({folder + "/data.DBF"}, {ours}, folder);
}

// A post of a record loaded before another program gave it new values (and
// filled the blocks of the old ones with values of other records) keeps the
// values stored now: it changes only what it was asked to (the name, which
// the other program changed too, after the user chose to keep it), and the
// table stays whole. A post into a record deleted meanwhile is refused.
TEST(SharedTable, APostFromAStaleLoadKeepsTheValuesStoredSince) {
  constexpr int kRecords = 6;
  cwtest::TempDir dir;
  const std::string folder = dir.path().string();
  MakeTable(folder, dbfLevel4, kRecords);
  TScriptedDialogs dialogs;
  TTable mine;
  OpenIn(mine, folder);
  mine.First();
  mine.Edit();
  mine.FieldByName("AAAA")->SetAsString("edited");
  // The other program gives record 0 new values and rewrites the others,
  // which reuse the blocks record 0 gave up.
  ASSERT_EQ(ExitCode(Spawn([&] { return RewriteAll(folder, kRecords, 0, 1, 3, false); })), 0);
  dialogs.Answer(IDYES);  // keep "edited" over r0g3
  mine.Post();
  ASSERT_EQ(dialogs.Records.size(), 1u);
  EXPECT_NE(dialogs.Records[0].Text.find("r0g3"), std::string::npos) << dialogs.Records[0].Text;

  mine.Next();
  mine.Edit();
  mine.FieldByName("BBBB")->SetAsString("after delete");
  ASSERT_EQ(ExitCode(Spawn([&] {
              TTable table;
              OpenIn(table, folder);
              table.First();
              table.Next();
              table.Delete();
              return 0;
            })),
            0);
  EXPECT_THROW(mine.Post(), ERecordDeleted);  // record 1, loaded before its deletion
  EXPECT_EQ(mine.State(), dsBrowse);
  EXPECT_EQ(mine.RecordCount(), kRecords - 1);
  mine.Close();

  Records expected;
  for (int r = 0; r < kRecords; ++r) expected.push_back(Whole(r, 3));
  expected[0][0] = "edited";
  ExpectWholeEverywhere(folder, expected, 1);
  const dbtest::PlainTable plain = dbtest::ReadPlain(folder + "/data.DBF");
  EXPECT_TRUE(plain.deleted[1]) << "the post brought a deleted record back";
  EXPECT_EQ(plain.records[1][1].find("after delete"), std::string::npos) << "the change landed in a deleted record";
}

// A program that opened the table before another stored values (a record
// given longer ones, past the memo file's end as this program read it, and
// a new record) reads them: the record at once, the new one after a
// refresh.
TEST(SharedTable, AReaderThatOpenedFirstReadsWhatAnotherProgramStored) {
  constexpr int kRecords = 3;
  cwtest::TempDir dir;
  const std::string folder = dir.path().string();
  MakeTable(folder, dbfLevel4, kRecords);
  TTable reader;
  OpenIn(reader, folder);
  const std::string longer(5000, 'L');
  const pid_t other = Spawn([&] {
    TTable table;
    OpenIn(table, folder);
    table.First();
    table.Next();
    table.Edit();
    table.FieldByName("PIC")->SetAsString(longer);
    table.Post();
    Append(table, kRecords, 7);
    return 0;
  });
  ASSERT_EQ(ExitCode(other), 0);
  reader.First();
  reader.Next();
  EXPECT_EQ(reader.FieldByName("PIC")->GetAsString(), longer);
  reader.Refresh();
  ASSERT_EQ(reader.RecordCount(), kRecords + 1);
  reader.Last();
  EXPECT_EQ(reader.FieldByName("BARCODE")->GetAsString(), Value(kRecords, 7, 'B'));
}

// A record read together, as a report reads a card (each picture field's
// size, then its value, more than once), is read as it stood when the
// round began: values another program stored since the record was loaded
// are read, a write the other program makes meanwhile waits for the round
// to end (the second field read is of the same moment as the first), and
// the next round reads that write. A value this program set and did not
// post yet is the one read.
TEST(SharedTable, ARecordReadTogetherIsReadAsOneMoment) {
  constexpr int kRecords = 4;
  cwtest::TempDir dir;
  const std::string folder = dir.path().string();
  MakeTable(folder, dbfLevel4, kRecords);
  TTable mine;
  OpenIn(mine, folder);
  mine.First();
  mine.Next();  // record 1, generation 0
  // The values of PIC and BARCODE read in one round; `between` runs once
  // PIC has been read.
  auto readCard = [&](const std::function<void()>& between) {
    std::vector<std::string> seen;
    mine.ReadTogether([&] {
      for (const char* name : {"PIC", "BARCODE"}) {
        auto* field = dynamic_cast<TBlobField*>(mine.FieldByName(name));
        const int64_t size = field->BlobSize();
        const std::string value = field->GetAsString();
        EXPECT_EQ(int64_t(value.size()), size) << name;
        EXPECT_EQ(field->GetAsString(), value) << name;
        seen.push_back(value);
        if (seen.size() == 1 && between) between();
      }
    });
    return seen;
  };
  auto generation = [](int g) { return std::vector<std::string>{Value(1, g, 'P'), Value(1, g, 'B')}; };
  auto rewriteAll = [&](int g) {
    TTable table;
    OpenIn(table, folder);
    for (int r = 0; r < kRecords; ++r) Rewrite(table, r, g);
    return 0;
  };

  // Stored after the load, the old values' blocks given to other records.
  ASSERT_EQ(ExitCode(Spawn([&] { return rewriteAll(1); })), 0);
  EXPECT_EQ(readCard({}), generation(1));

  int start[2];
  ASSERT_EQ(pipe(start), 0);
  const pid_t other = Spawn([&] { return rewriteAll(2); }, start[0]);
  const std::vector<std::string> during = readCard([&] { ASSERT_EQ(write(start[1], "g", 1), 1); });
  EXPECT_EQ(ExitCode(other), 0);
  close(start[0]);
  close(start[1]);
  EXPECT_EQ(during, generation(1));
  EXPECT_EQ(readCard({}), generation(2));
  EXPECT_EQ(mine.FieldByName("BARCODE")->GetAsString(), Value(1, 2, 'B'));

  mine.Edit();
  mine.FieldByName("PIC")->SetAsString("set here");
  EXPECT_EQ(readCard({}), (std::vector<std::string>{"set here", Value(1, 2, 'B')}));
  mine.Cancel();
  EXPECT_EQ(readCard({}), generation(2));
}

// Two programs write the same table at the same time, each its own
// records, as single posts or as batches: the second waits for the first's
// lock instead of being refused, both finish, and every record holds its
// writer's last values.
TEST(SharedTable, TwoWritersAtOnceTakeTurnsAndBothFinish) {
  struct Case {
    const char* name;
    bool firstBatch, secondBatch;
  };
  const Case cases[] = {{"two batches", true, true}, {"a batch and single posts", true, false},
                        {"single posts", false, false}};
  constexpr int kRecords = 8, kGenerations = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cwtest::TempDir dir;
    const std::string folder = dir.path().string();
    MakeTable(folder, dbfLevel4, kRecords);
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    const pid_t first = Spawn([&] { return RewriteAll(folder, kRecords, 0, 2, kGenerations, c.firstBatch); }, start[0]);
    const pid_t second = Spawn([&] { return RewriteAll(folder, kRecords, 1, 2, kGenerations, c.secondBatch); }, start[0]);
    ASSERT_EQ(write(start[1], "xx", 2), 2);
    close(start[0]);
    close(start[1]);
    EXPECT_EQ(ExitCode(first), 0);
    EXPECT_EQ(ExitCode(second), 0);
    Records expected;
    for (int r = 0; r < kRecords; ++r) expected.push_back(Whole(r, kGenerations));
    ExpectWholeEverywhere(folder, expected);
  }
}

// While another program runs a long batch, this one opens the table again
// and again: every open succeeds and finds every record whole, of one
// generation or the one before.
TEST(SharedTable, OpensDuringABatchSucceed) {
  constexpr int kRecords = 40, kGenerations = 30;
  cwtest::TempDir dir;
  const std::string folder = dir.path().string();
  MakeTable(folder, dbfLevel4, kRecords);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t batch = Spawn([&] {
    TTable table;
    OpenIn(table, folder);
    dbfio::DeferredSync group;
    for (int g = 1; g <= kGenerations; ++g) {
      for (int r = 0; r < kRecords; ++r) Rewrite(table, r, g);
      if (g == 1 && write(ready[1], "x", 1) != 1) return 3;
    }
    return 0;
  });
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  int opens = 0;
  for (; opens < 10; ++opens) {
    SCOPED_TRACE(opens);
    Records records;
    ASSERT_NO_THROW(records = ReadOurs(folder + "/data.DBF"));
    ASSERT_EQ(Torn(records, kRecords), "");
  }
  EXPECT_EQ(ExitCode(batch), 0);
  close(ready[0]);
  close(ready[1]);
  const Records records = ReadOurs(folder + "/data.DBF");
  for (int r = 0; r < kRecords; ++r) EXPECT_EQ(records[size_t(r)], Whole(r, kGenerations));
}

}  // namespace
