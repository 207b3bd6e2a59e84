#include "platform/report/pdftounicode.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "platform/report/cjkradicals.h"
#include "platform/report/pdfxref.h"

namespace {

// A font dictionary is short; longer objects are pictures and pages.
constexpr qint64 kMostFontObject = 4096;
// A character map of every glyph of a large font stays far below this.
constexpr qint64 kMostCMapObject = 64 << 20;
// The mended maps of a file together: far more than the painter's maps of
// every font of a document need.
constexpr qsizetype kMostUpdateBytes = 16 << 20;

char16_t MendedUnit(char16_t c) {
  if (c >= 0x01 && c < 0x20) return u' ';  // tab, line ends: the space glyph
  return IdeographOfRadical(c);
}

// A character map names each two-byte code once at most: a map naming
// more is not one the PDF painter wrote, and mending it could multiply it
// (a running range over radicals becomes a list of every code).
constexpr qint64 kMostCMapCodes = 65536;

// One token of a character map section: a hex string "<...>" (its digits,
// a view into the map), "[" or "]".
struct TToken {
  char kind;  // '<', '[' or ']'
  std::string_view hex;
};

// The tokens of `text` into `tokens`; false when it holds anything else.
bool Tokens(std::string_view text, std::vector<TToken>& tokens) {
  tokens.clear();
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      ++i;
    } else if (c == '[' || c == ']') {
      tokens.push_back({c, {}});
      ++i;
    } else if (c == '<') {
      const size_t end = text.find('>', i);
      if (end == std::string_view::npos) return false;
      const std::string_view hex = text.substr(i + 1, end - i - 1);
      if (hex.empty() || !std::all_of(hex.begin(), hex.end(), [](char h) { return std::isxdigit(uint8_t(h)); }))
        return false;
      tokens.push_back({'<', hex});
      i = end + 1;
    } else {
      return false;
    }
  }
  return true;
}

// The value of a hex string of one UTF-16 unit; nothing for other lengths.
std::optional<char16_t> Unit(std::string_view hex) {
  if (hex.size() != 4) return std::nullopt;
  unsigned value = 0;
  std::from_chars(hex.data(), hex.data() + 4, value, 16);
  return char16_t(value);
}

// The mended sections are written straight into the one output buffer.
class TCMapWriter {
 public:
  explicit TCMapWriter(QByteArray& out) : out_(out) {}
  void Put(std::string_view text) { out_.append(text.data(), qsizetype(text.size())); }
  void Put(char c) { out_.append(c); }
  // "<XXXX>" of a unit, upper-case hex.
  void PutUnit(char16_t unit) {
    static const char digits[] = "0123456789ABCDEF";
    const char hex[6] = {'<', digits[(unit >> 12) & 15], digits[(unit >> 8) & 15], digits[(unit >> 4) & 15],
                         digits[unit & 15], '>'};
    out_.append(hex, 6);
  }
  void PutHex(std::string_view hex) {
    Put('<');
    Put(hex);
    Put('>');
  }
  // A destination mended; true when it changed.
  bool PutDestination(std::string_view hex) {
    const std::optional<char16_t> unit = Unit(hex);
    const char16_t mended = unit && *unit != 0 ? MendedUnit(*unit) : char16_t(0);
    if (!unit || *unit == 0 || mended == *unit) {
      PutHex(hex);
      return false;
    }
    PutUnit(mended);
    return true;
  }

 private:
  QByteArray& out_;
};

// What a section's mending found.
enum class TSection { Unchanged, Changed, Odd };

// The entries of a bfchar section, mended; Odd when the section is not
// pairs of hex strings.
TSection MendChars(const std::vector<TToken>& tokens, TCMapWriter& out, qint64& codes) {
  if (tokens.size() % 2 != 0) return TSection::Odd;
  codes += qint64(tokens.size() / 2);
  if (codes > kMostCMapCodes) return TSection::Odd;
  out.Put('\n');
  bool changed = false;
  for (size_t i = 0; i < tokens.size(); i += 2) {
    if (tokens[i].kind != '<' || tokens[i + 1].kind != '<') return TSection::Odd;
    out.PutHex(tokens[i].hex);
    out.Put(' ');
    changed |= out.PutDestination(tokens[i + 1].hex);
    out.Put('\n');
  }
  return changed ? TSection::Changed : TSection::Unchanged;
}

// The entries of a bfrange section, mended: a range whose running
// destinations hold a radical becomes a list.
TSection MendRanges(const std::vector<TToken>& tokens, TCMapWriter& out, qint64& codes) {
  out.Put('\n');
  bool changed = false;
  for (size_t i = 0; i < tokens.size();) {
    if (i + 2 >= tokens.size() || tokens[i].kind != '<' || tokens[i + 1].kind != '<') return TSection::Odd;
    const std::optional<char16_t> lo = Unit(tokens[i].hex), hi = Unit(tokens[i + 1].hex);
    // A range runs over the last byte of its codes only.
    if (!lo || !hi || *hi < *lo || (*lo >> 8) != (*hi >> 8)) return TSection::Odd;
    const unsigned count = unsigned(*hi - *lo) + 1;
    codes += count;
    if (codes > kMostCMapCodes) return TSection::Odd;
    out.PutHex(tokens[i].hex);
    out.Put(' ');
    out.PutHex(tokens[i + 1].hex);
    out.Put(' ');
    if (tokens[i + 2].kind == '<') {
      const std::string_view first = tokens[i + 2].hex;
      const std::optional<char16_t> start = Unit(first);
      bool mend = false;
      if (start && *start != 0 && *start + count - 1 <= 0xFFFF)
        for (unsigned k = 0; k < count && !mend; ++k) mend = MendedUnit(char16_t(*start + k)) != char16_t(*start + k);
      if (mend) {
        out.Put('[');
        for (unsigned k = 0; k < count; ++k) {
          out.PutUnit(MendedUnit(char16_t(*start + k)));
          out.Put(' ');
        }
        out.Put("]\n");
        changed = true;
      } else {
        out.PutHex(first);
        out.Put('\n');
      }
      i += 3;
      continue;
    }
    if (tokens[i + 2].kind != '[') return TSection::Odd;
    out.Put('[');
    size_t j = i + 3;
    for (; j < tokens.size() && tokens[j].kind == '<'; ++j) {
      changed |= out.PutDestination(tokens[j].hex);
      out.Put(' ');
    }
    if (j >= tokens.size() || tokens[j].kind != ']') return TSection::Odd;
    out.Put("]\n");
    i = j + 1;
  }
  return changed ? TSection::Changed : TSection::Unchanged;
}

