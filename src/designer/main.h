// The main window: the card designer. This unit holds the window's
// components, its start (FormCreate, FormShow, FormActivate), its close
// sequence and its members; the template file, the design surface, the
// texts, the drawing tools and the commands fill in the handlers declared
// here. What the other forms may use of it is the shared part it derives
// from (designer/mainshared.h).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "designer/designundo.h"
#include "designer/mainshared.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checklst.h"
#include "platform/controls/comctrls.h"
#include "platform/dialogs/commdlg.h"
#include "platform/db/dbctrls.h"
#include "platform/db/dbgrids.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/graphics/picture.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportctrls.h"
#include "platform/controls/richedit.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/toolbars.h"

struct TemplatePictures;

class TRulerBox;
struct CardTemplate;

// The character set of an installed font, the object of each entry of the
// font box.
class TCharsetObject : public TObject {
 public:
  explicit TCharsetObject(uint8_t charset) : Charset(charset) {}
  uint8_t Charset;
};

// The size in points of entry `index` of the font size list whose box shows
// `text`: the Chinese size names by table, any other entry by its number.
// False when the text is no size a font can take (nothing to apply).
bool FontSizeOfEntry(int index, const std::string& text, int& points);
// Where a new seal of the bounds `seal` goes on the card `card`: no larger
// than half the card's shorter side (its proportions kept), and wholly on
// the card.
TRect SealPlaceOnCard(const TRect& seal, const TRect& card);

// Most custom templates the template library keeps.
constexpr int kMaxCustomTemplates = 22;
// The help pages in the working folder, opened in the desktop's browser.
constexpr const char* kHelpFile = "Cardwright.html";

class TMainForm : public TMainFormShared {
 public:
  explicit TMainForm(TComponent* owner);
  ~TMainForm() override;

  // Components of the form resource ------------------------------------------
  TMainMenu* MainMenu1;
  TMenuItem* NFile;      // "文件(&F)"
  TMenuItem* NOpen;      // template open
  TMenuItem* NSave;      // template save (not shown in the menu)
  TMenuItem* NSaveAs;    // template save as (not shown in the menu)
  TMenuItem* NPicEdit;   // "卡片批量生成(&PicEdit)"
  TMenuItem* NExit;      // "退出(&Close)"
  TMenuItem* NLibrary;   // "模板库(&M)"
  TMenuItem* MenuFunction;  // "自定义模板"
  TMenuItem* Exitcmd;       // "删除自定义模板"
  TControlBar* ControlBar1;
  TToolBar* ToolBar3;  // the menu bar's buttons
  TToolBar* ToolBar1;  // main tool bar
  TToolBar* ToolBar2;  // text tool bar, hidden until the text tool is chosen
  TToolButton* TBEdit;
  TComboBox* FontBox;
  TComboBox* FontSize;
  TFontDialog* FontDialog1 = nullptr;
  TMenuItem* NFont1 = nullptr;    // the font command
  TToolButton* BFont = nullptr;   // clicks NFont1
  // The title texts (CheckListBox2, edited in Edit1) beside the field
  // captions (CheckListBox1, edited in Edit2); a check mark shows the text.
  TCheckListBox* CheckListBox2 = nullptr;
  TEdit *Edit1 = nullptr, *Edit2 = nullptr;
  TPanel* Panel1;    // selection panel (left)
  TPanel* PanTools;  // data panel (right)
  TScrollBox* ScrollBox1;
  TShape* Shape1;  // selection frame
  TRichEdit* Edit;  // the text box of the layout picture
  TStatusBar* StatusBar1;
  TOpenDialog* OpenDialog1;
  TQRBand* PageFooterBand1;
  TQRLabel* Label3;  // blank label that keeps the band's bottom edge
  TQRSysData* QRSysData1;

  // The window's state; the designer's own forms read and write some of it --------
  // The folder the program was started from (before it entered its data
  // folder): a template named relatively on the command line lies there.
  std::string LaunchFolder;
  std::string TemplatePath;
  // The library or custom template an untitled card was opened from, as
  // the user chose it ("工作证（竖）"); empty for every other card.
  std::string LibraryName;
  // What the card's prints are named after: its template's file name, or
  // the library template it came from.
  std::string TemplateName() const;
  bool OpenNoDialog = false;
  // The next open paints the layout picture white once the template was
  // read and checked (a library template is drawn on a white card).
  bool OpenPaintsLayoutWhite = false;
  bool OpenCancelled = false;
  std::string TemplateBGPath;
  std::string LogoPath;
  std::string SealPath;
  std::string TableFolder, TableFile;
  // The templates saved last, the newest first, each file once.
  std::array<std::string, 5> RecentFiles;
  int CustomTemplateCount = 0;
  std::array<int, 2> PMstartValues{};
  std::array<int, 80> PageData{};
  // Staging tables between the template file and the text controls.
  std::vector<int> TextSizes, TextPositions, DataFontValues, TitleFontValues;
  std::vector<std::string> TitleTexts, FieldCaptions;

