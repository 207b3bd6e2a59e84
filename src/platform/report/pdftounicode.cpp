#include "platform/report/pdftounicode.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/report/cjkradicals.h"
#include "platform/report/pdfxref.h"

namespace {

// A font dictionary is short; longer objects are pictures and pages.
constexpr qint64 kMostFontObject = 4096;
// A character map of every glyph of a large font stays far below this.
constexpr qint64 kMostCMapObject = 64 << 20;

char16_t MendedUnit(char16_t c) {
  if (c >= 0x01 && c < 0x20) return u' ';  // tab, line ends: the space glyph
  return IdeographOfRadical(c);
}

// One token of a character map section: a hex string "<...>" (its digits),
// "[" or "]".
struct TToken {
  char kind;  // '<', '[' or ']'
  QByteArray hex;
};

// The tokens of `text`; nothing when it holds anything else.
std::optional<std::vector<TToken>> Tokens(const QByteArray& text) {
  std::vector<TToken> tokens;
  for (qsizetype i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      ++i;
    } else if (c == '[' || c == ']') {
      tokens.push_back({c, {}});
      ++i;
    } else if (c == '<') {
      const qsizetype end = text.indexOf('>', i);
      if (end < 0) return std::nullopt;
      const QByteArray hex = text.mid(i + 1, end - i - 1);
      if (hex.isEmpty() || !std::all_of(hex.begin(), hex.end(), [](char h) { return std::isxdigit(uint8_t(h)); }))
        return std::nullopt;
      tokens.push_back({'<', hex});
      i = end + 1;
    } else {
      return std::nullopt;
    }
  }
  return tokens;
}

// The value of a hex string of one UTF-16 unit; nothing for other lengths.
std::optional<char16_t> Unit(const QByteArray& hex) {
  if (hex.size() != 4) return std::nullopt;
  unsigned value = 0;
  std::from_chars(hex.constData(), hex.constData() + 4, value, 16);
  return char16_t(value);
}

QByteArray Hex(unsigned value) { return QByteArray::number(value, 16).toUpper().rightJustified(4, '0'); }

// A destination mended; the same string when it needs nothing.
QByteArray MendedDestination(const QByteArray& hex) {
  const std::optional<char16_t> unit = Unit(hex);
  if (!unit || *unit == 0) return hex;
  const char16_t mended = MendedUnit(*unit);
  return mended == *unit ? hex : Hex(mended);
}

// The entries of a bfchar section mended; nothing when none changes or the
// section is not pairs of hex strings.
std::optional<QByteArray> MendedChars(const std::vector<TToken>& tokens) {
  if (tokens.size() % 2 != 0) return std::nullopt;
  QByteArray out = "\n";
  bool changed = false;
  for (size_t i = 0; i < tokens.size(); i += 2) {
    if (tokens[i].kind != '<' || tokens[i + 1].kind != '<') return std::nullopt;
    const QByteArray to = MendedDestination(tokens[i + 1].hex);
    changed |= to != tokens[i + 1].hex;
    out += "<" + tokens[i].hex + "> <" + to + ">\n";
  }
  return changed ? std::optional(out) : std::nullopt;
}

