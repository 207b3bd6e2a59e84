// Another program on a card-holder table, as a process of its own: it
// opens the table as a desk does (shared), for its sole use, or holds the
// table's write lock, until it is told to let go. And a later desk that
// opens the table: how many records it sees, or that it was refused.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "platform/db/dbfio.h"
#include "platform/db/dbtables.h"
#include "platform/runtime/sysutils.h"

namespace cwtest {

enum class THold { Shared, Alone, WriteLock };

namespace tableholder {

inline void OpenTable(TTable& table, const std::string& dbf, bool alone) {
  table.SetDatabaseName(ExtractFilePath(dbf));
  table.SetTableName(ExtractFileName(dbf));
  table.SetExclusive(alone);
  table.Open();
}

// Runs `body` in a child process, which ends with the code it returns (2
// when it raised). The child lets go of the files it inherited but `keep`:
// a table this program has open is not the other program's.
template <class Body>
pid_t Spawn(Body body, std::initializer_list<int> keep = {}) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("no fork");
  if (child != 0) return child;
  for (int fd = 3; fd < 4096; ++fd)
    if (std::find(keep.begin(), keep.end(), fd) == keep.end()) close(fd);
  int code = 2;
  try {
    code = body();
  } catch (...) {
  }
  _exit(code);
}

inline int ExitCode(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace tableholder

class TTableHolder {
 public:
  // Returns once the other process holds `dbf` as `how` says.
  TTableHolder(const std::string& dbf, THold how) {
    if (pipe(ready_) != 0 || pipe(quit_) != 0) throw std::runtime_error("no pipe");
    child_ = tableholder::Spawn([&]() -> int {
      TTable table;
      int fd = -1;
      if (how == THold::WriteLock) {
        fd = open(dbf.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return 3;
        dbfio::TableLock lock(fd, true, dbf);
        return Hold();
      }
      tableholder::OpenTable(table, dbf, how == THold::Alone);
      return Hold();
    }, {ready_[1], quit_[0]});
    close(ready_[1]);
    close(quit_[0]);
    char byte = 0;
    if (read(ready_[0], &byte, 1) != 1) {
      tableholder::ExitCode(child_);
      throw std::runtime_error("the other program could not hold " + dbf);
    }
  }
  ~TTableHolder() { Quit(); }
  TTableHolder(const TTableHolder&) = delete;
  TTableHolder& operator=(const TTableHolder&) = delete;

  // Lets go and waits until the other program has ended.
  void Quit() {
    if (child_ <= 0) return;
    if (write(quit_[1], "q", 1) != 1) kill(child_, SIGKILL);
    tableholder::ExitCode(child_);
    close(ready_[0]);
    close(quit_[1]);
    child_ = -1;
  }

 private:
  // In the child: says it holds the table, waits to be told to let go.
  int Hold() {
    if (write(ready_[1], "r", 1) != 1) return 4;
    char byte = 0;
    return read(quit_[0], &byte, 1) == 1 ? 0 : 5;
  }

  pid_t child_ = -1;
  int ready_[2] = {-1, -1};
  int quit_[2] = {-1, -1};
};

// The records another desk sees when it opens `dbf` now (shared, as the
// program opens it); -1 when it cannot open it.
inline int RecordsSeenByAnotherDesk(const std::string& dbf) {
  const pid_t child = tableholder::Spawn([&]() -> int {
    TTable table;
    tableholder::OpenTable(table, dbf, false);
    return 10 + std::min(table.RecordCount(), 200);
  });
  const int code = tableholder::ExitCode(child);
  return code < 10 ? -1 : code - 10;
}

}  // namespace cwtest