  std::array<bool, kTextSlots> DataShown{}, TitleShown{};

  // Selection and drag state of the design surface.
  int SelectedItem = 0;
  bool SelectedIsTitle = false;
  int LastTextTag = 0;
  int PicItem = 0;
  int MoveMode = 0;
  // The control a press started to drag (an item or the frame): Escape
  // puts it back where the press found it.
  TControl* DraggedControl = nullptr;
  int DragStartX = 0, DragStartY = 0;
  int DragStartLeft = 0, DragStartTop = 0, DragStartWidth = 0, DragStartHeight = 0;

  // Drawing state of the layout picture's tools.
  TBitmap* RangeBitmap = nullptr;
  bool RangeShown = false;
  TRect RangeRect;
  bool TextPending = false;

  // The layout picture's drawing tools, files, clipboard and text box
  // (layouttools*.cpp, layoutfiles.cpp, layouttext.cpp) ----------------------------------
  TSpeedButton *LineButton = nullptr, *PlineButton = nullptr, *EllipseButton = nullptr;
  TSpeedButton *RectangleButton = nullptr, *RoundRctButton = nullptr, *TextButton = nullptr;
  TSpeedButton *PenButton = nullptr, *PicRangButton = nullptr, *BezierButton = nullptr;
  TSpeedButton *RubberButton = nullptr, *SelectButton = nullptr;
  TSpeedButton *SolidPen = nullptr, *DashPen = nullptr, *DotPen = nullptr, *DashDotPen = nullptr;
  TSpeedButton *DashDotDotPen = nullptr, *ClearPen = nullptr;
  TSpeedButton *SolidBrush = nullptr, *ClearBrush = nullptr, *HorizontalBrush = nullptr, *VerticalBrush = nullptr;
  TSpeedButton *FDiagonalBrush = nullptr, *BDiagonalBrush = nullptr, *CrossBrush = nullptr;
  TSpeedButton* DiagCrossBrush = nullptr;
  TPanel *PenColor = nullptr, *BrushColor = nullptr;
  TSpeedButton *BChangeBG = nullptr, *BChangeAB = nullptr;  // "换底图...", "换标志图..."
  TSpeedButton* SpeedButton1 = nullptr;                      // the barcode glyph: "生成条形码"
  TEdit *PenWidth = nullptr, *FontRotate = nullptr;
  TUpDown *UpDown1 = nullptr, *UpDown2 = nullptr;
  TColorDialog *ColorDialog = nullptr, *ColorDialog1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;  // the text box's pop-up
  TMenuItem *NCopy = nullptr, *NCut = nullptr, *NPaste = nullptr, *NDelete = nullptr, *NSelectAll = nullptr;
  TMenuItem* NSetTemp = nullptr;  // "保存版图"
  TToolButton *TBUndo = nullptr, *TBClearUndo = nullptr, *TBCut = nullptr, *TBCopy = nullptr, *TBPaste = nullptr;
  TToolButton *SBBold = nullptr, *SBItalic = nullptr, *SBUnderline = nullptr, *SBStrikeOut = nullptr;
  TToolButton *SBTColor = nullptr, *SBAlignL = nullptr, *SBAlignM = nullptr, *SBAlignR = nullptr;
  int Tool = 0;                 // the chosen tool, the Tag of its button
  bool Drawing = false;         // a press on the layout picture is in progress
  TPoint Origin, MovePt;        // the press point and the last point seen
  std::array<TPoint, 100> PolyPoints{};
  int PolyCount = 0;
  std::array<TPoint, 4> BezierPoints{};  // start, control 1, control 2, end
  int BezierCount = 0;
  int SavedBrushStyle = 0;  // the fill style the eraser gives back
  void ButtonClick(TObject* Sender);
  void SelectButtonClick(TObject* Sender);
  void DraworMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void DraworMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void DraworClick(TObject* Sender);
  void PenColorClick(TObject* Sender);
  void BrushColorClick(TObject* Sender);
  void PenWidthChange(TObject* Sender);
  // Pen width 1, pen black, fill white, the default face: how drawing on a
  // rebuilt layout picture starts.
  void ResetDrawingSettings();
  void UpDown1Click(TObject* Sender, TUDBtnType Button);
  void SetPenStyle(TObject* Sender);
  void SetBrushStyle(TObject* Sender);
  TRect NormRect(TPoint a, TPoint b);
  void CopyRangeToBitmap(const TRect& r);
  void EraseAt(int x, int y);
  // The layout picture's canvas with the drawing panel's pen, fill and font.
  TCanvas* LayoutCanvas();
  // The drawing half of the release: the tool finishes its shape.
  void FinishDrawing(TMouseButton Button, int X, int Y);
  void EraseRangeMark();
  void FileNewClick(TObject* Sender);
  bool NewLayoutPicture();
  // A new picture makes a new card: the report's band takes its height
  // (with the spacing below it kept) and the cut frame its edges.
  void CardBandFollowsPicture(int spacing);
  void SetCardBandHeight(int height) override;
  void FileOpenClick(TObject* Sender);
  void FileSaveClick(TObject* Sender);
  // Writes the layout picture to BGFileName, as 保存 does once the name
  // is settled; LayoutSaved tells whether it was written.
  void SaveLayoutUnderItsName();
  void FileSaveAsClick(TObject* Sender);
  // 底图 保存 as the menu runs it (a picture without a name of its own goes
  // through the save dialog); true only when the picture was written.
  bool SaveLayoutPictureCommand() override;
  bool SaveLayoutPicture(const std::string& path);
  bool SaveLogoPicture(const std::string& path);
  bool SaveSealPicture(const std::string& path);
  void FilePrintClick(TObject* Sender);
  void EditCopyClick(TObject* Sender);
  void EditCutClick(TObject* Sender);
  void EditPasteClick(TObject* Sender);
  void EditClearClick(TObject* Sender);
  void NChangeABClick(TObject* Sender);
  void EditMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void EditChange(TObject* Sender);
  // Renders the text box's text into the layout picture.
  void StampTextBox();
  void WireLayoutTools();
  void WireLayoutFiles();
  void WireTextBox();

