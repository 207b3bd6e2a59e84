// 撤消 on the main window: which undo the menu entry and Ctrl+Z reach, and
// what the card's steps keep (the card panel, every design item and its
// print twin, the batch window's barcode, and the card's print settings
// that 版面设置 sets).
#include "designer/main.h"
#include "imaging/view/qrdbpix.h"
#include "imaging/view/qrpix.h"
#include "records/dbpicsu.h"
#include "records/wh.h"

namespace {

using TValue = TDesignValue::TValue;

// Aspects of the card's own values (a control's are those of AddControlValues).
enum { kBandHeight = 100, kColumns, kCardFrame, kStretch, kTransparent, kFit, kLayoutPicture, kTextKept };

// Layout pictures kept for steps that replaced them; an older one goes
// (its step then puts back the card's sizes but not that picture).
constexpr size_t kMostKeptLayouts = 8;

void CopyPicture(TBitmap& into, TPicture* from) {
  TGraphic* graphic = from->GetGraphic();
  into.Assign(graphic && !graphic->GetEmpty() ? graphic : nullptr);
}

void PutPicture(TPicture* into, TBitmap& from) { into->Assign(from.GetEmpty() ? nullptr : &from); }

void AddFlag(std::vector<TDesignValue>& values, const void* owner, int aspect, std::function<bool()> read,
             std::function<void(bool)> write) {
  values.push_back({owner, aspect, true, [read] { return TValue(read()); },
                    [write](const TValue& v) { write(std::get<bool>(v)); }});
}

}  // namespace

std::vector<TControl*> TMainForm::DesignPlaceControls() {
  std::vector<TControl*> controls = {Panel2,     PicOne,      QRDBPicOne,  PicTwo,       QRDBPicTwo, SignPic,
                                     QRSignPic, BarcodeSet, QRDBBarCode, ImageZhang, QRImageZhang, ImageIns};
  for (size_t k = 0; k < size_t(kTextSlots); ++k)
    controls.insert(controls.end(), {DBTexts[k], QRDBTexts[k], TitleLabels[k], QRTitleLabels[k]});
  if (FormPicEdit) controls.push_back(FormPicEdit->BarcodePrint);
  return controls;
}

std::vector<TDesignValue> TMainForm::DesignValues() {
  // The print twins and the batch window's barcode follow what the card
  // shows; a step of theirs alone shows nothing.
  std::vector<TControl*> followers = {QRDBPicOne, QRDBPicTwo, QRSignPic, QRDBBarCode, QRImageZhang};
  for (size_t k = 0; k < size_t(kTextSlots); ++k) followers.insert(followers.end(), {QRDBTexts[k], QRTitleLabels[k]});
  if (FormPicEdit) followers.push_back(FormPicEdit->BarcodePrint);
  std::vector<TDesignValue> values;
  std::vector<TControl*> texts;
  for (size_t k = 0; k < size_t(kTextSlots); ++k)
    texts.insert(texts.end(), {DBTexts[k], QRDBTexts[k], TitleLabels[k], QRTitleLabels[k]});
  for (TControl* c : DesignPlaceControls()) {
    const bool seen = std::find(followers.begin(), followers.end(), c) == followers.end();
    if (std::find(texts.begin(), texts.end(), c) != texts.end())
      AddControlBounds(values, c, seen);
    else
      AddControlValues(values, c, seen);
  }
  // Whether a text shows is what the save keeps of it (its list's mark in
  // the view without texts, which hides them only on the screen).
  for (const bool data : {true, false})
    for (size_t k = 0; k < size_t(kTextSlots); ++k)
      AddFlag(values, CardText(data, k), kTextKept, [this, data, k] { return TextKeptShown(data, k); },
              [this, data, k](bool shown) { KeepTextShown(data, k, shown); });

  // What 版面设置 sets besides places and sizes.
  values.push_back({DetailBand1, kBandHeight, true, [this] { return TValue(DetailBand1->GetHeight()); },
                    [this](const TValue& v) { SetCardBandHeight(std::get<int>(v)); }});
  values.push_back({QuickRep1, kColumns, true, [this] { return TValue(QuickRep1->Page.Columns); },
                    [this](const TValue& v) { QuickRep1->Page.Columns = std::get<int>(v); }});
  AddFlag(values, DetailBand1, kCardFrame, [this] { return DetailBand1->Frame.DrawBottom; },
          [this](bool on) {
            TQRFrame& frame = DetailBand1->Frame;
            frame.DrawBottom = frame.DrawTop = frame.DrawRight = frame.DrawLeft = on;
          });
  for (TImage* picture : {PicOne, PicTwo, SignPic, BarcodeSet, ImageZhang}) {
    AddFlag(values, picture, kStretch, [picture] { return picture->GetStretch(); },
            [picture](bool on) { picture->SetStretch(on); });
    AddFlag(values, picture, kTransparent, [picture] { return picture->GetTransparent(); },
            [picture](bool on) { picture->SetTransparent(on); });
  }
  for (TQRDBPix* twin : {QRDBPicOne, QRDBPicTwo})
    AddFlag(values, twin, kFit, [twin] { return twin->Fit; }, [twin](bool on) { twin->Fit = on; });
  // Last: the card panel's size, put back first, refits the picture then
  // replaced, and this puts back the one the step replaced, as it showed.
  values.push_back({Drawor, kLayoutPicture, true, [this] { return TValue(LayoutGeneration); },
                    [this](const TValue& v) { PutBackLayout(std::get<int>(v)); }});
  return values;
}

