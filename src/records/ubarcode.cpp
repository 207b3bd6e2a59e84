#include "records/ubarcode.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "barcode/ubarcodetext.h"
#include "designer/mainshared.h"
#include "imaging/view/barcodeprint.h"
#include "imaging/view/pix.h"
#include "imaging/view/qrdbpix.h"
#include "platform/graphics/bitmapcanvas.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/progress.h"
#include "platform/report/printers.h"
#include "records/barcodenotes.h"
#include "records/barcoderefusals.h"
#include "records/dbpicsu.h"
#include "records/tableguard.h"
#include "records/uselectfield.h"

TFormBarcode* FormBarcode = nullptr;
std::string BarcodeFieldName;

namespace {

// BMP, the picture type the barcode field holds.
constexpr TIEFileType kBarcodePictureType = ieftBMP;

template <class T>
T* Place(TFormBarcode* form, TWinControl* parent, const char* name, int left, int top, int width, int height) {
  T* control = new T(form);
  control->Name = name;
  control->SetParent(parent);
  control->SetFont(form->GetFont());
  control->SetBounds(left, top, width, height);
  return control;
}

TLabel* PlaceLabel(TFormBarcode* form, const char* name, const char* caption, int left, int top) {
  TLabel* label = Place<TLabel>(form, form, name, left, top, 0, 0);
  label->SetCaption(caption);
  return label;
}

TRadioGroup* PlaceGroup(TFormBarcode* form, const char* name, const char* caption,
                        const std::vector<const char*>& items, int columns, const TRect& at) {
  TRadioGroup* group = Place<TRadioGroup>(form, form, name, at.Left, at.Top, at.Width(), at.Height());
  group->SetCaption(caption);
  group->SetColumns(columns);
  for (const char* item : items) group->GetItems()->Add(item);
  return group;
}

TCheckBox* PlaceCheck(TFormBarcode* form, const char* name, const char* caption, int top) {
  TCheckBox* box = Place<TCheckBox>(form, form, name, 364, top, 206, 17);
  box->SetCaption(caption);
  return box;
}

// The resolution the cards print at; the screen's when no printer answers.
int PrintResolution() {
  try {
    const int dpi = Printer()->Resolution();
    if (dpi > 0) return dpi;
  } catch (const Exception&) {
  }
  return ScreenPixelsPerInch();
}

struct Refusal {
  int record;  // 1-based, in the table's order
  std::string text;
  TBarcodeTextFault fault;
};

// What a batch did, for the report at its end.
struct BatchOutcome {
  int written = 0;
  int total = 0, visited = 0;  // the table's records, those reached
  std::vector<Refusal> refused;  // records whose picture was emptied
  std::vector<Refusal> tooLong;  // written, but too long for the card's box
  double roomMm = 0, neededMm = 0;  // the box's length, the most they need
  bool stopped = false;
  int64_t notStored = 0;  // records whose group could not be written
};

// Each record's name, with why its text was refused.
std::vector<std::string> RecordNames(const std::vector<Refusal>& records, bool withFault) {
  std::vector<std::string> names;
  for (const Refusal& r : records)
    names.push_back(RecordName(r.record, r.text) + (withFault ? "：" + BarcodeTextFaultText(r.fault) : std::string()));
  return names;
}

void ReportBatch(const BatchOutcome& outcome, const std::string& symbology) {
  if (outcome.refused.empty() && outcome.tooLong.empty() && !outcome.stopped && outcome.notStored == 0) {
    ShowMessage("成功生成条形码!");
    return;
  }
  std::string text = outcome.stopped ? "批量生成条码已停止，" : "";
  if (outcome.notStored > 0)
    text += IntToStr(outcome.notStored) + " 条记录没有存入，仍是原来的条形码。已存入 " +
            IntToStr(std::max<int64_t>(0, outcome.visited - outcome.notStored)) + " 条记录，其中";
  text += "成功生成条形码 " + IntToStr(std::max<int64_t>(0, outcome.written - outcome.notStored)) + " 个";
  if (outcome.stopped)
    text += "（共 " + IntToStr(outcome.total) + " 条记录），其余 " + IntToStr(outcome.total - outcome.visited) +
            " 条记录仍是原来的条形码";
  text += "。";
  if (!outcome.refused.empty())
    text += "\n以下 " + IntToStr(int64_t(outcome.refused.size())) + " 条记录的内容不能编成 " + symbology +
            " 条码，它们的条形码图片已清空：" + ListedLines(RecordNames(outcome.refused, true));
  if (!outcome.tooLong.empty())
    text += "\n" + TooLongBarcodesText(RecordNames(outcome.tooLong, false), outcome.roomMm, outcome.neededMm);
  ShowMessage(text);
}

// The barcode box of the card being designed, as the card report prints
// it; none while the card does not show the barcode.
std::optional<TQRPictureSettings> PrintedBarcodeBox() {
  if (!MainForm || !MainForm->BarcodeSet || !MainForm->BarcodeSet->GetVisible()) return std::nullopt;
  const TControl* box = MainForm->BarcodeSet;
  TQRPictureSettings settings;
  settings.Size = {ScreenPixelsToMm(box->GetLeft()), ScreenPixelsToMm(box->GetTop()),
                   ScreenPixelsToMm(box->GetWidth()), ScreenPixelsToMm(box->GetHeight())};
  if (MainForm->QRDBBarCode) settings.Frame = MainForm->QRDBBarCode->Frame;
  return settings;
}

// Whether drawn barcodes overrun the card's box even at one printer dot a
// module, so that their cards cannot print a barcode that scans. One batch
// draws every barcode with the same modules: the answer for a picture size
// holds for every picture of that size.
class TBoxCheck {
 public:
  TBoxCheck(std::optional<TQRPictureSettings> box, int dpi) : box_(std::move(box)), dpi_(dpi) {}
  bool TooLong(const TBitmap& bitmap) {
    if (!box_) return false;
    if (bitmap.GetWidth() != width_ || bitmap.GetHeight() != height_) {
      width_ = bitmap.GetWidth();
      height_ = bitmap.GetHeight();
      const TBarcodeGrid grid = IEFindBarcodeGrid(bitmap);
      const TBarcodePlacement placed = IEBarcodePlacement(*box_, grid, width_, height_, dpi_);
      tooLong_ = grid.Pixels > 0 && placed.Dots < 1;
      roomMm_ = placed.RoomMm;
      neededMm_ = placed.NeededMm;
    }
    return tooLong_;
  }
  // Of the last picture asked about.
  double RoomMm() const { return roomMm_; }
  double NeededMm() const { return neededMm_; }

