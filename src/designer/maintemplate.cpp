// The template commands of the main window: open, save and save as. The
// file itself is read and written by cardtemplate.h; these commands gather
// the design from the controls and apply a record read back, only after
// the whole file was read and checked, so a bad template changes nothing.
#include <utility>

#include "designer/cardtableplace.h"
#include "designer/cardtemplate.h"
#include "designer/designpicture.h"
#include "designer/filelist.h"
#include "designer/main.h"
#include "designer/templatepage.h"
#include "designer/templatepaths.h"
#include "designer/templatepictures.h"
#include "imaging/view/qrdbpix.h"
#include "imaging/view/qrpix.h"
#include "platform/controls/dialogs.h"
#include "platform/runtime/sysutils.h"
#include "records/dbpicsu.h"
#include "records/prev.h"
#include "records/sharedtable.h"

namespace {

const char* const kTemplateFilter = "CardwrightFile(*.pmt)|*.pmt";
const char* const kSealMissing = "指定位置的印章图不存在！是否删除或移动了？        ";
const char* const kLogoMissing = "指定位置的标志图不存在！是否删除或移动了？        ";
const char* const kLayoutMissing = "指定位置底图不存在！是否删除或移动了？        ";
const char* const kTableMissing = "该模板的数据库已经不存在！";
const char* const kTableUnusable = "不能使用该模板的数据库：";
const char* const kStockInstead = "\n现在使用程序自带的示例数据库。";

// The report's margins and column space and where the template keeps them;
// the paper and its sizes are the template's page (templatepage.h).
constexpr std::pair<int, int> kPageSlots[] = {
    {63, TQRPage::pvBottomMargin}, {65, TQRPage::pvColumnSpace}, {66, TQRPage::pvLeftMargin},
    {67, TQRPage::pvRightMargin},  {68, TQRPage::pvTopMargin},
};

TemplateFont FontOf(TFont* font, bool shown) {
  TemplateFont f;
  f.charset = 1;
  // A system colour (the texts start with the window text colour) is stored
  // as the colour it stands for: the reader takes plain RGB only.
  f.color = int(ColorToRGB(font->Color));
  f.height = font->Height;
  f.size = font->GetSize();
  f.name = font->Name;
  f.style = font->Style;
  f.shown = shown;
  return f;
}

void ApplyFont(const TemplateFont& f, TFont* font) {
  font->Charset = uint8_t(f.charset);
  font->Color = TColor(f.color);
  font->Height = f.height;
  font->SetSize(f.size);  // after the height, so the size decides
  font->Name = f.name;
  font->Pitch = fpDefault;
  font->Style = f.style;
}

// A text as the card shows it: the design control is what the user moved,
// sized, restyled and showed; its print twin follows it only at some of
// those steps, so it is never read here.
template <class Text>
TemplateText TextOf(Text* design, const std::string& caption, bool shown) {
  TemplateText t;
  t.caption = caption;
  t.height = design->GetHeight();
  t.width = design->GetWidth();
  t.left = design->GetLeft();
  t.top = design->GetTop();
  t.font = FontOf(design->GetFont(), shown);
  return t;
}

// Layout slots a template holds that the program reads and does not apply.
constexpr std::pair<int, int> kUnappliedSlots[] = {{13, 20}, {40, 40}, {71, 79}};
// The page columns are stored twice; reading applies the second.
constexpr int kColumnsSlot = 62, kColumnsAppliedSlot = 64;

// What a template holds beyond what the card shows goes back as it was
// read, so that a save rewrites only what the user changed.
void KeepValuesAsRead(CardTemplate& design, const CardTemplate& read) {
  for (auto [first, last] : kUnappliedSlots)
    for (int k = first; k <= last; ++k) design.pageData[size_t(k)] = read.pageData[size_t(k)];
  if (design.pageData[kColumnsAppliedSlot] == read.pageData[kColumnsAppliedSlot])
    design.pageData[kColumnsSlot] = read.pageData[kColumnsSlot];
  // The page the template was read on is written as it was stored (an
  // older program's PageData70 was the default printer's paper).
  if (PageOfTemplate(design) == PageOfTemplate(read))
    for (int k : {kPageWidthSlot, kPageLengthSlot, 69, 70}) design.pageData[size_t(k)] = read.pageData[size_t(k)];
  auto keepFont = [](TemplateFont& now, const TemplateFont& was) {
    // Faces are found by name: the character set and pitch are not used.
    now.charset = was.charset;
    now.pitch = was.pitch;
    // The size decides the face's height: while it stays, so does the
    // height stored beside it.
    if (now.size == was.size) now.height = was.height;
  };
  for (size_t i = 0; i < size_t(CardTemplate::kTextCount); ++i) {
    keepFont(design.dataTexts[i].font, read.dataTexts[i].font);
    keepFont(design.titles[i].font, read.titles[i].font);
  }
}

void TitleWindow(TMainForm* f) {
  f->SetCaption(f->ProductName + f->VersionText + "----" + (DataGridHidden ? f->TemplatePath : f->BGFileName));
}

}  // namespace

