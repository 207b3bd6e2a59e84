#include "records/memocolumns.h"

#include <algorithm>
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

// Whether the bytes are well-formed UTF-8 holding at least one character
// past ASCII.
bool IsUtf8Text(std::string_view bytes) {
  bool wide = false;
  for (size_t i = 0; i < bytes.size();) {
    const uint8_t lead = uint8_t(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    wide = true;
    size_t more = 0;
    uint32_t least = 0;
    if ((lead & 0xE0) == 0xC0) more = 1, least = 0x80;
    else if ((lead & 0xF0) == 0xE0) more = 2, least = 0x800;
    else if ((lead & 0xF8) == 0xF0) more = 3, least = 0x10000;
    else return false;
    if (bytes.size() - i <= more) return false;
    uint32_t code = lead & (0x3Fu >> more);
    for (size_t k = 1; k <= more; ++k) {
      const uint8_t next = uint8_t(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += more + 1;
  }
  return wide;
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

// The keys of the first "Section1" of the file (lower-cased, the first
// occurrence of a key wins) with their values in UTF-8.
std::unordered_map<std::string, std::string> SectionKeys(std::string_view bytes, bool utf8) {
  std::unordered_map<std::string, std::string> keys;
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
    const std::string_view value = Unquote(line.substr(eq + 1));
    keys.emplace(Lower(TrimBlanks(line.substr(0, eq))), utf8 ? std::string(value) : GbkToUtf8(value));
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
  if (const int64_t count = numberAt("linecount", 7); count >= 0) rows = count;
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

}  // namespace

TMemoFile ParseMemoFile(std::string_view bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.remove_prefix(3);  // an editor's byte order mark
  const auto keys = SectionKeys(bytes, IsUtf8Text(bytes));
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
