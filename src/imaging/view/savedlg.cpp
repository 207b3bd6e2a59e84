// The save dialog: the open dialog over the writable formats, the name's
// extension following the type, "Advanced..." for the save parameters,
// and the attached component's parameters put back on Cancel.
#include <memory>

#include "imaging/io/ieformats.h"
#include "imaging/io/ioparams.h"
#include "imaging/io/pixio.h"
#include "imaging/view/opendlg.h"
#include "imaging/view/opendlg_form.h"
#include "imaging/view/pixmio.h"
#include "platform/controls/buttons.h"
#include "platform/controls/stdctrls.h"
#include "platform/runtime/sysutils.h"

// The filter lists the GIF entry only when the GIF format info has a write function. Two entries
// share *.bmp, so only the filter index tells the Windows and OS/2 bitmaps apart. backup_ keeps a
// copy of the attached parameters so that Cancel can restore them.
TSavePixDialog::TSavePixDialog(TComponent* owner)
    : TOpenPixDialog(owner), backup_(std::make_unique<TIOParamsVals>(nullptr)) {
  saveDialog_ = true;
  previewEnabled_ = true;
  PIEFileFormatInfo gif = IEFileFormatGetInfo(ieftGIF);
  Filter = std::string("JPEG Bitmap (JPG)|*.jpg") + (gif && gif->WriteFunction ? "|CompuServe Bitmap (GIF)|*.gif" : "") +
           "|TIFF Bitmap (TIF)|*.tif|PaintBrush (PCX)|*.pcx|Portable Network Graphics (PNG)|*.png"
           "|Windows Bitmap (BMP)|*.bmp|OS/2 Bitmap (BMP)|*.bmp|Targa Bitmap (TGA)|*.tga"
           "|Portable PixMap (PXM)|*.pxm|Portable PixMap (PPM)|*.ppm|Portable GreyMap (PGM)|*.pgm"
           "|Portable Bitmap (PBM)|*.pbm|JPEG2000 (JP2)|*.jp2|JPEG2000 Code Stream (J2K)|*.j2k";
}

TSavePixDialog::~TSavePixDialog() {
  if (attached_) attached_->RemoveFreeNotification(this);
}

std::string TSavePixDialog::DialogCaption() const { return Title.empty() ? "另存为" : Title; }

// Only a TPixIO or a TPixMIO is accepted; anything else leaves the old attachment in place. The
// free notification lets Notification clear attached_ when the component is destroyed, so the
// pointer never outlives it.
void TSavePixDialog::SetAttachedPixIO(TComponent* component) {
  if (!dynamic_cast<TPixIO*>(component) && !dynamic_cast<TPixMIO*>(component)) return;
  if (attached_) attached_->RemoveFreeNotification(this);
  attached_ = component;
  attached_->FreeNotification(this);
}

// For a multi-image component these are the parameters of image 0, which can be null.
TIOParamsVals* TSavePixDialog::AttachedParams() const {
  if (auto* io = dynamic_cast<TPixIO*>(attached_)) return io->IOParams;
  if (auto* mio = dynamic_cast<TPixMIO*>(attached_)) return mio->GetParams(0);
  return nullptr;
}

void TSavePixDialog::Notification(TComponent* component, TOperation operation) {
  TOpenPixDialog::Notification(component, operation);
  if (operation == opRemove && component == attached_) attached_ = nullptr;
}

// The dot counts only when it comes after the last separator and is not the first character of the
// file name. For example, "dir.v2/photo" has no extension and becomes "dir.v2/photo.png", and
// ".cfg" becomes ".cfg.png".
std::string TSavePixDialog::ReplaceExtension(const std::string& name, const std::string& ext) {
  // Only the last extension goes: "card.front.jpg" keeps "card.front".
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                      dot > (slash == std::string::npos ? 0 : slash + 1);
  return (hasExt ? name.substr(0, dot) : name) + ext;
}