 private:
  std::optional<TQRPictureSettings> box_;
  int dpi_;
  int width_ = -1, height_ = -1;
  bool tooLong_ = false;
  double roomMm_ = 0, neededMm_ = 0;
};

// While a batch runs its settings stay as they were at the click, and a
// second click starts nothing.
class RunningBatch {
 public:
  RunningBatch(TFormBarcode* form, bool& running) : running_(running) {
    running_ = true;
    controls_ = {form->Edit1,          form->SE_HeightPerCent, form->RGRotation,     form->Edit2,
                 form->RGCodetyp,      form->RGModulewidth,    form->CB_HighDensity, form->CB_WidthReduce,
                 form->CB_HumanReadable, form->CB_ZoomSize,    form->ComboBox1};
    for (TControl* control : controls_) {
      enabled_.push_back(control->GetEnabled());
      control->SetEnabled(false);
    }
  }
  ~RunningBatch() {
    for (size_t i = 0; i < controls_.size(); ++i) controls_[i]->SetEnabled(enabled_[i]);
    running_ = false;
  }

 private:
  bool& running_;
  std::vector<TControl*> controls_;
  std::vector<bool> enabled_;
};

}  // namespace

void StoreBarcodePicture(TBitmap& bitmap, int dpi, TBlobField* field, TMemoryStream& stream) {
  bitmap.SetPixelFormat(pf1bit);
  TPix* pix = MainForm->Pix1;
  pix->Assign(&bitmap);
  TIOParamsVals* params = pix->GetIOParams();
  params->DPIX = params->DPIY = dpi;
  params->BitsPerSample = 1;
  params->SamplesPerPixel = 1;
  pix->SaveToStream(&stream, kBarcodePictureType);
  field->LoadFromStream(&stream);
  stream.Clear();
}

namespace {

// Gives `to` the settings of `from`, its text too.
void CopyBarcodeSettings(const TCustomBarcode& from, TCustomBarcode& to) {
  to.SetBar_CodeType(from.GetBar_CodeType());
  to.SetBar_ModuleWidth(from.GetBar_ModuleWidth());
  to.SetBar_Ratio(from.GetBar_Ratio());
  to.SetBar_HighDensity(from.GetBar_HighDensity());
  to.SetBar_WidthReduce(from.GetBar_WidthReduce());
  to.SetBar_HumanReadable(from.GetBar_HumanReadable());
  to.SetBar_ZoomSize(from.GetBar_ZoomSize());
  to.SetBar_HeightPercent(from.GetBar_HeightPercent());
  to.SetBar_Rotation(from.GetBar_Rotation());
  to.SetBar_Fontname(from.GetBar_Fontname());
  to.SetBar_Fontscaling(from.GetBar_Fontscaling());
  to.SetBar_CodeAddon(from.GetBar_CodeAddon());
  to.SetBar_Caption(from.GetBar_Caption());
}

}  // namespace

