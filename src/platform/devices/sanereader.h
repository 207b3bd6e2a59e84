// Reads the frame of a started scan on a thread of its own, so that the
// thread that takes the bytes (the GUI thread during a modal scan) never
// waits on the device: it takes what has arrived, or nothing yet, and can
// cancel the scan meanwhile.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/devices/sane.h"

class TSaneReader {
 public:
  // Starts reading the frame of `scanner`, which must stay open until the
  // reader is gone and is not used meanwhile but through the reader.
  explicit TSaneReader(TSaneHandle& scanner);
  // Cancels a read still running and waits for the thread.
  ~TSaneReader();
  TSaneReader(const TSaneReader&) = delete;
  TSaneReader& operator=(const TSaneReader&) = delete;

  // Copies up to `size` bytes that arrived into `buffer`, waiting at most
  // `waitMs` for some. srOk with `got` 0 means none yet; srEof, srCancelled
  // and srFailed come once every byte before them was taken.
  TSaneResult Take(uint8_t* buffer, int32_t size, int32_t& got, int waitMs);
  // Cancels the scan (the device's cancel, which ends the read).
  void Cancel();

 private:
  void Run();

  TSaneHandle& scanner_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::vector<uint8_t>> chunks_;  // under lock_
  size_t taken_ = 0;                         // of the front chunk, under lock_
  bool finished_ = false;                    // under lock_
  TSaneResult end_ = srOk;                   // under lock_
  bool cancelled_ = false;                   // under lock_
  bool inRead_ = false;                      // a device read runs, under lock_
  std::thread thread_;
};