CardTemplate TMainForm::GatherTemplate() {
  CardTemplate design;
  auto& p = design.pageData;
  p.fill(1);
  auto put = [&p](int index, int value) { p[size_t(index)] = value; };
  put(0, Drawor->GetWidth());
  put(1, Drawor->GetHeight());
  put(2, DetailBand1->GetHeight());
  // The picture items' places are those on the card: a drag moves the
  // design item, and its print twin takes its place only before a print.
  put(3, PicTwo->GetWidth());
  put(4, PicTwo->GetHeight());
  put(5, PicOne->GetWidth());
  put(6, PicOne->GetHeight());
  put(7, SignPic->GetWidth());
  put(8, SignPic->GetHeight());
  put(9, Panel2->GetWidth());
  put(10, Panel2->GetHeight());
  put(11, BarcodeSet->GetWidth());
  put(12, BarcodeSet->GetHeight());
  put(21, SignPic->GetTop());
  put(22, SignPic->GetLeft());
  put(23, PicTwo->GetTop());
  put(24, PicTwo->GetLeft());
  put(25, PicOne->GetTop());
  put(26, PicOne->GetLeft());
  put(27, Drawor->GetTop());
  put(28, Drawor->GetLeft());
  put(29, Panel2->GetTop());
  put(30, Panel2->GetLeft());
  put(31, BarcodeSet->GetLeft());
  put(32, BarcodeSet->GetTop());
  put(33, ImageZhang->GetLeft());
  put(34, ImageZhang->GetTop());
  // Reading shows or hides the logo, picture two and the photo by these
  // three, so they are written from those items: the twins' own enabled
  // states are only set when the preview opens, and a template saved before
  // that would come back with other pictures shown.
  put(41, SignPic->GetVisible());
  put(42, PicTwo->GetVisible());
  put(43, PicOne->GetVisible());
  put(44, QRDBPicTwo->Fit);
  put(45, QRDBPicOne->Fit);
  put(46, QRSignPic->Fit);
  put(47, QRSignPic->GetVisible());
  put(48, QRDBPicTwo->GetVisible());
  put(49, QRDBPicOne->GetVisible());
  put(50, BarcodeSet->GetVisible());
  put(51, SignPic->GetTransparent());
  put(52, BarcodeSet->GetTransparent());
  put(53, PicOne->GetTransparent());
  put(54, PicTwo->GetTransparent());
  put(55, SignPic->GetStretch());
  put(56, BarcodeSet->GetStretch());
  put(57, ImageZhang->GetVisible());
  put(58, ImageZhang->GetTransparent());
  put(59, ImageZhang->GetStretch());
  // The frame: drawn or not in 60 (0 or 1, as every reader takes it), and
  // where it lies in a slot older readers leave alone, so the place stays
  // with the card while the frame is off.
  put(60, DetailBand1->Frame.DrawBottom ? 1 : 0);
  put(kFramePlaceSlot, DetailBand1->FrameAround ? kFrameOnPicture : kFrameAroundBand);
  // The seal's shown size; its picture keeps its own pixels.
  put(kSealWidthSlot, ImageZhang->GetWidth());
  put(kSealHeightSlot, ImageZhang->GetHeight());
  put(61, int(ColorToRGB(QRSignPic->Frame.Color)));
  // The report's page: columns, then its values in whole millimetres.
  const TQRPage& page = QuickRep1->Page;
  put(62, page.Columns);
  put(64, page.Columns);
  for (auto [index, value] : kPageSlots) put(index, int(page.GetValue(value)));
  PutTemplatePage(design, PageOfReport(page));
  for (int i = 0; i < kTextSlots; ++i) {
    const size_t k = size_t(i);
    design.dataTexts[k] = TextOf(DBTexts[k], CheckListBox1->GetItems()->Get(i), TextKeptShown(true, k));
    design.titles[k] = TextOf(TitleLabels[k], CheckListBox2->GetItems()->Get(i), TextKeptShown(false, k));
  }
  design.logoPath = LogoPath;
  design.sealPath = SealPath;
  design.layoutPath = TemplateBGPath;
  if (FormPicEdit && FormPicEdit->Table1) {
    TableFolder = FormPicEdit->Table1->GetDatabaseName();
    TableFile = FormPicEdit->Table1->GetTableName();
  }
  design.tableFolder = TableFolder;
  design.tableFile = TableFile;
  if (ReadDesign) KeepValuesAsRead(design, *ReadDesign);
  return design;
}

