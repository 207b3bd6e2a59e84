// The filter file over arbitrary bytes: a kernel is read whole or not at
// all.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzzfile.h"
#include "imaging/proc/iefilterfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TFuzzFile file("filterfile", ".flt");
  file.Write(data, size);
  // Filling the record with 0x5A bytes first makes any byte the load writes show up in the compare
  // below.
  TGraphFilter before{};
  std::memset(&before, 0x5A, sizeof before);
  TGraphFilter filter = before;
  bool raised = false;
  try {
    LoadFilterFromFile(file.Name(), filter);
  } catch (const EReadError&) {
    raised = true;
  }
  const bool changed = std::memcmp(&filter, &before, sizeof before) != 0;
  // A file is taken whole only when it is at least 43 bytes long and starts with the three checked
  // bytes; the filter must then equal the 40 bytes after them.
  const bool whole = size >= 43 && data[0] == 1 && data[1] == 3 && data[2] == 3;
  // A load that raises must leave the filter untouched.
  if (raised && changed) std::abort();
  if (changed && !whole) std::abort();
  if (whole && std::memcmp(&filter, data + 3, 40) != 0) std::abort();
  return 0;
}
