// The component's entry to the save-parameters dialog.
#include <memory>

#include "imaging/core/iebitmap.h"
#include "imaging/io/pixio.h"
#include "imaging/view/ioprevs.h"
#include "imaging/view/pixview.h"
#include "platform/controls/stdctrls.h"

bool TPixIO::DoIOPreviews(TPreviewParams pages) {
  if (OnDoPreviews) {
    bool handled = false;
    OnDoPreviews(this, handled);
    if (handled) return true;
  }
  if (!IEBitmap) return false;
  Rewrap();
  // The dialog works on a 24-bit or 1-bit copy; the caller's picture takes
  // the conversion only with OK, so Cancel leaves it as it was.
  const bool convert = IEBitmap->GetPixelFormat() != ie24RGB && IEBitmap->GetPixelFormat() != ie1g;
  std::unique_ptr<TfIOPreviews> form(new TfIOPreviews(this));
  form->DefaultLockPreview = (PreviewsParams & ioppDefaultLockPreview) != 0;
  form->Button4->SetVisible((PreviewsParams & ioppApplyButton) != 0);
  form->IOParams = IOParams;
  form->SimplifiedParamsDialogs = SimplifiedParamsDialogs;
  form->SetLanguage(MsgLanguage);
  form->SetFont(GetPreviewFont());
  if (convert) {
    TIEBitmap copy;
    copy.Assign(IEBitmap);
    copy.ConvertToPixelFormat(ie24RGB);
    copy.CopyToTBitmap(form->Pix1->GetFBitmap());
  } else {
    IEBitmap->CopyToTBitmap(form->Pix1->GetFBitmap());
  }
  form->Pix1->Update();
  bool ok = false;
  if (form->SetPreviewParams(pages)) {
    if (OnIOPreview) OnIOPreview(this, form.get());
    ok = form->ShowModal() == mrOk;
  }
  form.reset();
  if (!ok) return false;
  if (convert) IEBitmap->ConvertToPixelFormat(ie24RGB);
  Update();
  return true;
}
