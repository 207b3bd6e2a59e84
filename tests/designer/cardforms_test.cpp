// The forms of the card program: their fixed creation order, their global
// pointers, and the splash window.
#include <gtest/gtest.h>

#include <QWidget>

#include "records/ubarcode.h"
#include "cardprogram.h"
#include "designer/cardforms.h"
#include "designer/dirunit.h"
#include "designer/editbox.h"
#include "designer/filelist.h"
#include "designer/newimage.h"
#include "designer/preface.h"
#include "designer/unew.h"
#include "imaging/io/pixio.h"
#include "imaging/view/dbpix.h"
#include "platform/controls/input.h"
#include "records/catchpic.h"
#include "records/dbpicsu.h"
#include "records/opendata.h"
#include "records/prev.h"
#include "records/uexcel.h"
#include "records/uinputcol.h"
#include "records/upicprint.h"
#include "records/uprint.h"
#include "records/uscanner.h"
#include "records/uselectfield.h"
#include "records/utextdata.h"
#include "records/wh.h"

using cardtest::CardProgram;

namespace {

// The components are counted before and after, so the 19 new forms are looked for at indexes
// before to before + 18, whatever the fixture had already created.
TEST(CardForms, AreCreatedInTheirFixedOrderWithTheirPointers) {
  CardProgram program;
  const int before = Application->ComponentCount();
  CreateCardForms(Application);
  // 19 is the length of the expected list below; a form added to or dropped from CreateCardForms
  // must change both.
  ASSERT_EQ(Application->ComponentCount(), before + 19);
  const std::vector<TComponent*> expected = {
      MainForm,     FormPicEdit, OpenDataForm, PrevForm,     FormPrintPic, newimageform,    FormScanner,
      FormCatchPic, FormWH,      FormNew,      FormPrint,    FormDir,      FormBarcode,     FormEditBox,
      FormSelectField, FormTextData, FormExcel, FormInputCol, FormFileList};
  // Components(before + i) must be expected[i], so the list pins the creation order; the ASSERT_NE
  // stops the test at a null global before the order is compared.
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_NE(expected[i], nullptr) << i;
    EXPECT_EQ(Application->Components(before + int(i)), expected[i]) << i;
  }
  EXPECT_EQ(Application->MainForm, MainForm);
  EXPECT_EQ(FormPicEdit->GetCaption(), "卡片批量处理生成器");
  EXPECT_EQ(FormBarcode->GetCaption(), "生成条形码");
  // None is shown by its creation.
  for (TComponent* form : expected) EXPECT_FALSE(static_cast<TForm*>(form)->GetVisible());

  // The card batch window's start bound the main window's data-aware
  // controls to its table.
  EXPECT_EQ(MainForm->QuickRep1->DataSet, FormPicEdit->Table1);
  // DBTexts[12] is bound to the field MMMM; the other DBTexts and QRDBTexts entries are only
  // sampled here, at indexes 0 and 3.
  EXPECT_EQ(MainForm->DBTexts[0]->GetDataSource(), FormPicEdit->DataSource1);
  EXPECT_EQ(MainForm->DBTexts[12]->GetDataField(), "MMMM");
  EXPECT_EQ(MainForm->QRDBTexts[3]->DataSet, FormPicEdit->Table1);
  EXPECT_EQ(MainForm->DBGrid1->GetDataSource(), FormPicEdit->DataSource1);

  // Freed by the application at exit: each pointer goes with its form.
  for (auto it = expected.begin(); it != expected.end(); ++it) (*it)->Free();
  // Free on each form is expected to null its global pointer. The first, second and last forms are
  // checked, and so is the application's main-form pointer.
  EXPECT_EQ(MainForm, nullptr);
  EXPECT_EQ(FormPicEdit, nullptr);
  EXPECT_EQ(FormFileList, nullptr);
  EXPECT_EQ(Application->MainForm, nullptr);
}

