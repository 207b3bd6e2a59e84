#include "platform/runtime/placefile.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>

#include "platform/runtime/sysutils.h"

namespace {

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

bool CopyAll(int in, int out) {
  struct stat info {};
  if (::fstat(in, &info) != 0) return false;
  off_t offset = 0;
  while (offset < info.st_size) {
    const ssize_t n = ::sendfile(out, in, &offset, size_t(info.st_size - offset));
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
    const std::string temp = to + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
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
  const int out = ::open(FolderOf(to).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (out >= 0) {
    done = ::fchmod(out, mode) == 0 && CopyAll(in, out) && NameUnnamed(out, to);
    const int error = errno;
    ::close(out);
    errno = error;
  } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
    // A file system without unnamed files: a named copy beside, removed
    // unless it takes the name.
    static std::atomic<unsigned> counter{0};
    const std::string temp = to + ".~" + std::to_string(::getpid()) + "-c" + std::to_string(counter++);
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
  const mode_t mode = ModeFor(to);
  bool done = false;
  if (::chmod(from.c_str(), mode) == 0 && SyncFile(from) && ::rename(from.c_str(), to.c_str()) == 0) {
    done = true;
  } else if (errno == EXDEV && CopyInPlace(from, to, mode)) {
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
