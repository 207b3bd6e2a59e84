// The print dialog: margins, position, size, gamma and units beside a
// live preview of the page; OK prints.
#include <string>

#include "imaging/view/pixview.h"
#include "imaging/view/printdlg.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/dialogs/commdlg.h"
#include "platform/controls/stdctrls.h"
#include "platform/runtime/sysutils.h"

namespace {

template <class T>
T* Make(TForm* form, TWinControl* parent, const char* name, int x, int y, int w, int h) {
  // The control is owned by `form` and shown inside `parent`, with the given name and bounds.
  auto* c = new T(form);
  c->Name = name;
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

TLabel* MakeLabel(TForm* form, TWinControl* parent, const char* name, int x, int y) {
  auto* l = Make<TLabel>(form, parent, name, x, y, 60, 15);
  // The 60 x 15 bounds are only a start; the label sizes itself to its caption.
  l->SetAutoSize(true);
  return l;
}

}  // namespace

Tfieprnform2::Tfieprnform2(TComponent* owner) : TIEPrintForm(owner) {
  Name = "fieprnform2";
  SetBorderStyle(bsDialog);
  Position = poScreenCenter;
  SetClientWidth(664);
  SetClientHeight(356);

  GroupBox1 = Make<TGroupBox>(this, this, "GroupBox1", 8, 4, 248, 100);
  Label1 = MakeLabel(this, GroupBox1, "Label1", 12, 28);
  // The margin edits are numbered 1 top, 4 bottom, 2 left and 3 right; each starts at 1 in the
  // current unit.
  TopEdit = MakeEdit(1, GroupBox1, 60, 24, "1");
  Label4 = MakeLabel(this, GroupBox1, "Label4", 128, 28);
  BottomEdit = MakeEdit(4, GroupBox1, 176, 24, "1");
  Label2 = MakeLabel(this, GroupBox1, "Label2", 12, 64);
  LeftEdit = MakeEdit(2, GroupBox1, 60, 60, "1");
  Label3 = MakeLabel(this, GroupBox1, "Label3", 128, 64);
  RightEdit = MakeEdit(3, GroupBox1, 176, 60, "1");

  GroupBox2 = Make<TGroupBox>(this, this, "GroupBox2", 8, 108, 248, 124);
  MakePositionButtons(GroupBox2, 76, 20, 32);

  GroupBox3 = Make<TGroupBox>(this, this, "GroupBox3", 264, 4, 168, 128);
  MakeSizeCombo(GroupBox3, 8, 22, 152);
  Label5 = MakeLabel(this, GroupBox3, "Label5", 8, 64);
  // The specified size starts at 6 x 4 and the gamma at 1; these edits are reached through
  // Edits[5..7], not by the return value.
  MakeEdit(5, GroupBox3, 56, 60, "6");
  Label7 = MakeLabel(this, GroupBox3, "Label7", 124, 64);
  Label6 = MakeLabel(this, GroupBox3, "Label6", 8, 96);
  MakeEdit(6, GroupBox3, 56, 92, "4");
  Label8 = MakeLabel(this, GroupBox3, "Label8", 124, 96);

  GroupBox4 = Make<TGroupBox>(this, this, "GroupBox4", 264, 136, 168, 56);
  Label9 = MakeLabel(this, GroupBox4, "Label9", 8, 26);
  MakeEdit(7, GroupBox4, 56, 22, "1");

  GroupBox5 = Make<TGroupBox>(this, this, "GroupBox5", 264, 196, 168, 56);
  Label10 = MakeLabel(this, GroupBox5, "Label10", 8, 26);
  ComboBox2 = Make<TComboBox>(this, GroupBox5, "ComboBox2", 56, 22, 104, 21);
  ComboBox2->SetStyle(csDropDownList);
  ComboBox2->GetItems()->Add("英寸Inches");
  ComboBox2->GetItems()->Add("厘米Cm");
  ComboBox2->SetItemIndex(0);
  // The unit group stays hidden until FormActivate shows it for the selectable unit modes.
  GroupBox5->SetVisible(false);

  Button1 = Make<TButton>(this, this, "Button1", 8, 320, 96, 26);
  // OK both closes the dialog through its modal result and prints through Button1Click.
  Button1->ModalResult = mrOk;
  Button1->Default = true;
  Button2 = Make<TButton>(this, this, "Button2", 112, 320, 96, 26);
  Button2->ModalResult = mrCancel;
  Button2->Cancel = true;
  Button4 = Make<TButton>(this, this, "Button4", 264, 320, 144, 26);
  PrinterSetupDialog1 = new TPrinterSetupDialog(this);
  PrinterSetupDialog1->Name = "PrinterSetupDialog1";

  GroupBox6 = Make<TGroupBox>(this, this, "GroupBox6", 440, 4, 216, 342);
  MakePreviewView(GroupBox6);
  PixView1->SetBounds(8, 18, 200, 316);

  // WireSettings needs every edit, position button and ComboBox1, so it runs after the layout.
  WireSettings();
  ComboBox2->OnChange = [this](TObject* s) { ComboBox2Change(s); };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  Button4->OnClick = [this](TObject* s) { Button4Click(s); };
  // Each showing clears the flag, so the first activation after it resets the size mode.
  OnShow = [this](TObject*) { activatedSinceShow_ = false; };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  // The size controls start disabled because the size combo starts at Fit to page.
  EnableSizeControls(false);
  // Runs last because it writes captions into every control made above.
  SetLanguage(msSystem);
}

void Tfieprnform2::SetLanguage(TMsgLanguage language) {
  language_ = language;
  auto word = [language](TMsgLanguageWords w) { return iemsg(w, language); };
  auto framed = [&](TMsgLanguageWords w) { return " " + word(w) + " "; };
  SetCaption(word(IEMSG_PRINT));
  Label1->SetCaption(word(IEMSG_TOP));
  Label2->SetCaption(word(IEMSG_LEFT));
  Label3->SetCaption(word(IEMSG_RIGHT));
  Label4->SetCaption(word(IEMSG_BOTTOM));
  GroupBox2->SetCaption(framed(IEMSG_POSITION));
  GroupBox6->SetCaption(framed(IEMSG_PREVIEW));
  GroupBox3->SetCaption(framed(IEMSG_SIZE));
  // The selected mode is saved before the item texts are replaced and restored afterwards, so the
  // chosen mode survives a language change.
  const int mode = ComboBox1->GetItemIndex();
  const TMsgLanguageWords modes[] = {IEMSG_NORMAL, IEMSG_FITTOPAGE, IEMSG_STRETCHTOPAGE, IEMSG_SPECIFIEDSIZE};
  for (int i = 0; i < 4; ++i) ComboBox1->GetItems()->Put(i, word(modes[i]));
  ComboBox1->SetItemIndex(mode);
  Label5->SetCaption(word(IEMSG_WIDTH));
  Label6->SetCaption(word(IEMSG_HEIGHT));
  GroupBox4->SetCaption(framed(IEMSG_GAMMACORRECTION));
  Label9->SetCaption(word(IEMSG_VALUE2));
  Button1->SetCaption(word(IEMSG_OK));
  Button2->SetCaption(word(IEMSG_CANCEL));
  Button4->SetCaption(word(IEMSG_PRINTSETUP) + "...");
  GroupBox5->SetCaption(framed(IEMSG_MEASUREUNITS));
  Label10->SetCaption(word(IEMSG_UNITS));
  // The unit choice is saved and restored in the same way; only item 0 gets a translated word.
  const int unit = ComboBox2->GetItemIndex();
  ComboBox2->GetItems()->Put(0, word(IEMSG_INCHES));
  ComboBox2->SetItemIndex(unit);
  SetUnitCaptions();
}

void Tfieprnform2::SetUnitCaptions() {
  // Centimetres always show the literal "Cm"; inches use the translated word.
  const std::string unit = InCm() ? "Cm" : iemsg(IEMSG_INCHES, language_);
  GroupBox1->SetCaption(" " + iemsg(IEMSG_MARGINS, language_) + " (" + unit + ") ");
  Label7->SetCaption(unit);
  Label8->SetCaption(unit);
}

void Tfieprnform2::EnableSizeControls(bool enabled) {
  TIEPrintForm::EnableSizeControls(enabled);
  Label5->SetEnabled(enabled);
  Label6->SetEnabled(enabled);
}

void Tfieprnform2::FormActivate(TObject*) {
  // The mode goes back to Fit to page only on the first activation after a show, so returning from
  // printer setup keeps the user's choice.
  if (!activatedSinceShow_) ComboBox1->SetItemIndex(iesFITTOPAGE);
  activatedSinceShow_ = true;
  const bool selectable = DialogsMeasureUnit == ieduSelectableDefInches || DialogsMeasureUnit == ieduSelectableDefCm;
  GroupBox5->SetVisible(selectable);
  // Selectable modes set the combo to their default unit, with index 1 for centimetres.
  if (selectable) ComboBox2->SetItemIndex(DialogsMeasureUnit == ieduSelectableDefCm ? 1 : 0);
  SetUnitCaptions();
  // Enabling follows the current mode, which may be a mode kept from before the printer setup.
  EnableSizeControls(ComboBox1->GetItemIndex() == iesSPECIFIEDSIZE);
  DrawPreview();
}

void Tfieprnform2::ComboBox2Change(TObject*) {
  // Index 1 selects centimetres and any other index inches; choosing the unit already in use
  // changes nothing.
  const TIEDialogsMeasureUnit unit = ComboBox2->GetItemIndex() == 1 ? ieduSelectableDefCm : ieduSelectableDefInches;
  if (unit == DialogsMeasureUnit) return;
  DialogsMeasureUnit = unit;
  // Into centimetres the factor is 2.54 and back into inches its reciprocal: a margin of "1" inch
  // becomes "2.54".
  const double factor = InCm() ? 2.54 : 0.3937007874015748;
  // Edits 1..6 hold lengths and are converted; edit 7, the gamma, is left alone. Each rewrite also
  // redraws the preview through the edit's OnChange.
  for (int i = 1; i <= 6; ++i)
    Edits[size_t(i)]->SetText(FloatToStr(IEPrintEditValue(Edits[size_t(i)]->GetText(), 0) * factor));
  SetUnitCaptions();
}

void Tfieprnform2::Button1Click(TObject*) { Print(); }

void Tfieprnform2::Button4Click(TObject*) {
  PrinterSetupDialog1->Execute();
  // Redrawn because Settings and the preview read the printer again, and its page may have changed
  // in the setup.
  DrawPreview();
}
