// The scanner window: its controls, the scanner list and parameters, the
// scan and the record moves.
#include "records/uscanner.h"

#include "imaging/io/imscan.h"
#include "imaging/io/pixio.h"
#include "imaging/io/twainparams.h"
#include "imaging/view/pixview.h"
#include "platform/controls/dialogs.h"
#include "platform/devices/sane.h"
#include "platform/runtime/sysutils.h"
#include "records/dbpicsu.h"
#include "records/utextdata.h"

// The window's single instance, or null. The destructor clears it only while it still points at
// that window, and other windows, such as the database editor's scanner button, test it before
// showing.
TFormScanner* FormScanner = nullptr;
// Shown by ScannerFound when 协定参数 or 启用扫描仪 is clicked while the scanner list is empty.
const char* const kNoScanner = "没有找到扫描仪。请接好扫描仪并装好它的驱动程序，再打开本窗口。";

namespace {

// Indexed by pixel-type code: entry 0 names code 0, entry 1 names code 1 and entry 2 names code 2.
const char* const kPixelTypeNames[] = {"Black&White", "GrayScale", "RGB"};

// The sky blue of the record name's box.
constexpr TColor kSkyBlue = 0xF0CAA6;

// Each control is owned by the form but parented by `parent`, so left and top are measured inside
// that parent. For example, ComboBox1 at 8,18 sits inside GroupBox1, not inside the window.
template <class T>
T* Child(TFormScanner* form, TWinControl* parent, const char* name, int left, int top, int width, int height) {
  T* control = new T(form);
  control->Name = name;
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

}  // namespace

std::string ScannerPixelTypeName(int code) {
  // Codes outside 0..2 fall back to their decimal text. For example, 1 gives "GrayScale", 5 gives
  // "5" and -1 gives "-1", so an unknown type still gets a list entry.
  return code >= 0 && code < 3 ? kPixelTypeNames[code] : std::to_string(code);
}

TFormScanner::TFormScanner(TComponent* owner) : TForm(owner) {
  Name = "FormScanner";
  SetCaption("扫描");
  SetBorderStyle(bsDialog);
  Position = poMainFormCenter;
  SetClientWidth(672);
  SetClientHeight(485);
  GetFont()->Name = "宋体";
  GetFont()->Height = -13;
  GetFont()->Charset = GB2312_CHARSET;
  // The controls must exist before the show and activate handlers are hooked, because both
  // handlers read PixIO1, ComboBox1 and the edit boxes.
  CreateControls();
  OnShow = [this](TObject* s) { FormShow(s); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
}

TFormScanner::~TFormScanner() {
  if (FormScanner == this) FormScanner = nullptr;
}

// The layout has a left column of 200-pixel-wide controls stacked from top 4 to 410, and two
// scroll boxes on the right: the scan above and the crop below.
void TFormScanner::CreateControls() {
  GroupBox1 = Child<TGroupBox>(this, this, "GroupBox1", 8, 4, 200, 48);
  GroupBox1->SetCaption("选择扫描仪");
  ComboBox1 = Child<TComboBox>(this, GroupBox1, "ComboBox1", 8, 18, 184, 21);
  ComboBox1->SetStyle(csDropDownList);
  ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
  // All three options start checked, so by default the scanner's dialog, its progress indicators
  // and the live picture are all on.
  auto check = [this](const char* name, const char* caption, int top) {
    TCheckBox* box = Child<TCheckBox>(this, this, name, 12, top, 190, 18);
    box->SetCaption(caption);
    box->SetChecked(true);
    return box;
  };
  CheckBox1 = check("CheckBox1", "显示扫描对话框", 58);
  CheckBox2 = check("CheckBox2", "显示扫描进度", 78);
  CheckBox3 = check("CheckBox3", "实时图像显示", 98);
  auto label = [this](const char* caption, int top) {
    // The labels have no name and sit 3 pixels below the edit box of the same top, which lines
    // their text up with the box's text.
    TLabel* l = Child<TLabel>(this, this, "", 12, top + 3, 50, 16);
    l->SetCaption(caption);
  };
  label("DPI-Y:", 122);
  Edit1 = Child<TEdit>(this, this, "Edit1", 64, 122, 144, 21);
  label("DPI-X:", 148);
  Edit2 = Child<TEdit>(this, this, "Edit2", 64, 148, 144, 21);
  label("颜色", 174);
  ComboBox2 = Child<TComboBox>(this, this, "ComboBox2", 64, 174, 144, 21);
  ComboBox2->SetStyle(csDropDownList);
  // Each button's click calls the given member function on this window. The captured member
  // pointer is what lets one lambda serve all six buttons.
  auto button = [this](const char* name, const char* caption, int left, int top, int width,
                       void (TFormScanner::*handler)(TObject*)) {
    TButton* b = Child<TButton>(this, this, name, left, top, width, 25);
    b->SetCaption(caption);
    b->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    return b;
  };
  Button2 = button("Button2", "协定参数", 8, 202, 200, &TFormScanner::Button2Click);
  Button1 = button("Button1", "启用扫描仪", 8, 232, 200, &TFormScanner::Button1Click);
  // PixIO1Progress writes the scanner's percentage straight into this 0..100 bar, and Button1Click
  // puts it back to 0 after each scan.
  ProgressBar1 = Child<TProgressBar>(this, this, "ProgressBar1", 8, 262, 200, 16);
  ProgressBar1->SetMin(0);
  ProgressBar1->SetMax(100);
  Button6 = button("Button6", "裁剪图像", 8, 286, 200, &TFormScanner::Button6Click);
  AAAA = Child<TDBEdit>(this, this, "AAAA", 8, 320, 200, 21);
  AAAA->SetColor(kSkyBlue);
  Button4 = button("Button4", "向前", 8, 348, 98, &TFormScanner::Button4Click);
  Button5 = button("Button5", "向后", 110, 348, 98, &TFormScanner::Button5Click);
  Button3 = button("Button3", "图像入库", 8, 380, 200, &TFormScanner::Button3Click);
  Button7 = button("Button7", "查看数据库", 8, 410, 200, &TFormScanner::Button7Click);

  ScrollBox1 = Child<TScrollBox>(this, this, "ScrollBox1", 216, 4, 448, 268);
  Image1 = Child<TImage>(this, ScrollBox1, "Image1", 0, 0, 281, 241);
  // AutoSize lets Image1 take the scanned bitmap's full size, so ScrollBox1 scrolls over it at
  // 1:1.
  Image1->SetAutoSize(true);
  // The crop frame is a shape in the same scroll box as the scan, so its coordinates are those of
  // the scan's pixels.
  Image2 = Child<TShape>(this, ScrollBox1, "Image2", 35, 19, 126, 110);
  WireCropFrame(this, Image2);
  ScrollBox2 = Child<TScrollBox>(this, this, "ScrollBox2", 216, 280, 448, 197);
  Image4 = Child<TImage>(this, ScrollBox2, "Image4", 0, 0, 126, 110);
  // Image3 is created after Image4 at the same place and then hidden. It holds the picture that
  // 图像入库 passes to StoreCropInRecord.
  Image3 = Child<TImage>(this, ScrollBox2, "Image3", 0, 0, 126, 110);
  Image3->SetVisible(false);

  // PixView1 is never shown. PixIO1 acquires into it, and Button1Click copies its bitmap into
  // Image1 once the scan succeeds.
  PixView1 = Child<TPixView>(this, this, "PixView1", 0, 0, 10, 10);
  PixView1->SetVisible(false);
  PixIO1 = new TPixIO(this);
  PixIO1->Name = "PixIO1";
  PixIO1->SetAttachedPix(PixView1);
  PixIO1->OnProgress = [this](TObject* s, int per) { PixIO1Progress(s, per); };
  // crop_ is given its four controls only here, because they did not exist when the member was
  // default-built with nulls.
  crop_ = TCropFrame(Image2, Image1, Image4, Image3);
  // FormPicEdit may not exist yet, so the record name box may start unbound. FormActivate binds it
  // later.
  AAAA->SetDataSource(FormPicEdit ? FormPicEdit->DataSource1 : nullptr);
  AAAA->SetDataField("AAAA");
}

void TFormScanner::FormShow(TObject*) {
  // Scanners plugged in or configured since the window was last shown are
  // found: the scanner library reads its configuration again and the list
  // is read anew.
  TIETWainParams* params = PixIO1->TWainParams;
  params->FreeResources();
  SaneReload();
  params->SourceListFilled = false;
  params->CapabilitiesRead = false;
}

void TFormScanner::FormActivate(TObject*) {
  // This rebinds the record name box whenever FormPicEdit's data source differs from the one it
  // holds, for example when that window was created after this one.
  if (FormPicEdit && AAAA->GetDataSource() != FormPicEdit->DataSource1) AAAA->SetDataSource(FormPicEdit->DataSource1);
  TIETWainParams* params = PixIO1->TWainParams;
  // The list is rebuilt on every activation. With no scanner it stays empty, and nothing more is
  // read from the scanner.
  ComboBox1->GetItems()->Clear();
  for (int i = 0; i < params->GetSourceCount(); ++i) ComboBox1->GetItems()->Add(params->GetSourceName(i));
  if (ComboBox1->GetItems()->Count() == 0) return;
  ComboBox1->SetItemIndex(0);
  // The first scanner is chosen on each activation, in the list and in the parameters alike, so
  // the two always agree.
  params->SetSelectedSource(0);
  ShowParameters();
  UpdateMoveButtons();
}

void TFormScanner::ComboBox1Change(TObject*) {
  // An index of -1 means no entry is chosen, and the selected scanner is left unchanged.
  if (ComboBox1->GetItemIndex() < 0) return;
  PixIO1->TWainParams->SetSelectedSource(ComboBox1->GetItemIndex());
  ShowParameters();
}

void TFormScanner::ShowParameters() {
  TIETWainParams* params = PixIO1->TWainParams;
  Edit1->SetText(FloatToStr(params->GetYResolution().CurrentValue));
  Edit2->SetText(FloatToStr(params->GetXResolution().CurrentValue));
  TIEIntegerList& types = params->GetPixelType();
  ComboBox2->GetItems()->Clear();
  for (int i = 0; i < types.GetCount(); ++i) ComboBox2->GetItems()->Add(ScannerPixelTypeName(types.GetItem(i)));
  // IndexOf gives -1 when the current type is not among the listed ones. No entry is then chosen,
  // and ApplyParameters leaves the pixel type as it is.
  ComboBox2->SetItemIndex(types.IndexOf(types.CurrentValue));
}

void TFormScanner::ApplyParameters() {
  TIETWainParams* params = PixIO1->TWainParams;
  // Both resolutions are checked before anything changes.
  int y = StrToInt(Edit1->GetText());
  int x = StrToInt(Edit2->GetText());
  params->ShowSourceDialog = CheckBox1->GetChecked();
  params->SetIndicators(CheckBox2->GetChecked());
  TIEIntegerList& types = params->GetPixelType();
  // Without a chosen entry (a scanner that reports no pixel types) the
  // pixel type stays as it is.
  int chosen = ComboBox2->GetItemIndex();
  if (chosen >= 0 && chosen < types.GetCount()) types.SetCurrentValue(types.GetItem(chosen));
  params->GetYResolution().SetCurrentValue(y);
  params->GetXResolution().SetCurrentValue(x);
}

bool TFormScanner::ScannerFound() {
  // Without a scanner the resolution boxes stay empty: say why nothing
  // can be negotiated or scanned rather than that an empty box is no number.
  if (PixIO1->TWainParams->GetSourceCount() > 0) return true;
  ShowMessage(kNoScanner);
  return false;
}

// The scanner negotiates the values entered: they are applied, Update exchanges them with the
// scanner, and ShowParameters shows back what it accepted.
void TFormScanner::Button2Click(TObject*) {
  if (!ScannerFound()) return;
  ApplyParameters();
  PixIO1->TWainParams->Update();
  ShowParameters();
}

void TFormScanner::Button1Click(TObject*) {
  // The scan lets the window's messages through: a second click meanwhile
  // starts nothing.
  if (scanning_) return;
  if (!ScannerFound()) return;
  ApplyParameters();
  scanning_ = true;
  bool acquired = false;
  // If Acquire throws, the flag is cleared before the exception goes on. Otherwise every later
  // click would return at the guard.
  try {
    acquired = PixIO1->Acquire();
  } catch (...) {
    scanning_ = false;
    throw;
  }
  scanning_ = false;
  ProgressBar1->SetPosition(0);
  // The scanner's own dialog may have set another resolution and colour.
  ShowParameters();
  // A scan that failed says why; a cancelled one says nothing.
  if (!acquired && !IETW_LastRun().Message.empty()) ShowMessage(IETW_LastRun().Message);
  // A failed or cancelled scan leaves the last picture and takes away the
  // crop, so that nothing from before it is stored by mistake.
  scanned_ = acquired;
  cropped_ = false;
  if (!acquired) return;
  // The scanned bitmap is copied from the hidden view into Image1. crop_.Clip runs only after
  // that, so it works on the new picture.
  Image1->GetPicture()->SetBitmap(PixView1->GetFBitmap());
  crop_.Clip();
}

// `per` lands directly in the 0..100 bar. With live display on, the view is redrawn and pending
// messages are handled mid-scan, which is why Button1Click guards against a second click.
void TFormScanner::PixIO1Progress(TObject*, int per) {
  ProgressBar1->SetPosition(per);
  if (CheckBox3->GetChecked()) {
    PixView1->Invalidate();
    Application->ProcessMessages();
  }
}

void TFormScanner::Button4Click(TObject*) {
  // This moves to the previous record of FormPicEdit's table. The move buttons are then enabled or
  // disabled again for the new position.
  FormPicEdit->Table1->Prior();
  UpdateMoveButtons();
}

void TFormScanner::Button5Click(TObject*) {
  FormPicEdit->Table1->Next();
  UpdateMoveButtons();
}

void TFormScanner::UpdateMoveButtons() {
  EnableRecordMoves(Button4, Button5);
}

void TFormScanner::Button7Click(TObject*) {
  // The database window is shown only if it exists.
  if (FormTextData) FormTextData->Show();
}
