// A question in a child process of a test (another program on the same
// files) has nobody to answer it: where the test installed no dialog
// service of its own, the child would show a real box and wait forever.
// Instead it names the question on stderr and ends at once, with a code
// the test sees as a failure.
#include "childquestions.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/controls/dialogs.h"

TDialogService& QtDialogService();

namespace cwtest {

namespace {

[[noreturn]] void Fail(const std::string& kind, const std::string& caption, const std::string& text) {
  const std::string line = "unexpected " + kind + " in a child process: " + caption + ": " + text + "\n";
  if (write(2, line.data(), line.size()) < 0) {
  }
  _exit(kUnexpectedQuestionExit);
}

class TUnexpectedDialogs : public TDialogService {
 public:
  int MessageBox(const std::string& text, const std::string& caption, unsigned) override {
    Fail("question", caption, text);
  }
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string&) override {
    Fail("input box", caption, prompt);
  }
  void RunModal(TCustomForm*) override { Fail("modal form", "", ""); }
  bool ExecuteDialog(TCommonDialog* dialog) override { Fail("dialog", dialog->DialogCaption(), ""); }
};

TUnexpectedDialogs gUnexpected;

void InChild() {
  if (&Dialogs() == &QtDialogService()) SetDialogService(&gUnexpected);
}

}  // namespace

void FailQuestionsInChildProcesses() { pthread_atfork(nullptr, nullptr, InChild); }

}  // namespace cwtest
