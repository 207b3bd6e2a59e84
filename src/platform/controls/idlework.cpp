#include "platform/controls/idlework.h"

#include <algorithm>
#include <vector>

namespace {

// Per thread: a work runs on the thread that made it, whose loop it serves.
std::vector<TIdleWork*>& Alive() {
  thread_local std::vector<TIdleWork*> alive;
  return alive;
}

}  // namespace

TIdleWork::TIdleWork(std::function<void()> work) : work_(std::move(work)) { Alive().push_back(this); }

TIdleWork::~TIdleWork() {
  auto& alive = Alive();
  alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
}

void RunIdleWork() {
  // A work may end another one (a table closed): each is looked up again
  // before it runs.
  const std::vector<TIdleWork*> now = Alive();
  for (TIdleWork* work : now)
    if (std::find(Alive().begin(), Alive().end(), work) != Alive().end()) work->work_();
}
