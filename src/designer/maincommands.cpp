// The main window's commands that show the other windows, print the card
// report and write the hint line; the tool buttons run the menu entries.
#include "records/ubarcode.h"
#include "designer/main.h"
#include "imaging/view/qrdbpix.h"
#include "imaging/view/qrpix.h"
#include "platform/controls/buttons.h"
#include "platform/dialogs/commdlg.h"
#include "platform/controls/dialogs.h"
#include "platform/report/qreportcounted.h"
#include "platform/runtime/sysutils.h"
#include "records/barcodenotes.h"
#include "records/catchpic.h"
#include "records/dbpicsu.h"
#include "records/opendata.h"
#include "records/prev.h"
#include "records/uscanner.h"
#include "records/utextdata.h"
#include "records/wh.h"

bool CollectMode = false;
std::string CollectPicturePath, CollectTemplatePath;

namespace {

// Shows a window of the program without holding the main window.
void ShowModeless(TForm* form) {
  if (form) form->Show();
}

// Clicks the button `name` of `form`, when the form has one.
void ClickButton(TComponent* form, const char* name) {
  if (!form) return;
  TComponent* found = form->FindComponent(name);
  if (auto* button = dynamic_cast<TToolButton*>(found)) button->Click();
  if (auto* button = dynamic_cast<TButton*>(found)) button->Click();
  if (auto* button = dynamic_cast<TSpeedButton*>(found)) button->Click();
}

// A page number typed into the range question, or -1 when it is none.
int PageNumberOf(const std::string& text) {
  int page = -1;
  return TryStrToInt(Trim(text), page) ? page : -1;
}

}  // namespace

std::string RemoveBlanks(const std::string& text) {
  std::string kept;
  for (char c : text)
    if (c != ' ') kept += c;
  return kept;
}

void TMainForm::WireCommands() {
  DrawPanelHidden = false;  // the drawing panel starts shown
  auto run = [this](TMenuItem* item, void (TMainForm::*handler)(TObject*)) {
    item->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
  };
  run(NMoveDB, &TMainForm::NMoveDBClick);
  run(ExportPic, &TMainForm::ExportPicClick);
  run(SavePagePic, &TMainForm::SavePagePicClick);
  run(NSetPaper, &TMainForm::NSetPaperClick);
  run(NPrint, &TMainForm::NPrintClick);
  run(FilePrintSetup, &TMainForm::FilePrintSetupClick);
  run(NCreateDB, &TMainForm::NCreateDBClick);
  run(NModifyDB, &TMainForm::NModifyDBClick);
  run(NCBarCode, &TMainForm::NCBarCodeClick);
  run(NPreview, &TMainForm::NPreviewClick);
  run(NSetWH, &TMainForm::NSetWHClick);
  run(NShowBar1, &TMainForm::NShowBar1Click);
  run(NShowTools, &TMainForm::NShowToolsClick);
  run(NShowSelectT, &TMainForm::NShowSelectTClick);
  run(NShowData, &TMainForm::NShowDataClick);
  // 撤消 takes back a text box's typing or the card's last step; the other
  // entries are the text box's own editing commands.
  NCancel->OnClick = [this](TObject* s) { NCancelClick(s); };
  NRedo->OnClick = [this](TObject*) { Edit->Undo(); };
  NCopy1->OnClick = [this](TObject*) { Edit->CopyToClipboard(); };
  NCut1->OnClick = [this](TObject*) { Edit->CutToClipboard(); };
  NPaste1->OnClick = [this](TObject*) { Edit->PasteFromClipboard(); };
  NDelete1->OnClick = [this](TObject*) { Edit->ClearSelection(); };
  NSelectAll1->OnClick = [this](TObject*) { Edit->SelectAll(); };
  // The tool bars' pop-up entries run the options menu's toggles.
  NTool->OnClick = [this](TObject*) { NShowBar1->Click(); };
  NDataP->OnClick = [this](TObject*) { NShowTools->Click(); };
  NSelectP->OnClick = [this](TObject*) { NShowSelectT->Click(); };
  NDrawP->OnClick = [this](TObject*) { NShowData->Click(); };
  auto click = [](TControl* control, TMenuItem* item) { control->OnClick = [item](TObject*) { item->Click(); }; };
  click(BPrev, NPreview);
  click(BDataCreat, NCreateDB);
  click(BDataEdit, NModifyDB);
  click(BPicOut, NPicEdit);
  click(BSet, NSetWH);
  click(BFont, NFont1);
  click(TBShow, NShowBar1);
  click(Panel6, NShowTools);
  click(Panel7, NShowSelectT);
  click(Panel10, NShowData);
  click(SpeedButton1, NCBarCode);
  TBCatchPic->OnClick = [this](TObject* s) { TBCatchPicClick(s); };
  TBScan->OnClick = [this](TObject* s) { TBScanClick(s); };
  DBGrid1->OnDblClick = [this](TObject* s) { DBGrid1DblClick(s); };
}

void TMainForm::ApplicationHint(TObject*) { StatusBar1->GetPanels()->Items(0)->SetText(Application->GetHint()); }

