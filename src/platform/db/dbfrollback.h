// A group's old records kept on the disk beside the table until the group
// is: before a group's records are written, what they replace (the old
// bytes of the records it changes, the record count and the file's end)
// goes into a rollback file, synced. The file goes once the group is on
// the disk. Found at the next open or lock (the group was cut short and
// its own rollback failed, or the program was stopped), it puts the old
// records back, so that every reader finds the table as before the group.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dbfrollback {

// The rollback file of the table at `tablePath`.
std::string PathOf(const std::string& tablePath);

struct TTableEnd {
  int HeaderLength = 0, RecordLength = 0;
  int64_t Count = 0;              // the header's record count
  int64_t Size = 0;               // the file's size
  std::vector<uint8_t> Tail;      // the bytes after the counted records (the end mark)
};

// Writes and syncs the rollback file: `old` maps a record index to the
// bytes the table holds there. Raises EDatabaseError.
void Keep(const std::string& tablePath, const TTableEnd& end, const std::map<int64_t, std::vector<uint8_t>>& old);
// The group is on the disk: the file goes. Raises EDatabaseError.
void Drop(const std::string& tablePath);
// Whether a rollback file lies beside the table.
bool Pending(const std::string& tablePath);
// Puts the old records of a pending rollback file back into the table
// open on `fd` (which the caller holds the write lock of), syncs it and
// removes the file. A file that is not whole was cut while it was
// written, before any record was: it is removed. Returns whether records
// were put back (`restored`, when given, gets the indexes of the records
// that were, in rising order); raises EDatabaseError when the table cannot
// be written.
bool Restore(const std::string& tablePath, int fd, std::vector<int64_t>* restored = nullptr);

}  // namespace dbfrollback
