// The update's plan, decided before anything is written, over one school
// of 20 students as a clerk meets it: the columns after 从库导出 (in the
// window or a column file opened at another desk, whose path to the
// shared folder differs), what the clerk did to them, what another program
// did to the table, and the outcome the clerk expects: every line written
// to its own record, some lines named as not written, a question, or a
// stop that names why.
#include "records/importlines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kName = 0, kSex = 1, kClass = 2, kPost = 3, kNumber = 4, kAddress = 5, kId = 6;
constexpr size_t kStudents = 20;

const char* const kNames[kStudents] = {"张伟伟", "王芳芳", "李娜娜", "刘洋洋", "陈伟伟", "杨静静", "赵磊磊",
                                       "黄敏敏", "周杰杰", "吴婷婷", "徐强强", "孙丽丽", "胡军军", "朱燕燕",
                                       "高峰峰", "林霞霞", "何勇勇", "郭秀秀", "马林林", "罗伟伟"};

// Student i (0-based): a name and a number of their own, the sex, class
// and post many share, an empty address.
TRecordTexts Student(size_t i) {
  TRecordTexts s{int64_t(i + 1), {}};
  s.Cells.fill(" ");
  s.Cells[kName] = kNames[i];
  s.Cells[kSex] = i % 3 == 1 ? "女" : "男";
  s.Cells[kClass] = i < 10 ? "初一(1)班" : "初一(2)班";
  s.Cells[kPost] = i == 4 ? "班长" : "学生";
  s.Cells[kNumber] = "2024" + std::to_string(100 + i);
  s.Cells[kId] = "11010820100" + std::to_string(1000 + i);
  return s;
}

// One case: the table at the export, the clerk's columns and the table at
// the update, each changed from the school as the case says.
struct TSchool {
  std::vector<TRecordTexts> table;  // the records now, in order
  TExportedLines exported;
  TMemoColumns columns;
  TTableRead lastRead;

  TSchool() {
    for (size_t i = 0; i < kStudents; ++i) table.push_back(Student(i));
    // Saved by desk A, opened at desk B, which reaches the folder by another path.
    exported = {"/home/a/共享/data.DBF", int64_t(kStudents), table};
    for (const TRecordTexts& s : table)
      for (int c = 0; c < kMemoColumns; ++c) columns[size_t(c)].push_back(s.Cells[size_t(c)]);
  }
  std::vector<std::string>& Column(int c) { return columns[size_t(c)]; }
  void Type(int c, size_t line, const std::string& text) { Column(c)[line] = text; }
  // A Return at the start of `line`: an empty cell before it.
  void Return(int c, size_t line) { Column(c).insert(Column(c).begin() + ptrdiff_t(line), ""); }
  void RemoveCell(int c, size_t line) { Column(c).erase(Column(c).begin() + ptrdiff_t(line)); }
  // A plain writer packs the table: record `number` gone, those after it
  // one number lower.
  void Pack(int64_t number) {
    table.erase(table.begin() + ptrdiff_t(number - 1));
    for (TRecordTexts& r : table)
      if (r.RecNo > number) --r.RecNo;
  }
  void Delete(int64_t number) {
    std::erase_if(table, [number](const TRecordTexts& r) { return r.RecNo == number; });
  }
  // Another program empties the table and fills it with other students,
  // keeping the texts many share.
  void Refill() {
    for (size_t i = 0; i < table.size(); ++i) {
      table[i].Cells[kName] = "新生" + std::to_string(i + 1);
      table[i].Cells[kNumber] = "2025" + std::to_string(100 + i);
      table[i].Cells[kId] = "11010820110" + std::to_string(1000 + i);
    }
  }
};

std::string Title(int c) {
  const char* titles[] = {"姓名", "性别", "部门", "职务", "编号", "地址", "身份证号"};
  return c < 7 ? titles[c] : "栏" + std::to_string(c);
}

