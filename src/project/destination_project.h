// A destination project: a copy of the source project under a new name and folder, into
// which the driver writes the converted program files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "conversion/run.h"
#include "project/project_descriptor.h"

namespace tavelin {

// The proposed destination for a project file: the project folder's name + "_Converted",
// beside the project folder.
struct DestinationProposal {
  std::string ProjectName;
  std::string Folder;
};
std::optional<DestinationProposal> ProposeDestination(const std::string& importFileName);

// The destination settings of a run, trimmed.
std::string DestinationProjectNameOf(const RunOptions& options);
std::filesystem::path DestinationFolderOf(const RunOptions& options);

// A destination project is built in a hidden folder beside its place, ".NAME.tmp-XXXXXX", and
// moved into place only once the run is complete, so that an interrupted or failed run leaves
// nothing that looks like a whole project. The staging folder goes with the object unless it
// was moved into place.
class StagedDestination {
 public:
  // Creates the staging folder (and the folders above it). Throws
  // std::filesystem::filesystem_error when it cannot be created.
  explicit StagedDestination(const std::filesystem::path& finalFolder);
  StagedDestination(const StagedDestination&) = delete;
  StagedDestination& operator=(const StagedDestination&) = delete;
  ~StagedDestination();

  const std::filesystem::path& Folder() const { return folder_; }
  const std::filesystem::path& FinalFolder() const { return final_; }

  // Renames the staging folder to the final one, which must not exist or be an empty folder.
  // On failure the staging folder stays, to go with the object.
  void MoveIntoPlace(std::error_code& error);

 private:
  std::filesystem::path final_;
  std::filesystem::path folder_;
};

// Creates the destination's source and exports folders, copies the project-wide files and
// the descriptor, and renames the descriptor after the new project. Throws
// std::filesystem::filesystem_error when a folder cannot be created.
void PrepareDestinationProject(ConversionRun& run, const std::filesystem::path& descriptorFile,
                               const ProjectDescriptor& descriptor);

// Copies the project-wide files from run.SourceFolder into folder/sourceDirectory and the
// descriptor into folder. False, after showing the copy error, when the folder is missing or
// a copy fails; links never lead a copy out of the source folder or into a link's target.
bool CopyProjectFiles(const ConversionRun& run, const std::filesystem::path& folder,
                      const std::string& sourceDirectory,
                      const std::filesystem::path& descriptorFile);

// Writes the copied descriptor as folder/name.ovp with the new ProjectName and sets the same
// name in the copied ProjProps.xml. True when the renamed descriptor was written.
bool SetDestinationProjectName(const std::filesystem::path& folder, const std::string& name,
                               const std::string& descriptorFileName);

}  // namespace tavelin
