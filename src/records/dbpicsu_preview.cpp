// The card batch window's live card pictures and command buttons, and its
// show: the live card takes the design surface's layout.
#include "designer/mainshared.h"
#include "imaging/view/barcodeimage.h"
#include "imaging/view/dbpix.h"
#include "imaging/view/pix.h"
#include "records/catchpic.h"
#include "records/dbpicsu.h"
#include "records/uscanner.h"
#include "records/utextdata.h"

namespace {

// Creates a stretched picture owned by the window on the given parent. The Image type must derive
// from TImage, because the result is returned as one.
template <class Image = TImage>
TImage* PreviewImage(TFormPicEdit* form, TWinControl* parent, const char* name, bool transparent) {
  auto* image = new Image(form);
  image->Name = name;
  image->SetStretch(true);
  image->SetTransparent(transparent);
  image->SetParent(parent);
  return image;
}

// Place, size and visibility of a design picture.
void CopyPlace(TControl* to, TControl* from) {
  // Copies the design control's bounds and visibility.
  to->SetBounds(from->GetLeft(), from->GetTop(), from->GetWidth(), from->GetHeight());
  to->SetVisible(from->GetVisible());
}

// The design picture's place and a bitmap copy of its picture.
void CopyPicture(TImage* to, TImage* from) {
  CopyPlace(to, from);
  TGraphic* graphic = from->GetPicture()->GetGraphic();
  // A design picture that is missing or empty clears the live one, so no earlier picture stays on
  // the card.
  if (graphic == nullptr || graphic->GetEmpty()) {
    to->GetPicture()->SetGraphic(nullptr);
    return;
  }
  // The design's graphic is drawn into a bitmap of its own size, so the live image always holds a
  // bitmap whatever kind of graphic the design uses.
  TBitmap copy;
  copy.SetSize(graphic->GetWidth(), graphic->GetHeight());
  copy.GetCanvas()->Draw(0, 0, graphic);
  to->GetPicture()->SetBitmap(&copy);
}

}  // namespace

// Creates the live card's pictures on Panel4. The record pictures and the barcode get their
// content from the field views that AttachFieldViews points at them. Image1, BarcodePrint and
// PicZhang are transparent, so whatever lies under them shows through. Drawor stays hidden: its
// bitmap is the target that RenderCard fills for the batch save, sized by LayOutLiveCard. PixIO1
// and PixProc1 act on whichever field view BEditPicClick attaches.
void TFormPicEdit::CreatePreviewPictures() {
  Image2 = PreviewImage(this, Panel4, "Image2", false);
  PixDBView1 = PreviewImage(this, Panel4, "PixDBView1", false);
  PixDBView2 = PreviewImage(this, Panel4, "PixDBView2", false);
  Image1 = PreviewImage(this, Panel4, "Image1", true);
  // The record's barcode as the cards print it.
  BarcodePrint = PreviewImage<TBarcodeImage>(this, Panel4, "BarcodePrint", true);
  PicZhang = PreviewImage(this, Panel4, "PicZhang", true);

  Drawor = new TPix(this);
  Drawor->Name = "Drawor";
  Drawor->SetVisible(false);
  Drawor->SetParent(this);
  PixProc1 = new TPixProc(this);
  PixProc1->Name = "PixProc1";
  PixIO1 = new TPixIO(this);
  PixIO1->Name = "PixIO1";
}

