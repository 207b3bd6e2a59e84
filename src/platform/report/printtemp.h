// What a print says when it cannot write in the temporary folder, where
// its prepared pages and its work files go: the folder, and the cause as
// far as the system tells it (missing, read-only, full); and what it says
// when another step on a work file fails: the file and the cause.
#pragma once

#include <string>

// The message for `folder` (the system's temporary folder when empty, and
// for the program's work folders inside it, which the user does not clean
// and which go with the print), with the cause `error` (an errno value),
// else the one the folder shows.
std::string TempFolderMessage(const std::string& folder = {}, int error = 0);

// Raises EPrinter with that message.
[[noreturn]] void RaiseTempFolderFailure(const std::string& folder = {}, int error = 0);

// Whether the errno value `error` says a folder is full or may not be
// written in.
bool IsFolderFull(int error);

// The message for a failed step on work file `file` that ended with the
// errno value `error` (0: the step named no system error). Its folder is
// called full or unwritable only when the error says so, or, without one,
// when the folder is; otherwise the message names the file and the cause.
std::string WorkFileMessage(const std::string& file, int error);

// Raises EPrinter with that message.
[[noreturn]] void RaiseWorkFileFailure(const std::string& file, int error);
