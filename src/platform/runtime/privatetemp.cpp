#include "platform/runtime/privatetemp.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/runtime/kernel.h"
#include "platform/runtime/placefile.h"
#include "platform/runtime/signalsaferemove.h"

namespace {

constexpr char kPrefix[] = "cardwright-";
constexpr size_t kUniqueLength = 6;  // the X's of the folder's pattern
// Locked by the folder's program for as long as it runs.
constexpr char kOwnerMark[] = ".owner";
// A folder without its mark may be one whose program is about to lock it:
// only one older than this is taken for left behind.
constexpr auto kUnmarkedAge = std::chrono::minutes(10);

// The folder's path as a signal handler may read it: set only while
// `signalPathSet` is false, read only while it is true.
char signalPath[PATH_MAX];
std::atomic<bool> signalPathSet{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void TellSignals(const std::string& path) {
  signalPathSet.store(false);
  if (path.empty() || path.size() >= sizeof signalPath) return;
  std::memcpy(signalPath, path.c_str(), path.size() + 1);
  signalPathSet.store(true);
}

// The folder and the lock that says its program still runs; both go at
// exit.
struct PrivateFolder {
  std::string path;
  int ownerFd = -1;
  void Let() {
    TellSignals("");
    if (!path.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    if (ownerFd >= 0) ::close(ownerFd);
    ownerFd = -1;
  }
  ~PrivateFolder() { Let(); }
};

// The mark of `folder` (with its trailing '/'), opened and locked for this
// process; -1 when it is missing, or locked by a running program.
int LockOwnerMark(const std::string& folder, bool create) {
  const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
  const int fd = ::open((folder + kOwnerMark).c_str(), flags, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool IsWorkFolderName(const std::string& name) {
  const size_t prefix = sizeof kPrefix - 1;
  if (name.size() != prefix + kUniqueLength || name.compare(0, prefix, kPrefix) != 0) return false;
  for (size_t i = prefix; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Whether `folder` is this user's and no running program holds it.
bool IsLeftBehind(const std::filesystem::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return false;
  const std::string path = folder.string() + "/";
  const int fd = LockOwnerMark(path, false);
  if (fd >= 0) {
    ::close(fd);  // its program is gone: nobody else takes a folder of this name
    return true;
  }
  struct stat mark {};
  if (::lstat((path + kOwnerMark).c_str(), &mark) == 0) return false;  // locked: in use
  const auto modified = std::chrono::system_clock::from_time_t(info.st_mtime);
  return std::chrono::system_clock::now() - modified > kUnmarkedAge;
}

}  // namespace

std::string PrivateTempFolder() {
  static PrivateFolder folder;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  // A folder removed behind the program's back is made again.
  std::error_code error;
  if (!folder.path.empty() && std::filesystem::is_directory(folder.path, error)) return folder.path;
  folder.Let();
  folder.path.clear();
  std::string pattern = GetTempPath() + kPrefix + std::string(kUniqueLength, 'X');
  if (::mkdtemp(pattern.data()) == nullptr) return "";  // mode 0700
  folder.path = pattern + "/";
  folder.ownerFd = LockOwnerMark(folder.path, true);
  TellSignals(folder.path);
  return folder.path;
}

namespace {

// Async-signal-safe: the folder goes, then the signal ends the program as
// it would have without this handler.
void RemoveFolderAndEnd(int number) {
  if (signalPathSet.load()) RemoveTreeSignalSafe(signalPath);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  ::sigemptyset(&standard.sa_mask);
  ::sigaction(number, &standard, nullptr);
  ::raise(number);  // delivered once this handler returns
}

}  // namespace

void RemovePrivateTempOnSignals() {
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction now {};
    if (::sigaction(number, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    struct sigaction removing {};
    removing.sa_handler = RemoveFolderAndEnd;
    ::sigfillset(&removing.sa_mask);  // one handler at a time
    ::sigaction(number, &removing, nullptr);
  }
}

int RemoveLeftTempFolders() {
  const std::string own = PrivateTempFolder();
  int removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(GetTempPath(), error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::path folder = it->path();
    if (!IsWorkFolderName(folder.filename().string()) || folder.string() + "/" == own || !IsLeftBehind(folder))
      continue;
    // A file the program was putting in place when it was killed.
    RemoveNotedPlacings(folder.string() + "/");
    std::error_code ignored;
    removed += std::filesystem::remove_all(folder, ignored) > 0;
  }
  return removed;
}
