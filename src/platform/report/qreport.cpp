#include "platform/report/qreport.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <typeinfo>
#include <utility>

#include "platform/graphics/fonts.h"
#include "platform/report/cardsheetlayout.h"
#include "platform/report/printdialog.h"
#include "platform/report/printers.h"

// Page ------------------------------------------------------------------------------

namespace {

struct TPaperDims {
  double width, length;
};

// Width and length in millimetres of the paper codes 1..26 (upright).
constexpr TPaperDims kPapers[] = {
    {215.9, 279.4},  {215.9, 279.4}, {279.4, 431.8}, {431.8, 279.4}, {215.9, 355.6}, {139.7, 215.9},
    {184.15, 266.7}, {297, 420},     {210, 297},     {210, 297},     {148, 210},     {250, 354},
    {182, 257},      {215.9, 330.2}, {215, 275},     {254, 355.6},   {279.4, 431.8}, {215.9, 279.4},
    {98.4, 225.4},   {104.8, 241.3}, {114.3, 263.5}, {120.65, 279.4}, {127, 292.1},  {431.8, 558.8},
    {558.8, 863.6},  {863.6, 1117.6}};
static_assert(std::size(kPapers) == 26);

// The code of a paper of the table within a millimetre of the size (either
// way round); 0 when none is.
int PaperCodeOfDims(double width, double length) {
  const double shortSide = std::min(width, length), longSide = std::max(width, length);
  for (int code = 1; code <= int(std::size(kPapers)); ++code) {
    const TPaperDims& p = kPapers[code - 1];
    if (std::abs(std::min(p.width, p.length) - shortSide) < 1 && std::abs(std::max(p.width, p.length) - longSide) < 1)
      return code;
  }
  return 0;
}

}  // namespace

void TQRPage::SetPaperSize(TQRPaperSize size) {
  paperSize_ = size;
  int code = int(size);
  if (size == TQRPaperSize::Custom) return;
  TPaperDims dims = size == TQRPaperSize::Default ? kPapers[int(TQRPaperSize::A4) - 1] : kPapers[code - 1];
  Width = dims.width;
  Length = dims.length;
}

void TQRPage::SetPaperSize(int code) {
  SetPaperSize(code >= 0 && code <= int(TQRPaperSize::Custom) ? TQRPaperSize(code) : TQRPaperSize::Default);
}

double TQRPage::GetValue(int index) const {
  switch (index) {
    case pvBottomMargin: return BottomMargin;
    case pvLength: return Length;
    case pvTopMargin: return TopMargin;
    case pvWidth: return Width;
    case pvLeftMargin: return LeftMargin;
    case pvRightMargin: return RightMargin;
    case pvColumnSpace: return ColumnSpace;
    default: return 0;
  }
}

void TQRPage::SetValue(int index, double value) {
  switch (index) {
    case pvBottomMargin: BottomMargin = value; break;
    case pvLength: Length = value; break;
    case pvTopMargin: TopMargin = value; break;
    case pvWidth: Width = value; break;
    case pvLeftMargin: LeftMargin = value; break;
    case pvRightMargin: RightMargin = value; break;
    case pvColumnSpace: ColumnSpace = value; break;
    default: break;
  }
}

// Page setup ------------------------------------------------------------------------

namespace {

// Millimetres to hundredths, truncated; a hair of tolerance keeps values
// such as 0.29 mm (28.999... in binary) from losing a hundredth.
int ToHundredths(double mm) { return int(std::trunc(mm * 100 + std::copysign(1e-7, mm))); }

double Millimetres(int hundredths) { return std::max(hundredths, 0) / 100.0; }

}  // namespace

TQRPageSetup PageSetupOfPage(const TQRPage& page) {
  TQRPageSetup setup;
  // The paper as the page lies on it, upright and turned as the page is:
  // a page kept wider than long (a card template's 210 x 148 page) is that
  // paper lying across, never the paper its code names.
  const bool across = page.Width > page.Length;
  const double shortSide = std::min(page.Width, page.Length), longSide = std::max(page.Width, page.Length);
  const TQRPaperSize paper = page.GetPaperSize();
  const int ofSize = PaperCodeOfDims(shortSide, longSide);
  const bool named = paper != TQRPaperSize::Default && paper != TQRPaperSize::Custom;
  const bool namedFits = named && PaperCodeOfDims(kPapers[int(paper) - 1].width, kPapers[int(paper) - 1].length) == ofSize;
  setup.PaperSize = ofSize == 0 ? kPageSetupOwnSize : namedFits ? int(paper) : ofSize;
  setup.PaperWidth = ToHundredths(shortSide);
  setup.PaperLength = ToHundredths(longSide);
  const bool landscape = page.Orientation == poLandscape;
  setup.Orientation = landscape != across ? 2 : 1;
  setup.MarginLeft = ToHundredths(page.LeftMargin);
  setup.MarginRight = ToHundredths(page.RightMargin);
  setup.MarginTop = ToHundredths(page.TopMargin);
  setup.MarginBottom = ToHundredths(page.BottomMargin);
  return setup;
}

