// The title-bar buttons and the sizing of a form's window for every border
// style and set of border icons, read from the Qt window the form shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/controls/questionescape.h"

namespace {

constexpr TBorderIcons kAll = biSystemMenu | biMinimize | biMaximize | biHelp;
constexpr TBorderIcons kDefault = biSystemMenu | biMinimize | biMaximize;
constexpr Qt::WindowFlags kButtons = Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                     Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint;

Qt::WindowFlags ButtonFlags(TBorderIcons icons) {
  Qt::WindowFlags f;
  if (icons & biSystemMenu) f |= Qt::WindowCloseButtonHint;
  if (icons & biMinimize) f |= Qt::WindowMinimizeButtonHint;
  if (icons & biMaximize) f |= Qt::WindowMaximizeButtonHint;
  if (icons & biHelp) f |= Qt::WindowContextHelpButtonHint;
  return f;
}

TEST(BorderIconsTest, EachBorderStyleShowsOnlyTheButtonsItAllows) {
  struct Case {
    TBorderStyle border;
    TBorderIcons asked, shown;
    Qt::WindowType kind;
    bool sizeable;
  };
  const Case cases[] = {
      {bsSizeable, kDefault, kDefault, Qt::Window, true},
      {bsSizeable, biSystemMenu | biHelp, biSystemMenu | biHelp, Qt::Window, true},
      {bsSizeable, kAll, kDefault, Qt::Window, true},  // help only without minimise and maximise
      {bsSingle, biSystemMenu | biMinimize, biSystemMenu | biMinimize, Qt::Window, false},
      {bsSingle, biMinimize | biMaximize, 0, Qt::Window, false},  // no system menu: no buttons
      {bsDialog, kDefault, biSystemMenu, Qt::Dialog, false},
      {bsDialog, kAll, biSystemMenu | biHelp, Qt::Dialog, false},
      {bsDialog, biHelp, 0, Qt::Dialog, false},
      {bsToolWindow, kAll, biSystemMenu, Qt::Tool, false},
      {bsSizeToolWin, kDefault, biSystemMenu, Qt::Tool, true},
      {bsNone, kAll, 0, Qt::Window, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "border " << k.border << " icons " << k.asked);
    auto* form = MakeForm<TForm>(nullptr);
    form->SetBorderStyle(k.border);
    form->SetBorderIcons(k.asked);
    form->SetBounds(20, 20, 300, 200);
    EXPECT_EQ(form->ShownBorderIcons(), k.shown);
    EXPECT_EQ(form->Sizeable(), k.sizeable);
    form->Show();
    QWidget* w = form->Widget();
    ASSERT_NE(w, nullptr);
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_EQ(w->windowType(), k.kind);
    EXPECT_EQ(flags & kButtons, ButtonFlags(k.shown));
    // The buttons are named one by one, so the window manager adds none.
    EXPECT_EQ(bool(flags & Qt::CustomizeWindowHint), k.border != bsNone);
    EXPECT_EQ(bool(flags & Qt::FramelessWindowHint), k.border == bsNone);
    EXPECT_EQ(w->minimumSize() != w->maximumSize(), k.sizeable);
    form->Free();
  }
}

// Icons changed while the window shows reach it at once; a modal run of a
// dialog border keeps its single close button.
TEST(BorderIconsTest, ChangesReachTheShownWindowAndModalRunsKeepThem) {
  auto* form = MakeForm<TForm>(nullptr);
  form->SetBorderStyle(bsSingle);
  form->Show();
  form->SetBorderIcons(biSystemMenu | biMinimize);
  EXPECT_EQ(form->Widget()->windowFlags() & kButtons, Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(form->Widget()->isVisible());
  form->SetBorderStyle(bsDialog);
  EXPECT_EQ(form->Widget()->windowFlags() & kButtons, Qt::WindowCloseButtonHint);
  form->Hide();

  TScriptedDialogs dialogs;
  Qt::WindowFlags during;
  dialogs.AnswerModal(mrOk, [&](TCustomForm* f) { during = f->Widget()->windowFlags(); });
  form->ShowModal();
  EXPECT_EQ(during & kButtons, Qt::WindowCloseButtonHint);
  EXPECT_EQ(during & Qt::WindowType_Mask, Qt::Dialog);
  form->Free();
}

// Runs `user` on the platform's dialog once it is shown and modal.
void WhenModalShows(std::function<void(QWidget*)> user) {
  QWidget* shown = QApplication::activeModalWidget();
  if (!shown || !shown->isVisible()) {
    QTimer::singleShot(10, [user] { WhenModalShows(user); });
    return;
  }
  user(shown);
}

// The platform's own question and input boxes carry only a close button,
// and a real click on an answer ends them with that answer.
TEST(DialogTitleBarTest, MessageAndInputBoxesHaveOnlyAClose) {
  Qt::WindowFlags flags;
  int width = 0, captionWidth = 0;
  WhenModalShows([&](QWidget* shown) {
    flags = shown->windowFlags();
    width = shown->width();
    captionWidth = shown->fontMetrics().horizontalAdvance(shown->windowTitle());
    auto* box = qobject_cast<QMessageBox*>(shown);
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons())
      if (button->text() == "否(&N)") QTest::mouseClick(button, Qt::LeftButton);
  });
  EXPECT_EQ(Dialogs().MessageBox("要新建模板吗？否则打开旧模板。", "是否新建",
                                 MB_YESNO | MB_ICONQUESTION | MB_ESCAPEASNO),
            IDNO);
  EXPECT_EQ(flags & kButtons, Qt::WindowCloseButtonHint);
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  // A short text under a long caption: the box widens for the caption.
  WhenModalShows([&](QWidget* shown) {
    width = shown->width();
    captionWidth = shown->fontMetrics().horizontalAdvance(shown->windowTitle());
    QTest::keyClick(shown, Qt::Key_Return);
  });
  Dialogs().MessageBox("页码超出范围！", "CardwrightV3.8 批量打印卡片", MB_OK);
  EXPECT_GT(width, captionWidth + 100);

  WhenModalShows([&](QWidget* shown) {
    flags = shown->windowFlags();
    auto* input = qobject_cast<QInputDialog*>(shown);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->textValue(), QString("1"));
    input->setTextValue("第3页");
    QTest::keyClick(input, Qt::Key_Return);
  });
  std::string value = "1";
  EXPECT_TRUE(Dialogs().InputQuery("页码", "输入页码", value));
  EXPECT_EQ(value, "第3页");
  EXPECT_EQ(flags & kButtons, Qt::WindowCloseButtonHint);
}

