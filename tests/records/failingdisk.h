// A disk that fails under the card-holder table's files, for the batch
// tests: syncs, writes or reads of one open file fail with EIO (a table on
// a network share that dropped), through the file functions the table
// layer calls. One override for the whole test program.
#pragma once

#include <filesystem>

namespace failingdisk {

// The descriptor this process has open on `path`, -1 when none.
int DescriptorOf(const std::filesystem::path& path);

// From now on every sync of `fd` fails (-1 adds none).
void FailSyncs(int fd);
// From now on every positioned write of `fd` fails.
void FailWrites(int fd);
// From now on every positioned read of `fd` fails.
void FailReads(int fd);
// Calls on whatever descriptor names `path` fail from now on, also on one
// opened later (a table opened anew to be emptied): its syncs, its
// positioned writes and its cuts, as `calls` says.
enum TCalls : unsigned { kSyncs = 1, kWrites = 2, kCuts = 4 };
void FailCallsOn(const std::filesystem::path& path, unsigned calls);
// The disk works again for every descriptor and path.
void Heal();

// Heals the disk when the test leaves, also through a failed assertion.
struct THealed {
  THealed() = default;
  THealed(const THealed&) = delete;
  THealed& operator=(const THealed&) = delete;
  ~THealed() { Heal(); }
};

}  // namespace failingdisk
