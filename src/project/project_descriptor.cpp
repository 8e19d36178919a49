/*
 * Turns a project descriptor into the folders a run works on and starts the conversion with them.
 * ReadProjectDescriptor is the common step: opening a project, proposing a program range and
 * checking free space all go through it and treat an empty SourceFolder as "no source folder
 * named". It lets xml::ParseError out; opening turns that into a message and an aborted run, while
 * the two queries answer with an empty range or "enough space". Opening fills in the run's folders
 * first, then checks them, lays out the destination and calls the converter.
 */
#include "project/project_descriptor.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "base/text.h"
#include "project/destination_project.h"
#include "shell/message_texts.h"
#include "xml/document.h"

namespace tavelin {

namespace fs = std::filesystem;

namespace {

using namespace messages;

constexpr int64_t kBytesPerMegabyte = 1024 * 1024;

std::string portableFolderValue(std::string_view value) {
  std::string folder(value);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

// The descriptor's folder with its trailing separator, then the value as it stands.
fs::path sourceFolderFor(const fs::path& descriptorFile, const std::string& sourceDirectory) {
  // When the absolute path cannot be formed, the path is used as given.
  std::error_code error;
  fs::path file = fs::absolute(descriptorFile, error);
  if (error) file = descriptorFile;
  std::string folder = file.parent_path().string();
  // The parts are joined as text because path's "/" operator would drop the folder before a value
  // starting with "/". "/work/p.ovp" with "Src" gives "/work/Src", and with "/Src" gives
  // "/work//Src".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return fs::path(folder + sourceDirectory);
}

bool isDescriptorFile(const fs::path& file) {
  std::error_code error;
  return fs::is_regular_file(file, error) && ToUpperAscii(file.extension().string()) == ".OVP";
}

void abortRun(ConversionRun& run, const char* message, const fs::path& subject,
              const std::string& reason = "") {
  run.Report(RunMessage(message, subject.string(), reason));
  // The cause is kept beside the message so that the run command can hand it on as its LastStop.
  run.AbortCause = {message, subject.string(), reason};
  run.RunAborted = true;
}

// Input/output errors end the run, never without a word; a full disk in the run's own.
void reportInputOutputError(ConversionRun& run, std::error_code code, const fs::path& path) {
  // For a full disk the program's own text leads and the system's text becomes the reason; for
  // other errors the system's text is the message itself. AbortCause is not set here.
  const bool diskFull = code == std::errc::no_space_on_device;
  run.Report(RunMessage(diskFull ? kDiskFull : code.message(), path.string(),
                        diskFull ? code.message() : "", RunMessage::Box::ReasonOnNextLine));
  run.RunAborted = true;
}

// Why the source folder cannot be converted, in the system's words where it has them.
std::string missingFolderReason(const fs::path& folder) {
  std::error_code error;
  if (fs::exists(folder, error)) return "not a folder";
  // A path that simply does not exist leaves `error` clear, so the code is supplied to give a
  // meaningful text.
  if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
  return error.message();
}

// The nearest folder of `path` that exists, so a folder about to be created can be asked
// about its file system.
fs::path nearestExisting(fs::path path) {
  std::error_code error;
  path = fs::absolute(path, error);
  while (!path.empty() && !fs::exists(path, error)) {
    fs::path parent = path.parent_path();
    // The root is its own parent; without this check a root that cannot be queried would loop
    // forever.
    if (parent == path) break;
    path = parent;
  }
  return path;
}

}  // namespace

ProjectDescriptor ReadProjectDescriptor(const fs::path& descriptorFile) {
  std::unique_ptr<xml::Document> document = xml::Document::Load(descriptorFile);
  ProjectDescriptor descriptor;
  xml::Node project = document->Root().FirstChildByName("Project");
  if (!project) return descriptor;
  xml::Node sourceDirectory = project.FirstChildByName("SourceDirectory");
  descriptor.ExportsDirectory =
      portableFolderValue(project.FirstChildByName("ExportsDirectory").Value());
  if (!sourceDirectory) return descriptor;
  // Tells an empty value from a missing element: with an empty value SourceFolder is still set, to
  // the descriptor's own folder.
  descriptor.HasSourceDirectory = true;
  descriptor.SourceDirectory = portableFolderValue(sourceDirectory.Value());
  descriptor.SourceFolder = sourceFolderFor(descriptorFile, descriptor.SourceDirectory);
  return descriptor;
}

fs::path DestinationSourceFolderFor(const std::string& destinationFolder,
                                    const std::string& sourceDirectory) {
  std::string folder = destinationFolder;
  if (folder.empty() || folder.back() != '/') folder += '/';
  return fs::path(folder + sourceDirectory);
}

bool StaysInsideProjectFolder(const std::string& folderValue) {
  fs::path value(folderValue);
  if (value.has_root_path()) return false;
  // Normalizing first makes an inner ".." count only when it really climbs out: "a/../b" becomes
  // "b" and passes, "a/../../b" becomes "../b" and fails. An empty value passes.
  fs::path normal = value.lexically_normal();
  return normal.empty() || *normal.begin() != "..";
}

void OpenProjectDescriptor(ConversionRun& run, const fs::path& descriptorFile,
                           const ProjectConverter& convertProject) {
  ProjectDescriptor descriptor;
  try {
    descriptor = ReadProjectDescriptor(descriptorFile);
  } catch (const xml::ParseError& error) {
    abortRun(run, kProjectFileInvalid, descriptorFile, error.Reason());
    return;
  }
  const fs::path destinationFolder = DestinationFolderOf(run.Options);
  // Both folders are set before any check, so they are filled in even when the run is aborted
  // below.
  run.SourceFolder = descriptor.SourceFolder;
  run.DestinationSourceFolder =
      DestinationSourceFolderFor(destinationFolder.string(), descriptor.SourceDirectory);

  try {
    std::error_code error;
    if (run.SourceFolder.empty()) {
      abortRun(run, kSourceFilesMissing, descriptorFile, "it names no source folder");
      return;
    }
    if (!fs::is_directory(run.SourceFolder, error)) {
      abortRun(run, kSourceFilesMissing, run.SourceFolder, missingFolderReason(run.SourceFolder));
      return;
    }
    if (run.Options.ConvertToDestinationFolder) {
      // A folder value climbing out of the project would make the copy write beside the
      // destination instead of into it.
      if (!StaysInsideProjectFolder(descriptor.SourceDirectory) ||
          !StaysInsideProjectFolder(descriptor.ExportsDirectory)) {
        abortRun(run, kFoldersOutsideProject, descriptorFile);
        return;
      }
      // The layout is prepared only in a destination folder that already exists; this function
      // does not create one itself.
      if (!run.Options.DryRun && fs::is_directory(destinationFolder, error))
        PrepareDestinationProject(run, descriptorFile, descriptor);
    }
    convertProject(run);
  } catch (const fs::filesystem_error& failure) {
    reportInputOutputError(run, failure.code(), failure.path1());
  } catch (const std::system_error& failure) {
    reportInputOutputError(run, failure.code(), destinationFolder);
  } catch (const xml::SaveError&) {
    // Only the flag is set; no message is reported at this point.
    run.RunAborted = true;
  }
}

ProgramRange ProposeProgramRange(const fs::path& importFile) {
  if (!isDescriptorFile(importFile)) return {};
  try {
    ProjectDescriptor descriptor = ReadProjectDescriptor(importFile);
    if (descriptor.SourceFolder.empty()) return {};
    fs::path outlineFile = descriptor.SourceFolder / "Progs.xml";
    std::error_code error;
    if (!fs::exists(outlineFile, error)) return {};
    std::unique_ptr<xml::Document> outline = xml::Document::Load(outlineFile);
    xml::Node programs = outline->Root().Path("ProgramsRepositoryOutLine/Programs");
    // A missing Programs element counts as zero programs and so gives an empty range; twelve
    // children give "1" to "12".
    int count = programs ? programs.ChildCount() : 0;
    if (count <= 0) return {};
    return {"1", std::to_string(count)};
  } catch (const xml::ParseError&) {
    return {};
  }
}

int64_t GetFolderSize(const fs::path& folder, bool recursive) {
  int64_t size = 0;
  std::error_code error;
  // A failed open or increment ends the loop, and the sum reached so far is returned.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    // The entry's own status is asked, not its target's, so a link back to a parent folder cannot
    // make the recursion endless.
    fs::file_status status = it->symlink_status(ignored);
    if (fs::is_regular_file(status)) {
      uintmax_t bytes = it->file_size(ignored);
      // A failed file_size returns the largest uintmax_t, which must not enter the sum.
      if (!ignored) size += static_cast<int64_t>(bytes);
    } else if (recursive && fs::is_directory(status)) {
      size += GetFolderSize(it->path(), true);
    }
  }
  return size;
}

int32_t GetDriveFreeMegabytes(const fs::path& path) {
  std::error_code error;
  fs::space_info space = fs::space(nearestExisting(path), error);
  if (error) return 0;
  uintmax_t megabytes = space.available / kBytesPerMegabyte;
  // Capped before the cast, since a larger count would not fit the int32_t result.
  return static_cast<int32_t>(std::min<uintmax_t>(megabytes, std::numeric_limits<int32_t>::max()));
}

bool HasEnoughFreeSpace(const fs::path& importFile, const fs::path& destinationFolder,
                        const FreeSpaceQuery& freeMegabytes) {
  // Other kinds of file are not measured and pass.
  if (!isDescriptorFile(importFile)) return true;
  ProjectDescriptor descriptor;
  try {
    descriptor = ReadProjectDescriptor(importFile);
  } catch (const xml::ParseError&) {
    return true;
  }
  if (descriptor.SourceFolder.empty()) return true;
  // Whole megabytes on both sides: only the files directly in the source folder count.
  int64_t neededMegabytes = GetFolderSize(descriptor.SourceFolder, false) / kBytesPerMegabyte;
  int64_t freeMegabytesNow = freeMegabytes(destinationFolder);
  // Both sides are rounded down: 5,767,168 bytes (5.5 MB) count as 5, so 5 free megabytes are
  // enough.
  return freeMegabytesNow >= neededMegabytes;
}

}  // namespace tavelin
