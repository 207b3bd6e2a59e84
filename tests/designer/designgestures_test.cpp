// What each everyday gesture of the designer may change in the saved
// template: the gesture runs through the real events on the user's own
// saved card, the card is saved with Ctrl+S from where the focus is, and
// the file is read back by another process. The keys each gesture may
// change are named; every other slot keeps its bytes. A gesture later
// found to change something unasked joins the table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "anotherprocess.h"
#include "cardprogram.h"
#include "emptyspot.h"
#include "designer/cardtemplate.h"
#include "designer/editbox.h"
#include "designer/screenmm.h"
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
    FormEditBox = program.MakeKeptForm<TFormEditBox>();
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
    FormEditBox = nullptr;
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

  // A point of the item no other item on the card covers, clear of its
  // edges (a press there moves the item, it sizes nothing).
  TPoint FreePoint(TControl* c) { return FreeIn(c->GetBoundsRect(), [c](TControl* other) { return other == c; }); }
  // A point of the frame no item covers but the one it surrounds.
  TPoint FramePoint() {
    const TRect frame = f->Shape1->GetBoundsRect();
    return FreeIn(frame, [frame](TControl* other) {
      const TRect r = other->GetBoundsRect();
      return r.Left >= frame.Left && r.Top >= frame.Top && r.Right <= frame.Right && r.Bottom <= frame.Bottom;
    });
  }
  // A point of the layout picture where `c`'s box, placed there, covers no
  // shown item and lies on the card.
  TPoint PlaceFreeFor(TControl* c) {
    const TRect card = f->Drawor->GetBoundsRect();
    for (int y = card.Top + 4; y + c->GetHeight() < card.Bottom; y += 4)
      for (int x = card.Left + 4; x + c->GetWidth() < card.Right; x += 4) {
        const TRect box = Bounds(x - 2, y - 2, c->GetWidth() + 4, c->GetHeight() + 4);
        bool covered = false;
        for (TControl* other : f->DesignPlaceControls()) {
          TRect common;
          covered = covered || (other != c && other->GetParent() == f->Shape1->GetParent() && other->GetVisible() &&
                                IntersectRect(common, other->GetBoundsRect(), box));
        }
        if (!covered) return TPoint{x - card.Left, y - card.Top};
      }
    ADD_FAILURE() << "no free place on the card";
    return cardtest::EmptySpot(f);
  }
  TPoint FreeIn(const TRect& area, const std::function<bool(TControl*)>& mayCover) {
    for (int y = area.Top + 5; y <= area.Bottom - 5; y += 2)
      for (int x = area.Left + 5; x <= area.Right - 5; x += 3) {
        bool covered = false;
        for (TControl* other : f->DesignPlaceControls())
          covered = covered || (!mayCover(other) && other->GetParent() == f->Shape1->GetParent() &&
                                other->GetVisible() && PtInRect(other->GetBoundsRect(), TPoint{x, y}));
        if (!covered) return TPoint{x, y};
      }
    ADD_FAILURE() << "no free point";
    return TPoint{-1, -1};
  }

  // The logo on the card, placed on an empty spot where the card hides it;
  // the slots that placing changes.
  std::set<std::string> LogoOnTheCard() {
    if (f->SignPic->GetVisible()) return {};
    f->NShowSignPic->Click();
    WidgetClick(f->Drawor, cardtest::EmptySpot(f));
    Settle();
    return {"PageData21", "PageData22", "PageData41", "PageData47"};
  }

  // The card as a row of a table left it, saved with Ctrl+S and kept under
  // the row's own name: the rows are read back together at the end.
  void SaveRow(const std::string& name, std::set<std::string> may,
               std::map<std::string, std::string> expectedSlots = {}) {
    fs::remove(mine);
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(mine)) << "Ctrl+S saved nothing";
    const std::string kept = program.Home().File("rows/" + std::to_string(rows.size()) + ".pmt");
    fs::create_directories(fs::path(kept).parent_path());
    fs::copy_file(mine, kept, fs::copy_options::overwrite_existing);
    rows.push_back({name, kept, before, std::move(may), std::move(expectedSlots)});
  }
  // Every row's file read by one other process: only the slots the row
  // may change differ from the card it began with.
  void CheckRows() {
    std::vector<std::string> files;
    for (const Row& row : rows) files.push_back(row.file);
    const std::vector<CardTemplate> read = cardtest::ReadTemplatesInAnotherProcess(files);
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].name);
      const std::map<std::string, std::string> after = Slots(read[i]);
      for (const auto& [slot, value] : rows[i].began)
        if (!rows[i].may.count(slot)) {
          EXPECT_EQ(after.at(slot), value) << slot;
        }
      for (const auto& [slot, value] : rows[i].expected) EXPECT_EQ(after.at(slot), value) << slot;
    }
    rows.clear();
  }
  struct Row {
    std::string name, file;
    std::map<std::string, std::string> began;
    std::set<std::string> may;
    std::map<std::string, std::string> expected;
  };
  std::vector<Row> rows;

  CardProgram program;
  TMainForm* f = nullptr;
  const std::string mine = program.Home().File("mine/card.pmt");
  std::string saved;
  std::map<std::string, std::string> before;
  // Slots a gesture names with the values the file must hold after it.
  std::map<std::string, std::string> expected;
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
      EXPECT_EQ(f->PositionedItem(), item());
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

  // A picture item framed by a click (placed first where the card hides
  // it), a value typed into one of its position boxes and Return, then a
  // click on it that only chooses it, or a drag: the file holds the typed
  // value, moved by the drag and by nothing else. Ctrl+Z after the click
  // takes back the typed value, and only that.
  struct PictureSlots {
    const char* name;
    TImage* item;
    TMenuItem* show;
    std::string left, top, width, height;
    std::set<std::string> shown;
  };
  const PictureSlots pictures[] = {
      {"标志图", f->SignPic, f->NShowSignPic, "PageData22", "PageData21", "PageData7", "PageData8",
       {"PageData41", "PageData47"}},
      {"图一", f->PicOne, f->NShowPhoto, "PageData26", "PageData25", "PageData5", "PageData6",
       {"PageData43", "PageData49"}},
      {"条码", f->BarcodeSet, f->NBarcodeS, "PageData31", "PageData32", "PageData11", "PageData12", {"PageData50"}},
      {"印章", f->ImageZhang, f->NZhang, "PageData33", "PageData34", "PageData36", "PageData37", {"PageData57"}}};
  auto middle = [this](TControl* c) { return FreePoint(c); };
  auto framePicture = [this, middle](const PictureSlots& p) {
    if (!p.item->GetVisible()) {
      p.show->Click();
      WidgetClick(f->Drawor, cardtest::EmptySpot(f));
    } else {
      WidgetClick(f->Panel2, middle(p.item));
    }
    Settle();
    ASSERT_TRUE(f->Shape1->GetVisible());
    ASSERT_EQ(f->PositionedItem(), p.item);
  };
  auto slotsOf = [](const PictureSlots& p) {
    std::set<std::string> keys = {p.left, p.top, p.width, p.height};
    keys.insert(p.shown.begin(), p.shown.end());
    return keys;
  };
  struct Typed {
    const char* box;
    TEdit* edit;
    int by;  // added to what the box showed
  };
  const Typed typings[] = {{"X", f->EditLeft, 7}, {"Y", f->EditTop, 5}, {"W", f->EditW, 10}, {"H", f->EditH, 6}};
  for (const PictureSlots& p : pictures)
    for (const Typed& t : typings)
      for (const int then : {0, 1, 2}) {  // a click, a drag, a click and Ctrl+Z
        const char* thens[] = {"a click on it", "a drag of it by 9, 6", "a click on it, then Ctrl+Z"};
        gestures.push_back(
            {std::string(p.name) + ": " + t.box + " typed, then " + thens[then],
             [=, this] {
               framePicture(p);
               TImage* item = p.item;
               const TRect was = item->GetBoundsRect();
               cwtest::TypeOver(t.edit, std::to_string(std::stoi(t.edit->GetText()) + t.by));
               QTest::keyClick(t.edit->Widget(), Qt::Key_Return);
               Settle();
               TRect typed = was;
               if (t.edit == f->EditLeft) OffsetRect(typed, t.by, 0);
               if (t.edit == f->EditTop) OffsetRect(typed, 0, t.by);
               if (t.edit == f->EditW) typed.Right += t.by;
               if (t.edit == f->EditH) typed.Bottom += t.by;
               ASSERT_EQ(item->GetBoundsRect(), typed);
               if (then == 1) {
                 cwtest::DragBy(f->Panel2, middle(item), 9, 6);
                 // Moved by the drag, and kept on the card as far as it fits.
                 const TRect card = f->Drawor->GetBoundsRect();
                 const int left = std::clamp(typed.Left + 9, card.Left, std::max(card.Left, card.Right - typed.Width()));
                 const int top = std::clamp(typed.Top + 6, card.Top, std::max(card.Top, card.Bottom - typed.Height()));
                 OffsetRect(typed, left - typed.Left, top - typed.Top);
               } else {
                 WidgetClick(f->Panel2, middle(item));
                 Settle();
               }
               EXPECT_EQ(item->GetBoundsRect(), typed);
               if (then == 2) {
                 Key(Qt::Key_Z, Qt::ControlModifier);
                 typed = was;
                 EXPECT_EQ(item->GetBoundsRect(), typed);
               }
               // The boxes and the frame show the item where it is.
               EXPECT_EQ(f->EditW->GetText(), std::to_string(typed.Width()));
               EXPECT_EQ(f->EditLeft->GetText(), std::to_string(typed.Left - f->Drawor->GetLeft()));
               EXPECT_EQ(f->Shape1->GetBoundsRect(),
                         Rect(typed.Left - 2, typed.Top - 2, typed.Right + 2, typed.Bottom + 2));
               expected = {{p.left, std::to_string(typed.Left)},
                           {p.top, std::to_string(typed.Top)},
                           {p.width, std::to_string(typed.Width())},
                           {p.height, std::to_string(typed.Height())}};
             },
             slotsOf(p)});
      }

  // 实际大小 in 版面设置 on the logo typed smaller than its picture: the
  // frame and the boxes take its new box, and a click then keeps it.
  gestures.push_back({"标志图: W and H typed, 实际大小 in 版面设置, then a click on it",
                      [=, this] {
                        const PictureSlots& p = pictures[0];
                        framePicture(p);
                        TGraphic* own = f->SignPic->GetPicture()->GetGraphic();
                        ASSERT_TRUE(own && own->GetWidth() > 20 && own->GetHeight() > 20);
                        for (TEdit* box : {f->EditW, f->EditH}) {
                          cwtest::TypeOver(box, "18");
                          QTest::keyClick(box->Widget(), Qt::Key_Return);
                        }
                        Settle();
                        ASSERT_EQ(f->SignPic->GetWidth(), 18);
                        f->NSetWH->Click();
                        ASSERT_TRUE(FormWH->GetVisible());
                        if (!FormWH->CheckBox3->GetChecked()) WidgetClick(FormWH->CheckBox3, {5, 5});
                        QTest::mouseClick(FormWH->Button1->Widget(), Qt::LeftButton);
                        Settle();
                        ASSERT_FALSE(FormWH->GetVisible());
                        const TRect box = f->SignPic->GetBoundsRect();
                        ASSERT_EQ(box.Width(), own->GetWidth());
                        ASSERT_EQ(box.Height(), own->GetHeight());
                        EXPECT_EQ(f->Shape1->GetBoundsRect(), Rect(box.Left - 2, box.Top - 2, box.Right + 2, box.Bottom + 2));
                        EXPECT_EQ(f->EditW->GetText(), std::to_string(box.Width()));
                        EXPECT_EQ(f->EditH->GetText(), std::to_string(box.Height()));
                        WidgetClick(f->Panel2, middle(f->SignPic));
                        Settle();
                        EXPECT_EQ(f->SignPic->GetBoundsRect(), box);
                        expected = {{p.left, std::to_string(box.Left)},
                                    {p.top, std::to_string(box.Top)},
                                    {p.width, std::to_string(box.Width())},
                                    {p.height, std::to_string(box.Height())},
                                    {"PageData55", "0"}};
                      },
                      [&] {
                        std::set<std::string> keys = slotsOf(pictures[0]);
                        keys.insert("PageData55");
                        return keys;
                      }()});

  // Two ticks armed one after the other, then a click on the card: only
  // the second text is placed; the first stays as it was, also after 撤消.
  for (const bool fieldFirst : {true, false})
    for (const bool undo : {false, true}) {
      TCheckListBox* first = fieldFirst ? fields : titles;
      TCheckListBox* second = fieldFirst ? titles : fields;
      const int firstIndex = fieldFirst ? 5 : 8, secondIndex = fieldFirst ? 8 : 5;
      gestures.push_back({std::string(fieldFirst ? "a field's tick, then a title's" : "a title's tick, then a field's") +
                              ", then a click on the card" + (undo ? ", then Ctrl+Z" : ""),
                          [=, this] {
                            WidgetClick(first, MarkOf(first, firstIndex));
                            Settle();
                            WidgetClick(second, MarkOf(second, secondIndex));
                            Settle();
                            WidgetClick(f->Drawor, cardtest::EmptySpot(f));
                            Settle();
                            if (undo) Key(Qt::Key_Z, Qt::ControlModifier);
                            EXPECT_FALSE(first->GetChecked(firstIndex));
                            EXPECT_FALSE(f->CardText(fieldFirst, size_t(firstIndex))->GetVisible());
                            EXPECT_EQ(second->GetChecked(secondIndex), !undo);
                            EXPECT_EQ(f->CardText(!fieldFirst, size_t(secondIndex))->GetVisible(), !undo);
                          },
                          undo ? std::set<std::string>{} : TextSlots(!fieldFirst, secondIndex, true)});
    }

  // 版面设置 with a new layout size, then 取消 at its question: the card
  // stays as it was.
  gestures.push_back({"版面设置 with a new 底图大小, then 取消 at its question",
                      [this] {
                        const TRect card = f->Drawor->GetBoundsRect(), panel = f->Panel2->GetBoundsRect();
                        f->NSetWH->Click();
                        ASSERT_TRUE(FormWH->GetVisible());
                        cwtest::TypeOver(FormWH->Edit8, PixelsAsMm(card.Width() + 30, ScreenPixelsPerMm()));
                        program.dialogs.Answer(IDCANCEL);
                        QTest::mouseClick(FormWH->Button1->Widget(), Qt::LeftButton);
                        Settle();
                        ASSERT_EQ(program.dialogs.Pending(), 0u);
                        ASSERT_EQ(program.Messages().size(), 1u);
                        EXPECT_EQ(program.Messages()[0].rfind("保存", 0), 0u);
                        program.dialogs.Records.clear();
                        EXPECT_EQ(f->Drawor->GetBoundsRect(), card);
                        EXPECT_EQ(f->Panel2->GetBoundsRect(), panel);
                        EXPECT_FALSE(f->DesignUndo.CanUndo());
                        FormWH->Hide();  // closed without 确定
                        Settle();
                      },
                      {}});

  // A placing click on the card's last pixel: the item lies on the card.
  gestures.push_back({"a title placed by a click on the card's last pixel",
                      [=, this] {
                        WidgetClick(titles, MarkOf(titles, 8));
                        Settle();
                        WidgetClick(f->Drawor, {f->Drawor->GetWidth() - 1, f->Drawor->GetHeight() - 1});
                        Settle();
                        TControl* title = f->TitleLabels[8];
                        ASSERT_TRUE(title->GetVisible());
                        const TRect card = f->Drawor->GetBoundsRect();
                        EXPECT_EQ(title->GetLeft(), card.Right - title->GetWidth());
                        EXPECT_EQ(title->GetTop(), card.Bottom - title->GetHeight());
                        expected = {{"Left28", std::to_string(title->GetLeft())}, {"Top28", std::to_string(title->GetTop())}};
                      },
                      TextSlots(false, 8, true)});
  gestures.push_back({"标志图 placed by a click on the card's last pixel",
                      [=, this] {
                        if (f->SignPic->GetVisible()) f->NShowSignPic->Click();
                        f->NShowSignPic->Click();
                        WidgetClick(f->Drawor, {f->Drawor->GetWidth() - 1, f->Drawor->GetHeight() - 1});
                        Settle();
                        const TRect card = f->Drawor->GetBoundsRect(), logo = f->SignPic->GetBoundsRect();
                        ASSERT_TRUE(f->SignPic->GetVisible());
                        EXPECT_EQ(logo.Right, card.Right);
                        EXPECT_EQ(logo.Bottom, card.Bottom);
                        expected = {{"PageData22", std::to_string(logo.Left)}, {"PageData21", std::to_string(logo.Top)}};
                      },
                      logoSlots});
  // One rule for every press while a placement waits: a right click places
  // nothing, on the bare card as on a field's box; the second press of a
  // double click that placed opens no editor.
  for (const bool onField : {false, true})
    gestures.push_back({std::string("a right click on ") + (onField ? "a field's box" : "the bare card") +
                            " while a title's tick waits",
                        [=, this] {
                          WidgetClick(titles, MarkOf(titles, 8));
                          Settle();
                          if (onField)
                            WidgetClick(f->Panel2, insideField(), Qt::RightButton);
                          else
                            WidgetClick(f->Drawor, cardtest::EmptySpot(f), Qt::RightButton);
                          Settle();
                          EXPECT_TRUE(f->PlacementAwaited());
                          EXPECT_FALSE(f->TitleLabels[8]->GetVisible());
                        },
                        {}});
  gestures.push_back({"a title placed by a double click inside a field's box",
                      [=, this] {
                        WidgetClick(titles, MarkOf(titles, 8));
                        Settle();
                        WindowClick(f->Panel2, insideField(), Qt::LeftButton, true);
                        Settle();
                        EXPECT_TRUE(f->TitleLabels[8]->GetVisible());
                        EXPECT_FALSE(FormEditBox->GetVisible()) << "the 文本 editor opened";
                        FormEditBox->Hide();
                      },
                      TextSlots(false, 8, true)});

  for (const Gesture& g : gestures)
    for (const bool escape : {false, true}) {
      SCOPED_TRACE(g.name + (escape ? ", then Escape" : ""));
      OpenSavedCard();
      expected.clear();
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
      for (const auto& [slot, value] : expected) EXPECT_EQ(after.at(slot), value) << slot;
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

// One chosen item: after a text or the logo was clicked, an entry's words,
// its mark (a tick placed on the card) or a value typed for the entry's
// text choose that text; Right twice, a drag of the frame and Delete then
// act on it alone (Delete acts on no card item). In the view without
// texts the chosen text is hidden: it has no frame and nothing moves.
TEST_F(DesignGestures, OnlyTheChosenItemMoves) {
  TCheckListBox* fields = f->CheckListBox1;
  enum Chooser { Words, Mark, Typed };
  enum Act { Right, FrameDrag, Delete };
  const char* choosers[] = {"its entry's words", "its entry's mark", "a value typed for it"};
  const char* acts[] = {"Right twice", "a drag of the frame by 10, 10", "Delete"};
  for (const bool view : {false, true})
    for (const bool logoFirst : {false, true})
      for (const Chooser chooser : {Words, Mark, Typed})
        for (const Act act : {Right, FrameDrag, Delete}) {
          if (view && chooser == Mark) continue;  // a tick leaves the view
          const std::string name = std::string(view ? "不显示文字, " : "") + (logoFirst ? "the logo" : "姓名") +
                                   " clicked, a field chosen by " + choosers[chooser] + ", then " + acts[act];
          SCOPED_TRACE(name);
          OpenSavedCard();
          std::set<std::string> may = logoFirst ? LogoOnTheCard() : std::set<std::string>{};
          TControl* first = logoFirst ? static_cast<TControl*>(f->SignPic) : f->DBTexts[0];
          WidgetClick(f->Panel2, FreePoint(first));
          Settle();
          ASSERT_TRUE(f->Shape1->GetVisible());
          if (view) WidgetClick(f->BText, {5, 5});
          const int index = chooser == Mark ? 5 : 1;
          TControl* chosen = f->DBTexts[size_t(index)];
          ASSERT_EQ(fields->GetChecked(index), chooser != Mark);
          if (chooser == Mark) {
            WidgetClick(fields, MarkOf(fields, index));
            Settle();
            WidgetClick(f->Drawor, PlaceFreeFor(chosen));
          } else {
            WidgetClick(fields, WordsOf(fields, index));
          }
          Settle();
          if (chooser == Typed) {
            const std::string shown = f->EditLeft->GetText();
            cwtest::TypeOver(f->EditLeft, shown.empty() ? "200" : std::to_string(std::stoi(shown) + 7));
            QTest::keyClick(f->EditLeft->Widget(), Qt::Key_Return);
            Settle();
          }
          if (!view) {
            may.merge(TextSlots(true, index, true));
            // The boxes and the frame show the chosen text.
            ASSERT_TRUE(f->Shape1->GetVisible());
            EXPECT_EQ(f->Shape1->GetBoundsRect(), chosen->GetBoundsRect());
            EXPECT_EQ(f->EditLeft->GetText(), std::to_string(chosen->GetLeft() - f->Drawor->GetLeft()));
          } else {
            EXPECT_FALSE(chosen->GetVisible());
            EXPECT_FALSE(f->Shape1->GetVisible()) << "a frame around a hidden text";
          }
          std::map<TControl*, TRect> was;
          for (TControl* c : f->DesignPlaceControls()) was[c] = c->GetBoundsRect();
          if (act == Right) {
            if (chooser != Typed) f->Panel2->SetFocus();
            Key(Qt::Key_Right);
            Key(Qt::Key_Right);
          } else if (act == FrameDrag) {
            const TPoint at = f->Shape1->GetVisible() ? FramePoint() : TPoint{-1, -1};
            if (at.x >= 0) cwtest::DragBy(f->Panel2, at, 10, 10);
          } else {
            f->Panel2->SetFocus();
            Key(Qt::Key_Delete);
          }
          const int dx = view ? 0 : act == Right ? 2 : act == FrameDrag ? 10 : 0;
          const int dy = view ? 0 : act == FrameDrag ? 10 : 0;
          for (const auto& [c, rect] : was) {
            if (c == chosen) {
              EXPECT_EQ(c->GetLeft(), rect.Left + dx) << "the chosen text";
              EXPECT_EQ(c->GetTop(), rect.Top + dy) << "the chosen text";
            } else if (c == f->DBTexts[0] || c == f->SignPic || c == f->TitleLabels[0]) {
              EXPECT_EQ(c->GetBoundsRect(), rect) << (c == first ? "the item clicked before" : "an item not chosen");
            }
          }
          program.dialogs.Records.clear();
          SaveRow(name, may);
        }
  CheckRows();
}

// A click on a low title or field, and a second press on the frame that
// click put around it, change no slot: the texts' least height applies
// only when a drag or a resize changes the text. On the start-up card and
// on 打卡机模板/1, with the text 14, 16 and 18 pixels high.
TEST_F(DesignGestures, AClickOrAPressOnTheFrameOfALowTextChangesNothing) {
  for (const bool library : {false, true}) {
    if (library) {
      f->OpenLibraryTemplate("打卡机模板", 1, "打卡机模板");
      program.dialogs.AnswerDialog([this](TCommonDialog* dialog) {
        static_cast<TOpenDialog*>(dialog)->FileName = mine;
        return true;
      });
      f->NSaveAs->Click();
      Settle();
      program.dialogs.Records.clear();
    }
    // The first title and the first field the card shows.
    int title = -1, field = -1;
    for (int i = kTextSlots - 1; i >= 0; --i) {
      if (f->TitleLabels[size_t(i)]->GetVisible()) title = i;
      if (f->DBTexts[size_t(i)]->GetVisible()) field = i;
    }
    ASSERT_GE(title, 0);
    ASSERT_GE(field, 0);
    for (const int height : {14, 16, 18}) {
      CardTemplate design = LoadCardTemplate(mine);
      design.titles[size_t(title)].height = height;
      design.dataTexts[size_t(field)].height = height;
      SaveCardTemplate(mine, design);
      saved = cwtest::FileContents(mine);
      before = Slots(LoadCardTemplate(mine));
      for (const bool isTitle : {true, false})
        for (const bool pressFrame : {false, true}) {
          const std::string name = std::string(library ? "打卡机模板/1: " : "start-up card: ") +
                                   (isTitle ? "a title " : "a field ") + std::to_string(height) + " px high, " +
                                   (pressFrame ? "a click and a press on its frame" : "a click");
          SCOPED_TRACE(name);
          OpenSavedCard();
          TControl* text = isTitle ? static_cast<TControl*>(f->TitleLabels[size_t(title)]) : f->DBTexts[size_t(field)];
          ASSERT_EQ(text->GetHeight(), height);
          const TRect was = text->GetBoundsRect();
          const TPoint at = FreePoint(text);
          WidgetClick(f->Panel2, at);
          Settle();
          ASSERT_TRUE(f->Shape1->GetVisible());
          if (pressFrame) {
            WidgetClick(f->Panel2, at);
            Settle();
          }
          EXPECT_EQ(text->GetBoundsRect(), was);
          SaveRow(name, {});
        }
    }
  }
  CheckRows();
}

// A drag that takes the pointer 12 pixels past an edge of the card panel
// leaves the item at that edge of the card, whatever it is; Escape during
// a drag puts the item back where the press found it.
TEST_F(DesignGestures, ADragPastThePanelsEdgeLeavesTheItemAtTheCardsEdge) {
  enum Edge { Left, Top, RightEdge, Bottom, Escape };
  const char* edges[] = {"left", "top", "right", "bottom", "Escape during the drag"};
  for (const int which : {0, 1, 2})
    for (const Edge edge : {Left, Top, RightEdge, Bottom, Escape}) {
      const std::string name = std::string(which == 0 ? "标志图" : which == 1 ? "a title" : "a field") + ", " + edges[edge];
      SCOPED_TRACE(name);
      OpenSavedCard();
      const std::set<std::string> placed = which == 0 ? LogoOnTheCard() : std::set<std::string>{};
      std::set<std::string> may = placed;
      TControl* item = which == 0 ? static_cast<TControl*>(f->SignPic)
                                  : which == 1 ? static_cast<TControl*>(f->TitleLabels[0]) : f->DBTexts[0];
      ASSERT_TRUE(item->GetVisible());
      const TRect was = item->GetBoundsRect(), card = f->Drawor->GetBoundsRect();
      const TPoint from = FreePoint(item);
      const int pw = f->Panel2->GetWidth(), ph = f->Panel2->GetHeight();
      const TPoint to = edge == Left ? TPoint{-12, from.y}
                        : edge == Top ? TPoint{from.x, -12}
                        : edge == RightEdge ? TPoint{pw + 12, from.y}
                        : edge == Bottom ? TPoint{from.x, ph + 12}
                                         : TPoint{from.x + 30, from.y + 20};
      SendMouse(f->Panel2, QEvent::MouseMove, from, Qt::NoButton);
      SendMouse(f->Panel2, QEvent::MouseButtonPress, from, Qt::LeftButton);
      SendMouse(f->Panel2, QEvent::MouseMove, to, Qt::LeftButton);
      if (edge == Escape) Key(Qt::Key_Escape);
      SendMouse(f->Panel2, QEvent::MouseButtonRelease, to, Qt::NoButton);
      Settle();
      const TRect now = item->GetBoundsRect();
      TPoint expectedAt{was.Left, was.Top};
      if (edge == Left) expectedAt.x = card.Left;
      if (edge == Top) expectedAt.y = card.Top;
      if (edge == RightEdge) expectedAt.x = card.Right - now.Width();
      if (edge == Bottom) expectedAt.y = card.Bottom - now.Height();
      EXPECT_EQ(now.Left, expectedAt.x);
      EXPECT_EQ(now.Top, expectedAt.y);
      EXPECT_TRUE(now.Left >= card.Left && now.Right <= card.Right && now.Top >= card.Top && now.Bottom <= card.Bottom)
          << "the item left the card";
      if (edge == Escape) {
        EXPECT_EQ(now, was);
      }
      std::map<std::string, std::string> expectedSlots;
      if (which == 0) {
        may.merge(std::set<std::string>{"PageData21", "PageData22"});
        expectedSlots = {{"PageData22", std::to_string(expectedAt.x)}, {"PageData21", std::to_string(expectedAt.y)}};
      } else {
        may.merge(TextSlots(which == 2, 0, true));
        const std::string n = which == 2 ? "1" : "2";
        expectedSlots = {{"Left" + n + "0", std::to_string(expectedAt.x)}, {"Top" + n + "0", std::to_string(expectedAt.y)}};
      }
      if (edge == Escape) may = placed;
      program.dialogs.Records.clear();
      SaveRow(name, may, expectedSlots);
    }
  CheckRows();
}

}  // namespace