  // Window events -------------------------------------------------------------------
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  void NExitClick(TObject* Sender);
  void NPicEditClick(TObject* Sender);
  void NOpenDBClick(TObject* Sender);
  // The template commands: open, save, save as.
  void NOpenClick(TObject* Sender);
  void NSaveClick(TObject* Sender);
  void NSaveAsClick(TObject* Sender);
  // The design as a template record (with what the last template read
  // holds beyond what the card shows, as read), and a checked record
  // applied to the controls; the table binding and the pictures of an
  // opened template.
  CardTemplate GatherTemplate();
  // The design changed since it was opened or saved (designchanges.cpp).
  bool DesignModified();
  // The design as it stands is the one on the disk; the layout picture too
  // only when `layoutRecorded` (its save may have been cancelled).
  void MarkDesignSaved(bool layoutRecorded = true);
  // True when the template names the file that holds the layout picture as
  // the card shows it: a save has no picture to write.
  bool LayoutRecorded();
  // The card shows a stand-in, undrawn, for the layout picture its
  // template names and could not read: a save writes no picture and the
  // template goes on naming its own.
  bool LayoutStandsIn();
  // The generation of that stand-in (-1: the card shows no stand-in) and
  // the file the template names for it.
  int LayoutStandInGeneration = -1;
  std::string LayoutStandInFor;
  // The card shows that stand-in, drawn on or not: the file it stands in
  // for is never written with it unasked.
  bool LayoutShowsStandIn() const;
  // The collect-save's question whether the stand-in becomes the folder's
  // layout picture.
  bool CollectStandInAsked();
  // Before work that replaces the design: a changed design asks "要保存修改
  // 结果吗？" (Yes saves, No goes on, Cancel stops); false when the work
  // must not go on.
  bool SettleDesignChanges();
  std::shared_ptr<const CardTemplate> SavedDesign;
  // The template last read, as read: what it holds that the card does not
  // show is saved back unchanged.
  std::shared_ptr<const CardTemplate> ReadDesign;
  // Counts the replacements of the unscaled layout picture.
  int LayoutGeneration = 0, SavedLayoutGeneration = -1;
  // The last generation given; one taken back is never given again.
  int LayoutGenerationsMade = 0;
  // The file the unscaled layout picture holds unchanged, or empty.
  std::string LayoutSourceFile;
  // The unscaled layout picture was replaced by one of no file (a new
  // blank, a drawing kept): no file holds it and no text box stays over it.
  void LayoutPictureReplaced() override;
  // Hides the text tool's box, its text dropped, so none floats over a new
  // card or picture; the next click of the text tool opens it again.
  void DropTextBox();
  void ApplyTemplate(const CardTemplate& design);
  void BindTemplateTable(const std::string& templatePath);
  void LoadTemplatePictures(const TemplatePictures& pictures);
  void BHelpClick(TObject* Sender);
  void Nhelp1Click(TObject* Sender);