// Escape on the platform's message box, typed as the user types it, and
// its close box: 取消 where there is one, 否 on a question marked so
// (its 否 leaves everything as it was), the only button of a note.
TEST(DialogTitleBarTest, EscapeAndTheCloseBoxDeclineTheQuestion) {
  struct Case {
    const char* text;
    const char* caption;
    unsigned flags;
    int answer;
  } cases[] = {
      {"要保存修改结果吗？", "保存结果", MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
      {"真的退出吗？", "退出", MB_YESNO | MB_ICONQUESTION | MB_ESCAPEASNO, IDNO},
      {"要新建模板吗？否则打开旧模板。", "是否新建", MB_YESNO | MB_ICONQUESTION | MB_ESCAPEASNO, IDNO},
      {"删除该记录吗？", "确认", MB_OKCANCEL, IDCANCEL},
      {"页码超出范围！", "Cardwright", MB_OK, IDOK},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.caption);
    EXPECT_EQ(EscapeAnswer(k.flags), k.answer);
    WhenModalShows([](QWidget* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    EXPECT_EQ(Dialogs().MessageBox(k.text, k.caption, k.flags), k.answer);
    WhenModalShows([](QWidget* shown) { shown->close(); });
    EXPECT_EQ(Dialogs().MessageBox(k.text, k.caption, k.flags), k.answer);
  }
}

// Ctrl+C on the platform's message box, typed as the user types it,
// copies its caption, text and buttons and answers nothing: the box
// stays until a button is chosen.
TEST(DialogTitleBarTest, CtrlCCopiesTheMessageAndAnswersNothing) {
  QGuiApplication::clipboard()->clear();
  bool stayed = false;
  WhenModalShows([&](QWidget* shown) {
    QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
    QCoreApplication::processEvents();
    stayed = shown->isVisible();
    QTest::keyClick(shown, Qt::Key_Y);
  });
  EXPECT_EQ(Dialogs().MessageBox("第2条记录（李四）的字段部门已被另一个程序改为“初6(6)班”。", "记录已被另一个程序修改",
                                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_ESCAPEASNO),
            IDYES);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            "---------------------------\n记录已被另一个程序修改\n---------------------------\n"
            "第2条记录（李四）的字段部门已被另一个程序改为“初6(6)班”。\n---------------------------\n"
            "是(Y)   否(N)\n---------------------------\n");
}

// A question of 是 and 否 whose 否 acts has no close box, and neither
// Escape nor a close request answers it: it stays until a button is
// chosen, by a click or by its letter.
TEST(DialogTitleBarTest, AQuestionWhoseNoActsIgnoresEscapeAndTheCloseBox) {
  struct Case {
    unsigned flags;
    const char* button;  // clicked, or nullptr: its letter typed
    int key;
    int answer;
  } cases[] = {
      {MB_YESNO | MB_ICONQUESTION, "否(&N)", 0, IDNO},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "是(&Y)", 0, IDYES},
      {MB_YESNO | MB_ICONWARNING, nullptr, Qt::Key_N, IDNO},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(EscapeAnswer(k.flags), 0);
    bool stayed = false;
    Qt::WindowFlags flags;
    WhenModalShows([&](QWidget* shown) {
      flags = shown->windowFlags();
      QTest::keyClick(shown, Qt::Key_Escape);
      QCoreApplication::processEvents();
      shown->close();
      QCoreApplication::processEvents();
      stayed = shown->isVisible();
      if (!k.button) return QTest::keyClick(shown, Qt::Key(k.key));
      for (QAbstractButton* button : qobject_cast<QMessageBox*>(shown)->buttons())
        if (button->text() == QString::fromUtf8(k.button)) QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_EQ(Dialogs().MessageBox("要先清空旧的数据库吗？", "决定前想清楚是否需要清空旧数据", k.flags), k.answer);
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
  }
}

}  // namespace
