// Work the message loop does when it finds nothing waiting: a moment the
// user is looking at the screen, not one inside a job that runs through
// many records (a job's progress window dispatches what waits, never idle
// work).
#pragma once

#include <functional>

// Runs `work` each time the loop of the thread that made it goes idle, for
// its own lifetime.
class TIdleWork {
 public:
  explicit TIdleWork(std::function<void()> work);
  ~TIdleWork();
  TIdleWork(const TIdleWork&) = delete;
  TIdleWork& operator=(const TIdleWork&) = delete;

 private:
  friend void RunIdleWork();
  std::function<void()> work_;
};

// Runs the idle work of every TIdleWork alive that this thread made
// (TApplication::HandleMessage calls it when nothing waits; a test calls it
// where a user would pause).
void RunIdleWork();
