// The seal commands: inserting a fresh seal from the seal designer and
// changing the seal's picture file, the seal's shown size a template keeps,
// and the print copies of the seal and the logo that the card
// report prints.
#include <algorithm>
#include <cmath>

#include "designer/designpicture.h"
#include "designer/main.h"
#include "designer/cardtemplate.h"
#include "imaging/view/qrpix.h"
#include "platform/controls/dialogs.h"
#include "platform/runtime/sysutils.h"
#include "records/dbpicsu.h"
#include "records/uprint.h"

namespace {

const char* const kLoadError = "装入错误";
constexpr int kMaxSealSide = 20000;  // pixels, as every size a template keeps

}  // namespace

// The seal designer draws the seal; the card's seal stays as it is until
// the designer's 确定 hands the new one over (SealDesigned).
void TMainForm::NInPrintClick(TObject*) {
  if (FormPrint) FormPrint->Show();
}

void TMainForm::SealDesigned() {
  ImageZhang->Show();
  ImageZhang->SetEnabled(true);
  // The card prints the seal it shows, also one hidden before.
  QRImageZhang->Show();
  QRImageZhang->SetEnabled(true);
  SealUnsaved = true;
  // Shown now, the seal waits for no placement, and 显示 offers to hide it.
  if (PicturePlacementKind == 5) DropPlacements();
  ShowCommandsFollowCard();
  // The designer draws at its own size, whatever the card's: the new seal
  // comes onto the card at a size the card holds.
  const TRect card = Drawor->GetBoundsRect();
  const TRect fitted = SealPlaceOnCard(ImageZhang->GetBoundsRect(), card);
  if (fitted != ImageZhang->GetBoundsRect()) {
    // Only the shown size changes: the picture keeps its own pixels.
    ImageZhang->SetBoundsRect(fitted);
    QRImageZhang->SetBoundsRect(fitted);
    if (FormPicEdit && FormPicEdit->PicZhang) FormPicEdit->PicZhang->SetBoundsRect(fitted);
  }
  // The frame and the position boxes show the new seal, as after a click
  // on it.
  FramePlacedItem(ImageZhang);
}

TRect SealPlaceOnCard(const TRect& seal, const TRect& card) {
  const int cardW = card.Width(), cardH = card.Height();
  const int w = seal.Width(), h = seal.Height();
  if (cardW <= 0 || cardH <= 0 || w <= 0 || h <= 0) return seal;
  // A seal covers no more than half of the card's shorter side.
  const int most = std::max(1, std::min(cardW, cardH) / 2);
  const double scale = std::min(1.0, double(most) / std::max(w, h));
  const int fw = std::max(1, int(std::lround(w * scale))), fh = std::max(1, int(std::lround(h * scale)));
  // Kept where it stands, but wholly on the card.
  const int left = std::clamp(seal.Left, card.Left, std::max(card.Left, card.Right - fw));
  const int top = std::clamp(seal.Top, card.Top, std::max(card.Top, card.Bottom - fh));
  return Bounds(left, top, fw, fh);
}

void TMainForm::SealTakesStoredSize() {
  const int width = PageData[size_t(kSealWidthSlot)], height = PageData[size_t(kSealHeightSlot)];
  // Older templates keep no size there: their seal shows at its picture's.
  auto stored = [](int side) { return side >= 2 && side <= kMaxSealSide; };
  if (stored(width) && stored(height))
    ImageZhang->SetBounds(ImageZhang->GetLeft(), ImageZhang->GetTop(), width, height);
  QRImageZhang->SetBoundsRect(ImageZhang->GetBoundsRect());
  if (FormPicEdit && FormPicEdit->PicZhang) FormPicEdit->PicZhang->SetBoundsRect(ImageZhang->GetBoundsRect());
}

std::string TMainForm::SealFileName() const {
  const std::string name = SealPath.empty() ? "ZhangPic.bmp" : ExtractFileName(SealPath);
  const std::string ext = LowerCase(ExtractFileExt(name));
  if (ext == ".bmp" || ext == ".jpg" || ext == ".jpeg") return name;
  return ChangeFileExt(name, ".bmp");
}

bool TMainForm::SaveDesignedSeal(const std::string& folder, const std::string& stored) {
  if (!SealUnsaved) return true;
  // A file already there may be another template's seal, or the one the
  // saved template still names: the new seal never goes over it.
  const std::string name = SealFileName();
  std::string stem = ChangeFileExt(name, "");
  const std::string ext = ExtractFileExt(name);
  while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.pop_back();
  std::string free = name;
  for (int n = 1; FileExists(folder + free) || DirectoryExists(folder + free); ++n)
    free = stem + IntToStr(n) + ext;
  if (!SaveSealPicture(folder + free)) return false;
  SealPath = stored + free;
  SealUnsaved = false;
  return true;
}

void TMainForm::SBPrintPClick(TObject*) {
  if (SBPrintP->GetDown()) NInPrint->Click();
}

// The seal path changes only with a picture that loaded, so a template
// never names a seal file it could not show.
void TMainForm::NChangeZhangClick(TObject*) {
  if (!OpenPictureDialog1->Execute()) return;
  const std::string path = OpenPictureDialog1->FileName;
  TBitmap loaded;
  try {
    ReadPictureFile(&loaded, path);
  } catch (const std::exception& why) {
    Application->MessageBox(PictureRefusedText(path, why), kLoadError, MB_OK | MB_ICONWARNING);
    return;
  }
  ImageZhang->GetPicture()->Assign(&loaded);
  SealPath = path;
  SealUnsaved = false;
  QRImageZhang->SetBoundsRect(ImageZhang->GetBoundsRect());
  ImageZhang->SetBounds(ImageZhang->GetLeft(), ImageZhang->GetTop(), ImageZhang->GetPicture()->GetWidth(),
                        ImageZhang->GetPicture()->GetHeight());
  SealToPrint();
  QRImageZhang->Show();
  QRImageZhang->SetEnabled(true);
}

void TMainForm::SpeedButton2Click(TObject*) { NChangeZhang->Click(); }

void TMainForm::SealToPrint() { PictureToBitmap(ImageZhang->GetPicture(), QRImageZhang->Picture); }

void TMainForm::LogoToPrint() {
  PictureToBitmap(SignPic->GetPicture(), LogoPrintBitmap);
  QRSignPic->SetAttachedBitmap(LogoPrintBitmap);
}

void TMainForm::WireSealAndInsert() {
  NInPrint->OnClick = [this](TObject* s) { NInPrintClick(s); };
  SBPrintP->OnClick = [this](TObject* s) { SBPrintPClick(s); };
  NChangeZhang->OnClick = [this](TObject* s) { NChangeZhangClick(s); };
  SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
  NInsertPic->OnClick = [this](TObject* s) { NInsertPicClick(s); };
  SBInsPic->OnClick = [this](TObject* s) { SBInsPicClick(s); };
}