void RenderBarcodeAt(TBarcode* barcode, TBitmap& bitmap, int dpi) {
  // Measured on an empty picture, which costs no drawing; the picture then
  // starts white at the measured size and the barcode is drawn once.
  bitmap.SetSize(0, 0);
  bitmap.SetPixelFormat(pf24bit);
  std::unique_ptr<TCanvas> canvas = MakeBitmapCanvas(&bitmap, dpi);
  TPoint size;
  barcode->InternalPrint(canvas.get(), 0, 0, &size);  // measures
  bitmap.SetSize(std::max(size.x, 1), std::max(size.y, 1));
  barcode->InternalPrint(canvas.get(), 0, 0, &size);
}

TFormBarcode::TFormBarcode(TComponent* owner) : TForm(owner) {
  Name = "FormBarcode";
  SetCaption("生成条形码");
  Position = poMainFormCenter;
  SetBorderStyle(bsSingle);
  SetBorderIcons(biSystemMenu | biMinimize);
  SetBounds(0, 0, 578, 432);
  GetFont()->Name = "宋体";
  GetFont()->Height = -13;
  GetFont()->Charset = GB2312_CHARSET;

  Label1 = PlaceLabel(this, "Label1", "Bar_Caption:内容", 8, 12);
  Edit1 = Place<TEdit>(this, this, "Edit1", 120, 8, 150, 21);
  Label2 = PlaceLabel(this, "Label2", "Bar_HeightPercent:", 290, 12);
  SE_HeightPerCent = Place<TSpinEdit>(this, this, "SE_HeightPerCent", 420, 8, 64, 21);
  SE_HeightPerCent->SetMinValue(20);
  SE_HeightPerCent->SetMaxValue(200);
  SE_HeightPerCent->Increment = 10;
  Label3 = PlaceLabel(this, "Label3", "Bar_CodeAddon(只对EAN-13/UPC-A有效):", 8, 40);
  Edit2 = Place<TEdit>(this, this, "Edit2", 290, 36, 80, 21);
  Label4 = PlaceLabel(this, "Label4", "(Bar_CodeAddon only available with EAN-13/UPC-A)", 8, 62);

  RGCodetyp = PlaceGroup(this, "RGCodetyp", "Bar_Codetyp条码类型",
                         {"EAN-8", "EAN-13", "UPC-A", "UPC-E", "Code 39", "Code 2/5 interleaved",
                          "Code 2/5i (Frachtpost)", "Code 128 A", "Code 128 B", "Code 128 C"},
                         1, {8, 82, 184, 262});
  RGModulewidth = PlaceGroup(this, "RGModulewidth", "Bar_ModuleWidth条宽",
                             {"SC0", "SC1", "SC2", "SC3", "SC4", "SC5", "SC6", "SC7", "SC8", "SC9"}, 2,
                             {192, 82, 356, 190});
  RGRotation = PlaceGroup(this, "RGRotation", "Bar_Rotation旋转角度", {"0", "90", "180", "270"}, 2,
                          {192, 194, 356, 262});
  RGRotation->SetItemIndex(0);
  CB_HighDensity = PlaceCheck(this, "CB_HighDensity", "Bar_HighDensity压缩", 92);
  CB_WidthReduce = PlaceCheck(this, "CB_WidthReduce", "Bar_WidthReduce细化", 120);
  CB_HumanReadable = PlaceCheck(this, "CB_HumanReadable", "Bar_HumanReadable显示数据", 148);
  CB_ZoomSize = PlaceCheck(this, "CB_ZoomSize", "Bar_ZoomSize扩展", 176);

  ScrollBox1 = Place<TScrollBox>(this, this, "ScrollBox1", 8, 270, 556, 90);
  Barcode1 = new TBarcode(this);
  Barcode1->Name = "Barcode1";
  Barcode1->SetParent(ScrollBox1);
  Barcode1->SetBounds(10, 14, 69, 66);
  Barcode1->SetBar_Caption("Test");
  Barcode1->SetBar_CodeType(CODE128_C);
  Barcode1->SetBar_Fontname("Arial");
  Barcode1->SetBar_ModuleWidth(SC2);
  Barcode1->SetBar_HighDensity(false);
  Barcode1->SetBar_WidthReduce(false);
  Barcode1->SetBar_ZoomSize(false);
  Barcode1->SetAutoSize(true);

  Label5 = PlaceLabel(this, "Label5", "选择生成条码的字段", 8, 374);
  ComboBox1 = Place<TComboBox>(this, this, "ComboBox1", 136, 370, 130, 21);
  ComboBox1->SetStyle(csDropDown);
  ComboBox1->SetText("姓名");
  PrintBtn = Place<TButton>(this, this, "PrintBtn", 300, 368, 120, 25);
  PrintBtn->SetCaption("批量生成条码");
  ExitBtn = Place<TButton>(this, this, "ExitBtn", 442, 368, 120, 25);
  ExitBtn->SetCaption("E&xit退出");

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  // A running batch stops at Esc or when the window closes.
  KeyPreview = true;
  OnKeyDown = [this](TObject*, Word& key, TShiftState) {
    if (key == VK_ESCAPE && running_) {
      stopRequested_ = true;
      key = 0;
    }
  };
  OnClose = [this](TObject*, TCloseAction&) { stopRequested_ = true; };
}

