/*
 * Tests the data-aware controls (text labels, edit boxes, a rich edit and the navigator) that are
 * bound through the fixture's data source to the card table. Each test fills the table, then moves
 * or edits through either the table or the control. It checks what the control shows and what a
 * second table object reads back from the file through Stored. Controls built with a null owner
 * live on the stack, while the edits in the typing test belong to a form and go when it is freed.
 */
#include "platform/db/dbctrls.h"

#include <gtest/gtest.h>

#include "dbcontrol_support.h"
#include "platform/controls/dialogs.h"

namespace {

using dbtest::TypeChars;

// Adds nothing to CardSource; the alias gives these tests their own suite name.
class DataControls : public dbtest::CardSource {};

TEST_F(DataControls, TextsFollowTheCurrentRecordAndTheTableState) {
  TDBText text(nullptr), picture(nullptr);
  TDBEdit edit(nullptr);
  text.SetDataSource(&source);
  text.SetDataField("AAAA");
  picture.SetDataSource(&source);
  picture.SetDataField("PIC");
  edit.SetDataSource(&source);
  edit.SetDataField("bbbb");  // field names match in any case
  EXPECT_EQ(text.GetCaption(), "");  // closed table: nothing to show
  EXPECT_EQ(text.Field(), nullptr);

  Fill({"张三", "李四", "王小红"});
  // Each step pairs a table move with the caption and edit text expected afterwards. Close empties
  // both controls, and Open brings them back to the first record.
  struct Step {
    std::function<void()> move;
    std::string name, number;
  } steps[] = {
      {[&] { table.First(); }, "张三", "1"},
      {[&] { table.Next(); }, "李四", "2"},
      {[&] { table.Last(); }, "王小红", "3"},
      {[&] { table.Prior(); }, "李四", "2"},
      {[&] { table.SetRecNo(1); }, "张三", "1"},
      {[&] { table.Close(); }, "", ""},
      {[&] { table.Open(); }, "张三", "1"},
  };
  for (const Step& step : steps) {
    step.move();
    EXPECT_EQ(text.GetCaption(), step.name);
    EXPECT_EQ(edit.GetText(), step.number);
  }
  // A BLOB field is shown as the placeholder "(BLOB)", never as its bytes.
  EXPECT_EQ(picture.GetCaption(), "(BLOB)");
  EXPECT_FALSE(text.GetAutoSize());
  // Rebinding takes effect at once; Fill never sets CCCC, so the caption for record 1 is empty.
  text.SetDataField("CCCC");
  EXPECT_EQ(text.GetCaption(), "");
}

TEST_F(DataControls, TypingEditsTheRecordAndPostWritesTheField) {
  Fill({"张三", "李四"});
  // The form is shown so that SetFocus can move focus between the two boxes; form->Free at the end
  // also frees both edits.
  TForm* form = MakeForm<TForm>(nullptr);
  auto& edit = *new TDBEdit(form);
  auto& other = *new TDBEdit(form);
  edit.SetParent(form);
  other.SetParent(form);
  other.SetTop(30);
  form->Show();
  edit.SetDataSource(&source);
  edit.SetDataField("AAAA");
  other.SetDataSource(&source);
  other.SetDataField("AAAA");

  // Caret position 2 sits after both characters of 张三, so the typed 丰 is appended, giving 张三丰.
  edit.SetSelStart(2);
  TypeChars(edit, u"丰");
  EXPECT_EQ(table.State(), dsEdit);
  EXPECT_EQ(edit.GetText(), "张三丰");
  EXPECT_EQ(table.FieldByName("AAAA")->GetAsString(), "张三");  // not in the field before the post
  table.Next();  // moving posts the record; the edit hands its text over first
  EXPECT_EQ(Stored(1, "AAAA"), "张三丰");
  EXPECT_EQ(edit.GetText(), "李四");

  // Text set by code goes the same way; Cancel drops it.
  edit.SetText("赵五");
  EXPECT_EQ(table.State(), dsEdit);
  table.Cancel();
  EXPECT_EQ(edit.GetText(), "李四");
  EXPECT_EQ(Stored(2, "AAAA"), "李四");

  // Escape gives the field's value back; leaving the box stores the text so
  // that other controls on the field show it before the post.
  TypeChars(edit, u"x");
  // Escape throws away the typed x and reloads the text from the field, which still holds 李四.
  edit.Perform(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_EQ(edit.GetText(), "李四");
  edit.SetFocus();
  edit.SetText("钱六");
  // Moving focus away makes edit write 钱六 into the field, so other shows it while the record is
  // still unposted.
  other.SetFocus();
  EXPECT_EQ(table.FieldByName("AAAA")->GetAsString(), "钱六");
  EXPECT_EQ(other.GetText(), "钱六");
  table.Post();
  EXPECT_EQ(Stored(2, "AAAA"), "钱六");
  form->Free();
}

TEST_F(DataControls, BoxesThatCannotEditRefuseTheChange) {
  Fill({"张三"});
  TDBEdit readOnly(nullptr), unbound(nullptr);
  readOnly.SetDataSource(&source);
  readOnly.SetDataField("AAAA");
  // A read-only box ignores both typing and SetText, and it never puts the table into edit state.
  readOnly.ReadOnly = true;
  TypeChars(readOnly, u"x");
  readOnly.SetText("李四");
  EXPECT_EQ(readOnly.GetText(), "张三");
  EXPECT_EQ(table.State(), dsBrowse);

  // A box with no data source drops typed characters, so its text stays empty.
  TypeChars(unbound, u"x");
  EXPECT_EQ(unbound.GetText(), "");

  TDBEdit picture(nullptr);
  picture.SetDataSource(&source);
  picture.SetDataField("PIC");
  // A BLOB-bound edit keeps showing its placeholder and refuses typing, leaving the table
  // browsing.
  TypeChars(picture, u"x");
  EXPECT_EQ(picture.GetText(), "(BLOB)");
  EXPECT_EQ(table.State(), dsBrowse);

  // With the table closed, even a writable box refuses SetText and shows nothing.
  table.Close();
  readOnly.ReadOnly = false;
  readOnly.SetText("李四");
  EXPECT_EQ(readOnly.GetText(), "");
}

TEST_F(DataControls, EmptyTableTypingBeginsANewRecord) {
  table.Open();
  TDBEdit edit(nullptr);
  edit.SetDataSource(&source);
  edit.SetDataField("AAAA");
  // Typing into an empty table starts an insert, as Edit does on an empty table, so Post stores a
  // first record.
  TypeChars(edit, u"新人");
  EXPECT_EQ(table.State(), dsInsert);
  table.Post();
  EXPECT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(Stored(1, "AAAA"), "新人");
}

TEST_F(DataControls, RichEditKeepsLineBreaksInTheField) {
  Fill({"张三"});
  TDBRichEdit rich(nullptr);
  rich.SetDataSource(&source);
  rich.SetDataField("CCCC");
  EXPECT_EQ(rich.GetText(), "");
  // A typed "\r" is stored as "\r\n", and the control then shows the stored text.
  TypeChars(rich, u"一\r二");
  EXPECT_EQ(table.State(), dsEdit);
  table.Post();
  EXPECT_EQ(Stored(1, "CCCC"), "一\r\n二");
  EXPECT_EQ(rich.GetText(), "一\r\n二");
}

// Buttons in order first, prior, next, last, insert, delete, edit, post,
// cancel, refresh: 1 enabled, 0 disabled.
std::string Enabling(const TDBNavigator& navigator) {
  // Builds one character per button, in TNavigateBtn order, from each button's enabled state.
  std::string s;
  for (int i = 0; i < NavigateBtnCount; ++i) s += navigator.Buttons(TNavigateBtn(i))->GetEnabled() ? '1' : '0';
  return s;
}

TEST_F(DataControls, NavigatorButtonsFollowBofEofAndState) {
  TDBNavigator navigator(nullptr);
  EXPECT_EQ(Enabling(navigator), "0000000000");  // no data source
  navigator.SetDataSource(&source);
  EXPECT_EQ(Enabling(navigator), "0000000000");  // closed table
  table.Open();
  EXPECT_EQ(Enabling(navigator), "0000101001");  // empty: insert, edit (begins an insert), refresh
  table.Close();

  Fill({"a", "b", "c"});
  // Each expected string is read button by button. For example "0011111001" after First has first
  // and prior off at Bof. In "1100110111" during an edit, edit is off while post and cancel are
  // on.
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* expected;
  } steps[] = {
      {"first", [&] { table.First(); }, "0011111001"},
      {"next", [&] { table.Next(); }, "1111111001"},
      {"last", [&] { table.Last(); }, "1100111001"},
      {"prior", [&] { table.Prior(); }, "1111111001"},
      {"next to the last", [&] { table.Next(); }, "1111111001"},
      {"next past the end", [&] { table.Next(); }, "1100111001"},
      {"edit", [&] { table.Edit(); }, "1100110111"},
      {"cancel", [&] { table.Cancel(); }, "1100111001"},
      {"insert", [&] { table.Insert(); }, "1111110111"},
      {"post", [&] { table.FieldByName("AAAA")->SetAsString("d"), table.Post(); }, "1111111001"},
      {"navigator disabled", [&] { navigator.SetEnabled(false); }, "0000000000"},
      {"navigator enabled", [&] { navigator.SetEnabled(true); }, "1111111001"},
      {"close", [&] { table.Close(); }, "0000000000"},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(Enabling(navigator), step.expected) << step.what;
  }
}

TEST_F(DataControls, NavigatorButtonsRunTheirActions) {
  TScriptedDialogs dialogs;
  TDBNavigator navigator(nullptr);
  navigator.SetDataSource(&source);
  std::vector<int> clicked;
  navigator.OnClick = [&](TObject*, TNavigateBtn button) { clicked.push_back(button); };
  // On a closed table a click does nothing and fires no OnClick.
  navigator.BtnClick(nbNext);  // closed: nothing happens
  EXPECT_TRUE(clicked.empty());

  Fill({"a", "b", "c"});
  navigator.Buttons(nbLast)->Click();
  EXPECT_EQ(table.GetRecNo(), 3);
  navigator.BtnClick(nbPrior);
  EXPECT_EQ(table.GetRecNo(), 2);
  navigator.BtnClick(nbEdit);
  EXPECT_EQ(table.State(), dsEdit);
  table.FieldByName("AAAA")->SetAsString("B");
  navigator.BtnClick(nbPost);
  EXPECT_EQ(Stored(2, "AAAA"), "B");
  navigator.BtnClick(nbInsert);
  EXPECT_EQ(table.State(), dsInsert);
  navigator.BtnClick(nbCancel);
  EXPECT_EQ(table.RecordCount(), 3);

  // Delete asks first: a cancel keeps the record.
  dialogs.Answer(IDCANCEL);
  navigator.BtnClick(nbDelete);
  EXPECT_EQ(table.RecordCount(), 3);
  // Each Answer queues the reply for the next confirmation dialog: IDCANCEL keeps the record, IDOK
  // deletes it.
  dialogs.Answer(IDOK);
  navigator.BtnClick(nbDelete);
  EXPECT_EQ(table.RecordCount(), 2);
  navigator.ConfirmDelete = false;
  navigator.BtnClick(nbFirst);
  navigator.BtnClick(nbDelete);
  EXPECT_EQ(table.FieldByName("AAAA")->GetAsString(), "c");
  // Only the two confirmed deletes asked; with ConfirmDelete false the third delete shows no
  // dialog.
  EXPECT_EQ(dialogs.Records.size(), 2u);
  // Refresh rereads the table: three records minus two deletes leaves one.
  navigator.BtnClick(nbRefresh);
  EXPECT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(clicked, (std::vector<int>{nbLast, nbPrior, nbEdit, nbPost, nbInsert, nbCancel, nbDelete, nbFirst,
                                       nbDelete, nbRefresh}));
}

TEST(DBNavigatorTest, ButtonsShareTheWidth) {
  TDBNavigator navigator(nullptr);
  // 205 pixels over ten buttons is 20 each with 5 left over, so the first five buttons get 21:
  // 5×21 + 5×20 = 205.
  navigator.SetBounds(0, 0, 205, 20);
  int x = 0;
  for (int i = 0; i < NavigateBtnCount; ++i) {
    TNavButton* button = navigator.Buttons(TNavigateBtn(i));
    EXPECT_EQ(button->GetLeft(), x);
    EXPECT_EQ(button->GetWidth(), i < 5 ? 21 : 20);
    EXPECT_EQ(button->GetHeight(), 20);
    x += button->GetWidth();
  }
  EXPECT_EQ(x, 205);
}

}  // namespace