  // Handlers of the text items, the custom templates and the hint line; the
  // window wires them, their behaviour belongs to the design surface, the
  // template library and the command layer.
  void TextItemClick(TObject* Sender);
  void DataTextDblClick(TObject* Sender);
  void DataTextMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void DataTextMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void DataTextMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void TitleTextDblClick(TObject* Sender);
  void TitleTextMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void TitleTextMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void TitleTextMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void CustomTemplateClick(TObject* Sender);
  void ApplicationHint(TObject* Sender);
  void FillFontBox();

  // The text lists, the show toggle and the fonts.
  void CheckListBox1Click(TObject* Sender);
  void CheckListBox2Click(TObject* Sender);
  // A press on an entry's mark or Space in the list: the tick or untick.
  void CheckListBox1ClickCheck(TObject* Sender);
  void CheckListBox2ClickCheck(TObject* Sender);
  // Whether a save keeps text slot k shown: as the card shows it, but for
  // a text waiting for its placement (as before its tick) and while the
  // view without texts is on (by its list's mark).
  bool TextKeptShown(bool data, size_t k) const;
  // 撤消 puts that back: the list's mark, and the text on the card unless
  // the view without texts is on.
  void KeepTextShown(bool data, size_t k, bool shown);
  void Edit1KeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  void Edit2KeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  void NShowTextClick(TObject* Sender);
  void NFont1Click(TObject* Sender);
  void FontBoxChange(TObject* Sender);
  void FontSizeChange(TObject* Sender);
  std::string FontToString(TFont* font);
  bool StringToCtrlFont(const std::string& line, TFont* font);
  void WireTexts();
  std::vector<std::unique_ptr<TCharsetObject>> CharsetObjects;  // the font box's entries' objects
  // The entry of each list that its edit box rewrites: each list keeps its
  // own, so a click in one list never retargets the other's box. None (-1)
  // until the user chooses an entry of this card's list.
  int FieldEditIndex = -1, TitleEditIndex = -1;
  // The selected text's design control, or none while no text is selected
  // (the last text clicked is not the current selection).
  TControl* SelectedText() const;

  // Start-up pieces, each one step of FormCreate.
  void CheckDataFiles();
  void ReadStartSettings();
  void WriteStartSettings();
  void AddCustomTemplateEntries();
  void CreateTextControls();
  void FreeTextControls();
  // The start-up template from the program's arguments (the first is the
  // first argument after the program's name).
  void ChooseStartTemplate(const std::vector<std::string>& arguments);
  void ConnectPrinterFile();

  // The release on the layout picture, the record grid's click, the seal
  // commands and the inserted picture -----------------------------------------------
  TOpenDialog* OpenPictureDialog1 = nullptr;  // picture files of the design items
  TMenuItem* NInPrint = nullptr;              // "插入公章"
  TMenuItem* NChangeZhang = nullptr;          // "更换印章(&CZhang)"
  TMenuItem* NInsertPic = nullptr;            // "插入图像"
  TPanel* Panel9 = nullptr;                   // the drawing panel under the card
  TSpeedButton *SBPrintP = nullptr, *SBInsPic = nullptr, *SpeedButton2 = nullptr;
  // Select mode ends a drag; the drawing tools' release joins here. Then
  // a pending inserted picture is stamped and an armed item placed.
  void DraworMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // The card batch window's picture views write into the design pictures.
  void DBGrid1CellClick(TColumn* Column);
  void BindRecordPictures();
  void NInPrintClick(TObject* Sender);
  void SBPrintPClick(TObject* Sender);
  void NChangeZhangClick(TObject* Sender);
  void SpeedButton2Click(TObject* Sender);
  // The seal's and the logo's print twins take their design item's picture.
  void SealToPrint() override;
  // The seal designer's 确定 put a new seal on the card: shown, and held in
  // no file until a save writes it beside the template.
  void SealDesigned() override;
  std::string LayoutPictureName() const override;
  bool SealUnsaved = false;
  // The name the seal's file takes beside a template: the present seal
  // file's name (ZhangPic.bmp without one), as a bitmap or JPEG picture.
  std::string SealFileName() const;
  // A designed seal is written into `folder` under a name no file there
  // has yet, and the seal path names it (`stored` + that name); false when
  // it could not be written. Nothing is written for a seal a file holds.
  bool SaveDesignedSeal(const std::string& folder, const std::string& stored);
  // The seal takes the shown size the template just read keeps (its
  // picture stays as its file holds it), and its print twins its place.
  void SealTakesStoredSize();
  void LogoToPrint();
  void NInsertPicClick(TObject* Sender);
  void SBInsPicClick(TObject* Sender);
  bool LoadInsertPicture();
  // Copies the inserted picture onto the layout picture under its box.
  void StampInsertedPicture();
  void WireSealAndInsert();

