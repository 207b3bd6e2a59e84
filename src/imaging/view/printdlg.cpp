// What both print forms share: the settings' controls, reading them in
// inches, the up-down steps, and the printing and preview they drive.
#include "imaging/view/printdlg.h"

#include <algorithm>
#include <cmath>

#include "imaging/view/pixview.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/report/printers.h"
#include "platform/controls/stdctrls.h"
#include "platform/runtime/sysutils.h"

double IEPrintEditValue(const std::string& text, double absent) {
  double v = 0;
  // Both unparseable text, such as an empty edit, and a non-finite number such as NaN give
  // `absent`.
  if (!TryStrToFloat(text, v) || !std::isfinite(v)) return absent;
  return v;
}

TIEPrintSettings IEClampToPage(TIEPrintSettings s, double pageW, double pageH) {
  // The first margin may take the whole page, and the second only what remains: on an 8.5 inch
  // width, a left of 6 and a right of 4 become 6 and 2.5.
  auto side = [](double& first, double& second, double page) {
    first = std::clamp(first, 0.0, page);
    second = std::clamp(second, 0.0, page - first);
  };
  side(s.Left, s.Right, pageW);
  side(s.Top, s.Bottom, pageH);
  // The specified size is limited by the page alone, not by the space the margins leave.
  s.Width = std::clamp(s.Width, 0.0, pageW);
  s.Height = std::clamp(s.Height, 0.0, pageH);
  return s;
}

TIEPrintForm::TIEPrintForm(TComponent* owner) : TForm(owner) {}

TEdit* TIEPrintForm::MakeEdit(int n, TWinControl* parent, int x, int y, const std::string& text) {
  // The edit is 48 wide and its up-down sits directly to its right; both are stored at index n, so
  // Edits[n] is the control named "Edit" n.
  auto* e = new TEdit(this);
  e->Name = "Edit" + IntToStr(n);
  e->SetParent(parent);
  e->SetBounds(x, y, 48, 21);
  e->SetText(text);
  auto* u = new TUpDown(this);
  u->Name = "UpDown" + IntToStr(n);
  u->SetParent(parent);
  u->SetBounds(x + 48, y, 16, 21);
  // The arrows only step the edit's number; their own position is unused.
  u->SetMin(-30000);
  u->SetMax(30000);
  Edits[size_t(n)] = e;
  UpDowns[size_t(n)] = u;
  return e;
}

void TIEPrintForm::MakePositionButtons(TWinControl* parent, int x, int y, int size) {
  // Button i sits in column (i-1)%3 and row (i-1)/3: button 6 is in column 2, row 1.
  for (int i = 1; i <= 9; ++i) {
    auto* b = new TSpeedButton(this);
    b->Name = "SpeedButton" + IntToStr(i);
    b->SetParent(parent);
    b->SetBounds(x + (i - 1) % 3 * size, y + (i - 1) / 3 * size, size, size);
    // All nine buttons share group 1, so they act as one set of choices.
    b->GroupIndex = 1;
    // A small square where the button puts the picture.
    TBitmap glyph;
    glyph.SetSize(size - 8, size - 8);
    TCanvas* c = glyph.GetCanvas();
    c->Brush->Color = clWhite;
    c->FillRect(Rect(0, 0, size - 8, size - 8));
    c->Brush->Color = clNavy;
    // With a size of 32, the glyph is 24 pixels and each cell 8; button 6 fills Rect(17, 9, 23,
    // 15).
    const int cell = (size - 8) / 3;
    const int cx = (i - 1) % 3 * cell, cy = (i - 1) / 3 * cell;
    c->FillRect(Rect(cx + 1, cy + 1, cx + cell - 1, cy + cell - 1));
    b->SetGlyph(&glyph);
    Positions[size_t(i)] = b;
  }
  // The centre button is the starting position.
  Positions[5]->SetDown(true);
}

void TIEPrintForm::MakeSizeCombo(TWinControl* parent, int x, int y, int w) {
  ComboBox1 = new TComboBox(this);
  ComboBox1->Name = "ComboBox1";
  ComboBox1->SetParent(parent);
  ComboBox1->SetBounds(x, y, w, 21);
  ComboBox1->SetStyle(csDropDownList);
  // Settings casts the index straight to TIESize, so this order must follow the TIESize values.
  // Index 1 (Fit to page) is selected at the start.
  for (const char* mode : {"Normal", "Fit to page", "Stretch to page", "Specified size"})
    ComboBox1->GetItems()->Add(mode);
  ComboBox1->SetItemIndex(1);
}

void TIEPrintForm::MakePreviewView(TWinControl* parent) {
  PixView1 = new TPixView(this);
  PixView1->Name = "PixView1";
  PixView1->SetParent(parent);
  PixView1->SetBorderStyle(bsNone);
  PixView1->SetCenter(true);
  PixView1->SetBackgroundStyle(iebsCropShadow);
}

