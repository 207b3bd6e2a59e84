/*
 * Keeps an INI file as a vector of lines, each with its raw GBK bytes, its UTF-8 text, a kind and
 * a trimmed name. Every public call starts with Refresh, which rereads the whole file and parses
 * it again only when the bytes differ from onDisk_. Lookups go FindSection, then SectionEnd, then
 * FindKey, with names compared through SameText. Writes edit lines_ and then call Save, which
 * joins the raw bytes of every line with CR LF and hands them to ReplaceFileContents.
 */
#include "platform/runtime/inifiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/runtime/gbk.h"
#include "platform/runtime/sysutils.h"

namespace {

// The whole file; "" when it is missing or cannot be read, as the platform
// reads such a file as empty.
std::string ReadWholeFile(const std::string& path) {
  std::string data;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return data;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A read cut short by a signal is retried; end of file or any other error ends the loop,
    // keeping what was read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return data;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // write may take fewer bytes than asked, so the loop goes on from `done`; a return of 0 counts
    // as failure so the loop cannot spin forever.
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A line break inside a name or value would start a new line on disk.
std::string OneLine(const std::string& text) {
  std::string s = text;
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

// The value part of a key line as a read returns it.
std::string ValueOf(const std::string& keyLine) {
  // Only key lines reach here, and SetLine marks a line as a key only when it holds '='. The first
  // '=' splits the line, so the value may hold more: `a = "x=1" ` gives x=1.
  std::string value = Trim(keyLine.substr(keyLine.find('=') + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

// Replaces the file's contents. An existing file is replaced through a
// sibling temporary file, flushed to disk before it takes the name, so a
// failed write (a full disk) or a crash leaves the old contents whole; when
// no temporary file can be made the old file is left as it is.
bool ReplaceFileContents(const std::string& path, const std::string& data, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return fail(SysErrorMessage(errno));
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) ::unlink(path.c_str());
    return ok || fail(SysErrorMessage(error));
  }
  if (S_ISDIR(st.st_mode)) return fail(SysErrorMessage(EISDIR));
  // A read-only file would still be replaced by the rename, so it is refused here.
  if (!(st.st_mode & S_IWUSR)) return fail(SysErrorMessage(EACCES));
  static std::atomic<unsigned> counter{0};
  // The pid and a per-process counter keep writers apart, for example "a.ini.~1234-0"; O_EXCL
  // refuses a name that is already taken.
  std::string temp = path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail("无法在它旁边建立临时文件：" + SysErrorMessage(errno));
  // The temporary file starts as 0600 and then takes the old file's permission bits.
  bool ok = ::fchmod(fd, st.st_mode & 07777) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
  int error = errno;
  ok = ::close(fd) == 0 && ok;
  // rename swaps the name in one step, and only after fsync, so the path never points at a
  // half-written file.
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false, error = errno;
  if (!ok) ::unlink(temp.c_str());
  return ok || fail(SysErrorMessage(error));
}

TIniFile::TIniFile(const std::string& fileName) : fileName_(fileName) {}

void TIniFile::Refresh() {
  // Another object or program may have changed the file since the last look.
  std::string data = ReadWholeFile(NativePath(fileName_));
  // Unchanged bytes keep the parsed lines as they are.
  if (loaded_ && data == onDisk_) return;
  lines_.clear();
  size_t start = 0;
  while (start < data.size()) {
    // CR LF, a lone CR and a lone LF each end a line.
    size_t end = data.find_first_of("\r\n", start);
    if (end == std::string::npos) end = data.size();
    // "a\r\nb": end 1, next 3. A lone "\r" or "\n" steps one byte. On the last line without a
    // break, next is size+1, which ends the loop.
    const size_t next = end + (data.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    lines_.emplace_back();
    lines_.back().raw = data.substr(start, end - start);
    // raw is kept so that lines never edited go back to disk byte for byte.
    SetLine(lines_.size() - 1, GbkToUtf8(lines_.back().raw));
    start = next;
  }
  // Key lines count only inside a section.
  bool inSection = false;
  // inSection never turns off again, so only lines above the first header are demoted.
  for (Line& line : lines_) {
    if (line.kind == LineKind::Section) inSection = true;
    if (line.kind == LineKind::Key && !inSection) line.kind = LineKind::Other;
  }
  onDisk_ = std::move(data);
  loaded_ = true;
}

void TIniFile::Save() {
  std::string data;
  // Every line, the last included, ends in CR LF.
  for (const Line& line : lines_) data.append(line.raw).append("\r\n");
  if (!ReplaceFileContents(NativePath(fileName_), data)) {
    // With loaded_ false, the next Refresh parses again even though the bytes match onDisk_, which
    // drops the edit that failed.
    loaded_ = false;  // the lines no longer match the disk
    throw EIniFileException("无法写入" + fileName_);
  }
  onDisk_ = std::move(data);
}

void TIniFile::SetLine(size_t index, const std::string& text) {
  Line& line = lines_[index];
  line.text = text;
  line.kind = LineKind::Other;
  line.name.clear();
  std::string trimmed = Trim(text);
  // The name lies between '[' and the first ']'. Without a ']', find gives npos and substr takes
  // the rest: "[Main" gives Main.
  if (!trimmed.empty() && trimmed[0] == '[') {
    line.kind = LineKind::Section;
    line.name = Trim(trimmed.substr(1, trimmed.find(']') - 1));
  } else if (!trimmed.empty() && trimmed[0] != ';' && trimmed.find('=') != std::string::npos) {
    line.kind = LineKind::Key;
    line.name = Trim(trimmed.substr(0, trimmed.find('=')));
  }
}

void TIniFile::InsertLine(size_t index, const std::string& text) {
  // raw is set so that Save writes the new line; SetLine then fills in its kind and name.
  lines_.insert(lines_.begin() + static_cast<long>(index), Line{Utf8ToGbk(text), "", LineKind::Other, ""});
  SetLine(index, text);
}

long TIniFile::FindSection(const std::string& section) const {
  std::string name = Trim(section);
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == LineKind::Section && SameText(lines_[i].name, name)) return static_cast<long>(i);
  return -1;
}

size_t TIniFile::SectionEnd(long header) const {
  size_t i = static_cast<size_t>(header) + 1;
  while (i < lines_.size() && lines_[i].kind != LineKind::Section) ++i;
  return i;
}

long TIniFile::FindKey(long header, const std::string& ident) const {
  if (header < 0) return -1;
  std::string name = Trim(ident);
  // The header < 0 check comes first, because SectionEnd casts header to size_t.
  for (size_t i = static_cast<size_t>(header) + 1, end = SectionEnd(header); i < end; ++i)
    if (lines_[i].kind == LineKind::Key && SameText(lines_[i].name, name)) return static_cast<long>(i);
  return -1;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& def) {
  Refresh();
  long key = FindKey(FindSection(section), ident);
  return key < 0 ? def : ValueOf(lines_[static_cast<size_t>(key)].text);
}

void TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) {
  Refresh();
  // The name is trimmed, but the value keeps its blanks; a read trims them and strips one pair of
  // quotes, so writing "x" in quotes reads back as x.
  std::string line = Trim(OneLine(ident)) + "=" + OneLine(value);
  long header = FindSection(section);
  long key = FindKey(header, ident);
  if (key >= 0) {
    lines_[static_cast<size_t>(key)].raw = Utf8ToGbk(line);
    SetLine(static_cast<size_t>(key), line);
  } else if (header >= 0) {
    // After the section's last key, so trailing blank lines stay between sections.
    size_t at = static_cast<size_t>(header) + 1;
    for (size_t i = at, end = SectionEnd(header); i < end; ++i)
      if (lines_[i].kind == LineKind::Key) at = i + 1;
    InsertLine(at, line);
  } else {
    // A missing section is appended at the end of the file with the key below it.
    InsertLine(lines_.size(), "[" + Trim(OneLine(section)) + "]");
    InsertLine(lines_.size(), line);
  }
  Save();
}

int TIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) {
  return StrToIntDef(ReadString(section, ident, ""), def);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) {
  // Any non-zero number reads as true: "2" gives true, and text that is not a number gives def.
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

double TIniFile::ReadFloat(const std::string& section, const std::string& ident, double def) {
  double value = def;
  return TryStrToFloat(ReadString(section, ident, ""), value) ? value : def;
}

void TIniFile::WriteFloat(const std::string& section, const std::string& ident, double value) {
  WriteString(section, ident, FloatToStr(value));
}

void TIniFile::ListKeys(const std::string& section, TStrings* strings, bool withValues) {
  if (!strings) return;
  Refresh();
  strings->BeginUpdate();
  // The list is cleared even when the section is missing, so the caller gets it empty.
  strings->Clear();
  long header = FindSection(section);
  if (header >= 0) {
    for (size_t i = static_cast<size_t>(header) + 1, end = SectionEnd(header); i < end; ++i) {
      if (lines_[i].kind != LineKind::Key) continue;
      strings->Add(withValues ? lines_[i].name + "=" + ValueOf(lines_[i].text) : lines_[i].name);
    }
  }
  strings->EndUpdate();
}

void TIniFile::ReadSection(const std::string& section, TStrings* strings) {
  ListKeys(section, strings, false);
}

void TIniFile::ReadSections(TStrings* strings) {
  if (!strings) return;
  Refresh();
  strings->BeginUpdate();
  strings->Clear();
  for (const Line& line : lines_)
    if (line.kind == LineKind::Section) strings->Add(line.name);
  strings->EndUpdate();
}

void TIniFile::ReadSectionValues(const std::string& section, TStrings* strings) {
  ListKeys(section, strings, true);
}

bool TIniFile::SectionExists(const std::string& section) {
  TStringList keys;
  ReadSection(section, &keys);
  // A header with no keys below it counts as absent.
  return keys.Count() > 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) {
  Refresh();
  return FindKey(FindSection(section), ident) >= 0;
}

void TIniFile::EraseSection(const std::string& section) {
  Refresh();
  bool changed = false;
  // FindSection returns the first match only, so the loop runs again until no header of that name
  // is left, erasing each header with its lines up to SectionEnd.
  for (long header; (header = FindSection(section)) >= 0; changed = true)
    lines_.erase(lines_.begin() + header, lines_.begin() + static_cast<long>(SectionEnd(header)));
  if (changed) Save();
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  Refresh();
  long header = FindSection(section);
  bool changed = false;
  // Each erase shifts the lines that follow, so FindKey searches again from the header until every
  // duplicate key is gone. A missing section yields -1 and leaves the file untouched.
  for (long key; (key = FindKey(header, ident)) >= 0; changed = true) lines_.erase(lines_.begin() + key);
  if (changed) Save();
}
