#include "platform/report/qreportctrls.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <ostream>

#include "platform/graphics/fonts.h"
#include "platform/report/qreportprinter.h"

namespace {

struct TTextLines {
  std::vector<QString> lines;
  std::vector<int> widths;
  int lineHeight = 0;
};

// The font's height in page pixels, keeping TFont::Height's sign.
int PageFontHeight(const TFont& font) {
  int ppi = font.PixelsPerInch > 0 ? font.PixelsPerInch : ScreenPixelsPerInch();
  return int(std::lround(double(font.Height) * TQRPrinter::RecordDpi / ppi));
}

}  // namespace

// A label's font as its lines are measured: made once for as long as the
// font stays (a batch lays out each label's text once a card).
struct TQRCustomLabel::TMeasuringFont {
  TMeasuringFont(const std::string& name, int height, TFontStyles style)
      : name(name), height(height), style(style), font(MakeQFont(name, height, style)), metrics(font),
        lineHeight(int(FontCell(font).Height)) {}
  std::string name;
  int height;
  TFontStyles style;
  QFont font;
  QFontMetrics metrics;
  int lineHeight;
};

namespace {

using TMeasuringFont = TQRCustomLabel::TMeasuringFont;

// Lines of `text`: at line breaks, and with wrapWidth above 0 wherever a
// line would be wider (between words, or between any two characters where
// a word alone is too wide, as CJK text needs).
TTextLines LayOutText(const std::string& text, const TMeasuringFont& font, int wrapWidth) {
  const QFont& qfont = font.font;
  const QFontMetrics& metrics = font.metrics;
  TTextLines out;
  out.lineHeight = font.lineHeight;
  QString all = QString::fromStdString(text);
  all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  for (const QString& paragraph : all.split(QLatin1Char('\n'))) {
    if (wrapWidth <= 0 || paragraph.isEmpty()) {
      out.lines.push_back(paragraph);
      out.widths.push_back(metrics.horizontalAdvance(paragraph));
      continue;
    }
    // A paragraph clearly narrower than the box is its one line, as the
    // layout below would find at several times the cost.
    QString whole = paragraph;
    while (whole.endsWith(QLatin1Char(' '))) whole.chop(1);
    const int wholeWidth = metrics.horizontalAdvance(whole);
    if (wholeWidth + 2 < wrapWidth) {
      out.lines.push_back(whole);
      out.widths.push_back(wholeWidth);
      continue;
    }
    QTextLayout layout(paragraph, qfont);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(wrapWidth);
      QString part = paragraph.mid(line.textStart(), line.textLength());
      while (part.endsWith(QLatin1Char(' '))) part.chop(1);
      out.lines.push_back(part);
      out.widths.push_back(metrics.horizontalAdvance(part));
    }
    layout.endLayout();
  }
  return out;
}

// True when a line's glyphs lie inside `clip` whatever the resolution it
// is played back at: its cell below the clip's top and above its bottom by
// an eighth of a line, and its advance clear of the right edge by a quarter
// of a line and four page pixels a character (the glyphs' overhang and the
// rounding of each advance at a coarse resolution). Slanted glyphs may lean
// past the left edge, so italic text keeps its clip.
bool LineInside(const TRect& clip, int x, int y, int width, int lineHeight, int characters, TFontStyles style) {
  if (style & fsItalic) return false;
  const int64_t right = int64_t(x) + width + lineHeight / 4 + 4 * int64_t(characters);
  return x >= clip.Left && y >= clip.Top && right <= clip.Right && int64_t(y) + lineHeight + lineHeight / 8 <= clip.Bottom;
}

}  // namespace

TQRCustomLabel::TQRCustomLabel(TComponent* AOwner) : TQRPrintable(AOwner) { SetColor(clWhite); }

struct TQRCustomLabel::TLaidOutText {
  std::string text, fontName;
  int fontHeight = 0, wrapWidth = 0;
  TFontStyles fontStyle = 0;
  TTextLines lines;
};