// `cmap` mended into `out`; false, with `out` left as it was, when nothing
// needs a change or the map is not laid out as expected.
bool MendCMapInto(const QByteArray& cmap, QByteArray& out) {
  const std::string_view map(cmap.constData(), size_t(cmap.size()));
  const qsizetype kept = out.size();
  TCMapWriter writer(out);
  std::vector<TToken> tokens;
  qint64 codes = 0;
  bool changed = false;
  size_t copied = 0;
  for (size_t at = 0;;) {
    const size_t chars = map.find("beginbfchar", at), ranges = map.find("beginbfrange", at);
    if (chars == std::string_view::npos && ranges == std::string_view::npos) break;
    const bool isRange = ranges < chars;
    const size_t begin = isRange ? ranges + 12 : chars + 11;
    const size_t end = map.find(isRange ? "endbfrange" : "endbfchar", begin);
    const size_t mark = size_t(out.size());
    TSection section = TSection::Odd;
    if (end != std::string_view::npos && Tokens(map.substr(begin, end - begin), tokens)) {
      writer.Put(map.substr(copied, begin - copied));
      section = isRange ? MendRanges(tokens, writer, codes) : MendChars(tokens, writer, codes);
    }
    if (section == TSection::Odd) {
      out.truncate(kept);
      return false;
    }
    if (section == TSection::Changed) {
      changed = true;
    } else {  // the section as it was
      out.truncate(qsizetype(mark));
      writer.Put(map.substr(copied, end - copied));
    }
    copied = at = end;
  }
  if (!changed) {
    out.truncate(kept);
    return false;
  }
  writer.Put(map.substr(copied));
  return true;
}

// Writes `bytes` at the end of `file`, which is `length` bytes long; a
// failed write is cut off again. False when that failed too.
bool Append(const std::string& file, const QByteArray& bytes, qint64 length) {
  QFile out(QString::fromStdString(file));
  if (!out.open(QIODevice::ReadWrite) || out.size() != length) return true;
  if (out.seek(length) && out.write(bytes) == bytes.size() && out.flush()) return true;
  return out.resize(length);
}

}  // namespace

QByteArray MendToUnicodeCMap(const QByteArray& cmap) {
  QByteArray out;
  return MendCMapInto(cmap, out) ? out : cmap;
}

bool MendPdfToUnicode(const std::string& file) {
  QFile in(QString::fromStdString(file));
  if (!in.open(QIODevice::ReadOnly)) return true;
  TPdfXref xref;
  if (!ReadPdfXref(in, xref)) return true;
  // The character maps the fonts name.
  std::set<int> maps;
  for (size_t i = 0; i < xref.objects.size(); ++i) {
    const auto place = PdfObjectPlace(xref, i);
    if (place.second - place.first > kMostFontObject) continue;
    in.seek(place.first);
    const QByteArray object = in.read(place.second - place.first);
    if (const std::optional<int> map = PdfReference(object, "/ToUnicode")) maps.insert(*map);
  }
  QByteArray update, mended;
  const qint64 length = in.size();
  std::vector<std::pair<int, qint64>> written;  // object -> offset
  const TPdfObjectPlaces places(xref);
  for (int number : maps) {
    const auto place = places.Find(number);
    if (!place || place->second - place->first > kMostCMapObject) continue;
    in.seek(place->first);
    const QByteArray object = in.read(place->second - place->first);
    const std::optional<QByteArray> cmap = PdfStreamData(object);
    if (!cmap || !cmap->contains("begincmap")) continue;
    mended.truncate(0);
    if (!MendCMapInto(*cmap, mended)) continue;
    // Maps this large are not the painter's: the file is left alone.
    if (update.size() + mended.size() > kMostUpdateBytes) return true;
    written.push_back({number, length + update.size()});
    update.append(QByteArray::number(number)).append(" 0 obj\n<< /Length ").append(QByteArray::number(mended.size()));
    update.append(" >>\nstream\n").append(mended).append("\nendstream\nendobj\n");
  }
  if (written.empty()) return true;
  // An update section: the new objects, a table of them alone, and the
  // trailer pointing back at the table before.
  const qint64 table = length + update.size();
  update += "xref\n";
  for (const auto& [number, offset] : written)
    update += QByteArray::number(number) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  QByteArray trailer = xref.trailer;
  const qsizetype close = trailer.lastIndexOf(">>");
  if (close < 0) return true;
  trailer.insert(close, "/Prev " + QByteArray::number(xref.start) + "\n");
  update += trailer + "startxref\n" + QByteArray::number(table) + "\n%%EOF\n";
  in.close();
  return Append(file, update, length);
}