// Builds the bottom command panel. It needs EditFind, ButtonOk and DBGrid1 from
// CreateRecordControls. Panel3 must exist before CreateEffectButtons adds to it. The buttons are
// 96 wide at a 100-pixel step, so the seventh starts at 604.
void TFormPicEdit::CreateCommandButtons() {
  Panel3 = new TPanel(this);
  Panel3->Name = "Panel3";
  Panel3->SetParent(this);
  Panel3->SetBounds(0, 0, 720, 60);
  Panel3->SetAlign(alBottom);
  auto button = [this](const char* name, const char* caption, int left, void (TFormPicEdit::*handler)(TObject*)) {
    auto* b = new TSpeedButton(this);
    b->Name = name;
    b->SetCaption(caption);
    b->SetBounds(left, 4, 96, 24);
    b->SetParent(Panel3);
    b->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    return b;
  };
  BEditPic = button("BEditPic", "修改图二", 4, &TFormPicEdit::BEditPicClick);
  SpeedButton3 = button("SpeedButton3", "摄像头拍照...", 104, &TFormPicEdit::SpeedButton3Click);
  SpeedButton4 = button("SpeedButton4", "使用扫描仪...", 204, &TFormPicEdit::SpeedButton4Click);
  BBatchSave = button("BBatchSave", "批量生成卡图", 304, &TFormPicEdit::BBatchSaveClick);
  SBPrintPic = button("SBPrintPic", "单张打印卡图", 404, &TFormPicEdit::SBPrintPicClick);
  SBBatchPrint = button("SBBatchPrint", "批量打印", 504, &TFormPicEdit::SBBatchPrintClick);
  SBBactchIn = button("SBBactchIn", "批量入库", 604, &TFormPicEdit::SBBactchInClick);
  ProgressBar1 = new TProgressBar(this);
  ProgressBar1->Name = "ProgressBar1";
  ProgressBar1->SetParent(Panel3);
  ProgressBar1->SetBounds(4, 34, 300, 18);
  // The second row holds the progress bar, then the find box at 310, its button at 474, and the
  // effect buttons from 574.
  EditFind->SetParent(Panel3);
  EditFind->SetBounds(310, 32, 160, 22);
  ButtonOk->SetParent(Panel3);
  ButtonOk->SetBounds(474, 32, 96, 22);
  CreateEffectButtons();
  SavePictureDialog1 = new TSaveDialog(this);
  SavePictureDialog1->Name = "SavePictureDialog1";

  DBGrid1->OnCellClick = [this](TColumn* c) { DBGrid1CellClick(c); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

// Points the three field views' I/O components at the live card's pictures. They are then
// reloaded, so the card shows the current record at once.
void TFormPicEdit::AttachFieldViews() {
  PixDBView11->GetPixIO()->SetTImage(PixDBView1);
  PixDBView22->GetPixIO()->SetTImage(PixDBView2);
  PixDBView3->GetPixIO()->SetTImage(BarcodePrint);
  // The views read the current record while the designer had them: the
  // live card gets its pictures now, not at the next record.
  for (TPixDBView* view : {PixDBView11, PixDBView22, PixDBView3}) view->ShowRecordAgain();
}

// Reattaches only if any view points elsewhere, which avoids reloading all three when nothing
// changed.
void TFormPicEdit::TakeFieldViews() {
  if (PixDBView11->GetPixIO()->GetAttachedTImage() != PixDBView1 ||
      PixDBView22->GetPixIO()->GetAttachedTImage() != PixDBView2 ||
      PixDBView3->GetPixIO()->GetAttachedTImage() != BarcodePrint)
    AttachFieldViews();
}

void TFormPicEdit::FormShow(TObject*) {
  AttachFieldViews();
  // Every grid column gets a width of 68.
  for (int c = 0; c < DBGrid1->Columns()->Count(); ++c) DBGrid1->Columns()->Items(c)->SetWidth(68);
  LayOutLiveCard();
}

// Makes the live card match the design. The report texts and titles give bounds, font, visibility
// and caption, the pictures give place and content, and Panel4 and Drawor's bitmap take the design
// surface's size. RenderCard sizes its bitmap from Panel4, so each saved card has the design's
// size. Does nothing without the designer.
void TFormPicEdit::LayOutLiveCard() {
  if (MainForm == nullptr) return;
  for (int i = 0; i < kTextSlots; ++i) {
    TLabel* text = PreviewTexts[size_t(i)];
    TLabel* title = PreviewTexts[size_t(kTextSlots + i)];
    if (TQRDBText* twin = MainForm->QRDBTexts[size_t(i)]; text && twin) {
      text->SetBounds(twin->GetLeft(), twin->GetTop(), twin->GetWidth(), twin->GetHeight());
      text->SetFont(twin->GetFont());
      text->SetVisible(twin->GetVisible());
      text->SetEnabled(twin->GetEnabled());
    }
    if (TQRLabel* twin = MainForm->QRTitleLabels[size_t(i)]; title && twin) {
      title->SetBounds(twin->GetLeft(), twin->GetTop(), twin->GetWidth(), twin->GetHeight());
      title->SetVisible(twin->GetVisible());
      title->SetEnabled(twin->GetEnabled());
      title->SetFont(twin->GetFont());
      title->SetCaption(twin->GetCaption());
      title->SetTransparent(true);
    }
  }
  // The record pictures and the barcode take only their place here. Their content comes from the
  // attached field views.
  CopyPlace(PixDBView1, MainForm->PicOne);
  CopyPlace(PixDBView2, MainForm->PicTwo);
  CopyPlace(BarcodePrint, MainForm->BarcodeSet);
  CopyPicture(PicZhang, MainForm->ImageZhang);
  CopyPicture(Image1, MainForm->SignPic);
  CopyPicture(Image2, MainForm->Drawor);
  // Panel4 keeps its position and takes the design surface's size. Drawor and its bitmap then take
  // the same size.
  Panel4->SetBounds(Panel4->GetLeft(), Panel4->GetTop(), MainForm->Drawor->GetWidth(), MainForm->Drawor->GetHeight());
  Drawor->SetBounds(Drawor->GetLeft(), Drawor->GetTop(), Panel4->GetWidth(), Panel4->GetHeight());
  Drawor->GetFBitmap()->SetSize(Panel4->GetWidth(), Panel4->GetHeight());
  // Image2 already has the design surface's size from CopyPicture; here it only moves to the
  // card's origin, so it spans the whole card.
  Image2->SetBounds(0, 0, Image2->GetWidth(), Image2->GetHeight());
  // The design texts win over their report twins, as at the first paint.
  FollowDesign();
}

void TFormPicEdit::DBGrid1CellClick(TColumn*) {
  // The designer attaches the same I/O components to its own pictures.
  AttachFieldViews();
}

// Each click switches between the two field views. From the starting caption, the first click
// attaches PixDBView11 and changes the caption; the next attaches PixDBView22 and restores it.
// RunPreviews works on the view attached here.
void TFormPicEdit::BEditPicClick(TObject*) {
  TPixDBView* view = PixDBView11;
  if (BEditPic->GetCaption() == "修改图一") {
    BEditPic->SetCaption("修改图二");
    view = PixDBView22;
  } else {
    BEditPic->SetCaption("修改图一");
  }
  PixIO1->SetAttachedPix(view);
  PixProc1->SetAttachedPix(view);
}

void TFormPicEdit::SpeedButton3Click(TObject*) {
  if (FormCatchPic) FormCatchPic->Show();
}

void TFormPicEdit::SpeedButton4Click(TObject*) {
  if (FormScanner) FormScanner->Show();
}

// Hides this window and shows the text data window, where the batch import runs.
void TFormPicEdit::SBBactchInClick(TObject*) {
  Hide();
  if (FormTextData) FormTextData->Show();
}
