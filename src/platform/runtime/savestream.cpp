#include "platform/runtime/savestream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/runtime/sysutils.h"

namespace {

[[noreturn]] void RaiseCreateError(const std::string& name, const std::string& reason) {
  throw EFCreateError("无法创建文件\"" + name + "\"。" + reason);
}

// Why an existing file may not be replaced, or "" when it may.
std::string CheckReplaceable(const std::string& path, mode_t& mode) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";  // nothing there yet
  std::string failure;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    failure = SysErrorMessage(errno);
  } else if (S_ISDIR(st.st_mode)) {
    failure = SysErrorMessage(EISDIR);
  } else if (!(st.st_mode & S_IWUSR)) {
    failure = SysErrorMessage(EACCES);
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    failure = "另一个程序正在使用此文件，进程无法访问。";
  } else {
    mode = st.st_mode & 07777;
  }
  ::close(fd);
  return failure;
}

}  // namespace

TSaveFileStream::TSaveFileStream(const std::string& fileName)
    : fileName_(fileName), target_(NativePath(fileName)) {
  mode_t mode = 0;
  const std::string failure = CheckReplaceable(target_, mode);
  if (!failure.empty()) RaiseCreateError(fileName, failure);
  static std::atomic<unsigned> counter{0};
  temp_ = target_ + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  // Without a temporary file (a full disk, no free inode, a folder that
  // takes no new files) nothing is written: rewriting the target in place
  // would cut it off at the first failed write.
  const int fd = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    RaiseCreateError(fileName_, "无法在它旁边建立临时文件：" + SysErrorMessage(errno));
  ::close(fd);
  file_ = std::make_unique<TFileStream>(temp_, fmOpenReadWrite);
  if (mode) ::fchmod(file_->Handle(), mode);
}

TSaveFileStream::~TSaveFileStream() {
  if (committed_) return;
  file_.reset();
  ::unlink(temp_.c_str());
}

void TSaveFileStream::Commit() {
  if (committed_) return;
  // On disk before it takes the target's name, so a crash leaves the old
  // file or the whole new one.
  if (::fsync(file_->Handle()) != 0) RaiseCreateError(fileName_, SysErrorMessage(errno));
  if (::rename(temp_.c_str(), target_.c_str()) != 0) RaiseCreateError(fileName_, SysErrorMessage(errno));
  committed_ = true;
}
