// The template library through the window's menus, the new-template
// wizard and the recent-templates window, driven by real clicks: library
// templates by category and number, the blank template, the custom
// templates on the disk and in the menu, and the recent list.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "anotherprocess.h"
#include "cardprogram.h"
#include "designer/cardtemplate.h"
#include "designer/designpicture.h"
#include "designer/dirunit.h"
#include "designer/filelist.h"
#include "designer/mainlibrary.h"
#include "designer/newimage.h"
#include "designer/templatepage.h"
#include "designer/templatepaths.h"
#include "imaging/view/qrdbpix.h"
#include "imaging/view/qrpix.h"
#include "designer/unew.h"
#include "platform/controls/qt_input.h"
#include "platform/report/qreport.h"
#include "records/dbpicsu.h"
#include "support/control_input.h"
#include "support/testenv.h"

using cardtest::CardProgram;

namespace {

namespace fs = std::filesystem;

constexpr int kLibraryMenu = 4;
const char* const kUntitled = "Mode\\未命名.pmt";
const char* const kLibraryFailure = "打开模板失败，可能是找不到指定的模板";

QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// The question 删除自定义模板 asks before it deletes custom template n.
std::string DeleteQuestion(int n) {
  const std::string number = std::to_string(n);
  return "要删除自定义模板" + number + "吗？\n它的文件" + number + ".pmt、" + number + ".JPG将被删除。";
}

using cwtest::Settle;

QAction* ActionOf(QMenu* menu, const std::string& text) {
  for (QAction* a : menu->actions())
    if (a->text().toStdString() == text) return a;
  return nullptr;
}

std::vector<std::string> Texts(QMenu* menu) {
  std::vector<std::string> texts;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) texts.push_back(a->text().toStdString());
  return texts;
}

class TemplateLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    f = program.MakeMainForm();
    f->OnShow = nullptr;
    f->OnActivate = nullptr;
    FormNew = program.MakeKeptForm<TFormNew>();
    FormFileList = program.MakeKeptForm<TFormFileList>();
    f->Show();
    f->OpenNoDialog = false;  // the start-up open it arms is not run here
    program.dialogs.Records.clear();
  }

  // Drops the library menu and walks it by clicks: each caption but the
  // last opens a submenu, the last is chosen.
  void ChooseLibrary(const std::vector<std::string>& path) {
    WindowClick(f->ToolBar3->Buttons(kLibraryMenu), {5, 5});
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    for (size_t i = 0; i < path.size(); ++i) {
      QAction* a = ActionOf(menu, path[i]);
      ASSERT_NE(a, nullptr) << path[i];
      QTest::mouseMove(menu, menu->actionGeometry(a).center());
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      Settle();
      if (i + 1 == path.size()) break;
      menu = OpenMenu();  // the submenu the click opened
      ASSERT_NE(menu, nullptr) << path[i];
      ASSERT_EQ(menu->title().toStdString(), path[i]);
    }
    Settle();
  }

  // 打开 (Ctrl+O) of `file` through its dialog, and 保存 (Ctrl+S).
  void OpenByKey(const std::string& file) {
    program.dialogs.AnswerDialog([file](TCommonDialog* dialog) {
      static_cast<TOpenDialog*>(dialog)->FileName = file;
      return true;
    });
    QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
    Settle();
  }
  void Save() {
    QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
    Settle();
  }

  // The texts of the message boxes shown.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const TDialogRecord& r : program.dialogs.Records)
      if (r.Kind == TDialogRecord::Message) texts.push_back(r.Text);
    return texts;
  }

  // The window shows the design of the template file `file` (under the
  // data folder): the card panel's size, the titles, the field captions
  // and the layout picture's pixels unscaled.
  void ExpectShows(const std::string& file) {
    SCOPED_TRACE(file);
    const CardTemplate design = LoadCardTemplate(program.Data(file));
    EXPECT_EQ(f->Panel2->GetWidth(), design.pageData[9]);
    EXPECT_EQ(f->Panel2->GetHeight(), design.pageData[10]);
    for (int i = 0; i < kTextSlots; ++i) {
      EXPECT_EQ(f->CheckListBox2->GetItems()->Get(i), design.titles[size_t(i)].caption);
      EXPECT_EQ(f->CheckListBox1->GetItems()->Get(i), design.dataTexts[size_t(i)].caption);
    }
    // Every shown title fits the box the template gives it, as it did
    // where the template was laid out.
    TBitmap measure;
    measure.SetSize(1, 1);
    for (int i = 0; i < kTextSlots; ++i) {
      const TemplateText& title = design.titles[size_t(i)];
      if (!title.font.shown.value_or(false)) continue;
      measure.GetCanvas()->Font->Assign(f->TitleLabels[size_t(i)]->GetFont());
      EXPECT_LE(measure.GetCanvas()->TextExtent(title.caption).cx, title.width) << title.caption;
    }
    const QImage expected(QString::fromStdString(program.Data(StringReplaceAll(design.layoutPath, "\\", "/"))));
    ASSERT_FALSE(expected.isNull());
    TBitmap shown;
    shown.Assign(f->ImageTemp->GetPicture()->GetGraphic());
    ASSERT_EQ(shown.GetWidth(), expected.width());
    ASSERT_EQ(shown.GetHeight(), expected.height());
    for (QPoint at : {QPoint(2, 2), QPoint(expected.width() / 2, expected.height() / 3),
                      QPoint(expected.width() - 3, expected.height() - 3)})
      EXPECT_TRUE(Near(shown.Image().pixel(at), expected.pixel(at))) << at.x() << "," << at.y();
  }
  // Two JPEG decoders may round a level differently.
  static bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 && std::abs(qBlue(a) - qBlue(b)) <= 3;
  }

  // An opened library or custom template is untitled.
  void ExpectUntitled() {
    EXPECT_EQ(f->TemplatePath, kUntitled);
    EXPECT_EQ(f->BGFileName, "Mode\\Untitle.JPG");
    EXPECT_FALSE(f->OpenNoDialog);
  }

  void ClickRadio(TRadioGroup* group, int i) {
    const TRect r = group->ItemRect(i);
    WidgetClick(group, {r.Left + 6, (r.Top + r.Bottom) / 2});
    Settle();
  }
  void ClickButton(TControl* button) {
    WidgetClick(button, {button->GetWidth() / 2, button->GetHeight() / 2});
    Settle();
  }

  CardProgram program;
  TMainForm* f = nullptr;
};

struct LibraryCase {
  const char* category;
  const char* entry;
  int number;
};
constexpr LibraryCase kShownEntries[] = {
    {"工作证", "竖", 1},         {"工作证", "横", 2},         {"学生出入证", "竖", 1}, {"学生出入证", "横", 2},
    {"准考证", "竖", 1},         {"准考证", "横", 2},         {"打卡机模板", "竖卡", 1}, {"打卡机模板", "横卡", 2},
    {"名片", "竖", 1},           {"名片", "横", 2},           {"收据", "1", 1},        {"贺卡", "生日快乐", 1},
};

std::string LibraryFile(const LibraryCase& c) {
  return std::string("Mode/") + c.category + "/" + std::to_string(c.number) + ".pmt";
}