void TMainForm::ApplyTemplate(const CardTemplate& design) {
  const auto& p = design.pageData;
  auto at = [&p](int index) { return p[size_t(index)]; };
  PageData = p;
  DiscardLayoutDrawing();  // the template brings its own layout picture
  ForgetDesignSteps();     // 撤消 takes back nothing of the card before
  Drawor->SetBounds(at(28), at(27), at(0), at(1));
  SetCardBandHeight(at(2));
  QRDBPicTwo->SetBounds(at(24), at(23), at(3), at(4));
  QRDBPicOne->SetBounds(at(26), at(25), at(5), at(6));
  QRSignPic->SetBounds(at(22), at(21), at(7), at(8));
  Panel2->SetBounds(at(30), at(29), at(9), at(10));
  BarcodeSet->SetBounds(at(31), at(32), at(11), at(12));
  ImageZhang->SetBounds(at(33), at(34), ImageZhang->GetWidth(), ImageZhang->GetHeight());
  SignPic->SetBoundsRect(QRSignPic->GetBoundsRect());
  PicTwo->SetBoundsRect(QRDBPicTwo->GetBoundsRect());
  PicOne->SetBoundsRect(QRDBPicOne->GetBoundsRect());
  QRDBBarCode->SetBoundsRect(BarcodeSet->GetBoundsRect());
  QRImageZhang->SetBoundsRect(ImageZhang->GetBoundsRect());
  for (auto [flag, item] : {std::pair{41, SignPic}, std::pair{42, PicTwo}, std::pair{43, PicOne}}) {
    item->SetEnabled(at(flag) != 0);
    item->SetVisible(at(flag) != 0);
  }
  QRDBPicTwo->Fit = at(44) != 0;
  PicTwo->SetStretch(at(44) != 0);
  QRDBPicOne->Fit = at(45) != 0;
  PicOne->SetStretch(at(45) != 0);
  QRSignPic->Fit = at(46) != 0;
  QRSignPic->SetVisible(at(47) != 0);
  QRDBPicTwo->SetVisible(at(48) != 0);
  QRDBPicOne->SetVisible(at(49) != 0);
  BarcodeSet->SetVisible(at(50) != 0);
  SignPic->SetTransparent(at(51) != 0);
  BarcodeSet->SetTransparent(at(52) != 0);
  PicOne->SetTransparent(at(53) != 0);
  PicTwo->SetTransparent(at(54) != 0);
  SignPic->SetStretch(at(55) != 0);
  BarcodeSet->SetStretch(at(56) != 0);
  ImageZhang->SetVisible(at(57) != 0);
  ImageZhang->SetTransparent(at(58) != 0);
  ImageZhang->SetStretch(at(59) != 0);
  QRImageZhang->SetVisible(ImageZhang->GetVisible());
  QRDBBarCode->SetVisible(BarcodeSet->GetVisible());
  TQRFrame& frame = DetailBand1->Frame;
  frame.DrawTop = frame.DrawBottom = frame.DrawLeft = frame.DrawRight = at(60) != 0;
  // Only a template that names the band's column has its frame there
  // (those that kept the picture's frame as 60 = 2 for a while hold 1 here).
  DetailBand1->FrameAround = at(kFramePlaceSlot) == kFrameAroundBand ? nullptr : QRDrawor;
  QRSignPic->Frame.Color = TColor(at(61));
  TQRPage& page = QuickRep1->Page;
  page.Columns = at(62);
  for (auto [index, value] : kPageSlots) page.SetValue(value, at(index));
  page.Columns = at(64);
  // The template's own page, whole: nothing of the card before stays.
  ApplyTemplatePage(page, PageOfTemplate(design));
  // Copies and the page range, like the page, are this card's: one copy of
  // every page until the user picks otherwise.
  QuickRep1->PrinterSettings.Copies = 1;
  QuickRep1->PrinterSettings.FirstPage = QuickRep1->PrinterSettings.LastPage = 0;

  for (int i = 0; i < kTextSlots; ++i) {
    const size_t k = size_t(i);
    const TemplateText& data = design.dataTexts[k];
    DBTexts[k]->SetBounds(data.left, data.top, data.width, data.height);
    QRDBTexts[k]->SetBounds(data.left, data.top, data.width, data.height);
    ApplyFont(data.font, QRDBTexts[k]->GetFont());
    DBTexts[k]->GetFont()->Assign(QRDBTexts[k]->GetFont());
    CheckListBox1->GetItems()->Put(i, data.caption);
    if (data.font.shown) CheckListBox1->SetChecked(i, *data.font.shown);

    const TemplateText& title = design.titles[k];
    TitleLabels[k]->SetBounds(title.left, title.top, title.width, title.height);
    QRTitleLabels[k]->SetBounds(title.left, title.top, title.width, title.height);
    ApplyFont(title.font, QRTitleLabels[k]->GetFont());
    TitleLabels[k]->GetFont()->Assign(QRTitleLabels[k]->GetFont());
    CheckListBox2->GetItems()->Put(i, title.caption);
    if (title.font.shown) CheckListBox2->SetChecked(i, *title.font.shown);
  }
  LogoPath = design.logoPath;
  SealPath = design.sealPath;
  SealUnsaved = false;  // the template brings its own seal
  TemplateBGPath = design.layoutPath;
  TableFolder = design.tableFolder;
  TableFile = design.tableFile;
}

