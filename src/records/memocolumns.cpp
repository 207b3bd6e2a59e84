#include "records/memocolumns.h"

#include <algorithm>
#include <optional>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "platform/runtime/gbk.h"
#include "platform/runtime/inifiles.h"
#include "platform/runtime/sysutils.h"

const char* const kMemoBlank = "I空白I";

namespace {

const char kSection[] = "section1";
const char kKeyPrefix[] = "memodata";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Letter case of A to Z only, as key and section names compare.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// A decimal number of at most `digits` digits, without sign or leading
// zero, or -1.
int64_t Number(std::string_view text, size_t digits) {
  if (text.empty() || text.size() > digits || (text.size() > 1 && text[0] == '0')) return -1;
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Column and row of a key suffix "<column>_<row>", or -1s.
std::pair<int, int64_t> ColumnAndRow(std::string_view suffix) {
  const size_t sep = suffix.find('_');
  if (sep == std::string_view::npos) return {-1, -1};
  const int64_t c = Number(suffix.substr(0, sep), 2), r = Number(suffix.substr(sep + 1), 7);
  if (c < 0 || c >= kMemoColumns || r < 0) return {-1, -1};
  return {int(c), r};
}

// The first byte (offset) that does not read as UTF-8, or npos.
size_t Utf8Fault(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const uint8_t lead = uint8_t(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t more = 0;
    uint32_t least = 0;
    if ((lead & 0xE0) == 0xC0) more = 1, least = 0x80;
    else if ((lead & 0xF0) == 0xE0) more = 2, least = 0x800;
    else if ((lead & 0xF8) == 0xF0) more = 3, least = 0x10000;
    else return i;
    if (bytes.size() - i <= more) return i;
    uint32_t code = lead & (0x3Fu >> more);
    for (size_t k = 1; k <= more; ++k) {
      const uint8_t next = uint8_t(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return i;
      code = code << 6 | (next & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
    i += more + 1;
  }
  return std::string_view::npos;
}

// Whether the bytes are well-formed UTF-8 holding at least one character
// past ASCII.
bool IsUtf8Text(std::string_view bytes) {
  return Utf8Fault(bytes) == std::string_view::npos &&
         std::any_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) >= 0x80; });
}

// The first byte (offset) that does not read as GBK (as code page 936
// extends it with the euro sign), or npos; `common`
// and `pairs` count the double-byte characters read, and those of the
// common set (lead A1-F7, trail A1-FE) among them.
size_t GbkFault(std::string_view bytes, size_t& pairs, size_t& common) {
  pairs = common = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t lead = uint8_t(bytes[i]);
    if (lead < 0x80 || lead == 0x80) continue;  // 0x80: the code page's euro sign, one byte
    if (lead == 0xFF || i + 1 == bytes.size()) return i;
    const uint8_t trail = uint8_t(bytes[i + 1]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return i;
    ++pairs;
    if (lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1) ++common;
    ++i;
  }
  return std::string_view::npos;
}

// Counts the characters past ASCII of well-formed UTF-8 and those of them
// Chinese text uses: CJK ideographs and punctuation, fullwidth forms and
// general punctuation. GBK text read as UTF-8 gives mostly others.
void Utf8Chinese(std::string_view bytes, size_t& wide, size_t& chinese) {
  wide = chinese = 0;
  for (size_t i = 0; i < bytes.size();) {
    const uint8_t lead = uint8_t(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const size_t more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    uint32_t code = lead & (0x3Fu >> more);
    for (size_t k = 1; k <= more && i + k < bytes.size(); ++k) code = code << 6 | (uint8_t(bytes[i + k]) & 0x3Fu);
    ++wide;
    if ((code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3000 && code <= 0x303F) ||
        (code >= 0xFF00 && code <= 0xFFEF) || (code >= 0x2000 && code <= 0x206F))
      ++chinese;
    i += more + 1;
  }
}

// UTF-16 text (after its byte order mark) as UTF-8, or nothing when a
// unit pair is broken.
std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  const auto unit = [&](size_t i) {
    const uint8_t a = uint8_t(bytes[i]), b = uint8_t(bytes[i + 1]);
    return bigEndian ? uint32_t(a << 8 | b) : uint32_t(b << 8 | a);
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t code = unit(i);
    if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 3 >= bytes.size()) return std::nullopt;
      const uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    if (code < 0x80) {
      out += char(code);
    } else if (code < 0x800) {
      out += char(0xC0 | code >> 6), out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += char(0xE0 | code >> 12), out += char(0x80 | (code >> 6 & 0x3F)), out += char(0x80 | (code & 0x3F));
    } else {
      out += char(0xF0 | code >> 18), out += char(0x80 | (code >> 12 & 0x3F));
      out += char(0x80 | (code >> 6 & 0x3F)), out += char(0x80 | (code & 0x3F));
    }
  }
  if (bytes.size() % 2) return std::nullopt;
  return out;
}

std::string LineOf(std::string_view bytes, size_t offset) {
  return std::to_string(std::count(bytes.begin(), bytes.begin() + ptrdiff_t(offset), '\n') + 1);
}

// The file's text and whether it is UTF-8: a byte order mark says so;
// else UTF-8 when the bytes are UTF-8 and do not read as plausible GBK:
// bytes that are not GBK, or a smaller share of common characters (as
// UTF-8 text read as GBK gives) than the UTF-8 reading has of Chinese
// text's. GBK text of common characters can be valid UTF-8 too.
// Sets `fault` for bytes that are neither.
std::pair<std::string, bool> Decoded(std::string_view bytes, std::string& fault) {
  if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
    std::optional<std::string> text = Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
    if (!text) fault = "文件是 UTF-16 编码，但其中有不成对的字符";
    // NUL characters at the end (a file padded by its writer) are no text.
    if (text) text->erase(text->find_last_not_of('\0') + 1);
    return {text.value_or(""), true};
  }
  // NUL bytes at the end are padding, as every earlier reading took them.
  bytes = bytes.substr(0, bytes.find_last_not_of('\0') + 1);
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    bytes.remove_prefix(3);
    if (const size_t bad = Utf8Fault(bytes); bad != std::string_view::npos)
      fault = "文件第" + LineOf(bytes, bad) + "行有不是 UTF-8 的字节（文件开头标明是 UTF-8）";
    return {std::string(bytes), true};
  }
  if (const size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
    fault = "文件第" + LineOf(bytes, nul) + "行有空字节（0），不是文本（可能是没有字节顺序标记的 UTF-16 文件）";
    return {"", false};
  }
  size_t pairs = 0, common = 0;
  const size_t bad = GbkFault(bytes, pairs, common);
  if (IsUtf8Text(bytes)) {
    size_t wide = 0, chinese = 0;
    Utf8Chinese(bytes, wide, chinese);
    // Shares of characters read as Chinese text, compared unrounded.
    if (bad != std::string_view::npos || chinese * pairs > common * wide) return {std::string(bytes), true};
  }
  if (bad != std::string_view::npos)
    fault = "文件第" + LineOf(bytes, bad) + "行有既不是 GBK 也不是 UTF-8 的字节";
  return {std::string(bytes), false};
}

