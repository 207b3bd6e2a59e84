/*
 * Maps the source capabilities in TIETWSourceCaps onto the named options of a scanner handle, in
 * both directions. IETW_ReadCapabilities fills each list from the scanner's option (a range, a
 * number list or the single current value) or from a fixed fallback. IETW_ReadChosenSettings
 * refreshes only the resolutions and the pixel type, and keeps their change marks.
 * IETW_SendCapabilities writes back only lists marked ielCurrentValue, plus the source, the pixel
 * type and an enabled frame. Pixel types 0, 1 and 2 come from mode names, with grey at depth 1
 * counted as 0. Lengths are millimetres on the scanner side and inches in caps.
 */
#include "imaging/io/imscancaps.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// For example, a br-x maximum of 215.9 mm reads as a PhysicalWidth of 8.5 inches.
constexpr double kMMPerInch = 25.4;

// Each char goes through unsigned char before std::tolower, so negative chars in non-ASCII names
// are not passed to it.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The pixel type a scan mode stands for; -1 for modes with no pixel type.
int PixelTypeOfMode(const std::string& mode) {
  // Names compare case-insensitively, so "Gray" and "GRAY" both give 1; 0 is black and white, 1
  // grey and 2 colour.
  std::string m = Lower(mode);
  if (m == "lineart" || m == "binary" || m == "black & white" || m == "black&white") return 0;
  if (m == "gray" || m == "grey" || m == "grayscale") return 1;
  if (m == "color" || m == "colour" || m == "rgb") return 2;
  return -1;
}

// The scanner's mode that stands for a pixel type; '' when none.
std::string ModeOfPixelType(const TSaneOption& mode, int type) {
  // The first mode in the scanner's own order wins, so with both "Gray" and "Grayscale" offered
  // the earlier one is used.
  for (const std::string& s : mode.Strings)
    if (PixelTypeOfMode(s) == type) return s;
  return "";
}

// A number list needs an exact match and a range includes both bounds; a missing or unconstrained
// depth option gives false.
bool DepthOffers(TSaneHandle& scanner, double depth) {
  TSaneOption o;
  if (!scanner.FindOption("depth", o)) return false;
  if (o.Constraint == scNumbers) return std::find(o.Numbers.begin(), o.Numbers.end(), depth) != o.Numbers.end();
  if (o.Constraint == scRange) return depth >= o.Min && depth <= o.Max;
  return false;
}

// Reads a number option into a list: a range gives the range and the
// current value, a list of numbers the items and the current value.
bool ReadList(TSaneHandle& scanner, const std::string& name, TIEDoubleList& list) {
  list.Clear();
  TSaneOption o;
  // An inactive or non-numeric option leaves the list empty and returns false, which callers here
  // ignore, so the capability simply has no items.
  if (!scanner.FindOption(name, o) || !o.Active || (o.Kind != svInt && o.Kind != svFixed)) return false;
  double current = 0;
  if (!scanner.GetNumber(name, current)) return false;
  // A range keeps only min, max and step with no items; e.g. 75 to 1200 step 1 gives an empty item
  // list with current value 300.
  if (o.Constraint == scRange) {
    list.SetRangeMin(o.Min);
    list.SetRangeMax(o.Max);
    list.SetRangeStep(o.Step);
  } else if (o.Constraint == scNumbers) {
    for (double v : o.Numbers) list.Add(v);
  } else {
    // With no constraint the current value is the only item.
    list.Add(current);
  }
  list.SetCurrentValue(current);
  return true;
}

// Falls back to the shared "resolution" option when the scanner has no active option of its own;
// IETW_SendCapabilities detects this by comparing the two names it gets.
const char* ResolutionOption(TSaneHandle& scanner, const char* own) {
  TSaneOption o;
  return scanner.FindOption(own, o) && o.Active ? own : "resolution";
}

