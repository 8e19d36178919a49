/*
 * Looks for the manual in three places relative to the program's folder, taking the first that
 * exists, and turns a path and help context into an address.
 */
#include "shell/manual_location.h"

#include <array>
#include <system_error>

namespace tavelin {

std::filesystem::path ManualIndexFile(const std::filesystem::path& programFolder) {
  if (programFolder.empty()) return {};
  const std::array<std::filesystem::path, 3> candidates = {
      programFolder / ".." / "share" / "tavelin" / "manual" / "index.html",
      programFolder / ".." / "docs" / "manual" / "index.html",
      programFolder / ".." / ".." / "docs" / "manual" / "index.html",
  };
  for (const std::filesystem::path& candidate : candidates) {
    // With an error code, a place that cannot be examined counts as absent instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error))
      return std::filesystem::weakly_canonical(candidate, error);
  }
  return {};
}

std::string ManualAddress(const std::filesystem::path& indexFile, int helpContext) {
  return "file://" + indexFile.generic_string() + "#context-" + std::to_string(helpContext);
}

}  // namespace tavelin
