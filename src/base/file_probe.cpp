#include "base/file_probe.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace tavelin {

namespace {

// Whether any process holds an fcntl lock that would stop us writing the whole file. The
// open-file-description query also sees locks of this process; older kernels lack it.
bool recordLockHeld(int fd) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;
#ifdef F_OFD_GETLK
  if (::fcntl(fd, F_OFD_GETLK, &probe) == 0) return probe.l_type != F_UNLCK;
  probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
#endif
  if (::fcntl(fd, F_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

// Whether another open file holds an flock lock; the probe lock taken here is released
// when the descriptor is closed.
bool wholeFileLockHeld(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return false;
  return errno == EWOULDBLOCK;
}

}  // namespace

bool FileInUse(const std::filesystem::path& file, FileLocks locks) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return false;
  int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return true;
  bool inUse = recordLockHeld(fd) || (locks == FileLocks::Any && wholeFileLockHeld(fd));
  ::close(fd);
  return inUse;
}

std::string WhyNotWritable(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return "";
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return "";
}

bool LinkLeadsOutOf(const std::filesystem::path& file, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(file, error))) return false;
  // Where a link to nothing leads cannot be told by resolving it.
  if (!fs::exists(fs::status(file, error))) return true;
  const fs::path target = fs::weakly_canonical(fs::absolute(file, error), error);
  if (error) return true;
  const fs::path root = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error) return true;
  const auto rootEnd = std::mismatch(root.begin(), root.end(), target.begin(), target.end()).first;
  // A trailing separator shows as one last empty component.
  return !(rootEnd == root.end() || (rootEnd->empty() && std::next(rootEnd) == root.end()));
}

bool IsPlainProgramId(std::string_view id) {
  constexpr std::size_t kProgramFileNameExtra = std::string_view("Prg_.xml").size();
  if (id.size() + kProgramFileNameExtra > NAME_MAX) return false;
  if (id.empty() || id == "." || id == "..") return false;
  for (char c : id) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

}  // namespace tavelin
