// Reading a table that other programs write to: telling cheaply that they
// wrote, and reading a record with its values as one.
#include "platform/db/dbf.h"

TDbfTable::TChangeMark TDbfTable::ChangeMark() const {
  TChangeMark mark;
  mark.Table = dbfio::StampOf(fd_);
  // The memo header's count of writes tells posts of ours apart even
  // within one tick of the file clock.
  if (memo_) mark.Memo = memo_->Mark();
  return mark;
}

void TDbfTable::ReadShared(const std::function<void()>& read) const {
  // A read lock taken while this program holds the write lock would
  // replace it: the write lock keeps others out already.
  std::optional<dbfio::TableLock> lock;
  if (lockDepth_ == 0) lock.emplace(fd_, false, path_);
  read();
}
