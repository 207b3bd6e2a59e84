// 撤消 on the main window: which undo the menu entry and Ctrl+Z reach, and
// what the card's steps keep (the card panel, every design item and its
// print twin, the batch window's barcode).
#include "designer/main.h"
#include "imaging/view/qrdbpix.h"
#include "imaging/view/qrpix.h"
#include "records/dbpicsu.h"

std::vector<TControl*> TMainForm::DesignPlaceControls() {
  std::vector<TControl*> controls = {Panel2,     PicOne,      QRDBPicOne,  PicTwo,       QRDBPicTwo, SignPic,
                                     QRSignPic, BarcodeSet, QRDBBarCode, ImageZhang, QRImageZhang, ImageIns};
  for (size_t k = 0; k < size_t(kTextSlots); ++k)
    controls.insert(controls.end(), {DBTexts[k], QRDBTexts[k], TitleLabels[k], QRTitleLabels[k]});
  if (FormPicEdit) controls.push_back(FormPicEdit->BarcodePrint);
  return controls;
}

void TMainForm::NCancelClick(TObject*) {
  // The menu's shortcut comes before the focused control: a text box that
  // has the keys takes back its own typing. Boxes that only show what the
  // program wrote (the position boxes after Enter) have none to take back.
  if (auto* box = dynamic_cast<TCustomEdit*>(GetFocusedControl()); box && box->CanUndo()) {
    box->Undo();
  } else if (Edit->GetVisible()) {
    Edit->Undo();
  } else {
    UndoDesignStep();
  }
}

void TMainForm::UndoDesignStep() {
  if (!DesignUndo.Undo()) return;
  // A move of the card panel changes no size, so no resize puts the rulers.
  PutRulerZeroAtCard();
  FollowSelectedItem();
  Repaint();
}
