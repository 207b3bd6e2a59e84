#include "platform/devices/sanereader.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr int32_t kChunkBytes = 64 * 1024;
// Chunks held before the reading thread waits for the taker.
constexpr size_t kMaxChunks = 4;
// How long a cancel waits for a read in progress to return by itself.
constexpr int kReadEndWaitMs = 500;

}  // namespace

TSaneReader::TSaneReader(TSaneHandle& scanner) : scanner_(scanner), thread_([this] { Run(); }) {}

TSaneReader::~TSaneReader() {
  Cancel();
  {
    // A reader waiting for room is let go.
    std::lock_guard<std::mutex> guard(lock_);
    chunks_.clear();
    taken_ = 0;
  }
  changed_.notify_all();
  thread_.join();
}

void TSaneReader::Run() {
  for (;;) {
    {
      std::unique_lock<std::mutex> wait(lock_);
      changed_.wait(wait, [&] { return chunks_.size() < kMaxChunks || cancelled_; });
      if (cancelled_) break;
    }
    std::vector<uint8_t> chunk(kChunkBytes);
    int32_t got = 0;
    {
      std::lock_guard<std::mutex> guard(lock_);
      inRead_ = true;
    }
    TSaneResult r = scanner_.Read(chunk.data(), kChunkBytes, got);
    std::lock_guard<std::mutex> guard(lock_);
    inRead_ = false;
    if (got > 0 && r == srOk) {
      chunk.resize(static_cast<size_t>(got));
      chunks_.push_back(std::move(chunk));
    }
    if (r != srOk) {
      finished_ = true;
      end_ = r;
      changed_.notify_all();
      return;
    }
    changed_.notify_all();
  }
  std::lock_guard<std::mutex> guard(lock_);
  finished_ = true;
  end_ = srCancelled;
  changed_.notify_all();
}

TSaneResult TSaneReader::Take(uint8_t* buffer, int32_t size, int32_t& got, int waitMs) {
  got = 0;
  std::unique_lock<std::mutex> wait(lock_);
  changed_.wait_for(wait, std::chrono::milliseconds(waitMs), [&] { return !chunks_.empty() || finished_; });
  while (got < size && !chunks_.empty()) {
    std::vector<uint8_t>& front = chunks_.front();
    size_t n = std::min(front.size() - taken_, static_cast<size_t>(size - got));
    std::memcpy(buffer + got, front.data() + taken_, n);
    got += static_cast<int32_t>(n);
    taken_ += n;
    if (taken_ == front.size()) {
      chunks_.pop_front();
      taken_ = 0;
    }
  }
  changed_.notify_all();
  if (got > 0 || !finished_) return srOk;
  return end_;
}

void TSaneReader::Cancel() {
  {
    std::unique_lock<std::mutex> wait(lock_);
    if (finished_ || cancelled_) return;
    cancelled_ = true;
    changed_.notify_all();
    // A read that returns by itself is let return first: a backend's own
    // reading thread is then stopped while it waits to hand bytes over,
    // not in the middle of its work. A read that waits on the device is
    // ended by the cancel below, as the scanner library allows.
    changed_.wait_for(wait, std::chrono::milliseconds(kReadEndWaitMs), [&] { return !inRead_; });
  }
  scanner_.Cancel();
}