  // Design surface: its items' controls, handlers and shared drag rules ----------------
  TImage* ImageIns = nullptr;  // the inserted picture, floating until pasted
  TEdit *EditLeft = nullptr, *EditTop = nullptr, *EditW = nullptr, *EditH = nullptr;
  TMenuItem *NShowText = nullptr, *NShowPhoto = nullptr, *NShowBG = nullptr, *NShowPanelPic = nullptr;
  TMenuItem *NShowSignPic = nullptr, *NBarcodeS = nullptr, *NZhang = nullptr;
  TToolButton *BText = nullptr, *BPhoto = nullptr, *BBackPic = nullptr, *BWorkShopPic = nullptr;
  TToolButton *TBSignPic = nullptr, *TBBarcode = nullptr, *TBZhang = nullptr;
  TMenuItem* Nhelp1 = nullptr;   // "帮助(&Help)", F1
  TToolButton* BHelp = nullptr;  // "帮助"

  void PicOneClick(TObject* Sender);
  void PicOneMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PicOneMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void PicOneMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PicTwoClick(TObject* Sender);
  void PicTwoMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PicTwoMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void PicTwoMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void SignPicClick(TObject* Sender);
  void SignPicMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void SignPicMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void SignPicMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void BarcodeSetClick(TObject* Sender);
  void BarcodeSetMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void BarcodeSetMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void BarcodeSetMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void BarcodeSetDblClick(TObject* Sender);
  void ImageZhangClick(TObject* Sender);
  void ImageZhangMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImageZhangMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void ImageZhangMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImageZhangDblClick(TObject* Sender);
  void ImageInsClick(TObject* Sender);
  void ImageInsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImageInsMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void Shape1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Shape1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void Shape1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // The print twin that follows a design item's place; none for the
  // inserted picture.
  TControl* PrintTwinOf(TControl* item);
  // Escape during a drag: the dragged item (and the frame's item) back
  // where the press found it, the drag ended.
  void PutDragBack();
  void FormPaint(TObject* Sender);
  // Brings a placed item onto the card, as far as its size allows, and
  // keeps it big enough to grab (a text at least 20 pixels each way). Only
  // the item placed: the others keep their places, also those a smaller
  // card hides for now.
  void ClampDesignItem(TControl* item);
  // The least width and height an item may be given.
  TSize LeastSize(const TControl* item) const;
  // A drag that began at `start` and holds the `held` edges (a MoveMode)
  // leaves `item` as its gesture names it: moved onto the card, or sized by
  // the held edges alone, stopped at the card's edge; a text's print twin
  // takes its place.
  void DragOnCard(TControl* item, const TRect& start, int held);
  // The drag of `item` itself ends: MoveMode 0, and a drag that moved or
  // sized it leaves it where its gesture names.
  void EndItemDrag(TControl* item);
  // A text's print twin; none for a picture item.
  TControl* TextTwinOf(const TControl* item) const;
  void EditLeftClick(TObject* Sender);
  // The chosen item: the one the position boxes show, the frame surrounds,
  // and the arrow keys, a drag of the frame and typed values act on. The
  // picture item of PicItem, else the selected text; none without either,
  // and none while it is not shown (the view without texts hides texts).
  TControl* PositionedItem() const;
  // Makes `item` (a picture item or a card text) the chosen one: whatever
  // chooses (a click on the card, the field lists, a placement) goes
  // through here, so the selection has one state only.
  void ChooseItem(TControl* item);
  // The frame and the boxes show the chosen item, or go when none is shown.
  void ShowChosenItem();
  // The chosen item, shown or not.
  TControl* ChosenControl() const;
  // The boxes show the item's bounds, its place counted from the card's
  // corner (the layout picture's top-left, as the rulers count); what they
  // held typed is dropped.
  void FillPositionBoxes(TControl* item);
  // The frame (when shown) and the boxes follow the item they act on.
  void FollowSelectedItem();
  // The frame goes around `item`: two pixels clear of a picture item, on a
  // text or the inserted picture exactly.
  void FrameItem(TControl* item);
  int FrameMargin(const TControl* item) const;
  // The frame's item where the press on the frame found it: a drag of the
  // frame moves and sizes the item by what the frame moved, so a press
  // that moves nothing changes nothing.
  TRect FramedItemAtPress;
  TRect FrameAtPress;
  // Nothing chosen: the frame goes and the boxes are emptied.
  void ForgetFramedItem();
  // The frame goes and the boxes are emptied; the choice stays.
  void HideFrameAndBoxes();
  // The frame and the boxes follow their item, or go with it off the card.
  void FramedItemFollows();
  // The position boxes keep no typing to take back.
  void ForgetPositionTyping();
  // The show toggles' captions, hints and buttons follow the card's items.
  void ShowCommandsFollowCard();
  void FollowNudgedItem(TControl* item);
  void FollowReleasedText(TObject* Sender);
  // The print twins of all texts take their design texts' font and bounds.
  void TextTwinsFollow();
  // The user typed into a position box since it last showed an item.
  bool PositionBoxesTyped = false;
  bool FillingPositionBoxes = false;
  void NShowPhotoClick(TObject* Sender);
  void NShowBGClick(TObject* Sender);
  void NShowPanelPicClick(TObject* Sender);
  void NShowSignPicClick(TObject* Sender);
  void NBarcodeSClick(TObject* Sender);
  void NZhangClick(TObject* Sender);
  void TBSignPicClick(TObject* Sender);
  void TBBarcodeClick(TObject* Sender);
  void TBZhangClick(TObject* Sender);
  // The drag rules every item, text and the frame share: the cursor of the
  // hit zone under the pointer, the drag start at a left press, and the
  // move or edge resize while a drag is on.
  void SetHitZoneCursor(TControl* control, int X, int Y);
  void StartDrag(TControl* control, TShiftState Shift, int X, int Y);
  void DragControl(TControl* control, int X, int Y);
  // The drag now ending moved or sized `control` (a press and release that
  // moved nothing did not).
  bool DragChanged(const TControl* control) const;
  // The click-placement half of the release on the layout picture: a text
  // or picture item armed by its show command puts its corner at (X, Y) of
  // the layout picture, and the frame and the boxes take it.
  void PlaceArmedItem(int X, int Y);
  void PlaceItem(int X, int Y);
  void FramePlacedItem(TControl* item);
  // A show command arms its hidden picture item (a TPicItemKind) for the
  // next click on the card; one placement waits at a time.
  void ArmPicturePlacement(int kind);
  // The text its list armed waits no more: it is as it was before its
  // tick, shown where it stood or off the card and unticked.
  void DropTextPlacement();
  // Text slot k's control on the card, and its twin in the print: a field
  // (`data`) or a title.
  TControl* CardText(bool data, size_t k) const;
  TControl* PrintText(bool data, size_t k) const;
  // A text or picture waits for the click that places it.
  bool PlacementAwaited() const;
  // While a placement waits, a press on the item over the card is a press
  // on the card under it: the click places the waiting item there.
  void RoutePlacingPresses(TControl* item);
  // The last press on the card placed the waiting item (its double
  // click's second press then does nothing more).
  bool PlacedByLastPress = false;
  // No placement waits any more (another card was opened).
  void DropPlacements();
  // Escape: the placement waiting for a click ends with its item as it was
  // before its command, a ticked text unticked again.
  void CancelPlacement();
  // The status bar says which item the next click on the card places;
  // empty: none waits.
  void SayClickAwaited(const std::string& what);
  // 撤消 on the card (designundo.h): the steps of the card's places,
  // sizes, visibility and print settings, the controls whose bounds they
  // keep and every value they keep.
  TDesignUndo DesignUndo{[this] { return DesignValues(); }, [this] { DesignStepTakenBack(); }};
  // Another card: its steps go, with the layout pictures they would put back.
  void ForgetDesignSteps();
  // The layout picture as it stands, kept under its generation while a step
  // is under way that replaces it: taking the step back puts it back.
  void KeepLayoutForUndo() override;
  void PutBackLayout(int generation);
  // The layout picture was replaced: it takes a generation never given
  // before. Replaced outside a step (opened, loaded with a template), no
  // earlier step puts back a picture over it.
  void NewLayoutGeneration();
  struct TKeptLayout {
    TBitmap Source, Shown, Fitted;
    std::string SourceFile, PictureName, Caption;
  };
  std::map<int, std::shared_ptr<TKeptLayout>> KeptLayouts;
  std::vector<TControl*> DesignPlaceControls();
  std::vector<TDesignValue> DesignValues();
  void BeginDesignStep() override;
  void EndDesignStep() override;
  // 撤消 and Ctrl+Z: a focused text box takes back its own typing, the
  // layout picture's text box while it shows, else the card its last step
  // (a size or move of the card, a drag, an arrow key, a box entry).
  void NCancelClick(TObject* Sender);
  void UndoDesignStep();
  // After a step is taken back the commands, lists, frame and boxes follow
  // the card.
  void DesignStepTakenBack();
  // Hooks the design surface's handlers to its controls; the frame's window
  // procedure is replaced here and put back by RestoreFrameWindowProc.
  void WireDesignSurface();
  void RestoreFrameWindowProc();
  TWndMethod OldFrameWindowProc;