// The entries of a bfrange section mended: a range whose running
// destinations hold a radical becomes a list.
std::optional<QByteArray> MendedRanges(const std::vector<TToken>& tokens) {
  QByteArray out = "\n";
  bool changed = false;
  for (size_t i = 0; i < tokens.size();) {
    if (i + 2 >= tokens.size() || tokens[i].kind != '<' || tokens[i + 1].kind != '<') return std::nullopt;
    const std::optional<char16_t> lo = Unit(tokens[i].hex), hi = Unit(tokens[i + 1].hex);
    // A range runs over the last byte of its codes only.
    if (!lo || !hi || *hi < *lo || (*lo >> 8) != (*hi >> 8)) return std::nullopt;
    out += "<" + tokens[i].hex + "> <" + tokens[i + 1].hex + "> ";
    if (tokens[i + 2].kind == '<') {
      const QByteArray& first = tokens[i + 2].hex;
      const std::optional<char16_t> start = Unit(first);
      const unsigned count = unsigned(*hi - *lo) + 1;
      bool mend = false;
      if (start && *start != 0 && *start + count - 1 <= 0xFFFF)
        for (unsigned k = 0; k < count; ++k) mend |= MendedUnit(char16_t(*start + k)) != char16_t(*start + k);
      if (mend) {
        out += "[";
        for (unsigned k = 0; k < count; ++k) out += "<" + Hex(MendedUnit(char16_t(*start + k))) + "> ";
        out += "]\n";
        changed = true;
      } else {
        out += "<" + first + ">\n";
      }
      i += 3;
      continue;
    }
    if (tokens[i + 2].kind != '[') return std::nullopt;
    out += "[";
    size_t j = i + 3;
    for (; j < tokens.size() && tokens[j].kind == '<'; ++j) {
      const QByteArray to = MendedDestination(tokens[j].hex);
      changed |= to != tokens[j].hex;
      out += "<" + to + "> ";
    }
    if (j >= tokens.size() || tokens[j].kind != ']') return std::nullopt;
    out += "]\n";
    i = j + 1;
  }
  return changed ? std::optional(out) : std::nullopt;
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
  bool changed = false;
  qsizetype copied = 0;
  for (qsizetype at = 0;;) {
    const qsizetype chars = cmap.indexOf("beginbfchar", at), ranges = cmap.indexOf("beginbfrange", at);
    if (chars < 0 && ranges < 0) break;
    const bool isRange = chars < 0 || (ranges >= 0 && ranges < chars);
    const qsizetype begin = (isRange ? ranges : chars) + (isRange ? 12 : 11);
    const qsizetype end = cmap.indexOf(isRange ? "endbfrange" : "endbfchar", begin);
    if (end < 0) return cmap;
    const std::optional<std::vector<TToken>> tokens = Tokens(cmap.mid(begin, end - begin));
    if (!tokens) return cmap;
    const std::optional<QByteArray> mended = isRange ? MendedRanges(*tokens) : MendedChars(*tokens);
    if (mended) {
      out += cmap.mid(copied, begin - copied) + *mended;
      copied = end;
      changed = true;
    }
    at = end;
  }
  if (!changed) return cmap;
  return out + cmap.mid(copied);
}

bool MendPdfToUnicode(const std::string& file) {
  QFile in(QString::fromStdString(file));
  if (!in.open(QIODevice::ReadOnly)) return true;
  TPdfXref xref;
  if (!ReadPdfXref(in, xref)) return true;
  const TPdfObjectPlaces places = PdfObjectPlaces(xref);
  // The character maps the fonts name.
  std::set<int> maps;
  for (const auto& [number, place] : places) {
    if (place.second - place.first > kMostFontObject) continue;
    in.seek(place.first);
    const QByteArray object = in.read(place.second - place.first);
    if (const std::optional<int> map = PdfReference(object, "/ToUnicode")) maps.insert(*map);
  }
  QByteArray update;
  const qint64 length = in.size();
  std::vector<std::pair<int, qint64>> written;  // object -> offset
  for (int number : maps) {
    const auto place = places.find(number);
    if (place == places.end() || place->second.second - place->second.first > kMostCMapObject) continue;
    in.seek(place->second.first);
    const QByteArray object = in.read(place->second.second - place->second.first);
    const std::optional<QByteArray> cmap = PdfStreamData(object);
    if (!cmap || !cmap->contains("begincmap")) continue;
    const QByteArray mended = MendToUnicodeCMap(*cmap);
    if (mended == *cmap) continue;
    written.push_back({number, length + update.size()});
    update += QByteArray::number(number) + " 0 obj\n<< /Length " + QByteArray::number(mended.size()) +
              " >>\nstream\n" + mended + "\nendstream\nendobj\n";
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
