// The maximised print preview window: the settings in a tool bar, the
// page preview filling the rest, printing from the tool bar or the menu
// without closing.
#include <string>

#include "imaging/view/pixview.h"
#include "imaging/view/printdlg.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/dialogs/commdlg.h"
#include "platform/controls/extctrls.h"
#include "platform/graphics/fonts.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/toolbars.h"

namespace {

// Below this width or height the window draws no preview.
constexpr int kMinPreviewWindow = 100;

// Creates a speed button owned by the form and placed on the tool bar panel at `x` with width `w`;
// top 4 and height 28 match the position buttons, so every button in the bar lines up.
TSpeedButton* ToolButton(TForm* form, TWinControl* parent, const char* name, int x, int w) {
  auto* b = new TSpeedButton(form);
  b->Name = name;
  b->SetParent(parent);
  b->SetBounds(x, 4, w, 28);
  b->ShowHint = true;
  return b;
}

}  // namespace

// The menu bar is built before Panel1 because Panel1's top is taken from the menu bar's height,
// and SetLanguage runs last because it writes captions and hints on controls that must already
// exist, including the combo box's items.
tfieprnform1::tfieprnform1(TComponent* owner) : TIEPrintForm(owner) {
  Name = "fieprnform1";
  Position = poDesigned;
  // Maximised: the whole screen.
  SetBounds(0, 0, ScreenWidth(), ScreenHeight());

  MainMenu1 = new TMainMenu(this);
  MainMenu1->Name = "MainMenu1";
  // Makes a menu item owned by the form and adds it under `parent`; a null handler leaves OnClick
  // unset, which is how File1 only opens its submenu.
  auto item = [this](TMenuItem* parent, const char* name, const char* caption, void (tfieprnform1::*handler)(TObject*)) {
    auto* m = new TMenuItem(this);
    m->Name = name;
    m->SetCaption(caption);
    parent->Add(m);
    if (handler) m->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    return m;
  };
  File1 = item(MainMenu1->GetItems(), "File1", "文件&File", nullptr);
  Print1 = item(File1, "Print1", "打印&Print...", &tfieprnform1::PrintClick);
  PrintSetup1 = item(File1, "PrintSetup1", "打印机设置P&rint Setup...", &tfieprnform1::PrintSetupClick);
  Close1 = item(File1, "Close1", "&Close", &tfieprnform1::CloseClick);
  MenuBar1 = new TToolBar(this);
  MenuBar1->Name = "MenuBar1";
  MenuBar1->ShowCaptions = true;
  MenuBar1->SetAlign(alTop);
  MenuBar1->SetParent(this);
  TBFile = new TToolButton(this);
  TBFile->Name = "TBFile";
  // The tool button copies File1's caption and drops down File1 as its menu.
  TBFile->SetCaption(File1->GetCaption());
  TBFile->SetParent(MenuBar1);
  TBFile->SetMenuItem(File1);
  MenuBar1->ArrangeButtons();

  Panel1 = new TPanel(this);
  Panel1->Name = "Panel1";
  Panel1->SetParent(this);
  Panel1->SetBounds(0, MenuBar1->GetHeight(), GetClientWidth(), 36);
  Panel1->SetAlign(alTop);
  MakePositionButtons(Panel1, 4, 4, 28);
  // Position buttons are indexed from 1 and laid out 28 apart from x = 4, so button 9 sits at 228
  // and ends at 256, before SpeedButton10 at 264.
  for (int i = 1; i <= 9; ++i) {
    Positions[size_t(i)]->SetBounds(4 + (i - 1) * 28, 4, 28, 28);
    Positions[size_t(i)]->ShowHint = true;
  }
  SpeedButton10 = ToolButton(this, Panel1, "SpeedButton10", 264, 84);
  SpeedButton11 = ToolButton(this, Panel1, "SpeedButton11", 350, 56);
  SpeedButton12 = ToolButton(this, Panel1, "SpeedButton12", 408, 56);
  // The running `x` places the margin edits at 472, 540, 608 and 676, the combo box at 748, and
  // edits 5, 6 and 7 at 872, 940 and 1012.
  int x = 472;
  LeftEdit = MakeEdit(1, Panel1, x, 8, "1");
  TopEdit = MakeEdit(2, Panel1, x += 68, 8, "1");
  RightEdit = MakeEdit(3, Panel1, x += 68, 8, "1");
  BottomEdit = MakeEdit(4, Panel1, x += 68, 8, "1");
  MakeSizeCombo(Panel1, x += 72, 8, 120);
  MakeEdit(5, Panel1, x += 124, 8, "6");
  MakeEdit(6, Panel1, x += 68, 8, "4");
  MakeEdit(7, Panel1, x += 72, 8, "1");
  for (int i = 1; i <= 7; ++i) Edits[size_t(i)]->ShowHint = true;
  ComboBox1->ShowHint = true;
  PrinterSetupDialog1 = new TPrinterSetupDialog(this);
  PrinterSetupDialog1->Name = "PrinterSetupDialog1";

  MakePreviewView(this);
  PixView1->SetAlign(alClient);
  PixView1->SetMouseInteract(miZoom | miScroll);
  PixView1->SetScrollBars(ssBoth);

  WireSettings();
  // The tool bar buttons call the same handlers as the File menu items, so both routes act the
  // same.
  SpeedButton10->OnClick = [this](TObject* s) { PrintSetupClick(s); };
  SpeedButton11->OnClick = [this](TObject* s) { PrintClick(s); };
  SpeedButton12->OnClick = [this](TObject* s) { CloseClick(s); };
  // Clearing the flag on each show makes the next activation reset the mode to fit-to-page.
  OnShow = [this](TObject*) { activatedSinceShow_ = false; };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnResize = [this](TObject* s) { FormResize(s); };
  // The size edits start disabled; FormActivate enables them only for the specified-size mode.
  EnableSizeControls(false);
  SetLanguage(msSystem);
}