  // The card panel and its layout picture ---------------------------------------------
  TRulerBox* RulerBox1 = nullptr;  // along the panel's top
  TRulerBox* RulerBox2 = nullptr;  // along the panel's left side
  // A click on a ruler asks for its dots per unit and its label spacing.
  void RulerBox1Click(TObject* Sender);
  void RulerBox2Click(TObject* Sender);
  // Both rulers count from the card's top-left corner (the layout
  // picture's), wherever the panel stands and whatever their scale.
  void PutRulerZeroAtCard();
  // Loads a picture file as the unscaled and the shown layout picture and
  // its print copy; the next refit fits it to the panel. A file that cannot
  // be read is reported and changes nothing.
  bool LoadLayoutPicture(const std::string& path);
  // The same with a picture already read from `path`.
  void ShowLayoutPicture(TBitmap& loaded, const std::string& path);
  // Places the layout picture in the panel's 5-pixel band, rebuilt from the
  // unscaled picture; the items keep their places on the card.
  void Panel2Resize(TObject* Sender);
  // A press on the panel's band draws its handles and hands the panel to
  // the window manager's size or move loop by the zone pressed; while a
  // drawing tool is chosen the band takes no press.
  void Panel2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Panel2MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // A press on the part of an item that stands out over the band (a smaller
  // card leaves items there) is a press on the band, so the card's handles
  // stay in reach; true when the band took it. (X, Y) is in the item.
  bool PressOnCardBand(TControl* item, TMouseButton Button, TShiftState Shift, int X, int Y);
  // The print twin takes the shown layout picture's place and a copy of it.
  void RefreshLayoutPrint() override;
  // True when the shown layout picture differs from what its last refit or
  // load left.
  bool LayoutDrawnOn();
  // The shown layout picture is about to be replaced whole: a resize before
  // that has nothing to keep.
  void DiscardLayoutDrawing() override;
  TBitmap LayoutFitted;  // the layout picture as the last refit or load left it
  bool InPanelResize = false;

