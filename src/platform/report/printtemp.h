// What a print says when it cannot write in the temporary folder, where
// its prepared pages and its work files go: the folder, and the cause as
// far as the system tells it (missing, read-only, full).
#pragma once

#include <string>

// The message for `folder` (the system's temporary folder when empty),
// with the cause `error` (an errno value), else the one the folder shows.
std::string TempFolderMessage(const std::string& folder = {}, int error = 0);

// Raises EPrinter with that message.
[[noreturn]] void RaiseTempFolderFailure(const std::string& folder = {}, int error = 0);