void ApplyPageSetup(TQRPage& page, const TQRPageSetup& setup) {
  page.Orientation = setup.Orientation == 2 ? poLandscape : poPortrait;
  if (setup.PaperSize >= int(TQRPaperSize::Letter) && setup.PaperSize < int(TQRPaperSize::Custom)) {
    page.SetPaperSize(setup.PaperSize);
  } else if (setup.PaperWidth > 0 && setup.PaperLength > 0) {
    // A paper the report has no code for keeps its own size.
    page.SetPaperSize(TQRPaperSize::Custom);
    page.Width = setup.PaperWidth / 100.0;
    page.Length = setup.PaperLength / 100.0;
  } else {
    page.SetPaperSize(TQRPaperSize::A4);
  }
  page.LeftMargin = Millimetres(setup.MarginLeft);
  page.RightMargin = Millimetres(setup.MarginRight);
  page.TopMargin = Millimetres(setup.MarginTop);
  page.BottomMargin = Millimetres(setup.MarginBottom);
}

void ApplyPageSetupChanges(TQRPage& page, const TQRPageSetup& shown, const TQRPageSetup& result) {
  // The device mode carries a paper's size in tenths of a millimetre.
  const bool samePaper = result.PaperSize == shown.PaperSize && result.Orientation == shown.Orientation &&
                         std::abs(result.PaperWidth - shown.PaperWidth) < 10 &&
                         std::abs(result.PaperLength - shown.PaperLength) < 10;
  const TQRPage before = page;
  if (!samePaper) ApplyPageSetup(page, result);
  // A margin the user left keeps its own value, to any fraction.
  const std::pair<int TQRPageSetup::*, double TQRPage::*> margins[] = {
      {&TQRPageSetup::MarginLeft, &TQRPage::LeftMargin},
      {&TQRPageSetup::MarginRight, &TQRPage::RightMargin},
      {&TQRPageSetup::MarginTop, &TQRPage::TopMargin},
      {&TQRPageSetup::MarginBottom, &TQRPage::BottomMargin}};
  for (const auto& [setupMargin, pageMargin] : margins)
    page.*pageMargin = result.*setupMargin == shown.*setupMargin ? before.*pageMargin : Millimetres(result.*setupMargin);
}

// Printables ------------------------------------------------------------------------

double ScreenPixelsToMm(int pixels) { return pixels * 25.4 / ScreenPixelsPerInch(); }

TQRPrintable::TQRPrintable(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 65, 17); }

void TQRPrintable::SetParent(TWinControl* parent) {
  TCustomControl::SetParent(parent);
  auto* band = dynamic_cast<TQRBand*>(parent);
  ParentReport = band ? band->ParentReport : nullptr;
}

TQRPrintableSize TQRPrintable::Size() const {
  return {ScreenPixelsToMm(GetLeft()), ScreenPixelsToMm(GetTop()), ScreenPixelsToMm(GetWidth()),
          ScreenPixelsToMm(GetHeight())};
}

TRect TQRPrintable::PixelBox(double OfsX, double OfsY, double height) const {
  TQRPrinter* p = ParentReport->QRPrinter;
  TQRPrintableSize s = Size();
  return {p->XPos(OfsX + s.Left), p->YPos(OfsY + s.Top), p->XPos(OfsX + s.Left + s.Width),
          p->YPos(OfsY + s.Top + height)};
}

namespace {

// Frame lines inside the box, each Width pixels thick.
void AddFrame(TQRPrinter* printer, const TQRFrame& frame, const TRect& box) {
  int w = std::max(frame.Width, 1), half = w / 2;
  auto line = [&](int x0, int y0, int x1, int y1) {
    TQRDrawing d;
    d.Kind = TQRDrawing::dkLine;
    d.Box = {x0, y0, x1, y1};
    d.Color = frame.Color;
    d.PenWidth = w;
    d.PenStyle = frame.Style;
    printer->AddDrawing(std::move(d));
  };
  if (frame.Style == psClear) return;
  if (frame.DrawLeft) line(box.Left + half, box.Top, box.Left + half, box.Bottom);
  if (frame.DrawTop) line(box.Left, box.Top + half, box.Right, box.Top + half);
  if (frame.DrawRight) line(box.Right - w + half, box.Top, box.Right - w + half, box.Bottom);
  if (frame.DrawBottom) line(box.Left, box.Bottom - w + half, box.Right, box.Bottom - w + half);
}

}  // namespace