void TMainForm::ForgetDesignSteps() {
  DesignUndo.Clear();
  KeptLayouts.clear();
}

void TMainForm::KeepLayoutForUndo() {
  if (!DesignUndo.Recording()) return;  // no step would put it back
  auto kept = std::make_shared<TKeptLayout>();
  CopyPicture(kept->Source, ImageTemp->GetPicture());
  CopyPicture(kept->Shown, Drawor->GetPicture());
  kept->Fitted.Assign(&LayoutFitted);
  kept->SourceFile = LayoutSourceFile;
  kept->PictureName = BGFileName;
  kept->Caption = GetCaption();
  KeptLayouts[LayoutGeneration] = std::move(kept);
  while (KeptLayouts.size() > kMostKeptLayouts) KeptLayouts.erase(KeptLayouts.begin());
}

void TMainForm::NewLayoutGeneration() {
  LayoutGeneration = ++LayoutGenerationsMade;
  if (!DesignUndo.Recording()) KeptLayouts.clear();
}

void TMainForm::PutBackLayout(int generation) {
  const auto found = KeptLayouts.find(generation);
  if (found == KeptLayouts.end()) return;
  const std::shared_ptr<TKeptLayout> kept = found->second;
  // The later pictures belong to steps taken back already.
  KeptLayouts.erase(found, KeptLayouts.end());
  PutPicture(ImageTemp->GetPicture(), kept->Source);
  PutPicture(Drawor->GetPicture(), kept->Shown);
  LayoutFitted.Assign(&kept->Fitted);
  LayoutSourceFile = kept->SourceFile;
  BGFileName = kept->PictureName;
  SetCaption(kept->Caption);
  LayoutGeneration = generation;
  RefreshLayoutPrint();
}

void TMainForm::BeginDesignStep() { DesignUndo.Begin(); }
void TMainForm::EndDesignStep() {
  DesignUndo.End();
  // Another window moved or sized the items: the frame and the boxes show
  // them where they are now, so a click that follows finds them there.
  FramedItemFollows();
}

void TMainForm::FramedItemFollows() {
  // A chosen item that no longer shows has no frame and no boxes.
  if (ChosenControl() && !PositionedItem())
    HideFrameAndBoxes();
  else
    FollowSelectedItem();
}

void TMainForm::NCancelClick(TObject*) {
  // The menu's shortcut comes before the focused control: a text box that
  // holds typing not yet applied takes it back. The position boxes give up
  // their typing once it is applied (Enter, a click into a box), so from
  // there 撤消 takes back the card's steps as from anywhere else.
  if (auto* box = dynamic_cast<TCustomEdit*>(GetFocusedControl()); box && box->CanUndo()) {
    box->Undo();
  } else if (Edit->GetVisible()) {
    Edit->Undo();
  } else {
    UndoDesignStep();
  }
}

void TMainForm::UndoDesignStep() { DesignUndo.Undo(); }

void TMainForm::DesignStepTakenBack() {
  // The commands and batch window say what the card shows again (the
  // lists' marks are put back with the texts).
  ShowCommandsFollowCard();
  if (FormWH) FormWH->FollowInBatchWindow();
  // A move of the card panel changes no size, so no resize puts the rulers.
  PutRulerZeroAtCard();
  FramedItemFollows();
  Repaint();
}