// The outcome as the clerk meets it, in one line:
//   "stopped: packed" / "stopped: line 3 holds exported line 4" /
//   "stopped: 姓名 line 4, 地址 (19 lines)" / "asked: 姓名 line 2" /
//   "written" followed by each line that does not go into its own record:
//   " line 5 gone", " line 3 not its record", " line 21 new", and
//   " 1 both changed".
std::string Outcome(const TImportPlan& plan, const TSchool& school) {
  const auto columnsOff = [&plan] {
    std::string text;
    for (const TColumnOff& off : plan.OffColumns) {
      text += (text.empty() ? "" : ", ") + Title(off.Column);
      text += off.Line ? " line " + std::to_string(*off.Line + 1) : " (" + std::to_string(off.Lines) + " lines)";
    }
    return text;
  };
  if (plan.Renumbered) return "stopped: packed";
  if (plan.Shifted.first >= 0)
    return "stopped: line " + std::to_string(plan.Shifted.first + 1) + " holds exported line " +
           std::to_string(plan.Shifted.second + 1);
  if (plan.Stopped()) return "stopped: " + columnsOff();
  if (plan.Asks()) return "asked: " + columnsOff();
  std::string text = "written";
  for (size_t i = 0; i < plan.Targets.size(); ++i) {
    const TLineTarget& t = plan.Targets[i];
    const std::string line = " line " + std::to_string(i + 1);
    switch (t.Goes) {
      case TLineGoes::Gone: text += line + " gone"; break;
      case TLineGoes::Replaced: text += line + " not its record"; break;
      case TLineGoes::Append: text += line + " new"; break;
      case TLineGoes::Update: {
        const int64_t own = t.Exported ? school.exported.Lines[i].RecNo : school.table[i].RecNo;
        if (t.RecNo != own) text += line + " onto record " + std::to_string(t.RecNo);
        break;
      }
    }
  }
  if (!plan.Conflicts.empty()) text += " " + std::to_string(plan.Conflicts.size()) + " both changed";
  return text;
}

