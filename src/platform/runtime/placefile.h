// The last step of writing a file the user named: a finished work file
// takes the name at once, so the name holds the old file or the whole new
// one at every moment, and nothing is left beside it.
#pragma once

#include <functional>
#include <string>

// Puts work file `from` under the name `to`, the work file going: renamed
// when both are on one file system, else copied into an unnamed file in
// `to`'s folder that is named only when whole. The new file has the old
// one's permissions, or the user's usual ones. False, with `to` as it was
// and `why` saying the cause, when that failed.
//
// On the way the file may have a name of its own beside `to` for a moment
// (linked before it is renamed over `to`; copied under it where the file
// system has no unnamed files). That name ends in a mark of the program
// and its run, ".~cardwright-PID-START-N" (START the run's start in clock
// ticks since boot, N a count, "cN" for a copy), and the program's work
// folder holds a note of it until the step is done. A program killed in
// that moment leaves the name behind: the next file put into that folder
// and the next start (through the killed program's work folder) remove it.
bool PutFileInPlace(const std::string& from, const std::string& to, std::string& why);

// Removes from `folder` the marked names that programs no longer running
// left there, of this user only. Returns how many went.
int RemoveLeftPlacings(const std::string& folder);

// Removes the marked names that the notes in the work folder `workFolder`
// (a left program's, with its trailing '/') point at, as RemoveLeftPlacings
// would. Returns how many went.
int RemoveNotedPlacings(const std::string& workFolder);

// For tests: puts the file in place as on another file system (`Copy`),
// on one without unnamed files (`NoUnnamed`), and calls `OnStep` with
// "linked" (the whole file under its marked name, before the rename) and
// "copying" (half of it copied under its marked name).
struct TPlaceFileTest {
  bool Copy = false, NoUnnamed = false;
  std::function<void(const char* step)> OnStep;
};
inline TPlaceFileTest PlaceFileTest;
