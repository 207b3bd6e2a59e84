#include "stallreport.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace cwtest {
namespace {

// Far beyond the slowest test on a loaded sanitizer build, and well inside
// the runner's limit, so the report comes before the kill.
constexpr std::chrono::seconds kStalledAfter{420};

// What the watching thread sees. Made once and never freed: the detached
// thread may look at it until the very end of the program.
struct TWatched {
  std::mutex lock;
  std::condition_variable changed;
  std::string name;
  std::chrono::steady_clock::time_point started;
  bool running = false;
  bool reported = false;
};

void Report(const std::string& name) {
  std::fprintf(stderr, "\n*** %s has run for %lld s; the stacks of its threads follow ***\n", name.c_str(),
               static_cast<long long>(kStalledAfter.count()));
  std::fflush(stderr);
#ifdef PR_SET_PTRACER
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);  // where the kernel asks who may look
#endif
  const std::string command = "command -v gdb >/dev/null && gdb -p " + std::to_string(getpid()) +
                              " -batch -ex 'thread apply all bt 40' 1>&2 2>/dev/null";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "(no stacks: gdb is missing or could not attach)\n");
  std::fflush(stderr);
}

void Watch(TWatched* w) {
  std::unique_lock<std::mutex> wait(w->lock);
  for (;;) {
    w->changed.wait_for(wait, std::chrono::seconds(5));
    if (!w->running || w->reported || std::chrono::steady_clock::now() - w->started < kStalledAfter) continue;
    w->reported = true;
    const std::string name = w->name;
    wait.unlock();
    Report(name);
    wait.lock();
  }
}

class TStallListener : public ::testing::EmptyTestEventListener {
 public:
  explicit TStallListener(TWatched* watched) : w_(watched) {}

 private:
  void OnTestStart(const ::testing::TestInfo& test) override {
    std::lock_guard<std::mutex> guard(w_->lock);
    w_->name = std::string(test.test_suite_name()) + "." + test.name();
    w_->started = std::chrono::steady_clock::now();
    w_->running = true;
    w_->reported = false;
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard<std::mutex> guard(w_->lock);
    w_->running = false;
  }

  TWatched* w_;
};

}  // namespace

void WatchForStalledTests() {
  static TWatched* watched = new TWatched;
  std::thread(Watch, watched).detach();
  // The listener list owns the listener.
  ::testing::UnitTest::GetInstance()->listeners().Append(new TStallListener(watched));
}

}  // namespace cwtest
