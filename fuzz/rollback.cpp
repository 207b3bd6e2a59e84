// The rollback file beside a table over arbitrary bytes: its mark, its
// digest, its layout and the records it lists are checked against the
// table before anything is put back. Whatever the two files hold, putting
// back never raises anything but a database error and never makes the
// table file larger.
//
// Input: the table's length as 4 little-endian bytes, the .DBF bytes, then
// the rollback file's bytes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzzfile.h"
#include "platform/db/dbfio.h"
#include "platform/db/dbfrollback.h"
#include "platform/db/dbf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t tableLength = std::min<size_t>(size - 4, data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24);
  const TFuzzFile tableFile("rollback", ".DBF");
  tableFile.Write(data + 4, tableLength);
  const std::string& tablePath = tableFile.Name();
  const std::string rollbackPath = dbfrollback::PathOf(tablePath);
  const TFuzzFile rollbackFile("rollback", ".DBF.rollback");
  rollbackFile.Write(data + 4 + tableLength, size - 4 - tableLength);

  const int fd = open(tablePath.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return 0;
  const int64_t before = dbfio::FileSize(fd);
  try {
    dbfrollback::Restore(tablePath, fd);
  } catch (const EDatabaseError&) {
  }
  if (dbfio::FileSize(fd) > before) std::abort();
  close(fd);
  // A file set aside is renamed next to it.
  for (const char* suffix : {".1", ".2", ".new"}) std::remove((rollbackPath + suffix).c_str());
  return 0;
}
