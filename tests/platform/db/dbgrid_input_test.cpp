// The data grid driven as a person drives it: keys and clicks sent to the
// grid's own widget on a shown form, the table file read back with a plain
// reader of its own.
#include <QApplication>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QTest>
#include <functional>

#include "platform/db/dbgrids.h"
#include "platform/db/typedtext.h"
#include "dbcontrol_support.h"
#include "twoprocesses.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_input.h"
#include "platform/runtime/gbk.h"

namespace {

class GridInput : public dbtest::CardSource {
 public:
  using CardSource::table;

  void SetUp() override {
    CardSource::SetUp();
    form.SetBounds(0, 0, 420, 260);
    grid.SetParent(&form);
    grid.SetBounds(0, 0, 300, 4 * (grid.DefaultRowHeight + 1) + 4);  // three record rows
    grid.SetDataSource(&source);
    for (const char* name : {"AAAA", "BBBB"}) grid.Columns()->Add()->SetFieldName(name);
    other.SetParent(&form);
    other.SetBounds(310, 10, 100, 60);
  }

  void TearDown() override {
    other.SetParent(nullptr);
    grid.SetParent(nullptr);
  }

  // Fills the table, shows the form and gives the grid the focus by a click
  // on the first record's first cell.
  void Start(const std::vector<std::string>& names) {
    Fill(names);
    form.Show();
    Click(1, 1);
    ASSERT_TRUE(grid.Focused());
  }

  QWidget* W() { return grid.Widget(); }

  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(W(), key, mods); }

  // Each character as a key press carrying it, Chinese ones too.
  void Type(const QString& text) {
    for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, W(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }

  void Click(int col, int row) {
    const TRect cell = grid.CellRect(col, row);
    const TRect frame = grid.FrameInsets();
    QTest::mouseClick(W(), Qt::LeftButton, {}, QPoint(cell.Left + frame.Left + 3, cell.Top + frame.Top + 3));
  }

  // The bytes of a text column of record recNo in the file, blanks cut.
  std::string RawInFile(int recNo, int column) {
    std::string raw = dbtest::ReadPlain(table.FileName()).records.at(size_t(recNo - 1)).at(size_t(column));
    return raw.substr(0, raw.find_last_not_of(' ') + 1);
  }

  int RecordsInFile() { return int(dbtest::ReadPlain(table.FileName()).records.size()); }

  TForm form{nullptr};
  TDBGrid grid{nullptr};
  TEdit other{nullptr};
};

// Typed text reaches the file on Return, when the grid moves to another
// record or loses the focus, GBK-encoded; Tab stores it in the field only.
TEST_F(GridInput, TypedTextIsPostedWhenTheGridMovesOnOrIsLeft) {
  struct Case {
    const char* name;
    std::function<void(GridInput&)> moveOn;
  } cases[] = {
      {"Down", [](GridInput& t) { t.Key(Qt::Key_Down); }},
      {"click on another row", [](GridInput& t) { t.Click(2, 2); }},
      {"Return", [](GridInput& t) {
         t.Key(Qt::Key_Return);
         EXPECT_EQ(t.table.FieldByName("AAAA")->GetAsString(), "赵钱");
         EXPECT_EQ(t.table.GetRecNo(), 1);  // the grid stays on the record
       }},
      {"Tab to the next column, Tab past the last", [](GridInput& t) {
         t.Key(Qt::Key_Tab);
         EXPECT_EQ(t.grid.GetCol(), 2);
         EXPECT_EQ(t.table.FieldByName("AAAA")->GetAsString(), "赵钱");
         t.Key(Qt::Key_Tab);
         EXPECT_EQ(t.grid.GetCol(), 1);
         EXPECT_EQ(t.table.GetRecNo(), 2);
         t.Key(Qt::Key_Tab, Qt::ShiftModifier);  // back to the last column of the record before
         EXPECT_EQ(t.grid.GetCol(), 2);
         EXPECT_EQ(t.table.GetRecNo(), 1);
       }},
      {"the focus going to another control", [](GridInput& t) {
         QWidget* w = t.other.Widget();
         QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
         EXPECT_TRUE(t.other.Focused());
       }},
      {"the form closing", [](GridInput& t) {
         QCloseEvent close;
         QApplication::sendEvent(t.form.Widget(), &close);
         EXPECT_FALSE(t.form.GetVisible());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.Close();
    TDbfTable::Create(table.FileName(), dbfLevel4, dbtest::CardColumns(20));
    Start({"张三", "李四", "王五"});
    Type("赵钱");
    EXPECT_EQ(table.State(), dsEdit);
    EXPECT_EQ(grid.GetCell(1, 1), "赵钱");
    EXPECT_EQ(RawInFile(1, 0), Utf8ToGbk("张三"));  // nothing written yet
    c.moveOn(*this);
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(RawInFile(1, 0), Utf8ToGbk("赵钱"));
    EXPECT_EQ(RawInFile(2, 0), Utf8ToGbk("李四"));
    EXPECT_EQ(RecordsInFile(), 3);
  }
}

// Text committed by an input method lands in the cell after the keys typed
// before it, and in the file as GBK.
TEST_F(GridInput, InputMethodTextIsTypedIntoTheCell) {
  Start({"张三"});
  QTest::keyClicks(W(), "ID");
  QInputMethodEvent composing(QStringLiteral("wang"), {});
  QApplication::sendEvent(W(), &composing);  // still composing: nothing typed
  EXPECT_EQ(grid.GetCell(1, 1), "ID");
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("王小红"));
  QApplication::sendEvent(W(), &commit);
  EXPECT_EQ(grid.GetCell(1, 1), "ID王小红");
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Down);
  EXPECT_EQ(RawInFile(1, 0), Utf8ToGbk("ID王小"));
}

// Insert and Down past the last record add one; a new record left without
// typing is dropped, one typed into is written.
TEST_F(GridInput, InsertAndDownAtTheEndAppendRecords) {
  Start({"a", "b"});
  Key(Qt::Key_Insert);
  EXPECT_EQ(table.State(), dsInsert);
  EXPECT_EQ(grid.GetCell(0, 3), "*");
  Key(Qt::Key_Up);  // left untouched: dropped
  EXPECT_EQ(table.State(), dsBrowse);
  EXPECT_EQ(table.RecordCount(), 2);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);  // past the last record
  EXPECT_EQ(table.State(), dsInsert);
  Type("新");
  Key(Qt::Key_Tab);
  Type("7");
  Key(Qt::Key_Down);  // written, and the next new record begun
  EXPECT_EQ(RecordsInFile(), 3);
  EXPECT_EQ(RawInFile(3, 0), Utf8ToGbk("新"));
  EXPECT_EQ(RawInFile(3, 1), "7");
  EXPECT_EQ(table.State(), dsInsert);
  Click(1, 1);  // leaving the untouched one by the mouse drops it too
  EXPECT_EQ(table.State(), dsBrowse);
  EXPECT_EQ(table.GetRecNo(), 2);
  EXPECT_EQ(RecordsInFile(), 3);