// Nothing changes without a form, without a name, or when the current type's first pattern gives
// no extension or only the ".*" wildcard.
void TSavePixDialog::SetFileNameExt() {
  if (!Form()) return;
  const std::string name = GetFileName2();
  const std::string ext = FirstExtension(Form()->CurrentPatterns());
  if (name.empty() || ext.empty() || ext == ".*") return;
  Form()->NameEdit->SetText(ReplaceExtension(name, ext));
}

// The name is renamed first, so the base handling sees the extension of the new type.
void TSavePixDialog::DoTypeChange() {
  SetFileNameExt();
  TOpenPixDialog::DoTypeChange();
}

// The template, button visibility and captions are set again on every call, so changes to
// ExOptions or MsgLanguage take effect at the next Execute.
bool TSavePixDialog::Execute() {
  previewEnabled_ = (ExOptions & sdShowPreview) != 0;
  templateName_ = previewEnabled_ ? "IDD_IETEMPLATE" : "IDD_IETEMPLATE1";
  if (AutoSetFilter) Filter = BuildStrFilter();
  AdvancedButton->OnClick = [this](TObject*) { DoAdvanced(); };
  AdvancedButton->SetVisible((ExOptions & sdShowAdvanced) != 0);
  AdvancedButton->SetCaption(iemsg(IEMSG_ADVANCED, MsgLanguage) + "...");
  PreviewCheck->SetCaption(iemsg(IEMSG_PREVIEW, MsgLanguage));
  PreviewCheck->SetVisible(previewEnabled_);
  TIOParamsVals* params = AttachedParams();
  // A multi-image component without images has nothing to save.
  if (dynamic_cast<TPixMIO*>(attached_) && !params) return false;
  if (params) backup_->Assign(params);
  const bool ok = DoExecute();
  // Cancel undoes what "Advanced..." changed. The record is looked up
  // again: the attachment may have gone while the dialog was open.
  if (!ok && params)
    if (TIOParamsVals* now = AttachedParams()) now->Assign(backup_.get());
  // This also runs after Cancel. A name without an extension gets the one of the chosen filter
  // entry: "scan" becomes "scan.png" when FilterExtension gives ".png".
  const std::string name = GetFileName();
  if (!name.empty() && ExtractFileExt(ExtractFileName(name)).empty()) {
    const std::string ext = FilterExtension(GetFilterIndex());
    if (!ext.empty()) SetFileName(name + ext);
  }
  return ok;
}

// The extension comes from the typed name, falling back to DefaultExt. It is lower-cased and has
// its leading dot stripped before it is matched against the page sets. GIF gets a page only when
// GIF can be written.
void TSavePixDialog::DoAdvanced() {
  std::string ext = ExtractFileExt(ExtractFileName(GetFileName()));
  if (ext.empty()) ext = DefaultExt;
  ext = LowerCase(ext);
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  PIEFileFormatInfo gif = IEFileFormatGetInfo(ieftGIF);
  TPreviewParams pages = 0;
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe") pages = ppJPEG;
  else if (ext == "jp2" || ext == "j2k" || ext == "jpc" || ext == "j2c") pages = ppJ2000;
  else if (ext == "tif" || ext == "tiff" || ext == "fax" || ext == "g3f" || ext == "g3n") pages = ppTIFF;
  else if (ext == "gif" && gif && gif->WriteFunction) pages = ppGIF;
  else if (ext == "bmp" || ext == "dib" || ext == "rle") pages = ppBMP;
  else if (ext == "pcx") pages = ppPCX;
  else if (ext == "png") pages = ppPNG;
  else if (ext == "tga" || ext == "targa" || ext == "vda" || ext == "icb" || ext == "vst" || ext == "win") pages = ppTGA;
  // An extension with no parameter pages opens nothing. A multi-image component shows the pages
  // for image 0.
  if (!pages) return;
  if (auto* io = dynamic_cast<TPixIO*>(attached_)) io->DoIOPreviews(pages);
  if (auto* mio = dynamic_cast<TPixMIO*>(attached_)) mio->DoPreviews(0, pages);
}