// Edits 1..7, the nine positions and ComboBox1 must already exist, since they are dereferenced
// here.
void TIEPrintForm::WireSettings() {
  for (int i = 1; i <= 7; ++i) {
    TEdit* e = Edits[size_t(i)];
    e->OnChange = [this](TObject*) { DrawPreview(); };
    // Each up-down steps its own edit; btNext steps up, and the text that results redraws through
    // the edit's OnChange.
    UpDowns[size_t(i)]->OnClick = [this, e](TObject*, TUDBtnType button) { incdecmargins(e, button == btNext); };
  }
  for (int i = 1; i <= 9; ++i) Positions[size_t(i)]->OnClick = [this](TObject*) { DrawPreview(); };
  ComboBox1->OnChange = [this](TObject*) { SizeModeChanged(); };
}

void TIEPrintForm::EnableSizeControls(bool enabled) {
  // Only edits 5 and 6, the specified width and height, depend on the size mode.
  for (int i : {5, 6}) {
    Edits[size_t(i)]->SetEnabled(enabled);
    UpDowns[size_t(i)]->SetEnabled(enabled);
  }
}

void TIEPrintForm::SizeModeChanged() {
  EnableSizeControls(ComboBox1->GetItemIndex() == iesSPECIFIEDSIZE);
  DrawPreview();
}

TIEPrintSettings TIEPrintForm::Settings() {
  auto down = [this](std::initializer_list<int> buttons) {
    return std::any_of(buttons.begin(), buttons.end(), [this](int i) { return Positions[size_t(i)]->GetDown(); });
  };
  TIEPrintSettings s;
  // A bottom-row button wins over a top-row one, and the middle row gives centre; the columns
  // 1/4/7 and 3/6/9 decide the horizontal position the same way.
  s.VerticalPos = down({7, 8, 9}) ? ievpBOTTOM : down({1, 2, 3}) ? ievpTOP : ievpCENTER;
  s.HorizontalPos = down({1, 4, 7}) ? iehpLEFT : down({3, 6, 9}) ? iehpRIGHT : iehpCENTER;
  s.Size = TIESize(std::clamp(ComboBox1->GetItemIndex(), 0, 3));
  // Values in centimetres are divided by 2.54, so 2.54 becomes 1 inch; the gamma is not a length
  // and is not converted.
  const double u = InCm() ? 2.54 : 1;
  s.Left = IEPrintEditValue(LeftEdit->GetText(), 0) / u;
  s.Top = IEPrintEditValue(TopEdit->GetText(), 0) / u;
  s.Right = IEPrintEditValue(RightEdit->GetText(), 0) / u;
  s.Bottom = IEPrintEditValue(BottomEdit->GetText(), 0) / u;
  // An unreadable width or height counts as 1 and an unreadable margin as 0.
  s.Width = IEPrintEditValue(Edits[5]->GetText(), 1) / u;
  s.Height = IEPrintEditValue(Edits[6]->GetText(), 1) / u;
  s.Gamma = IEPrintEditValue(Edits[7]->GetText(), 1);
  const TIEPrintPage page = IEPrinterPage(Printer());
  // The page size in inches is its pixel size over the printer's dots per inch: 5100 pixels at 600
  // dpi is 8.5.
  return IEClampToPage(s, double(page.Width) / page.DpiX, double(page.Height) / page.DpiY);
}

void TIEPrintForm::incdecmargins(TEdit* edit, bool up) {
  // The step is applied in the edit's current unit, so in centimetre mode a margin moves by 0.01
  // cm.
  const double step = edit == Edits[7] ? 0.1 : 0.01;
  const double v = IEPrintEditValue(edit->GetText(), 0) + (up ? step : -step);
  // Unreadable text counts as 0, so stepping up from an empty edit gives 0.01 and stepping down
  // from 0.005 gives 0.
  edit->SetText(FloatToStr(std::max(0.0, v)));
}

void TIEPrintForm::Print() {
  if (!PixIO) return;
  // The settings are read before the job starts, so the printer's page size at that moment limits
  // them.
  const TIEPrintSettings s = Settings();
  TPrinter* printer = Printer();
  printer->Title = PrintJobTitle;
  printer->BeginDoc();
  try {
    PixIO->PrintImage(printer->Canvas(), s.Left, s.Top, s.Right, s.Bottom, s.VerticalPos, s.HorizontalPos, s.Size,
                      s.Width, s.Height, s.Gamma);
  } catch (...) {
    // A failed print aborts the job before the exception goes on, so the document is never left
    // open; EndDoc runs only on success.
    printer->Abort();
    throw;
  }
  printer->EndDoc();
}

void TIEPrintForm::DrawPreview() {
  // CanDrawPreview lets a derived form hold back the redraw.
  if (!PixIO || !PixView1 || !CanDrawPreview()) return;
  const TIEPrintSettings s = Settings();
  // The page is laid out into the view's bitmap at the view's client size, then shown by Update.
  PixIO->PreviewPrintImage(PixView1->GetFBitmap(), PixView1->GetClientWidth(), PixView1->GetClientHeight(), Printer(),
                           s.Left, s.Top, s.Right, s.Bottom, s.VerticalPos, s.HorizontalPos, s.Size, s.Width,
                           s.Height, s.Gamma);
  PixView1->Update();
}
