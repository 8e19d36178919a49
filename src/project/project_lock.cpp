/*
 * Takes flock locks without waiting and keeps each one by leaving its descriptor open in held_
 * until the ProjectLocks object is destroyed; a separate function recognizes a save's leftover
 * temporary files by name and deletes them.
 */
#include "project/project_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <system_error>

namespace tavelin {

namespace fs = std::filesystem;

ProjectLocks::~ProjectLocks() {
  for (int fd : held_) ::close(fd);
}

bool ProjectLocks::Lock(const fs::path& path, Kind kind) {
  // Read-only access also opens folders; O_NONBLOCK keeps a FIFO from blocking the open, and
  // O_CLOEXEC keeps the lock from passing to an executed program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return true;
  const int operation = (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  if (::flock(fd, operation) != 0) {
    // errno is read before close can change it; failures other than a conflict let the run go on
    // unlocked.
    const bool heldElsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    return !heldElsewhere;
  }
  held_.push_back(fd);
  return true;
}

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryRandomLength = 6;

// ".NAME.tmp-XXXXXX", as a save names its temporary file.
bool isTemporaryFileName(const std::string& name) {
  const std::size_t suffixLength = kTemporaryMark.size() + kTemporaryRandomLength;
  // At least 13 characters, as in ".a.tmp-x1Y2z3": the dot, one name character and the
  // 11-character suffix.
  if (name.size() < 2 + suffixLength || name[0] != '.') return false;
  const std::string_view suffix = std::string_view(name).substr(name.size() - suffixLength);
  if (suffix.substr(0, kTemporaryMark.size()) != kTemporaryMark) return false;
  const std::string_view random = suffix.substr(kTemporaryMark.size());
  return std::all_of(random.begin(), random.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

void RemoveStaleTemporaryFiles(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (!it->is_regular_file(ignored) || it->is_symlink(ignored)) continue;
    if (isTemporaryFileName(it->path().filename().string())) fs::remove(it->path(), ignored);
  }
}

}  // namespace tavelin
