#include "platform/report/pdfruns.h"

#include <QPainter>
#include <QPdfWriter>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/report/pdffinish.h"
#include "platform/report/pdfjoin.h"
#include "platform/report/printers.h"
#include "platform/report/printtemp.h"
#include "platform/runtime/privatetemp.h"
#include "platform/runtime/sysutils.h"

namespace {

// A folder of its own for the runs' files, removed with what is in it.
struct TRunFolder {
  std::string path;
  TRunFolder() {
    const std::string base = PrivateTempFolder();
    if (base.empty()) return;
    std::string pattern = base + "pdf-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern + "/";
  }
  ~TRunFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// Draws pages first .. last - 1 into `file`; false when it cannot be
// written. Stops early once `stop` is set.
bool WriteRun(const std::string& file, int first, int last, const TPdfRunsSetup& setup,
              const std::function<void(int page, QPainter& painter)>& draw, const std::atomic<bool>& stop) {
  QPdfWriter writer(QString::fromStdString(file));
  writer.setResolution(setup.Dpi);
  writer.setPageLayout(setup.Layout);
  writer.setTitle(setup.Title);
  writer.setCreator(QString());
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  for (int page = first; page < last && !stop; ++page) {
    if (page > first) writer.newPage();
    draw(page, painter);
  }
  return painter.end();
}

}  // namespace

int PdfRunCount(int pages, int threads) {
  const int most = pages < kPagesForMostPdfThreads ? kMostPdfThreads - 1 : kMostPdfThreads;
  return std::max(1, std::min({threads, most, pages / kLeastPagesPerPdfRun}));
}

void WritePdfInRuns(int pages, int threads, const TPdfRunsSetup& setup,
                    const std::function<void(int page, QPainter& painter)>& draw,
                    const std::function<bool(const std::string& joined)>& finish,
                    const TPdfRunsProgress& progress, TPdfFinish* finishing) {
  threads = std::clamp(threads, 1, std::max(pages, 1));
  const int most = std::max(setup.MostPagesARun, 1);
  // Whole rounds of runs, one a thread each: the last round keeps every
  // thread busy (seven runs on four threads would leave one idle for a run).
  const int least = std::max(threads, int((int64_t(pages) + most - 1) / most));
  const int runs = std::min((least + threads - 1) / threads * threads, std::max(pages, 1));
  TRunFolder folder;
  if (folder.path.empty()) RaiseTempFolderFailure();
  std::vector<std::string> files;
  for (int r = 0; r < runs; ++r) files.push_back(folder.path + "run" + std::to_string(r) + ".pdf");
  std::vector<char> written(size_t(runs), 0);
  std::exception_ptr error;
  std::mutex errorMutex;
  std::atomic<bool> stop{false}, stopped{false};
  std::atomic<int> drawn{0};
  // Progress is told on this thread only (it may show a window and take
  // the user's input), after each page this thread draws.
  const std::thread::id caller = std::this_thread::get_id();
  auto tell = [&] {
    if (progress && !stopped && !progress(drawn)) stopped = stop = true;
  };
  auto keep = [&](std::exception_ptr e) {
    std::lock_guard lock(errorMutex);
    if (!error) error = e;
  };
  const auto drawCounted = [&](int page, QPainter& painter) {
    draw(page, painter);
    ++drawn;
    if (std::this_thread::get_id() == caller) tell();
  };
  std::atomic<int> next{threads};  // thread t draws run t first, then the next one not taken
  auto work = [&](int r) {
    for (; r < runs && !stop; r = next++) {
      const int first = int(int64_t(pages) * r / runs), last = int(int64_t(pages) * (r + 1) / runs);
      try {
        written[size_t(r)] = WriteRun(files[size_t(r)], first, last, setup, drawCounted, stop);
      } catch (...) {
        keep(std::current_exception());
      }
      if (!written[size_t(r)]) stop = true;
      // The heap the run's writer freed stays for the thread's next run.
    }
  };
  {
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    int working = threads - 1;
    std::vector<std::jthread> workers;
    for (int t = 1; t < threads; ++t)
      workers.emplace_back([&, t] {
        work(t);
        std::lock_guard lock(doneMutex);
        --working;
        doneChanged.notify_all();
      });
    work(0);  // this thread draws the first run
    // and tells the progress while the others finish theirs.
    for (std::unique_lock lock(doneMutex); !doneChanged.wait_for(lock, std::chrono::milliseconds(50), [&] { return working == 0; });) {
      lock.unlock();
      try {
        tell();
      } catch (...) {
        keep(std::current_exception());
        stop = true;
      }
      lock.lock();
    }
  }
  if (error) std::rethrow_exception(error);
  if (!stopped) tell();
  if (stopped) ::Abort();  // nothing is joined: no file goes anywhere
  // What the runs' writers kept goes back to the system before the join
  // and the finish build their tables of the whole document.
  ::malloc_trim(0);
  const std::string joined = folder.path + "joined.pdf";
  if (std::find(written.begin(), written.end(), 0) != written.end()) RaiseTempFolderFailure();
  TPdfFinish here;
  if (!finishing) finishing = &here;
  finishing->Expect(runs);
  finishing->Run([&] {
    errno = 0;  // the join says only whether it failed; the system's error says why
    if (!JoinPdfFiles(files, joined, [finishing] { finishing->Step(); })) RaiseWorkFileFailure(joined, errno);
    if (!finish(joined)) throw EPrinter("无法写出打印输出");
  });
}
