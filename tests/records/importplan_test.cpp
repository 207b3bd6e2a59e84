// The update's plan, decided before anything is written, over one school
// of 20 students as a clerk meets it: the columns after 从库导出 (in the
// window or a column file opened at another desk, whose path to the
// shared folder differs), what the clerk did to them, what another program
// did to the table, and the outcome the clerk expects: every line written
// to its own record, some lines named as not written, a question, or a
// stop that names why.
#include "records/importlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Column indices into a record's cells and into the clerk's columns; Title below gives each its
// heading (kClass shows as 部门, kNumber as 编号, kId as 身份证号).
constexpr int kName = 0, kSex = 1, kClass = 2, kPost = 3, kNumber = 4, kAddress = 5, kId = 6;
constexpr size_t kStudents = 20;

// Twenty distinct names, so a name alone tells the students apart; one case uses kNames[i % 10] to
// make names repeat.
const char* const kNames[kStudents] = {"张伟伟", "王芳芳", "李娜娜", "刘洋洋", "陈伟伟", "杨静静", "赵磊磊",
                                       "黄敏敏", "周杰杰", "吴婷婷", "徐强强", "孙丽丽", "胡军军", "朱燕燕",
                                       "高峰峰", "林霞霞", "何勇勇", "郭秀秀", "马林林", "罗伟伟"};

// Student i (0-based): a name and a number of their own, the sex, class
// and post many share, an empty address.
TRecordTexts Student(size_t i) {
  TRecordTexts s{int64_t(i + 1), {}};
  // An unset cell holds a single space, the form Blank and the cases use for an empty field; the
  // address stays that way.
  s.Cells.fill(" ");
  s.Cells[kName] = kNames[i];
  // Only i % 3 == 1 gives 女, so students 1, 4, 7, 10, 13, 16 and 19 (0-based) are girls; 陈伟伟 (i =
  // 4) is 女 and 杨静静 (i = 5) is 男.
  s.Cells[kSex] = i % 3 == 1 ? "女" : "男";
  // Two runs of equal classes, ten each, which the Return and paste cases cut into.
  s.Cells[kClass] = i < 10 ? "初一(1)班" : "初一(2)班";
  // Only student 4 (record 5) holds 班长, so the posts have one odd value among shared ones.
  s.Cells[kPost] = i == 4 ? "班长" : "学生";
  // Numbers run 2024100 to 2024119; Student21 continues them with 2024120.
  s.Cells[kNumber] = "2024" + std::to_string(100 + i);
  // Eleven fixed characters plus 1000 + i, so the ids run 110108201001000 to 110108201001019.
  s.Cells[kId] = "11010820100" + std::to_string(1000 + i);
  return s;
}

// One case: the table at the export, the clerk's columns and the table at
// the update, each changed from the school as the case says.
struct TSchool {
  // Held in record order; Delete leaves a gap in RecNo, while Pack renumbers.
  std::vector<TRecordTexts> table;  // the records now, in order
  // Path, record count and a copy of the records as they stood at the last Export; cases edit it
  // to drop keys or alter a line's RecNo.
  TExportedLines exported;
  // The clerk's columns: one vector per column, one cell per line, which Type, Return and
  // RemoveCell edit without touching the table.
  TMemoColumns columns;
  // Left default in every case here and handed to PlanUpdate as it is.
  TTableRead lastRead;
  // Lines come from a column file unless a case sets Window.
  TLinesFrom from = TLinesFrom::File;