std::shared_ptr<const TQRCustomLabel::TLaidOutText> TQRCustomLabel::LaidOut(const std::string& text, int wrapWidth) {
  const TFont& font = *GetFont();
  const int height = PageFontHeight(font);
  const TLaidOutText* kept = laidOut_.get();
  if (kept && kept->text == text && kept->wrapWidth == wrapWidth && kept->fontName == font.Name &&
      kept->fontHeight == height && kept->fontStyle == font.Style)
    return laidOut_;
  auto fresh = std::make_shared<TLaidOutText>();
  fresh->text = text;
  fresh->fontName = font.Name;
  fresh->fontHeight = height;
  fresh->wrapWidth = wrapWidth;
  fresh->fontStyle = font.Style;
  if (!measuring_ || measuring_->name != font.Name || measuring_->height != height || measuring_->style != font.Style)
    measuring_ = std::make_shared<const TMeasuringFont>(font.Name, height, font.Style);
  fresh->lines = LayOutText(text, *measuring_, wrapWidth);
  laidOut_ = fresh;
  return laidOut_;
}

const std::string& TQRCustomLabel::RecordText() {
  const uint64_t band = ParentReport ? ParentReport->BandPrint() : 0;
  if (band == 0 || band != textBand_) {
    recordText_ = TextToPrint();
    textBand_ = band;
  }
  return recordText_;
}

double TQRCustomLabel::NeededHeight() {
  double height = Size().Height;
  if (!AutoStretch || !ParentReport) return height;
  TQRPrinter* p = ParentReport->QRPrinter;
  const std::shared_ptr<const TLaidOutText> laidOut = LaidOut(RecordText(), WordWrap ? p->XPos(Size().Width) : 0);
  const TTextLines& text = laidOut->lines;
  return std::max(height, TQRPrinter::ToMm(int(text.lines.size()) * text.lineHeight));
}

void TQRCustomLabel::Print(double OfsX, double OfsY) {
  if (!ParentReport) return;
  TQRPrinter* p = ParentReport->QRPrinter;
  TRect box = PixelBox(OfsX, OfsY, NeededHeight());
  const std::shared_ptr<const TLaidOutText> laidOut = LaidOut(RecordText(), WordWrap ? box.Width() : 0);
  const TTextLines& text = laidOut->lines;
  if (!Transparent) {
    TQRDrawing fill;
    fill.Box = box;
    fill.Color = GetColor();
    p->AddDrawing(std::move(fill));
  }
  TRect clip = box;
  if (AutoSize && !WordWrap) {
    for (int w : text.widths) clip.Right = std::max(clip.Right, box.Left + w);
    clip.Bottom = std::max(clip.Bottom, box.Top + int(text.lines.size()) * text.lineHeight);
  }
  const TFont& font = *GetFont();
  for (size_t i = 0; i < text.lines.size(); ++i) {
    int y = box.Top + int(i) * text.lineHeight;
    if (y >= clip.Bottom) break;
    if (text.lines[i].isEmpty()) continue;
    int x = box.Left;
    if (Alignment == taRightJustify) x = box.Right - text.widths[i];
    if (Alignment == taCenter) x = box.Left + (box.Width() - text.widths[i]) / 2;
    TQRDrawing d;
    d.Kind = TQRDrawing::dkText;
    // A line well inside its box needs no clip (an empty box): each clip
    // costs the PDF a saved state, a path and the state set again.
    if (!LineInside(clip, x, y, text.widths[i], text.lineHeight, int(text.lines[i].size()), font.Style)) d.Box = clip;
    d.X = x;
    d.Y = y;
    d.Color = font.Color;
    d.FontName = font.Name;
    d.FontHeight = PageFontHeight(font);
    d.FontStyle = font.Style;
    d.Text = text.lines[i].toStdString();
    p->AddDrawing(std::move(d));
  }
  DrawFrame(box);
}

void TQRCustomLabel::AddPrintState(std::ostream& state) {
  TQRPrintable::AddPrintState(state);
  state << int(Alignment) << AutoSize << AutoStretch << WordWrap << Transparent << ' ';
}

void TQRDBText::AddPrintState(std::ostream& state) {
  TQRCustomLabel::AddPrintState(state);
  state << static_cast<const void*>(DataSet) << ' ' << (DataSet ? DataSet->ChangeCount() : 0) << ' ' << DataField.size()
        << ':' << DataField << ' ';
}

void TQRSysData::AddPrintState(std::ostream& state) {
  TQRCustomLabel::AddPrintState(state);
  state << int(Data) << ' ' << Text.size() << ':' << Text << ' ';
}