  // On an empty table typing begins the first record.
  table.Close();
  TDbfTable::Create(table.FileName(), dbfLevel4, dbtest::CardColumns(20));
  table.Open();
  Click(1, 1);
  Type("首");
  Key(Qt::Key_Down);
  EXPECT_EQ(RecordsInFile(), 1);
  EXPECT_EQ(RawInFile(1, 0), Utf8ToGbk("首"));
}

// The page keys move a page of records (three rows here), with Ctrl to
// the first and last record shown; Ctrl+Home and Ctrl+End go to the first
// and last record, Home and End alone to the first and last column. None
// runs past an end or appends a record.
TEST_F(GridInput, PageAndCtrlKeysMoveThroughTheRecords) {
  std::vector<std::string> names;
  for (int i = 1; i <= 20; ++i) names.push_back("r" + std::to_string(i));
  Start(names);
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int recNo, col;
  } steps[] = {
      {Qt::Key_PageDown, Qt::NoModifier, 4, 1},      {Qt::Key_PageDown, Qt::NoModifier, 7, 1},
      {Qt::Key_PageUp, Qt::ControlModifier, 5, 1},   {Qt::Key_PageDown, Qt::ControlModifier, 7, 1},
      {Qt::Key_PageUp, Qt::NoModifier, 4, 1},        {Qt::Key_PageDown, Qt::ControlModifier, 6, 1},
      {Qt::Key_End, Qt::NoModifier, 6, 2},           {Qt::Key_End, Qt::ControlModifier, 20, 2},
      {Qt::Key_PageDown, Qt::NoModifier, 20, 2},     {Qt::Key_PageDown, Qt::ControlModifier, 20, 2},
      {Qt::Key_Home, Qt::NoModifier, 20, 1},         {Qt::Key_Home, Qt::ControlModifier, 1, 1},
      {Qt::Key_PageUp, Qt::NoModifier, 1, 1},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    Key(steps[i].key, steps[i].mods);
    EXPECT_EQ(table.GetRecNo(), steps[i].recNo);
    EXPECT_EQ(grid.GetCol(), steps[i].col);
    EXPECT_EQ(grid.GetCell(1, grid.GetRow()), "r" + std::to_string(steps[i].recNo));
    EXPECT_EQ(table.State(), dsBrowse);
  }
  EXPECT_EQ(table.RecordCount(), 20);
  EXPECT_TRUE(grid.Focused());
}