TEST(CardForms, FirstShowOpensTheStockTableForEditingAndShowsItsPictures) {
  CardProgram program;
  CreateCardForms(Application);
  // The new forms are the last 19 components, so the loop starts at count - 19 and hands each one
  // to the fixture through Keep.
  for (int i = Application->ComponentCount() - 19; i < Application->ComponentCount(); ++i)
    program.Keep(Application->Components(i));
  ASSERT_TRUE(FormPicEdit->Table1->GetActive());
  // NativePath is applied to both sides, so the comparison does not turn on how either path spells
  // its separators.
  EXPECT_EQ(NativePath(FormPicEdit->Table1->FileName()), NativePath(program.Data("Mode/DATA/data.DBF")));
  MainWindow()->FormShow(MainForm);
  // Showing the main window puts the already open table into edit state. Cancel then ends that
  // edit before the picture views are checked.
  EXPECT_EQ(FormPicEdit->Table1->State(), dsEdit);
  FormPicEdit->Table1->Cancel();
  EXPECT_EQ(FormPicEdit->PixDBView11->GetPixIO()->GetAttachedTImage(), MainForm->PicOne);
  EXPECT_EQ(FormPicEdit->PixDBView22->GetPixIO()->GetAttachedTImage(), MainForm->PicTwo);
  EXPECT_EQ(FormPicEdit->PixDBView3->GetPixIO()->GetAttachedTImage(), MainForm->BarcodeSet);
}

// Every form opens as a window of its designed client size with its
// caption; the forms the start-up shows first have their own sizes.
TEST(CardForms, OpenAtTheirDesignedClientSize) {
  CardProgram program;
  CreateCardForms(Application);
  for (int i = Application->ComponentCount() - 19; i < Application->ComponentCount(); ++i)
    program.Keep(Application->Components(i));
  struct Size {
    TForm* form;
    int width, height;
  };
  // Client sizes in pixels for the five forms the start-up shows first; every other form is only
  // checked against its own client size below.
  const Size designed[] = {{FormNew, 500, 260}, {FormFileList, 560, 230}, {FormDir, 420, 330},
                           {FormEditBox, 400, 260}, {newimageform, 300, 180}};
  for (const Size& d : designed) {
    EXPECT_EQ(d.form->GetClientWidth(), d.width) << d.form->Name;
    EXPECT_EQ(d.form->GetClientHeight(), d.height) << d.form->Name;
  }
  EXPECT_EQ(FormFileList->GetBorderStyle(), bsDialog);  // only a close box
  // i starts at 1, skipping the main form (index 0 of the 19). Each form is shown, measured and
  // hidden again in turn, so only one is on screen at a time.
  for (int i = 1; i < 19; ++i) {
    auto* form = static_cast<TForm*>(Application->Components(Application->ComponentCount() - 19 + i));
    form->OnShow = nullptr;  // their own start is not what is looked at here
    form->OnActivate = nullptr;
    form->Show();
    const QWidget* w = form->Widget();
    EXPECT_EQ(w->size(), QSize(form->GetClientWidth(), form->GetClientHeight())) << form->Name;
    // An area of at least 160 × 120 pixels, which catches a form whose designed client size came
    // out near zero.
    EXPECT_GE(w->width() * w->height(), 160 * 120) << form->Name;
    EXPECT_EQ(w->windowTitle().toStdString(), form->GetCaption()) << form->Name;
    form->Hide();
  }
}

TEST(StarForm, IsDraggedByAnyPointWhileTheButtonIsDown) {
  CardProgram program;
  auto* star = new TStarForm(Application);
  program.Keep(star);
  EXPECT_EQ(star->GetClientWidth(), 533);
  EXPECT_EQ(star->GetClientHeight(), 414);
  EXPECT_EQ(star->GetBorderStyle(), bsNone);
  EXPECT_EQ(star->GetCaption(), "Cardwright");
  EXPECT_EQ(star->Label1->GetHeight(), 19);
  // rfind(text, 0) == 0 checks only that the caption starts with that text; whatever follows it is
  // not compared.
  EXPECT_EQ(star->Label1->GetCaption().rfind("正在初始化....", 0), 0u);
  TFakeInput input;
  // TFakeInput stands in for the mouse. The hit test answers HTCLIENT while the button is up and
  // HTCAPTION while it is down, so a press anywhere on the borderless form drags it.
  EXPECT_EQ(star->Perform(WM_NCHITTEST, 0, 0), HTCLIENT);
  input.Press(VK_LBUTTON);
  EXPECT_EQ(star->Perform(WM_NCHITTEST, 0, 0), HTCAPTION);
}

TEST(StarForm, ItsLabelClosesItAndOpensTheMakersPage) {
  CardProgram program;
  auto* star = new TStarForm(Application);
  program.Keep(star);
  star->Show();
  // Label1Click is called directly rather than through a mouse press. The fixture captures the
  // page request in desktopRequests, which must hold exactly one entry, for kMakerWebPage.
  star->Label1Click(star->Label1);
  EXPECT_FALSE(star->GetVisible());
  ASSERT_EQ(program.desktopRequests.size(), 1u);
  EXPECT_EQ(program.desktopRequests[0].Target, kMakerWebPage);
}

}  // namespace
