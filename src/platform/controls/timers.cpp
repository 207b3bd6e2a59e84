// The timer table: TTimer components and window timers, each due at a
// tick count, fired from the message loop.
#include "platform/controls/timers.h"

#include <map>

#include "platform/runtime/kernel.h"

namespace {

// Either timer is set, for a component, or window and id are set, for a window timer. firing keeps
// a nested ProcessTimers call, run from inside a handler, from firing the same entry again.
struct TEntry {
  TTimer* timer = nullptr;  // a component, or
  HWND window = nullptr;    // a window timer with its id
  uintptr_t id = 0;
  uint32_t interval = 0;
  uint32_t due = 0;
  bool firing = false;
};

// Keys only grow, so iterating the map visits the entries in the order they were created.
std::map<int, TEntry>& Entries() {
  static std::map<int, TEntry> entries;
  return entries;
}

int gNextEntry = 1;

// Keys start at 1, so an entry_ of 0 means "no entry", and erasing key 0 does nothing.
int AddEntry(TEntry entry) {
  entry.due = GetTickCount() + entry.interval;
  int key = gNextEntry++;
  Entries()[key] = entry;
  return key;
}

// Reached or passed, across the tick count's wrap.
bool IsDue(uint32_t due, uint32_t now) { return int32_t(now - due) >= 0; }

}  // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner) { Reschedule(); }

TTimer::~TTimer() { Entries().erase(entry_); }

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Reschedule();
}

void TTimer::SetInterval(uint32_t milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Reschedule();
}

// Replacing the entry restarts the count from now. A disabled timer, or one with interval 0, keeps
// no entry.
void TTimer::Reschedule() {
  Entries().erase(entry_);
  entry_ = 0;
  if (enabled_ && interval_ > 0) entry_ = AddEntry({this, nullptr, 0, interval_});
}

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}

// An elapse of 0 becomes 1, and killing first makes a repeated id replace the old timer.
uintptr_t SetTimer(HWND window, uintptr_t id, uint32_t elapse) {
  if (!window || id == 0) return 0;
  KillTimer(window, id);
  AddEntry({nullptr, window, id, std::max<uint32_t>(elapse, 1)});
  return id;
}

bool KillTimer(HWND window, uintptr_t id) {
  auto& entries = Entries();
  for (auto it = entries.begin(); it != entries.end(); ++it)
    if (it->second.window == window && it->second.id == id) {
      entries.erase(it);
      return true;
    }
  return false;
}

void KillTimersOf(HWND window) {
  auto& entries = Entries();
  for (auto it = entries.begin(); it != entries.end();)
    it = it->second.window == window ? entries.erase(it) : std::next(it);
}

// Keys are collected first because handlers may add or remove entries. The next due time counts
// from now, not from the old due time, so a late timer fires once and does not catch up: with
// interval 100, due 1000 and now 1250, it fires once and is next due at 1350.
bool ProcessTimers() {
  uint32_t now = GetTickCount();
  std::vector<int> due;
  for (auto& [key, e] : Entries())
    if (!e.firing && IsDue(e.due, now)) due.push_back(key);
  for (int key : due) {
    auto it = Entries().find(key);
    if (it == Entries().end()) continue;  // an earlier handler removed it
    TEntry& e = it->second;
    e.due = now + e.interval;
    e.firing = true;
    // Clears firing when the handler returns or throws, if the entry still exists.
    struct Done {
      int key;
      ~Done() {
        auto it = Entries().find(key);
        if (it != Entries().end()) it->second.firing = false;
      }
    } done{key};
    if (e.timer)
      e.timer->Timer();
    else
      e.window->Perform(WM_TIMER, e.id, 0);
  }
  return !due.empty();
}

int64_t MillisecondsToNextTimer() {
  uint32_t now = GetTickCount();
  int64_t best = -1;
  for (auto& [key, e] : Entries()) {
    // Uses the unsigned difference so the count stays right across the tick count's wrap.
    int64_t left = IsDue(e.due, now) ? 0 : int64_t(uint32_t(e.due - now));
    if (best < 0 || left < best) best = left;
  }
  return best;
}

TManualClock::TManualClock(uint32_t start) : now_(start) {
  SetTickCountSource([this] { return now_; });
}

TManualClock::~TManualClock() { SetTickCountSource({}); }

// Advancing 5 with step 2 moves the clock by 2, 2 and 1, processing timers after each move.
void TManualClock::Advance(uint32_t milliseconds, uint32_t step) {
  step = std::max<uint32_t>(step, 1);
  while (milliseconds > 0) {
    uint32_t move = std::min(step, milliseconds);
    now_ += move;
    milliseconds -= move;
    ProcessTimers();
  }
}
