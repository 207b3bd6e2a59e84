// 文本批量入库 without 清空 over a table another program (a process of its
// own) changes meanwhile, through the text import window by real input:
// each line goes back into the record it came from while that record holds
// what it held at the export, records deleted or added since are left
// alone, cells only the other program changed keep its value, and a line
// whose record the other program changed is named, not written. Each record is
// read back by another project's dBASE reader, its texts and its photo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <functional>

#include "designer/cardprogram.h"
#include "platform/controls/qt_input.h"
#include "platform/db/twoprocesses.h"
#include "records/dbpicsu.h"
#include "records/listquestion.h"
#include "records/memolines.h"
#include "records/opendata.h"
#include "records/uinputcol.h"
#include "records/uselectfield.h"
#include "records/utextdata.h"
#include "dbfreadblobs.h"
#include "dbfreadcheck.h"
#include "platform/db/dbtest_support.h"
#include "platform/runtime/gbk.h"
#include "support/control_input.h"
#include "tablecopy.h"
#include "textwindows.h"

using cardtest::CardProgram;
using cwtest::Settle;

namespace {

using Lines = std::vector<std::string>;

constexpr int kName = 0, kClass = 2;  // columns AAAA and CCCC

// A record as the reader finds it: its name, its class and whose photo it holds.
struct Student {
  std::string name, klass, photoOf;
  bool operator==(const Student&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Student& s) {
  return out << s.name << "/" << s.klass << "/" << (s.photoOf.empty() ? "-" : s.photoOf);
}

const std::vector<Student> kStudents{{"赵一", "一班", "赵一"}, {"钱二", "二班", "钱二"}, {"孙三", "三班", "孙三"},
                                     {"李四", "四班", "李四"}, {"周五", "五班", "周五"}, {"吴六", "六班", "吴六"}};

std::string Photo(const std::string& name) { return "photo of " + name; }

// What the other program does to the shared table, in a process of its own.
using OtherDesk = std::function<void(TTable&)>;

void DeletePlace(TTable& t, int place) {
  t.SetRecNo(place);
  t.Delete();
}
void AppendStudent(TTable& t, const std::string& name) {
  t.Append();
  t.FieldByName("AAAA")->SetAsString(name);
  t.Post();
}
void SetCell(TTable& t, int place, int column, const std::string& text) {
  t.SetRecNo(place);
  t.Edit();
  t.FieldByName(std::string(4, char('A' + column)))->SetAsString(text);
  t.Post();
}

class TextUpdate : public ::testing::Test {
 public:  // the cases' steps call these
  void SetUp() override {
    program_.MakeMainForm();
    form_ = cardtest::MakeTextImportWindows(program_);
  }

  // A fresh table of the six students, each with the photo of their name;
  // the window shown on it.
  void MakeTable(const std::string& name) {
    form_->Hide();
    folder_ = tablecopy::UseStockCopy(program_, name);
    TTable* table = FormPicEdit->Table1;
    for (size_t i = 0; i < kStudents.size(); ++i) {
      if (int(i) < table->RecordCount()) {
        table->SetRecNo(int(i) + 1);
        table->Edit();
      } else {
        table->Append();
      }
      for (int c = 0; c < kMemoColumns; ++c) table->Fields(c)->SetAsString("");
      table->FieldByName("AAAA")->SetAsString(kStudents[i].name);
      table->FieldByName("CCCC")->SetAsString(kStudents[i].klass);
      table->FieldByName("PIC")->SetAsString(Photo(kStudents[i].photoOf));
      table->Post();
    }
    table->First();
    form_->Show();
    Settle();
    program_.dialogs.Records.clear();
  }

  void Other(const OtherDesk& change) {
    const std::string folder = folder_;
    ASSERT_EQ(dbtest::InAnotherProgram([&] {
                TTable other;
                dbtest::OpenIn(other, folder);
                change(other);
                return 0;
              }),
              0);
  }