void ReadPixelTypes(TSaneHandle& scanner, TIEIntegerList& list) {
  list.Clear();
  TSaneOption mode;
  // Without a string list of modes the list stays empty, and IETW_SendCapabilities then skips the
  // pixel type.
  if (!scanner.FindOption("mode", mode) || mode.Constraint != scStrings) return;
  std::vector<int> types;
  for (const std::string& s : mode.Strings)
    if (int t = PixelTypeOfMode(s); t >= 0) types.push_back(t);
  // Grey at one bit a pixel is black and white.
  bool greyAtOneBit = std::count(types.begin(), types.end(), 1) && DepthOffers(scanner, 1);
  if (greyAtOneBit) types.push_back(0);
  // Sorting and removing duplicates leaves each code once in order; e.g. "Lineart", "Gray",
  // "Color" plus grey at one bit give 0, 1, 2.
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  for (int t : types) list.Add(t);
  std::string current;
  // Depth stays 8 when it cannot be read, so grey is reported as grey unless a depth of 1 is
  // actually read.
  double depth = 8;
  scanner.GetString("mode", current);
  scanner.GetNumber("depth", depth);
  int type = PixelTypeOfMode(current);
  if (type == 1 && depth == 1) type = 0;
  // A mode with no pixel type, or a failed read, reports 0 as current.
  list.SetCurrentValue(type < 0 ? 0 : type);
}

bool SendPixelType(TSaneHandle& scanner, int type) {
  TSaneOption mode;
  if (!scanner.FindOption("mode", mode)) return false;
  // Out-of-range types are clamped, so -1 asks for black and white and 5 for colour.
  type = std::clamp(type, 0, 2);
  std::string name = ModeOfPixelType(mode, type);
  if (!name.empty()) {
    // The mode is set first, and DepthOffers then reads the depth option again, after the mode
    // change.
    if (!scanner.SetString("mode", name)) return false;
    // Modes with several depths take 8 bits a sample for grey and colour.
    if (type != 0 && DepthOffers(scanner, 8)) scanner.SetNumber("depth", 8);
    return true;
  }
  // With no black-and-white mode, type 0 is sent as the grey mode at depth 1, the same pairing
  // ReadPixelTypes reports as type 0.
  if (type == 0) {
    std::string grey = ModeOfPixelType(mode, 1);
    return !grey.empty() && scanner.SetString("mode", grey) && scanner.SetNumber("depth", 1);
  }
  // Grey or colour with no matching mode fails, and IETW_SendCapabilities then returns false.
  return false;
}

// A name containing "feeder", "adf" or "duplex" in any case counts as a feeder, so a duplex source
// is both feeder and duplex.
bool IsFeeder(const std::string& source) {
  const std::string c = Lower(source);
  return c.find("feeder") != std::string::npos || c.find("adf") != std::string::npos ||
         c.find("duplex") != std::string::npos;
}

bool IsDuplex(const std::string& source) { return Lower(source).find("duplex") != std::string::npos; }

// The feeder and duplex are scan sources of their own; some scanners also
// have a switch or a list for both sides of the page.
void SendFeeder(TSaneHandle& scanner, bool feeder, bool duplex) {
  TSaneOption source;
  std::string current;
  if (scanner.FindOption("source", source) && scanner.GetString("source", current)) {
    std::string chosen = IETW_ChooseScanSource(source.Strings, current, feeder, duplex);
    // The source is written only when a different one is chosen.
    if (!chosen.empty() && chosen != current) scanner.SetString("source", chosen);
  }
  TSaneOption o;
  // A boolean duplex switch gets 1 only when both feeder and duplex are wished, and 0 otherwise.
  if (scanner.FindOption("duplex", o) && o.Kind == svBool) scanner.SetNumber("duplex", feeder && duplex);
  // The first adf-mode entry whose duplex naming matches the wish is set; e.g. a one-sided wish
  // picks the first entry without "duplex".
  if (scanner.FindOption("adf-mode", o) && o.Constraint == scStrings)
    for (const std::string& s : o.Strings)
      if (IsDuplex(s) == (feeder && duplex)) {
        scanner.SetString("adf-mode", s);
        break;
      }
}

// A standard paper size code with its portrait width and height in millimetres.
struct TPaper {
  int Code;
  double Width, Height;
};
constexpr TPaper kPapers[] = {{1, 210, 297},       {2, 182, 257},     {3, 215.9, 279.4}, {4, 215.9, 355.6},
                              {5, 148, 210},       {6, 250, 353},     {7, 125, 176},     {9, 279.4, 431.8},
                              {10, 184.15, 266.7}, {11, 297, 420},    {12, 353, 500},    {13, 105, 148},
                              {14, 229, 324},      {15, 162, 229},    {16, 114, 162}};

