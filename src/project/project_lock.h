// Keeps two runs from writing the same files: a run holds flock locks on the project's
// descriptor and on its destination folder for as long as it lasts. No file is added to the
// user's project for it.
#pragma once

#include <filesystem>
#include <vector>

namespace tavelin {

class ProjectLocks {
 public:
  enum class Kind { Shared, Exclusive };

  ProjectLocks() = default;
  ProjectLocks(const ProjectLocks&) = delete;
  ProjectLocks& operator=(const ProjectLocks&) = delete;
  ~ProjectLocks();

  // Locks a file or a folder without waiting. False when another run holds a lock that
  // conflicts; a path that cannot be opened is not locked and does not stop the run.
  bool Lock(const std::filesystem::path& path, Kind kind);

 private:
  std::vector<int> held_;
};

// Removes from `folder` the temporary files that a save killed part-way left behind: hidden
// files named ".NAME.tmp-" followed by six letters or digits, and nothing else. Only a run
// holding the project's exclusive lock may call it: no save of another run can be under way.
void RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace tavelin
