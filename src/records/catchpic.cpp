/*
 * Builds and runs the camera window entirely in code. CreateControls places every control and
 * binds each button to its handler. The crop frame ties the shape to the still and the two crop
 * images. The handlers follow the order connect, photo, crop, store, and taken_ and cropped_
 * enforce it: a store is allowed only after a crop of a still that the last photo delivered.
 * Record stepping and printing go through FormPicEdit, which those buttons use without checking
 * it.
 */
#include "records/catchpic.h"

#include "platform/devices/camerawindow.h"
#include "platform/controls/dialogs.h"
#include "platform/runtime/privatetemp.h"
#include "records/cardpictures.h"
#include "records/dbpicsu.h"
#include "records/upicprint.h"
#include "records/utextdata.h"

// The single instance; the destructor clears this pointer when that instance is destroyed.
TFormCatchPic* FormCatchPic = nullptr;

namespace {

// The sky blue of the record name's box.
constexpr TColor kSkyBlue = 0xF0CAA6;

// Makes a control owned by the form and places it inside `parent` at the given bounds.
template <class T>
T* Child(TFormCatchPic* form, TWinControl* parent, const char* name, int left, int top, int width, int height) {
  T* control = new T(form);
  control->Name = name;
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

}  // namespace

TFormCatchPic::TFormCatchPic(TComponent* owner) : TForm(owner) {
  Name = "FormCatchPic";
  SetCaption("摄像");
  Position = poScreenCenter;
  SetWidth(735);
  SetHeight(525);
  GetFont()->Name = "宋体";
  GetFont()->Height = -13;
  GetFont()->Charset = GB2312_CHARSET;
  CreateControls();
  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

TFormCatchPic::~TFormCatchPic() {
  if (FormCatchPic == this) FormCatchPic = nullptr;
}

void TFormCatchPic::CreateControls() {
  Panel1 = Child<TPanel>(this, this, "Panel1", 8, 8, 404, 240);
  Panel1->BevelOuter = bvLowered;
  ScrollBox1 = Child<TScrollBox>(this, this, "ScrollBox1", 8, 256, 404, 230);
  Image4 = Child<TImage>(this, ScrollBox1, "Image4", 0, 0, 161, 201);
  Image3 = Child<TImage>(this, ScrollBox1, "Image3", 0, 0, 161, 201);
  Image3->SetVisible(false);
  ScrollBox2 = Child<TScrollBox>(this, this, "ScrollBox2", 420, 8, 299, 300);
  Image1 = Child<TImage>(this, ScrollBox2, "Image1", 0, 0, 281, 241);
  Image1->SetAutoSize(true);
  Image2 = Child<TShape>(this, ScrollBox2, "Image2", 80, 16, 161, 201);
  WireCropFrame(this, Image2);
  // crop_ can only be made here, once the shape and all three images exist.
  crop_ = TCropFrame(Image2, Image1, Image4, Image3);

  GroupBox1 = Child<TGroupBox>(this, this, "GroupBox1", 420, 316, 299, 170);
  GroupBox1->SetCaption("操作面版");
  // Every button gets the same 136 by 25 size inside the group box, and its click calls the given
  // member handler of this form.
  auto button = [this]<class T>(T*& b, const char* name, const char* caption, int left, int top,
                                void (TFormCatchPic::*handler)(TObject*)) {
    b = Child<T>(this, GroupBox1, name, left, top, 136, 25);
    b->SetCaption(caption);
    b->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
  };
  button(Button1, "Button1", "连接摄像头", 8, 18, &TFormCatchPic::Button1Click);
  button(Button5, "Button5", "拍照", 152, 18, &TFormCatchPic::Button5Click);
  button(Button2, "Button2", "截图", 8, 48, &TFormCatchPic::Button2Click);
  button(BitBtn1, "BitBtn1", "入库", 152, 48, &TFormCatchPic::BitBtn1Click);
  AAAA = Child<TDBEdit>(this, GroupBox1, "AAAA", 8, 80, 280, 21);
  AAAA->SetColor(kSkyBlue);
  button(Button3, "Button3", "向前", 8, 106, &TFormCatchPic::Button3Click);
  button(BitBtn2, "BitBtn2", "向后", 152, 106, &TFormCatchPic::BitBtn2Click);
  button(Button4, "Button4", "打印", 8, 136, &TFormCatchPic::Button4Click);
  button(Button6, "Button6", "查看数据库", 152, 136, &TFormCatchPic::Button6Click);
  // Shows field AAAA from the card batch window's data source; if that window does not exist yet,
  // FormShow attaches the source later.
  AAAA->SetDataSource(FormPicEdit ? FormPicEdit->DataSource1 : nullptr);
  AAAA->SetDataField("AAAA");
}

std::string TFormCatchPic::StillFramePath() { return PrivateTempFolder() + "TemPic1.bmp"; }

void TFormCatchPic::FormShow(TObject*) {
  // Attaches the name box again in case the card batch window was created after this one.
  if (FormPicEdit && AAAA->GetDataSource() != FormPicEdit->DataSource1) AAAA->SetDataSource(FormPicEdit->DataSource1);
  Connect();
  UpdateMoveButtons();
}

void TFormCatchPic::FormClose(TObject*, TCloseAction&) { Disconnect(); }

void TFormCatchPic::Button1Click(TObject*) { Connect(); }

void TFormCatchPic::Connect() {
  // One capture window for the life of this window: each connect reuses
  // it rather than stacking a new one over the old.
  if (!capture_) {
    capture_ = Child<TCaptureWindow>(this, Panel1, "CaptureWindow", 0, 0, 300, 240);
    capture_->GetFont()->Assign(GetFont());
  }
  const bool connected = capture_->DriverConnect(0);
  // The connect button stays enabled only when the driver refused, so the user can try again.
  Button1->SetEnabled(!connected);
  if (!connected) {
    ShowMessage("视频设备连接失败");
    return;
  }
  capture_->SetPreviewRate(66);
  capture_->SetPreview(true);
}

void TFormCatchPic::Disconnect() {
  if (capture_) capture_->DriverDisconnect();
  Button1->SetEnabled(true);
}

void TFormCatchPic::Button5Click(TObject*) {
  // Reads the real connection state, in case the driver has dropped since connecting.
  Button1->SetEnabled(!capture_ || !capture_->Connected());
  // A failed photo leaves the last still in place but takes away the crop,
  // so that nothing from before it is stored by mistake.
  cropped_ = false;
  if (!capture_ || !capture_->Connected()) {
    taken_ = false;
    ShowMessage("视频设备未连接，无法拍照");
    return;
  }
  const std::string still = StillFramePath();
  // A failed save clears taken_, so a later crop cannot enable storing.
  taken_ = capture_->SaveDIB(still);
  if (!taken_) {
    ShowMessage("没有取到图像");
    return;
  }
  Image1->GetPicture()->LoadFromFile(still);
  crop_.Clip();
}

void TFormCatchPic::Shape1MouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
  crop_.MouseDown(button, x, y);
}

void TFormCatchPic::Shape1MouseMove(TObject*, TShiftState, int x, int y) { crop_.MouseMove(x, y); }

void TFormCatchPic::Shape1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { crop_.MouseUp(); }

void TFormCatchPic::Button2Click(TObject*) {
  crop_.Crop();
  // A crop made without a delivered still leaves storing off.
  cropped_ = taken_;
}

void TFormCatchPic::BitBtn1Click(TObject*) {
  // Only a crop of the still that the last photo delivered is stored.
  if (!cropped_) {
    ShowMessage("没有可存入的图片");
    return;
  }
  // Image3 holds the crop in the 24-bit form that gets stored.
  StoreCropInRecord(Image3);
}

void TFormCatchPic::Button3Click(TObject*) {
  FormPicEdit->Table1->Prior();
  UpdateMoveButtons();
}

void TFormCatchPic::BitBtn2Click(TObject*) {
  FormPicEdit->Table1->Next();
  UpdateMoveButtons();
}

void TFormCatchPic::UpdateMoveButtons() {
  EnableRecordMoves(Button3, BitBtn2);
}

void TFormCatchPic::Button4Click(TObject*) {
  // Showing the card batch window lays its card out for the current record.
  FormPicEdit->Show();
  // Hidden at once, so only the card layout is kept, not the visible window.
  FormPicEdit->Hide();
  TBitmap card;
  // Renders the current record's card, saves it as the single card picture, then shows it in the
  // print window if that window exists.
  FormPicEdit->RenderCard(&card);
  card.SaveToFile(SingleCardPicturePath());
  if (FormPrintPic) FormPrintPic->ShowCardPicture();
}

void TFormCatchPic::Button6Click(TObject*) {
  // Does nothing while the database window does not exist.
  if (FormTextData) FormTextData->Show();
}