// The sizes whose page fits the scan area, and the one the area has now
// (0 for none).
void ReadPaperSizes(TSaneHandle& scanner, TIEIntegerList& list) {
  list.Clear();
  TSaneOption x, y;
  // Sizes are listed only when both frame edges are in millimetres; other units leave the list
  // empty.
  if (!scanner.FindOption("br-x", x) || !scanner.FindOption("br-y", y) || x.Unit != suMM || y.Unit != suMM) return;
  double left = 0, top = 0, right = 0, bottom = 0;
  scanner.GetNumber("tl-x", left);
  scanner.GetNumber("tl-y", top);
  scanner.GetNumber("br-x", right);
  scanner.GetNumber("br-y", bottom);
  int current = 0;
  for (const TPaper& p : kPapers) {
    // Half a millimetre of slack: US letter at 215.9 mm fits a 216 mm bed, A3 at 297 mm does not.
    if (p.Width > x.Max + 0.5 || p.Height > y.Max + 0.5) continue;
    list.Add(p.Code);
    // The frame matches a size when width and height are each within 1 mm; e.g. 0..210 by 0..297
    // gives code 1, and a later match replaces an earlier one.
    if (std::abs(right - left - p.Width) < 1 && std::abs(bottom - top - p.Height) < 1) current = p.Code;
  }
  list.SetCurrentValue(current);
}

void SendPaperSize(TSaneHandle& scanner, int code) {
  double w = 0, h = 0;
  // An unknown code sends nothing.
  if (!IETW_PaperSize(code, w, h)) return;
  // Feeders take the page's size; the scan area starts at its corner.
  scanner.SetNumber("page-width", w);
  scanner.SetNumber("page-height", h);
  scanner.SetNumber("tl-x", 0);
  scanner.SetNumber("tl-y", 0);
  scanner.SetNumber("br-x", w);
  scanner.SetNumber("br-y", h);
}

// Scanners that turn the page offer it as an option in degrees; the
// orientation codes 0 to 3 stand for 0, 90, 180 and 270 degrees.
const char* RotationOption(TSaneHandle& scanner, TSaneOption& o) {
  // "rotate" is tried before "rotation"; an option counts only when it is numeric or has a string
  // list.
  for (const char* name : {"rotate", "rotation"})
    if (scanner.FindOption(name, o) && (o.Kind == svInt || o.Kind == svFixed || o.Constraint == scStrings))
      return name;
  return nullptr;
}

void ReadOrientation(TSaneHandle& scanner, TIEIntegerList& list) {
  list.Clear();
  TSaneOption o;
  const char* name = RotationOption(scanner, o);
  // Without a rotation option only code 0 is offered.
  if (!name) {
    list.Add(0);
    return;
  }
  for (int code = 0; code < 4; ++code) {
    const double degrees = code * 90;
    // A quarter turn is offered when the range covers it, the number or string list holds it
    // exactly (strings as "90", not "90.0"), or the option has no constraint.
    bool offered = o.Constraint == scRange    ? degrees >= o.Min && degrees <= o.Max
                   : o.Constraint == scNumbers ? std::find(o.Numbers.begin(), o.Numbers.end(), degrees) != o.Numbers.end()
                   : o.Constraint == scStrings
                       ? std::find(o.Strings.begin(), o.Strings.end(), std::to_string(code * 90)) != o.Strings.end()
                       : true;
    if (offered) list.Add(code);
  }
  double now = 0;
  std::string text;
  if (o.Kind == svString && scanner.GetString(name, text)) now = std::atof(text.c_str());
  else scanner.GetNumber(name, now);
  // Rounds to the nearest quarter turn and wraps with & 3, so 270 gives 3, 100 gives 1 and 360
  // gives 0.
  list.SetCurrentValue(static_cast<int>(std::lround(now / 90)) & 3);
}

void SendOrientation(TSaneHandle& scanner, int code) {
  TSaneOption o;
  const char* name = RotationOption(scanner, o);
  // Codes outside 0 to 3, and scanners without a rotation option, send nothing.
  if (!name || code < 0 || code > 3) return;
  if (o.Kind == svString)
    scanner.SetString(name, std::to_string(code * 90));
  else
    scanner.SetNumber(name, code * 90);
}