// Binds the card batch window's table to the template's table folder; the
// candidate folders are tested before the table is touched.
void TMainForm::BindTemplateTable(const std::string& templatePath) {
  if (FormPicEdit == nullptr || FormPicEdit->Table1 == nullptr) return;
  TTable* table = FormPicEdit->Table1;
  std::string folder = FindTableFolder(TableFolder, templatePath, DataDir);
  std::string file = TableFile.empty() ? "data.DBF" : TableFile;
  // Only a table that is not there is called missing. One another program
  // holds is waited for as long as the user asks; one that cannot be used
  // is named with the reason before the stock table takes its place.
  bool reached = true;
  if (folder.empty()) {
    ShowMessage(TableFolder + "\\data.MDX" + kTableMissing);
  } else {
    folder = IncludeTrailingPathDelimiter(folder);
    std::string fault;
    reached = RetryWhileTableBusy([&] { fault = CheckCardTable(folder, file); }, "暂不打开这个数据表");
    if (!fault.empty()) {
      ShowMessage(kTableUnusable + folder + file + "\n" + fault + kStockInstead);
      folder.clear();
    }
  }
  if (folder.empty()) {
    folder = DataDir + "Mode/DATA";
    file = "data.DBF";
  }
  TableFolder = IncludeTrailingPathDelimiter(folder);
  TableFile = file;
  const std::string before = table->GetActive() && CardTablePlaceShown(StatusBar1) ? CardTablePlace(table) : "";
  table->Close();
  table->SetDatabaseName(TableFolder);
  table->SetTableName(TableFile);
  // Given up, the table stays closed but bound to the template's own, so
  // the batch window's 刷新 opens that one later.
  if (!reached || !OpenSharedTable(table)) {
    BindRecordPictures();
    return;
  }
  table->Edit();
  // The card shows the new table's record at once, and the user learns
  // which table the cards now print from.
  BindRecordPictures();
  const std::string now = CardTablePlace(table);
  ShowCardTablePlace(StatusBar1, now);
  if (!before.empty() && before != now) ShowMessage(CardTableChangedText(before, now));
}