void tfieprnform1::SetLanguage(TMsgLanguage language) {
  auto word = [language](TMsgLanguageWords w) { return iemsg(w, language); };
  SetCaption(word(IEMSG_PRINT));
  Print1->SetCaption(word(IEMSG_PRINT) + "...");
  SpeedButton11->Hint = word(IEMSG_PRINT);
  SpeedButton11->SetCaption(word(IEMSG_PRINT));
  PrintSetup1->SetCaption(word(IEMSG_PRINTSETUP) + "...");
  SpeedButton10->Hint = word(IEMSG_PRINTSETUP);
  SpeedButton10->SetCaption(word(IEMSG_PRINTSETUP));
  Close1->SetCaption(word(IEMSG_CLOSE2));
  SpeedButton12->SetCaption(word(IEMSG_CLOSE2));
  LeftEdit->Hint = word(IEMSG_LEFTMARGIN);
  TopEdit->Hint = word(IEMSG_TOPMARGIN);
  RightEdit->Hint = word(IEMSG_RIGHTMARGIN);
  BottomEdit->Hint = word(IEMSG_BOTTOMMARGIN);
  Edits[5]->Hint = word(IEMSG_WIDTH);
  Edits[6]->Hint = word(IEMSG_HEIGHT);
  Edits[7]->Hint = word(IEMSG_GAMMACORRECTION);
  ComboBox1->Hint = word(IEMSG_LOCATIONSIZE);
  // The selected index is saved before the four items are rewritten and restored after, so a
  // language change keeps the chosen mode.
  const int mode = ComboBox1->GetItemIndex();
  const TMsgLanguageWords modes[] = {IEMSG_NORMAL, IEMSG_FITTOPAGE, IEMSG_STRETCHTOPAGE, IEMSG_SPECIFIEDSIZE};
  for (int i = 0; i < 4; ++i) ComboBox1->GetItems()->Put(i, word(modes[i]));
  ComboBox1->SetItemIndex(mode);
  // Each position hint is IEMSG_TOPLEFT plus the button's index minus 1, so the nine message words
  // must follow one another in button order.
  for (int i = 1; i <= 9; ++i) Positions[size_t(i)]->Hint = word(TMsgLanguageWords(IEMSG_TOPLEFT + i - 1));
}

// Both sides must be at least kMinPreviewWindow: a 100 by 99 window draws no preview.
bool tfieprnform1::CanDrawPreview() { return GetWidth() >= kMinPreviewWindow && GetHeight() >= kMinPreviewWindow; }

void tfieprnform1::FormActivate(TObject*) {
  // Only the first activation after a show forces fit-to-page; later activations keep the user's
  // choice.
  if (!activatedSinceShow_) ComboBox1->SetItemIndex(iesFITTOPAGE);
  activatedSinceShow_ = true;
  EnableSizeControls(ComboBox1->GetItemIndex() == iesSPECIFIEDSIZE);
  DrawPreview();
}

void tfieprnform1::FormResize(TObject*) { DrawPreview(); }

void tfieprnform1::PrintSetupClick(TObject*) {
  // The dialog's result is not checked, so the preview is redrawn whether it was confirmed or
  // cancelled.
  PrinterSetupDialog1->Execute();
  DrawPreview();
}

// Printing leaves the window open; only CloseClick ends the modal run.
void tfieprnform1::PrintClick(TObject*) { Print(); }

// The modal run ends once its result is set.
void tfieprnform1::CloseClick(TObject*) { ModalResult = mrOk; }
