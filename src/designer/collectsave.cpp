/*
 * Works out where the collect-save puts a design's files and moves the table and picture files
 * into place. Each file goes first into a hidden staging folder made next to its target, and only
 * then is it renamed over the target. CollectTargetOf names the targets, CollectRefusal vets them,
 * and the copy functions do the staging.
 */
#include "designer/collectsave.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <system_error>

#include "designer/cardtemplate.h"

namespace fs = std::filesystem;

namespace {

const std::array<const char*, 3> kExtensions = {"DBF", "DBT", "MDX"};

// A fresh folder inside `parent` for the files on their way.
fs::path MakeStagingFolder(const fs::path& parent) {
  // The random names only need to differ from folders already there: create_directory fails on an
  // existing name. Up to 100 tries are made, and an empty path means none succeeded.
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path staging = parent / (".collect-" + std::to_string(random() % 1000000));
    std::error_code error;
    if (fs::create_directory(staging, error)) return staging;
  }
  return {};
}

}  // namespace

CollectTarget CollectTargetOf(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.pop_back();
  const size_t cut = f.find_last_of("/\\");
  const std::string name = cut == std::string::npos ? f : f.substr(cut + 1);
  CollectTarget target;
  target.Folder = (f == "/" ? "" : f) + "/";
  target.TemplatePath = target.Folder + name + ".pmt";
  target.PicturePath = target.Folder + name + ".jpg";
  return target;
}

std::string CollectRefusal(const CollectTarget& target) {
  // An empty name shows up as a template path that is just ".pmt" inside the folder.
  if (target.Folder == "/" || target.TemplatePath == target.Folder + ".pmt") return "请选择一个有名字的文件夹！";
  if (IsStockTemplatePath(target.TemplatePath))
    return "不能集中保存到Mode文件夹中：它存放程序自带的模板和数据库。请另选一个文件夹！";
  return "";
}

std::string TableSibling(const std::string& table, const std::string& extension) {
  // replace_extension swaps only the last extension and uses the case given: "/d/card.dbf" with
  // "DBT" becomes "/d/card.DBT".
  return fs::path(table).replace_extension(extension).string();
}

bool TableFilesExist(const std::string& table) {
  for (const char* extension : kExtensions)
    if (!fs::is_regular_file(TableSibling(table, extension))) return false;
  return true;
}

int CopyTableFiles(const std::string& table, const std::string& folder) {
  const fs::path staging = MakeStagingFolder(folder);
  // When no staging folder can be made, the result is a failure on the first file.
  if (staging.empty()) return 1;
  int failed = 0;
  std::error_code error;
  for (size_t i = 0; i < kExtensions.size() && failed == 0; ++i) {
    const fs::path to = staging / (std::string("data.") + kExtensions[i]);
    // Each loop stops at the first failure, so the number returned is that of the first failing
    // file, 1 for the DBF.
    if (!fs::copy_file(TableSibling(table, kExtensions[i]), to, error)) failed = int(i) + 1;
  }
  // A target that is no file cannot be replaced: found before any is.
  for (size_t i = 0; i < kExtensions.size() && failed == 0; ++i) {
    const fs::path target = fs::path(folder) / (std::string("data.") + kExtensions[i]);
    if (fs::exists(target, error) && !fs::is_regular_file(target, error)) failed = int(i) + 1;
  }
  // Renames within one folder: each target is replaced whole.
  for (size_t i = 0; i < kExtensions.size() && failed == 0; ++i) {
    const std::string name = std::string("data.") + kExtensions[i];
    fs::rename(staging / name, fs::path(folder) / name, error);
    if (error) failed = int(i) + 1;
  }
  // The staging folder and any copies left in it are removed whatever the outcome, and this call's
  // error is not reported.
  fs::remove_all(staging, error);
  return failed;
}

std::vector<std::string> PicturesReplaced(const std::vector<CollectedPicture>& pictures) {
  std::vector<std::string> names;
  for (const CollectedPicture& picture : pictures) {
    std::error_code error;
    if (!fs::exists(picture.Target, error)) continue;
    // The picture's own file is never written over itself.
    if (!picture.Source.empty() && fs::equivalent(picture.Target, picture.Source, error)) continue;
    const std::string name = fs::path(picture.Target).filename().string();
    // Names are kept only once, since two pictures may share a target.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

bool CopyPictureFile(const CollectedPicture& picture) {
  std::error_code error;
  if (picture.Source.empty() || !fs::is_regular_file(picture.Source, error)) return false;
  if (fs::equivalent(picture.Target, picture.Source, error)) return true;
  const fs::path target(picture.Target);
  // The staging folder sits beside the target, so the rename stays within the target's folder.
  const fs::path staging = MakeStagingFolder(target.parent_path());
  if (staging.empty()) return false;
  const fs::path copy = staging / target.filename();
  const bool copied = fs::copy_file(picture.Source, copy, error) && !error;
  if (copied) fs::rename(copy, target, error);
  std::error_code ignored;
  fs::remove_all(staging, ignored);
  // The same error code also records a failed rename, so true comes back only when the copy was
  // made and renamed into place.
  return copied && !error;
}
