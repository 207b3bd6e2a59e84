#include "platform/runtime/placefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/runtime/privatetemp.h"
#include "platform/runtime/sysutils.h"

namespace {

constexpr char kMark[] = ".~cardwright-";
constexpr char kNotePrefix[] = "placing-";

// When process `pid` started, in clock ticks since boot; 0 when it is not
// running, -1 when that cannot be told.
long long ProcessStart(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  if (!file) return errno == ENOENT ? 0 : -1;
  std::string line;
  std::getline(file, line);
  // The command name may hold spaces and parentheses: the fields follow
  // its last ')'. The start is the 22nd field, the 20th after it.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int i = 0; i < 20 && fields >> field;) ++i;
  long long start = -1;
  return fields >> start ? start : -1;
}

// The mark of this run: its process and its start.
std::string OwnMark() {
  static const std::string mark = kMark + std::to_string(::getpid()) + "-" +
                                  std::to_string(std::max(ProcessStart(::getpid()), 0LL)) + "-";
  return mark;
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Whether `name` carries a mark of a run that is no longer running.
bool MarkOfEndedRun(const std::string& name) {
  const size_t at = name.rfind(kMark);
  if (at == std::string::npos || at == 0) return false;
  const std::string rest = name.substr(at + sizeof kMark - 1);
  const size_t dash1 = rest.find('-'), dash2 = rest.find('-', dash1 + 1);
  if (dash1 == std::string::npos || dash2 == std::string::npos) return false;
  const std::string pid = rest.substr(0, dash1), start = rest.substr(dash1 + 1, dash2 - dash1 - 1);
  std::string count = rest.substr(dash2 + 1);
  if (!count.empty() && count[0] == 'c') count.erase(0, 1);
  if (!AllDigits(pid) || !AllDigits(start) || !AllDigits(count) || pid.size() > 9 || start.size() > 18) return false;
  const long long running = ProcessStart(pid_t(std::stoll(pid)));
  // A process of that number started at another time is another run (a
  // run that could not tell its start is taken for running while its
  // number is).
  return running == 0 || (running > 0 && start != "0" && std::to_string(running) != start);
}

// Removes `path` when it is a marked name of an ended run, a file of
// this user's.
bool RemoveLeftPlacing(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (!MarkOfEndedRun(slash == std::string::npos ? path : path.substr(slash + 1))) return false;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) return false;
  return ::unlink(path.c_str()) == 0;
}

// A note in the work folder of a name beside the user's file, for as long
// as the name may be there: a start after a kill finds it.
class TPlacingNote {
 public:
  explicit TPlacingNote(const std::string& name) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = PrivateTempFolder();
    if (folder.empty()) return;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::absolute(name, error);
    if (error) return;
    note_ = folder + kNotePrefix + std::to_string(counter++);
    if (::symlink(target.c_str(), note_.c_str()) != 0) note_.clear();
  }
  ~TPlacingNote() {
    const int error = errno;
    if (!note_.empty()) ::unlink(note_.c_str());
    errno = error;
  }
  TPlacingNote(const TPlacingNote&) = delete;
  TPlacingNote& operator=(const TPlacingNote&) = delete;

 private:
  std::string note_;
};

void Step(const char* step) {
  if (PlaceFileTest.OnStep) PlaceFileTest.OnStep(step);
}

// The permissions a new file of the user's gets (their umask read from the
// system, as setting it to learn it would race other threads).
mode_t UsualMode() {
  std::ifstream status("/proc/self/status");
  mode_t mask = 022;
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Umask:", 0) == 0) mask = mode_t(std::stoul(line.substr(6), nullptr, 8));
  return 0666 & ~mask;
}

mode_t ModeFor(const std::string& to) {
  struct stat info {};
  return ::stat(to.c_str(), &info) == 0 ? info.st_mode & 07777 : UsualMode();
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Copies all of `in` into `out`, telling the step halfway.
bool CopyAll(int in, int out) {
  struct stat info {};
  if (::fstat(in, &info) != 0) return false;
  off_t offset = 0;
  bool told = false;
  while (offset < info.st_size) {
    const off_t until = told ? info.st_size : info.st_size / 2;
    if (offset >= until) {
      told = true;
      Step("copying");
      continue;
    }
    const ssize_t n = ::sendfile(out, in, &offset, size_t(until - offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // the work file ended early
      return false;
    }
  }
  return ::fsync(out) == 0;
}

// Links the unnamed file `fd` into `folder` under a free name beside
// `to`, then renames it over `to`.
bool NameUnnamed(int fd, const std::string& to) {
  static std::atomic<unsigned> counter{0};
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = to + OwnMark() + std::to_string(counter++);
    const TPlacingNote note(temp);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    Step("linked");
    if (::rename(temp.c_str(), to.c_str()) == 0) return true;
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    return false;
  }
  errno = EEXIST;
  return false;
}

// Copies `from` into `to`'s folder; the copy has no name until whole.
bool CopyInPlace(const std::string& from, const std::string& to, mode_t mode) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  bool done = false;
  int out = -1;
  if (PlaceFileTest.NoUnnamed)
    errno = EOPNOTSUPP;
  else
    out = ::open(FolderOf(to).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (out >= 0) {
    done = ::fchmod(out, mode) == 0 && CopyAll(in, out) && NameUnnamed(out, to);
    const int error = errno;
    ::close(out);
    errno = error;
  } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
    // A file system without unnamed files: a named copy beside, removed
    // unless it takes the name.
    static std::atomic<unsigned> counter{0};
    const std::string temp = to + OwnMark() + "c" + std::to_string(counter++);
    const TPlacingNote note(temp);
    const int named = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (named >= 0) {
      done = ::fchmod(named, mode) == 0 && CopyAll(in, named) && ::rename(temp.c_str(), to.c_str()) == 0;
      const int error = errno;
      ::close(named);
      if (!done) ::unlink(temp.c_str());
      errno = error;
    }
  }
  const int error = errno;
  ::close(in);
  errno = error;
  return done;
}

// On disk before it takes the name, so a crash leaves the old file or the
// whole new one.
bool SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

}  // namespace

bool PutFileInPlace(const std::string& from, const std::string& to, std::string& why) {
  // What a killed run left beside the files of this folder goes first.
  RemoveLeftPlacings(FolderOf(to));
  const mode_t mode = ModeFor(to);
  bool done = !PlaceFileTest.Copy && ::chmod(from.c_str(), mode) == 0 && SyncFile(from) &&
              ::rename(from.c_str(), to.c_str()) == 0;
  if (PlaceFileTest.Copy) errno = EXDEV;
  if (!done && errno == EXDEV && CopyInPlace(from, to, mode)) {
    ::unlink(from.c_str());
    done = true;
  }
  if (!done) {
    why = SysErrorMessage(errno);
    return false;
  }
  SyncFolder(FolderOf(to));
  return true;
}

int RemoveLeftPlacings(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.find(kMark) != std::string::npos) removed += RemoveLeftPlacing(prefix + name);
  }
  ::closedir(dir);
  return removed;
}

int RemoveNotedPlacings(const std::string& workFolder) {
  int removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(workFolder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().rfind(kNotePrefix, 0) != 0) continue;
    std::error_code unread;
    const std::filesystem::path target = std::filesystem::read_symlink(it->path(), unread);
    if (!unread) removed += RemoveLeftPlacing(target.string());
  }
  return removed;
}