TFormBarcode::~TFormBarcode() {
  if (FormBarcode == this) FormBarcode = nullptr;
}

void TFormBarcode::FormCreate(TObject*) {
  SE_HeightPerCent->SetValue(Barcode1->GetBar_HeightPercent());
  RGModulewidth->SetItemIndex(Barcode1->GetBar_ModuleWidth());
  RGCodetyp->SetItemIndex(Barcode1->GetBar_CodeType());
  CB_HighDensity->SetChecked(Barcode1->GetBar_HighDensity());
  CB_WidthReduce->SetChecked(Barcode1->GetBar_WidthReduce());
  CB_HumanReadable->SetChecked(Barcode1->GetBar_HumanReadable());
  CB_ZoomSize->SetChecked(Barcode1->GetBar_ZoomSize());
  Edit1->SetText(Barcode1->GetBar_Caption());
  Edit2->SetText(Barcode1->GetBar_CodeAddon());
  // Wired after the controls hold the component's values, so that the
  // copies above write nothing back.
  WireControls();
}

void TFormBarcode::WireControls() {
  Edit1->OnChange = [this](TObject*) { Barcode1->SetBar_Caption(Edit1->GetText()); };
  SE_HeightPerCent->OnChange = [this](TObject*) {
    // A number is typed a digit at a time: only a complete one within the
    // component's range is taken; leaving the edit brings the rest in range.
    int value;
    if (TryStrToInt(Trim(SE_HeightPerCent->GetText()), value) && value >= 20 && value <= 200)
      Barcode1->SetBar_HeightPercent(value);
  };
  RGRotation->OnClick = [this](TObject*) {
    Barcode1->SetBar_Rotation(btCodeRotate(std::max(RGRotation->GetItemIndex(), 0)));
  };
  Edit2->OnChange = [this](TObject*) { Barcode1->SetBar_CodeAddon(Edit2->GetText()); };
  RGCodetyp->OnClick = [this](TObject*) {
    Barcode1->SetBar_CodeType(btCodeTypes(std::max(RGCodetyp->GetItemIndex(), 0)));
  };
  RGModulewidth->OnClick = [this](TObject*) {
    Barcode1->SetBar_ModuleWidth(btCodeSizes(std::max(RGModulewidth->GetItemIndex(), 0)));
  };
  CB_HighDensity->OnClick = [this](TObject*) { Barcode1->SetBar_HighDensity(CB_HighDensity->GetChecked()); };
  CB_WidthReduce->OnClick = [this](TObject*) { Barcode1->SetBar_WidthReduce(CB_WidthReduce->GetChecked()); };
  CB_HumanReadable->OnClick = [this](TObject*) { Barcode1->SetBar_HumanReadable(CB_HumanReadable->GetChecked()); };
  CB_ZoomSize->OnClick = [this](TObject*) { Barcode1->SetBar_ZoomSize(CB_ZoomSize->GetChecked()); };
  ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
  PrintBtn->OnClick = [this](TObject* s) { PrintBtnClick(s); };
  ExitBtn->OnClick = [this](TObject* s) { ExitBtnClick(s); };
}