  void Tool(TToolButton* button) {
    WindowClick(button, {button->GetWidth() / 2, button->GetHeight() / 2});
    Settle();
  }
  void Export() { Tool(form_->ToolButton2); }
  void ClearColumns() { Tool(form_->ToolButton1); }
  // The clerk replaces line `line` (0-based) of column `c` by typing.
  void TypeLine(int c, int line, const std::string& text) {
    QWidget* memo = form_->Columns[size_t(c)]->Widget();
    QTest::mouseClick(memo, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < line; ++i) QTest::keyClick(memo, Qt::Key_Down);
    QTest::keyClick(memo, Qt::Key_Home);
    QTest::keyClick(memo, Qt::Key_End, Qt::ShiftModifier);
    for (QChar ch : QString::fromStdString(text)) QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, QString(ch), {});
  }
  // The clerk removes line `line` (0-based) from every column.
  void RemoveLine(int line) {
    for (TMemo* column : form_->Columns) {
      QWidget* memo = column->Widget();
      QTest::mouseClick(memo, Qt::LeftButton, {}, QPoint(5, 5));
      QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
      for (int i = 0; i < line; ++i) QTest::keyClick(memo, Qt::Key_Down);
      QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
      QTest::keyClick(memo, Qt::Key_Delete);
    }
  }
  // Keys pressed at the start of line `line` (0-based) of column `c`.
  void AtLineStart(int c, int line, const std::function<void(QWidget*)>& keys) {
    QWidget* memo = form_->Columns[size_t(c)]->Widget();
    QTest::mouseClick(memo, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < line; ++i) QTest::keyClick(memo, Qt::Key_Down);
    QTest::keyClick(memo, Qt::Key_Home);
    keys(memo);
  }
  void Paste(int c, const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    QWidget* memo = form_->Columns[size_t(c)]->Widget();
    QApplication::clipboard()->setText(QString::fromStdString(text));
    QTest::mouseClick(memo, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
  }
  // 文本批量入库: OK, then 否 (update) or 是 (清空 first); `then` queues
  // the answers to the questions after those two.
  void Import(int emptyFirst = IDNO, const std::function<void()>& then = {}) {
    program_.dialogs.Answer(IDOK);
    program_.dialogs.Answer(emptyFirst);
    if (then) then();
    Tool(form_->ToolButton5);
  }
  // The next list question: its items kept, answered 是 or 否.
  void AnswerList(bool yes, std::vector<std::string>* items = nullptr, std::string* caption = nullptr) {
    program_.dialogs.AnswerModal(yes ? mrYes : mrNo, [items, caption](TCustomForm* form) {
      auto* question = dynamic_cast<TFormListQuestion*>(form);
      ASSERT_NE(question, nullptr);
      if (caption) *caption = question->GetCaption();
      if (!items) return;
      TStrings* listed = question->Items->GetItems();
      for (int i = 0; i < listed->Count(); ++i) items->push_back(listed->Get(i));
    });
  }

  // Every live record as another project's reader lists it.
  std::vector<Student> Stored() const {
    const dbfreadcheck::TTexts read = dbfreadcheck::ReadTexts(folder_ + "data.DBF", folder_);
    EXPECT_EQ(read.error, "");
    const std::vector<std::string> photos = dbfreadblobs::Sums(folder_ + "data.DBF", "PIC");
    EXPECT_EQ(photos.size(), read.records.size());
    std::vector<Student> students;
    for (size_t r = 0; r < read.records.size() && r < photos.size(); ++r) {
      Student s{read.records[r][kName], read.records[r][kClass], ""};
      for (const Student& k : kStudents)
        if (photos[r] == dbfreadblobs::Sum(Photo(k.photoOf))) s.photoOf = k.photoOf;
      if (s.photoOf.empty() && photos[r] != "-") s.photoOf = "?";
      students.push_back(s);
    }
    return students;
  }
  std::string Title(int c) const { return MainForm->CheckListBox1->GetItems()->Get(c); }
  std::string Done(int updated, int appended, int unchanged, int gone, int kept) const {
    return "入库完毕：更新了 " + std::to_string(updated) + " 条记录，新加了 " + std::to_string(appended) + " 条，" +
           std::to_string(unchanged) + " 条没有改动；" + std::to_string(gone) + " 行没有写入，它们的记录已被删除；" +
           std::to_string(kept) + " 处保留了另一个程序改过的值。";
  }

  CardProgram program_;
  TOpenDataForm* form_ = nullptr;
  std::string folder_;
};


std::vector<Student> Without(std::vector<Student> students, size_t place) {
  students.erase(students.begin() + ptrdiff_t(place - 1));
  return students;
}
std::vector<Student> With(std::vector<Student> students, size_t place, const Student& s) {
  students[place - 1] = s;
  return students;
}

// Which record each line lands on, checked record by record.
TEST_F(TextUpdate, EachLineGoesBackIntoItsRecord) {
  struct Case {
    const char* what;
    std::function<void(TextUpdate&)> run;
    std::vector<Student> expected;
    std::function<std::string(const TextUpdate&)> done;
  } cases[] = {
      {"another desk deleted a record since the export",
       [](TextUpdate& t) {
         t.Export();
         t.Other([](TTable& o) { DeletePlace(o, 3); });
         t.TypeLine(kClass, 4, "初二(2)班");
         t.Import();
       },
       With(Without(kStudents, 3), 4, {"周五", "初二(2)班", "周五"}),
       [](const TextUpdate& t) { return t.Done(1, 0, 4, 1, 0) + "\n没有写入的行：第3行（孙三）。"; }},
      {"another desk added a record since the export",
       [](TextUpdate& t) {
         t.Export();
         t.Other([](TTable& o) { AppendStudent(o, "郑七"); });
         t.TypeLine(kName, 1, "钱贰");
         t.Import();
       },
       [] {
         auto s = With(kStudents, 2, {"钱贰", "二班", "钱二"});
         s.push_back({"郑七", "", ""});
         return s;
       }(),
       [](const TextUpdate& t) { return t.Done(1, 0, 5, 0, 0); }},
      {"another desk deleted one and added one",
       [](TextUpdate& t) {
         t.Export();
         t.Other([](TTable& o) {
           DeletePlace(o, 1);
           AppendStudent(o, "郑七");
         });
         t.TypeLine(kClass, 5, "初六班");
         t.Import();
       },
       [] {
         auto s = With(Without(kStudents, 1), 5, {"吴六", "初六班", "吴六"});
         s.push_back({"郑七", "", ""});
         return s;
       }(),
       [](const TextUpdate& t) { return t.Done(1, 0, 4, 1, 0) + "\n没有写入的行：第1行（赵一）。"; }},
      {"exported again after the deletion",
       [](TextUpdate& t) {
         t.Export();
         t.Other([](TTable& o) { DeletePlace(o, 3); });
         t.Export();
         t.TypeLine(kClass, 2, "初四班");
         t.Import();
       },
       With(Without(kStudents, 3), 3, {"李四", "初四班", "李四"}),
       [](const TextUpdate& t) { return t.Done(1, 0, 4, 0, 0); }},
      {"lines below the exported ones are appended",
       [](TextUpdate& t) {
         t.Export();
         t.Other([](TTable& o) { DeletePlace(o, 2); });
         t.TypeLine(kName, 6, "郑七");
         t.Import();
       },
       [] {
         auto s = Without(kStudents, 2);
         s.push_back({"郑七", "", ""});
         return s;
       }(),
       // The other columns' lines end at the export's: the new line has a name only.
       [](const TextUpdate& t) { return t.Done(0, 1, 5, 1, 0) + "\n没有写入的行：第2行（钱二）。"; }},
      {"a line below the exported ones after another desk appended a record",
       [](TextUpdate& t) {
         t.Export();
         t.Other([](TTable& o) { AppendStudent(o, "郑七"); });
         t.TypeLine(kName, 6, "王八");
         t.Import();
       },
       [] {
         auto s = kStudents;
         s.push_back({"郑七", "", ""});
         s.push_back({"王八", "", ""});
         return s;
       }(),
       [](const TextUpdate& t) { return t.Done(0, 1, 6, 0, 0); }},
      {"another program wrote other students into the records since the export",
       [](TextUpdate& t) {
         t.Export();
         t.Other([](TTable& o) {
           for (int place = 1; place <= 6; ++place) SetCell(o, place, kName, "新生" + std::to_string(place));
         });
         t.TypeLine(kClass, 0, "初一班");
         t.Import();
       },
       [] {
         auto s = kStudents;
         for (size_t i = 0; i < s.size(); ++i) s[i].name = "新生" + std::to_string(i + 1);
         return s;
       }(),
       [](const TextUpdate& t) {
         return t.Done(0, 0, 5, 0, 0) +
                "\n另有 1 行没有写入：数据表在从库导出之后被清空后重新填写，这些行的记录已不是从库导出时的样子。"
                "第1行（赵一）：另一处把" +
                t.Title(kName) + "从赵一改成了新生1。\n请先把这些栏另存为，再从库导出，照着把这些行改好后入库。";
       }},
      {"typed lines after a deletion since the window read the table, 是",
       [](TextUpdate& t) {
         t.ClearColumns();
         t.Paste(kName, {"甲", "乙", "丙"});
         t.Other([](TTable& o) { DeletePlace(o, 2); });
         std::vector<std::string> items;
         t.Import(IDNO, [&] { t.AnswerList(true, &items); });
         EXPECT_EQ(items, (Lines{"第2行（乙）：现在写入第2条记录（孙三），上次读取时是一条现已删除的记录",
                                 "第3行（丙）：现在写入第3条记录（李四），上次读取时是现在的第2条记录（孙三）"}));
       },
       {{"甲", "一班", "赵一"}, {"乙", "三班", "孙三"}, {"丙", "四班", "李四"}, kStudents[4], kStudents[5]},
       [](const TextUpdate& t) { return t.Done(3, 0, 0, 0, 0); }},
      {"typed lines after a deletion since the window read the table, 否",
       [](TextUpdate& t) {
         t.ClearColumns();
         t.Paste(kName, {"甲", "乙", "丙"});
         t.Other([](TTable& o) { DeletePlace(o, 2); });
         t.Import(IDNO, [&] { t.AnswerList(false); });
       },
       // Stopped there: the last dialog is that question, no message follows.
       Without(kStudents, 2), [](const TextUpdate&) { return std::string(); }},
      {"a student's line removed from the columns",
       [](TextUpdate& t) {
         t.Export();
         t.RemoveLine(2);
         t.Import();
       },
       kStudents,
       [](const TextUpdate&) {
         return std::string(
             "第3行现在是从库导出时第4行的内容：各栏中有整行被删除或插入，各行已对不上原来的记录。数据库没有改动。\n"
             "请重新从库导出后再修改；要删除记录，请在数据库中删除。");
       }},
      {"filled after 清空, then updated after a deletion",
       [](TextUpdate& t) {
         t.ClearColumns();
         t.Paste(kName, {"甲", "乙", "丙", "丁"});
         t.Paste(kClass, {"1", "2", "3", "4"});
         t.Import(IDYES);
         t.Other([](TTable& o) { DeletePlace(o, 2); });
         t.TypeLine(kClass, 3, "44");
         t.Import();
       },
       {{"甲", "1", ""}, {"丙", "3", ""}, {"丁", "44", ""}},
       [](const TextUpdate& t) { return t.Done(1, 0, 2, 1, 0) + "\n没有写入的行：第2行（乙）。"; }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeTable("lines" + std::to_string(n++));
    c.run(*this);
    EXPECT_EQ(program_.dialogs.Pending(), 0u);
    EXPECT_EQ(Stored(), c.expected);
    EXPECT_EQ(program_.Messages().back(), c.done(*this));
  }
}

// What the other desk changed since the export stays, and a line the
// clerk changed whose record the other desk changed too is not written:
// it is named with what the other desk changed, the other lines are
// written, nothing is asked.
TEST_F(TextUpdate, ALineWhoseRecordAnotherDeskChangedIsNamedNotWritten) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> otherClasses, clerkClasses;  // place (1-based), class
    std::vector<Student> expected;
    int updated;
    // Each line not written: its number, its name, the field the other
    // desk changed, from and to.
    struct Named {
      int line;
      std::string name;
      int column;
      std::string from, to;
    };
    std::vector<Named> named;
  } cases[] = {
      {"other cells only", {{4, "外班"}}, {{1, "我班"}},
       With(With(kStudents, 1, {"赵一", "我班", "赵一"}), 4, {"李四", "外班", "李四"}), 1, {}},
      {"one cell both changed", {{2, "外班"}}, {{2, "我班"}}, With(kStudents, 2, {"钱二", "外班", "钱二"}), 0,
       {{2, "钱二", kClass, "二班", "外班"}}},
      {"one cell both changed, another line written", {{2, "外班"}}, {{2, "我二"}, {3, "我三"}},
       With(With(kStudents, 2, {"钱二", "外班", "钱二"}), 3, {"孙三", "我三", "孙三"}), 1,
       {{2, "钱二", kClass, "二班", "外班"}}},
      {"the class of a student the other desk renamed", {}, {{6, "我六"}}, kStudents, 0,
       {{6, "吴六", kName, "吴六", "吴新名"}}},
      {"three cells both changed", {{1, "外一"}, {2, "外二"}, {3, "外三"}}, {{1, "我一"}, {2, "我二"}, {3, "我三"}},
       With(With(With(kStudents, 1, {"赵一", "外一", "赵一"}), 2, {"钱二", "外二", "钱二"}), 3, {"孙三", "外三", "孙三"}),
       0,
       {{1, "赵一", kClass, "一班", "外一"}, {2, "钱二", kClass, "二班", "外二"}, {3, "孙三", kClass, "三班", "外三"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeTable("cells" + std::to_string(n++));
    Export();
    // The other desk also renames a student.
    const auto others = c.otherClasses;
    Other([&others](TTable& o) {
      SetCell(o, 6, kName, "吴新名");
      for (const auto& [place, klass] : others) SetCell(o, place, kClass, klass);
    });
    for (const auto& [place, klass] : c.clerkClasses) TypeLine(kClass, place - 1, klass);
    const size_t before = program_.dialogs.Records.size();
    Import();
    EXPECT_EQ(program_.dialogs.Pending(), 0u);
    std::vector<Student> expected = c.expected;
    expected[5].name = "吴新名";
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(program_.dialogs.Records.size(), before + 3);  // the two at the start, the closing message
    std::string done = Done(c.updated, 0, 6 - c.updated - int(c.named.size()), 0, 0);
    if (!c.named.empty()) {
      std::string lines;
      for (const Case::Named& line : c.named)
        lines += std::string(lines.empty() ? "" : "；") + "第" + std::to_string(line.line) + "行（" + line.name +
                 "）：另一处把" + Title(line.column) + "从" + line.from + "改成了" + line.to;
      done += "\n另有 " + std::to_string(c.named.size()) + " 行没有写入，它们的记录在从库导出之后被改过：" + lines +
              "。\n其余各行已写入；请重新从库导出，再改这些行后入库。";
    }
    EXPECT_EQ(program_.Messages().back(), done);
  }
}

// The same column file updated twice (at both desks, or again at one):
// the second update finds the clerk's own values in their records, writes
// nothing and names none of them as another's change.
TEST_F(TextUpdate, TheSameFileUpdatedTwiceNamesNoValueOfItsOwnAsAnothersChange) {
  MakeTable("twice");
  Export();
  TypeLine(kClass, 1, "初二班");
  const std::string path = program_.Data("twice.mem");
  cardtest::ChooseFile(program_, path);
  cardtest::FileMenu(form_, "另存为");
  Import();
  EXPECT_EQ(program_.Messages().back(), Done(1, 0, 5, 0, 0));
  ClearColumns();
  cardtest::ChooseFile(program_, path);
  cardtest::FileMenu(form_, "打开");
  Import();
  EXPECT_EQ(program_.dialogs.Pending(), 0u);
  EXPECT_EQ(Stored(), With(kStudents, 2, {"钱二", "初二班", "钱二"}));
  EXPECT_EQ(program_.Messages().back(), Done(0, 0, 6, 0, 0));
}

// One desk: a record deleted in the main grid after the export takes no
// line, and no line lands on another record.
TEST_F(TextUpdate, ARecordDeletedInTheMainGridAfterTheExportTakesNoLine) {
  // The main window shown first: its show binds the table it starts with.
  MainForm->Show();
  Settle();
  MakeTable("grid");
  Export();
  // The main window's record grid: a click on the second record, Ctrl+Delete, OK.
  MainForm->Show();
  Settle();
  TDBGrid* grid = MainForm->DBGrid1;
  const TRect cell = grid->CellRect(1, 2);
  const TRect frame = grid->FrameInsets();
  QTest::mouseClick(grid->Widget(), Qt::LeftButton, {}, QPoint(cell.Left + frame.Left + 3, cell.Top + frame.Top + 3));
  Settle();
  program_.dialogs.Records.clear();
  program_.dialogs.Answer(IDOK);
  QTest::keyClick(grid->Widget(), Qt::Key_Delete, Qt::ControlModifier);
  Settle();
  ASSERT_EQ(program_.dialogs.Records.size(), 1u);
  ASSERT_EQ(program_.dialogs.Records[0].Text, "删除该记录吗？");
  ASSERT_EQ(FormPicEdit->Table1->RecordCount(), 5);
  form_->Show();
  Settle();
  TypeLine(kName, 2, "孙叁");
  Import();
  EXPECT_EQ(Stored(), With(Without(kStudents, 2), 2, {"孙叁", "三班", "孙三"}));
  EXPECT_EQ(program_.Messages().back(), Done(1, 0, 4, 1, 0) + "\n没有写入的行：第2行（钱二）。");
}

// A table packed since the export (another program removed its deleted
// records, so numbers name other records): the changed line is not
// written, it is named with what changed, and the message says the table
// was packed or refilled.
TEST_F(TextUpdate, ATablePackedSinceTheExportTakesNoLineWhoseRecordChanged) {
  MakeTable("packed");
  Export();
  // Packed by hand: the second record's bytes cut out of the file.
  const std::string path = folder_ + "data.DBF";
  FormPicEdit->Table1->Close();
  std::string bytes = dbtest::ReadFile(path);
  const uint16_t header = uint16_t(uint8_t(bytes[8]) | uint8_t(bytes[9]) << 8);
  const uint16_t length = uint16_t(uint8_t(bytes[10]) | uint8_t(bytes[11]) << 8);
  bytes.erase(header + length, length);
  bytes[4] = char(uint8_t(bytes[4]) - 1);
  dbtest::WriteFile(path, bytes);
  FormPicEdit->Table1->Open();
  const std::string before = dbtest::ReadFile(path);
  TypeLine(kClass, 3, "初四班");
  Import();
  EXPECT_EQ(dbtest::ReadFile(path), before);
  EXPECT_EQ(program_.Messages().back(),
            Done(0, 0, 4, 0, 0) + "\n数据表整理后换了位置的行（没有写入）：第6行（吴六）是现在的第5条记录。\n"
            "另有 1 行没有写入：数据表在从库导出之后被整理过，这些行的记录已不是从库导出时的样子。"
            "第4行（李四）：数据表整理后，它的记录是现在的第3条记录。\n"
            "请先把这些栏另存为，再从库导出，照着把这些行改好后入库。");
}

// After 从库导出 each column is compared with its exported texts as a diff
// does and by its length: a cell inserted or removed in one column stops
// the update before anything is written, naming the column and the line
// (or its length beside the export's); cells changed in place, whole
// columns pasted in place and a blank line below are written as they are.
TEST_F(TextUpdate, ACellInsertedOrRemovedInOneColumnStopsTheUpdate) {
  const auto shifted = [](const TextUpdate& t, int c, int line) {
    return "“" + t.Title(c) + "”栏第" + std::to_string(line) +
           "行有一格被插入或删除：从这一行起，这一栏的各格已对不上从库导出时的记录。数据库没有改动。\n"
           "请把这一栏改回与其他栏一行对一行，或重新从库导出后再修改。";
  };
  const auto short_ = [](const TextUpdate& t, int c, int lines) {
    return "“" + t.Title(c) + "”栏现有 " + std::to_string(lines) +
           " 行（从库导出时每栏 6 行）：这一栏有格被插入或删除，各格已对不上从库导出时的记录。数据库没有改动。\n"
           "请把这一栏改回与其他栏一行对一行，或重新从库导出后再修改。";
  };
  // The question shows what would be written onto whom.
  const auto traded = [](const TextUpdate& t, int c, int line) {
    const std::string title = t.Title(c);
    return "“" + title + "”栏第" + std::to_string(line) +
           "行起各格还是从库导出时的那些，只是次序变了：可能整栏倒过来或几格互换了。\n"
           "按各行现在的位置入库，会改动 2 条记录的 1 栏，例如：\n第2行 钱二：" + title + " 二班 → 三班\n第3行 孙三：" +
           title + " 三班 → 二班\n要这样写入吗？选“否”则停止，数据库没有改动。";
  };
  struct Case {
    const char* what;
    std::function<void(TextUpdate&)> edit;
    std::vector<Student> expected;  // empty: the file keeps its bytes
    std::function<std::string(const TextUpdate&)> told;  // the last message or question
    int answer = 0;  // to the question whether to write a column one cell off
  } cases[] = {
      {"a stray Return at the start of line 4 of the names",
       [](TextUpdate& t) { t.AtLineStart(kName, 3, [](QWidget* m) { QTest::keyClick(m, Qt::Key_Return); }); },
       {}, [&](const TextUpdate& t) { return shifted(t, kName, 4); }},
      {"a class deleted at line 2, a name corrected above it",
       [](TextUpdate& t) {
         t.TypeLine(kName, 0, "赵壹");
         t.AtLineStart(kClass, 1, [](QWidget* m) {
           QTest::keyClick(m, Qt::Key_Down, Qt::ShiftModifier);
           QTest::keyClick(m, Qt::Key_Delete);
         });
       },
       {}, [&](const TextUpdate& t) { return shifted(t, kClass, 2); }},
      {"a class typed in above line 5",
       [](TextUpdate& t) {
         t.AtLineStart(kClass, 4, [](QWidget* m) {
           for (QChar ch : QString("初一班")) QTest::sendKeyEvent(QTest::Click, m, Qt::Key_unknown, QString(ch), {});
           QTest::keyClick(m, Qt::Key_Return);
         });
       },
       {}, [&](const TextUpdate& t) { return shifted(t, kClass, 5); }},
      {"the classes pasted anew in place, one line below",
       [](TextUpdate& t) { t.Paste(kClass, {"1", "2", "3", "4", "5", "6"}); },
       {{"赵一", "1", "赵一"}, {"钱二", "2", "钱二"}, {"孙三", "3", "孙三"}, {"李四", "4", "李四"},
        {"周五", "5", "周五"}, {"吴六", "6", "吴六"}},
       [](const TextUpdate& t) { return t.Done(6, 0, 0, 0, 0); }},
      {"five classes pasted into the class column of six",
       [](TextUpdate& t) { t.Paste(kClass, {"1", "2", "3", "5", "6"}); }, {},
       [&](const TextUpdate& t) { return short_(t, kClass, 5); }},
      {"Delete joining the last two names",
       [](TextUpdate& t) { t.AtLineStart(kName, 5, [](QWidget* m) { QTest::keyClick(m, Qt::Key_Backspace); }); }, {},
       [&](const TextUpdate& t) { return short_(t, kName, 5); }},
      {"a Return at the start of the last name",
       [](TextUpdate& t) { t.AtLineStart(kName, 5, [](QWidget* m) { QTest::keyClick(m, Qt::Key_Return); }); }, {},
       [&](const TextUpdate& t) { return shifted(t, kName, 6); }},
      {"a Return after the last name appends nothing",
       [](TextUpdate& t) {
         t.AtLineStart(kName, 5, [](QWidget* m) {
           QTest::keyClick(m, Qt::Key_End);
           QTest::keyClick(m, Qt::Key_Return);
         });
       },
       kStudents, [](const TextUpdate& t) { return t.Done(0, 0, 6, 0, 0); }},
      {"two classes traded, asked, 是",
       [](TextUpdate& t) {
         t.TypeLine(kClass, 1, "三班");
         t.TypeLine(kClass, 2, "二班");
       },
       With(With(kStudents, 2, {"钱二", "三班", "钱二"}), 3, {"孙三", "二班", "孙三"}),
       [](const TextUpdate& t) { return t.Done(2, 0, 4, 0, 0); }, IDYES},
      {"two classes traded, asked, 否",
       [](TextUpdate& t) {
         t.TypeLine(kClass, 1, "三班");
         t.TypeLine(kClass, 2, "二班");
       },
       {}, [&](const TextUpdate& t) { return traded(t, kClass, 2); }, IDNO},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeTable("column" + std::to_string(n++));
    Export();
    const std::string before = dbtest::ReadFile(folder_ + "data.DBF");
    c.edit(*this);
    Import(IDNO, [&] {
      if (c.answer) program_.dialogs.Answer(c.answer);
    });
    EXPECT_EQ(program_.dialogs.Pending(), 0u);
    if (c.answer) {
      const auto& asked = program_.dialogs.Records[2];
      EXPECT_EQ(asked.Caption, "各栏对不上");
      EXPECT_EQ(asked.Text, traded(*this, kClass, 2));
    }
    if (c.expected.empty())
      EXPECT_EQ(dbtest::ReadFile(folder_ + "data.DBF"), before);
    else
      EXPECT_EQ(Stored(), c.expected);
    EXPECT_EQ(program_.Messages().back(), c.told(*this));
  }
}

// A memo column file saved by 另存为 after 从库导出 and opened again goes
// back as the window's lines would have: edited outside (saved again as
// UTF-8, lines exchanged with what they came from), each line still lands
// on its own record; cells exchanged without it are refused as moved
// lines; a line's or a column's keys removed are named, nothing written.
TEST_F(TextUpdate, AMemoFileSavedAfterTheExportGoesBackAsTheWindowWould) {
  using Edit = std::function<std::string(const std::string&)>;  // the file's text, in UTF-8
  // Every key line whose key passes `keep`, with `rename` applied to it.
  const auto keys = [](const std::string& text, const std::function<std::string(const std::string&)>& rename) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      out += rename(text.substr(start, end - start));
      start = end + 2;
    }
    return out;
  };
  const auto line = [](const std::string& l) { return l.empty() ? l : l + "\r\n"; };
  const auto exchangeRows = [&](const std::string& text, const std::string& prefix) {
    return keys(text, [&](const std::string& l) {
      const size_t eq = l.find('=');
      if (eq == std::string::npos || l.compare(0, prefix.size(), prefix) != 0) return line(l);
      std::string key = l.substr(0, eq);
      if (key.size() > 2 && key.compare(key.size() - 2, 2, "_1") == 0) key.back() = '2';
      else if (key.size() > 2 && key.compare(key.size() - 2, 2, "_2") == 0) key.back() = '1';
      return line(key + l.substr(eq));
    });
  };
  const auto without = [&](const std::string& text, const std::function<bool(const std::string&)>& gone) {
    return keys(text, [&](const std::string& l) { return gone(l) ? std::string() : line(l); });
  };
  const auto refused = [](const std::string& what) {
    return "文件“" + what + "”缺少下面各处的数据";
  };
  struct Case {
    const char* what;
    Edit edit;
    std::vector<Student> expected;  // empty: the table keeps its bytes
    std::string told;               // the start of the last message
  } cases[] = {
      {"saved again as UTF-8", [](const std::string& t) { return t; },
       With(With(kStudents, 2, {"钱二", "初二班", "钱二"}), 4, {"李肆", "四班", "李四"}), "入库完毕：更新了 2 条记录"},
      {"opened at another desk, which reaches the shared folder by another path",
       [&](const std::string& t) {
         return keys(t, [&](const std::string& l) {
           return line(l.rfind("FromTable=", 0) == 0 ? std::string("FromTable=Z:\\共享\\学生\\data.DBF") : l);
         });
       },
       With(With(kStudents, 2, {"钱二", "初二班", "钱二"}), 4, {"李肆", "四班", "李四"}), "入库完毕：更新了 2 条记录"},
      {"two lines exchanged with what they came from",
       [&](const std::string& t) { return exchangeRows(t, ""); },
       With(With(kStudents, 2, {"钱二", "初二班", "钱二"}), 4, {"李肆", "四班", "李四"}), "入库完毕：更新了 2 条记录"},
      {"two lines' cells exchanged, not what they came from: asked, 否",
       [&](const std::string& t) { return exchangeRows(t, "MemoData"); }, {},
       "按各行现在的位置入库，会改动 3 条记录的 2 栏，例如：\n第2行 钱二："},
      {"a line's keys removed",
       [&](const std::string& t) {
         return without(t, [](const std::string& l) { return l.find("_3=") != std::string::npos; });
       },
       {}, "@第4行。"},
      {"a column's keys removed",
       [&](const std::string& t) {
         return without(t, [](const std::string& l) { return l.rfind("MemoData2_", 0) == 0; });
       },
       {}, "@“#”栏。"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeTable("file" + std::to_string(n++));
    Export();
    TypeLine(kClass, 1, "初二班");
    TypeLine(kName, 3, "李肆");
    const std::string path = program_.Data("round" + std::to_string(n) + ".mem");
    cardtest::ChooseFile(program_, path);
    cardtest::FileMenu(form_, "另存为");
    dbtest::WriteFile(path, c.edit(GbkToUtf8(dbtest::ReadFile(path))));
    ClearColumns();
    cardtest::ChooseFile(program_, path);
    cardtest::FileMenu(form_, "打开");
    const std::string before = dbtest::ReadFile(folder_ + "data.DBF");
    std::string told = c.told;
    if (told[0] == '@') {
      // Refused on opening: the columns stay empty, nothing to write.
      const size_t hash = told.find('#');
      if (hash != std::string::npos) told.replace(hash, 1, Title(kClass));
      const std::string message = program_.Messages().back();
      EXPECT_EQ(message.rfind(refused(path), 0), 0u) << message;
      EXPECT_NE(message.find("：" + told.substr(1)), std::string::npos) << message;
      EXPECT_TRUE(MemoLines(form_->Columns[0]).empty());
      continue;
    }
    Import();
    EXPECT_EQ(program_.dialogs.Pending(), 0u);
    if (c.expected.empty())
      EXPECT_EQ(dbtest::ReadFile(folder_ + "data.DBF"), before);
    else
      EXPECT_EQ(Stored(), c.expected);
    EXPECT_NE(program_.Messages().back().find(told), std::string::npos) << program_.Messages().back();
  }
}

}  // namespace