  // The command layer: menus, tool bar buttons, edge panels ----------------------------
  TMenuItem *NMoveDB = nullptr, *ExportPic = nullptr, *SavePagePic = nullptr, *NSetPaper = nullptr;
  TMenuItem *NPrint = nullptr, *FilePrintSetup = nullptr;
  TMenuItem *NCancel = nullptr, *NRedo = nullptr, *NCopy1 = nullptr, *NCut1 = nullptr, *NPaste1 = nullptr;
  TMenuItem *NDelete1 = nullptr, *NSelectAll1 = nullptr, *NWordWrap = nullptr;
  TMenuItem *NCreateDB = nullptr, *NModifyDB = nullptr, *NCBarCode = nullptr;
  TMenuItem *FileNew = nullptr, *FileOpen = nullptr, *FileSave = nullptr, *FileSaveAs = nullptr;
  TMenuItem *EditCut = nullptr, *EditCopy = nullptr, *EditPaste = nullptr, *EditClear = nullptr;
  TMenuItem* FilePrint = nullptr;
  TMenuItem* NPreview = nullptr;
  TMenuItem *NSetWH = nullptr, *NChangeAB = nullptr;
  TMenuItem *NShowBar1 = nullptr, *NShowTools = nullptr, *NShowSelectT = nullptr, *NShowData = nullptr;
  TPopupMenu* PopupMenuTS = nullptr;  // on the tool bars: which panels are shown
  TMenuItem *NTool = nullptr, *NDataP = nullptr, *NSelectP = nullptr, *NDrawP = nullptr;
  TToolButton *BPrev = nullptr, *BDataCreat = nullptr, *BDataEdit = nullptr, *TBCatchPic = nullptr;
  TToolButton *TBScan = nullptr, *BPicOut = nullptr, *BSet = nullptr;
  TToolButton* TBShow = nullptr;  // on the text tool bar: the main tool bar's toggle
  TPanel *Panel6 = nullptr, *Panel7 = nullptr, *Panel10 = nullptr;  // edge panels
  TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;

