/*
 * Overrides fdatasync, pwrite, ftruncate and pread so a test can make chosen calls fail with EIO,
 * while every other call goes on to the next definition that dlsym(RTLD_NEXT) finds. A failure is
 * chosen in one of two ways. It can be set per descriptor, with one flag for each descriptor and
 * call kind. It can also be set per path: one path plus a bit mask of call kinds, matched against
 * each descriptor's /proc/self/fd link. Heal turns off both kinds of failure.
 */
#include "failingdisk.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {
// The failing descriptors of each kind of call.
constexpr int kDescriptors = 1024;
using TFailing = std::array<std::atomic<bool>, kDescriptors>;
// Descriptors at or above kDescriptors can never be flagged, so they never fail this way.
TFailing gFailingSync{}, gFailingWrite{}, gFailingRead{};

bool Fails(const TFailing& failing, int fd) {
  if (fd < 0 || fd >= kDescriptors || !failing[size_t(fd)]) return false;
  // errno is set only when failing, so the override returns -1 with EIO as a real disk error
  // would.
  errno = EIO;
  return true;
}

// The path whose calls fail, and which of them.
std::mutex gPathMutex;
std::string gFailingPath;
std::atomic<unsigned> gPathCalls{0};

bool FailsOnPath(unsigned call, int fd) {
  // The mask is checked first, so no readlink happens while no path failure is set.
  if ((gPathCalls & call) == 0 || fd < 0) return false;
  char link[4096];
  // readlink adds no terminator, so the string is built from n.
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
  if (n <= 0) return false;
  std::lock_guard<std::mutex> hold(gPathMutex);
  if (std::string(link, size_t(n)) != gFailingPath) return false;
  errno = EIO;
  return true;
}

void Set(TFailing& failing, int fd) {
  if (fd >= 0 && fd < kDescriptors) failing[size_t(fd)] = true;
}

template <class F>
F Real(const char* name) {
  // RTLD_NEXT skips these overrides and reaches the next definition, normally the C library's.
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" int fdatasync(int fd) {
  static const auto real = Real<int (*)(int)>("fdatasync");
  return Fails(gFailingSync, fd) || FailsOnPath(failingdisk::kSyncs, fd) ? -1 : real(fd);
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return Fails(gFailingWrite, fd) || FailsOnPath(failingdisk::kWrites, fd) ? -1 : real(fd, buffer, count, offset);
}

extern "C" int ftruncate(int fd, off_t length) {
  static const auto real = Real<int (*)(int, off_t)>("ftruncate");
  // ftruncate has no per-descriptor flags, and pread has no path check.
  return FailsOnPath(failingdisk::kCuts, fd) ? -1 : real(fd, length);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static const auto real = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  return Fails(gFailingRead, fd) ? -1 : real(fd, buffer, count, offset);
}

namespace failingdisk {

int DescriptorOf(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path wanted = fs::canonical(path, error);
  if (error) return -1;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    if (fs::read_symlink(entry.path(), error) == wanted) return std::stoi(entry.path().filename().string());
  }
  return -1;
}

void FailSyncs(int fd) { Set(gFailingSync, fd); }
void FailWrites(int fd) { Set(gFailingWrite, fd); }
void FailReads(int fd) { Set(gFailingRead, fd); }

void FailCallsOn(const std::filesystem::path& path, unsigned calls) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::canonical(path, error);
  {
    std::lock_guard<std::mutex> hold(gPathMutex);
    // If the path cannot be made canonical, it is kept as given and matches only a link that reads
    // exactly that.
    gFailingPath = error ? path.string() : canonical.string();
  }
  gPathCalls = calls;
}

void Heal() {
  // The stored path stays set, but it is ignored while the mask is zero.
  gPathCalls = 0;
  for (TFailing* failing : {&gFailingSync, &gFailingWrite, &gFailingRead})
    for (std::atomic<bool>& fails : *failing) fails = false;
}

}  // namespace failingdisk
