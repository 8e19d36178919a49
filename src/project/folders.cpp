#include "project/folders.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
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

// What makes a folder itself, whatever path reaches it: a second path through a bind mount or
// a network share names the same device and inode.
struct FolderIdentity {
  dev_t Device;
  ino_t Inode;
  bool operator==(const FolderIdentity&) const = default;
};

std::optional<FolderIdentity> identityOf(const fs::path& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  return FolderIdentity{status.st_dev, status.st_ino};
}

// True when `folder` or one of the folders it lies in is `other`.
bool isOrLiesIn(const fs::path& folder, const FolderIdentity& other) {
  for (fs::path at = resolved(folder);; at = at.parent_path()) {
    if (identityOf(at) == other) return true;
    if (at == at.parent_path()) return false;
  }
}

// True when one of the folders below `folder` is `other`, links not followed (as a deletion
// does not follow them).
bool holdsBelow(const fs::path& folder, const FolderIdentity& other) {
  std::error_code error;
  for (fs::recursive_directory_iterator
           it(folder, fs::directory_options::skip_permission_denied, error),
       end;
       !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored) && identityOf(it->path()) == other)
      return true;
  }
  return false;
}

// `a` is `b`, lies inside it or holds it, reached by whatever paths.
bool sameOrNestedByIdentity(const fs::path& a, const fs::path& b) {
  const std::optional<FolderIdentity> first = identityOf(a);
  const std::optional<FolderIdentity> second = identityOf(b);
  if (second && isOrLiesIn(a, *second)) return true;
  if (first && isOrLiesIn(b, *first)) return true;
  return (second && holdsBelow(a, *second)) || (first && holdsBelow(b, *first));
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
  return startsWith(first, second) || startsWith(second, first) || sameOrNestedByIdentity(a, b);
}

bool IsInsideFolder(const fs::path& path, const fs::path& folder) {
  return startsWith(components(resolved(path)), components(resolved(folder)));
}

}  // namespace tavelin