namespace {

// One design item with the template slots of its place and size.
struct SlotsOfItem {
  const char* name;
  std::function<TControl*(TMainForm*)> item;
  std::string left, top, width, height;
};

const SlotsOfItem kResizedItems[] = {
    {"图一", [](TMainForm* f) { return static_cast<TControl*>(f->PicOne); }, "PageData26", "PageData25", "PageData5",
     "PageData6"},
    {"标志图", [](TMainForm* f) { return static_cast<TControl*>(f->SignPic); }, "PageData22", "PageData21", "PageData7",
     "PageData8"},
    {"姓名", [](TMainForm* f) { return static_cast<TControl*>(f->DBTexts[0]); }, "Left10", "Top10", "HeightWidth10",
     "HeightWidth00"},
    {"a title", [](TMainForm* f) { return static_cast<TControl*>(f->TitleLabels[0]); }, "Left20", "Top20", "NDBHW10",
     "NDBHW00"},
};

std::map<std::string, std::string> SlotsAt(const SlotsOfItem& s, const TRect& r) {
  return {{s.left, std::to_string(r.Left)},
          {s.top, std::to_string(r.Top)},
          {s.width, std::to_string(r.Width())},
          {s.height, std::to_string(r.Height())}};
}

}  // namespace

// Each of the eight handles of the photo, the logo, 姓名 and a title taken
// 30 pixels past the card's edge: the edges held stop at the card's edge,
// the others stay where they were.
TEST_F(DesignGestures, AResizePastTheCardsEdgeMovesOnlyTheEdgesHeld) {
  enum { L = 1, R = 2, T = 4, B = 8 };
  const std::pair<const char*, int> handles[] = {{"left", L},       {"right", R},     {"top", T},
                                                 {"bottom", B},     {"top-left", T | L}, {"top-right", T | R},
                                                 {"bottom-left", B | L}, {"bottom-right", B | R}};
  for (const SlotsOfItem& s : kResizedItems)
    for (const auto& [handleName, held] : handles) {
      const std::string name = std::string(s.name) + ", the " + handleName + " handle";
      SCOPED_TRACE(name);
      OpenSavedCard();
      TControl* item = s.item(f);
      std::set<std::string> may = item == f->SignPic ? LogoOnTheCard() : std::set<std::string>{};
      // The stock card's seal lies over the photo's bottom edge.
      if (item == f->PicOne && f->ImageZhang->GetVisible()) {
        f->NZhang->Click();
        may.insert("PageData57");
      }
      ASSERT_TRUE(item->GetVisible());
      const TRect was = item->GetBoundsRect(), card = f->Drawor->GetBoundsRect();
      // A point of the handle's zone no other item covers.
      auto spread = [](bool low, bool high, int from, int to) {
        return low ? std::pair{from, from + 3} : high ? std::pair{to - 4, to - 1} : std::pair{from + 6, to - 6};
      };
      const auto xs = spread(held & L, held & R, was.Left, was.Right);
      const auto ys = spread(held & T, held & B, was.Top, was.Bottom);
      TPoint from{-1, -1};
      for (int y = ys.first; y <= ys.second && from.x < 0; ++y)
        for (int x = xs.first; x <= xs.second && from.x < 0; ++x)
          if (f->Panel2->ControlAtPos({x, y}) == item) from = {x, y};
      ASSERT_GE(from.x, 0) << "every point of the handle is covered";
      const TPoint to{held & L ? card.Left - 30 : held & R ? card.Right + 30 : from.x,
                      held & T ? card.Top - 30 : held & B ? card.Bottom + 30 : from.y};
      SendMouse(f->Panel2, QEvent::MouseMove, from, Qt::NoButton);
      SendMouse(f->Panel2, QEvent::MouseButtonPress, from, Qt::LeftButton);
      SendMouse(f->Panel2, QEvent::MouseMove, to, Qt::LeftButton);
      SendMouse(f->Panel2, QEvent::MouseButtonRelease, to, Qt::NoButton);
      Settle();
      TRect expectedAt = was;
      if (held & L) expectedAt.Left = std::min(card.Left, was.Left);
      if (held & R) expectedAt.Right = std::max(card.Right, was.Right);
      if (held & T) expectedAt.Top = std::min(card.Top, was.Top);
      if (held & B) expectedAt.Bottom = std::max(card.Bottom, was.Bottom);
      EXPECT_EQ(item->GetBoundsRect(), expectedAt);
      // The boxes follow a chosen item (a press chooses a picture).
      if (f->PositionedItem() == item) {
        EXPECT_EQ(f->EditLeft->GetText(), std::to_string(expectedAt.Left - card.Left));
        EXPECT_EQ(f->EditW->GetText(), std::to_string(expectedAt.Width()));
      }
      may.merge(std::set<std::string>{s.left, s.top, s.width, s.height});
      EXPECT_EQ(program.Messages(), std::vector<std::string>{});
      program.dialogs.Records.clear();
      SaveRow(name, may, SlotsAt(s, expectedAt));
    }
  CheckRows();
}