// A value as the profile functions read it: without surrounding blanks and
// without one pair of surrounding double quotes.
std::string_view Unquote(std::string_view value) {
  value = TrimBlanks(value);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

// The value written for a cell, so that Unquote gives the cell back.
std::string Quote(const std::string& cell) {
  if (cell.empty()) return kMemoBlank;
  const bool blanksAround = IsBlank(cell.front()) || IsBlank(cell.back());
  const bool quotedAlready = cell.size() >= 2 && cell.front() == '"' && cell.back() == '"';
  return blanksAround || quotedAlready ? "\"" + cell + "\"" : cell;
}

// The most key lines a file of ours or of the original program holds: a
// cell and what it came from for each of the 13 columns' 3000 rows, a
// record number a row, and a few more. A file of more is no memo column
// file, and reading it all would hold the window for seconds.
constexpr size_t kMostKeys = (2 * kMemoColumns + 1) * kMemoRows + 64;

// The keys of the first "Section1" of the file (lower-cased, the first
// occurrence of a key wins) with their values in UTF-8; `fault` set, and
// the reading stopped, past kMostKeys of them.
std::unordered_map<std::string, std::string> SectionKeys(std::string_view bytes, bool utf8, std::string& fault) {
  std::unordered_map<std::string, std::string> keys;
  size_t lines = 0;
  bool inSection = false, seenSection = false;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = TrimBlanks(bytes.substr(start, end - start));
    start = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    if (!line.empty() && line.front() == '[') {
      const size_t close = line.find(']');
      const bool ours = close != std::string_view::npos && Lower(TrimBlanks(line.substr(1, close - 1))) == kSection;
      inSection = ours && !seenSection;
      seenSection = seenSection || ours;
      continue;
    }
    if (!inSection) continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (++lines > kMostKeys) {
      fault = "文件的 [Section1] 有超过 " + std::to_string(kMostKeys) + " 个键，不是备注列文件";
      return {};
    }
    std::string value = std::string(Unquote(line.substr(eq + 1)));
    if (!utf8) value = GbkToUtf8(value);
    // A NUL ends the text a field stores, and no saved file may hold one.
    value.erase(std::remove(value.begin(), value.end(), '\0'), value.end());
    keys.emplace(Lower(TrimBlanks(line.substr(0, eq))), std::move(value));
  }
  return keys;
}