void TQRPrintable::DrawFrame(const TRect& box) { AddFrame(ParentReport->QRPrinter, Frame, box); }

void TQRPrintable::Print(double OfsX, double OfsY) {
  if (ParentReport) DrawFrame(PixelBox(OfsX, OfsY, Size().Height));
}

namespace {

// Texts go in with their length, so that no text can pass for another's end
// and the next value's start.
void AddText(std::ostream& state, const std::string& text) { state << text.size() << ':' << text << ' '; }

void AddFrameState(std::ostream& state, const TQRFrame& f) {
  state << f.DrawLeft << f.DrawTop << f.DrawRight << f.DrawBottom << ' ' << f.Width << ' ' << f.Color << ' '
        << int(f.Style) << ' ';
}

}  // namespace

void TQRPrintable::AddPrintState(std::ostream& state) {
  const TFont* font = GetFont();
  state << typeid(*this).name() << ' ' << GetLeft() << ' ' << GetTop() << ' ' << GetWidth() << ' ' << GetHeight()
        << ' ' << GetEnabled() << ' ' << GetColor() << ' ';
  AddText(state, font->Name);
  state << font->Height << ' ' << font->Color << ' ' << int(font->Charset) << ' ' << unsigned(font->Style) << ' '
        << int(font->Pitch) << ' ' << font->Orientation << ' ';
  AddText(state, GetCaption());
  AddFrameState(state, Frame);
}

// Bands -------------------------------------------------------------------------------

TQRBand::TQRBand(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clWhite);
  SetBounds(0, 0, 0, 40);
  SetAlign(alTop);
}

void TQRBand::SetParent(TWinControl* parent) {
  TCustomControl::SetParent(parent);
  ParentReport = dynamic_cast<TQuickRep*>(parent);
  for (TQRPrintable* c : Printables()) c->ParentReport = ParentReport;
}

std::vector<TQRPrintable*> TQRBand::Printables() const {
  std::vector<TQRPrintable*> list;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* c = dynamic_cast<TQRPrintable*>(Controls(i))) list.push_back(c);
  return list;
}

double TQRBand::NeededHeight() {
  double height = ScreenPixelsToMm(GetHeight());
  for (TQRPrintable* c : Printables())
    if (c->GetEnabled()) height = std::max(height, c->Size().Top + c->NeededHeight());
  return height;
}

double TQRBand::ContentWidth() const {
  double width = 0;
  for (TQRPrintable* c : Printables())
    if (c->GetEnabled()) width = std::max(width, c->Size().Left + c->Size().Width);
  return width;
}

double TQRBand::CardLeft() const { return CardPrints() ? Card->Size().Left : 0; }

double TQRBand::CardWidth() const {
  return CardPrints() ? Card->Size().Width : ContentWidth();
}

double TQRBand::CardHeight() const {
  const double band = ScreenPixelsToMm(GetHeight());
  return CardPrints() ? std::max(band, Card->Size().Top + Card->Size().Height) - CardSpacing() : band;
}

namespace {

// The band's own fill, or its frame drawn around the band's box, shows the
// whole band: then the band is the card, its blanks part of it.
bool BandBoxShows(const TQRBand& band) {
  const TQRFrame& frame = band.Frame;
  const bool framed = (frame.DrawLeft || frame.DrawTop || frame.DrawRight || frame.DrawBottom) &&
                      frame.Style != psClear && !(band.FrameAround && band.FrameAround->GetParent() == &band);
  return framed || (band.GetColor() != clWhite && band.GetColor() != clNone);
}

}  // namespace

double TQRBand::CardSpacing() const {
  if (!CardPrints() || BandBoxShows(*this)) return 0;
  return std::max(ScreenPixelsToMm(GetHeight()) - (Card->Size().Top + Card->Size().Height), 0.0);
}

double TQRBand::CardOwnHeight() const {
  return CardPrints() && !BandBoxShows(*this) ? CardHeight() - Card->Size().Top : CardHeight();
}

