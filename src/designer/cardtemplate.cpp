/*
 * Reads and writes the template's profile-style text. On reading, the GBK bytes become UTF-8 and
 * are split into sections of keys, and every value is range-checked into a CardTemplate;
 * formatting writes the same keys back and returns GBK. A value that fails a check raises
 * ECardTemplateError naming its section, key and value. Font styles pass through a fixed table of
 * the file's style codes. Values with blanks or quotes at their edges are quoted on writing, so
 * that reading gives them back unchanged.
 */
#include "designer/cardtemplate.h"

#include <cctype>
#include <map>

#include "platform/runtime/gbk.h"

namespace {

// Style code of the file for each of the 16 style sets, indexed by the set.
constexpr int kStyleCodes[16] = {
    16,  // none
    15,  // B
    13,  // I
    14,  // B I
    9,   // U
    11,  // B U
    10,  // I U
    12,  // B I U
    1,   // S
    5,   // B S
    3,   // I S
    4,   // B I S
    2,   // U S
    7,   // B U S
    6,   // I U S
    8,   // B I U S
};

// Bytes up to and including the space count as blank; the cast keeps lead bytes of multi-byte
// characters, which are negative as plain char, out of that set.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Lower(std::string text) {
  // The unsigned cast keeps bytes above 127 from reaching tolower as negative values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The profile-file reading of a key line's value: surrounding blanks go,
// then one pair of surrounding double quotes.
std::string ProfileValue(const std::string& raw) {
  std::string value = Trim(raw);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

// The value as written so that the profile reading gives it back whole.
std::string StoredValue(std::string value) {
  // A line break inside a value would end its key line, so CR and LF become spaces and the rest of
  // the text is kept.
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';
  const bool blankEdge = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
  // Reading trims blanks at the edges and strips one pair of quotes, so a value with a blank at
  // either end, or one already wrapped in quotes, gets an extra pair that the reading strips
  // again.
  const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
  if (!blankEdge && !quoted) return value;
  std::string wrapped(1, '"');
  wrapped += value;
  wrapped += '"';
  return wrapped;
}

// Sections and keys by lower-cased name; the first of a repeated name counts,
// as with the platform's profile files.
class ProfileText {
 public:
  explicit ProfileText(std::string_view gbk) {
    const std::string text = GbkToUtf8(gbk);  // before splitting: 0x5C and ']' may be trail bytes
    std::map<std::string, std::string>* section = nullptr;
    size_t start = 0;
    while (start < text.size()) {
      // A CR LF ends at the CR, and the LF then gives an empty line that is skipped, so CR LF, LF
      // and lone CR endings all split alike.
      size_t end = text.find_first_of("\r\n", start);  // a lone CR ends a line too
      if (end == std::string::npos) end = text.size();
      const std::string line = Trim(text.substr(start, end - start));
      start = end + 1;
      if (!line.empty() && line[0] == '[') {
        // A header with no ']' takes everything after the '[' as its name, since npos minus one
        // asks substr for the rest of the line.
        const std::string name = Lower(Trim(line.substr(1, line.find(']') - 1)));
        // A repeated section gets a null pointer, so its keys are dropped and the first section of
        // that name stays whole; keys before any header are dropped in the same way.
        section = sections_.count(name) ? nullptr : &sections_[name];
      } else if (section && !line.empty() && line[0] != ';' && line.find('=') != std::string::npos) {
        const size_t eq = line.find('=');
        // Key names are lower-cased, and emplace keeps the first value of a repeated key; lines
        // starting with ';' were already passed over.
        section->emplace(Lower(Trim(line.substr(0, eq))), ProfileValue(line.substr(eq + 1)));
      }
    }
  }

  // Both names are lower-cased before the lookup, so "Section1" and "SECTION1" find the same
  // entries.
  std::optional<std::string> Find(const std::string& section, const std::string& key) const {
    auto s = sections_.find(Lower(section));
    if (s == sections_.end()) return std::nullopt;
    auto k = s->second.find(Lower(key));
    if (k == s->second.end()) return std::nullopt;
    return k->second;
  }
  std::string Text(const std::string& section, const std::string& key) const {
    return Find(section, key).value_or("");
  }
  // A missing key reads as empty text and goes through the same integer and range check as a
  // present one.
  int Integer(const std::string& section, const std::string& key, int low, int high) const {
    const std::string value = Text(section, key);
    int n = 0;
    if (!TryStrToInt(value, n))
      throw ECardTemplateError("模板中[" + section + "]的" + key + "的值'" + value + "'不是有效的整数值");
    if (n < low || n > high)
      throw ECardTemplateError("模板中[" + section + "]的" + key + "的值" + value + "超出范围（" + std::to_string(low) +
                               "到" + std::to_string(high) + "）");
    return n;
  }

 private:
  std::map<std::string, std::map<std::string, std::string>> sections_;
};

constexpr int kAnyInt = 2147483647;
constexpr int kMaxExtent = 20000;   // pixels: sizes and positions of the design
constexpr int kMaxPageMm = 10000;   // millimetres of the report page
constexpr int kMaxRgb = 0xFFFFFF;
constexpr int kMaxFaceBytes = 31;   // a face name's bytes in the platform's font record

// The range each PageData index must lie in.
std::pair<int, int> PageDataRange(int k) {
  // The tests run in order and the first match wins: k = 5 gives 0 to 20000, k = 62 gives 1 to
  // 100, and k = 40 falls through to the whole int range, where -kAnyInt - 1 is written so that no
  // literal overflows.
  if (k == 0 || k == 1 || k == 9 || k == 10) return {1, kMaxExtent};  // layout picture and panel
  if (k <= 12) return {0, kMaxExtent};
  if (k >= 21 && k <= 34) return {-kMaxExtent, kMaxExtent};
  if (k == 61) return {0, kMaxRgb};
  if (k == 62 || k == 64) return {1, 100};  // page columns
  if (k == 63 || (k >= 65 && k <= 69)) return {0, kMaxPageMm};
  if (k == 70) return {-32768, 32767};
  return {-kAnyInt - 1, kAnyInt};
}

TemplateFont ReadFont(const ProfileText& ini, const std::string& prefix) {
  const std::string s = "Section3";
  TemplateFont f;
  f.charset = ini.Integer(s, prefix + "0", 0, 255);
  f.color = ini.Integer(s, prefix + "1", 0, kMaxRgb);
  f.height = ini.Integer(s, prefix + "2", -32768, 32767);
  f.size = ini.Integer(s, prefix + "3", 1, 1638);
  f.name = ini.Text(s, prefix + "4");
  const std::string pitch = ini.Text(s, prefix + "5");
  // An empty pitch keeps the default; the pitch is only carried through to be written back.
  if (!pitch.empty()) f.pitch = pitch;
  // The face name is measured in GBK bytes, not UTF-8 ones: a two-character Chinese name counts 4
  // bytes here, where UTF-8 would give 6.
  const size_t faceBytes = Utf8ToGbk(f.name).size();
  if (faceBytes == 0 || faceBytes > kMaxFaceBytes)
    throw ECardTemplateError("模板中[" + s + "]的" + prefix + "4的值'" + f.name + "'不是字体名");
  int code = 0;
  // The style key is optional: missing or non-numeric text, like any code outside 1 to 15, gives
  // no style.
  f.style = TryStrToInt(ini.Text(s, prefix + "6"), code) ? FontStyleFromCode(code) : 0;
  const std::string shown = ini.Text(s, prefix + "7");
  // Any other text leaves shown unset.
  if (shown == "1" || shown == "0") f.shown = shown == "1";
  return f;
}

// j picks one of the eight keys, prefix0 to prefix7, in ReadFont's order; j 7 or higher writes the
// shown flag, and an unset flag is written as "0".
void WriteFont(std::string& out, const std::string& prefix, int j, const TemplateFont& f) {
  std::string value;
  switch (j) {
    case 0: value = std::to_string(f.charset); break;
    case 1: value = std::to_string(f.color); break;
    case 2: value = std::to_string(f.height); break;
    case 3: value = std::to_string(f.size); break;
    case 4: value = StoredValue(f.name); break;
    case 5: value = StoredValue(f.pitch); break;
    case 6: value = std::to_string(FontStyleCode(f.style)); break;
    default: value = f.shown.value_or(false) ? "1" : "0"; break;
  }
  out += prefix + std::to_string(j) + "=" + value + "\r\n";
}

}  // namespace

// Bits above the four styles are masked off, which keeps the index within 0 to 15: style 3 (bold
// and italic) gives 14.
int FontStyleCode(unsigned style) { return kStyleCodes[style & 15u]; }

unsigned FontStyleFromCode(int code) {
  // Code 16 also gives 0, because set 0 holds it; the search finds code 14 at set 3.
  if (code < 1 || code > 15) return 0;
  for (unsigned set = 0; set < 16; ++set)
    if (kStyleCodes[set] == code) return set;
  return 0;
}

bool IsStockTemplatePath(std::string_view path) {
  const std::string lower = Lower(std::string(path));
  // A plain substring search: "C:\Cards\Mode\a.pmt" lower-cases to text containing "mode\", and so
  // does any path through a folder whose name ends in mode.
  return lower.find("mode\\") != std::string::npos || lower.find("mode/") != std::string::npos;
}

// Every value is read and checked into a local record before the record is returned, so a throw
// leaves the caller with no partial template.
CardTemplate ParseCardTemplate(std::string_view bytes) {
  const ProfileText ini(bytes);
  CardTemplate t;
  for (int n = 0; n < CardTemplate::kTextCount; ++n) {
    const std::string i = std::to_string(n);
    for (int m = 0; m < 2; ++m) {
      // m is a single digit, so the keys stay distinct: m 1 with field 12 gives "HeightWidth112".
      // m 0 is the height and m 1 the width.
      const std::string mi = std::to_string(m) + i;
      (m == 0 ? t.dataTexts[n].height : t.dataTexts[n].width) =
          ini.Integer("Section1", "HeightWidth" + mi, 0, kMaxExtent);
      (m == 0 ? t.titles[n].height : t.titles[n].width) = ini.Integer("Section1", "NDBHW" + mi, 0, kMaxExtent);
    }
  }
  for (int k = 0; k < CardTemplate::kPageDataCount; ++k) {
    const auto [low, high] = PageDataRange(k);
    t.pageData[k] = ini.Integer("Section2", "PageData" + std::to_string(k), low, high);
  }
  for (int n = 0; n < CardTemplate::kTextCount; ++n) {
    const std::string i = std::to_string(n);
    TemplateText& title = t.titles[n];
    TemplateText& data = t.dataTexts[n];
    // The numbering crosses over. Edit1, Left2, Top2 and Font2 belong to the title, while Edit2,
    // Left1, Top1 and Font1 belong to the data text. FormatCardTemplate keeps the same pairing.
    title.caption = ini.Text("Section3", "Edit1" + i);
    data.caption = ini.Text("Section3", "Edit2" + i);
    data.left = ini.Integer("Section3", "Left1" + i, -kMaxExtent, kMaxExtent);
    data.top = ini.Integer("Section3", "Top1" + i, -kMaxExtent, kMaxExtent);
    title.left = ini.Integer("Section3", "Left2" + i, -kMaxExtent, kMaxExtent);
    title.top = ini.Integer("Section3", "Top2" + i, -kMaxExtent, kMaxExtent);
    data.font = ReadFont(ini, "Font1" + i);
    title.font = ReadFont(ini, "Font2" + i);
  }
  t.logoPath = ini.Text("Section10", "photoImage2");
  t.sealPath = ini.Text("Section10", "photoZhang");
  t.layoutPath = ini.Text("Section10", "photo3");
  t.tableFolder = ini.Text("Section10", "baseN");
  t.tableFile = ini.Text("Section10", "TableN");
  return t;
}

// The key order differs from the reading loops, with m outside here; this does no harm because
// reading looks keys up by name. Free-text values go through StoredValue so that the parse gives
// them back.
std::string FormatCardTemplate(const CardTemplate& t) {
  std::string out = "[Section1]\r\n";
  auto key = [&out](const std::string& name, const std::string& value) { out += name + "=" + value + "\r\n"; };
  for (int m = 0; m < 2; ++m)
    for (int n = 0; n < CardTemplate::kTextCount; ++n) {
      const std::string mi = std::to_string(m) + std::to_string(n);
      key("HeightWidth" + mi, std::to_string(m == 0 ? t.dataTexts[n].height : t.dataTexts[n].width));
      key("NDBHW" + mi, std::to_string(m == 0 ? t.titles[n].height : t.titles[n].width));
    }
  out += "[Section2]\r\n";
  for (int k = 0; k < CardTemplate::kPageDataCount; ++k)
    key("PageData" + std::to_string(k), std::to_string(t.pageData[k]));
  out += "[Section3]\r\n";
  for (int n = 0; n < CardTemplate::kTextCount; ++n) {
    const std::string i = std::to_string(n);
    const TemplateText& title = t.titles[n];
    const TemplateText& data = t.dataTexts[n];
    key("Edit1" + i, StoredValue(title.caption));
    key("Edit2" + i, StoredValue(data.caption));
    key("Left1" + i, std::to_string(data.left));
    key("Top1" + i, std::to_string(data.top));
    key("Left2" + i, std::to_string(title.left));
    key("Top2" + i, std::to_string(title.top));
    // Eight keys per font, with the two fonts interleaved: the data font's key j, then the title
    // font's key j, for j from 0 to 7.
    for (int j = 0; j < 8; ++j) {
      WriteFont(out, "Font1" + i, j, data.font);
      WriteFont(out, "Font2" + i, j, title.font);
    }
  }
  out += "[Section10]\r\n";
  key("photoImage2", StoredValue(t.logoPath));
  key("photoZhang", StoredValue(t.sealPath));
  key("photo3", StoredValue(t.layoutPath));
  key("baseN", StoredValue(t.tableFolder));
  key("TableN", StoredValue(t.tableFile));
  // The text is built in UTF-8 and converted once, giving the GBK bytes the parse expects.
  return Utf8ToGbk(out);
}
