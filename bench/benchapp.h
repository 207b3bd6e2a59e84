// The main of a bench whose code needs the GUI's event loop: an offscreen
// application around the benchmark run.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

inline int RunBenchmarksInApplication(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