  // Each school starts with the columns equal to the table, so a case with no edits should simply
  // be written.
  TSchool() {
    for (size_t i = 0; i < kStudents; ++i) table.push_back(Student(i));
    // Cases that change the table and then call Export again make that change part of the export;
    // changes after the last Export are what another program did since.
    Export();
  }
  // 从库导出 of the table as it is: saved by desk A, opened at desk B, which
  // reaches the folder by another path.
  void Export() {
    // This path differs from the one PlanUpdate gets in the test body, so the plan must match
    // lines to records without equal paths.
    exported = {"/home/a/共享/data.DBF", int64_t(table.size()), table};
    // Columns are rebuilt from scratch, so any earlier typing is discarded by a later Export.
    for (auto& column : columns) column.clear();
    for (const TRecordTexts& s : table)
      for (int c = 0; c < kMemoColumns; ++c) columns[size_t(c)].push_back(s.Cells[size_t(c)]);
  }
  // A school whose 编号 and 身份证号 (学号 and 卡号) are 1, 2, 3 .. as many
  // schools number each year's classes.
  void NumbersFromOne() {
    // Both 编号 and 身份证号 become "1" to "20", so after RefillKeepingNumbers only the names tell old
    // students from new.
    for (size_t i = 0; i < table.size(); ++i) table[i].Cells[kNumber] = table[i].Cells[kId] = std::to_string(i + 1);
  }
  // Changes the table only; a case calls Export afterwards to make the blank column part of the
  // export.
  void Blank(int c) {
    for (TRecordTexts& r : table) r.Cells[size_t(c)] = " ";
  }
  // Direct access for cases that paste, clear or reverse a whole column.
  std::vector<std::string>& Column(int c) { return columns[size_t(c)]; }
  // Overwrites one cell in place, keeping the column's length.
  void Type(int c, size_t line, const std::string& text) { Column(c)[line] = text; }
  // Several cells of one column, each given as a 0-based line and its text.
  void Type(int c, std::initializer_list<std::pair<size_t, const char*>> cells) {
    for (const auto& [line, text] : cells) Type(c, line, text);
  }
  // A Return at the start of `line`: an empty cell before it.
  void Return(int c, size_t line) { Column(c).insert(Column(c).begin() + ptrdiff_t(line), ""); }
  // Later cells move up one line and the column gets one shorter, so every line below is off by
  // one from its record.
  void RemoveCell(int c, size_t line) { Column(c).erase(Column(c).begin() + ptrdiff_t(line)); }
  // A plain writer packs the table: record `number` gone, those after it
  // one number lower.
  void Pack(int64_t number) {
    // Erases by position, so it expects RecNo still equal to index + 1 (no earlier Delete);
    // Pack(5) removes 陈伟伟.
    table.erase(table.begin() + ptrdiff_t(number - 1));
    // Then 杨静静 goes from record 6 to 5 and so on up to 罗伟伟, 20 to 19; the count drops to 19.
    for (TRecordTexts& r : table)
      if (r.RecNo > number) --r.RecNo;
  }
  // Removes the record with that number but renumbers nothing, so Delete(5) leaves records 1-4 and
  // 6-20.
  void Delete(int64_t number) {
    // A number no record holds removes nothing.
    std::erase_if(table, [number](const TRecordTexts& r) { return r.RecNo == number; });
  }
  // Another program empties the table and fills it with other students,
  // keeping the texts many share.
  void Refill() {
    // Record numbers, 性别, 部门, 职务 and 地址 stay, so only the three per-student fields show the
    // refill.
    for (size_t i = 0; i < table.size(); ++i) {
      // Record 1 becomes 新生1, 编号 2025100, 身份证号 110108201101000, as the expected questions below
      // quote.
      table[i].Cells[kName] = "新生" + std::to_string(i + 1);
      table[i].Cells[kNumber] = "2025" + std::to_string(100 + i);
      table[i].Cells[kId] = "11010820110" + std::to_string(1000 + i);
    }
  }
  // The new year's students in the same records, numbered 1, 2, 3 .. again.
  void RefillKeepingNumbers() {
    // Leaves the numbers as they are, for the cases that first called NumbersFromOne.
    for (size_t i = 0; i < table.size(); ++i) table[i].Cells[kName] = "新生" + std::to_string(i + 1);
  }
};

// Names a column in the outcome texts and is also handed to the plan's own message builders.
std::string Title(int c) {
  const char* titles[] = {"姓名", "性别", "部门", "职务", "编号", "地址", "身份证号"};
  // Columns past the seventh get a made-up heading with their index.
  return c < 7 ? titles[c] : "栏" + std::to_string(c);
}

