// The main of a bench whose code needs the GUI's event loop: an offscreen
// application around the benchmark run.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/controls/forms.h"

inline int RunBenchmarksInApplication(int argc, char** argv) {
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