bool TQRBand::CardPrints() const { return Card && Card->GetParent() == this && Card->GetEnabled(); }

void TQRBand::PrintAt(double x, double y, double width, double height) {
  TQRPrinter* p = ParentReport->QRPrinter;
  // A column narrower than the card's reach moves the card left into the
  // room the band leaves before it, so that it ends within the column.
  const double reach = CardLeft() + CardWidth();
  const double boxLeft = x;
  if (reach > width) x -= std::min(reach - width, CardLeft());
  TRect box{p->XPos(boxLeft), p->YPos(y), p->XPos(boxLeft + width), p->YPos(y + height)};
  if (GetColor() != clWhite && GetColor() != clNone) {
    TQRDrawing fill;
    fill.Box = box;
    fill.Color = GetColor();
    p->AddDrawing(std::move(fill));
  }
  // Room around each printable for what it draws past its box (shadows).
  constexpr int kMargin = 32;
  int pageW = p->XPos(p->PaperWidthMm()), pageH = p->YPos(p->PaperLengthMm());
  for (TQRPrintable* c : Printables()) {
    if (!c->GetEnabled()) continue;
    TQRPrintableSize s = c->Size();
    TRect area{std::max(p->XPos(x + s.Left) - kMargin, 0), std::max(p->YPos(y + s.Top) - kMargin, 0),
               std::min(p->XPos(x + s.Left + s.Width) + kMargin, pageW),
               std::min(p->YPos(y + s.Top + c->NeededHeight()) + kMargin, pageH)};
    p->BeginCapture(area);
    try {
      c->Print(x, y);
    } catch (...) {
      p->EndCapture();
      throw;
    }
    p->EndCapture();
  }
  TRect frameBox = box;
  if (FrameAround && FrameAround->GetParent() == this) {
    const TQRPrintableSize s = FrameAround->Size();
    frameBox = {p->XPos(x + s.Left), p->YPos(y + s.Top), p->XPos(x + s.Left + s.Width),
                p->YPos(y + s.Top + s.Height)};
  }
  AddFrame(p, Frame, frameBox);
}

// Report --------------------------------------------------------------------------------

TQuickRep::TQuickRep(TComponent* AOwner) : TCustomControl(AOwner), QRPrinter(new TQRPrinter(this)) {}

// The printer goes first, so that a preview showing it lets go of it.
TQuickRep::~TQuickRep() { QRPrinter->Free(); }

int TQuickRep::BandCount() const {
  int count = 0;
  for (int i = 0; i < ControlCount(); ++i) count += dynamic_cast<TQRBand*>(Controls(i)) != nullptr;
  return count;
}

TQRBand* TQuickRep::Bands(int index) const {
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* band = dynamic_cast<TQRBand*>(Controls(i)); band && index-- == 0) return band;
  return nullptr;
}

TQRBand* TQuickRep::BandOfType(TQRBandType type) const {
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* band = dynamic_cast<TQRBand*>(Controls(i)); band && band->BandType == type && band->GetEnabled())
      return band;
  return nullptr;
}

struct TQuickRep::TLayout {
  TCardSheet sheet;
  int column = 0;
  double y = 0;
};

void TQuickRep::StartPage(TLayout& layout) {
  QRPrinter->NewPage();
  pageNumber_ = QRPrinter->PageNumber();
  layout.column = 0;
  layout.y = layout.sheet.Top;
}

void TQuickRep::FinishPage(TLayout& layout) {
  bandPrint_ = ++bandPrints_;
  if (TQRBand* footer = BandOfType(rbPageFooter))
    footer->PrintAt(layout.sheet.Left, layout.sheet.FooterTop, layout.sheet.FullWidth,
                    ScreenPixelsToMm(footer->GetHeight()));
  if (QRPrinter->OnPageAvailable) {
    QRPrinter->FinishDeferred();  // the page is shown whole
    QRPrinter->OnPageAvailable(pageNumber_);
  }
}

void TQuickRep::PrintDetail(TLayout& layout) {
  TQRBand* detail = BandOfType(rbDetail);
  if (!detail) return;
  ++detailNumber_;
  bandPrint_ = ++bandPrints_;
  const TCardSheet& sheet = layout.sheet;
  const double height = detail->NeededHeight();
  // A card that does not fit goes to the next column or page, the blank
  // below it needing no room; one taller than a whole column prints alone
  // at the top of one, cut at its end.
  if (!sheet.Holds(layout.y, height - detail->CardSpacing()) && layout.y > sheet.Top) {
    if (++layout.column >= sheet.Columns) {
      FinishPage(layout);
      StartPage(layout);
    }
    layout.y = sheet.Top;
  }
  double x = sheet.Left + layout.column * (sheet.ColumnWidth + Page.ColumnSpace);
  // The card's printables read their record as it stands at one moment,
  // the files locked and looked at once for the whole card.
  auto print = [&] { detail->PrintAt(x, layout.y, sheet.ColumnWidth, height); };
  if (DataSet) DataSet->ReadTogether(print);
  else print();
  layout.y += height;
}

