// Another program on the same table: a child process that runs a body
// against the table files and exits with what it returns.
#pragma once

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/dbfio.h"
#include "platform/db/dbtables.h"

namespace dbtest {

// Runs `body` in a child process that waits for a byte on `start` (when
// given) and exits with what `body` returns, 2 when it raised.
inline pid_t Spawn(const std::function<int()>& body, int start = -1) {
  const pid_t child = fork();
  if (child != 0) return child;
  char byte = 0;
  if (start >= 0 && read(start, &byte, 1) != 1) _exit(4);
  int code = 2;
  try {
    dbfio::SetDiskSync(false);  // the order of the writes stays; only the wait goes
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

// Runs `body` in another process now and waits for it; its exit code.
inline int InAnotherProgram(const std::function<int()>& body) { return ExitCode(Spawn(body)); }

inline void OpenIn(TTable& table, const std::string& folder) {
  table.SetDatabaseName(folder);
  table.SetTableName("data.DBF");
  table.Open();
}

}  // namespace dbtest
