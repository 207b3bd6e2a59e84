#include "platform/runtime/heapsettings.h"

#include <malloc.h>

#include <algorithm>
#include <thread>

void KeepFreedHeap() {
  // By default a heap gives its top back once 128 KiB of it are free, and
  // a block of 128 KiB or more comes from the system and goes back to it
  // when freed: a compression stream (256 KiB) or a page's drawing is then
  // fresh memory every time. Blocks up to 32 MiB come from the heap, and
  // it gives its top back only past 64 MiB free; larger pictures still come
  // from the system and go back at once.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // One heap a processor: threads that come and go (runs of a document,
  // picture threads) take up a heap already grown rather than a new one.
  ::mallopt(M_ARENA_MAX, int(std::max(std::thread::hardware_concurrency(), 1u)));
}
