// The main of a bench whose code needs the GUI's event loop: an offscreen
// application around the benchmark run.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

#include "platform/controls/forms.h"
#include "platform/runtime/heapsettings.h"

// The heap is set as the program sets it, unless CW_BENCH_SYSTEM_HEAP is
// set: the same case with the system's settings, side by side.
inline int RunBenchmarksInApplication(int argc, char** argv) {
  if (!std::getenv("CW_BENCH_SYSTEM_HEAP")) KeepFreedHeap();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// A user's window has been painted long before a print: a bench lets its
// window's first paint happen in the set-up, not in what it measures.
inline void PaintShownWindows() {
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}