// An arrow key on an item that sticks out past the card's right edge, one
// past its bottom, and the stock card's title that sits a pixel past it:
// one step the key's way, or none where the step takes it further off the
// card; its size stays.
TEST_F(DesignGestures, AnArrowKeyStepsOnceItsWayAndNeverFurtherOffTheCard) {
  const TRect card = f->Drawor->GetBoundsRect();
  // The stock card's title lies past the bottom; 姓名 and the photo are
  // put past the right and the bottom edge in the saved card.
  int low = -1;
  for (int i = 0; i < kTextSlots; ++i)
    if (f->TitleLabels[size_t(i)]->GetVisible() && f->TitleLabels[size_t(i)]->GetBoundsRect().Bottom > card.Bottom)
      low = i;
  ASSERT_GE(low, 0) << "no title of the stock card lies past its bottom";
  ASSERT_TRUE(f->PicOne->GetVisible());
  CardTemplate design = LoadCardTemplate(mine);
  design.dataTexts[0].left = card.Right - design.dataTexts[0].width + 50;
  design.pageData[25] = card.Bottom - design.pageData[6] + 40;
  SaveCardTemplate(mine, design);
  saved = cwtest::FileContents(mine);
  before = Slots(LoadCardTemplate(mine));
  const std::string n = std::to_string(low);
  const SlotsOfItem items[] = {
      kResizedItems[2],
      kResizedItems[0],
      {"the stock card's title", [low](TMainForm* f) { return static_cast<TControl*>(f->TitleLabels[size_t(low)]); },
       "Left2" + n, "Top2" + n, "NDBHW1" + n, "NDBHW0" + n},
  };
  const std::tuple<const char*, Qt::Key, int, int> keys[] = {
      {"Left", Qt::Key_Left, -1, 0}, {"Right", Qt::Key_Right, 1, 0}, {"Up", Qt::Key_Up, 0, -1}, {"Down", Qt::Key_Down, 0, 1}};
  for (const SlotsOfItem& s : items)
    for (const auto& [keyName, key, dx, dy] : keys) {
      const std::string name = std::string(s.name) + ", " + keyName;
      SCOPED_TRACE(name);
      OpenSavedCard();
      TControl* item = s.item(f);
      const TRect was = item->GetBoundsRect();
      ASSERT_TRUE(was.Right > card.Right || was.Bottom > card.Bottom) << "the item lies on the card";
      WidgetClick(f->Panel2, FreePoint(item));
      Settle();
      ASSERT_EQ(f->PositionedItem(), item);
      f->Panel2->SetFocus();
      Key(key);
      TRect expectedAt = was;
      OffsetRect(expectedAt, dx, dy);
      const bool furtherOff = (dx < 0 && expectedAt.Left < card.Left) || (dx > 0 && expectedAt.Right > card.Right) ||
                              (dy < 0 && expectedAt.Top < card.Top) || (dy > 0 && expectedAt.Bottom > card.Bottom);
      if (furtherOff) expectedAt = was;
      EXPECT_EQ(item->GetBoundsRect(), expectedAt);
      EXPECT_EQ(program.Messages(), std::vector<std::string>{});
      program.dialogs.Records.clear();
      SaveRow(name, {s.left, s.top}, SlotsAt(s, expectedAt));
    }
  CheckRows();
}