  void NPreviewClick(TObject* Sender);
  void NPrintClick(TObject* Sender);
  // The report's picture twins take the design pictures' places and print
  // exactly when those are shown; run before every preparation.
  void PlacePrintTwins() override;
  void NSetPaperClick(TObject* Sender);
  void FilePrintSetupClick(TObject* Sender);
  void ExportPicClick(TObject* Sender);
  void SavePagePicClick(TObject* Sender);
  void NCreateDBClick(TObject* Sender);
  void NModifyDBClick(TObject* Sender);
  void NCBarCodeClick(TObject* Sender);
  void NSetWHClick(TObject* Sender);
  void TBCatchPicClick(TObject* Sender);
  void TBScanClick(TObject* Sender);
  void DBGrid1DblClick(TObject* Sender);
  void NShowBar1Click(TObject* Sender);
  void NShowToolsClick(TObject* Sender);
  void NShowSelectTClick(TObject* Sender);
  void NShowDataClick(TObject* Sender);
  // The collect-save: the table, the pictures and the template gathered
  // into one folder the user chooses.
  void NMoveDBClick(TObject* Sender);
  // Hooks the command layer's handlers to its menus, buttons and panels.
  void WireCommands();

  // The template library: a blank, a library, a custom or a recent template,
  // each opened through the template Open command ------------------------------------
  TMenuItem *Nnew = nullptr, *NFileList = nullptr, *NAddMenu = nullptr;
  TToolButton* Bnew = nullptr;
  void NnewClick(TObject* Sender);
  // The wizard's choice replaces the design: true when 新建模板's question
  // was answered No just before, else after the save question.
  bool MayStartNewCard();
  bool NewAnswered = false;
  void NFileListClick(TObject* Sender);
  void NewBlankTemplate();
  // Hides every text and picture item, their marks and toggles off.
  void RemoveEveryItem();
  // `name` is the template as the user chose it, which its prints carry.
  void OpenLibraryTemplate(const std::string& category, int number, const std::string& name);
  void NGongZHUO1Click(TObject* Sender);
  void NAddMenuClick(TObject* Sender);
  void ExitcmdClick(TObject* Sender);
  void WireTemplateLibrary();

 private:
  void FreeLongLivedPictures();
  // Only the first activation asks for a new or recent template.
  bool activated_ = false;
};

// The main window whole, as the designer's own units use it; the other
// forms reach it as MainForm, the shared part.
inline TMainForm* MainWindow() { return static_cast<TMainForm*>(MainForm); }

// Module-level state of the main window's unit --------------------------------------------
extern std::string DataDir;  // AppDir + "data\", the working folder
extern const std::array<const char*, 16> FontSizeNames;
extern TControlCanvas* TextBoxCanvas;
extern TControlCanvas* PanelCanvas;
extern TControlCanvas* PictureCanvas;
extern TBitmap* LayoutPrintBitmap;
extern TBitmap* LogoPrintBitmap;
// Show and placement flags of the design surface.
extern bool TextsShown, PhotoShown, PicTwoShown, LayoutShown, LogoShown, BarcodeShown, SealShown;
extern bool PhotoHintDone, PicTwoHintDone, LayoutHintDone;
// A text waiting for its placement click on the layout picture; whether
// the card showed it before its entry's click armed (and hid) it.
extern bool TextPlacementArmed, TextPlacementIsData, TextPlacementWasShown;
extern int TextPlacementIndex;
// The picture item (a TPicItemKind) its show command armed for the next
// click on the layout picture; 9 while none waits.
extern int PicturePlacementKind;
// An inserted picture waits to be stamped onto the layout picture.
extern bool InsertArmed;
// Panel show states of the command layer.
extern bool ToolBarShown, SelectPanelShown, DataGridHidden, DrawPanelHidden;
extern bool DrawingMode;
// The program's arguments, kept by the entry point for the start-up template.
extern std::vector<std::string> ProgramArguments;
// While the collect-save runs (CollectMode) the layout picture and the
// template are saved to these paths without a dialog.
extern std::string CollectPicturePath, CollectTemplatePath;

// Empty when the file opens as a card-holder table, else what is wrong.
// Raises ETableBusy while another program holds the table.
std::string CheckCardTable(const std::string& folder, const std::string& file);

// Desktop services of the start.
void CreateDesktopShortcut(const std::string& target, const std::string& workingFolder, const std::string& linkName,
                           const std::string& description);
void RegisterTemplateFileType(TMainForm* window, bool doRegister);
bool RegisterFileType(const std::string& extension, const std::string& description, const std::string& iconPath,
                      const std::string& programPath);
bool CheckDefaultPrinter();
