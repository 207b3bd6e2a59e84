/*
 * Runtime helpers with platform-style behaviour: fixed messages for errno values, integer and
 * float conversion that accepts only a whole, well-formed number, 1-based string helpers, and
 * file-name and file calls that take '\' and '/' alike. Most file calls first pass the name
 * through NativePath, which keeps an existing path and otherwise resolves each missing component
 * against its folder ignoring ASCII case. Conversions raise EConvertError or EInvalidOp, or return
 * false in their Try forms; file calls report failure through their result.
 */
#include "platform/runtime/sysutils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

void Abort() { throw EAbort("Operation aborted"); }

void OutOfMemoryError() { throw EOutOfMemory("内存不足"); }

// Common errno values get fixed messages, with ENFILE and EMFILE sharing one; any other value
// falls back to strerror.
std::string SysErrorMessage(int error) {
  switch (error) {
    case 0: return "操作成功";
    case EPERM: return "不允许的操作";
    case ENOENT: return "没有那个文件或目录";
    case EIO: return "输入/输出错误";
    case EBADF: return "文件描述符无效";
    case ENOMEM: return "内存不足";
    case EACCES: return "权限不够";
    case EBUSY: return "设备或资源忙";
    case EEXIST: return "文件已存在";
    case EXDEV: return "不能跨文件系统移动";
    case ENOTDIR: return "不是目录";
    case EISDIR: return "是一个目录";
    case EINVAL: return "无效的参数";
    case ENFILE:
    case EMFILE: return "打开的文件过多";
    case ETXTBSY: return "文本文件忙";
    case EFBIG: return "文件过大";
    case ENOSPC: return "设备上没有空间";
    case ESPIPE: return "非法的查找";
    case EROFS: return "只读文件系统";
    case ENAMETOOLONG: return "文件名过长";
    case ENOTEMPTY: return "目录非空";
    case ELOOP: return "符号链接的层数过多";
    case EAGAIN: return "资源暂时不可用";
    case EDQUOT: return "超出磁盘配额";
    case ESTALE: return "过期的文件句柄";
    default: return std::strerror(error);
  }
}

// Numbers ---------------------------------------------------------------------

namespace {

// Every byte up to the space counts as blank, control characters included; the unsigned cast keeps
// bytes of 0x80 and above, as in UTF-8 text, from counting.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Parses an integer as the run time's Val does: leading blanks, an optional
// sign, then decimal digits or hexadecimal after "$" or "0x". Nothing may
// follow the digits.
bool ParseInt64(const std::string& text, int64_t& value) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  // "$1F" and "0x1F" both read as 31.
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  uint64_t magnitude = 0;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(first, last, magnitude, base);
  // Trailing characters fail the parse, blanks included, so "5 " is rejected while " 5" is not. A
  // second sign also fails, since from_chars on an unsigned type takes none, and so does a value
  // past 64 bits.
  if (ec != std::errc() || end != last) return false;
  if (negative) {
    // A negative magnitude may reach 2^63, whose negation wraps to INT64_MIN, so
    // "-9223372036854775808" parses while the same digits without the sign do not.
    if (magnitude > uint64_t(std::numeric_limits<int64_t>::max()) + 1) return false;
    value = static_cast<int64_t>(0 - magnitude);
  } else {
    if (magnitude > uint64_t(std::numeric_limits<int64_t>::max())) return false;
    value = static_cast<int64_t>(magnitude);
  }
  return true;
}

// Rejects NaN, infinities and anything outside [-2^63, 2^63), the range a cast to int64_t can
// hold.
void CheckIntegral(double value) {
  // Outside the 64-bit range the conversion has no meaningful result.
  if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
    throw EInvalidOp("Invalid floating point operation");
}

}  // namespace

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string IntToHex(int64_t value, int digits) {
  // Negative 32-bit values print as their 32-bit pattern, as an Integer would.
  uint64_t bits = static_cast<uint64_t>(value);
  // So IntToHex(-1, 1) gives FFFFFFFF, while a value below the 32-bit range keeps all 64 bits.
  if (value < 0 && value >= std::numeric_limits<int32_t>::min()) bits &= 0xFFFFFFFFu;
  char buf[32];
  // digits is clamped to 0..16 and only sets a minimum width padded with zeros: IntToHex(255, 4)
  // gives 00FF.
  std::snprintf(buf, sizeof buf, "%0*llX", digits < 0 ? 0 : std::min(digits, 16),
                static_cast<unsigned long long>(bits));
  return buf;
}

