// A test that runs far longer than any test should is reported while it
// still runs: its name and every thread's stack (through gdb, when the
// machine has it) go to the error output, so that a rare hang seen only on
// a busy machine can be told apart afterwards. The test is left running:
// the test runner's own time limit ends it.
#pragma once

namespace cwtest {

// Watches every test of the run from now on.
void WatchForStalledTests();

}  // namespace cwtest
