/*
 * Tests timers and idle work against a manual clock, so every tick lands at a known time. Timers
 * fire from Advance and Set on that clock and from the message loop. The tests cover component
 * timers with OnTimer, window timers that send WM_TIMER, exceptions raised in handlers, and idle
 * work that runs only once nothing is waiting. The clock here starts at 1000, so each tick is
 * recorded as Now() - 1000.
 */
#include <gtest/gtest.h>

#include <memory>

#include "control_log.h"
#include "platform/controls/forms.h"
#include "platform/controls/idlework.h"
#include "platform/controls/timers.h"

namespace {

TEST(TimerTest, FiresEveryIntervalOnTheClockAndRestartsOnChanges) {
  TManualClock clock;
  TTimer timer(nullptr);
  timer.SetInterval(210);
  std::vector<uint32_t> ticks;
  timer.OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    ticks.push_back(clock.Now() - 1000);
  };
  // An interval of 210 within 500 milliseconds gives ticks at 210 and 420.
  clock.Advance(500);
  EXPECT_EQ(ticks, (std::vector<uint32_t>{210, 420}));
  timer.SetEnabled(false);
  clock.Advance(500);
  EXPECT_EQ(ticks.size(), 2u);
  timer.SetEnabled(true);  // counts from now (1000 + 1000)
  clock.Advance(100);
  // Setting the interval restarts the count, so 1100 + 50 and 1100 + 100 record 1150 and 1200.
  timer.SetInterval(50);  // counts again from 1100
  clock.Advance(120);
  EXPECT_EQ(ticks, (std::vector<uint32_t>{210, 420, 1150, 1200}));
}

TEST(TimerTest, HandlersMayStopTheirTimerOrFreeAnotherAndTheClockMayWrap) {
  // Starts 256 below the 32-bit wrap, so the run of 1000 milliseconds crosses zero.
  TManualClock clock(0xFFFFFF00u);
  auto* other = new TTimer(nullptr);
  other->SetInterval(100);
  int otherTicks = 0;
  other->OnTimer = [&](TObject*) { ++otherTicks; };
  TTimer first(nullptr);
  first.SetInterval(100);
  int firstTicks = 0;
  first.OnTimer = [&](TObject*) {
    ++firstTicks;
    first.SetEnabled(false);
    // The first handler frees the other timer, and the pointer is cleared so the delete at the end
    // does nothing; the other timer may still fire once if it comes before the first.
    if (other) {
      delete other;
      other = nullptr;
    }
  };
  clock.Advance(1000, 100);  // both come due in the same step, across the wrap
  EXPECT_EQ(firstTicks, 1);
  EXPECT_LE(otherTicks, 1);
  delete other;
}

TEST(TimerTest, WindowTimersSendWmTimerWithTheirId) {
  TManualClock clock;
  struct TTimed : TWinControl {
    using TWinControl::TWinControl;
    std::vector<uintptr_t> ids;
    void Dispatch(TMessage& m) override {
      if (m.Msg == WM_TIMER) ids.push_back(m.WParam);
      TWinControl::Dispatch(m);
    }
  };
  auto* w = new TTimed(nullptr);
  EXPECT_EQ(SetTimer(w, 1, 10), 1u);
  EXPECT_EQ(SetTimer(w, 7, 25), 7u);
  // Window timers of 10 and 25: ids 1 fires at 10, 20 and 30, and id 7 fires at 25, giving 1, 1,
  // 7, 1.
  EXPECT_EQ(MillisecondsToNextTimer(), 10);
  clock.Advance(30);
  EXPECT_EQ(w->ids, (std::vector<uintptr_t>{1, 1, 7, 1}));
  EXPECT_TRUE(KillTimer(w, 1));
  EXPECT_FALSE(KillTimer(w, 1));
  // Only id 7 is left, and it fires once more at 50.
  clock.Advance(20);
  EXPECT_EQ(w->ids.size(), 5u);
  delete w;  // its timers go with it
  clock.Advance(100);
  EXPECT_EQ(MillisecondsToNextTimer(), -1);
}

TEST(TimerTest, TheMessageLoopFiresDueTimersAndShowsWhatTheyThrow) {
  TManualClock clock;
  TTimer timer(nullptr);
  timer.SetInterval(5);
  std::vector<std::string> shown;
  // The handler's message arrives at OnException. The handler is cleared again before the checks,
  // so no later test calls a lambda whose captures are gone.
  Application->OnException = [&](TObject*, const Exception& e) { shown.push_back(e.Message); };
  timer.OnTimer = [&](TObject*) { throw EConvertError("'x' is not a valid integer value"); };
  clock.Set(clock.Now() + 5);
  Application->ProcessMessages();
  Application->OnException = nullptr;
  EXPECT_EQ(shown, (std::vector<std::string>{"'x' is not a valid integer value"}));
}

// Idle work runs when the loop finds nothing waiting: not while a timer
// fires, never from ProcessMessages (a long job's progress window), and a
// work ended by another one in the same round does not run.
TEST(TimerTest, TheLoopDoesIdleWorkOnlyWhenNothingWaits) {
  TManualClock clock;
  TTimer timer(nullptr);
  timer.SetInterval(5);
  int fired = 0, first = 0, second = 0;
  timer.OnTimer = [&](TObject*) { ++fired; };
  std::unique_ptr<TIdleWork> ended;
  TIdleWork ending([&] {
    ++first;
    ended.reset();
  });
  ended = std::make_unique<TIdleWork>([&] { ++second; });  // after `ending` in the round
  clock.Set(clock.Now() + 5);
  // The timer is due, so this round dispatches it instead of doing idle work.
  Application->HandleMessage();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(first + second, 0) << "a timer was waiting";
  Application->ProcessMessages();
  EXPECT_EQ(first + second, 0) << "a progress window's dispatch is no idle moment";
  // Nothing is waiting now, so the idle works run in order and `ending` frees `ended` before its
  // turn.
  Application->HandleMessage();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0) << "ended in the same round";
  EXPECT_EQ(ended, nullptr);
}

}  // namespace
