// The project descriptor (.ovp) and the folders a run works on: reading the descriptor,
// starting the conversion of a project, the program range of its outline and the free-space
// check before a destination copy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "conversion/run.h"
#include "pipeline/driver.h"

namespace tavelin {

// What a descriptor says about its folders. Folder values written on Windows use "\"; they
// are kept with "/" instead.
struct ProjectDescriptor {
  bool HasSourceDirectory = false;
  std::string SourceDirectory;   // Project/SourceDirectory, first attribute, verbatim
  std::string ExportsDirectory;  // Project/ExportsDirectory, first attribute, verbatim
  // The descriptor's folder followed by the SourceDirectory value; empty when the
  // descriptor has no Project/SourceDirectory.
  std::filesystem::path SourceFolder;
};

// Throws xml::ParseError when the descriptor cannot be read or parsed.
ProjectDescriptor ReadProjectDescriptor(const std::filesystem::path& descriptorFile);

// The destination folder text, a separator added when it lacks one, then the folder value.
std::filesystem::path DestinationSourceFolderFor(const std::string& destinationFolder,
                                                 const std::string& sourceDirectory);

// A descriptor folder value that stays inside the project folder it is joined to: relative,
// and not climbing out with "..". Only such values may be written into a destination.
bool StaysInsideProjectFolder(const std::string& folderValue);

using ProjectConverter = std::function<void(ConversionRun&)>;

// Opens the descriptor, sets run.SourceFolder and run.DestinationSourceFolder, lays out the
// destination project when one is asked for (not in a dry run), and converts the project.
// Failures are shown to the user and set run.RunAborted.
void OpenProjectDescriptor(ConversionRun& run, const std::filesystem::path& descriptorFile,
                           const ProjectConverter& convertProject = ConvertProject);

// The program range proposed for a project file: From "1" and To the number of programs in
// its outline; both empty when the file is not a readable descriptor or has no programs.
struct ProgramRange {
  std::string From;
  std::string To;
};
ProgramRange ProposeProgramRange(const std::filesystem::path& importFile);

// Sum of the sizes of the folder's entries; with `recursive` also of its sub-folders.
// Symbolic links are counted as nothing and never followed.
int64_t GetFolderSize(const std::filesystem::path& folder, bool recursive);
// Whole megabytes available to this user on the file system of `path` (or of its nearest
// existing parent); 0 when that cannot be asked.
int32_t GetDriveFreeMegabytes(const std::filesystem::path& path);

using FreeSpaceQuery = std::function<int32_t(const std::filesystem::path&)>;
// False only when the files directly in the project's source folder need more whole
// megabytes than the destination's file system has free.
bool HasEnoughFreeSpace(const std::filesystem::path& importFile,
                        const std::filesystem::path& destinationFolder,
                        const FreeSpaceQuery& freeMegabytes = GetDriveFreeMegabytes);

}  // namespace tavelin
