// What each everyday gesture of the designer may change in the saved
// template: the gesture runs through the real events on the user's own
// saved card, the card is saved with Ctrl+S from where the focus is, and
// the file is read back by another process. The keys each gesture may
// change are named; every other slot keeps its bytes. A gesture later
// found to change something unasked joins the table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "anotherprocess.h"
#include "cardprogram.h"
#include "emptyspot.h"
#include "designer/cardtemplate.h"
#include "platform/controls/qt_input.h"
#include "records/dbpicsu.h"
#include "records/wh.h"
#include "support/control_input.h"
#include "support/testenv.h"

using cardtest::CardProgram;
using cwtest::Settle;
namespace fs = std::filesystem;

namespace {

// The template's keys and their values, as the file holds them.
std::map<std::string, std::string> Slots(const CardTemplate& design) {
  std::map<std::string, std::string> keys;
  const std::string text = FormatCardTemplate(design);
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    const std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 2;
    const size_t equals = line.find('=');
    if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

// The keys of text slot k: a field's (`data`) or a title's.
std::set<std::string> TextSlots(bool data, int k, bool placed) {
  const std::string n = std::to_string(k);
  std::set<std::string> keys = {std::string(data ? "Font1" : "Font2") + n + "7"};  // shown
  if (placed) {
    keys.insert({std::string(data ? "Left1" : "Left2") + n, std::string(data ? "Top1" : "Top2") + n});
    // A title's box fits its words; a field keeps its width, and a height
    // below the texts' least grows to it.
    if (data)
      keys.insert("HeightWidth0" + n);
    else
      keys.insert({"NDBHW0" + n, "NDBHW1" + n});
  }
  return keys;
}

class DesignGestures : public ::testing::Test {
 protected:
  void SetUp() override {
    TextPlacementArmed = InsertArmed = DrawingMode = false;
    f = program.MakeMainForm();
    FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
    FormWH = program.MakeKeptForm<TFormWH>();
    f->OnActivate = nullptr;
    f->Show();  // reads the start-up template: the stock card
    fs::create_directories(fs::path(mine).parent_path());
    program.dialogs.AnswerDialog([this](TCommonDialog* dialog) {
      static_cast<TOpenDialog*>(dialog)->FileName = mine;
      return true;
    });
    f->NSaveAs->Click();
    ASSERT_TRUE(fs::exists(mine));
    saved = cwtest::FileContents(mine);
    before = Slots(cardtest::ReadTemplateInAnotherProcess(mine));
    program.dialogs.Records.clear();
  }
  void TearDown() override {
    Screen->SetCursor(crDefault);
    FormWH = nullptr;
  }

  // The saved card as the user opened it: the file as saved, read again.
  void OpenSavedCard() {
    {
      std::ofstream out(mine, std::ios::binary | std::ios::trunc);
      out << saved;
    }
    f->OpenNoDialog = true;
    f->TemplatePath = mine;
    f->NOpen->Click();
    f->Panel2->SetFocus();
    Settle();
  }

  // Where entry i's mark and words are, the list scrolled to show it.
  TRect EntryInView(TCheckListBox* list, int i) {
    if (list->ItemRect(i).Bottom > list->GetClientHeight() || list->ItemRect(i).Top < 0) list->SetTopIndex(i);
    return list->ItemRect(i);
  }
  TPoint MarkOf(TCheckListBox* list, int i) {
    const TRect r = EntryInView(list, i);
    return {r.Left + 3, (r.Top + r.Bottom) / 2};
  }
  TPoint WordsOf(TCheckListBox* list, int i) {
    const TRect r = EntryInView(list, i);
    return {r.Left + 40, (r.Top + r.Bottom) / 2};
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : f->Widget(), key, modifiers);
    Settle();
  }
  // Title 0 moved one pixel by an arrow key: a step of 撤消.
  void NudgeTitle() {
    TControl* title = f->TitleLabels[0];
    f->Shape1->Hide();
    WidgetClick(f->Panel2, {title->GetLeft() + 3, title->GetTop() + title->GetHeight() / 2});
    Settle();
    ASSERT_TRUE(f->Shape1->GetVisible());
    QTest::keyClick(f->Widget(), Qt::Key_Right);
    Settle();
    ASSERT_TRUE(f->DesignUndo.CanUndo());
  }

  CardProgram program;
  TMainForm* f = nullptr;
  const std::string mine = program.Home().File("mine/card.pmt");
  std::string saved;
  std::map<std::string, std::string> before;
};

// Stock card: fields 0-4 and 6 ticked (身份证号 is 4, 地址 5 unticked), titles
// 0-7 ticked, 8-12 not.
TEST_F(DesignGestures, EachGestureChangesOnlyItsOwnSlots) {
  TCheckListBox* fields = f->CheckListBox1;
  TCheckListBox* titles = f->CheckListBox2;
  ASSERT_TRUE(fields->GetChecked(4));
  ASSERT_FALSE(fields->GetChecked(5));
  ASSERT_TRUE(titles->GetChecked(7));
  ASSERT_FALSE(titles->GetChecked(8));
  struct Gesture {
    std::string name;
    std::function<void()> make;
    std::set<std::string> may;  // the keys it may change
    std::function<void()> check = nullptr;  // what the screen shows after it
    bool savesOnTheWay = false;  // what follows its own save is a change again
  };
  std::vector<Gesture> gestures;
  // A click that places, inside a placed field's box (a field is wider
  // than its words, so the card there looks empty): the item lands there.
  auto insideField = [this] {
    TControl* field = f->DBTexts[0];
    return TPoint{field->GetLeft() + field->GetWidth() - 4, field->GetTop() + 3};
  };
  auto placedAt = [this, insideField](std::function<TControl*()> item) {
    return [=, this] {
      const TPoint at = insideField();
      EXPECT_TRUE(item()->GetVisible());
      EXPECT_EQ(item()->GetLeft(), at.x);
      EXPECT_EQ(item()->GetTop(), at.y);
      EXPECT_EQ(f->BoxesItem, item());
      EXPECT_EQ(f->StatusBar1->GetPanels()->Items(1)->GetText(), "");
    };
  };
  ASSERT_TRUE(f->DBTexts[0]->GetVisible());
  const bool logoShown = f->SignPic->GetVisible();
  std::set<std::string> logoSlots = {"PageData21", "PageData22"};
  if (!logoShown) logoSlots.insert({"PageData41", "PageData47"});
  gestures.push_back({"标志图 placed by a click inside a placed field's box",
                      [=, this] {
                        if (f->SignPic->GetVisible()) f->NShowSignPic->Click();
                        f->NShowSignPic->Click();
                        WidgetClick(f->Panel2, insideField());
                        Settle();
                      },
                      logoSlots, placedAt([this] { return f->SignPic; })});
  for (const bool data : {true, false}) {
    TCheckListBox* list = data ? fields : titles;
    const int ticked = data ? 4 : 7, unticked = data ? 5 : 8;
    const std::string kind = data ? "field list: " : "title list: ";
    auto click = [list](TPoint at) {
      WidgetClick(list, at);
      Settle();
    };
    gestures.push_back({kind + "a click on a ticked entry's words", [=, this] { click(WordsOf(list, ticked)); }, {}});
    gestures.push_back({kind + "a click on an unticked entry's words", [=, this] { click(WordsOf(list, unticked)); }, {}});
    gestures.push_back({kind + "a click on a ticked entry's mark",
                        [=, this] { click(MarkOf(list, ticked)); }, TextSlots(data, ticked, false)});
    gestures.push_back({kind + "a click on an unticked entry's mark (not placed)",
                        [=, this] { click(MarkOf(list, unticked)); }, {}});
    gestures.push_back({kind + "a tick placed by a click on the card",
                        [=, this] {
                          click(MarkOf(list, unticked));
                          WidgetClick(f->Drawor, cardtest::EmptySpot(f));
                          Settle();
                        },
                        TextSlots(data, unticked, true)});
    gestures.push_back({kind + "a tick placed by a click inside a placed field's box",
                        [=, this] {
                          click(MarkOf(list, unticked));
                          WidgetClick(f->Panel2, insideField());
                          Settle();
                        },
                        TextSlots(data, unticked, true),
                        placedAt([=, this] { return f->CardText(data, size_t(unticked)); })});
    // 撤消 inside the view without texts takes back what the save keeps;
    // 显示文字 then shows the texts as the user has them.
    for (const bool showAgain : {false, true}) {
      const std::string then = showAgain ? ", then 显示文字" : "";
      auto viewAndUndo = [=, this] {
        Key(Qt::Key_S, Qt::ControlModifier);
        WidgetClick(f->BText, {5, 5});
        Key(Qt::Key_Z, Qt::ControlModifier);
        if (showAgain) WidgetClick(f->BText, {5, 5});
        Settle();
      };
      auto textAsMarked = [=, this](int index, bool marked) {
        return [=, this] {
          EXPECT_EQ(list->GetChecked(index), marked);
          EXPECT_EQ(f->CardText(data, size_t(index))->GetVisible(), marked && showAgain);
        };
      };
      gestures.push_back({kind + "an untick, saved, 不显示文字, 撤消" + then,
                          [=, this] {
                            click(MarkOf(list, ticked));
                            viewAndUndo();
                          },
                          {}, textAsMarked(ticked, true), true});
      gestures.push_back({kind + "a tick placed, saved, 不显示文字, 撤消" + then,
                          [=, this] {
                            click(MarkOf(list, unticked));
                            WidgetClick(f->Drawor, cardtest::EmptySpot(f));
                            viewAndUndo();
                          },
                          {}, textAsMarked(unticked, false), true});
    }
    gestures.push_back({kind + "Up from an unticked entry onto a ticked one",
                        [=, this] {
                          click(WordsOf(list, unticked));
                          Key(Qt::Key_Up);
                        },
                        {}});
    gestures.push_back({kind + "Down from a ticked entry onto an unticked one",
                        [=, this] {
                          click(WordsOf(list, ticked));
                          Key(Qt::Key_Down);
                        },
                        {}});
    gestures.push_back({kind + "Space on a ticked entry",
                        [=, this] {
                          click(WordsOf(list, ticked));
                          Key(Qt::Key_Space);
                        },
                        TextSlots(data, ticked, false)});
    gestures.push_back({kind + "Space on an unticked entry (not placed)",
                        [=, this] {
                          click(WordsOf(list, unticked));
                          Key(Qt::Key_Space);
                        },
                        {}});
    gestures.push_back({kind + "Escape", [=, this] {
                          click(WordsOf(list, ticked));
                          Key(Qt::Key_Escape);
                        },
                        {}});
  }
  gestures.push_back({"a click on an empty spot of the card", [this] {
                        WidgetClick(f->Drawor, cardtest::EmptySpot(f));
                        Settle();
                      },
                      {}});
  gestures.push_back({"不显示文字", [this] { WidgetClick(f->BText, {5, 5}); }, {}});
  gestures.push_back({"不显示文字, then 显示文字", [this] {
                        WidgetClick(f->BText, {5, 5});
                        WidgetClick(f->BText, {5, 5});
                      },
                      {}});
  gestures.push_back({"不显示文字, then a ticked entry's words", [=, this] {
                        WidgetClick(f->BText, {5, 5});
                        WidgetClick(fields, WordsOf(fields, 0));
                        Settle();
                      },
                      {}});
  for (TEdit* box : {f->Edit1, f->Edit2, f->EditLeft, f->EditTop, f->EditW, f->EditH})
    gestures.push_back({"a click into " + box->Name + " after choosing an entry",
                        [=, this] {
                          WidgetClick(fields, WordsOf(fields, 0));
                          WidgetClick(titles, WordsOf(titles, 1));
                          WidgetClick(box, {5, 5});
                          Settle();
                        },
                        {}});
  std::vector<std::pair<std::string, TWinControl*>> undoFrom = {
      {"the card", f->Panel2}, {"the field list", fields}, {"the title list", titles}};
  for (TEdit* box : {f->Edit1, f->Edit2, f->EditLeft, f->EditTop, f->EditW, f->EditH})
    undoFrom.push_back({box->Name, box});
  for (const auto& from : undoFrom) {
    TWinControl* focus = from.second;
    gestures.push_back({"a nudge, then 撤消 from " + from.first, [=, this] {
                          NudgeTitle();
                          if (auto* box = dynamic_cast<TEdit*>(focus))
                            WidgetClick(box, {5, 5});  // a click into the box, nothing typed
                          else
                            focus->SetFocus();
                          Settle();
                          Key(Qt::Key_Z, Qt::ControlModifier);
                        },
                        {}});
  }

  for (const Gesture& g : gestures)
    for (const bool escape : {false, true}) {
      SCOPED_TRACE(g.name + (escape ? ", then Escape" : ""));
      OpenSavedCard();
      g.make();
      if (g.check) g.check();
      if (escape) Key(Qt::Key_Escape);
      EXPECT_EQ(program.Messages(), std::vector<std::string>{});
      program.dialogs.Records.clear();
      // A gesture that may change nothing is no change the exit asks about.
      if (g.may.empty() && !g.savesOnTheWay) {
        EXPECT_FALSE(f->DesignModified());
      }
      // The file goes, so only this save can bring it back.
      fs::remove(mine);
      Key(Qt::Key_S, Qt::ControlModifier);
      ASSERT_TRUE(fs::exists(mine)) << "Ctrl+S saved nothing";
      const std::map<std::string, std::string> after = Slots(cardtest::ReadTemplateInAnotherProcess(mine));
      for (const auto& [slot, value] : before) {
        if (!g.may.count(slot)) {
          EXPECT_EQ(after.at(slot), value) << slot;
        }
      }
    }
}

// 不显示文字 is a view: the card shows no text, a save keeps every text the
// user placed as shown, and leaving the view (by its command or by a tick)
// shows every ticked text again, titles as well as fields.
TEST_F(DesignGestures, TheViewWithoutTextsHidesNothingTheSaveKeeps) {
  auto shownTexts = [this] {
    int shown = 0;
    for (int i = 0; i < kTextSlots; ++i)
      shown += f->DBTexts[size_t(i)]->GetVisible() + f->TitleLabels[size_t(i)]->GetVisible();
    return shown;
  };
  auto ticked = [this] {
    int marks = 0;
    for (int i = 0; i < kTextSlots; ++i) marks += f->CheckListBox1->GetChecked(i) + f->CheckListBox2->GetChecked(i);
    return marks;
  };
  struct Way {
    const char* name;
    std::function<void()> leave;
    int added;  // texts the way of leaving puts on the card besides
  } ways[] = {
      {"显示文字", [this] { WidgetClick(f->BText, {5, 5}); }, 0},
      {"a tick placed", [this] {
         WidgetClick(f->CheckListBox1, MarkOf(f->CheckListBox1, 5));
         WidgetClick(f->Drawor, cardtest::EmptySpot(f));
       }, 1},
      {"a tick, then Escape", [this] {
         WidgetClick(f->CheckListBox1, MarkOf(f->CheckListBox1, 5));
         Key(Qt::Key_Escape);
         EXPECT_FALSE(f->CheckListBox1->GetChecked(5));
       }, 0},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    OpenSavedCard();
    const int marks = ticked();
    ASSERT_EQ(shownTexts(), marks);
    WidgetClick(f->BText, {5, 5});
    Settle();
    ASSERT_EQ(shownTexts(), 0);
    fs::remove(mine);
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(mine)) << "Ctrl+S saved nothing";
    EXPECT_EQ(Slots(cardtest::ReadTemplateInAnotherProcess(mine)), before);
    way.leave();
    Settle();
    EXPECT_EQ(shownTexts(), marks + way.added);
    EXPECT_TRUE(f->BText->GetDown());
    EXPECT_EQ(f->NShowText->GetCaption(), "不显示文字(&TextNo)");
  }
  EXPECT_EQ(program.Messages(), std::vector<std::string>{});
}

}  // namespace