// The outcome as the clerk meets it, in one line:
//   "stopped: line 3 holds exported line 4" / "stopped: 姓名 line 4, 地址 (19 lines)" /
//   "stopped: 姓名 杨静静 on line 6, in record 5" (lines without record keys) /
//   "asked: 性别 line 5 moved, 16 records 1 columns: 第5行 陈伟伟：性别 女 → 男" (the first
//   cell of a column asked about, as the question shows it) /
//   "asked: 20 lines not theirs: 第1行（张伟伟）：写入第1条记录（新生1），…" (lines of a
//   column file without record keys going onto other students, the first
//   as the question shows it) /
//   "written" followed by each line that does not go into its own record:
//   " line 5 gone", " line 3 changed 姓名 编号" (the fields another program
//   changed since), " line 20 now record 19" (a pack moved its record),
//   " line 21 new", and the cause the closing message names: " (packed)"
//   when a record holds another exported line's texts, " (refilled)" when
//   most records hold another name.
std::string Outcome(const TImportPlan& plan, const TSchool& school) {
  // Joins the off columns with ", ": Emptied prints " emptied", else " line N" (1-based) when a
  // line is known or " (N lines)" when only the count is, then " reordered" or, for a Moved that
  // is not Sure, " moved".
  const auto columnsOff = [&plan] {
    std::string text;
    for (const TColumnOff& off : plan.OffColumns) {
      text += (text.empty() ? "" : ", ") + Title(off.Column);
      if (off.Kind == TOffKind::Emptied) text += " emptied";
      else text += off.Line ? " line " + std::to_string(*off.Line + 1) : " (" + std::to_string(off.Lines) + " lines)";
      if (off.Kind == TOffKind::Reordered) text += " reordered";
      if (!off.Sure && off.Kind == TOffKind::Moved) text += " moved";
    }
    return text;
  };
  // Lines without record keys that do not fit the record at their place stop first; Line and Place
  // are printed 1-based, Place as the record.
  if (plan.PlaceOff)
    return "stopped: " + Title(plan.PlaceOff->Column) + " " + plan.PlaceOff->Text + " on line " +
           std::to_string(plan.PlaceOff->Line + 1) + ", in record " + std::to_string(plan.PlaceOff->Place + 1);
  // A first at or above zero marks a line that holds a later exported line's texts, as when one
  // student's line goes from every column.
  if (plan.Shifted.first >= 0)
    return "stopped: line " + std::to_string(plan.Shifted.first + 1) + " holds exported line " +
           std::to_string(plan.Shifted.second + 1);
  if (plan.Stopped()) return "stopped: " + columnsOff();
  // Only the count and the first item of the question are compared, so the remaining items may
  // vary.
  if (!plan.NotTheirs.empty())
    return "asked: " + std::to_string(plan.NotTheirs.size()) +
           " lines not theirs: " + NotTheirItems(plan, school.columns, school.table, Title).front();
  // For a question, the planned writes are built as the update would do them, to count what the
  // clerk would be asked to accept.
  if (plan.Asks()) {
    const TMemoColumns written = WrittenColumns(school.columns, plan);
    const std::vector<TCellWrite> writes = PlannedWrites(plan, written, school.exported, school.table);
    // Distinct lines written (by each write's Line) and distinct columns, e.g. "11 records 3
    // columns".
    std::set<size_t> records;
    std::set<int> fields;
    std::string first;
    for (const TCellWrite& w : writes) {
      records.insert(w.Line);
      fields.insert(w.Column);
      const bool asked = std::any_of(plan.OffColumns.begin(), plan.OffColumns.end(),
                                     [&w](const TColumnOff& off) { return off.Column == w.Column; });
      // The shown cell is the first write in a column asked about, skipping earlier writes to
      // other columns such as a new student's name.
      if (asked && first.empty()) first = WriteCalled(w, school.table, Title);
    }
    return "asked: " + columnsOff() + ", " + std::to_string(records.size()) + " records " +
           std::to_string(fields.size()) + " columns: " + first;
  }
  // A plain "written" means every line goes to its own record; only lines that do not are
  // appended.
  std::string text = "written";
  for (size_t i = 0; i < plan.Targets.size(); ++i) {
    const TLineTarget& t = plan.Targets[i];
    const std::string line = " line " + std::to_string(i + 1);
    switch (t.Goes) {
      case TLineGoes::Gone:
        // A nonzero HeldBy names the record a pack moved the line's student to; zero means the
        // record is gone.
        text += line + (t.HeldBy ? " now record " + std::to_string(t.HeldBy) : " gone");
        break;
      // A changed record is skipped and named with each field whose trimmed text differs between
      // its exported line and now.
      case TLineGoes::Changed:
        if (t.HeldBy) {
          text += line + " now record " + std::to_string(t.HeldBy);
          break;
        }
        text += line + " changed";
        for (int c = 0; c < kMemoColumns; ++c)
          if (TrimmedCell(t.Now[size_t(c)]) != TrimmedCell(school.exported.Lines[i].Cells[size_t(c)]))
            text += " " + Title(c);
        break;
      // A line past the exported ones is appended as a new record.
      case TLineGoes::Append: text += line + " new"; break;
      case TLineGoes::Update: {
        // An exported line belongs to its exported record; a keyless line belongs to the record at
        // its place.
        const int64_t own = t.Exported ? school.exported.Lines[i].RecNo : school.table[i].RecNo;
        // Only an update onto some other record is named.
        if (t.RecNo != own) text += line + " onto record " + std::to_string(t.RecNo);
        break;
      }
    }
  }
  // Suffixes name the cause the closing message gives, a pack or a refill.
  if (plan.Renumbered) text += " (packed)";
  if (plan.Refilled) text += " (refilled)";
  return text;
}

// A student the school did not have, for a school of 21.
TRecordTexts Student21() {
  // Copies 性别, 部门 and 职务 from the last student and continues the numbers, so an appended Student21
  // looks like the next student.
  TRecordTexts s = Student(19);
  s.RecNo = 21;
  s.Cells[kName] = "钱多多";
  s.Cells[kNumber] = "2024120";
  s.Cells[kId] = "110108201001020";
  return s;
}

// Each of the lines `lines` (1-based) named as changed in these fields.
std::string ChangedLines(std::initializer_list<size_t> lines, const std::string& fields) {
  std::string text;
  for (const size_t line : lines) text += " line " + std::to_string(line) + " changed " + fields;
  return text;
}

