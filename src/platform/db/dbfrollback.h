// A group's old records kept beside the table until the group is on the
// disk: before a group's records are written, what they replace (the old
// bytes of the records it changes, the record count and the file's end)
// and what it writes go into a rollback file, synced. Once the group's
// records and count are synced the file is marked complete, then it goes.
//
// Found at the next open or lock (the group was cut short and its own
// rollback failed, or the program was stopped), it puts the old records
// back only while the table still holds what the group wrote (or a cut
// between that and the old bytes) and nothing past it: another program
// may have written the table since, and its work is never undone. A file
// that cannot be used so is set aside (renamed, never deleted) and the
// user is told.
//
// Putting back writes nothing before the file is marked, with the table's
// stamp (size and change time), on the disk; each of its writes records
// the stamp after it. A put-back cut short is finished by the next open
// only where the table is as it left it: its stamp unmoved since, or its
// bytes those of the writes recorded with the one after them landed.
// Anything else is another program's and is kept and told, whatever its
// bytes equal.
//
// In a folder where the table's files can be written but no file can be
// made or removed, a file left there is emptied instead of removed, and a
// group whose file cannot be made keeps its old records in memory only.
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

// A group as it replaces records: each record's old bytes (empty for one
// it adds) and the bytes it writes there.
struct TRollback {
  TTableEnd End;
  int64_t NewCount = 0;  // the count the group leaves
  struct TRecord {
    std::vector<uint8_t> Old, New;
  };
  std::map<int64_t, TRecord> Records;
};

// Writes and syncs the rollback file. Returns false when the folder takes
// no new file (the caller keeps the old records in memory); raises
// EDatabaseError for any other failure.
bool Keep(const std::string& tablePath, const TRollback& rollback);
// Whether a group's rollback file can be kept beside the table now, as
// Keep would keep it: not where a file set aside in place waits; where no
// file can be made or renamed (a file of this process's own is made and
// renamed once to find out), or another user's file stands in a folder
// with the sticky bit, only when one left there can be written in place.
bool CanKeep(const std::string& tablePath);
// The group is whole on the disk: a file left by a stop before its removal
// is dropped unused.
void Complete(const std::string& tablePath) noexcept;
// The file goes (emptied where it cannot be removed). Raises EDatabaseError.
void Drop(const std::string& tablePath);
// Whether a rollback file waits beside the table.
bool Pending(const std::string& tablePath);

// What putting a group back found.
struct TPutBack {
  bool Done = false;               // the old records are back (or nothing was needed)
  std::vector<int64_t> Restored;   // the records written back, in rising order
  std::vector<int64_t> Torn;       // records that hold neither the old bytes nor the group's
  std::string Notice;              // what the user is told; "" for nothing
};

// Puts a group back into the table open on `fd` (which the caller holds
// the write lock of) when the table holds only what the group wrote, and
// syncs it; `Done` false when it does not. `fileKept`: the rollback file
// beside the table is this group's (it is marked first, so that the next
// open finishes a put-back cut short).
TPutBack PutBack(const std::string& tablePath, int fd, const TRollback& rollback, bool fileKept);

// Puts back the group a pending rollback file keeps, then drops the file;
// a file that cannot be used is set aside and the user told why. Never
// raises for the file itself; raises EDatabaseError when the table cannot
// be written.
TPutBack Restore(const std::string& tablePath, int fd);

// What the user of a table this program cannot write (open on `fd` for
// reading) is told of a rollback file beside it that waits to put a
// group's old records back: its records may be the dead group's, and
// only a user who can write the table puts them back. "" when none waits
// (nor for a group whole on the disk). Changes nothing.
std::string UnrestorableNotice(const std::string& tablePath, int fd);

}  // namespace dbfrollback