// The vertical bar stands for the records: its thumb is the current
// record, and dragging it moves there, writing a change first. A table
// whose records all fit shows none.
TEST_F(GridInput, DraggingTheScrollBarMovesThroughTheRecords) {
  std::vector<std::string> names;
  for (int i = 1; i <= 20; ++i) names.push_back("r" + std::to_string(i));
  Start(names);
  QScrollBar* bar = ShownScrollBar(&grid, Qt::Vertical);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->maximum(), 19);
  EXPECT_EQ(bar->value(), 0);
  Type("甲");
  DragScrollThumb(bar, 1.0);
  EXPECT_EQ(table.GetRecNo(), 20);
  EXPECT_EQ(grid.GetCell(1, grid.GetRow()), "r20");
  EXPECT_EQ(bar->value(), 19);
  EXPECT_EQ(RawInFile(1, 0), Utf8ToGbk("甲"));
  DragScrollThumb(bar, 0.5);
  EXPECT_GT(table.GetRecNo(), 5);
  EXPECT_LT(table.GetRecNo(), 16);
  EXPECT_EQ(bar->value(), table.GetRecNo() - 1);
  DragScrollThumb(bar, 0.0);
  EXPECT_EQ(table.GetRecNo(), 1);
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(bar->value(), 19);  // the keys move the thumb too
  EXPECT_EQ(RecordsInFile(), 20);

  table.Close();
  TDbfTable::Create(table.FileName(), dbfLevel4, dbtest::CardColumns(20));
  Fill({"a", "b", "c"});
  EXPECT_EQ(ShownScrollBar(&grid, Qt::Vertical), nullptr);
}

// Ctrl+Delete asks first; OK deletes the current record, Cancel keeps it.
TEST_F(GridInput, CtrlDeleteDeletesAfterConfirmation) {
  TScriptedDialogs dialogs;
  Start({"a", "b", "c"});
  Click(1, 2);
  dialogs.Answer(IDCANCEL);
  Key(Qt::Key_Delete, Qt::ControlModifier);
  ASSERT_EQ(dialogs.Records.size(), 1u);
  EXPECT_EQ(dialogs.Records[0].Text, "删除该记录吗？");
  EXPECT_EQ(table.RecordCount(), 3);
  dialogs.Answer(IDOK);
  Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.FieldByName("AAAA")->GetAsString(), "c");
  const dbtest::PlainTable plain = dbtest::ReadPlain(table.FileName());
  EXPECT_EQ(plain.deleted, (std::vector<bool>{false, true, false}));
  Key(Qt::Key_Delete);  // without Ctrl nothing is asked, nor typed
  EXPECT_EQ(dialogs.Records.size(), 2u);
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.State(), dsBrowse);
}

