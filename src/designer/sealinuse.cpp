/*
 * Answers whether any template other than the one being removed still points at a seal file. It
 * looks through the library and its subfolders, then the listed folders without their subfolders,
 * then single files. Any failure to check a file or folder answers yes, so doubt keeps the seal.
 */
#include "designer/sealinuse.h"

#include <filesystem>

#include "designer/cardtemplate.h"
#include "designer/templatepaths.h"
#include "platform/runtime/sysutils.h"

namespace {

namespace fs = std::filesystem;

// An error, such as a missing path, answers that the files are not the same.
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error);
}

bool IsTemplateFile(const fs::directory_entry& entry) {
  std::error_code error;
  return entry.is_regular_file(error) && LowerCase(entry.path().extension().string()) == ".pmt";
}

// Looks at one template; a file that cannot be read might show the seal.
class SealSearch {
 public:
  SealSearch(const std::string& seal, const std::string& leaving, const std::string& base)
      : seal_(seal), leaving_(leaving), base_(base) {}

  bool Shows(const fs::path& file) const {
    std::error_code error;
    // A missing file shows nothing; a failed existence check counts as showing the seal.
    if (!fs::exists(file, error)) return error.operator bool();
    if (SameFile(file, leaving_)) return false;
    try {
      const std::string stored = LoadCardTemplate(file.string()).sealPath;
      const std::string found = FindTemplateFile(stored, file.string(), base_);
      // An empty lookup result counts as not showing the seal.
      return !found.empty() && SameFile(found, seal_);
    } catch (const std::exception&) {
      // A template that cannot be read counts as showing the seal.
      return true;
    }
  }

  template <class Iterator>
  bool ShownIn(const std::string& folder) const {
    std::error_code error;
    // An empty or missing folder answers no; a folder whose check fails answers yes.
    if (folder.empty() || !fs::is_directory(folder, error)) return error.operator bool();
    Iterator it(folder, fs::directory_options::skip_permission_denied, error);
    // An iteration error stops the loop and, as with an unreadable folder, answers yes.
    for (; !error && it != Iterator(); it.increment(error))
      if (IsTemplateFile(*it) && Shows(it->path())) return true;
    return error.operator bool();
  }

 private:
  fs::path seal_, leaving_;
  std::string base_;
};

}  // namespace

bool SealShownElsewhere(const std::string& seal, const TemplatePlaces& places, const std::string& leaving,
                        const std::string& base) {
  const SealSearch search(seal, leaving, base);
  if (search.ShownIn<fs::recursive_directory_iterator>(places.library)) return true;
  for (const std::string& folder : places.folders)
    if (search.ShownIn<fs::directory_iterator>(folder)) return true;
  for (const std::string& file : places.files)
    if (!file.empty() && search.Shows(file)) return true;
  return false;
}