bool TryStrToInt(const std::string& text, int& value) {
  int64_t v = 0;
  // Out-of-range values fail rather than wrap: "2147483648" and "$FFFFFFFF" (4294967295) both
  // return false.
  if (!ParseInt64(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return false;
  value = static_cast<int>(v);
  return true;
}

int StrToInt(const std::string& text) {
  int value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError("'" + text + "'不是有效的整数值");
  return value;
}

int StrToIntDef(const std::string& text, int def) {
  int value = 0;
  return TryStrToInt(text, value) ? value : def;
}

char DecimalSeparator() {
  const struct lconv* conv = std::localeconv();
  // Only a single-byte decimal point is used; an empty or multi-byte one falls back to '.'.
  if (conv && conv->decimal_point && conv->decimal_point[0] && !conv->decimal_point[1])
    return conv->decimal_point[0];
  return '.';
}

bool TryStrToFloat(const std::string& text, double& value) {
  std::string s = Trim(text);
  const char sep = DecimalSeparator();
  // The locale's separator is mapped to the '.' that from_chars expects, and a literal '.' is
  // refused when the separator differs. Under a ',' locale, "1,5" gives 1.5 and "1.5" fails; inner
  // blanks fail too.
  for (char& c : s) {
    if (c == sep) {
      c = '.';
    } else if (c == '.' || !(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' ||
                             c == 'e' || c == 'E')) {
      return false;  // also keeps out "inf" and "nan"
    }
  }
  // from_chars takes no leading '+', so one is skipped; "+" alone fails.
  size_t start = (!s.empty() && s[0] == '+') ? 1 : 0;
  if (start == s.size()) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data() + start, s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  value = v;
  return true;
}

double StrToFloat(const std::string& text) {
  double value = 0;
  if (!TryStrToFloat(text, value))
    throw EConvertError("'" + text + "'不是有效的浮点数值");
  return value;
}

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[64];
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string s(buf, ec == std::errc() ? end : buf);
  // Exponents as "1E20" / "1E-7", the separator as the locale has it.
  size_t e = s.find('e');
  // to_chars writes 1e+20 and 1e-07; keeping the sign only when negative and dropping leading
  // zeros gives 1E20 and 1E-7.
  if (e != std::string::npos) {
    std::string mantissa = s.substr(0, e);
    std::string exponent = s.substr(e + 1);
    bool negative = !exponent.empty() && exponent[0] == '-';
    size_t digits = exponent.find_first_not_of("+-0");
    s = mantissa + "E" + (negative ? "-" : "") +
        (digits == std::string::npos ? "0" : exponent.substr(digits));
  }
  for (char& c : s)
    if (c == '.') c = DecimalSeparator();
  return s;
}

int64_t Round(double value) {
  CheckIntegral(value);
  double whole = std::floor(value);
  double diff = value - whole;
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, fmod -1)
  // gives -2.
  if (diff > 0.5 || (diff == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  CheckIntegral(whole);
  return static_cast<int64_t>(whole);
}

int64_t Trunc(double value) {
  CheckIntegral(value);
  // The cast truncates toward zero, so -2.7 gives -2.
  return static_cast<int64_t>(value);
}

// Keeps the sign: Frac(-2.75) is -0.75.
double Frac(double value) { return value - std::trunc(value); }

TDateTime Date() {
  // Day 25569 is 1 January 1970.
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  struct tm midnight = local;
  midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
  // timegm reads the local midnight as if it were UTC, so the seconds are an exact multiple of
  // 86400 whatever the zone offset; the day after the epoch day gives 25570.
  time_t asUtc = timegm(&midnight);
  return 25569.0 + static_cast<double>(asUtc / 86400);
}

// Strings -------------------------------------------------------------------

std::string TrimLeft(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

std::string TrimRight(const std::string& text) {
  size_t n = text.size();
  while (n > 0 && IsBlank(text[n - 1])) --n;
  return text.substr(0, n);
}

std::string Trim(const std::string& text) { return TrimLeft(TrimRight(text)); }

std::string UpperCase(const std::string& text) {
  std::string s = text;
  // Only ASCII letters change; other bytes, such as those of UTF-8 text, are kept.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string LowerCase(const std::string& text) {
  std::string s = text;
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

int CompareText(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = static_cast<unsigned char>(a[i]);
    int cb = static_cast<unsigned char>(b[i]);
    // Letters are folded to upper case before unsigned bytes are compared, so '_' (0x5F) sorts
    // after every letter. CompareText("abc", "ABD") returns 'C' - 'D', that is -1; when one string
    // is a prefix of the other, the shorter sorts first.
    if (ca >= 'a' && ca <= 'z') ca -= 'a' - 'A';
    if (cb >= 'a' && cb <= 'z') cb -= 'a' - 'A';
    if (ca != cb) return ca - cb;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(const std::string& a, const std::string& b) { return CompareText(a, b) == 0; }

int Pos(const std::string& sub, const std::string& text) {
  // 1-based like Copy; 0 both for no match and for an empty `sub`.
  if (sub.empty()) return 0;
  size_t at = text.find(sub);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

std::string Copy(const std::string& text, int index, int count) {
  // index is 1-based and raised to 1 when lower, and a count past the end is cut: Copy("abcdef",
  // 0, 3) is "abc" and Copy("abc", 4, 1) is "".
  if (index < 1) index = 1;
  if (count <= 0 || static_cast<size_t>(index) > text.size()) return "";
  return text.substr(static_cast<size_t>(index) - 1, static_cast<size_t>(count));
}

std::string StringReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  // An empty `from` would match everywhere, so the text comes back unchanged.
  if (from.empty()) return text;
  std::string out;
  size_t start = 0;
  // Matches are found left to right without overlap, and inserted text is never searched again:
  // replacing "aa" in "aaa" changes only the first two.
  for (size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size())
    out.append(text, start, at - start).append(to);
  out.append(text, start, std::string::npos);
  return out;
}

std::string Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  // This pass only measures, and it consumes `args`, so the copy made by va_copy feeds the second
  // pass.
  int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, again);
    out.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return out;
}

// File names ----------------------------------------------------------------

namespace {

size_t LastSeparator(const std::string& name) { return name.find_last_of("/\\"); }

std::string ForwardSlashes(const std::string& name) {
  std::string s = name;
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` ignoring ASCII case; the
// first in byte order when several do, "" when none.
std::string FindEntryIgnoringCase(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return "";
  std::string best;
  while (const struct dirent* e = ::readdir(d)) {
    std::string entry = e->d_name;
    // Of several matches, the smallest in byte order wins, so readdir's order does not matter:
    // README beats Readme.
    if (SameText(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  ::closedir(d);
  return best;
}

}  // namespace

std::string ExtractFilePath(const std::string& name) {
  size_t at = LastSeparator(name);
  // Keeps the trailing separator: a\b\c.txt gives a/b/.
  return at == std::string::npos ? "" : ForwardSlashes(name.substr(0, at + 1));
}

std::string ExtractFileDir(const std::string& name) {
  size_t at = LastSeparator(name);
  if (at == std::string::npos) return "";
  // The root keeps its separator.
  return ForwardSlashes(name.substr(0, at == 0 ? 1 : at));
}

std::string ExtractFileName(const std::string& name) {
  size_t at = LastSeparator(name);
  return at == std::string::npos ? name : name.substr(at + 1);
}

std::string ExtractFileExt(const std::string& name) {
  std::string file = ExtractFileName(name);
  // Only the last component is searched, so dir.v2/file has no extension, while .bashrc is all
  // extension.
  size_t dot = file.rfind('.');
  return dot == std::string::npos ? "" : file.substr(dot);
}

std::string ChangeFileExt(const std::string& name, const std::string& ext) {
  std::string file = ExtractFileName(name);
  size_t dot = file.rfind('.');
  // The dot's place in the full name is the file part's start plus its index. So a.b/c.txt with
  // .png gives a.b/c.png; without a dot, `ext` is appended.
  std::string base = dot == std::string::npos ? name : name.substr(0, name.size() - file.size() + dot);
  return base + ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  std::string s = ForwardSlashes(path);
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  std::string s = ForwardSlashes(path);
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool IsRelativePath(const std::string& name) {
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return false;
  return !(name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])));
}

std::string ExpandFileName(const std::string& name) {
  std::string path = ForwardSlashes(name);
  // The path is made absolute against the current folder and then reduced as text, without
  // following links. So /a/b/../c/./ gives /a/c/, and a .. at the root is dropped.
  if (path.empty() || path[0] != '/') path = IncludeTrailingPathDelimiter(GetCurrentDir()) + path;
  std::vector<std::string> parts;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  // The root comes back as /, and a trailing '/' is kept only after a real component.
  if (out.empty() || (path.back() == '/' && !parts.empty())) out += "/";
  return out;
}

std::string NativePath(const std::string& name) {
  std::string path = ForwardSlashes(name);
  if (path.empty() || PathExists(path)) return path;
  std::string out = path[0] == '/' ? "/" : "";
  size_t start = out.size();
  bool resolving = true;  // false once a folder on the way does not exist
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    // When the path does not exist, empty components from doubled separators are dropped: a//b
    // gives a/b.
    if (!part.empty()) {
      // Each component missing under its exact name is looked up ignoring case. So
      // /home/u/Docs/A.TXT becomes /home/u/docs/a.txt when those are the names on disk.
      if (resolving && part != "." && part != ".." && !PathExists(out + part)) {
        std::string match = FindEntryIgnoringCase(out, part);
        if (match.empty()) {
          // Once a component is not found at all, the rest is copied as written, since there is no
          // folder to search.
          resolving = false;
        } else {
          part = match;
        }
      }
      out += part;
      if (end < path.size()) out += '/';
    }
    start = end + 1;
  }
  return out;
}

// File system ---------------------------------------------------------------

bool FileExists(const std::string& name) {
  struct stat st;
  // stat follows links, so a dangling link is not a file, and neither is a folder.
  return ::stat(NativePath(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& name) {
  struct stat st;
  return ::stat(NativePath(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::string& name) { return ::mkdir(NativePath(name).c_str(), 0777) == 0; }

bool ForceDirectories(const std::string& name) {
  std::string dir = ExcludeTrailingPathDelimiter(name);
  if (dir.empty()) return false;
  if (DirectoryExists(dir)) return true;
  std::string parent = ExtractFileDir(dir);
  if (!parent.empty() && parent != dir && !ForceDirectories(parent)) return false;
  // A mkdir that fails still succeeds when the folder exists by then, for instance made by another
  // process in between.
  return CreateDir(dir) || DirectoryExists(dir);
}

bool DeleteFile(const std::string& name) {
  std::string path = NativePath(name);
  struct stat st;
  // lstat, so a link itself is removed rather than its target, and a folder is refused.
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // A read-only file cannot be deleted, as on the platform.
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) return false;
  return ::unlink(path.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
  // Like the platform, a rename never replaces an existing file.
  std::string target = NativePath(to);
  // Any existing target, a dangling link included, makes the rename fail.
  if (PathExists(target)) return false;
  return ::rename(NativePath(from).c_str(), target.c_str()) == 0;
}

int64_t FileSizeOf(const std::string& name) {
  struct stat st;
  if (::stat(NativePath(name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::string GetCurrentDir() {
  std::vector<char> buf(4096);
  // The buffer doubles while getcwd reports ERANGE; any other error gives "".
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return "";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

bool SetCurrentDir(const std::string& dir) { return ::chdir(NativePath(dir).c_str()) == 0; }

int FileGetAttr(const std::string& name) {
  struct stat st;
  if (::stat(NativePath(name).c_str(), &st) != 0) return -1;
  // Only folder or archive is derived, plus read-only when the owner cannot write.
  int attr = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
  if (!(st.st_mode & S_IWUSR)) attr |= faReadOnly;
  return attr;
}

int FileSetAttr(const std::string& name, int attr) {
  std::string path = NativePath(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno;
  mode_t mode = st.st_mode & 07777;
  // Only the owner's write bit follows faReadOnly; the other attribute bits are ignored and the
  // remaining permission bits are kept.
  mode = (attr & faReadOnly) ? (mode & ~mode_t(S_IWUSR)) : (mode | S_IWUSR);
  return ::chmod(path.c_str(), mode) == 0 ? 0 : errno;
}