std::string TQuickRep::PrintState() {
  std::ostringstream state;
  state.precision(17);
  state << static_cast<const void*>(DataSet) << ' ' << (DataSet ? DataSet->ChangeCount() : 0) << ' '
        << int(Page.GetPaperSize()) << ' ' << int(Page.Orientation) << ' ' << Page.Columns;
  for (int value = TQRPage::pvBottomMargin; value <= TQRPage::pvColumnSpace; ++value) state << ' ' << Page.GetValue(value);
  // Another printer may leave another part of the paper to print on.
  const TQueueMargins printer = PrinterMargins();
  state << ' ' << printer.Left << ' ' << printer.Top << ' ' << printer.Right << ' ' << printer.Bottom;
  for (int i = 0; i < ControlCount(); ++i) {
    auto* band = dynamic_cast<TQRBand*>(Controls(i));
    if (!band) continue;
    state << "\n" << int(band->BandType) << ' ' << band->GetEnabled() << ' ' << band->GetWidth() << ' '
          << band->GetHeight() << ' ' << band->GetColor() << ' ';
    AddFrameState(state, band->Frame);
    state << static_cast<const void*>(band->FrameAround) << ' ' << static_cast<const void*>(band->Card) << ' ';
    for (TQRPrintable* printable : band->Printables()) {
      state << "\n";
      printable->AddPrintState(state);
    }
  }
  return state.str();
}

TQueueMargins TQuickRep::PrinterMargins() const {
  return Printer()->TargetMargins(Page.Width, Page.Length, Page.Orientation);
}

bool TQuickRep::PreparedIsCurrent() {
  // The printer's pages may have been dropped since (Cleanup).
  return !preparedState_.empty() && QRPrinter->PageCount() == pageCount_ && preparedState_ == PrintState();
}

void TQuickRep::Prepare() {
  preparedState_.clear();
  TCardSheetInput input;
  input.PageWidth = Page.PageWidth();
  input.PageLength = Page.PageLength();
  input.Margins = {Page.LeftMargin, Page.TopMargin, Page.RightMargin, Page.BottomMargin};
  input.PrinterMargins = PrinterMargins();
  input.Columns = Page.Columns;
  input.ColumnSpace = Page.ColumnSpace;
  if (TQRBand* footer = BandOfType(rbPageFooter)) input.FooterHeight = ScreenPixelsToMm(footer->GetHeight());
  double cardTop = 0;  // the blank above the card in its band
  if (TQRBand* detail = BandOfType(rbDetail)) {
    input.HasCard = true;
    input.CardWidth = detail->CardWidth();
    input.CardHeight = detail->CardHeight();
    input.CardSpacing = detail->CardSpacing();
    cardTop = detail->CardHeight() - detail->CardOwnHeight();
  }
  TLayout layout;
  layout.sheet = LayOutCardSheet(input);
  if (layout.sheet.Refusal == TCardSheetRefusal::NoRoom) throw EQRError("页边距过大，页面上没有报表的位置");
  if (layout.sheet.Refusal == TCardSheetRefusal::CardTooBig)
    throw EQRError(CardDoesNotFitText(input, cardTop));

  pageCount_ = 0;
  detailNumber_ = 0;
  QRPrinter->BeginDoc(input.PageWidth, input.PageLength);
  struct TBandPrintEnds {
    uint64_t& bandPrint;
    ~TBandPrintEnds() { bandPrint = 0; }
  } bandPrintEnds{bandPrint_};
  try {
    PrepareDoc(layout);
  } catch (...) {
    // Parts still being drawn go on their pages while their printables
    // are there; a second failure among them adds nothing to the first.
    for (bool placed = false; !placed;) {
      try {
        QRPrinter->FinishDeferred();
        placed = true;
      } catch (...) {
      }
    }
    // The pages so far serve nothing: their temporary file goes at once.
    QRPrinter->Cleanup();
    throw;
  }
  if (QRPrinter->OnProgress) QRPrinter->OnProgress(100);
  pageCount_ = QRPrinter->PageCount();
  pageNumber_ = 0;
  preparedState_ = PrintState();
}