// The seal, the logo and the layout picture of the template just read, as
// they were read before the card changed. A picture missing or unreadable
// is named; the card shows it blank (the layout picture: the stock one)
// and goes on naming the template's own file, which no save then writes.
// A logo or seal the template does not name is blank.
void TMainForm::LoadTemplatePictures(const TemplatePictures& pictures) {
  auto show = [&](const TemplatePicture& read, std::string& path, TImage* image, const char* missing,
                  const char* what) {
    // An item the template names no file for is blank: nothing of the
    // card before stays on the screen or in the print.
    path = read.found.empty() ? read.named : read.found;
    image->GetPicture()->Assign(read.picture.get());
    if (const std::string told = PictureNotShownText(read, missing, what, "空着"); !told.empty()) ShowMessage(told);
  };
  show(pictures.seal, SealPath, ImageZhang, kSealMissing, "印章图");
  SealTakesStoredSize();
  show(pictures.logo, LogoPath, SignPic, kLogoMissing, "标志图");
  // The report prints copies of the seal and the logo as they now stand.
  SealToPrint();
  LogoToPrint();
  LayoutStandInGeneration = -1;
  LayoutStandInFor.clear();
  const TemplatePicture& layout = pictures.layout;
  if (layout.named.empty()) {
    TemplateBGPath = DataDir + "Mode/Untitle.JPG";
    ShowLayoutPicture(*pictures.standIn, TemplateBGPath);
  } else if (layout.picture) {
    TemplateBGPath = layout.found;
    ShowLayoutPicture(*layout.picture, TemplateBGPath);
  } else {
    TemplateBGPath = layout.found.empty() ? layout.named : layout.found;
    ShowLayoutPicture(*pictures.standIn, std::string());
    LayoutStandInGeneration = LayoutGeneration;
    LayoutStandInFor = TemplateBGPath;
    ShowMessage(PictureNotShownText(layout, kLayoutMissing, "底图", "是程序自带的底图"));
  }
  BGFileName = TemplateBGPath;
}

