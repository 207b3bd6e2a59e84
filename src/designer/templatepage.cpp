#include "designer/templatepage.h"

#include <cmath>
#include <cstdio>

#include "platform/dialogs/commdlg.h"
#include "platform/report/qreport.h"

namespace {

constexpr int kPaperSlot = 70;
constexpr int kLengthMmSlot = 69;
// The report's page as designed, which every template of older programs
// printed on: its length was all they kept.
constexpr double kDesignedWidth = 210;
// Millimetres the template's page may have (its length slot's range).
constexpr int kMostMm = 10000;

int Hundredths(double mm) { return int(std::lround(mm * 100)); }

// The paper's code when the page lies on the paper of `code` (either way
// round), else the code of a known paper of its size, else DMPAPER_USER.
int PaperOf(int code, double width, double length) {
  const int w = Hundredths(width), l = Hundredths(length);
  const int ofSize = PaperCodeOfSize(w, l);
  int paperWidth = 0, paperLength = 0;
  if (ofSize != DMPAPER_USER && PaperSizeOfCode(code, paperWidth, paperLength) &&
      PaperCodeOfSize(paperWidth, paperLength) == ofSize)
    return code;
  return ofSize;
}

}  // namespace

bool TemplatePage::operator==(const TemplatePage& other) const {
  return paper == other.paper && Hundredths(width) == Hundredths(other.width) &&
         Hundredths(length) == Hundredths(other.length);
}

namespace {

// Whether the template's page is given by its exact sizes. They count
// only beside the length they round down to: a program that changed the
// length alone left them behind.
bool HoldsExactSizes(const CardTemplate& design) {
  const auto& p = design.pageData;
  const auto inRange = [](int hundredths) { return hundredths >= 100 && hundredths <= kMostMm * 100; };
  return inRange(p[kPageWidthSlot]) && inRange(p[kPageLengthSlot]) &&
         p[kPageLengthSlot] / 100 == p[kLengthMmSlot];
}

std::string Mm(double mm) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", mm);
  return text;
}

}  // namespace

std::string TemplatePageFault(const CardTemplate& design) {
  const TemplatePage page = PageOfTemplate(design);
  const bool exact = HoldsExactSizes(design);
  struct Side {
    int slot;
    double mm;
    const char* name;
  };
  // The width of a page without exact sizes is the report's own.
  const Side sides[] = {{exact ? kPageWidthSlot : -1, page.width, "宽"},
                        {exact ? kPageLengthSlot : kLengthMmSlot, page.length, "高"}};
  for (const Side& side : sides) {
    if (side.slot < 0) continue;
    if (Hundredths(side.mm) >= kLeastPaperSide && Hundredths(side.mm) <= kMostPaperSide) continue;
    const bool hundredths = side.slot != kLengthMmSlot;
    return "模板中[Section2]的PageData" + std::to_string(side.slot) + "的值" +
           std::to_string(design.pageData[side.slot]) + "超出范围（" +
           (hundredths ? std::to_string(kLeastPaperSide) : std::string("1")) + "到" +
           (hundredths ? std::to_string(kMostPaperSide) : std::to_string(kMostPaperSide / 100)) + "）：纸张的" +
           side.name + "只能是1到" + Mm(kMostPaperSide / 100.0) + "毫米";
  }
  return std::string();
}

CardTemplate ReadTemplateToOpen(const std::string& path) {
  CardTemplate design = LoadCardTemplate(path);
  const std::string fault = TemplatePageFault(design);
  if (!fault.empty()) throw ECardTemplateError("无法打开模板\"" + path + "\"：" + fault);
  return design;
}

TemplatePage PageOfTemplate(const CardTemplate& design) {
  const auto& p = design.pageData;
  const int width = p[kPageWidthSlot], length = p[kPageLengthSlot], lengthMm = p[kLengthMmSlot];
  TemplatePage page;
  if (HoldsExactSizes(design)) {
    page.width = width / 100.0;
    page.length = length / 100.0;
  } else {
    page.width = kDesignedWidth;
    page.length = lengthMm;
  }
  page.paper = PaperOf(p[kPaperSlot], page.width, page.length);
  return page;
}

void PutTemplatePage(CardTemplate& design, const TemplatePage& page) {
  auto& p = design.pageData;
  p[kPaperSlot] = page.paper;
  // Whole millimetres of the length as kept to the hundredth, so that both
  // agree on reading.
  p[kLengthMmSlot] = Hundredths(page.length) / 100;
  p[kPageWidthSlot] = Hundredths(page.width);
  p[kPageLengthSlot] = Hundredths(page.length);
}

TemplatePage PageOfReport(const TQRPage& page) {
  TemplatePage t;
  t.width = page.PageWidth();
  t.length = page.PageLength();
  t.paper = PaperOf(int(page.GetPaperSize()), t.width, t.length);
  return t;
}

void ApplyTemplatePage(TQRPage& page, const TemplatePage& t) {
  const bool named = t.paper >= int(TQRPaperSize::Letter) && t.paper < int(TQRPaperSize::Custom);
  page.SetPaperSize(named ? TQRPaperSize(t.paper) : TQRPaperSize::Custom);
  page.Orientation = poPortrait;
  page.Width = t.width;
  page.Length = t.length;
}