const std::string* Found(const std::unordered_map<std::string, std::string>& keys, const std::string& key) {
  const auto found = keys.find(key);
  return found == keys.end() ? nullptr : &found->second;
}

std::string CellOf(const std::string& value) { return value == kMemoBlank ? std::string() : value; }

// Files with the separator: the lines are those the file says it saved
// (else those of the highest row found); a saved cell without its key is
// missing, not empty.
void ReadSeparated(const std::unordered_map<std::string, std::string>& keys, TMemoFile& file) {
  const std::string prefix = kKeyPrefix;
  int64_t rows = 0;
  for (const auto& entry : keys) {
    if (entry.first.compare(0, prefix.size(), prefix) != 0) continue;
    const auto [c, r] = ColumnAndRow(std::string_view(entry.first).substr(prefix.size()));
    if (c >= 0) rows = std::max(rows, r + 1);
  }
  // A number a key holds, or -1.
  const auto numberAt = [&keys](const std::string& key, size_t digits) {
    const std::string* value = Found(keys, key);
    return value ? Number(*value, digits) : int64_t(-1);
  };
  if (const int64_t count = numberAt("linecount", 7); count >= 0) {
    if (count < rows)
      file.Fault = "文件的 LineCount 是 " + std::to_string(count) + "，却有第 " + std::to_string(rows) +
                   " 行的数据（文件被改过）";
    rows = count;
  }
  file.FileLines = rows;
  const int read = int(std::min<int64_t>(rows, kMemoRows));
  for (int c = 0; c < kMemoColumns; ++c) {
    file.Columns[size_t(c)].resize(size_t(read));
    for (int r = 0; r < read; ++r) {
      const std::string* value = Found(keys, prefix + std::to_string(c) + "_" + std::to_string(r));
      if (value)
        file.Columns[size_t(c)][size_t(r)] = CellOf(*value);
      else
        file.Missing.emplace_back(c, r);
    }
  }
  // What the lines came from: every line up to the last one that knows.
  int64_t known = 0;
  for (const auto& entry : keys)
    if (entry.first.compare(0, 8, "fromrec_") == 0)
      known = std::max(known, Number(std::string_view(entry.first).substr(8), 7) + 1);
  if (const int64_t count = numberAt("fromlines", 7); count >= 0) known = count;
  known = std::min<int64_t>(known, read);
  const std::string* table = Found(keys, "fromtable");
  const int64_t records = numberAt("fromrecords", 10);
  if (known == 0 || !table || table->empty() || records < 0) return;
  file.Origin = {*table, records, std::vector<TRecordTexts>(size_t(known))};
  for (int r = 0; r < int(known); ++r) {
    TRecordTexts& line = file.Origin.Lines[size_t(r)];
    line.RecNo = numberAt("fromrec_" + std::to_string(r), 10);
    if (line.RecNo <= 0) file.Missing.emplace_back(-1, r);
    for (int c = 0; c < kMemoColumns; ++c) {
      const std::string* text = Found(keys, "from" + std::to_string(c) + "_" + std::to_string(r));
      if (text)
        line.Cells[size_t(c)] = CellOf(*text);
      else
        file.Missing.emplace_back(c, r);
    }
  }
}

// Files of the older form: each column is read up to its first missing,
// empty or "0" value, and the rows end at the first such cell of column 0.
// Keys of different cells may coincide there (MemoData110 is column 1 row
// 10 and column 11 row 0); both cells read the one value the file holds.
TMemoColumns ReadJoined(const std::unordered_map<std::string, std::string>& keys) {
  std::vector<std::vector<std::string>> cells(kMemoColumns);  // cells past a column's end are empty
  for (int c = 0; c < kMemoColumns; ++c) {
    for (int r = 0; r < kMemoRows; ++r) {
      const auto found = keys.find(std::to_string(c) + std::to_string(r));
      const std::string value = found == keys.end() ? "" : found->second;
      cells[size_t(c)].push_back(value);
      if (value.empty() || value == "0") break;
    }
  }
  auto cell = [&cells](int c, int r) -> std::string {
    const auto& column = cells[size_t(c)];
    return size_t(r) < column.size() ? column[size_t(r)] : std::string();
  };
  TMemoColumns columns;
  for (int r = 0; r < kMemoRows; ++r) {
    const std::string first = cell(0, r);
    if (first.empty() || first == "0") break;
    for (int c = 0; c < kMemoColumns; ++c) {
      const std::string value = cell(c, r);
      columns[size_t(c)].push_back(value == kMemoBlank ? "" : value);
    }
  }
  return columns;
}

