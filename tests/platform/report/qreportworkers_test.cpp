// The report's picture threads: one starts with them, another only while
// those running fall behind the jobs given, never more than allowed; every
// job given runs before they end.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "platform/report/qreportpage.h"
#include "platform/report/qreportworkers.h"

namespace {

TEST(QRWorkers, ThreadsStartOnlyWhileTheRunningOnesFallBehind) {
  constexpr int kMost = 3, kJobs = 30;
  const struct {
    bool pileUp;  // the jobs wait until all are given, else each ends before the next is given
    int threads;
  } cases[] = {{false, 1}, {true, kMost}};
  for (const auto& c : cases) {
    TQRPictureStore store;
    std::atomic<int> ran{0};
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    {
      TQRWorkers workers(kMost, 300, store);
      for (int i = 0; i < kJobs; ++i) {
        std::promise<void> finished;
        std::future<void> done = finished.get_future();
        workers.Run([&, i, released, finished = std::make_shared<std::promise<void>>(std::move(finished))](TQRCapture&) {
          if (c.pileUp && i == 0) started.set_value();
          if (c.pileUp) released.wait();
          ++ran;
          finished->set_value();
        });
        if (c.pileUp && i == 0) started.get_future().wait();  // the first thread is busy from here on
        if (!c.pileUp) {
          workers.Hurry();  // a lone job waits for others, or for this
          done.wait();
        }
      }
      EXPECT_EQ(workers.Count(), c.threads) << (c.pileUp ? "piling up" : "one at a time");
      release.set_value();
    }
    EXPECT_EQ(ran, kJobs);
  }
}

}  // namespace
