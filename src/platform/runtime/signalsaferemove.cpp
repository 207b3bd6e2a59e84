#include "platform/runtime/signalsaferemove.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kMaxDepth = 16;

// One record of getdents64, as the kernel lays it out.
struct LinuxDirent64 {
  uint64_t ino;
  int64_t off;
  unsigned short reclen;
  unsigned char type;
  char name[1];
};

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool EmptyFolder(int folder, int depth);

// Removes the entry `name` of `folder`: a file or link at once, a folder
// after its contents.
bool RemoveEntry(int folder, const char* name, unsigned char type, int depth) {
  if (type != DT_DIR && ::unlinkat(folder, name, 0) == 0) return true;
  if (type != DT_DIR && type != DT_UNKNOWN && errno != EISDIR) return false;
  if (depth >= kMaxDepth) return false;
  const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (inner < 0) return false;
  const bool emptied = EmptyFolder(inner, depth + 1);
  ::close(inner);
  return emptied && ::unlinkat(folder, name, AT_REMOVEDIR) == 0;
}

// Removes what `folder` holds. Entries removed while the folder is read
// may hide others from that read, so it is read again from the start
// until a read removes nothing.
bool EmptyFolder(int folder, int depth) {
  alignas(LinuxDirent64) char buffer[2048];
  for (int pass = 0; pass < 64; ++pass) {
    if (::lseek(folder, 0, SEEK_SET) != 0) return false;
    bool removedAny = false, failed = false, any = false;
    for (;;) {
      const long got = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
      if (got < 0) return false;
      if (got == 0) break;
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
        at += entry->reclen;
        if (IsDotOrDotDot(entry->name)) continue;
        any = true;
        if (RemoveEntry(folder, entry->name, entry->type, depth))
          removedAny = true;
        else
          failed = true;
      }
    }
    if (!any) return true;
    if (!removedAny) return !failed;
  }
  return false;
}

}  // namespace

bool RemoveTreeSignalSafe(const char* path) {
  const int saved = errno;
  const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  bool removed = false;
  if (folder >= 0) {
    const bool emptied = EmptyFolder(folder, 0);
    ::close(folder);
    removed = emptied && ::rmdir(path) == 0;
  }
  errno = saved;
  return removed;
}