// A failed read counts as false.
bool ReadBool(TSaneHandle& scanner, const char* name) {
  double v = 0;
  return scanner.GetNumber(name, v) && v != 0;
}

// Indexed like AcquireFrame: left, top, right, bottom.
const char* const kFrameOptions[4] = {"tl-x", "tl-y", "br-x", "br-y"};

}  // namespace

void IETW_ReadCapabilities(TSaneHandle& scanner, TIETWSourceCaps& caps, bool keepChanges) {
  ReadList(scanner, ResolutionOption(scanner, "x-resolution"), caps.XResolution);
  ReadList(scanner, ResolutionOption(scanner, "y-resolution"), caps.YResolution);
  // Scanners here do not scale: one item, 1.0.
  for (TIEDoubleList* l : {&caps.XScaling, &caps.YScaling}) {
    l->Clear();
    l->Add(1.0);
  }
  ReadList(scanner, "contrast", caps.Contrast);
  ReadList(scanner, "brightness", caps.Brightness);
  double threshold = 0;
  TSaneOption t;
  // A percent value is scaled to 0..255 and truncated, e.g. 50 gives 127; without the option the
  // threshold is 128, which IETW_SendCapabilities does not send.
  if (scanner.FindOption("threshold", t) && scanner.GetNumber("threshold", threshold))
    caps.Threshold = static_cast<int32_t>(t.Unit == suPercent ? threshold * 255 / 100 : threshold);
  else
    caps.Threshold = 128;
  ReadPixelTypes(scanner, caps.PixelType);
  caps.Gamma = 2.2;
  TSaneOption edge;
  // An edge not in millimetres gives a physical size of 0.
  caps.PhysicalWidth = scanner.FindOption("br-x", edge) && edge.Unit == suMM ? edge.Max / kMMPerInch : 0;
  caps.PhysicalHeight = scanner.FindOption("br-y", edge) && edge.Unit == suMM ? edge.Max / kMMPerInch : 0;
  // The feeder and duplex are scan sources of their own.
  TSaneOption source;
  std::string current;
  caps.FeederEnabled = caps.DuplexEnabled = caps.DuplexSupported = false;
  // Feeder and duplex state come from the current source's name; any duplex source in the list
  // marks duplex as supported.
  if (scanner.FindOption("source", source) && scanner.GetString("source", current)) {
    caps.FeederEnabled = IsFeeder(current);
    caps.DuplexEnabled = IsDuplex(current);
    for (const std::string& s : source.Strings)
      if (IsDuplex(s)) caps.DuplexSupported = true;
  }
  TSaneOption duplex;
  if (scanner.FindOption("duplex", duplex) && duplex.Kind == svBool) {
    caps.DuplexSupported = true;
    // A boolean duplex switch that is on enables duplex even when the source's name does not say
    // duplex.
    caps.DuplexEnabled = caps.DuplexEnabled || ReadBool(scanner, "duplex");
  }
  caps.AutoFeed = caps.FeederEnabled;
  caps.FeederLoaded = ReadBool(scanner, "page-loaded");
  TSaneOption loaded;
  caps.PaperDetectable = scanner.FindOption("page-loaded", loaded);
  ReadOrientation(scanner, caps.Orientation);
  {
    // The paper sizes keep their change marks (what the caller chose).
    const uint8_t marks = caps.StandardSize.Changes;
    ReadPaperSizes(scanner, caps.StandardSize);
    caps.StandardSize.Changes = marks;
  }
  caps.Indicators = true;
  // A corner the scanner cannot read keeps its previous value.
  if (caps.AcquireFrameEnabled) {
    for (int i = 0; i < 4; ++i) {
      double mm = 0;
      if (scanner.GetNumber(kFrameOptions[i], mm)) caps.AcquireFrame[i] = mm / kMMPerInch;
    }
  }
  // Clears all these lists' marks; StandardSize is not among them, since its marks were restored
  // above.
  if (!keepChanges) {
    for (TIEList* l : {static_cast<TIEList*>(&caps.XResolution), static_cast<TIEList*>(&caps.YResolution),
                       static_cast<TIEList*>(&caps.XScaling), static_cast<TIEList*>(&caps.YScaling),
                       static_cast<TIEList*>(&caps.PixelType), static_cast<TIEList*>(&caps.Orientation),
                       static_cast<TIEList*>(&caps.Contrast), static_cast<TIEList*>(&caps.Brightness)})
      l->Changes = 0;
  }
}

