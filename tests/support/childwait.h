// Waits on an outside program a test started (a barcode reader, a PDF
// tool, a table reader in python): never by a fixed clock. The wait lasts
// while the program keeps working, and gives up only once it has used no
// processor time for a stretch that grows with the machine's load, so a
// busy machine slows a test down but does not fail it.
#pragma once

#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace cwtest {

// How many times slower than idle the machine runs now: the runnable
// processes per core over the last minute, at least 1.
inline double LoadFactor() {
  double load = 0;
  std::ifstream in("/proc/loadavg");
  if (!(in >> load)) return 1;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return std::max(1.0, load / cores);
}

// The processor time a process and its waited-for children have used, in
// clock ticks; -1 once it is gone.
inline long long ProcessorTicks(qint64 pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  // The command name may hold blanks: the fields count from its ')'.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  long long ticks = 0;
  // utime, stime, cutime and cstime are fields 14 to 17; state is field 3.
  for (int i = 3; i <= 17 && fields >> field; ++i)
    if (i >= 14) ticks += std::atoll(field.c_str());
  return ticks;
}

// Waits until `process` finishes; false when it was still running but had
// used no processor time for `stallSeconds` times the load factor (a hang,
// not a slow machine).
inline bool WaitForChild(QProcess& process, int stallSeconds = 60) {
  long long seen = -2;
  int stillMs = 0;
  while (process.state() != QProcess::NotRunning) {
    if (process.waitForFinished(1000)) return true;
    const long long ticks = ProcessorTicks(process.processId());
    if (ticks != seen) {
      seen = ticks;
      stillMs = 0;
    } else if ((stillMs += 1000) >= stallSeconds * 1000 * LoadFactor()) {
      return false;
    }
  }
  return true;
}

}  // namespace cwtest