// The menu shows the shown categories and entries only; each entry opens
// its category's numbered template, which is untitled afterwards and
// leaves the texts to be shown by the next 显示文字.
TEST_F(TemplateLibrary, EveryShownEntryOpensItsTemplateUntitled) {
  WindowClick(f->ToolBar3->Buttons(kLibraryMenu), {5, 5});
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_EQ(Texts(OpenMenu()), (std::vector<std::string>{"工作证", "学生出入证", "准考证", "打卡机模板", "名片",
                                                          "收据", "贺卡", "自定义模板"}));
  QTest::keyClick(OpenMenu(), Qt::Key_Escape);
  Settle();
  for (const LibraryCase& c : kShownEntries) {
    SCOPED_TRACE(std::string(c.category) + " " + c.entry);
    TextsShown = true;
    ChooseLibrary({c.category, c.entry});
    ExpectShows(LibraryFile(c));
    ExpectUntitled();
    EXPECT_FALSE(TextsShown);
  }
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// The category goes with the entry, whatever its menu's caption shows; an
// entry without a template file says so and leaves no open armed.
TEST_F(TemplateLibrary, CategoryComesFromTheEntryAndAMissingTemplateIsReported) {
  TMenuItem* work = nullptr;
  TMenuItem* envelope = nullptr;
  for (int i = 0; i < f->NLibrary->Count(); ++i) {
    if (f->NLibrary->Items(i)->GetCaption() == "工作证") work = f->NLibrary->Items(i);
    if (f->NLibrary->Items(i)->GetCaption() == "信封") envelope = f->NLibrary->Items(i);
  }
  ASSERT_NE(work, nullptr);
  ASSERT_NE(envelope, nullptr);
  EXPECT_FALSE(envelope->GetVisible());
  work->SetCaption("工作证(&G)");
  ChooseLibrary({"工作证(&G)", "横"});
  ExpectShows("Mode/工作证/2.pmt");
  EXPECT_EQ(Messages(), std::vector<std::string>{});

  envelope->SetVisible(true);
  envelope->Items(0)->SetVisible(true);
  ChooseLibrary({"信封", "普通信封"});
  EXPECT_EQ(Messages(), std::vector<std::string>{kLibraryFailure});
  EXPECT_FALSE(f->OpenNoDialog);
  EXPECT_EQ(f->Panel2->GetWidth(), 350);  // the card read before stays
}

// The wizard runs the chosen entry's action on 确定 and hides; with
// nothing chosen, and on 取消, it only hides.
TEST_F(TemplateLibrary, WizardOpensTheChosenTemplate) {
  const std::vector<std::string> files = {"Mode/未命名.pmt",        "Mode/工作证/1.pmt",     "Mode/工作证/2.pmt",
                                          "Mode/学生出入证/1.pmt",  "Mode/学生出入证/2.pmt", "Mode/准考证/1.pmt",
                                          "Mode/准考证/2.pmt",      "Mode/打卡机模板/1.pmt", "Mode/打卡机模板/2.pmt",
                                          "Mode/名片/1.pmt",        "Mode/名片/2.pmt",       "Mode/收据/1.pmt",
                                          "Mode/贺卡/1.pmt"};
  ASSERT_EQ(FormNew->RGselect->GetItems()->Count(), int(files.size()));
  EXPECT_EQ(FormNew->RGselect->GetColumns(), 3);
  f->TemplatePath = "mine.pmt";
  FormNew->Show();
  ClickButton(FormNew->ButtonOK);
  EXPECT_FALSE(FormNew->GetVisible());
  EXPECT_EQ(f->TemplatePath, "mine.pmt");
  // From the last to the first, so each open changes the card.
  for (int i = int(files.size()) - 1; i >= 0; --i) {
    SCOPED_TRACE(FormNew->RGselect->GetItems()->Get(i));
    FormNew->Show();
    ClickRadio(FormNew->RGselect, i);
    ASSERT_EQ(FormNew->RGselect->GetItemIndex(), i);
    ClickButton(FormNew->ButtonOK);
    EXPECT_FALSE(FormNew->GetVisible());
    ExpectShows(files[size_t(i)]);
    EXPECT_EQ(f->TemplatePath, kUntitled);
    EXPECT_FALSE(f->OpenNoDialog);
  }
  f->TemplatePath = "mine.pmt";
  FormNew->Show();
  ClickRadio(FormNew->RGselect, 2);
  ClickButton(FormNew->ButtonNO);
  EXPECT_FALSE(FormNew->GetVisible());
  EXPECT_EQ(f->TemplatePath, "mine.pmt");
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// 空白模板 starts a card with nothing on it: the stock template's place and
// table, a white layout picture of the size typed, and no text or picture
// item, shown, marked or printed.
TEST_F(TemplateLibrary, TheBlankTemplateStartsWithoutItems) {
  newimageform = program.MakeKeptForm<Tnewimageform>();
  program.dialogs.AnswerModal(mrOk, [](TCustomForm*) {
    for (auto [edit, text] : {std::pair{newimageform->ImageWidth, "86"}, {newimageform->ImageHeight, "54"}}) {
      WidgetClick(edit, {5, 5});
      QTest::keyClick(edit->Widget(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(edit->Widget(), text);
    }
  });
  FormNew->Show();
  ClickRadio(FormNew->RGselect, 0);
  ClickButton(FormNew->ButtonOK);
  EXPECT_EQ(program.dialogs.Pending(), 0u);
  for (int i = 0; i < kTextSlots; ++i) {
    const size_t k = size_t(i);
    SCOPED_TRACE(i);
    EXPECT_FALSE(f->CheckListBox1->GetChecked(i));
    EXPECT_FALSE(f->CheckListBox2->GetChecked(i));
    for (TControl* c : {static_cast<TControl*>(f->DBTexts[k]), static_cast<TControl*>(f->QRDBTexts[k]),
                        static_cast<TControl*>(f->TitleLabels[k]), static_cast<TControl*>(f->QRTitleLabels[k])})
      EXPECT_FALSE(c->GetVisible() && c->GetEnabled()) << c->Name;
  }
  for (TControl* c : {static_cast<TControl*>(f->PicOne), static_cast<TControl*>(f->PicTwo),
                      static_cast<TControl*>(f->SignPic), static_cast<TControl*>(f->BarcodeSet),
                      static_cast<TControl*>(f->ImageZhang)})
    EXPECT_FALSE(c->GetVisible()) << c->Name;
  for (TControl* c : {static_cast<TControl*>(f->QRDBPicOne), static_cast<TControl*>(f->QRDBPicTwo),
                      static_cast<TControl*>(f->QRSignPic), static_cast<TControl*>(f->QRDBBarCode),
                      static_cast<TControl*>(f->QRImageZhang)})
    EXPECT_FALSE(c->GetVisible() && c->GetEnabled()) << c->Name;
  // The layout picture: white, 86 x 54 printed millimetres.
  TBitmap* layout = f->Drawor->GetPicture()->GetBitmap();
  EXPECT_NEAR(ScreenPixelsToMm(layout->GetWidth()), 86, 0.2);
  EXPECT_NEAR(ScreenPixelsToMm(layout->GetHeight()), 54, 0.2);
  EXPECT_EQ(layout->GetCanvas()->GetPixel(layout->GetWidth() / 2, layout->GetHeight() / 2), clWhite);
  // A click where a title of the stock card stood selects nothing.
  const TRect title = f->TitleLabels[0]->GetBoundsRect();
  WindowClick(f->Panel2, {title.Left + 3, title.Top + 3});
  EXPECT_FALSE(f->Shape1->GetVisible());
  // The show toggles are the program's, not the window's: as at a start.
  PhotoShown = PicTwoShown = LogoShown = BarcodeShown = SealShown = true;
}

// 新建模板 on a changed card asks whether to save first: Yes saves and
// shows no wizard, No shows the wizard and saves nothing; the tool button
// asks the same.
TEST_F(TemplateLibrary, NewTemplateAsksToSaveOrShowsTheWizard) {
  ASSERT_EQ(f->ToolBar1->Buttons(0), f->Bnew);
  EXPECT_EQ(f->Bnew->GetCaption(), "新建");
  const std::string mine = program.Data("mine.pmt");
  f->TemplatePath = mine;
  f->DBTexts[0]->SetLeft(f->DBTexts[0]->GetLeft() + 7);  // the card changed
  program.dialogs.Answer(IDNO);
  ClickButton(f->Bnew);
  EXPECT_TRUE(FormNew->GetVisible());
  EXPECT_FALSE(fs::exists(mine));
  FormNew->Hide();

  program.dialogs.Answer(IDYES);
  WindowClick(f->ToolBar3->Buttons(0), {5, 5});
  ASSERT_NE(OpenMenu(), nullptr);
  QAction* entry = ActionOf(OpenMenu(), "新建模板(&New)");
  ASSERT_NE(entry, nullptr);
  QTest::mouseClick(OpenMenu(), Qt::LeftButton, {}, OpenMenu()->actionGeometry(entry).center());
  Settle();
  EXPECT_FALSE(FormNew->GetVisible());
  EXPECT_TRUE(fs::exists(mine));
  ASSERT_EQ(program.dialogs.Records.size(), 2u);
  for (const TDialogRecord& r : program.dialogs.Records) {
    EXPECT_EQ(r.Text, "要保存修改结果吗？");
    EXPECT_EQ(r.Caption, "保存结果");
    EXPECT_EQ(r.Flags & MB_ICONMASK, MB_ICONQUESTION);
  }
  // Saved, the card is unchanged: the wizard comes without a question.
  program.dialogs.Records.clear();
  ClickButton(f->Bnew);
  EXPECT_TRUE(FormNew->GetVisible());
  EXPECT_TRUE(program.dialogs.Records.empty());
}

// A custom template is written straight into the custom folder with its
// layout picture and gets the next entry; the entry opens it untitled;
// deleting takes the last one's files and then its entry.
TEST_F(TemplateLibrary, CustomTemplatesAreSavedOpenedAndDeleted) {
  ASSERT_EQ(f->CustomTemplateCount, 0);
  const fs::path folder = program.DataFolder() / "Mode" / "自定义模板";
  ChooseLibrary({"工作证", "竖"});
  for (int n = 1; n <= 2; ++n) {
    f->Panel2->SetBounds(24, 26, 200 + n * 20, 300);
    ChooseLibrary({"自定义模板", "保存为自定义模板"});
    EXPECT_EQ(f->CustomTemplateCount, n);
    EXPECT_TRUE(fs::is_regular_file(folder / (std::to_string(n) + ".pmt")));
    EXPECT_TRUE(fs::is_regular_file(folder / (std::to_string(n) + ".JPG")));
    const TMenuItem* entry = f->MenuFunction->Items(n + 2);
    EXPECT_EQ(entry->GetCaption(), std::to_string(n));
    EXPECT_EQ(entry->Tag, n);
  }
  EXPECT_EQ(f->MenuFunction->Count(), 5);
  const CardTemplate saved = LoadCardTemplate((folder / "1.pmt").string());
  EXPECT_EQ(saved.pageData[9], 220);
  EXPECT_EQ(saved.titles[0].caption, "工 作 证");
  EXPECT_EQ(saved.layoutPath, "Mode\\自定义模板\\1.JPG");

  ChooseLibrary({"名片", "横"});
  ChooseLibrary({"自定义模板", "1"});
  ExpectShows("Mode/自定义模板/1.pmt");
  ExpectUntitled();

  program.dialogs.Answer(IDYES);
  ChooseLibrary({"自定义模板", "删除自定义模板"});
  EXPECT_EQ(f->CustomTemplateCount, 1);
  EXPECT_EQ(f->MenuFunction->Count(), 4);
  EXPECT_FALSE(fs::exists(folder / "2.pmt"));
  EXPECT_FALSE(fs::exists(folder / "2.JPG"));
  EXPECT_TRUE(fs::exists(folder / "1.pmt"));
  program.dialogs.Answer(IDYES);
  ChooseLibrary({"自定义模板", "删除自定义模板"});
  ChooseLibrary({"自定义模板", "删除自定义模板"});
  EXPECT_EQ(f->CustomTemplateCount, 0);
  EXPECT_EQ(f->MenuFunction->Count(), 3);
  EXPECT_EQ(Messages(), (std::vector<std::string>{DeleteQuestion(2), "你已经删除了模板!", DeleteQuestion(1),
                                                  "你已经删除了模板!", "没有自定义模板可以删除!"}));
}

// 删除自定义模板 asks first, naming the template and its files; 否 (the
// default, and what Escape and the close box answer) leaves every file and
// entry. 是 deletes the template and its picture; the seals saved beside
// them stay.
TEST_F(TemplateLibrary, DeletingACustomTemplateAsksFirstAndKeepsItsSeal) {
  const fs::path folder = program.DataFolder() / "Mode" / "自定义模板";
  ChooseLibrary({"工作证", "竖"});
  // 1 and 2 with a seal designed for each, 3 with the seal of 2.
  for (bool designed : {true, true, false}) {
    f->SealUnsaved = designed;
    ChooseLibrary({"自定义模板", "保存为自定义模板"});
  }
  ASSERT_EQ(f->CustomTemplateCount, 3);
  ASSERT_EQ(LoadCardTemplate((folder / "1.pmt").string()).sealPath, "Mode\\自定义模板\\ZhangPic.bmp");
  ASSERT_EQ(LoadCardTemplate((folder / "2.pmt").string()).sealPath, "Mode\\自定义模板\\ZhangPic1.bmp");
  ASSERT_EQ(LoadCardTemplate((folder / "3.pmt").string()).sealPath, "Mode\\自定义模板\\ZhangPic1.bmp");
  auto onDisk = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> all = onDisk();

  // 否, and a question left unanswered (its default): nothing goes.
  for (int declined = 0; declined < 2; ++declined) {
    program.dialogs.Records.clear();
    if (declined == 0) program.dialogs.Answer(IDNO);
    ChooseLibrary({"自定义模板", "删除自定义模板"});
    ASSERT_EQ(program.dialogs.Records.size(), 1u);
    const TDialogRecord& asked = program.dialogs.Records[0];
    EXPECT_EQ(asked.Text, DeleteQuestion(3));
    EXPECT_EQ(asked.Caption, "删除自定义模板");
    EXPECT_EQ(MessageBoxButtons(asked.Flags), (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(DefaultAnswer(asked.Flags), IDNO);
    EXPECT_EQ(EscapeAnswer(asked.Flags), IDNO);
    EXPECT_EQ(f->CustomTemplateCount, 3);
    EXPECT_EQ(f->MenuFunction->Count(), 6);
    EXPECT_EQ(onDisk(), all);
  }

  struct Case {
    int number;
    std::vector<std::string> left;
  } cases[] = {
      {3, {"1.JPG", "1.pmt", "2.JPG", "2.pmt", "ZhangPic.bmp", "ZhangPic1.bmp"}},
      {2, {"1.JPG", "1.pmt", "ZhangPic.bmp", "ZhangPic1.bmp"}},
      {1, {"ZhangPic.bmp", "ZhangPic1.bmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    program.dialogs.Records.clear();
    program.dialogs.Answer(IDYES);
    ChooseLibrary({"自定义模板", "删除自定义模板"});
    EXPECT_EQ(Messages(), (std::vector<std::string>{DeleteQuestion(c.number), "你已经删除了模板!"}));
    EXPECT_EQ(f->CustomTemplateCount, c.number - 1);
    EXPECT_EQ(onDisk(), c.left);
  }
  // The card on the screen names a seal file that is still there.
  EXPECT_FALSE(f->SealUnsaved);
}

// A seal another template shows stays. Custom template 1 is saved with a
// designed seal, then the card 另存为 elsewhere: that template names the
// seal in the custom folder too. Deleting 1 keeps the seal wherever the
// other template is: open now, in the recent list, in a library folder,
// damaged, or in a folder the program knows nothing of; another process
// reading the other template finds its seal.
TEST_F(TemplateLibrary, DeletingACustomTemplateKeepsASealAnotherTemplateShows) {
  const fs::path folder = program.DataFolder() / "Mode" / "自定义模板";
  const std::string elsewhere = program.Home().File("other/card.pmt");
  const std::string inLibrary = program.Data("Mode/名片/9.pmt");
  enum Where { kOpenNow, kRecent, kLibrary, kDamagedOpenNow, kUnknownFolder };
  for (const Where where : {kOpenNow, kRecent, kLibrary, kDamagedOpenNow, kUnknownFolder}) {
    SCOPED_TRACE(int(where));
    ChooseLibrary({"工作证", "竖"});
    f->SealUnsaved = true;
    ChooseLibrary({"自定义模板", "保存为自定义模板"});
    ASSERT_EQ(f->CustomTemplateCount, 1);
    const std::string sealName = ExtractFileName(MapTemplatePath(f->SealPath, program.Data("")));
    const fs::path seal = folder / sealName;
    ASSERT_TRUE(fs::is_regular_file(seal));
    fs::create_directories(fs::path(elsewhere).parent_path());
    program.dialogs.AnswerDialog([&](TCommonDialog* dialog) {
      static_cast<TOpenDialog*>(dialog)->FileName = elsewhere;
      return true;
    });
    f->NSaveAs->Click();
    ASSERT_EQ(FindTemplateFile(LoadCardTemplate(elsewhere).sealPath, elsewhere, program.Data("")), seal.string());

    std::string other = elsewhere;
    if (where != kOpenNow && where != kDamagedOpenNow) ChooseLibrary({"名片", "横"});
    if (where != kRecent) f->RecentFiles.fill("");
    if (where == kLibrary) {
      SaveCardTemplate(inLibrary, LoadCardTemplate(elsewhere));  // plain text, as the library keeps it
      fs::remove(elsewhere);
      other = inLibrary;
    }
    if (where == kDamagedOpenNow) {
      const std::string bytes = cwtest::FileContents(elsewhere);
      std::ofstream(elsewhere, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    }

    program.dialogs.Records.clear();
    program.dialogs.Answer(IDYES);
    ChooseLibrary({"自定义模板", "删除自定义模板"});
    EXPECT_EQ(Messages(), (std::vector<std::string>{DeleteQuestion(1), "你已经删除了模板!"}));
    EXPECT_EQ(f->CustomTemplateCount, 0);
    EXPECT_FALSE(fs::exists(folder / "1.pmt"));
    EXPECT_FALSE(fs::exists(folder / "1.JPG"));
    EXPECT_TRUE(fs::exists(seal));
    if (where != kDamagedOpenNow) {
      const CardTemplate read = cardtest::ReadTemplateInAnotherProcess(other);
      EXPECT_EQ(FindTemplateFile(read.sealPath, other, program.Data("")), seal.string());
    }
    fs::remove_all(folder);
    fs::remove(other);
  }
}

// A custom template damaged on the disk clears nothing: the card's layout
// picture, its texts and the path the next save writes stay as they were.
TEST_F(TemplateLibrary, DamagedCustomTemplateLeavesTheCardAsItWas) {
  const fs::path folder = program.DataFolder() / "Mode" / "自定义模板";
  ChooseLibrary({"工作证", "竖"});
  ChooseLibrary({"自定义模板", "保存为自定义模板"});
  ASSERT_EQ(f->CustomTemplateCount, 1);
  const std::string bytes = cwtest::FileContents((folder / "1.pmt").string());
  std::ofstream((folder / "1.pmt").string(), std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  ChooseLibrary({"名片", "横"});
  const CardTemplate shown = f->GatherTemplate();
  TBitmap before;
  before.Assign(f->Drawor->GetPicture()->GetGraphic());
  program.dialogs.Records.clear();

  ChooseLibrary({"自定义模板", "1"});
  ASSERT_EQ(Messages().size(), 1u);  // the reader's error, through the application
  EXPECT_EQ(f->GatherTemplate(), shown);
  ExpectUntitled();
  TBitmap after;
  after.Assign(f->Drawor->GetPicture()->GetGraphic());
  ASSERT_EQ(after.GetWidth(), before.GetWidth());
  for (QPoint at : {QPoint(2, 2), QPoint(before.GetWidth() / 2, before.GetHeight() / 3)})
    EXPECT_EQ(after.Image().pixel(at), before.Image().pixel(at)) << at.x() << "," << at.y();
}

// Templates users have, each a page and a card: all open but the pages no
// printer dialog can set. Card sizes are in screen pixels (the card's
// stored size), the page in the template's own slots.
struct PageCase {
  const char* name;
  int cardWidth, cardHeight;     // PageData0 and 1
  int width, length, lengthMm;   // PageData38, 39 and 69 (38/39 = 1: an older program's file)
  int paper;                     // PageData70
  double pageWidth, pageLength;  // the page opened, in millimetres
  const char* refused;           // the slot named when refused; empty: opens
};
constexpr PageCase kPageCases[] = {
    {"this program's save of a CR80 page under an 89 x 59 card", 336, 223, 8560, 5398, 53, 256, 85.6, 53.98, ""},
    {"a CR80 page under an 86 x 54 card", 325, 204, 8560, 5398, 53, 256, 85.6, 53.98, ""},
    {"a CR80 page under a card typed as its size", 324, 204, 8560, 5398, 53, 256, 85.6, 53.98, ""},
    {"an older file whose length was cut to 53 under a 54 mm card", 325, 204, 1, 1, 53, 9, 210, 53, ""},
    {"an older file of an upright card 85 long", 204, 325, 1, 1, 85, 9, 210, 85, ""},
    {"a 10 m length", 325, 204, 1, 1, 10000, 9, 0, 0, "PageData69的值10000超出范围"},
    {"a 10 m width", 325, 204, 1000000, 5398, 53, 256, 0, 0, "PageData38的值1000000超出范围"},
    {"a 0 mm length", 325, 204, 1, 1, 0, 9, 0, 0, "PageData69的值0超出范围"},
};

// The case's template on the work card's design and pictures.
CardTemplate PageCaseTemplate(const CardProgram& program, const PageCase& c) {
  CardTemplate design = LoadCardTemplate(program.Data("Mode/工作证/1.pmt"));
  auto& p = design.pageData;
  p[0] = c.cardWidth;
  p[1] = c.cardHeight;
  p[size_t(kPageWidthSlot)] = c.width;
  p[size_t(kPageLengthSlot)] = c.length;
  p[69] = c.lengthMm;
  p[70] = c.paper;
  return design;
}

// Every way a template is opened (打开, 模板库, 自定义模板, the recent list)
// takes each template of the table whole or refuses it naming the slot at
// fault. A refusal leaves the open card as it was: not changed, and a 保存
// writes its layout picture and its template byte for byte as the save
// before. An opened page too small for its card is named by the print.
TEST_F(TemplateLibrary, EveryOpenTakesTheTemplatesUsersHaveAndARefusalChangesNothing) {
  // One custom template, then card A: the work card with its own picture.
  const fs::path custom = program.DataFolder() / "Mode" / "自定义模板";
  ChooseLibrary({"自定义模板", "保存为自定义模板"});
  ASSERT_EQ(f->CustomTemplateCount, 1);
  CardTemplate a = LoadCardTemplate(program.Data("Mode/工作证/1.pmt"));
  const std::string mine = program.Home().File("mine/A.pmt"), picture = program.Home().File("mine/A.JPG");
  fs::create_directories(fs::path(mine).parent_path());
  fs::copy_file(program.Data(StringReplaceAll(a.layoutPath, "\\", "/")), picture);
  a.layoutPath = picture;
  SaveCardTemplate(mine, a);
  auto openByKey = [&](const std::string& file) {
    program.dialogs.AnswerDialog([file](TCommonDialog* dialog) {
      static_cast<TOpenDialog*>(dialog)->FileName = file;
      return true;
    });
    QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
    Settle();
  };
  auto save = [&] {
    QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
    Settle();
  };
  openByKey(mine);
  ASSERT_EQ(f->TemplatePath, mine);
  save();
  const std::string savedPicture = cwtest::FileContents(picture), savedTemplate = cwtest::FileContents(mine);
  ASSERT_FALSE(savedPicture.empty());

  const std::string library = program.Data("Mode/工作证/1.pmt");
  const std::string libraryBytes = cwtest::FileContents(library);
  const std::string opened = program.Home().File("pages/opened.pmt");
  fs::create_directories(fs::path(opened).parent_path());
  enum Way { kOpen, kLibrary, kCustom, kRecent };
  const std::pair<Way, const char*> ways[] = {
      {kOpen, "打开"}, {kLibrary, "模板库"}, {kCustom, "自定义模板"}, {kRecent, "最近保存的模板"}};
  for (const PageCase& c : kPageCases) {
    for (auto [way, wayName] : ways) {
      SCOPED_TRACE(std::string(c.name) + " through " + wayName);
      const CardTemplate design = PageCaseTemplate(program, c);
      std::string file = opened;
      if (way == kLibrary) file = library;
      if (way == kCustom) file = (custom / "1.pmt").string();
      SaveCardTemplate(file, design);
      program.dialogs.Records.clear();
      if (way == kOpen) {
        openByKey(file);
      } else if (way == kLibrary) {
        ChooseLibrary({"工作证", "竖"});
      } else if (way == kCustom) {
        ChooseLibrary({"自定义模板", "1"});
      } else {
        f->RecentFiles[2] = file;
        FormFileList->Show();
        ClickRadio(FormFileList->RadioGroup1, 2);
        ClickButton(FormFileList->Button1);
      }
      std::vector<std::string> failures;
      for (const std::string& text : Messages())
        if (text.find("无法打开") != std::string::npos || text.find("失败") != std::string::npos)
          failures.push_back(text);
      EXPECT_FALSE(f->OpenNoDialog);
      if (!*c.refused) {
        EXPECT_EQ(failures, std::vector<std::string>{});
        EXPECT_EQ(f->TemplatePath, way == kLibrary || way == kCustom ? std::string(kUntitled) : file);
        EXPECT_NEAR(f->QuickRep1->Page.PageWidth(), c.pageWidth, 0.005);
        EXPECT_NEAR(f->QuickRep1->Page.PageLength(), c.pageLength, 0.005);
        EXPECT_FALSE(f->DesignModified());
        if (way == kOpen) {
          // The print names both sizes and where the page is mended.
          std::string said;
          program.dialogs.Records.clear();
          try {
            f->NPrint->Click();
          } catch (const std::exception& e) {
            said = e.what();
          }
          for (const std::string& text : Messages()) said += text;
          EXPECT_NE(said.find("放不下"), std::string::npos) << said;
          EXPECT_NE(said.find("页面设置"), std::string::npos) << said;
        }
        f->MarkDesignSaved();
        openByKey(mine);
        ASSERT_EQ(f->TemplatePath, mine);
        continue;
      }
      ASSERT_EQ(failures.size(), 1u);
      const std::string& error = failures[0];
      EXPECT_EQ(error.rfind("无法打开模板\"", 0), 0u) << error;
      EXPECT_NE(error.find(c.refused), std::string::npos) << error;
      EXPECT_EQ(error.find("可能是"), std::string::npos) << error;
      EXPECT_EQ(f->TemplatePath, mine);
      EXPECT_FALSE(f->DesignModified());
      save();
      EXPECT_TRUE(cwtest::FileContents(picture) == savedPicture);
      EXPECT_TRUE(cwtest::FileContents(mine) == savedTemplate);
    }
  }
  std::ofstream(library, std::ios::binary | std::ios::trunc) << libraryBytes;
}

// A template named on the command line opens or is refused as every open
// does: naming the slot at fault, the card the window made kept and
// untitled.
TEST(StartTemplatePage, TheCommandLineTakesTheTemplatesUsersHave) {
  for (const PageCase& c : kPageCases) {
    SCOPED_TRACE(c.name);
    CardProgram program;
    const std::string file = program.Home().File("cards/page.pmt");
    fs::create_directories(fs::path(file).parent_path());
    SaveCardTemplate(file, PageCaseTemplate(program, c));
    TMainForm* f = program.MakeMainForm({file});
    FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
    f->OnActivate = nullptr;
    const CardTemplate before = f->GatherTemplate();
    program.dialogs.Records.clear();
    f->Show();
    const std::vector<std::string> messages = program.Messages();
    if (!*c.refused) {
      EXPECT_EQ(messages, std::vector<std::string>{});
      EXPECT_TRUE(f->NSave->GetEnabled());
      EXPECT_NEAR(f->QuickRep1->Page.PageLength(), c.pageLength, 0.005);
      continue;
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("无法打开模板\"", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find(c.refused), std::string::npos) << messages[0];
    EXPECT_EQ(f->GatherTemplate(), before);
    EXPECT_TRUE(IsStockTemplatePath(f->TemplatePath)) << f->TemplatePath;
  }
}

// A template file that cannot be deleted keeps its entry, its count and
// its picture; with the limit reached nothing is saved or added.
TEST_F(TemplateLibrary, CustomTemplateLimitAndUndeletableFiles) {
  const fs::path folder = program.DataFolder() / "Mode" / "自定义模板";
  ChooseLibrary({"自定义模板", "保存为自定义模板"});
  ASSERT_EQ(f->CustomTemplateCount, 1);
  fs::remove(folder / "1.pmt");
  fs::create_directories(folder / "1.pmt" / "inside");  // a folder where the file was
  program.dialogs.Answer(IDYES);
  ChooseLibrary({"自定义模板", "删除自定义模板"});
  EXPECT_EQ(f->CustomTemplateCount, 1);
  EXPECT_EQ(f->MenuFunction->Count(), 4);
  EXPECT_TRUE(fs::exists(folder / "1.JPG"));
  EXPECT_EQ(Messages(), std::vector<std::string>{DeleteQuestion(1)});
  program.dialogs.Records.clear();

  f->CustomTemplateCount = kMaxCustomTemplates;
  ChooseLibrary({"自定义模板", "保存为自定义模板"});
  EXPECT_EQ(Messages(), std::vector<std::string>{"你已经创建了22项菜单!"});
  EXPECT_EQ(f->CustomTemplateCount, kMaxCustomTemplates);
  EXPECT_EQ(f->MenuFunction->Count(), 4);
  EXPECT_FALSE(fs::exists(folder / "23.pmt"));
}

// The recent list shows the five slots; 打开 opens the chosen slot's
// template, does nothing with no slot chosen, and names a missing file
// leaving the card its own path, without arming the next Open.
TEST_F(TemplateLibrary, RecentTemplatesOpenTheChosenSlot) {
  const std::string kept = program.Data("cards/kept.pmt");
  fs::create_directories(program.Data("cards"));
  SaveCardTemplate(kept, LoadCardTemplate(program.Data("Mode/名片/2.pmt")));
  const std::string missing = program.Data("cards/gone.pmt");
  f->RecentFiles = {kept, "", missing, "", ""};
  f->TemplatePath = "mine.pmt";

  WindowClick(f->ToolBar3->Buttons(0), {5, 5});
  QAction* entry = ActionOf(OpenMenu(), "最近保存的模板(fileL&ist)");
  ASSERT_NE(entry, nullptr);
  QTest::mouseClick(OpenMenu(), Qt::LeftButton, {}, OpenMenu()->actionGeometry(entry).center());
  Settle();
  ASSERT_TRUE(FormFileList->GetVisible());
  TStrings* items = FormFileList->RadioGroup1->GetItems();
  ASSERT_EQ(items->Count(), 5);
  EXPECT_EQ(items->Get(0), "文件名:kept.pmt    目录:" + program.Data("cards/"));
  EXPECT_EQ(items->Get(1), "文件名:    目录:");
  EXPECT_EQ(items->Get(2), "文件名:gone.pmt    目录:" + program.Data("cards/"));

  ClickButton(FormFileList->Button1);
  EXPECT_FALSE(FormFileList->GetVisible());
  EXPECT_EQ(f->TemplatePath, "mine.pmt");
  EXPECT_FALSE(f->OpenNoDialog);

  FormFileList->Show();
  ClickRadio(FormFileList->RadioGroup1, 0);
  ClickButton(FormFileList->Button1);
  EXPECT_FALSE(FormFileList->GetVisible());
  EXPECT_EQ(f->TemplatePath, kept);
  EXPECT_FALSE(f->OpenNoDialog);
  ExpectShows("cards/kept.pmt");
  EXPECT_EQ(Messages(), std::vector<std::string>{});

  FormFileList->Show();
  ClickRadio(FormFileList->RadioGroup1, 2);
  ClickButton(FormFileList->Button1);
  EXPECT_FALSE(FormFileList->GetVisible());
  EXPECT_EQ(Messages(), std::vector<std::string>{"文件不存在!\n" + missing});
  EXPECT_EQ(f->TemplatePath, kept);  // the card shown keeps its own file
  EXPECT_FALSE(f->OpenNoDialog);
}

// The picture items of a template and what can be wrong with their files.
enum PictureItem { kLogoItem, kSealItem, kLayoutItem };
enum class PictureFault { kEmpty, kCut, kRandom, kMissing, kPngUnderBmp, kCmykJpeg };
struct PictureRow {
  const char* name;
  PictureItem item;
  PictureFault fault;
  bool shown;  // the picture decodes: the card shows it, nothing is said
};
constexpr PictureRow kPictureRows[] = {
    {"the logo at 0 bytes", kLogoItem, PictureFault::kEmpty, false},
    {"the logo as random bytes", kLogoItem, PictureFault::kRandom, false},
    {"the logo missing", kLogoItem, PictureFault::kMissing, false},
    {"the logo a PNG under its .bmp name", kLogoItem, PictureFault::kPngUnderBmp, true},
    {"the seal cut", kSealItem, PictureFault::kCut, false},
    {"the seal at 0 bytes", kSealItem, PictureFault::kEmpty, false},
    {"the layout picture at 0 bytes", kLayoutItem, PictureFault::kEmpty, false},
    {"the layout picture cut", kLayoutItem, PictureFault::kCut, false},
    {"the layout picture as random bytes", kLayoutItem, PictureFault::kRandom, false},
    {"the layout picture missing", kLayoutItem, PictureFault::kMissing, false},
    {"the layout picture a CMYK JPEG", kLayoutItem, PictureFault::kCmykJpeg, true},
};

std::string StoredPicture(const CardTemplate& design, PictureItem item) {
  return item == kLogoItem ? design.logoPath : item == kSealItem ? design.sealPath : design.layoutPath;
}

std::string LastName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

// Puts the fault into `file` (a missing file is moved aside); the returned
// object puts the file back as it was.
struct BrokenPicture {
  BrokenPicture(const std::string& path, PictureFault fault) : file(path), bytes(cwtest::FileContents(path)) {
    if (fault == PictureFault::kMissing) {
      fs::rename(file, file + ".aside");
      return;
    }
    std::string broken;
    if (fault == PictureFault::kCut) broken = bytes.substr(0, 30);
    if (fault == PictureFault::kRandom)
      for (int i = 0; i < 600; ++i) broken += char((i * 97 + 13) % 251);
    if (fault == PictureFault::kPngUnderBmp) broken = cwtest::FileContents(Corpus("png-pal4-97x61.png"));
    if (fault == PictureFault::kCmykJpeg) broken = cwtest::FileContents(Corpus("jpg-cmyk-97x61.jpg"));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << broken;
  }
  ~BrokenPicture() {
    if (fs::exists(file + ".aside")) fs::rename(file + ".aside", file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Corpus(const std::string& name) { return cwtest::DataPath("pictures/" + name).string(); }
  const std::string file, bytes;
};

// A copy of library template `from` under `folder` with its own layout
// picture, logo and seal beside it, named by their full paths.
std::string TemplateWithOwnPictures(const CardProgram& program, const std::string& from, const fs::path& folder,
                                    const std::string& name) {
  fs::create_directories(folder);
  CardTemplate design = LoadCardTemplate(program.Data(from));
  const std::string base = program.DataFolder().string() + "/";
  auto own = [&](std::string& stored, const std::string& file) {
    const std::string at = (folder / file).string();
    fs::copy_file(FindTemplateFile(stored, program.Data(from), base), at);
    stored = at;
  };
  own(design.layoutPath, name + ".JPG");
  own(design.logoPath, name + "_logo.bmp");
  own(design.sealPath, name + "_seal.bmp");
  const std::string file = (folder / (name + ".pmt")).string();
  SaveCardTemplate(file, design);
  return file;
}

// Every way in (打开, the recent list, 模板库, 自定义模板, 新建 → a library
// template, 新建 → 空白模板) over a template whose logo, seal or layout
// picture is broken, each followed by 保存: the card is the template's with
// the picture blank (the layout picture: the stock one) and the template's
// own name for it, the file is named, and the save writes no picture and
// no other card's file: A.pmt, A.JPG, the template and the broken picture
// stay byte for byte. Pictures other programs write open as themselves.
TEST_F(TemplateLibrary, EveryWayInReadsItsPicturesFirstAndASaveWritesOnlyTheCardsOwnFiles) {
  const std::string base = program.DataFolder().string() + "/";
  ChooseLibrary({"工作证", "竖"});
  ChooseLibrary({"自定义模板", "保存为自定义模板"});
  ASSERT_EQ(f->CustomTemplateCount, 1);
  const std::string mine = TemplateWithOwnPictures(program, "Mode/名片/2.pmt", program.Home().File("mine"), "A");
  const std::string theirs = TemplateWithOwnPictures(program, "Mode/工作证/2.pmt", program.Home().File("theirs"), "B");
  // Both saved once by the program, as a user's templates are.
  for (const std::string& file : {theirs, mine}) {
    OpenByKey(file);
    ASSERT_EQ(f->TemplatePath, file);
    Save();
  }
  std::vector<std::string> keptFiles;  // card A's own, and the stock picture
  for (const char* name : {"A.pmt", "A.JPG", "A_logo.bmp", "A_seal.bmp"})
    keptFiles.push_back(program.Home().File(std::string("mine/") + name));
  keptFiles.push_back(program.Data("Mode/Untitle.JPG"));
  std::vector<std::string> keptBytes;
  for (const std::string& file : keptFiles) keptBytes.push_back(cwtest::FileContents(file));

  enum Way { kOpen, kRecent, kLibrary, kCustom, kNewLibrary, kNewBlank };
  struct WayIn {
    Way way;
    const char* name;
    std::string file;  // the template it opens
  };
  const WayIn ways[] = {
      {kOpen, "打开", theirs},
      {kRecent, "最近保存的模板", theirs},
      {kLibrary, "模板库", program.Data("Mode/工作证/1.pmt")},
      {kCustom, "自定义模板", program.Data("Mode/自定义模板/1.pmt")},
      {kNewLibrary, "新建 → 学生出入证（竖）", program.Data("Mode/学生出入证/1.pmt")},
      {kNewBlank, "新建 → 空白模板", program.Data("Mode/未命名.pmt")},
  };
  for (const WayIn& in : ways) {
    for (const PictureRow& row : kPictureRows) {
      // 空白模板 names the stock layout picture, which is the stand-in too.
      if (in.way == kNewBlank && row.item == kLayoutItem && row.shown) continue;
      SCOPED_TRACE(std::string(row.name) + " through " + in.name);
      const CardTemplate design = LoadCardTemplate(in.file);
      const std::string stored = StoredPicture(design, row.item);
      const std::string target = FindTemplateFile(stored, in.file, base);
      ASSERT_FALSE(target.empty()) << stored;
      const std::string templateBytes = cwtest::FileContents(in.file);
      f->MarkDesignSaved();
      OpenByKey(mine);
      ASSERT_EQ(f->TemplatePath, mine);
      const BrokenPicture broken(target, row.fault);
      const std::string brokenBytes = cwtest::FileContents(target);
      program.dialogs.Records.clear();
      if (in.way == kOpen) {
        OpenByKey(in.file);
      } else if (in.way == kRecent) {
        f->RecentFiles[2] = in.file;
        FormFileList->Show();
        ClickRadio(FormFileList->RadioGroup1, 2);
        ClickButton(FormFileList->Button1);
      } else if (in.way == kLibrary) {
        ChooseLibrary({"工作证", "竖"});
      } else if (in.way == kCustom) {
        ChooseLibrary({"自定义模板", "1"});
      } else {
        FormNew->Show();
        ClickRadio(FormNew->RGselect, in.way == kNewBlank ? 0 : 3);
        ClickButton(FormNew->ButtonOK);
      }
      Settle();
      // The card is the template's, under its path.
      EXPECT_EQ(f->TemplatePath, in.way == kOpen || in.way == kRecent ? in.file : std::string(kUntitled));
      if (in.way != kNewBlank) {
        EXPECT_EQ(f->CheckListBox2->GetItems()->Get(0), design.titles[0].caption);
      }
      // The broken picture is named with its file, or shown as itself.
      const std::vector<std::string> messages = Messages();
      const bool named = std::any_of(messages.begin(), messages.end(), [&](const std::string& text) {
        return text.find(LastName(target)) != std::string::npos;
      });
      EXPECT_EQ(named, !row.shown) << ::testing::PrintToString(messages);
      for (const std::string& text : messages) EXPECT_EQ(text.find("可能是"), std::string::npos) << text;
      // The card goes on naming the template's own file.
      const std::string now =
          row.item == kLogoItem ? f->LogoPath : row.item == kSealItem ? f->SealPath : f->TemplateBGPath;
      EXPECT_EQ(LastName(now), LastName(target));
      TImage* image = row.item == kLogoItem ? f->SignPic : row.item == kSealItem ? f->ImageZhang : f->ImageTemp;
      TBitmap shown;
      PictureToBitmap(image->GetPicture(), &shown);
      if (row.shown) {
        EXPECT_EQ(shown.GetWidth(), 97);
        EXPECT_EQ(shown.GetHeight(), 61);
      } else if (row.item != kLayoutItem) {
        EXPECT_TRUE(shown.GetEmpty());
      }

      Save();
      for (size_t k = 0; k < keptFiles.size(); ++k)
        if (LastName(keptFiles[k]) != LastName(target)) {
          EXPECT_TRUE(cwtest::FileContents(keptFiles[k]) == keptBytes[k]) << keptFiles[k];
        }
      EXPECT_TRUE(cwtest::FileContents(in.file) == templateBytes) << in.file;
      if (row.fault == PictureFault::kMissing) {
        EXPECT_FALSE(fs::exists(target));
      } else {
        EXPECT_TRUE(cwtest::FileContents(target) == brokenBytes) << target;
      }
      std::ofstream(in.file, std::ios::binary | std::ios::trunc) << templateBytes;
    }
  }
}

// A recent entry whose file has gone leaves card A, change and all: 保存
// writes A.pmt with the change and makes no file at the entry's path. A
// layout picture missing at 打开 leaves the template naming it after 保存.
TEST_F(TemplateLibrary, AGoneRecentEntryOrAMissingLayoutPictureLeavesEveryFileItsOwn) {
  const std::string mine = TemplateWithOwnPictures(program, "Mode/名片/2.pmt", program.Home().File("mine"), "A");
  const std::string theirs = TemplateWithOwnPictures(program, "Mode/工作证/2.pmt", program.Home().File("theirs"), "B");
  OpenByKey(mine);
  ASSERT_EQ(f->TemplatePath, mine);
  const int left = f->TitleLabels[0]->GetLeft() + 7;
  f->TitleLabels[0]->SetLeft(left);  // the name text moved, not saved
  ASSERT_TRUE(f->DesignModified());
  const std::string gone = program.Home().File("gone/B.pmt");
  f->RecentFiles[2] = gone;
  program.dialogs.Records.clear();
  FormFileList->Show();
  ClickRadio(FormFileList->RadioGroup1, 2);
  ClickButton(FormFileList->Button1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"文件不存在!\n" + gone});
  EXPECT_EQ(f->TemplatePath, mine);
  EXPECT_TRUE(f->DesignModified());
  Save();
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_EQ(LoadCardTemplate(mine).titles[0].left, left);
  EXPECT_FALSE(f->DesignModified());

  const std::string layout = LoadCardTemplate(theirs).layoutPath;
  fs::remove(layout);
  program.dialogs.Records.clear();
  OpenByKey(theirs);
  ASSERT_EQ(f->TemplatePath, theirs);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("指定位置底图不存在！", 0), 0u);
  EXPECT_NE(Messages()[0].find(layout), std::string::npos) << Messages()[0];
  Save();
  EXPECT_FALSE(fs::exists(layout));
  EXPECT_EQ(LoadCardTemplate(theirs).layoutPath, layout);
  EXPECT_EQ(LoadCardTemplate(mine).titles[0].left, left);
}

// A template named on the command line (how a file manager opens one)
// reads its pictures as every open does: a broken one named, the others
// shown, and 保存 writes neither a picture nor another name for it.
TEST(StartTemplatePage, TheCommandLineReadsThePicturesFirstAndASaveWritesNoneOfThem) {
  for (const PictureRow& row : kPictureRows) {
    if (row.fault != PictureFault::kEmpty && !row.shown) continue;
    SCOPED_TRACE(row.name);
    CardProgram program;
    const std::string theirs =
        TemplateWithOwnPictures(program, "Mode/工作证/2.pmt", program.Home().File("theirs"), "B");
    const CardTemplate design = LoadCardTemplate(theirs);
    const std::string target = StoredPicture(design, row.item);
    const BrokenPicture broken(target, row.fault);
    const std::string brokenBytes = cwtest::FileContents(target), stock = program.Data("Mode/Untitle.JPG");
    const std::string stockBytes = cwtest::FileContents(stock);
    TMainForm* f = program.MakeMainForm({theirs});
    FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
    f->OnActivate = nullptr;
    program.dialogs.Records.clear();
    f->Show();
    EXPECT_EQ(MapTemplatePath(f->TemplatePath, program.DataFolder().string() + "/"), theirs);
    const std::vector<std::string> messages = program.Messages();
    EXPECT_EQ(messages.size(), row.shown ? 0u : 1u) << ::testing::PrintToString(messages);
    for (const std::string& text : messages) {
      EXPECT_NE(text.find(target), std::string::npos) << text;
      EXPECT_EQ(text.find("可能是"), std::string::npos) << text;
    }
    f->NSave->Click();
    EXPECT_TRUE(cwtest::FileContents(target) == brokenBytes);
    EXPECT_TRUE(cwtest::FileContents(stock) == stockBytes);
    EXPECT_EQ(StoredPicture(LoadCardTemplate(theirs), row.item), target);
  }
}

// How many pixels of the bitmap are dark (grey below 150: the darker of the
// two-colour picture's colours is 110).
int DarkPixels(TBitmap* bitmap) {
  if (!bitmap || bitmap->GetEmpty()) return 0;
  const QImage image = bitmap->Image().convertToFormat(QImage::Format_RGB32);
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 150;
  return dark;
}
int DarkPixels(TImage* item) {
  TBitmap shown;
  PictureToBitmap(item->GetPicture(), &shown);
  return DarkPixels(&shown);
}

// The template B with its logo and seal replaced by copies of corpus
// pictures under the names given (beside it, as the template names them).
std::string TemplateWithLogoAndSeal(const CardProgram& program, const fs::path& folder, const std::string& logo,
                                    const std::string& logoName, const std::string& seal,
                                    const std::string& sealName) {
  const std::string file = TemplateWithOwnPictures(program, "Mode/工作证/2.pmt", folder, "B");
  CardTemplate design = LoadCardTemplate(file);
  fs::remove(design.logoPath);
  fs::remove(design.sealPath);
  design.logoPath = (folder / logoName).string();
  design.sealPath = (folder / sealName).string();
  fs::copy_file(BrokenPicture::Corpus(logo), design.logoPath);
  fs::copy_file(BrokenPicture::Corpus(seal), design.sealPath);
  SaveCardTemplate(file, design);
  return file;
}

// A two-colour PNG (1 bit, a palette of two colours that are not black
// and white) as the logo and the seal, under a .png and a .bmp name: the
// card shows it and the print copies hold it in its own colours, dark
// where the picture is dark; nothing is said.
TEST_F(TemplateLibrary, ATwoColourPngLogoAndSealShowAndPrint) {
  const QImage expected =
      QImage(QString::fromStdString(BrokenPicture::Corpus("refs/png-pal1-97x61.png"))).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(expected.isNull());
  auto same = [&expected](TBitmap* bitmap) {
    return bitmap && bitmap->Image().convertToFormat(QImage::Format_RGB32) == expected;
  };
  auto shown = [&same](TImage* item) {
    TBitmap bitmap;
    PictureToBitmap(item->GetPicture(), &bitmap);
    return same(&bitmap);
  };
  for (const char* ext : {".png", ".bmp"}) {
    SCOPED_TRACE(ext);
    const fs::path folder = program.Home().File(std::string("two") + (ext + 1));
    const std::string file = TemplateWithLogoAndSeal(program, folder, "png-pal1-97x61.png", std::string("logo") + ext,
                                                     "png-pal1-97x61.png", std::string("seal") + ext);
    program.dialogs.Records.clear();
    OpenByKey(file);
    ASSERT_EQ(f->TemplatePath, file);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_TRUE(shown(f->SignPic));
    EXPECT_TRUE(shown(f->ImageZhang));
    EXPECT_TRUE(same(LogoPrintBitmap));
    EXPECT_TRUE(same(f->QRImageZhang->Picture));
    EXPECT_GT(DarkPixels(LogoPrintBitmap), 100);
  }
}

// After a card with a logo and a seal, a template that names neither
// shows and prints both blank.
TEST_F(TemplateLibrary, ATemplateNamingNoLogoOrSealShowsAndPrintsThemBlank) {
  const std::string mine = TemplateWithLogoAndSeal(program, program.Home().File("mine"), "bmp-1bit-bw-97x61.bmp",
                                                   "logo.bmp", "bmp-8bit-97x61.bmp", "seal.bmp");
  const fs::path bare = program.Home().File("bare");
  const std::string none = TemplateWithOwnPictures(program, "Mode/工作证/2.pmt", bare, "C");
  CardTemplate design = LoadCardTemplate(none);
  design.logoPath.clear();
  design.sealPath.clear();
  SaveCardTemplate(none, design);
  for (bool library : {false, true}) {
    SCOPED_TRACE(library ? "模板库" : "打开");
    OpenByKey(mine);
    ASSERT_EQ(f->TemplatePath, mine);
    ASSERT_GT(DarkPixels(f->SignPic), 0);
    ASSERT_GT(DarkPixels(f->ImageZhang), 0);
    ASSERT_GT(DarkPixels(LogoPrintBitmap), 0);
    if (library) {
      // The library's entry, made to name no logo or seal.
      const std::string entry = program.Data("Mode/工作证/1.pmt");
      CardTemplate stock = LoadCardTemplate(entry);
      stock.logoPath.clear();
      stock.sealPath.clear();
      SaveCardTemplate(entry, stock);
      ChooseLibrary({"工作证", "竖"});
    } else {
      OpenByKey(none);
      ASSERT_EQ(f->TemplatePath, none);
    }
    EXPECT_EQ(f->LogoPath, "");
    EXPECT_EQ(f->SealPath, "");
    EXPECT_EQ(DarkPixels(f->SignPic), 0);
    EXPECT_EQ(DarkPixels(f->ImageZhang), 0);
    EXPECT_EQ(DarkPixels(LogoPrintBitmap), 0);
    EXPECT_EQ(DarkPixels(f->QRImageZhang->Picture), 0);
  }
}

// The stand-in for a layout picture the template could not read, drawn on
// and kept as the card's picture at a new card size: 保存 asks for a name
// and writes neither the template's picture nor the stock one.
TEST_F(TemplateLibrary, AStandInDrawnOnAndKeptAtANewSizeIsNeverSavedOverTheTemplatesPicture) {
  const std::string theirs = TemplateWithOwnPictures(program, "Mode/工作证/2.pmt", program.Home().File("theirs"), "B");
  const std::string layout = LoadCardTemplate(theirs).layoutPath;
  const BrokenPicture broken(layout, PictureFault::kRandom);
  const std::string layoutBytes = cwtest::FileContents(layout);
  const std::string stock = program.Data("Mode/Untitle.JPG"), stockBytes = cwtest::FileContents(stock);
  OpenByKey(theirs);
  ASSERT_EQ(f->TemplatePath, theirs);
  f->Drawor->GetCanvas()->Brush->Color = clBlack;
  f->Drawor->GetCanvas()->FillRect(Rect(10, 10, 40, 40));
  f->Drawor->GetPicture()->GetBitmap()->Changed();
  program.dialogs.Answer(IDYES);  // the drawing is kept as the card's picture
  f->Panel2->SetBounds(f->Panel2->GetLeft(), f->Panel2->GetTop(), f->Panel2->GetWidth() + 30,
                       f->Panel2->GetHeight() + 20);
  Settle();
  program.dialogs.Records.clear();
  bool asked = false;
  program.dialogs.AnswerDialog([&asked](TCommonDialog*) {
    asked = true;
    return false;  // the name is not given
  });
  Save();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(cwtest::FileContents(layout) == layoutBytes);
  EXPECT_TRUE(cwtest::FileContents(stock) == stockBytes);
  EXPECT_EQ(LoadCardTemplate(theirs).layoutPath, layout);
}

// 集中保存 of a template whose logo is a two-colour PNG and whose seal a
// 32-bit bitmap with alpha, into the template's own folder and into
// another: no file is written over itself, and the pictures in the folder
// are the template's byte for byte.
TEST_F(TemplateLibrary, ACollectSaveCopiesThePicturesAsTheyAreAndWritesNoneOverItself) {
  FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
  FormDir = program.MakeKeptForm<TFormDir>();
  const fs::path own = program.Home().File("own");
  const std::string file = TemplateWithLogoAndSeal(program, own, "png-pal1-97x61.png", "logo.png",
                                                   "bmp-32bit-alpha-v5-31x17.bmp", "seal.bmp");
  const std::string logoBytes = cwtest::FileContents(BrokenPicture::Corpus("png-pal1-97x61.png"));
  const std::string sealBytes = cwtest::FileContents(BrokenPicture::Corpus("bmp-32bit-alpha-v5-31x17.bmp"));
  const fs::path other = program.Home().File("other");
  fs::create_directories(other);
  for (const fs::path& folder : {own, other}) {
    SCOPED_TRACE(folder.string());
    OpenByKey(file);
    ASSERT_EQ(f->TemplatePath, file);
    const fs::file_time_type logoTime = fs::last_write_time(own / "logo.png");
    const fs::file_time_type sealTime = fs::last_write_time(own / "seal.bmp");
    program.dialogs.AnswerModal(mrOk, [folder](TCustomForm* form) {
      static_cast<TFormDir*>(form)->DirectoryListBox1->SetDirectory(folder.string());
    });
    f->NMoveDB->Click();
    Settle();
    EXPECT_TRUE(fs::exists(folder / (folder.filename().string() + ".pmt")));
    EXPECT_TRUE(cwtest::FileContents((folder / "logo.png").string()) == logoBytes);
    EXPECT_TRUE(cwtest::FileContents((folder / "seal.bmp").string()) == sealBytes);
    EXPECT_TRUE(cwtest::FileContents((own / "logo.png").string()) == logoBytes);
    EXPECT_TRUE(cwtest::FileContents((own / "seal.bmp").string()) == sealBytes);
    // Not even rewritten with the same bytes.
    EXPECT_TRUE(fs::last_write_time(own / "logo.png") == logoTime);
    EXPECT_TRUE(fs::last_write_time(own / "seal.bmp") == sealTime);
    const CardTemplate saved = LoadCardTemplate((folder / (folder.filename().string() + ".pmt")).string());
    EXPECT_EQ(saved.logoPath, (folder / "logo.png").string());
    EXPECT_EQ(saved.sealPath, (folder / "seal.bmp").string());
  }
}

// 集中保存 of a card showing the stand-in for a layout picture its
// template could not read asks before the stand-in becomes the folder's
// picture; refused, the collected template names the template's own file
// and no picture is written for it.
TEST_F(TemplateLibrary, ACollectSaveAsksBeforeAStandInBecomesTheFoldersPicture) {
  FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
  FormDir = program.MakeKeptForm<TFormDir>();
  const std::string theirs = TemplateWithOwnPictures(program, "Mode/工作证/2.pmt", program.Home().File("theirs"), "B");
  const std::string layout = LoadCardTemplate(theirs).layoutPath;
  const BrokenPicture broken(layout, PictureFault::kRandom);
  const std::string layoutBytes = cwtest::FileContents(layout);
  OpenByKey(theirs);
  ASSERT_EQ(f->TemplatePath, theirs);
  const fs::path other = program.Home().File("other");
  fs::create_directories(other);
  program.dialogs.Records.clear();
  program.dialogs.AnswerModal(mrOk, [other](TCustomForm* form) {
    static_cast<TFormDir*>(form)->DirectoryListBox1->SetDirectory(other.string());
  });
  program.dialogs.Answer(IDNO);  // the stand-in is not the folder's picture
  f->NMoveDB->Click();
  Settle();
  const std::vector<std::string> messages = Messages();
  EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& text) {
    return text.find(layout) != std::string::npos && text.find("程序自带的底图") != std::string::npos;
  })) << ::testing::PrintToString(messages);
  EXPECT_FALSE(fs::exists(other / "other.jpg"));
  EXPECT_EQ(LoadCardTemplate((other / "other.pmt").string()).layoutPath, layout);
  EXPECT_TRUE(cwtest::FileContents(layout) == layoutBytes);
}

// Every picture form reads the same through the template's open and
// through 更换标志, 更换印章, 插入图片 and 底图 → 打开.
TEST_F(TemplateLibrary, EachPictureFormReadsTheSameThroughTheOpenAndEveryCommand) {
  const char* const forms[][2] = {
      {"gif-16colour-97x61.gif", "L.JPG"},   {"png-pal1-97x61.png", "logo.bmp"},
      {"jpg-cmyk-97x61.jpg", "logo.jpg"},    {"bmp-rle4-97x61.bmp", "logo.bmp"},
      {"bmp-16bit-555-33x21.bmp", "x.bmp"}, {"png-pal2-33x21.png", "x.png"},
  };
  auto same = [](TImage* item, TBitmap* expected) {
    TBitmap shown;
    PictureToBitmap(item->GetPicture(), &shown);
    shown.SetPixelFormat(pf24bit);
    TBitmap want;
    want.Assign(expected);
    want.SetPixelFormat(pf24bit);
    return shown.Image().convertToFormat(QImage::Format_RGB32) == want.Image().convertToFormat(QImage::Format_RGB32);
  };
  int n = 0;
  for (const auto& form : forms) {
    SCOPED_TRACE(form[0]);
    const fs::path folder = program.Home().File("form" + std::to_string(n++));
    const std::string file = TemplateWithLogoAndSeal(program, folder, form[0], form[1], form[0], "s" + std::string(form[1]));
    const std::string picture = (folder / form[1]).string();
    TBitmap expected;
    ReadPictureFile(&expected, picture);
    ASSERT_FALSE(expected.GetEmpty());
    program.dialogs.Records.clear();
    OpenByKey(file);
    ASSERT_EQ(f->TemplatePath, file);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_TRUE(same(f->SignPic, &expected));
    EXPECT_TRUE(same(f->ImageZhang, &expected));
    auto choose = [this, picture] {
      program.dialogs.AnswerDialog([picture](TCommonDialog* dialog) {
        static_cast<TOpenDialog*>(dialog)->FileName = picture;
        return true;
      });
    };
    f->SignPic->GetPicture()->Assign(nullptr);
    choose();
    f->NChangeAB->Click();
    EXPECT_TRUE(same(f->SignPic, &expected)) << "更换标志";
    f->ImageZhang->GetPicture()->Assign(nullptr);
    choose();
    f->NChangeZhang->Click();
    EXPECT_TRUE(same(f->ImageZhang, &expected)) << "更换印章";
    choose();
    f->NInsertPic->Click();
    EXPECT_TRUE(same(f->ImageIns, &expected)) << "插入图片";
    f->ImageIns->Hide();
    InsertArmed = false;
    choose();
    f->FileOpen->Click();
    EXPECT_TRUE(same(f->ImageTemp, &expected)) << "底图 → 打开";
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    f->MarkDesignSaved();
  }
}

}  // namespace