void TQuickRep::PrepareDoc(TLayout& layout) {
  StartPage(layout);
  if (DataSet) {
    if (!DataSet->GetActive()) DataSet->Open();
    int total = DataSet->RecordCount();
    int saved = DataSet->GetRecNo();
    // The printables read the fields themselves; the data-aware controls on
    // screen need not follow (and redraw) every record the report walks.
    DataSet->DisableControls();
    try {
      DataSet->First();
      for (int done = 0; !DataSet->Eof(); ++done) {
        PrintDetail(layout);
        if (QRPrinter->OnProgress && total > 0) QRPrinter->OnProgress(done * 100 / total);
        DataSet->Next();
      }
      // The cursor goes back where the caller had it.
      if (saved > 0 && DataSet->RecordCount() > 0) DataSet->SetRecNo(saved);
    } catch (...) {
      DataSet->EnableControls();
      throw;
    }
    DataSet->EnableControls();
  } else {
    PrintDetail(layout);
  }
  FinishPage(layout);
  QRPrinter->EndDoc();
}

int TQuickRep::Print() {
  // The pages are laid out for the printer this print goes to.
  TPrinter::TTargetHold target(Printer());
  if (!PreparedIsCurrent()) Prepare();
  int first = PrinterSettings.FirstPage > 0 ? PrinterSettings.FirstPage : 1;
  int last = PrinterSettings.LastPage > 0 ? PrinterSettings.LastPage : pageCount_;
  try {
    return PrintPages(first, last);
  } catch (const EAbort&) {
    throw;  // the user cancelled: the pages stay for the next print
  } catch (...) {
    // A failed print gives its temporary space back at once (a full
    // temporary folder is the usual cause); the next print prepares anew.
    QRPrinter->Cleanup();
    throw;
  }
}

int TQuickRep::PrintPages(int first, int last) {
  TPrinter* printer = Printer();
  printer->Title = ReportTitle;
  return QRPrinter->Print(printer, first, last, PrinterSettings.Copies, PrinterSettings.Collate);
}

void TQuickRep::ProposedRange(int& first, int& last) const {
  const int count = std::max(1, pageCount_);
  first = PrinterSettings.FirstPage >= 1 && PrinterSettings.FirstPage <= count ? PrinterSettings.FirstPage : 1;
  last = PrinterSettings.LastPage >= first && PrinterSettings.LastPage <= count ? PrinterSettings.LastPage : count;
}

std::string TQuickRep::CopiesNote() const {
  if (PrinterSettings.Copies <= 1) return std::string();
  return "\n（共打印 " + std::to_string(PrinterSettings.Copies) + " 份，份数在“页面设置”中更改）";
}

bool TQuickRep::PrinterSetup() {
  TPrinter* printer = Printer();
  printer->RefreshPrinters();
  TPrintDialog dialog(nullptr);
  // The printer every print uses, shown and changed here as in 打印机设置.
  const int before = dialog.PrinterIndex = printer->GetPrinterIndex();
  dialog.Copies = PrinterSettings.Copies;
  dialog.Collate = PrinterSettings.Collate;
  // The page as it prints: a page wider than long lies across.
  dialog.Landscape = Page.LiesAcross();
  dialog.MinPage = 1;
  dialog.MaxPage = std::max(1, pageCount_);
  const bool ranged = PrinterSettings.FirstPage > 0 || PrinterSettings.LastPage > 0;
  dialog.PrintRange = ranged ? prPageNums : prAllPages;
  dialog.FromPage = PrinterSettings.FirstPage > 0 ? PrinterSettings.FirstPage : 1;
  dialog.ToPage = PrinterSettings.LastPage > 0 ? PrinterSettings.LastPage : dialog.MaxPage;
  if (!dialog.Execute()) return false;
  printer->ConfirmPrinter(dialog.PrinterIndex != before ? dialog.PrinterIndex : -1);
  PrinterSettings.Copies = dialog.Copies;
  PrinterSettings.Collate = dialog.Collate;
  Page.SetLiesAcross(dialog.Landscape);
  const bool all = dialog.PrintRange == prAllPages;
  PrinterSettings.FirstPage = all ? 0 : dialog.FromPage;
  PrinterSettings.LastPage = all ? 0 : dialog.ToPage;
  return true;
}

void TQuickRep::Preview() {
  Prepare();
  if (OnPreview) OnPreview(this);
}