void TQRImage::AddPrintState(std::ostream& state) {
  TQRPrintable::AddPrintState(state);
  state << Stretch << Center << Picture->Transparent << ' ' << Picture->TransparentColor << ' ' << Picture->ContentKey()
        << ' ';
}

std::string TQRDBText::TextToPrint() {
  if (DataSet == nullptr || !DataSet->GetActive() || DataField.empty()) return "";
  return DataSet->FieldByName(DataField)->GetAsString();
}

std::string TQRSysData::TextToPrint() {
  int value = 0;
  if (ParentReport) value = Data == qrsPageNumber ? ParentReport->PageNumber() : ParentReport->DetailNumber();
  return Text + std::to_string(value);
}

TQRImage::TQRImage(TComponent* AOwner) : TQRPrintable(AOwner), Picture(new TBitmap) {}

TQRImage::~TQRImage() { delete Picture; }

// All that decides what a picture print draws, its box's corner aside.
std::string TQRImage::RepeatKey(const TRect& box) const {
  const TQRImage* self = this;
  const qint64 picture = Picture->Image().cacheKey();  // changes with every change of the pixels
  const int values[] = {box.Width(),   box.Height(),          int(Stretch),      int(Center),
                        int(Picture->Transparent), int(Picture->TransparentColor), int(Frame.DrawLeft),
                        int(Frame.DrawTop), int(Frame.DrawRight), int(Frame.DrawBottom), Frame.Width,
                        int(Frame.Color), int(Frame.Style)};
  std::string key(reinterpret_cast<const char*>(&self), sizeof self);
  key.append(reinterpret_cast<const char*>(&picture), sizeof picture);
  key.append(reinterpret_cast<const char*>(values), sizeof values);
  return key;
}

void TQRImage::Print(double OfsX, double OfsY) {
  if (!ParentReport) return;
  TQRPrinter* p = ParentReport->QRPrinter;
  TRect box = PixelBox(OfsX, OfsY, Size().Height);
  // A seal or a logo is the same on every card: worked out once.
  const std::string key = RepeatKey(box);
  if (p->Repeat(key, {box.Left, box.Top})) return;
  p->BeginRepeatable(key, {box.Left, box.Top});
  if (!Picture->GetEmpty()) {
    int pw = Picture->GetWidth(), ph = Picture->GetHeight();
    TRect dest = box;
    if (!Stretch) {
      // One picture pixel per screen pixel.
      int w = p->XPos(ScreenPixelsToMm(pw)), h = p->YPos(ScreenPixelsToMm(ph));
      int dx = Center ? (box.Width() - w) / 2 : 0, dy = Center ? (box.Height() - h) / 2 : 0;
      dest = {box.Left + dx, box.Top + dy, box.Left + dx + w, box.Top + dy + h};
    }
    QImage image = Picture->Image().convertToFormat(QImage::Format_ARGB32);
    if (Picture->Transparent) {
      QRgb key = Picture->TransparentColor == clDefault
                     ? image.pixel(0, ph - 1)
                     : (0xFF000000u | RgbOfColorRef(ColorToRGB(Picture->TransparentColor)));
      for (int y = 0; y < ph; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < pw; ++x)
          if (row[x] == key) row[x] = 0;
      }
    }
    // Cut at the box: the part of the picture inside it.
    TRect shown{std::max(dest.Left, box.Left), std::max(dest.Top, box.Top), std::min(dest.Right, box.Right),
                std::min(dest.Bottom, box.Bottom)};
    if (shown.Width() > 0 && shown.Height() > 0) {
      double sx = double(pw) / dest.Width(), sy = double(ph) / dest.Height();
      QRect part(int((shown.Left - dest.Left) * sx), int((shown.Top - dest.Top) * sy),
                 std::max(1, int(std::lround(shown.Width() * sx))), std::max(1, int(std::lround(shown.Height() * sy))));
      TQRDrawing d;
      d.Kind = TQRDrawing::dkPicture;
      d.Box = shown;
      d.Picture = p->SharePicture(image.copy(part));
      p->AddDrawing(std::move(d));
    }
  }
  DrawFrame(box);
  p->EndRepeatable();
}
