// TPixMIO's save-parameters dialog for one image's record, answered
// through the dialog service and driven by real Qt input on its widgets.
#include <gtest/gtest.h>

#include "dialog_input.h"
#include "imaging/view/ioprevs.h"
#include "imaging/view/pixmio.h"
#include "imaging/view/pixview.h"
#include "mview_fixture.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics.h"
#include "platform/controls/stdctrls.h"

namespace {

using namespace dialoginput;

class PixMIOPreviewsTest : public MViewTest {
 protected:
  void SetUp() override {
    MViewTest::SetUp();
    AddImages(3, 40, 20);
    mio = new TPixMIO(form);
    mio->SetAttachedMView(view);
    for (int i = 0; i < 3; ++i) mio->GetParams(i)->JPEG_Quality = 40;
    view->SetSelectedItem(1);
  }
  // Runs the dialog for image `index`; `user` acts on it while shown.
  bool Run(int index, TPreviewParams pages, TModalResult result, const std::function<void(TfIOPreviews*)>& user) {
    dialogs.AnswerModal(result, [&](TCustomForm* form) {
      Settle();
      user(static_cast<TfIOPreviews*>(form));
    });
    return mio->DoPreviews(index, pages);
  }

  TScriptedDialogs dialogs;
  TPixMIO* mio = nullptr;
};

TEST_F(PixMIOPreviewsTest, OkWritesTheImagesRecordCancelLeavesIt) {
  bool shown = false;
  EXPECT_TRUE(Run(2, ppJPEG, mrOk, [&](TfIOPreviews* d) {
    shown = true;
    EXPECT_EQ(d->IOParams, mio->GetParams(2));
    EXPECT_EQ(d->Edit22->GetText(), "40");
    // The source picture is the view's current image.
    EXPECT_EQ(d->Pix1->GetFBitmap()->GetWidth(), 40);
    EXPECT_EQ(d->Pix1->GetFBitmap()->GetHeight(), 20);
    Type(d->Edit22, "85");
    dialoginput::Click(d->Button1);
  }));
  EXPECT_TRUE(shown);
  EXPECT_EQ(mio->GetParams(2)->JPEG_Quality, 85);
  EXPECT_EQ(mio->GetParams(1)->JPEG_Quality, 40);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mio->GetParams(i)->TIFF_ImageIndex, i);

  EXPECT_FALSE(Run(2, ppJPEG, mrCancel, [&](TfIOPreviews* d) {
    Type(d->Edit22, "20");
    dialoginput::Click(d->Button2);
  }));
  EXPECT_EQ(mio->GetParams(2)->JPEG_Quality, 85);
  EXPECT_EQ(view->GetImageCount(), 3);
}

TEST_F(PixMIOPreviewsTest, LanguageFontAndLockStartState) {
  TFont font;
  font.Name = "Noto Sans CJK SC";
  font.SetSize(13);
  mio->SetPreviewFont(&font);
  font.SetSize(7);  // the component keeps its own copy
  EXPECT_EQ(mio->GetPreviewFont()->GetSize(), 13);
  mio->MsgLanguage = msChinese;
  mio->SetIOPreviewParams(ioppDefaultLockPreview);
  EXPECT_EQ(mio->GetIOPreviewParams(), TIOPreviewsParams(ioppDefaultLockPreview));
  Run(0, ppJPEG, mrCancel, [&](TfIOPreviews* d) {
    EXPECT_EQ(d->GetFont()->GetSize(), 13);
    EXPECT_EQ(d->Button1->GetCaption(), iemsg(IEMSG_OK, msChinese));
    EXPECT_TRUE(d->DefaultLockPreview);
    dialoginput::Click(d->Button2);
  });
}

// No dialog: the run ends with false and nothing is shown.
TEST_F(PixMIOPreviewsTest, NothingToShowGivesFalse) {
  const size_t before = dialogs.Records.size();
  EXPECT_FALSE(mio->DoPreviews(5, ppJPEG));   // no such image
  EXPECT_FALSE(mio->DoPreviews(-1, ppJPEG));
  mio->GetParams(0)->FileType = ieftWMF;
  EXPECT_FALSE(mio->DoPreviews(0, ppAUTO));   // no page for its file type
  view->Deselect();
  EXPECT_FALSE(mio->DoPreviews(0, ppJPEG));   // no current image
  view->SetSelectedItem(0);
  mio->SetAttachedMView(nullptr);
  EXPECT_FALSE(mio->DoPreviews(0, ppJPEG));   // no view
  EXPECT_EQ(dialogs.Records.size(), before);
}

}  // namespace
