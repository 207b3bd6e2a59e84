// The save-parameters dialog for the record of one image of the view.
#include <memory>

#include "imaging/view/ioprevs.h"
#include "imaging/view/mview.h"
#include "imaging/view/pixmio.h"
#include "imaging/view/pixview.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics.h"

bool TPixMIO::DoPreviews(int index, TPreviewParams pages) {
  // The dialog previews the view's current bitmap, so it fails without one.
  if (!view_ || !view_->GetFBitmap()) return false;
  TIOParamsVals* record = GetParams(index);
  if (!record) return false;
  std::unique_ptr<TfIOPreviews> form(new TfIOPreviews(this));
  form->DefaultLockPreview = (PreviewsParams & ioppDefaultLockPreview) != 0;
  form->IOParams = record;
  form->SetLanguage(MsgLanguage);
  form->SetFont(GetPreviewFont());
  form->Pix1->GetFBitmap()->Assign(view_->GetFBitmap());
  form->Pix1->Update();
  bool ok = false;
  // When no page is left to show, the dialog is never opened and false is returned.
  if (form->SetPreviewParams(pages)) ok = form->ShowModal() == mrOk;
  form.reset();
  // Puts each record's indices back to its position after the dialog has edited the record.
  Renumber();
  Update();
  return ok;
}