void IETW_ReadChosenSettings(TSaneHandle& scanner, TIETWSourceCaps& caps) {
  // The change marks stay: what the caller never set is not sent later
  // either (a resolution read back and sent again could round).
  const TIEListChanges x = caps.XResolution.Changes, y = caps.YResolution.Changes, type = caps.PixelType.Changes;
  ReadList(scanner, ResolutionOption(scanner, "x-resolution"), caps.XResolution);
  ReadList(scanner, ResolutionOption(scanner, "y-resolution"), caps.YResolution);
  ReadPixelTypes(scanner, caps.PixelType);
  // The marks are restored only after all three reads, so the reads do not change what is sent
  // later.
  caps.XResolution.Changes = x;
  caps.YResolution.Changes = y;
  caps.PixelType.Changes = type;
}

bool IETW_SendCapabilities(TSaneHandle& scanner, const TIETWSourceCaps& caps) {
  auto sendCurrent = [&](const char* name, const TIEDoubleList& list) {
    // An unmarked list sends nothing.
    if (list.Changes & ielCurrentValue) scanner.SetNumber(name, list.CurrentValue);
  };
  sendCurrent("contrast", caps.Contrast);
  sendCurrent("brightness", caps.Brightness);
  // Other values are converted back for a percent option, e.g. 255 gives 100.
  if (caps.Threshold != 128) {
    TSaneOption t;
    if (scanner.FindOption("threshold", t))
      scanner.SetNumber("threshold", t.Unit == suPercent ? caps.Threshold * 100.0 / 255 : caps.Threshold);
  }
  const char* xName = ResolutionOption(scanner, "x-resolution");
  const char* yName = ResolutionOption(scanner, "y-resolution");
  if (std::string(xName) == yName) {
    // One resolution for both directions: the horizontal one wins unless
    // only the vertical one changed.
    const TIEDoubleList& pick = (caps.XResolution.Changes & ielCurrentValue) ? caps.XResolution : caps.YResolution;
    sendCurrent(xName, pick);
  } else {
    sendCurrent(xName, caps.XResolution);
    sendCurrent(yName, caps.YResolution);
  }
  // The source is sent every time, whatever the lists' marks.
  SendFeeder(scanner, caps.FeederEnabled, caps.DuplexEnabled);
  // An empty pixel type list sends nothing and keeps the result true.
  bool pixelTypeSent = caps.PixelType.GetCount() == 0 || SendPixelType(scanner, caps.PixelType.CurrentValue);
  if (caps.Orientation.Changes & ielCurrentValue) SendOrientation(scanner, caps.Orientation.CurrentValue);
  if (caps.StandardSize.Changes & ielCurrentValue) SendPaperSize(scanner, caps.StandardSize.CurrentValue);
  // Sent after the paper size, so an enabled frame replaces the corners SendPaperSize set.
  if (caps.AcquireFrameEnabled)
    for (int i = 0; i < 4; ++i) scanner.SetNumber(kFrameOptions[i], caps.AcquireFrame[i] * kMMPerInch);
  return pixelTypeSent;
}

std::string IETW_ChooseScanSource(const std::vector<std::string>& sources, const std::string& current, bool feeder,
                                  bool duplex) {
  // A source fits when its feeder naming matches the wish and, for a feeder, its duplex naming
  // matches too.
  auto fits = [&](const std::string& s, bool wantDuplex) {
    return IsFeeder(s) == feeder && (!feeder || IsDuplex(s) == wantDuplex);
  };
  // The wish as it stands first; a feeder without duplex after it.
  for (bool wantDuplex : {feeder && duplex, false}) {
    // The current source beats list order; with duplex wished and no duplex source, the second
    // pass takes a one-sided feeder.
    if (fits(current, wantDuplex)) return current;
    for (const std::string& s : sources)
      if (fits(s, wantDuplex)) return s;
  }
  // When nothing fits, the current source is kept.
  return current;
}

// Outputs are written only when the code is found.
bool IETW_PaperSize(int code, double& widthMM, double& heightMM) {
  for (const TPaper& p : kPapers)
    if (p.Code == code) {
      widthMM = p.Width;
      heightMM = p.Height;
      return true;
    }
  return false;
}
