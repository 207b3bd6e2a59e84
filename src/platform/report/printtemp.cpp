#include "platform/report/printtemp.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/report/printers.h"
#include "platform/runtime/kernel.h"
#include "platform/runtime/sysutils.h"

namespace {

// Below this much free space a folder counts as full: a print's next
// write would not fit.
constexpr unsigned long long kLeastRoom = 1 << 20;

// Why nothing more can be written in `folder`, or "" when it looks
// writable.
std::string Cause(const std::string& folder) {
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return SysErrorMessage(errno);
  struct statvfs room {};
  if (::statvfs(folder.c_str(), &room) == 0) {
    if (room.f_favail == 0 && room.f_files > 0) return SysErrorMessage(ENOSPC);
    if (static_cast<unsigned long long>(room.f_bavail) * room.f_frsize < kLeastRoom) return SysErrorMessage(ENOSPC);
  }
  return "";
}

// The folder the user can make room in: the print's work folders inside
// the system's temporary folder are the program's own and gone once the
// print stopped, so the temporary folder is named for them.
std::string FolderToClean(std::string folder) {
  const std::string temp = GetTempPath();
  if (folder.empty()) return temp;
  if (folder.back() != '/') folder += '/';
  return folder.size() > temp.size() && folder.compare(0, temp.size(), temp) == 0 ? temp : folder;
}

}  // namespace

std::string TempFolderMessage(const std::string& folder, int error) {
  const std::string name = FolderToClean(folder);
  const std::string cause = error != 0 ? SysErrorMessage(error) : Cause(name);
  return "临时文件夹“" + name + "”已满或无法写入" + (cause.empty() ? "" : "（" + cause + "）") +
         "，打印已停止。\n请腾出磁盘空间后再打印。";
}

void RaiseTempFolderFailure(const std::string& folder, int error) { throw EPrinter(TempFolderMessage(folder, error)); }

bool IsFolderFull(int error) { return error == ENOSPC || error == EDQUOT || error == EACCES || error == EROFS; }

std::string WorkFileMessage(const std::string& file, int error) {
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1);
  if (IsFolderFull(error) || (error == 0 && !Cause(folder).empty()))
    return TempFolderMessage(folder, error);
  const std::string cause = error != 0 ? SysErrorMessage(error) : "内容不是预期的 PDF 文件";
  return "无法完成打印文件“" + file + "”（" + cause + "），打印已停止。";
}

void RaiseWorkFileFailure(const std::string& file, int error) { throw EPrinter(WorkFileMessage(file, error)); }
