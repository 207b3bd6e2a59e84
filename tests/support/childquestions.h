// Child processes of the tests: a question nobody scripted ends the child
// at once, naming its text, instead of waiting for a real box.
#pragma once

namespace cwtest {

// The exit code of a child that was asked a question nobody scripted.
constexpr int kUnexpectedQuestionExit = 86;

// Called once by the test main: every child forked from then on that has
// no dialog service of its own fails on its first dialog.
void FailQuestionsInChildProcesses();

}  // namespace cwtest