// X, Y, W and H typed for 姓名 and the logo, at the card's edge, inside
// it and past it: stored as typed. A place below 0 or a size below the
// least the item may have is stored as that least; the box shows it at
// once and the user is told once.
TEST_F(DesignGestures, ATypedValueIsStoredAsTypedOrTheBoxShowsWhatIsStored) {
  enum Where { At, Inside, Past, Below };
  const char* wheres[] = {"at the card's edge", "inside the card", "past the card's edge", "below what it can take"};
  for (const int which : {2, 1})
    for (int box = 0; box < 4; ++box)
      for (const Where where : {At, Inside, Past, Below}) {
        const SlotsOfItem& s = kResizedItems[size_t(which)];
        const char* boxNames[] = {"X", "Y", "W", "H"};
        const std::string name = std::string(s.name) + ": " + boxNames[box] + " " + wheres[where];
        SCOPED_TRACE(name);
        OpenSavedCard();
        TControl* item = s.item(f);
        std::set<std::string> may = item == f->SignPic ? LogoOnTheCard() : std::set<std::string>{};
        WidgetClick(f->Panel2, FreePoint(item));
        Settle();
        ASSERT_EQ(f->PositionedItem(), item);
        const TRect was = item->GetBoundsRect(), card = f->Drawor->GetBoundsRect();
        const int x = was.Left - card.Left, y = was.Top - card.Top;
        // Along the box's own axis: the card's length, the item's place
        // and size.
        const bool across = box == 0 || box == 2;
        const int length = across ? card.Width() : card.Height();
        const int place = across ? x : y, size = across ? was.Width() : was.Height();
        const int least = item == f->SignPic ? 18 : 20;
        int typed = 0, stored = 0;
        if (box < 2) {
          typed = where == At ? length - size : where == Inside ? 3 : where == Past ? length - size + 30 : -20;
          stored = where == Below ? 0 : typed;
        } else {
          typed = where == At ? length - place : where == Inside ? least + 2 : where == Past ? length - place + 30 : 10;
          stored = where == Below ? least : typed;
        }
        TEdit* edits[] = {f->EditLeft, f->EditTop, f->EditW, f->EditH};
        cwtest::TypeOver(edits[box], std::to_string(typed));
        QTest::keyClick(edits[box]->Widget(), Qt::Key_Return);
        Settle();
        EXPECT_EQ(edits[box]->GetText(), std::to_string(stored)) << "the box shows what is stored";
        TRect expectedAt = was;
        if (box == 0) OffsetRect(expectedAt, card.Left + stored - was.Left, 0);
        if (box == 1) OffsetRect(expectedAt, 0, card.Top + stored - was.Top);
        if (box == 2) expectedAt.Right = was.Left + stored;
        if (box == 3) expectedAt.Bottom = was.Top + stored;
        EXPECT_EQ(item->GetBoundsRect(), expectedAt);
        const std::vector<std::string> told = program.Messages();
        if (where == Below) {
          ASSERT_EQ(told.size(), 1u) << "told once";
          EXPECT_NE(told[0].find(std::string(boxNames[box]) + "不能小于" + std::to_string(stored)), std::string::npos)
              << told[0];
        } else {
          EXPECT_EQ(told, std::vector<std::string>{});
        }
        program.dialogs.Records.clear();
        may.merge(std::set<std::string>{s.left, s.top, s.width, s.height});
        SaveRow(name, may, SlotsAt(s, expectedAt));
      }
  CheckRows();
}

// 字体 acts on the chosen text alone: with nothing chosen, as after 打开,
// or with a picture chosen, the user is told and no font dialog opens.
TEST_F(DesignGestures, TheFontCommandWithoutAChosenTextSaysSo) {
  for (const bool logo : {false, true}) {
    SCOPED_TRACE(logo ? "the logo chosen" : "nothing chosen after 打开");
    OpenSavedCard();
    if (logo) {
      LogoOnTheCard();
      WidgetClick(f->Panel2, FreePoint(f->SignPic));
      Settle();
      ASSERT_EQ(f->PositionedItem(), f->SignPic);
    }
    program.dialogs.Records.clear();
    f->NFont1->Click();
    Settle();
    // The message alone: no font dialog besides.
    EXPECT_EQ(program.Messages(), std::vector<std::string>{logo ? "你选择的是图片！" : "你还没选择要修改的项目！"});
  }
}