void TMainForm::NOpenClick(TObject*) {
  // The user's own open asks first for a changed design; the callers that
  // name the template (library, recent list, start) ask before they do.
  if (!OpenNoDialog && !SettleDesignChanges()) return;
  SetCurrentDir(DataDir);
  OpenDialog1->Filter = kTemplateFilter;
  // A template that cannot be read leaves the path of the card on the
  // screen, so the next save still writes that card's own file.
  const std::string shownPath = TemplatePath;
  if (!OpenNoDialog) {
    OpenCancelled = !OpenDialog1->Execute();
    if (!OpenCancelled) TemplatePath = OpenDialog1->FileName;
    SetCurrentDir(DataDir);
  }
  OpenNoDialog = false;
  const bool opened = !OpenCancelled;
  if (!OpenCancelled) {
    // Read and checked whole before any control changes.
    const std::string path = MapTemplatePath(TemplatePath, DataDir);
    CardTemplate design;
    TemplatePictures pictures;
    try {
      design = ReadTemplateToOpen(path);
      pictures = ReadTemplatePictures(design, path, DataDir);
    } catch (...) {
      TemplatePath = shownPath;
      OpenCancelled = OpenPaintsLayoutWhite = false;
      SetCurrentDir(DataDir);
      throw;
    }
    if (std::exchange(OpenPaintsLayoutWhite, false)) EditClear->Click();
    NSave->SetEnabled(true);
    TitleWindow(this);
    DropTextBox();
    ApplyTemplate(design);
    ReadDesign = std::make_shared<const CardTemplate>(design);
    LibraryName.clear();  // a library template names the card once it is read
    BindTemplateTable(path);
    LoadTemplatePictures(pictures);
    SelectedItem = 0;
    TitleWindow(this);
    TextsShown = false;
    NShowText->Click();
  }
  OpenCancelled = OpenPaintsLayoutWhite = false;
  SetCurrentDir(DataDir);
  // The card panel refits the layout picture on its resize.
  Panel2->SetWidth(Panel2->GetWidth() + 1);
  Panel2->SetWidth(Panel2->GetWidth() - 1);
  for (int j = 0; j < kTextSlots; ++j) {
    const std::string caption = CheckListBox1->GetItems()->Get(j);
    if (j < DBGrid1->Columns()->Count()) DBGrid1->Columns()->Items(j)->Title()->SetCaption(caption);
    if (FormPicEdit && FormPicEdit->DBGrid1 && j < FormPicEdit->DBGrid1->Columns()->Count())
      FormPicEdit->DBGrid1->Columns()->Items(j)->Title()->SetCaption(caption);
  }
  Shape1->SetVisible(false);
  Shape1->SetEnabled(false);
  if (opened) {
    // The boxes held the previous card's item; the menus follow this card.
    ForgetFramedItem();
    ShowCommandsFollowCard();
    // A text ticked on the previous card waits for no click on this one,
    // and both lists take ticks again.
    TextPlacementArmed = false;
    DropPlacements();
    CheckListBox1->SetEnabled(true);
    CheckListBox2->SetEnabled(true);
    // The boxes above the lists rewrite an entry of this card only once
    // the user chose it.
    FieldEditIndex = TitleEditIndex = -1;
    Edit1->SetText("");
    Edit2->SetText("");
  }
  // What was read is the design on the disk; a cancelled open changed none.
  if (opened) MarkDesignSaved();
  // A preview open on the card before shows none of this one's pages.
  if (opened && PrevForm && PrevForm->GetVisible()) PrevForm->Close();
}

void TMainForm::NSaveClick(TObject*) {
  SetCurrentDir(DataDir);
  if (IsStockTemplatePath(TemplatePath)) {
    // A stock template is never overwritten: the collect-save runs instead.
    if (auto* collect = dynamic_cast<TMenuItem*>(FindComponent("NMoveDB"))) collect->Click();
    return;
  }
  // The layout picture the card shows is saved first, so the template
  // names it: a drawn-on one, one opened or made new since. One the
  // template already names unchanged is not written again (a JPEG would
  // lose quality at every save).
  bool layoutRecorded = LayoutRecorded() || LayoutStandsIn();
  if (!layoutRecorded) {
    FileSave->Click();
    layoutRecorded = LayoutRecorded();
  }
  const std::string path = MapTemplatePath(TemplatePath, DataDir);
  // A designed seal goes beside the template, which then names it.
  SaveDesignedSeal(ExtractFilePath(path), ExtractFilePath(path));
  SaveCardTemplate(path, GatherTemplate());
  MarkDesignSaved(layoutRecorded);
  // Only a template that reached the disk enters the recent list.
  RememberRecentTemplate(RecentFiles, TemplatePath, DataDir);
}

void TMainForm::NSaveAsClick(TObject*) {
  OpenDialog1->Filter = kTemplateFilter;
  TSaveDialog dialog(nullptr);
  dialog.Filter = kTemplateFilter;
  // The collect-save names the template itself.
  if (CollectMode || dialog.Execute()) {
    TemplatePath = CollectMode ? CollectTemplatePath : dialog.FileName;
    NSave->SetEnabled(true);
    NSave->Click();
    TitleWindow(this);
  }
  SetCurrentDir(DataDir);
}