// Another program changes the record while the grid edits it: Return posts
// what was typed and keeps what the other program stored; where both
// changed the same field the user is asked, the default keeping the other
// program's value; a record the other program deleted is refused, named.
TEST_F(GridInput, ReturnKeepsWhatAnotherProgramStoredOrAsks) {
  struct Case {
    const char* name;
    std::function<void(TTable&)> other;  // on the first record, in another process
    std::vector<int> answers;
    const char* name1;   // AAAA and BBBB of the first record in the file afterwards
    const char* class1;
    const char* asked;   // what the one message says, nullptr: none
  } cases[] = {
      {"a rename there, a class here",
       [](TTable& t) { t.Edit(); t.FieldByName("AAAA")->SetAsString("周改名"); t.Post(); }, {}, "周改名", "初9(9)班",
       nullptr},
      {"a class there and here, the default",
       [](TTable& t) { t.Edit(); t.FieldByName("BBBB")->SetAsString("初8(8)班"); t.Post(); }, {}, "陈伟伟",
       "初8(8)班", "第1条记录（陈伟伟）的字段BBBB已被另一个程序改为“初8(8)班”，这里改为“初9(9)班”"},
      {"a class there and here, 是 keeps this one",
       [](TTable& t) { t.Edit(); t.FieldByName("BBBB")->SetAsString("初8(8)班"); t.Post(); }, {IDYES}, "陈伟伟",
       "初9(9)班", "字段BBBB"},
      {"the record deleted there", [](TTable& t) { t.Delete(); }, {}, "陈伟伟", "1",
       "第1条记录（陈伟伟）已被另一个程序删除，修改没有保存。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.Close();
    TDbfTable::Create(table.FileName(), dbfLevel4, dbtest::CardColumns(20));
    TScriptedDialogs dialogs;
    for (const int answer : c.answers) dialogs.Answer(answer);
    Start({"陈伟伟", "李伟伟"});
    Click(2, 1);
    Type("初9(9)班");
    ASSERT_EQ(table.State(), dsEdit);
    const std::string folder = dir.path().string();
    ASSERT_EQ(dbtest::InAnotherProgram([&] {
                TTable other;
                dbtest::OpenIn(other, folder);
                c.other(other);
                return 0;
              }),
              0);
    Key(Qt::Key_Return);
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(RawInFile(1, 0), Utf8ToGbk(c.name1));
    EXPECT_EQ(RawInFile(1, 1), Utf8ToGbk(c.class1));
    ASSERT_EQ(dialogs.Records.size(), c.asked ? 1u : 0u);
    if (c.asked) { EXPECT_NE(dialogs.Records[0].Text.find(c.asked), std::string::npos) << dialogs.Records[0].Text; }
    // The grid shows what the file holds (without the deleted record).
    const bool deleted = dbtest::ReadPlain(table.FileName()).deleted[0];
    EXPECT_EQ(table.RecordCount(), deleted ? 1 : 2);
    EXPECT_EQ(grid.GetCell(1, 1), deleted ? "李伟伟" : c.name1);
    EXPECT_EQ(grid.GetCell(2, 1), deleted ? "2" : c.class1);
  }
}

// A text longer than its field is cut at the field's bytes on a whole
// character, and the user is told what was kept; one that fits is not.
TEST_F(GridInput, ATextTooLongForItsFieldIsCutAndSaidSo) {
  TScriptedDialogs dialogs;
  Start({"张三", "李四"});
  Type("一二三四五六七八九十");  // 20 bytes in GBK: fits
  Key(Qt::Key_Return);
  EXPECT_TRUE(dialogs.Records.empty());
  Key(Qt::Key_Down);
  Type("一二三四五六七八九十百");  // 22 bytes
  Key(Qt::Key_Return);
  ASSERT_EQ(dialogs.Records.size(), 1u);
  EXPECT_EQ(dialogs.Records[0].Text, TextCutMessage(20, "一二三四五六七八九十"));
  EXPECT_EQ(RawInFile(1, 0), Utf8ToGbk("一二三四五六七八九十"));
  EXPECT_EQ(RawInFile(2, 0), Utf8ToGbk("一二三四五六七八九十"));
}

// Escape cancels the change: the cell shows the stored text again and the
// next key typed replaces it.
TEST_F(GridInput, EscapeCancelsTheChange) {
  Start({"张三", "李四"});
  Type("赵");
  Key(Qt::Key_Tab);  // the cell goes into its field, the record stays in edit
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  Key(Qt::Key_Escape);
  EXPECT_EQ(table.State(), dsBrowse);
  EXPECT_EQ(grid.GetCell(1, 1), "张三");
  Key(Qt::Key_Down);
  EXPECT_EQ(RawInFile(1, 0), Utf8ToGbk("张三"));
  Type("钱");
  EXPECT_EQ(grid.GetCell(1, 2), "钱");
}

// Closing the table, or the program by its main window, writes an edit
// still in the grid.
TEST_F(GridInput, ClosingPostsThePendingEdit) {
  Start({"张三"});
  Type("孙");
  table.Close();
  EXPECT_EQ(RawInFile(1, 0), Utf8ToGbk("孙"));

  TApplication app(nullptr);
  TApplication* saved = Application;
  Application = &app;
  app.MainForm = &form;
  table.Open();
  Click(1, 1);
  Type("李");
  QCloseEvent close;
  QApplication::sendEvent(form.Widget(), &close);
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(RawInFile(1, 0), Utf8ToGbk("李"));
  app.MainForm = nullptr;
  Application = saved;
}

}  // namespace
