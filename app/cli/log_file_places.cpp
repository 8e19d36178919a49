#include "log_file_places.h"

#include "base/text.h"
#include "project/project_descriptor.h"

namespace tavelin::cli {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStdout = "-";
constexpr std::string_view kJsonLogOption = "--log-json";

// The path with its links and ".." resolved as far as it exists.
fs::path resolved(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::weakly_canonical(path, error);
  if (!error) return real;
  return fs::absolute(path, error).lexically_normal();
}

bool sameFile(const fs::path& a, const fs::path& b) {
  if (resolved(a) == resolved(b)) return true;
  std::error_code error;
  return fs::equivalent(a, b, error);
}

// Whether `path` is `folder` or lies within it: some folder on its way is `folder`, by name
// or by identity.
bool liesWithin(const fs::path& path, const fs::path& folder) {
  for (fs::path step = resolved(path);; step = step.parent_path()) {
    if (sameFile(step, folder)) return true;
    if (step == step.parent_path()) return false;
  }
}

// A file elsewhere that is a hard link to one of the folder's files is that file.
bool isHardLinkInto(const fs::path& file, const fs::path& folder) {
  std::error_code error;
  if (!fs::is_regular_file(file, error) || fs::hard_link_count(file, error) < 2 || error)
    return false;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (fs::equivalent(file, it->path(), error)) return true;
  return false;
}

// The source folder that a descriptor names; empty for an export file or a descriptor that
// cannot be read, which the run itself refuses.
fs::path sourceFolderOf(const fs::path& projectFile) {
  if (ToUpperAscii(projectFile.extension().string()) != ".OVP") return {};
  try {
    return ReadProjectDescriptor(projectFile).SourceFolder;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

std::string LogFileProblem(std::string_view option, const fs::path& logFile,
                           const fs::path& projectFile) {
  const std::string asked = std::string(option) + " " + logFile.string();
  if (logFile == kStdout) {
    if (option == kJsonLogOption) return "";
    return asked +
           " would write a file named \"-\"; only --log-json writes to stdout (name "
           "the file ./- to have one of that name)";
  }
  if (sameFile(logFile, projectFile))
    return asked + " would overwrite the project file; write the log elsewhere";
  const fs::path sourceFolder = sourceFolderOf(projectFile);
  if (!sourceFolder.empty() &&
      (liesWithin(logFile, sourceFolder) || isHardLinkInto(logFile, sourceFolder)))
    return asked + " lies in the project's source folder " + sourceFolder.string() +
           "; write the log outside it";
  return "";
}

}  // namespace tavelin::cli
