// The progress window of long jobs, driven as a user drives it: 取消
// clicked, Escape typed and the close box pressed while a job's loop runs.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <QCoreApplication>
#include <QKeyEvent>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/comctrls.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/progress.h"
#include "platform/controls/stdctrls.h"
#include "support/control_input.h"

namespace {

// A job of `total` steps that goes on after each step while its window
// says so; `user` acts at each step. Returns the steps done.
int RunJob(int total, std::function<void(TProgressWindow&)> user, std::vector<std::string>* counts = nullptr) {
  SetProgressObserver([&](TProgressWindow& window) {
    EXPECT_TRUE(window.GetVisible());
    if (counts) counts->push_back(window.Text->GetCaption());
    if (user) user(window);
  });
  TProgressWindow window("生成条码", total);
  int done = 0;
  EXPECT_EQ(window.Text->GetCaption(), ProgressCount(0, total));
  while (done < total && window.Step(++done)) {
  }
  window.Finish(window.Stopped() ? "已停止" : "完成");
  EXPECT_FALSE(window.GetVisible());
  SetProgressObserver({});
  return done;
}

TEST(ProgressWindow, CountsEveryStepToTheEndAndSaysItIsDone) {
  TScriptedDialogs dialogs;
  std::vector<std::string> counts;
  EXPECT_EQ(RunJob(3, {}, &counts), 3);
  EXPECT_EQ(counts, (std::vector<std::string>{"已完成 1 / 3", "已完成 2 / 3", "已完成 3 / 3"}));
  ASSERT_EQ(dialogs.Records.size(), 1u);
  EXPECT_EQ(dialogs.Records[0].Text, "完成");
}

// The title carries the count too, so the task bar shows it; it changes
// only when the percentage does, and always shows the last step.
TEST(ProgressWindow, TheTitleFollowsThePercentageToTheEnd) {
  TScriptedDialogs dialogs;
  std::vector<std::string> titles;
  SetProgressObserver([&](TProgressWindow& w) {
    if (titles.empty() || titles.back() != w.GetCaption()) titles.push_back(w.GetCaption());
    EXPECT_EQ(w.Widget()->windowTitle().toStdString(), w.GetCaption());
  });
  {
    TProgressWindow window("批量生成卡图", 1000);
    EXPECT_EQ(window.GetCaption(), "批量生成卡图 0/1000");
    for (int done = 1; done <= 1000; ++done) window.Step(done);
    window.Finish("卡图生成完毕");
    EXPECT_FALSE(window.GetVisible());
  }
  SetProgressObserver({});
  ASSERT_EQ(titles.size(), 101u);
  EXPECT_EQ(titles[0], "批量生成卡图 0/1000");
  EXPECT_EQ(titles[1], "批量生成卡图 10/1000");
  EXPECT_EQ(titles.back(), ProgressTitle("批量生成卡图", 1000, 1000));
}

// Each way to stop ends the job at the step it came in, and the message
// that follows says it stopped.
// A job of many short steps, with no one watching each: the window ends on
// its last count, and Escape typed while it runs still stops it.
TEST(ProgressWindow, AFastJobShowsItsLastCountAndStillHearsEscape) {
  TScriptedDialogs dialogs;
  {
    TProgressWindow window("生成条码", 100000);
    for (int done = 1; done <= 100000; ++done) ASSERT_TRUE(window.Step(done));
    EXPECT_EQ(window.Text->GetCaption(), ProgressCount(100000, 100000));
    EXPECT_EQ(window.GetCaption(), ProgressTitle("生成条码", 100000, 100000));
    window.Finish("");
  }
  TProgressWindow window("生成条码", 1 << 30);
  QCoreApplication::postEvent(window.Widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  QCoreApplication::postEvent(window.Widget(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int done = 1;
  while (window.Step(done) && std::chrono::steady_clock::now() < end) ++done;
  EXPECT_TRUE(window.Stopped());
  window.Finish("");
}

// A job counted in percent steps (the report's preparation) steps on one
// count many times: its first and last counts show once each, and between
// them the window shows no more often than its pace, however many steps.
TEST(ProgressWindow, ACountSteppedOnManyTimesShowsOnce) {
  TScriptedDialogs dialogs;
  TProgressWindow window("准备打印页", 1000);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(window.Step(0));
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(window.Step(1000));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(window.Text->GetCaption(), ProgressCount(1000, 1000));
  // The first, the last, and one for each full 100 ms the steps took.
  EXPECT_GE(window.Shows(), 2);
  EXPECT_LE(window.Shows(), 2 + int(took.count() / 100)) << took.count() << " ms";
  window.Finish("");
}

// The ways a user stops a job, each through the window's real input.
struct StopWay {
  const char* name;
  std::function<void(TProgressWindow&)> stop;
};
const std::vector<StopWay>& StopWays() {
  static const std::vector<StopWay> ways = {
      {"取消 clicked", [](TProgressWindow& w) {
         QWidget* button = w.CancelButton->Widget();
         QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
       }},
      {"Escape", [](TProgressWindow& w) { QTest::keyClick(w.Widget(), Qt::Key_Escape); }},
      {"close box", [](TProgressWindow& w) { w.Widget()->close(); }},
  };
  return ways;
}

TEST(ProgressWindow, CancelEscapeAndTheCloseBoxStopTheJob) {
  const std::vector<StopWay>& ways = StopWays();
  // The window that starts the job keeps the focus: the keys typed into
  // the progress window are the progress window's all the same.
  TForm starter(nullptr);
  TEdit edit(&starter);
  edit.SetParent(&starter);
  edit.SetBounds(8, 8, 120, 22);
  starter.Show();
  edit.SetFocus();
  for (const StopWay& way : ways) {
    SCOPED_TRACE(way.name);
    TScriptedDialogs dialogs;
    const int done = RunJob(10, [&](TProgressWindow& w) {
      if (w.Done() == 4) {
        EXPECT_EQ(w.CancelButton->GetCaption(), "取消");
        edit.SetFocus();  // as when the window manager hands it back
        way.stop(w);
        EXPECT_TRUE(w.Stopped());
        EXPECT_TRUE(w.GetVisible());  // until the job has ended
      }
    });
    EXPECT_EQ(done, 4);
    ASSERT_EQ(dialogs.Records.size(), 1u);
    EXPECT_EQ(dialogs.Records[0].Text, "已停止");
  }
  EXPECT_EQ(edit.GetText(), "");
  edit.SetParent(nullptr);
}

// A job that goes on as another (a print's finish after its pages) counts
// anew in the same window; from the step where it can no longer stop, the
// window says so, 取消 is disabled, and no way to stop stops it.
TEST(ProgressWindow, AJobGoesOnAsAnotherAndOnceItCannotStopNothingStopsIt) {
  for (const StopWay& way : StopWays()) {
    SCOPED_TRACE(way.name);
    TScriptedDialogs dialogs;
    std::vector<std::string> seen;
    const int done = RunJob(10, [&](TProgressWindow& w) {
      if (w.Done() == 3 && w.Job == "生成条码") {
        w.Restart("完成", 6, 0);
        EXPECT_EQ(w.Text->GetCaption(), ProgressCount(0, 6));
        EXPECT_EQ(w.GetCaption(), ProgressTitle("完成", 0, 6));
        w.CannotStop("正在完成…");
        EXPECT_FALSE(w.CancelButton->GetEnabled());
        way.stop(w);
        EXPECT_FALSE(w.Stopped());
        EXPECT_TRUE(w.GetVisible());
      }
      seen.push_back(w.Job + " " + w.Text->GetCaption());
    });
    EXPECT_EQ(done, 10);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "完成 正在完成…");
    ASSERT_EQ(dialogs.Records.size(), 1u);
    EXPECT_EQ(dialogs.Records[0].Text, "完成");
  }
}

// While the job runs, the progress window alone takes input: real clicks
// on another window's button are not delivered, while 取消 still stops the
// job; before and after the job the button takes its clicks.
TEST(ProgressWindow, OnlyTheProgressWindowTakesClicksWhileTheJobRuns) {
  TScriptedDialogs dialogs;
  TForm other(nullptr);
  other.SetBounds(400, 300, 200, 100);
  TButton button(&other);
  button.SetParent(&other);
  button.SetBounds(8, 8, 90, 26);
  other.Show();
  cwtest::Settle();
  EXPECT_TRUE(cwtest::ClickGetsThrough(&button));
  int through = 0;
  const int done = RunJob(10, [&](TProgressWindow& w) {
    EXPECT_TRUE(w.Widget()->isModal());
    if (cwtest::ClickGetsThrough(&button)) ++through;
    if (w.Done() == 3) WindowClick(w.CancelButton, {45, 13});
  });
  EXPECT_EQ(through, 0);
  EXPECT_EQ(done, 3);
  EXPECT_TRUE(cwtest::ClickGetsThrough(&button));
  button.SetParent(nullptr);
}

}  // namespace