TMemoFile Refused(const std::string& fault) {
  TMemoFile file;
  file.Fault = fault;
  return file;
}

}  // namespace

TMemoFile ParseMemoFile(std::string_view raw) {
  std::string fault;
  const auto [text, utf8] = Decoded(raw, fault);
  if (!fault.empty()) return Refused(fault);
  const auto keys = SectionKeys(text, utf8, fault);
  if (!fault.empty()) return Refused(fault);
  TMemoFile file;
  std::unordered_map<std::string, std::string> cells;  // by the key past its prefix
  bool separated = false;
  for (const auto& [key, value] : keys) {
    if (key.compare(0, sizeof kKeyPrefix - 1, kKeyPrefix) != 0) continue;
    const std::string suffix = key.substr(sizeof kKeyPrefix - 1);
    separated = separated || suffix.find('_') != std::string::npos;
    cells.emplace(suffix, value);
  }
  if (separated) {
    ReadSeparated(keys, file);
    if (!file.Fault.empty()) return Refused(file.Fault);
  } else {
    file.Columns = ReadJoined(cells);
    file.FileLines = int64_t(file.Columns[0].size());
  }
  return file;
}

TMemoColumns ParseMemoColumns(std::string_view bytes) { return ParseMemoFile(bytes).Columns; }

std::string FormatMemoFile(const TMemoColumns& columns, int rows, const TExportedLines& origin) {
  std::string out = "[Section1]\r\n";
  const auto key = [&out](const std::string& name, const std::string& value) {
    out += name + "=" + Utf8ToGbk(Quote(value)) + "\r\n";
  };
  for (int c = 0; c < kMemoColumns; ++c) {
    const std::vector<std::string>& column = columns[size_t(c)];
    for (int r = 0; r < rows; ++r)
      key("MemoData" + std::to_string(c) + "_" + std::to_string(r), size_t(r) < column.size() ? column[size_t(r)] : "");
  }
  if (rows > 0) key("LineCount", std::to_string(rows));
  const int known = int(std::min(origin.Lines.size(), size_t(std::max(rows, 0))));
  if (known == 0 || origin.Table.empty()) return out;
  key("FromTable", origin.Table);
  key("FromRecords", std::to_string(origin.PhysicalCount));
  key("FromLines", std::to_string(known));
  for (int r = 0; r < known; ++r) {
    const TRecordTexts& line = origin.Lines[size_t(r)];
    key("FromRec_" + std::to_string(r), std::to_string(line.RecNo));
    for (int c = 0; c < kMemoColumns; ++c)
      key("From" + std::to_string(c) + "_" + std::to_string(r), line.Cells[size_t(c)]);
  }
  return out;
}

std::string FormatMemoColumns(const TMemoColumns& columns, int rows) { return FormatMemoFile(columns, rows, {}); }

TMemoFile ReadMemoFile(const std::string& path) {
  const std::string native = NativePath(path);
  if (!FileExists(path)) return ParseMemoFile({});
  std::ifstream in(native, std::ios::binary | std::ios::ate);
  if (!in) throw EFOpenError("无法打开文件\"" + path + "\"");
  const std::streamoff size = in.tellg();
  if (size > kMaxMemoFileBytes) throw EFOpenError("文件\"" + path + "\"太大，不是备注列文件");
  in.seekg(0);
  std::string bytes(size > 0 ? size_t(size) : 0, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(size_t(in.gcount()));
  if (in.bad()) throw EFOpenError("无法读取文件\"" + path + "\"");
  return ParseMemoFile(bytes);
}

TMemoColumns ReadMemoColumnFile(const std::string& path) { return ReadMemoFile(path).Columns; }

void WriteMemoColumnFile(const std::string& path, const TMemoColumns& columns, int rows,
                         const TExportedLines& origin) {
  const std::string bytes = FormatMemoFile(columns, std::clamp(rows, 0, kMemoRows), origin);
  if (int64_t(bytes.size()) > kMaxMemoFileBytes)
    throw EFCreateError("无法创建文件\"" + path + "\"。这些列太大，备注列文件存不下");
  std::string why;
  if (!ReplaceFileContents(NativePath(path), bytes, &why))
    throw EFCreateError("无法创建文件\"" + path + "\"。" + why);
}
