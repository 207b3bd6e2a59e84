// Removing a folder with everything in it from a signal handler: only
// system calls that are safe there (no memory allocation, no locks, no
// C library state), fixed buffers on the stack.
#pragma once

// Removes `path` and what it holds (folders to a depth of 16; links are
// removed, never followed). False when something stayed.
bool RemoveTreeSignalSafe(const char* path);
