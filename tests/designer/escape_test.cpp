// Escape and the frame's close box on the program's dialogs, as a user
// presses them: a dialog with a cancel button (取消) closes as that button
// does; a window without one closes with nothing applied, as by its close
// box.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "cardprogram.h"
#include "designer/dirunit.h"
#include "designer/editbox.h"
#include "designer/filelist.h"
#include "designer/newimage.h"
#include "designer/unew.h"
#include "records/uprint.h"
#include "records/wh.h"

using cardtest::CardProgram;

namespace {

// The two ways to close a window without its buttons: Escape typed into
// the control that has the focus, and the window system's close request
// that the frame's close box sends.
struct CloseWay {
  const char* Name;
  std::function<void(TCustomForm*, TWinControl*)> Close;
};

const CloseWay kCloseWays[] = {
    {"Escape",
     [](TCustomForm* form, TWinControl* focused) {
       QTest::keyClick(focused ? focused->Widget() : form->Widget(), Qt::Key_Escape);
     }},
    {"close box", [](TCustomForm* form, TWinControl*) { form->Widget()->close(); }},
};

class DialogClosing : public ::testing::Test {
 protected:
  DialogClosing() : main_(program_.MakeMainForm()) { program_.dialogs.Records.clear(); }

  CardProgram program_;
  TMainForm* main_;
};

// The modal dialogs end their run with the cancel answer either way.
TEST_F(DialogClosing, ModalDialogsAnswerCancel) {
  FormDir = program_.MakeKeptForm<TFormDir>();
  newimageform = program_.MakeKeptForm<Tnewimageform>();
  struct Dialog {
    TCustomForm* Form;
    TButton* Cancel;
    TWinControl* Focused;
  } dialogs[] = {{FormDir, FormDir->Button2, FormDir->Edit1},
                 {newimageform, newimageform->CancelButton1, newimageform->ImageWidth}};
  for (const Dialog& d : dialogs) {
    EXPECT_EQ(d.Cancel->GetCaption(), "取消");
    EXPECT_TRUE(d.Cancel->Cancel);
    for (const CloseWay& way : kCloseWays) {
      SCOPED_TRACE(d.Form->GetCaption() + " by " + way.Name);
      program_.dialogs.AnswerModalByLoop();
      QTimer::singleShot(0, [&] { way.Close(d.Form, d.Focused); });
      EXPECT_EQ(d.Form->ShowModal(), mrCancel);
      EXPECT_FALSE(d.Form->GetVisible());
    }
  }
  // The folder chooser's run left the program in its data folder.
  EXPECT_EQ(IncludeTrailingPathDelimiter(GetCurrentDir()), DataDir);
}

// The wizard is shown without waiting; Escape hides it as 取消 does, with
// no template made from the entry chosen.
TEST_F(DialogClosing, TheWizardHidesAsItsCancelDoes) {
  FormNew = program_.MakeKeptForm<TFormNew>();
  EXPECT_EQ(FormNew->ButtonNO->GetCaption(), "取消");
  main_->TemplatePath = "mine.pmt";
  for (const CloseWay& way : kCloseWays) {
    SCOPED_TRACE(way.Name);
    FormNew->Show();
    FormNew->RGselect->SetItemIndex(2);
    way.Close(FormNew, nullptr);
    EXPECT_FALSE(FormNew->GetVisible());
    EXPECT_EQ(main_->TemplatePath, "mine.pmt");
  }
  EXPECT_EQ(program_.Messages(), std::vector<std::string>{});
}

// The text window has only 字体 and 确定: Escape closes it as its close box
// does, and the title keeps its text.
TEST_F(DialogClosing, TheTextWindowClosesUnapplied) {
  FormEditBox = program_.MakeKeptForm<TFormEditBox>();
  const std::string title = main_->CheckListBox2->GetItems()->Get(0);
  const std::string shown = main_->TitleLabels[0]->GetCaption(), printed = main_->QRTitleLabels[0]->GetCaption();
  for (const CloseWay& way : kCloseWays) {
    SCOPED_TRACE(way.Name);
    FormEditBox->OpenFor(0, true, title, main_->TitleLabels[0]->GetFont(), "", nullptr);
    ASSERT_TRUE(FormEditBox->GetVisible());
    QTest::keyClicks(FormEditBox->Edit1->Widget(), "new");
    way.Close(FormEditBox, FormEditBox->Edit1);
    EXPECT_FALSE(FormEditBox->GetVisible());
    EXPECT_EQ(main_->CheckListBox2->GetItems()->Get(0), title);
    EXPECT_EQ(main_->TitleLabels[0]->GetCaption(), shown);
    EXPECT_EQ(main_->QRTitleLabels[0]->GetCaption(), printed);
  }
}

// The layout settings window has only 确定: Escape closes it with the typed
// place left unapplied.
TEST_F(DialogClosing, TheLayoutSettingsCloseUnapplied) {
  FormWH = program_.MakeKeptForm<TFormWH>();
  const int left = main_->SignPic->GetLeft();
  for (const CloseWay& way : kCloseWays) {
    SCOPED_TRACE(way.Name);
    FormWH->Show();
    ASSERT_EQ(FormWH->EditInsL->GetText(), std::to_string(left));
    FormWH->EditInsL->SetText(std::to_string(left + 40));
    way.Close(FormWH, FormWH->EditInsL);
    EXPECT_FALSE(FormWH->GetVisible());
    EXPECT_EQ(main_->SignPic->GetLeft(), left);
  }
}

// The recent-templates window has 取消 beside 打开: it, Escape and the close
// box put the window away with nothing opened.
TEST_F(DialogClosing, TheRecentTemplatesWindowClosesWithNothingOpened) {
  FormFileList = program_.MakeKeptForm<TFormFileList>();
  EXPECT_EQ(FormFileList->ButtonCancel->GetCaption(), "取消");
  EXPECT_TRUE(FormFileList->ButtonCancel->Cancel);
  main_->TemplatePath = "mine.pmt";
  std::vector<CloseWay> ways(std::begin(kCloseWays), std::end(kCloseWays));
  ways.push_back({"取消 clicked", [](TCustomForm*, TWinControl*) {
                    QWidget* button = FormFileList->ButtonCancel->Widget();
                    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                  }});
  for (const CloseWay& way : ways) {
    SCOPED_TRACE(way.Name);
    FormFileList->Show();
    FormFileList->RadioGroup1->SetItemIndex(0);
    way.Close(FormFileList, nullptr);
    EXPECT_FALSE(FormFileList->GetVisible());
    EXPECT_EQ(main_->TemplatePath, "mine.pmt");
  }
  EXPECT_EQ(program_.Messages(), std::vector<std::string>{});
}

// The seal designer stays in front of the main window while the user works
// there, and Escape puts it away as its close box does.
TEST_F(DialogClosing, TheSealDesignerStaysInFrontAndClosesOnEscape) {
  FormPrint = program_.MakeKeptForm<TFormPrint>();
  for (const CloseWay& way : kCloseWays) {
    SCOPED_TRACE(way.Name);
    FormPrint->Show();
    EXPECT_TRUE(FormPrint->Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    way.Close(FormPrint, FormPrint->Edit1);
    EXPECT_FALSE(FormPrint->GetVisible());
  }
}

}  // namespace