void TMainForm::NCreateDBClick(TObject*) { ShowModeless(OpenDataForm); }
void TMainForm::NModifyDBClick(TObject*) { ShowModeless(FormTextData); }
void TMainForm::DBGrid1DblClick(TObject*) { ShowModeless(FormTextData); }
void TMainForm::NSetWHClick(TObject*) { ShowModeless(FormWH); }
void TMainForm::TBCatchPicClick(TObject*) { ShowModeless(FormCatchPic); }
void TMainForm::TBScanClick(TObject*) { ShowModeless(FormScanner); }

void TMainForm::NCBarCodeClick(TObject*) {
  if (ShowHints) ShowMessage("如果您的系统安装了条形码字体也可通过字体来设置。");
  ShowModeless(FormBarcode);
}

void TMainForm::ExportPicClick(TObject*) { ClickButton(FormPicEdit, "BBatchSave"); }

void TMainForm::SavePagePicClick(TObject*) {
  NPreview->Click();
  ClickButton(PrevForm, "BSaveAsPic");
}

// The preview window takes the report's page setup, prepares it and shows
// its pages.
void TMainForm::NPreviewClick(TObject*) {
  if (PrevForm) PrevForm->OpenReport(QuickRep1);
}

void TMainForm::NPrintClick(TObject*) {
  // The pages of the table and the design as they are now: prepared
  // anew unless the last preview's still show them, and not again to print.
  PlacePrintTwins();
  // Where the print goes is looked up once, before the pages are laid out
  // for it and counted for the range.
  TPrinter::TTargetHold target(Printer());
  if (!QuickRep1->PreparedIsCurrent() && !PrepareCounted(QuickRep1)) return;
  const int count = QuickRep1->PageCount();
  int proposedFirst = 1, proposedLast = count;
  QuickRep1->ProposedRange(proposedFirst, proposedLast);
  // Escape or 取消 on either question ends the print: nothing is sent.
  std::string firstText = std::to_string(proposedFirst), lastText = std::to_string(proposedLast);
  // More than one copy is said beside both boxes, before anything is sent.
  const std::string copies = QuickRep1->CopiesNote();
  if (!InputQuery("打印范围设置    ", "请输入起始页码           " + copies, firstText)) return;
  if (!InputQuery("打印范围设置    ", "请输入结束页码           " + copies, lastText)) return;
  const int first = PageNumberOf(firstText), last = PageNumberOf(lastText);
  if (first < 1 || first > count || last < 1 || last > count || first > last) {
    ShowMessage("页码超出范围！");
    return;
  }
  // The typed range is for this print; the print dialog's stays for the next.
  auto& settings = QuickRep1->PrinterSettings;
  struct TKeptRange {
    decltype(settings)& kept;
    const int first = kept.FirstPage, last = kept.LastPage;
    // Also when the print is cancelled or fails.
    ~TKeptRange() {
      kept.FirstPage = first;
      kept.LastPage = last;
    }
  } keptRange{settings};
  settings.FirstPage = first;
  settings.LastPage = last;
  QuickRep1->Print();
  SayBarcodesTooSmall(*QRDBBarCode, first, last);
}

void TMainForm::PlacePrintTwins() {
  const std::pair<TControl*, TQRPrintable*> twins[] = {
      {PicOne, QRDBPicOne}, {PicTwo, QRDBPicTwo}, {ImageZhang, QRImageZhang}, {BarcodeSet, QRDBBarCode}};
  for (const auto& [design, twin] : twins) {
    twin->SetBoundsRect(design->GetBoundsRect());
    twin->SetEnabled(design->GetVisible());
  }
  // The seal prints as it shows: scaled into its box, or at its own size
  // (实际大小) centred and cut at the box.
  QRImageZhang->Stretch = ImageZhang->GetStretch();
  QRImageZhang->Center = ImageZhang->GetCenter();
  // A barcode too long for its box is named by the text it was made from.
  QRDBBarCode->BarcodeTextField = BarcodeFieldName;
  // The logo's twin prints by its own visibility, which its show toggle sets.
  QRSignPic->SetBoundsRect(SignPic->GetBoundsRect());
  QRSignPic->SetEnabled(QRSignPic->GetVisible());
}

// The report's own print dialog; its choices stay with the report for the
// prints that follow. Its page range is of the cards as they are now, so
// they are laid out first unless the last pages still show them.
void TMainForm::NSetPaperClick(TObject*) {
  PlacePrintTwins();
  if (!QuickRep1->PreparedIsCurrent() && !PrepareCounted(QuickRep1)) return;
  // One orientation for the cards, whichever dialog sets it.
  if (QuickRep1->PrinterSetup()) Printer()->Orientation = QuickRep1->Page.LiesAcross() ? poLandscape : poPortrait;
}

void TMainForm::FilePrintSetupClick(TObject*) {
  // The dialog shows the cards' page as it prints (横向 for a page lying
  // across), and the orientation picked there is the one it prints in.
  TPrinter* printer = Printer();
  printer->Orientation = QuickRep1->Page.LiesAcross() ? poLandscape : poPortrait;
  if (PrinterSetupDialog1->Execute()) QuickRep1->Page.SetLiesAcross(printer->Orientation == poLandscape);
}
