#include "project/folders.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace tavelin {

namespace fs = std::filesystem;

namespace {

// The path as the file system resolves it, without a trailing separator.
fs::path resolved(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) absolute = path;
  fs::path canonical = fs::weakly_canonical(absolute, error);
  fs::path result = (error ? absolute : canonical).lexically_normal();
  if (!result.has_filename() && result.has_relative_path()) result = result.parent_path();
  return result;
}

std::vector<fs::path> components(const fs::path& path) {
  std::vector<fs::path> parts;
  for (const fs::path& part : path) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

bool startsWith(const std::vector<fs::path>& whole, const std::vector<fs::path>& prefix) {
  return prefix.size() <= whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

}  // namespace

bool DeleteFolderContents(const fs::path& folder, bool recursive) {
  std::error_code error;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    entries.push_back(*it);
  for (const fs::directory_entry& entry : entries) {
    std::error_code ignored;
    // symlink_status: a link to a folder is a link, removed as such.
    fs::file_status status = entry.symlink_status(ignored);
    if (fs::is_directory(status)) {
      // remove_all never descends through links either.
      if (recursive) fs::remove_all(entry.path(), ignored);
    } else {
      fs::remove(entry.path(), ignored);
    }
  }
  return true;
}

bool FoldersOverlap(const fs::path& a, const fs::path& b) {
  std::vector<fs::path> first = components(resolved(a));
  std::vector<fs::path> second = components(resolved(b));
  return startsWith(first, second) || startsWith(second, first);
}

bool IsInsideFolder(const fs::path& path, const fs::path& folder) {
  return startsWith(components(resolved(path)), components(resolved(folder)));
}

}  // namespace tavelin