TEST(ImportPlan, EachCaseHasTheOutcomeAClerkExpects) {
  struct Case {
    const char* what;
    std::function<void(TSchool&)> change;
    const char* outcome;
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
      {"the table packed since the export", [](TSchool& s) {
         s.Pack(5);
         s.Type(kClass, 7, "初一(3)班");
       },
       "stopped: packed"},
      {"packed and one student appended, to the same count",
       [](TSchool& s) {
         s.Pack(5);
         TRecordTexts added = Student(19);
         added.RecNo = 20;
         added.Cells[kName] = "新同学";
         added.Cells[kNumber] = "2025001";
         added.Cells[kId] = "110108201200001";
         s.table.push_back(added);
         s.Type(kClass, 19, "初一(3)班");
       },
       "stopped: packed"},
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
       "written line 1 not its record"},
      {"refilled keeping even the one 班长, three posts corrected",
       [](TSchool& s) {
         s.Refill();
         for (size_t i : {3, 4, 5}) s.Type(kPost, i, "团员");
       },
       "written line 4 not its record line 5 not its record line 6 not its record"},
      {"another desk corrected a name since the export, the record told by its number and 身份证号",
       [](TSchool& s) {
         s.table[6].Cells[kName] = "赵磊";
         s.Type(kClass, 6, "初一(3)班");
       },
       "written"},
      {"a line's record number edited to another student's",
       [](TSchool& s) {
         s.exported.Lines[3].RecNo = 9;
         s.Type(kClass, 3, "初一(3)班");
       },
       "written line 4 not its record"},
      {"the name corrected by the clerk, the record told by its number",
       [](TSchool& s) { s.Type(kName, 6, "赵磊"); }, "written"},
      // One column off its records.
      {"19 numbers pasted into the empty 地址 column of 20",
       [](TSchool& s) {
         s.Column(kAddress).clear();
         for (size_t i = 0; i < kStudents; ++i)
           if (i != 6) s.Column(kAddress).push_back("5栋" + std::to_string(i + 1));
       },
       "stopped: 地址 (19 lines)"},
      {"19 numbers pasted over 身份证号, which held values",
       [](TSchool& s) {
         s.Column(kId).clear();
         for (size_t i = 0; i < kStudents; ++i)
           if (i != 6) s.Column(kId).push_back("11010820159" + std::to_string(1000 + i));
       },
       "stopped: 身份证号 (19 lines)"},
      {"a Return at the start of the last name", [](TSchool& s) { s.Return(kName, 19); }, "stopped: 姓名 line 20"},
      {"a Return at the start of name line 4", [](TSchool& s) { s.Return(kName, 3); }, "stopped: 姓名 line 4"},
      {"Returns in 职务 line 5 and 部门 line 20",
       [](TSchool& s) {
         s.Return(kPost, 4);
         s.Return(kClass, 19);
       },
       "stopped: 部门 line 20, 职务 line 5"},
      {"a Return inside a run of equal classes", [](TSchool& s) { s.Return(kClass, 13); }, "stopped: 部门 line 14"},
      {"a number deleted at line 2, a name corrected above it",
       [](TSchool& s) {
         s.Type(kName, 0, "张伟");
         s.RemoveCell(kNumber, 1);
       },
       "stopped: 编号 line 2"},
      {"Delete joining the last two names",
       [](TSchool& s) {
         s.Column(kName)[18] += s.Column(kName)[19];
         s.Column(kName).pop_back();
       },
       "stopped: 姓名 (19 lines)"},
      {"columns emptied but the names and classes: their fields are left alone",
       [](TSchool& s) {
         for (int c = kSex; c < kMemoColumns; ++c)
           if (c != kClass) s.Column(c).clear();
         s.Type(kClass, 3, "初一(3)班");
       },
       "written"},
      {"a column written short by the last import, the rest blank since",
       [](TSchool& s) {
         for (size_t i = 1; i < kStudents; ++i) s.table[i].Cells[kSex] = s.exported.Lines[i].Cells[kSex] = " ";
         s.Column(kSex).resize(1);
         s.Type(kClass, 3, "初一(3)班");
       },
       "written"},
      {"a class typed below the last line without a name",
       [](TSchool& s) { s.Column(kClass).push_back("初一(3)班"); }, "stopped: 部门 (21 lines)"},
      {"a student's line removed from every column",
       [](TSchool& s) {
         for (int c = 0; c < kMemoColumns; ++c) s.RemoveCell(c, 2);
       },
       "stopped: line 3 holds exported line 4"},
      // Asked: a trade explains the column.
      {"two names traded", [](TSchool& s) {
         s.Type(kName, 1, kNames[2]);
         s.Type(kName, 2, kNames[1]);
       },
       "asked: 姓名 line 2"},
      // Corrections in place in columns of few values are written.
      {"性别 of students 1-3 corrected (女, 男, 女)",
       [](TSchool& s) {
         s.Type(kSex, 0, "女");
         s.Type(kSex, 1, "男");
         s.Type(kSex, 2, "女");
       },
       "written"},
      {"性别 of five students corrected here and there",
       [](TSchool& s) {
         for (size_t i : {2, 5, 6, 11, 17}) s.Type(kSex, i, s.Column(kSex)[i] == "男" ? "女" : "男");
       },
       "written"},
      {"the new school year's classes in a table sorted by class",
       [](TSchool& s) {
         for (size_t i = 0; i < kStudents; ++i) s.Type(kClass, i, i < 5 ? "初一(2)班" : i < 15 ? "初二(1)班" : "初二(2)班");
       },
       "written"},
      {"two posts traded", [](TSchool& s) {
         s.Type(kPost, 4, "学生");
         s.Type(kPost, 5, "班长");
       },
       "asked: 职务 line 5"},
      // Lines below the export and blank lines.
      {"a Return after the last name", [](TSchool& s) { s.Column(kName).push_back(""); }, "written"},
      {"a new student typed below with a class",
       [](TSchool& s) {
         s.Column(kName).push_back("新同学");
         s.Column(kClass).push_back("初一(2)班");
       },
       "written line 21 new"},
      // Lines without what they came from go by place.
      {"typed lines, no export", [](TSchool& s) {
         s.exported = {};
         for (auto& column : s.columns) column.resize(3);
       },
       "written"},
      {"records with only their photos, names typed after the export",
       [](TSchool& s) {
         for (TRecordTexts& r : s.table) r.Cells.fill(" ");
         for (TRecordTexts& r : s.exported.Lines) r.Cells.fill(" ");
         for (size_t i = 0; i < kStudents; ++i)
           for (int c = 0; c < kMemoColumns; ++c) s.Column(c)[i] = c == kName ? kNames[i] : " ";
       },
       "written"},
      {"a class both desks changed",
       [](TSchool& s) {
         s.table[8].Cells[kClass] = "初一(4)班";
         s.Type(kClass, 8, "初一(3)班");
       },
       "written 1 both changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSchool school;
    c.change(school);
    const TImportPlan plan =
        PlanUpdate(school.columns, school.exported, school.lastRead, "/mnt/share/data.DBF", school.table);
    EXPECT_EQ(Outcome(plan, school), c.outcome);
  }
}

}  // namespace
