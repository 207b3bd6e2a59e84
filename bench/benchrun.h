// What every bench shares: how big a run is, and a folder of its own.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

// The test suite's smoke run sets CW_BENCH_SMOKE: each bench then runs once
// on its smallest sizes, to show that it still builds and runs.
inline bool SmokeRun() {
  const char* smoke = std::getenv("CW_BENCH_SMOKE");
  return smoke && *smoke && std::string(smoke) != "0";
}
inline int BenchSize(int full, int smoke) { return SmokeRun() ? smoke : full; }

// A new folder in the system's temporary directory (or in `parent`),
// removed with the object, so that two runs at once never write into each
// other's files.
class BenchFolder {
 public:
  explicit BenchFolder(const std::string& stem, const std::filesystem::path& parent = {}) {
    const std::filesystem::path in = parent.empty() ? std::filesystem::temp_directory_path() : parent;
    std::string pattern = (in / (stem + "_XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder for " + stem);
    path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  std::string String() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};
