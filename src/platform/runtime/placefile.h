// The last step of writing a file the user named: a finished work file
// takes the name at once, so the name holds the old file or the whole new
// one at every moment, and nothing is left beside it.
#pragma once

#include <string>

// Puts work file `from` under the name `to`, the work file going: renamed
// when both are on one file system, else copied into an unnamed file in
// `to`'s folder that is named only when whole. The new file has the old
// one's permissions, or the user's usual ones. False, with `to` as it was
// and `why` saying the cause, when that failed.
bool PutFileInPlace(const std::string& from, const std::string& to, std::string& why);