void TFormBarcode::FormShow(TObject*) {
  // The captions may have been renamed since the last show: the chosen
  // position stays chosen under its new caption.
  const int chosen = ComboBox1->GetItemIndex();
  const std::string shown = ComboBox1->GetText();
  ComboBox1->GetItems()->Clear();
  if (MainForm && MainForm->CheckListBox1) {
    TStrings* captions = MainForm->CheckListBox1->GetItems();
    for (int i = 0; i < kTextSlots && i < captions->Count(); ++i) ComboBox1->GetItems()->Add(captions->Get(i));
  }
  if (chosen >= 0 && chosen < ComboBox1->GetItems()->Count())
    ComboBox1->SetItemIndex(chosen);
  else
    ComboBox1->SetText(shown);
}

std::string TFormBarcode::FieldShownInCombo() const {
  int index = ComboBox1->GetItemIndex();
  if (index < 0) index = ComboBox1->GetItems()->IndexOf(Trim(ComboBox1->GetText()));
  return index >= 0 && index < kTextSlots ? FieldOfPosition(index) : std::string();
}

void TFormBarcode::ComboBox1Change(TObject*) { BarcodeFieldName = FieldShownInCombo(); }

void TFormBarcode::PrintBtnClick(TObject*) {
  if (running_) return;
  // The field the combo box shows is the one the batch takes, also before
  // any choice was made.
  BarcodeFieldName = FieldShownInCombo();
  if (BarcodeFieldName.empty()) {
    ShowMessage("请在“选择生成条码的字段”中选一个字段。");
    return;
  }
  TTable* table = FormPicEdit->Table1;
  // Opened before the batch starts: an opening inside it would end it.
  table->SetActive(true);
  TTableBatch batch;
  if (!batch.Ok()) return;
  TField* source = table->FieldByName(BarcodeFieldName);
  auto* target = dynamic_cast<TBlobField*>(table->FieldByName("BARCODE"));
  if (!target) throw EDatabaseError("Field 'BARCODE' is not a picture field");
  const lbtCodeTypes type = Barcode1->GetBar_CodeType();
  const int typeIndex = int(type);
  const std::string symbology =
      typeIndex < RGCodetyp->GetItems()->Count() ? RGCodetyp->GetItems()->Get(typeIndex) : "";
  if (!ConfirmRefusedBarcodes(table, source, type, symbology)) return;
  const int dpi = PrintResolution();
  TBoxCheck box(PrintedBarcodeBox(), dpi);
  // Each record's barcode is drawn by a barcode of the window's settings
  // that no window shows: the window's own would be painted again for
  // every record. It shows the last one drawn once the batch is over.
  TBarcode drawer(nullptr);
  CopyBarcodeSettings(*Barcode1, drawer);
  std::string lastDrawn;
  TBitmap bitmap;
  TMemoryStream stream;
  BatchOutcome outcome;
  int record = 0;
  {
    RunningBatch running(this, running_);
    // The table's views stay still while the batch walks it and show the
    // record it ends on.
    TControlsPause quiet(table);
    stopRequested_ = false;
    // The walk goes over the records as they are now: another program may
    // have deleted or added some since this one last read them.
    table->Refresh();
    outcome.total = table->RecordCount();
    TProgressWindow progress("生成条码", outcome.total);
    table->First();
    while (!table->Eof()) {
      // The count, and Esc, 取消 and the window's close, between records.
      if (!progress.Step(record) || stopRequested_) {
        outcome.stopped = true;
        break;
      }
      if (!batch.Ok()) return;  // the guard stopped it and has said why
      ++record;
      const std::string text = source->GetAsString();
      const TBarcodeTextFault fault = BarcodeTextFault(text, type);
      table->Edit();
      if (fault != btfNone) {
        // An old picture would print a barcode that is not the record's.
        outcome.refused.push_back({record, text, fault});
        target->Clear();
      } else {
        drawer.SetBar_Caption(text);
        lastDrawn = text;
        RenderBarcodeAt(&drawer, bitmap, dpi);
        if (box.TooLong(bitmap)) {
          outcome.tooLong.push_back({record, text, btfNone});
          outcome.roomMm = box.RoomMm();
          outcome.neededMm = std::max(outcome.neededMm, box.NeededMm());
        }
        StoreBarcodePicture(bitmap, dpi, target, stream);
        ++outcome.written;
      }
      table->Next();
    }
    if (!outcome.stopped) progress.Step(record);
    outcome.visited = record;
  }
  if (!lastDrawn.empty()) Barcode1->SetBar_Caption(lastDrawn);
  if (!batch.Ok()) return;
  outcome.notStored = batch.Settle();
  ReportBatch(outcome, symbology);
}

void TFormBarcode::ExitBtnClick(TObject*) {
  stopRequested_ = true;
  Hide();
}