// Each case changes a fresh school and compares the plan's Outcome text with what the clerk should
// meet.
TEST(ImportPlan, EachCaseHasTheOutcomeAClerkExpects) {
  // what names the case in the trace, change edits the school, outcome is the expected Outcome
  // text.
  struct Case {
    const char* what;
    std::function<void(TSchool&)> change;
    std::string outcome;
  } cases[] = {
      // Opened at the other desk: the lines still go by their records.
      {"a class corrected, the file opened at the other desk", [](TSchool& s) { s.Type(kClass, 2, "初一(3)班"); },
       "written"},
      {"陈伟伟 deleted by a plain writer since the export",
       [](TSchool& s) {
         s.Delete(5);
         s.Type(kClass, 7, "初一(3)班");
       },
       "written line 5 gone"},
      // A record that changed since the export takes no line: the line is
      // named with what changed, the rest are written.
      {"the table packed since the export", [](TSchool& s) {
         s.Pack(5);
         s.Type(kClass, 7, "初一(3)班");
       },
       "written line 8 now record 7 line 20 now record 19 (packed)"},
      {"packed and one student appended, to the same count",
       [](TSchool& s) {
         // A pack followed by one append gives back 20 records, so the count alone does not show
         // the pack.
         s.Pack(5);
         TRecordTexts added = Student(19);
         added.RecNo = 20;
         added.Cells[kName] = "新同学";
         added.Cells[kNumber] = "2025001";
         added.Cells[kId] = "110108201200001";
         s.table.push_back(added);
         s.Type(kClass, 19, "初一(3)班");
       },
       "written line 20 now record 19 (packed)"},
      {"packed, a new student appended taking the next 编号 and 身份证号",
       [](TSchool& s) {
         // The appended student carries the numbers that follow the last student's, in record 20.
         s.Pack(5);
         TRecordTexts added = Student21();
         added.RecNo = 20;
         s.table.push_back(added);
         for (size_t i : {2, 7, 19}) s.Type(kAddress, i, "5栋" + std::to_string(i + 1));
       },
       "written line 8 now record 7 line 20 now record 19 (packed)"},
      {"a restored backup that lacks the last record",
       [](TSchool& s) {
         s.table.pop_back();
         s.Type(kClass, 2, "初一(3)班");
       },
       "written line 20 gone"},
      {"refilled by another program keeping 性别, 部门 and 职务",
       [](TSchool& s) {
         s.Refill();
         s.Type(kClass, 0, "初一(3)班");
       },
       "written line 1 changed 姓名 编号 身份证号 (refilled)"},
      {"refilled keeping even the one 班长, three posts corrected",
       [](TSchool& s) {
         // Refill leaves 职务 alone, so even record 5's 班长 still matches the export.
         s.Refill();
         for (size_t i : {3, 4, 5}) s.Type(kPost, i, "团员");
       },
       "written" + ChangedLines({4, 5, 6}, "姓名 编号 身份证号") + " (refilled)"},
      {"a refill for a new year: 编号 and 身份证号 restart at 1, every 地址 typed",
       [](TSchool& s) {
         // The export holds numbers 1 to 20; the refill then keeps them and changes only names, so
         // every line is named for 姓名.
         s.NumbersFromOne();
         s.Export();
         s.RefillKeepingNumbers();
         for (size_t i = 0; i < kStudents; ++i) s.Type(kAddress, i, "5栋" + std::to_string(i + 1));
       },
       "written" + ChangedLines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, "姓名") +
           " (refilled)"},
      {"a refill for a new year: 周杰杰 the only one of his class at the export, 新生10 in it now",
       [](TSchool& s) {
         // Record 10 alone in 初一(3)班 at the export; after the refill its new name is the only
         // change named.
         s.table[9].Cells[kClass] = "初一(3)班";
         s.NumbersFromOne();
         s.Export();
         s.RefillKeepingNumbers();
         s.Type(kAddress, 9, "5栋10");
       },
       "written line 10 changed 姓名 (refilled)"},
      {"refilled where ten names repeat across two classes, the second class enrolled first",
       [](TSchool& s) {
         // Students i and i + 10 share a name, so names alone pair each line with two records.
         for (size_t i = 0; i < kStudents; ++i) s.table[i].Cells[kName] = kNames[i % 10];
         s.NumbersFromOne();
         s.Export();
         for (size_t i = 0; i < kStudents; ++i) s.table[i].Cells[kClass] = i < 10 ? "初一(2)班" : "初一(1)班";
         s.Type(kAddress, 0, "5栋1");
         s.Type(kAddress, 10, "5栋11");
       },
       "written" + ChangedLines({1, 11}, "部门")},
      {"a new student in a record freed since, with the old one's common name",
       [](TSchool& s) {
         // An empty 身份证号 at the export leaves the name as the record's only own text besides 编号.
         s.table[2].Cells[kId] = " ";
         s.Export();
         s.table[2].Cells[kNumber] = "2025001";
         s.Type(kAddress, 2, "5栋3");
       },
       "written line 3 changed 编号"},
      {"another desk corrected a name since the export",
       [](TSchool& s) {
         s.table[6].Cells[kName] = "赵磊";
         s.Type(kClass, 6, "初一(3)班");
       },
       "written line 7 changed 姓名"},
      {"another desk swapped two names back, the clerk typed classes on them",
       [](TSchool& s) {
         std::swap(s.table[1].Cells[kName], s.table[2].Cells[kName]);
         s.Type(kClass, 1, "初一(3)班");
         s.Type(kClass, 2, "初一(3)班");
         s.Type(kClass, 5, "初一(3)班");
       },
       "written" + ChangedLines({2, 3}, "姓名")},
      {"a line's record number edited to another student's",
       [](TSchool& s) {
         s.exported.Lines[3].RecNo = 9;
         s.Type(kClass, 3, "初一(3)班");
       },
       "written line 4 now record 4 (packed)"},
      {"the name corrected by the clerk", [](TSchool& s) { s.Type(kName, 6, "赵磊"); }, "written"},
      {"the same class written at the other desk from the same file",
       [](TSchool& s) {
         // Another desk already wrote the same class the clerk typed, so that equal change does
         // not block the line.
         s.table[8].Cells[kClass] = "初一(3)班";
         s.Type(kClass, 8, "初一(3)班");
         s.Type(kName, 8, "周杰");
       },
       "written"},
      {"another desk changed three lines' classes, the clerk the same lines'",
       [](TSchool& s) {
         // Both sides changed these three classes to different values, so each line is named for
         // 部门.
         for (size_t i : {3, 9, 15}) {
           s.table[i].Cells[kClass] = "初二(1)班";
           s.Type(kClass, i, "初一(3)班");
         }
       },
       "written" + ChangedLines({4, 10, 16}, "部门")},
      {"a class both desks changed",
       [](TSchool& s) {
         s.table[8].Cells[kClass] = "初一(4)班";
         s.Type(kClass, 8, "初一(3)班");
       },
       "written line 9 changed 部门"},
      // One column off its records.
      {"19 numbers pasted into the empty 地址 column of 20",
       [](TSchool& s) {
         // One cell too few in a column that was empty: no single line can be named, only the
         // count.
         s.Column(kAddress).clear();
         for (size_t i = 0; i < kStudents; ++i)
           if (i != 6) s.Column(kAddress).push_back("5栋" + std::to_string(i + 1));
       },
       "stopped: 地址 (19 lines)"},
      {"19 numbers pasted over 身份证号, which held values",
       [](TSchool& s) {
         // The same with a column that held values.
         s.Column(kId).clear();
         for (size_t i = 0; i < kStudents; ++i)
           if (i != 6) s.Column(kId).push_back("11010820159" + std::to_string(1000 + i));
       },
       "stopped: 身份证号 (19 lines)"},
      {"a Return at the start of the last name", [](TSchool& s) { s.Return(kName, 19); }, "stopped: 姓名 line 20"},
      {"a Return at the start of name line 4", [](TSchool& s) { s.Return(kName, 3); }, "stopped: 姓名 line 4"},
      {"Returns in 职务 line 5 and 部门 line 20",
       [](TSchool& s) {
         // Two columns off stop together, listed in column order (部门 before 职务).
         s.Return(kPost, 4);
         s.Return(kClass, 19);
       },
       "stopped: 部门 line 20, 职务 line 5"},
      {"a stray Return in 姓名 where the last student has no name yet",
       [](TSchool& s) {
         // The last name is already blank, so the Return's extra line at the end cannot pass as
         // that blank name.
         s.table.back().Cells[kName] = " ";
         s.Export();
         s.Return(kName, 10);
       },
       "stopped: 姓名 line 11"},
      {"a Return inside a run of equal classes", [](TSchool& s) { s.Return(kClass, 13); }, "stopped: 部门 line 14"},
      {"a number deleted at line 2, a name corrected above it",
       [](TSchool& s) {
         s.Type(kName, 0, "张伟");
         s.RemoveCell(kNumber, 1);
       },
       "stopped: 编号 line 2"},
      {"Delete joining the last two names",
       [](TSchool& s) {
         // Joining two cells leaves 19 lines, one fewer than the records.
         s.Column(kName)[18] += s.Column(kName)[19];
         s.Column(kName).pop_back();
       },
       "stopped: 姓名 (19 lines)"},
      {"a class typed below the last line without a name",
       [](TSchool& s) { s.Column(kClass).push_back("初一(3)班"); }, "stopped: 部门 (21 lines)"},
      {"a name deleted near the top and one added at the end",
       [](TSchool& s) {
         s.RemoveCell(kName, 1);
         s.Column(kName).push_back("新同学");
       },
       "stopped: 姓名 line 2"},
      {"a student's line removed from every column",
       [](TSchool& s) {
         for (int c = 0; c < kMemoColumns; ++c) s.RemoveCell(c, 2);
       },
       "stopped: line 3 holds exported line 4"},
      // Cells that may have moved, been reordered or emptied: asked,
      // showing what would be written onto whom.
      {"a new student added below 姓名 and 编号 while his 性别 is put at line 5",
       [](TSchool& s) {
         s.Column(kName).push_back("新同学");
         s.Column(kNumber).push_back("2025001");
         s.Column(kSex).insert(s.Column(kSex).begin() + 4, "女");
       },
       "asked: 性别 line 5 moved, 11 records 3 columns: 第6行 杨静静：性别 男 → 女"},
      {"the same where the last student has no 性别 yet",
       [](TSchool& s) {
         s.table.back().Cells[kSex] = " ";
         s.Export();
         s.Column(kName).push_back("新同学");
         s.Column(kSex).insert(s.Column(kSex).begin() + 4, "女");
       },
       "asked: 性别 line 5 moved, 11 records 2 columns: 第6行 杨静静：性别 男 → 女"},
      {"编号 pasted back reversed, 20 students",
       [](TSchool& s) { std::reverse(s.Column(kNumber).begin(), s.Column(kNumber).end()); },
       "asked: 编号 line 1 reordered, 20 records 1 columns: 第1行 张伟伟：编号 2024100 → 2024119"},
      {"编号 pasted back reversed, 21 students",
       [](TSchool& s) {
         s.table.push_back(Student21());
         s.Export();
         std::reverse(s.Column(kNumber).begin(), s.Column(kNumber).end());
       },
       "asked: 编号 line 1 reordered, 20 records 1 columns: 第1行 张伟伟：编号 2024100 → 2024120"},
      {"two far cells of 编号 exchanged",
       [](TSchool& s) { std::swap(s.Column(kNumber)[1], s.Column(kNumber)[14]); },
       "asked: 编号 line 2 reordered, 2 records 1 columns: 第2行 王芳芳：编号 2024101 → 2024114"},
      {"two names traded", [](TSchool& s) {
         // Trading two distinct names is asked about as a reorder.
         s.Type(kName, 1, kNames[2]);
         s.Type(kName, 2, kNames[1]);
       },
       "asked: 姓名 line 2 reordered, 2 records 1 columns: 第2行 王芳芳：姓名 王芳芳 → 李娜娜"},
      {"two posts traded", [](TSchool& s) {
         // Trading two shared posts, by contrast, is expected to be written without a question.
         s.Type(kPost, 4, "学生");
         s.Type(kPost, 5, "班长");
       },
       "written"},
      {"a Return at name line 5 and name line 7 deleted",
       [](TSchool& s) {
         s.Return(kName, 4);
         s.RemoveCell(kName, 6);
       },
       "asked: 姓名 line 5 moved, 2 records 1 columns: 第5行 陈伟伟：姓名 陈伟伟 → 空"},
      {"编号 one off since an earlier import, repaired by pasting the right column",
       [](TSchool& s) {
         // The table already holds each next student's 编号 (the last blank); pasting the right
         // column is asked about as a move of all 20.
         for (size_t i = 0; i < kStudents; ++i)
           s.table[i].Cells[kNumber] = i + 1 < kStudents ? Student(i + 1).Cells[kNumber] : " ";
         s.Export();
         for (size_t i = 0; i < kStudents; ++i) s.Type(kNumber, i, Student(i).Cells[kNumber]);
       },
       "asked: 编号 line 1 moved, 20 records 1 columns: 第1行 张伟伟：编号 2024101 → 2024100"},
      {"a text moved onto the photo-only record it belongs to",
       [](TSchool& s) {
         s.table[6].Cells.fill(" ");
         s.Export();
         for (int c = 0; c < kMemoColumns; ++c) std::swap(s.Column(c)[6], s.Column(c)[7]);
       },
       "asked: 姓名 line 7 reordered, 编号 line 7 reordered, 身份证号 line 7 reordered, 2 records 6 columns: "
       "第7行：姓名 空 → 黄敏敏"},
      {"地址 emptied on purpose",
       [](TSchool& s) {
         // Addresses are set and exported first, so clearing the column empties values that
         // existed.
         for (size_t i = 0; i < kStudents; ++i) s.table[i].Cells[kAddress] = "5栋" + std::to_string(i + 1);
         s.Export();
         s.Column(kAddress).clear();
       },
       "asked: 地址 emptied, 20 records 1 columns: 第1行 张伟伟：地址 5栋1 → 空"},
      {"columns emptied but the names and classes",
       [](TSchool& s) {
         // 地址 is cleared too but held only blanks, so it is not listed; the typed 部门 makes the
         // fifth written column.
         for (int c = kSex; c < kMemoColumns; ++c)
           if (c != kClass) s.Column(c).clear();
         s.Type(kClass, 3, "初一(3)班");
       },
       "asked: 性别 emptied, 职务 emptied, 编号 emptied, 身份证号 emptied, 20 records 5 columns: "
       "第1行 张伟伟：性别 男 → 空"},
      // A run of cells pasted into a column of shared values where new
      // students were added: the column moved against the others.
      {"two new students' classes pasted at the top of 部门",
       [](TSchool& s) {
         s.Column(kName).insert(s.Column(kName).end(), {"新同学", "新二"});
         for (int i = 0; i < 2; ++i) s.Column(kClass).insert(s.Column(kClass).begin(), "初一(2)班");
       },
       "asked: 部门 line 1 moved, 6 records 2 columns: 第1行 张伟伟：部门 初一(1)班 → 初一(2)班"},
      {"three new students' classes pasted at the top of 部门",
       [](TSchool& s) {
         s.Column(kName).insert(s.Column(kName).end(), {"新同学", "新二", "新三"});
         for (int i = 0; i < 3; ++i) s.Column(kClass).insert(s.Column(kClass).begin(), "初一(2)班");
       },
       "asked: 部门 line 1 moved, 9 records 2 columns: 第1行 张伟伟：部门 初一(1)班 → 初一(2)班"},
      {"two new students' classes pasted in the middle of 部门",
       [](TSchool& s) {
         s.Column(kName).insert(s.Column(kName).end(), {"新同学", "新二"});
         for (int i = 0; i < 2; ++i) s.Column(kClass).insert(s.Column(kClass).begin() + 5, "初一(2)班");
       },
       "asked: 部门 line 6 moved, 6 records 2 columns: 第6行 杨静静：部门 初一(1)班 → 初一(2)班"},
      {"two new students' 性别 pasted in the middle",
       [](TSchool& s) {
         s.Column(kName).insert(s.Column(kName).end(), {"新同学", "新二"});
         s.Column(kSex).insert(s.Column(kSex).begin() + 7, {"女", "女"});
       },
       "asked: 性别 line 8 moved, 11 records 2 columns: 第9行 周杰杰：性别 男 → 女"},
      {"three new students' classes pasted in the middle of 部门",
       [](TSchool& s) {
         s.Column(kName).insert(s.Column(kName).end(), {"新同学", "新二", "新三"});
         s.Column(kClass).insert(s.Column(kClass).begin() + 12, {"初一(1)班", "初一(1)班", "初一(1)班"});
       },
       "asked: 部门 line 13 moved, 6 records 2 columns: 第13行 胡军军：部门 初一(2)班 → 初一(1)班"},
      {"two new students' 性别 pasted at the top",
       [](TSchool& s) {
         // At the top the shift reaches more lines whose 性别 differ: 15 records.
         s.Column(kName).insert(s.Column(kName).end(), {"新同学", "新二"});
         s.Column(kSex).insert(s.Column(kSex).begin(), {"女", "女"});
       },
       "asked: 性别 line 1 moved, 15 records 2 columns: 第1行 张伟伟：性别 男 → 女"},
      // Corrections in place are written.
      {"the badge correction of two neighbouring lines, a table without names or numbers",
       [](TSchool& s) {
         // Six records with only companies and posts, so equal lines repeat and no text is unique.
         s.table.resize(6);
         for (int c : {kName, kSex, kClass, kNumber, kId}) s.Blank(c);
         for (size_t i = 0; i < 6; ++i) {
           s.table[i].Cells[kClass] = i < 2 ? "甲公司" : i < 4 ? "乙公司" : "丙公司";
           s.table[i].Cells[kPost] = i % 2 ? "随员" : "代表";
         }
         s.Export();
         s.Type(kClass, {{0, "丙公司"}, {1, "丙公司"}});
       },
       "written"},
      {"two 性别 corrected, 男→女 and 女→男", [](TSchool& s) { s.Type(kSex, {{3, "女"}, {7, "男"}}); }, "written"},
      {"three 性别 corrected near the end", [](TSchool& s) { s.Type(kSex, {{16, "女"}, {17, "女"}, {19, "男"}}); },
       "written"},
      {"two students exchanging classes", [](TSchool& s) { s.Type(kClass, {{9, "初一(2)班"}, {10, "初一(1)班"}}); },
       "written"},
      {"three students' classes exchanged round",
       [](TSchool& s) { s.Type(kClass, {{2, "初一(2)班"}, {12, "初一(1)班"}, {13, "初一(1)班"}}); }, "written"},
      {"性别 of students 1-3 corrected (女, 男, 女)",
       [](TSchool& s) {
         s.Type(kSex, 0, "女");
         s.Type(kSex, 1, "男");
         s.Type(kSex, 2, "女");
       },
       "written"},
      {"性别 of five students corrected here and there",
       [](TSchool& s) {
         // Flips the 性别 of five scattered lines, each to the other value.
         for (size_t i : {2, 5, 6, 11, 17}) s.Type(kSex, i, s.Column(kSex)[i] == "男" ? "女" : "男");
       },
       "written"},
      {"three 编号 corrected", [](TSchool& s) {
         for (size_t i : {2, 8, 14}) s.Type(kNumber, i, "20249" + std::to_string(i + 10));
       },
       "written"},
      {"the new school year's classes in a table sorted by class",
       [](TSchool& s) {
         // Every line gets a class by position, changing many cells at once, and all are written.
         for (size_t i = 0; i < kStudents; ++i) s.Type(kClass, i, i < 5 ? "初一(2)班" : i < 15 ? "初二(1)班" : "初二(2)班");
       },
       "written"},
      {"one of two 张伟 corrected, so that two lines are equal",
       [](TSchool& s) {
         s.Blank(kNumber);
         s.Blank(kId);
         s.table[0].Cells[kName] = s.table[1].Cells[kName] = "张伟";
         s.Export();
         s.Type(kSex, 1, "男");
       },
       "written"},
      {"a badge's post in a table without names",
       [](TSchool& s) {
         for (int c : {kName, kNumber, kId}) s.Blank(c);
         s.Export();
         s.Type(kPost, 1, "班长");
       },
       "written"},
      {"a column written short by the last import, the rest blank since",
       [](TSchool& s) {
         // Blank in the table and the exported lines alike, so a column cut to one cell loses
         // nothing.
         for (size_t i = 1; i < kStudents; ++i) s.table[i].Cells[kSex] = s.exported.Lines[i].Cells[kSex] = " ";
         s.Column(kSex).resize(1);
         s.Type(kClass, 3, "初一(3)班");
       },
       "written"},
      // Lines below the export and blank lines.
      {"a Return after the last name", [](TSchool& s) { s.Column(kName).push_back(""); }, "written"},
      {"a new student typed below with a class",
       [](TSchool& s) {
         // A name and class below the last line make one new record.
         s.Column(kName).push_back("新同学");
         s.Column(kClass).push_back("初一(2)班");
       },
       "written line 21 new"},
      // Lines without record keys (typed, a file of an older build or the
      // older key form) go by place while the table lines up with them.
      {"typed lines, no export", [](TSchool& s) {
         // No exported lines, and only three lines per column, each written by place.
         s.exported = {};
         for (auto& column : s.columns) column.resize(3);
       },
       "written"},
      {"a file without record keys opened after a plain writer deleted record 5",
       [](TSchool& s) {
         // Without keys the lines go by place, and from record 6 on they no longer line up.
         s.exported = {};
         s.Delete(5);
       },
       "stopped: 姓名 杨静静 on line 6, in record 5"},
      {"a file without record keys after a new year's refill, numbers restarted",
       [](TSchool& s) {
         // Without keys the refilled records look like the same students by number, so all 20
         // lines are asked about.
         s.NumbersFromOne();
         s.Export();
         s.exported = {};
         s.RefillKeepingNumbers();
         s.Type(kAddress, 2, "5栋3");
       },
       "asked: 20 lines not theirs: 第1行（张伟伟）：写入第1条记录（新生1），姓名 新生1 → 张伟伟"},
      {"a file without record keys after a refill with new numbers",
       [](TSchool& s) {
         s.exported = {};
         s.Refill();
       },
       "asked: 20 lines not theirs: 第1行（张伟伟）：写入第1条记录（新生1），姓名 新生1 → 张伟伟、编号 2025100 → "
       "2024100、身份证号 110108201101000 → 110108201001000"},
      {"a file without record keys after the last student was deleted and a new one appended",
       [](TSchool& s) {
         s.exported = {};
         s.Delete(20);
         s.table.push_back(Student21());
       },
       "asked: 1 lines not theirs: 第20行（罗伟伟）：写入第20条记录（钱多多），姓名 钱多多 → 罗伟伟、编号 2024120 → "
       "2024119、身份证号 110108201001020 → 110108201001019"},
      {"a file without record keys after the last student was deleted",
       [](TSchool& s) {
         // With no record at place 20, the line is offered as a new record.
         s.exported = {};
         s.Delete(20);
       },
       "asked: 1 lines not theirs: 第20行（罗伟伟）：新加为一条记录"},
      {"other names typed in the window over the records, as they stand",
       [](TSchool& s) {
         s.exported = {};
         s.from = TLinesFrom::Window;
         s.Refill();
         s.Column(kName).push_back("新同学");
       },
       "written line 21 new"},
      {"a file without record keys, a name corrected in place",
       [](TSchool& s) {
         // A keyless file that still lines up with the table writes its corrections.
         s.exported = {};
         s.Type(kName, 6, "赵磊");
         s.Type(kClass, 7, "初一(3)班");
       },
       "written"},
      {"records with only their photos, names typed after the export",
       [](TSchool& s) {
         // Records with only photos export as blanks, so the typed names go onto them by their
         // exported keys.
         for (TRecordTexts& r : s.table) r.Cells.fill(" ");
         for (TRecordTexts& r : s.exported.Lines) r.Cells.fill(" ");
         for (size_t i = 0; i < kStudents; ++i)
           for (int c = 0; c < kMemoColumns; ++c) s.Column(c)[i] = c == kName ? kNames[i] : " ";
       },
       "written"},
  };
  // Each case gets a fresh school, so no change carries into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSchool school;
    c.change(school);
    // The table's path here differs from the exported one.
    const TImportPlan plan =
        PlanUpdate(school.columns, school.exported, school.lastRead, "/mnt/share/data.DBF", school.table, school.from);
    EXPECT_EQ(Outcome(plan, school), c.outcome);
  }
}

// A line not written is named with what another program changed in its record.
TEST(ImportPlan, AChangedRecordIsNamedWithWhatChanged) {
  // Both sides start blank and share a name, so only the fields set apart below count as changed.
  TLineCells was, now;
  was.fill(" ");
  now.fill(" ");
  was[kName] = now[kName] = "张伟";
  was[kSex] = "女";
  now[kSex] = "男";
  // One change yields one clause with the field, old text and new text.
  EXPECT_EQ(ChangedSince(was, now, Title), "另一处把性别从女改成了男");
  // Name, 编号, 身份证号 and 地址 change as well, five fields in all; 编号 was blank and shows as 空.
  now[kName] = "新生3";
  now[kNumber] = "3";
  now[kId] = "110";
  now[kAddress] = "5栋";
  // Only the first three changes are spelt out, the rest counted as 等 5 处.
  EXPECT_EQ(ChangedSince(was, now, Title), "另一处把姓名从张伟改成了新生3、把性别从女改成了男、把编号从空改成了3等 5 处");
}

}  // namespace
