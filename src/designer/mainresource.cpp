// The main window's components, as its form resource declares them. Only
// the skeleton that start-up and the close sequence touch is laid here;
// each command and item fills its own part of the window.
#include "designer/mainresource.h"

#include "designer/layouttools.h"
#include "designer/main.h"
#include "designer/screenmm.h"
#include "imaging/view/barcodeimage.h"
#include "imaging/view/qrdbpix.h"
#include "imaging/view/pix.h"
#include "imaging/view/qrpix.h"
#include "imaging/view/rulerbox.h"
#include "platform/controls/buttons.h"

namespace {

// kSkyBlue is the background of the form, the control bar, the left panel, the edge panels and the
// drawing panel; kMoneyGreen is the background of the scroll box and of the card panel behind the
// layout picture.
constexpr TColor kSkyBlue = 0xF0CAA6;
constexpr TColor kMoneyGreen = 0xC0DCC0;

// Creates a control of type T with the form as its owner and gives it its component name. When a
// parent is given, the control is placed in that parent's window. With a null parent it stays
// outside any window until SetParent is called.
template <class T>
T* Make(TMainForm* form, TWinControl* parent, const char* name) {
  T* control = new T(form);
  control->Name = name;
  if (parent) control->SetParent(parent);
  return control;
}

// Appends a new item to the end of the parent's list, so the order of calls is the order the menu
// shows. InsertItem is used where an entry has to go before one that already exists.
TMenuItem* MenuItem(TMainForm* form, TMenuItem* parent, const char* name, const char* caption) {
  auto* item = new TMenuItem(form);
  item->Name = name;
  item->SetCaption(caption);
  parent->Add(item);
  return item;
}

// The order of the root items here is also the order of the ToolBar3 buttons, because
// BuildToolBars makes one button for each root item that exists when it runs.
void BuildMenus(TMainForm* f) {
  f->MainMenu1 = new TMainMenu(f);
  f->MainMenu1->Name = "MainMenu1";
  TMenuItem* root = f->MainMenu1->GetItems();
  f->NFile = MenuItem(f, root, "NFile", "文件(&F)");
  f->NOpen = MenuItem(f, f->NFile, "NOpen", "打开模板(&Open)");
  f->NOpen->ShortCut = ShortCut('O', ssCtrl);
  f->NSave = MenuItem(f, f->NFile, "NSave", "保存模板(&Save)");
  f->NSave->ShortCut = ShortCut('S', ssCtrl);
  f->NSave->SetVisible(false);
  f->NSaveAs = MenuItem(f, f->NFile, "NSaveAs", "模板另存为(Save&As)");
  f->NSaveAs->SetVisible(false);
  f->NPicEdit = MenuItem(f, f->NFile, "NPicEdit", "卡片批量生成(&PicEdit)");
  // This separator has to stay directly before NExit. BuildCommands finds it by that position and
  // inserts the page-setup and print entries above it.
  MenuItem(f, f->NFile, "NFileLine", cLineCaption);
  f->NExit = MenuItem(f, f->NFile, "NExit", "退出(&Close)");
  MenuItem(f, root, "NEditMenu", "编辑(&E)");
  TMenuItem* dataMenu = MenuItem(f, root, "NDataMenu", "数据库(&D)");
  f->NOpenDB = MenuItem(f, dataMenu, "NOpenDB", "选用数据库(Open&DB)...");
  MenuItem(f, root, "NLayoutMenu", "底图(&B)");
  f->NLibrary = MenuItem(f, root, "NLibrary", "模板库(&M)");
  f->MenuFunction = MenuItem(f, f->NLibrary, "MenuFunction", "自定义模板");
  f->Exitcmd = MenuItem(f, f->MenuFunction, "Exitcmd", "删除自定义模板");
  MenuItem(f, root, "NShowMenu", "显示(&S)");
  MenuItem(f, root, "NOptionMenu", "设置(&O)");
  TMenuItem* help = MenuItem(f, root, "NHelpMenu", "帮助(&H)");
  f->Nhelp1 = MenuItem(f, help, "Nhelp1", "帮助(&Help)");
  f->Nhelp1->ShortCut = ShortCut(VK_F1, 0);
}

// Must run after BuildMenus, because ToolBar3 reads the root items of MainMenu1. The three bars
// stack from the top: ControlBar1 at 0 (26 high), ToolBar1 at 26 (49 high), ToolBar2 at 75 (26
// high). Together they end at 101.
void BuildToolBars(TMainForm* f) {
  f->ControlBar1 = Make<TControlBar>(f, f, "ControlBar1");
  f->ControlBar1->SetBounds(0, 0, f->GetClientWidth(), 26);
  f->ControlBar1->SetAlign(alTop);
  f->ControlBar1->SetColor(kSkyBlue);

  // The menu bar: one flat button per top-level menu, dropping it down.
  f->ToolBar3 = Make<TToolBar>(f, f->ControlBar1, "ToolBar3");
  f->ToolBar3->Flat = true;
  f->ToolBar3->ShowCaptions = true;
  f->ToolBar3->ButtonWidth = 64;
  TMenuItem* root = f->MainMenu1->GetItems();
  // The width is one button width per root item. At this point the root holds eight items (NFile
  // through NHelpMenu), so the bar is 64 × 8 = 512 pixels wide.
  f->ToolBar3->SetBounds(0, 0, 64 * root->Count(), 22);
  for (int i = 0; i < root->Count(); ++i) {
    // The buttons need no lookup by name. A root item added after this loop gets no button on the
    // bar.
    auto* button = Make<TToolButton>(f, f->ToolBar3, "");
    button->SetMenuItem(root->Items(i));
  }
  f->ToolBar3->ArrangeButtons();
  f->ControlBar1->ArrangeBands();

  f->ToolBar1 = Make<TToolBar>(f, f, "ToolBar1");
  f->ToolBar1->SetBounds(0, 26, f->GetClientWidth(), 49);
  f->ToolBar1->SetAlign(alTop);
  f->ToolBar1->Flat = true;
  f->ToolBar1->ShowCaptions = true;

  f->ToolBar2 = Make<TToolBar>(f, f, "ToolBar2");
  f->ToolBar2->SetBounds(0, 75, f->GetClientWidth(), 26);
  f->ToolBar2->SetAlign(alTop);
  // ToolBar2 starts hidden. Its three controls are laid left to right with a 2-pixel gap: FontBox
  // at 0 (145 wide), FontSize at 0+145+2 = 147 (60 wide), TBEdit at 147+60+2 = 209.
  f->ToolBar2->SetVisible(false);
  f->FontBox = Make<TComboBox>(f, f->ToolBar2, "FontBox");
  f->FontBox->SetBounds(0, 0, 145, 22);
  f->FontSize = Make<TComboBox>(f, f->ToolBar2, "FontSize");
  f->FontSize->SetBounds(147, 0, 60, 22);
  f->TBEdit = Make<TToolButton>(f, f->ToolBar2, "TBEdit");
  f->TBEdit->SetBounds(209, 0, 23, 22);
}

void BuildPanels(TMainForm* f) {
  f->StatusBar1 = Make<TStatusBar>(f, f, "StatusBar1");
  f->StatusBar1->SetBounds(0, f->GetClientHeight() - 19, f->GetClientWidth(), 19);
  f->StatusBar1->SetAlign(alBottom);
  // Three status panels, 250, 150 and 372 pixels wide, 772 in all. Only the middle one, index 1,
  // is centred.
  const int widths[] = {250, 150, 372};
  for (int width : widths) f->StatusBar1->GetPanels()->Add()->SetWidth(width);
  f->StatusBar1->GetPanels()->Items(1)->Alignment = taCenter;

  // Its width of 157 is the left margin of 8, plus the 141-pixel edit boxes and check lists that
  // BuildDesignItems puts in it at x 8, plus 8 more on the right.
  f->Panel1 = Make<TPanel>(f, f, "Panel1");
  f->Panel1->SetBounds(0, 0, 157, 400);
  f->Panel1->SetAlign(alLeft);
  f->Panel1->SetColor(kSkyBlue);

  // The initial left of client width minus 108 only places the panel. Once alRight is set, the
  // panel keeps to the right edge as the window resizes.
  f->PanTools = Make<TPanel>(f, f, "PanTools");
  f->PanTools->SetBounds(f->GetClientWidth() - 108, 0, 108, 400);
  f->PanTools->SetAlign(alRight);
  f->DBGrid1 = Make<TDBGrid>(f, f->PanTools, "DBGrid1");
  f->DBGrid1->SetAlign(alClient);
  // Thirteen grid columns, bound by these field names of the card table. This is the same count as
  // the thirteen captions the two check lists get in BuildDesignItems.
  const char* fields[] = {"AAAA", "BBBB", "CCCC", "DDDD", "EEEE", "FFFF", "GGGG",
                          "HHHH", "IIII", "JJJJ", "KKKK", "LLLL", "MMMM"};
  for (const char* field : fields) f->DBGrid1->Columns()->Add()->SetFieldName(field);
}

// The rulers along the card panel: a printed millimetre a unit, a tick
// every unit, a label every ten.
TRulerBox* MakeCardRuler(TMainForm* f, const char* name, TRulerDir dir) {
  auto* ruler = Make<TRulerBox>(f, f->ScrollBox1, name);
  TFont* font = ruler->GetFont();
  font->Name = "MS Sans Serif";
  // A negative Height gives the character height in pixels without the internal leading, so the
  // labels stay 11 pixels tall whatever the font's leading.
  font->Height = -11;
  font->Color = clPurple;
  font->Pitch = fpFixed;
  ruler->SetRulerDir(dir);
  ruler->SetBackground(clInactiveCaptionText);
  ruler->SetRulerColor(clInactiveCaptionText);
  ruler->SetGripBaseDim(0);
  // The dots per unit come from the screen's pixels per millimetre. With frequency 1 and label
  // frequency 10, a pixel count of ten units carries one label.
  ruler->SetDPU(ScreenPixelsPerMm());
  ruler->SetFrequency(1);
  ruler->SetLabelFreq(10);
  return ruler;
}

void BuildSurface(TMainForm* f) {
  // The centre between the edge panels: it follows the window's size, so
  // it never covers the data panel or the status bar.
  f->ScrollBox1 = Make<TScrollBox>(f, f, "ScrollBox1");
  // The initial left and top are the left panel's width (157) and the three bars' 26 + 49 + 26 =
  // 101. They hold only until alClient takes over the placement.
  f->ScrollBox1->SetBounds(f->Panel1->GetWidth(), 101, 600, 400);
  f->ScrollBox1->SetAlign(alClient);
  f->ScrollBox1->SetColor(kMoneyGreen);

  f->Panel2 = Make<TPanel>(f, f->ScrollBox1, "Panel2");
  // The card panel sits at (24, 26), just past the two 25-pixel rulers. Its 337 × 223 size is also
  // the print size of QRDrawor and the height of DetailBand1.
  f->Panel2->SetBounds(24, 26, 337, 223);
  f->Panel2->SetColor(kMoneyGreen);
  f->Panel2->BevelOuter = bvNone;

  f->Drawor = Make<TImage>(f, f->Panel2, "Drawor");
  // Drawor is inset 5 pixels on each side of Panel2: 337 − 2 × 5 = 327 and 223 − 2 × 5 = 213.
  f->Drawor->SetBounds(5, 5, 327, 213);
  f->Drawor->SetCursor(crCross);
  // PicOne, PicTwo, SignPic, BarcodeSet and ImageZhang each start at the same bounds as their
  // print counterparts in BuildReport: QRDBPicOne, QRDBPicTwo, QRSignPic, QRDBBarCode and
  // QRImageZhang.
  f->PicOne = Make<TImage>(f, f->Panel2, "PicOne");
  f->PicOne->SetBounds(230, 40, 80, 100);
  f->PicTwo = Make<TImage>(f, f->Panel2, "PicTwo");
  f->PicTwo->SetBounds(230, 150, 80, 60);
  f->SignPic = Make<TImage>(f, f->Panel2, "SignPic");
  f->SignPic->SetBounds(10, 10, 40, 40);
  f->BarcodeSet = Make<TBarcodeImage>(f, f->Panel2, "BarcodeSet");
  f->BarcodeSet->SetBounds(10, 180, 120, 30);
  f->ImageZhang = Make<TImage>(f, f->Panel2, "ImageZhang");
  f->ImageZhang->SetBounds(150, 120, 70, 70);
  f->ImageZhang->SetVisible(false);
  f->Shape1 = Make<TShape>(f, f->Panel2, "Shape1");
  f->Shape1->SetVisible(false);
  f->Edit = Make<TRichEdit>(f, f->Panel2, "Edit");
  f->Edit->SetVisible(false);
  // Unlike the card items, ImageTemp lives in the scroll box, not in Panel2. With AutoSize it
  // takes the size of whatever picture it holds.
  f->ImageTemp = Make<TImage>(f, f->ScrollBox1, "ImageTemp");
  f->ImageTemp->SetAutoSize(true);
  f->ImageTemp->SetVisible(false);
  f->Pix1 = Make<TPix>(f, f->ScrollBox1, "Pix1");
  f->Pix1->SetVisible(false);
  f->RulerBox1 = MakeCardRuler(f, "RulerBox1", rdHorizontal);
  // The horizontal ruler starts at x 24, Panel2's left edge, so its zero mark lines up with the
  // card panel. The vertical ruler below starts at y 24, two pixels above the panel's top of 26.
  f->RulerBox1->SetBounds(24, 0, 20000, 25);
  f->RulerBox2 = MakeCardRuler(f, "RulerBox2", rdVertical);
  f->RulerBox2->SetBounds(0, 24, 25, 20000);
}

void BuildReport(TMainForm* f) {
  // 794 × 1123 pixels is A4 at 96 pixels per inch: 210 mm × 96 / 25.4 ≈ 794.
  f->QuickRep1 = Make<TQuickRep>(f, f, "QuickRep1");
  f->QuickRep1->SetBounds(0, 0, 794, 1123);
  // A sheet of cards is a page of its own: A4 across, as long as the
  // template's page length says (a template keeps it); the printer's
  // paper never changes it.
  f->DetailBand1 = Make<TQRBand>(f, f->QuickRep1, "DetailBand1");
  f->DetailBand1->BandType = rbDetail;
  // The detail band is as tall as the card panel, 223 pixels, and the page footer starts right
  // under it at 223.
  f->DetailBand1->SetBounds(0, 0, 794, 223);
  f->PageFooterBand1 = Make<TQRBand>(f, f->QuickRep1, "PageFooterBand1");
  f->PageFooterBand1->BandType = rbPageFooter;
  f->PageFooterBand1->SetBounds(0, 223, 794, 24);
  f->QRSysData1 = Make<TQRSysData>(f, f->PageFooterBand1, "QRSysData1");
  f->QRSysData1->SetBounds(360, 4, 80, 16);

  f->QRSignPic = Make<TQRPix>(f, f->DetailBand1, "QRSignPic");
  f->QRSignPic->SetBounds(10, 10, 40, 40);
  // The card prints the logo as the design surface shows it: no shadow and
  // no outline, only frame lines where the frame asks for them.
  f->QRSignPic->ShadowSize = 0;
  f->QRDBPicOne = Make<TQRDBPix>(f, f->DetailBand1, "QRDBPicOne");
  f->QRDBPicOne->SetBounds(230, 40, 80, 100);
  // Each data picture reads the named field of the current record of its table. PIC, BACKGROUND
  // and BARCODE feed picture one, picture two and the barcode.
  f->QRDBPicOne->SetDataField("PIC");
  f->QRDBPicTwo = Make<TQRDBPix>(f, f->DetailBand1, "QRDBPicTwo");
  f->QRDBPicTwo->SetBounds(230, 150, 80, 60);
  f->QRDBPicTwo->SetDataField("BACKGROUND");
  f->QRDBBarCode = Make<TQRDBPix>(f, f->DetailBand1, "QRDBBarCode");
  f->QRDBBarCode->SetBounds(10, 180, 120, 30);
  f->QRDBBarCode->SetDataField("BARCODE");
  f->QRDBBarCode->Barcodes = true;
  // With Stretch set, the printed seal fills its 70 × 70 box. The screen seal gets Stretch,
  // AutoSize and Center in BuildDesignItems.
  f->QRImageZhang = Make<TQRImage>(f, f->DetailBand1, "QRImageZhang");
  f->QRImageZhang->SetBounds(150, 120, 70, 70);
  f->QRImageZhang->Stretch = true;
  f->Label3 = Make<TQRLabel>(f, f->DetailBand1, "Label3");
  f->Label3->SetBounds(0, 0, 8, 13);
  f->Label3->Transparent = true;  // it only holds the band's bottom edge: nothing of it prints over the card

  f->OpenDialog1 = new TOpenDialog(f);
  f->OpenDialog1->Name = "OpenDialog1";
  f->OpenDialog1->Filter = "CardwrightFile(*.pmt)|*.pmt";
}


// The design surface's show commands, position boxes and the parts of its
// items the skeleton above leaves out.
void BuildDesignItems(TMainForm* f) {
  // ImageIns is the inserted picture. It is transparent so the layout picture shows through its
  // empty parts, and it stays hidden until a picture is inserted.
  f->ImageIns = Make<TImage>(f, f->Panel2, "ImageIns");
  f->ImageIns->SetTransparent(true);
  f->ImageIns->SetVisible(false);
  // Back to front: the layout picture, the inserted picture, the frame.
  f->Shape1->SendToBack();
  f->ImageIns->SendToBack();
  f->Drawor->SendToBack();
  // With a clear brush only the red dotted outline of the frame is drawn over the card. Disabled,
  // the frame takes no mouse input of its own.
  f->Shape1->GetBrush()->Style = bsClear;
  f->Shape1->GetPen()->Color = clRed;
  f->Shape1->GetPen()->Style = psDot;
  f->Shape1->SetEnabled(false);
  // BarcodeSet joins the list as a TImage, so it is stretched like the pictures.
  for (TImage* item : {f->PicOne, f->PicTwo, f->SignPic, f->BarcodeSet, f->ImageZhang}) item->SetStretch(true);
  // AutoSize, set after Stretch, sizes the seal control to its picture. The 70 × 70 bounds above
  // therefore hold only until a picture is loaded, and Center places the picture within them
  // before that.
  f->ImageZhang->SetAutoSize(true);
  f->ImageZhang->SetCenter(true);

  f->QRDrawor = Make<TQRPix>(f, f->DetailBand1, "QRDrawor");
  // It fills the whole band area of the card, 337 × 223, the same size as Panel2.
  f->QRDrawor->SetBounds(0, 0, 337, 223);
  f->QRDrawor->ShadowSize = 0;  // the layout picture prints bare, as shown
  f->QRDrawor->SendToBack();
  f->DetailBand1->Card = f->QRDrawor;  // a card on paper is the layout picture
  f->DetailBand1->FrameAround = f->QRDrawor;  // and is cut along its edges

  // The two text lists above the position boxes, each under its edit box.
  f->Edit2 = Make<TEdit>(f, f->Panel1, "Edit2");
  // The panel's controls stack with 2–5 pixel gaps. Edit2 is at 8 (21 high), its list at 8+21+2 =
  // 31 ending at 167, Edit1 at 172, its list at 195 ending at 331. The label row is at 344 and the
  // boxes at 360.
  f->Edit2->SetBounds(8, 8, 141, 21);
  f->CheckListBox1 = Make<TCheckListBox>(f, f->Panel1, "CheckListBox1");
  f->CheckListBox1->SetBounds(8, 31, 141, 136);
  f->Edit1 = Make<TEdit>(f, f->Panel1, "Edit1");
  f->Edit1->SetBounds(8, 172, 141, 21);
  f->CheckListBox2 = Make<TCheckListBox>(f, f->Panel1, "CheckListBox2");
  f->CheckListBox2->SetBounds(8, 195, 141, 136);
  // Both check lists get the same thirteen captions in the same order, one Add to each per pass.
  const char* captions13[] = {"姓名", "单位", "地址", "电话", "职务", "办公室", "编号",
                              "部门", "Oicq", "Icq", "手机", "Email", "备注"};
  for (const char* caption : captions13) {
    f->CheckListBox1->GetItems()->Add(caption);
    f->CheckListBox2->GetItems()->Add(caption);
  }
  f->FontDialog1 = new TFontDialog(f);
  f->FontDialog1->Name = "FontDialog1";

  // Three parallel arrays indexed together for the four boxes. Box i sits at x = 8 + 36i, which
  // gives 8, 44, 80 and 116; each is 34 wide with a 2-pixel gap, ending at 150 inside the
  // 157-pixel panel.
  TEdit** boxes[] = {&f->EditLeft, &f->EditTop, &f->EditW, &f->EditH};
  const char* boxNames[] = {"EditLeft", "EditTop", "EditW", "EditH"};
  const char* boxLabels[] = {"X", "Y", "W", "H"};
  for (int i = 0; i < 4; ++i) {
    auto* label = Make<TLabel>(f, f->Panel1, "");
    label->SetCaption(boxLabels[i]);
    label->SetTransparent(true);
    label->SetBounds(8 + 36 * i, 344, 34, 14);
    *boxes[i] = Make<TEdit>(f, f->Panel1, boxNames[i]);
    (*boxes[i])->SetBounds(8 + 36 * i, 360, 34, 21);
  }

  // Found by the name BuildMenus gave it. That name and this lookup have to stay the same, because
  // the result is cast and used without a check.
  auto* showMenu = static_cast<TMenuItem*>(f->FindComponent("NShowMenu"));
  f->NShowText = MenuItem(f, showMenu, "NShowText", "显示文字(&Text)");
  f->NFont1 = MenuItem(f, showMenu, "NFont1", "字体(&Font)...");
  f->NShowPhoto = MenuItem(f, showMenu, "NShowPhoto", "显示图一(&ShowPhoto)");
  f->NShowBG = MenuItem(f, showMenu, "NShowBG", "显示图二(&EachBG)");
  f->NShowPanelPic = MenuItem(f, showMenu, "NShowPanelPic", "不显示底图(&BG)");
  f->NShowSignPic = MenuItem(f, showMenu, "NShowSignPic", "显示标志图(Sig&n)");
  f->NBarcodeS = MenuItem(f, showMenu, "NBarcodeS", "显示条码(Ba&rcodeS)");
  f->NZhang = MenuItem(f, showMenu, "NZhang", "显示印章(&Zhang)");

  // The buttons, names, captions and hints arrays are read in step by the loop up to 7, so each
  // has to keep seven entries in the same order. tbsCheck makes each button stay down while its
  // item is shown.
  TToolButton** buttons[] = {&f->BText, &f->BPhoto, &f->BBackPic, &f->BWorkShopPic,
                             &f->TBSignPic, &f->TBBarcode, &f->TBZhang};
  const char* buttonNames[] = {"BText", "BPhoto", "BBackPic", "BWorkShopPic", "TBSignPic", "TBBarcode", "TBZhang"};
  const char* captions[] = {"文字", "图一", "图二", "版图", "标志", "条码", "印章"};
  // The start's hints; the show toggles write their own as they switch.
  const char* hints[] = {"显示标题", "显示相片", "显示各张背景", "显示版图", "", "", ""};
  for (int i = 0; i < 7; ++i) {
    *buttons[i] = Make<TToolButton>(f, f->ToolBar1, buttonNames[i]);
    (*buttons[i])->SetCaption(captions[i]);
    (*buttons[i])->Hint = hints[i];
    (*buttons[i])->Style = tbsCheck;
  }
  // BFont and BHelp are plain buttons, not toggles. Their place on the bar is set by the reorder
  // in BuildCommands.
  f->BFont = Make<TToolButton>(f, f->ToolBar1, "BFont");
  f->BFont->SetCaption("字体");
  f->BFont->Hint = "字体";
  f->BHelp = Make<TToolButton>(f, f->ToolBar1, "BHelp");
  f->BHelp->SetCaption("帮助");
  f->BHelp->Hint = "帮助";
  f->ToolBar1->ArrangeButtons();
}

// The new item takes the index of `before`, which pushes `before` down one. Two inserts before the
// same item therefore keep their call order: ExportPic and then SavePagePic before NPicEdit give
// ExportPic, SavePagePic, NPicEdit.
TMenuItem* InsertItem(TMainForm* form, TMenuItem* parent, TMenuItem* before, const char* name, const char* caption) {
  auto* item = new TMenuItem(form);
  item->Name = name;
  item->SetCaption(caption);
  parent->Insert(parent->IndexOf(before), item);
  return item;
}

// A plain tool button on ToolBar1 with its caption and hint. Where it ends up on the bar is
// decided by the reorder in BuildCommands.
TToolButton* Button(TMainForm* f, const char* name, const char* caption, const char* hint) {
  auto* button = Make<TToolButton>(f, f->ToolBar1, name);
  button->SetCaption(caption);
  button->Hint = hint;
  return button;
}

// An edge panel: a narrow strip whose arrow shows or hides its neighbour.
TPanel* EdgePanel(TMainForm* f, TWinControl* parent, const char* name, TAlign align, int size, const char* caption,
                  const char* hint) {
  auto* panel = Make<TPanel>(f, parent, name);
  // The size is given as both width and height. The alignment then stretches the other side, so
  // `size` ends up as the strip's thickness: 12 for the side panels and 15 for the bottom one.
  panel->SetBounds(0, 0, size, size);
  panel->SetAlign(align);
  panel->SetCaption(caption);
  panel->Hint = hint;
  panel->ShowHint = true;
  panel->SetColor(kSkyBlue);
  return panel;
}

// The command layer's menu entries, tool buttons, pop-up menu and edge
// panels. Entries whose work other parts of the window do are made here
// disabled until those parts hook them.
void BuildCommands(TMainForm* f) {
  // Must run after the builders above. It reads NFile, NSave, NPicEdit, NExit, NFont1, NOpenDB,
  // ScrollBox1 and every ToolBar1 button made so far.
  TMenuItem* file = f->NFile;
  // After the inserts below, the file menu reads NOpen, NMoveDB, NSave, NSaveAs, ExportPic,
  // SavePagePic, NPicEdit, NSetPaper, NPrint, FilePrintSetup, the separator, NExit.
  f->NMoveDB = InsertItem(f, file, f->NSave, "NMoveDB", "集中保存(Al&lSave)");
  f->ExportPic = InsertItem(f, file, f->NPicEdit, "ExportPic", "逐张生成卡图(E&xportPic)");
  f->SavePagePic = InsertItem(f, file, f->NPicEdit, "SavePagePic", "按页保存为图(Page&ToPic)");
  // The separator is found by position, not by name, as the item just before NExit. The inserts
  // before NPicEdit above do not change that position.
  TMenuItem* fileLine = file->Items(file->IndexOf(f->NExit) - 1);
  f->NSetPaper = InsertItem(f, file, fileLine, "NSetPaper", "页面设置(S&etPaper)");
  f->NPrint = InsertItem(f, file, fileLine, "NPrint", "打印(&Print)");
  f->FilePrintSetup = InsertItem(f, file, fileLine, "FilePrintSetup", "打印机设置");

  auto* edit = static_cast<TMenuItem*>(f->FindComponent("NEditMenu"));
  f->NCancel = MenuItem(f, edit, "NCancel", "撤消");
  f->NCancel->ShortCut = ShortCut('Z', ssCtrl);
  f->NRedo = MenuItem(f, edit, "NRedo", "重写");
  MenuItem(f, edit, "NEditLine1", cLineCaption);
  f->NCopy1 = MenuItem(f, edit, "NCopy1", "复制(&Copy)");
  f->NCut1 = MenuItem(f, edit, "NCut1", "剪切(&Cut)");
  f->NPaste1 = MenuItem(f, edit, "NPaste1", "粘贴(&Paste)");
  f->NDelete1 = MenuItem(f, edit, "NDelete1", "删除(&Del)");
  f->NSelectAll1 = MenuItem(f, edit, "NSelectAll1", "全选(&SelectAll)");
  MenuItem(f, edit, "NEditLine2", cLineCaption);
  // The font command belongs to the edit menu.
  f->NFont1->GetParent()->Remove(f->NFont1);
  edit->Add(f->NFont1);
  f->NFont1->SetCaption("字体(&Font)");
  f->NWordWrap = MenuItem(f, edit, "NWordWrap", "自动换行(&WordWrap)");
  f->NWordWrap->SetVisible(false);
  f->NWordWrap->SetEnabled(false);

  TMenuItem* data = f->NOpenDB->GetParent();
  // Both go before NOpenDB in call order, so the data menu reads NCreateDB, NModifyDB, NOpenDB,
  // NCBarCode.
  f->NCreateDB = InsertItem(f, data, f->NOpenDB, "NCreateDB", "批量建立数据库(&CreatDB)");
  f->NModifyDB = InsertItem(f, data, f->NOpenDB, "NModifyDB", "整理数据库(&ModifyDB)");
  f->NCBarCode = MenuItem(f, data, "NCBarCode", "生成条形码");

  auto* layout = static_cast<TMenuItem*>(f->FindComponent("NLayoutMenu"));
  // Three parallel arrays of eleven entries read in step. All the layout entries start disabled;
  // BuildSealAndInsert enables NInsertPic and NInPrint again.
  TMenuItem** layoutItems[] = {&f->FileNew,   &f->FileOpen,  &f->FileSave,   &f->FileSaveAs, &f->EditCut,
                               &f->EditCopy,  &f->EditPaste, &f->EditClear,  &f->FilePrint,  &f->NInsertPic,
                               &f->NInPrint};
  const char* layoutNames[] = {"FileNew",  "FileOpen",  "FileSave",  "FileSaveAs", "EditCut",   "EditCopy",
                               "EditPaste", "EditClear", "FilePrint", "NInsertPic", "NInPrint"};
  const char* layoutCaptions[] = {"新建", "打开", "保存", "另存为", "剪切", "复制",
                                  "粘贴", "清空", "打印", "插入图像", "插入公章"};
  for (size_t i = 0; i < std::size(layoutNames); ++i) {
    // A separator goes in before the item at index 4 (EditCut) and before the one at index 8
    // (FilePrint). This splits the menu into the file, edit and print-or-insert groups.
    if (i == 4 || i == 8) MenuItem(f, layout, i == 4 ? "NLayoutLine1" : "NLayoutLine2", cLineCaption);
    *layoutItems[i] = MenuItem(f, layout, layoutNames[i], layoutCaptions[i]);
    (*layoutItems[i])->SetEnabled(false);
  }

  auto* show = static_cast<TMenuItem*>(f->FindComponent("NShowMenu"));
  MenuItem(f, show, "NShowLine", cLineCaption);
  f->NPreview = MenuItem(f, show, "NPreview", "打印预览(&PrintPreview)");

  auto* options = static_cast<TMenuItem*>(f->FindComponent("NOptionMenu"));
  f->NSetWH = MenuItem(f, options, "NSetWH", "版面设置(&SetWorks)");
  f->NChangeAB = MenuItem(f, options, "NChangeAB", "更换标志图(&ABG)");
  // NChangeZhang is enabled again by BuildSealAndInsert. NChangeAB stays disabled here.
  f->NChangeAB->SetEnabled(false);
  f->NChangeZhang = MenuItem(f, options, "NChangeZhang", "更换印章(&CZhang)");
  f->NChangeZhang->SetEnabled(false);
  MenuItem(f, options, "NOptionLine", cLineCaption);
  f->NShowBar1 = MenuItem(f, options, "NShowBar1", "隐藏常用工具栏");
  f->NShowTools = MenuItem(f, options, "NShowTools", "隐藏数据格");
  f->NShowSelectT = MenuItem(f, options, "NShowSelectT", "收起选择框");
  // Its caption names what it does; the tick of the panel is 画板's.
  f->NShowData = MenuItem(f, options, "NShowData", "隐藏画板");

  // One pop-up serves both ToolBar1 and ToolBar3. Its four items start checked, matching the parts
  // that are shown at start.
  f->PopupMenuTS = new TPopupMenu(f);
  f->PopupMenuTS->Name = "PopupMenuTS";
  TMenuItem* popup = f->PopupMenuTS->GetItems();
  f->NTool = MenuItem(f, popup, "NTool", "常用工具栏");
  f->NDataP = MenuItem(f, popup, "NDataP", "数据面板");
  f->NSelectP = MenuItem(f, popup, "NSelectP", "选择框");
  f->NDrawP = MenuItem(f, popup, "NDrawP", "画板");
  for (TMenuItem* item : {f->NTool, f->NDataP, f->NSelectP, f->NDrawP}) item->SetChecked(true);
  f->ToolBar1->SetPopupMenu(f->PopupMenuTS);
  f->ToolBar3->SetPopupMenu(f->PopupMenuTS);

  auto* bOpen = Button(f, "BOpen", "打开", "打开");
  auto* bSave = Button(f, "BSave", "保存", "保存");
  // The buttons run the menu entries' Click, so opening and saving from the bar take the same path
  // as from the menu.
  bOpen->OnClick = [f](TObject*) { f->NOpen->Click(); };
  bSave->OnClick = [f](TObject*) { f->NSave->Click(); };
  f->BPrev = Button(f, "BPrev", "预览", "打印预览");
  f->BDataCreat = Button(f, "BDataCreat", "批量", "批量读入数据");
  f->BDataEdit = Button(f, "BDataEdit", "数据", "修改数据库");
  f->TBCatchPic = Button(f, "TBCatchPic", "摄像", "");
  f->TBScan = Button(f, "TBScan", "扫描", "");
  f->BPicOut = Button(f, "BPicOut", "出卡", "批量生成效果图");
  f->BSet = Button(f, "BSet", "设置", "设置");
  auto* line = Make<TToolButton>(f, f->ToolBar1, "ToolButtonLine");
  line->Style = tbsSeparator;
  // Left to right as the tool bar shows them: re-parenting puts each last.
  TToolButton* order[] = {bOpen,      bSave,     f->BPrev,  f->BDataCreat, f->BDataEdit,     f->TBCatchPic,
                          f->TBScan,  f->BPicOut, f->BSet,  f->BFont,      line,             f->BText,
                          f->BPhoto,  f->BBackPic, f->TBSignPic, f->TBBarcode, f->TBZhang, f->BWorkShopPic,
                          f->BHelp};
  // The list holds all nineteen buttons made on ToolBar1 so far. A button added to the bar but
  // left out of the list would end up before all of them.
  for (TToolButton* button : order) {
    button->SetParent(nullptr);
    button->SetParent(f->ToolBar1);
  }
  f->ToolBar1->ShowHint = true;
  f->ToolBar1->ArrangeButtons();
  // TBShow lands after TBEdit on ToolBar2 and carries the same hint text as the NShowBar1 entry.
  f->TBShow = Make<TToolButton>(f, f->ToolBar2, "TBShow");
  f->TBShow->SetCaption("工具栏");
  f->TBShow->Hint = "隐藏常用工具栏";
  f->ToolBar2->ArrangeButtons();

  f->Panel7 = EdgePanel(f, f, "Panel7", alLeft, 12, "≮", "");
  f->Panel6 = EdgePanel(f, f, "Panel6", alRight, 12, "≯", "隐藏数据格");
  // The centre between the edge panels: the surface above the drawing
  // panel (the drawing tools' place) and its edge panel.
  auto* centre = Make<TPanel>(f, f, "PanCentre");
  centre->BevelOuter = bvNone;
  centre->SetAlign(alClient);
  // Moving the scroll box into the centre panel puts the drawing panel below it inside the same
  // alClient area, so the side panels and status bar keep their places.
  f->ScrollBox1->SetParent(centre);
  f->Panel9 = Make<TPanel>(f, centre, "Panel9");
  f->Panel9->SetBounds(0, 0, centre->GetClientWidth(), 106);
  f->Panel9->SetAlign(alBottom);
  f->Panel9->SetColor(kSkyBlue);
  f->Panel10 = EdgePanel(f, centre, "Panel10", alBottom, 15, "∨", "隐藏画板");
  f->PrinterSetupDialog1 = new TPrinterSetupDialog(f);
  f->PrinterSetupDialog1->Name = "PrinterSetupDialog1";
}

// The seal and inserted-picture commands: their menu entries, the picture
// open dialog and the drawing panel's buttons that run them.
void BuildSealAndInsert(TMainForm* f) {
  // The first filter entry lists every kind at once. The ones after it each offer a single kind.
  f->OpenPictureDialog1 = new TOpenDialog(f);
  f->OpenPictureDialog1->Name = "OpenPictureDialog1";
  f->OpenPictureDialog1->Filter =
      "All (*.jpg;*.jpeg;*.png;*.bmp;*.ico;*.wmf;*.emf)|*.jpg;*.jpeg;*.png;*.bmp;*.ico;*.wmf;*.emf|JPEG Image File "
      "(*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|PNG Image File (*.png)|*.png|Bitmaps (*.bmp)|*.bmp|ICO  Image "
      "File (*.ico)|*.ico|WMF Image File (*.wmf)|*.wmf|EMF Image File (*.emf)|*.emf";
  // The command layer made the entries and the drawing panel; these
  // commands are built, so their entries work.
  for (TMenuItem* item : {f->NInsertPic, f->NInPrint, f->NChangeZhang}) item->SetEnabled(true);
  // Each entry gives the button's field, name, caption, hint and width, and whether it joins group
  // 1.
  struct Button {
    TSpeedButton** button;
    const char *name, *caption, *hint;
    int width;
    bool grouped;  // with the drawing tools, staying down
  } buttons[] = {{&f->SBInsPic, "SBInsPic", "插入图像", "插入图像", 64, true},
                 {&f->SBPrintP, "SBPrintP", "插入公章", "插入公章", 64, true},
                 {&f->SpeedButton2, "SpeedButton2", "更换章图...", "", 80, false}};
  int left = 4;
  for (const Button& b : buttons) {
    *b.button = Make<TSpeedButton>(f, f->Panel9, b.name);
    (*b.button)->SetCaption(b.caption);
    (*b.button)->Hint = b.hint;
    (*b.button)->GroupIndex = b.grouped ? 1 : 0;
    (*b.button)->SetBounds(left, 3, b.width, 24);
    // The buttons sit 4 pixels apart from x 4: the first at 4, the second at 4+64+4 = 72, the
    // third at 72+64+4 = 140, which ends at 220.
    left += b.width + 4;
  }
}
}  // namespace

// The order of the builders is required. The tool bars read the menus, the surface reads Panel1's
// width, and the design items need the surface, the report band and NShowMenu. The command layer
// needs NFont1 and the bar buttons, and the seal commands need Panel9 and the layout entries.
void BuildMainWindowResource(TMainForm* f) {
  f->Name = "MainForm";
  f->SetBounds(0, 0, 1024, 720);
  f->Position = poScreenCenter;
  f->SetColor(kSkyBlue);
  // The form's font name and GB2312 charset are set before any child control is made.
  f->GetFont()->Name = "宋体";
  f->GetFont()->Charset = GB2312_CHARSET;
  BuildMenus(f);
  BuildToolBars(f);
  BuildPanels(f);
  BuildSurface(f);
  BuildReport(f);
  BuildDesignItems(f);
  BuildCommands(f);
  BuildSealAndInsert(f);
  BuildLayoutTools(f);
  BuildTemplateLibrary(f);
}
