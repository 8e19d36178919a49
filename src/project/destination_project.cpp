/*
 * Creates the copy of a project that a run writes into: its folders, its project-wide files and a
 * descriptor under the new name. PrepareDestinationProject copies first and renames afterwards,
 * because SetDestinationProjectName edits the copies and leaves the source project as it was.
 * StagedDestination separately provides a temporary folder that is either renamed into its final
 * place or deleted with the object. Copy failures are reported to the run, while failures to
 * create a folder are thrown.
 */
#include "project/destination_project.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "base/text.h"
#include "project/folders.h"
#include "repository/element_names.h"
#include "shell/message_texts.h"
#include "xml/document.h"

namespace tavelin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kConvertedSuffix = "_Converted";
constexpr const char* kDescriptorExtension = ".ovp";
constexpr const char* kProjectPropertiesFile = "ProjProps.xml";

// The project-wide files a destination project needs besides its program files, in the
// order they are copied.
constexpr const char* kProjectWideFiles[] = {
    "Comps.xml",     "DataSources.xml", "DataSourcesIndex.xml", "Helps.xml",
    "Menus.xml",     "Models.xml",      "ProgramHeaders.xml",   "Progs.xml",
    "ProjProps.xml", "Rights.xml",
};

fs::path joined(const fs::path& folder, const std::string& value) {
  return DestinationSourceFolderFor(folder.string(), value);
}

// Not a filesystem_error, so CopyProjectFiles catches it in its general handler and shows the
// whole text as the reason.
class CopyRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Copies one file so that neither side leads anywhere else: a source that is a link must
// resolve inside `sourceRoot`, and a link already at the target is replaced, not written
// through.
void copyContained(const fs::path& source, const fs::path& target, const fs::path& sourceRoot) {
  // symlink_status looks at the link itself, so plain files skip the check. A link from Models.xml
  // to shared/Models.xml in the source folder passes; one to ../other/Models.xml is refused.
  if (fs::is_symlink(fs::symlink_status(source)) && !IsInsideFolder(source, sourceRoot))
    throw CopyRefused(source.string() + " leads out of the project");
  fs::file_status targetStatus = fs::symlink_status(target);
  if (fs::is_symlink(targetStatus)) fs::remove(target);
  fs::copy_file(source, target, fs::copy_options::overwrite_existing);
}

constexpr const char* kStagingMark = ".tmp-";

}  // namespace

StagedDestination::StagedDestination(const fs::path& finalFolder)
    : final_(finalFolder.lexically_normal()) {
  // A trailing separator leaves no file name: "out/New/" becomes "out/New" here. The staging name
  // needs that last part and becomes "out/.New.tmp-" plus six characters.
  if (!final_.has_filename()) final_ = final_.parent_path();
  const fs::path parent = final_.has_parent_path() ? final_.parent_path() : fs::path(".");
  fs::create_directories(parent);
  std::string pattern =
      (parent / ("." + final_.filename().string() + kStagingMark + "XXXXXX")).string();
  // mkdtemp replaces the six X's in the buffer itself, so the string must be writable and
  // afterwards holds the name of the folder created. That folder lies beside the final one because
  // a rename cannot cross file systems.
  if (!::mkdtemp(pattern.data()))
    throw fs::filesystem_error("cannot create the staging folder", parent,
                               std::error_code(errno, std::generic_category()));
  folder_ = pattern;
}

StagedDestination::~StagedDestination() {
  std::error_code ignored;
  // An empty folder_ means the folder was moved into place and must be kept. Errors are ignored
  // because a destructor must not throw.
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

void StagedDestination::MoveIntoPlace(std::error_code& error) {
  fs::rename(folder_, final_, error);
  // Keeps the destructor from deleting anything; from here on Folder() is empty and FinalFolder()
  // names the project.
  if (!error) folder_.clear();
}

// For "/work/Shop/Shop.ovp" this gives the name "Shop_Converted" and the folder
// "/work/Shop_Converted". The name is made absolute first, so that a bare "Shop.ovp" also has a
// folder to be named after.
std::optional<DestinationProposal> ProposeDestination(const std::string& importFileName) {
  if (IsBlank(importFileName)) return std::nullopt;
  std::error_code error;
  fs::path file = fs::absolute(fs::path(importFileName), error);
  if (error) return std::nullopt;
  fs::path projectFolder = file.lexically_normal().parent_path();
  std::string name = projectFolder.filename().string();
  std::string parent = projectFolder.parent_path().string();
  // A project folder directly below the root has the parent "/", which must not get a second
  // slash.
  if (parent.empty() || parent.back() != '/') parent += '/';
  return DestinationProposal{name + kConvertedSuffix, parent + name + kConvertedSuffix};
}

std::string DestinationProjectNameOf(const RunOptions& options) {
  return std::string(Trim(options.DestinationProjectName));
}

fs::path DestinationFolderOf(const RunOptions& options) {
  return fs::path(std::string(Trim(options.DestinationFolder)));
}

void PrepareDestinationProject(ConversionRun& run, const fs::path& descriptorFile,
                               const ProjectDescriptor& descriptor) {
  const fs::path folder = DestinationFolderOf(run.Options);
  fs::create_directories(joined(folder, descriptor.SourceDirectory));
  fs::create_directories(joined(folder, descriptor.ExportsDirectory));
  // A failed copy has been reported; the run goes on with what was copied.
  CopyProjectFiles(run, folder, descriptor.SourceDirectory, descriptorFile);

  const std::string name = DestinationProjectNameOf(run.Options);
  const std::string oldFileName = descriptorFile.filename().string();
  bool renamed = SetDestinationProjectName(folder, name, oldFileName);
  // The copy under the old name goes only when the renamed descriptor took its place;
  // otherwise the destination would be left without any descriptor.
  if (renamed && name + kDescriptorExtension != oldFileName) {
    std::error_code ignored;
    fs::remove(folder / oldFileName, ignored);
  }
}

bool CopyProjectFiles(const ConversionRun& run, const fs::path& folder,
                      const std::string& sourceDirectory, const fs::path& descriptorFile) {
  // The box says only that the copy failed; the file and the reason are for the command line.
  auto fail = [&run](const fs::path& path, const std::string& reason) {
    run.Report(RunMessage(messages::kCopyFailed, path.string(), reason));
    return false;
  };
  std::error_code error;
  if (!fs::is_directory(folder, error))
    return fail(folder, std::make_error_code(std::errc::no_such_file_or_directory).message());
  try {
    const fs::path target = joined(folder, sourceDirectory);
    for (const char* name : kProjectWideFiles) {
      fs::path source = run.SourceFolder / name;
      // A missing file is skipped without a word. A dangling link still counts as present here, so
      // it ends in a reported failure instead of being passed over.
      if (!fs::exists(fs::symlink_status(source))) continue;
      copyContained(source, target / name, run.SourceFolder);
    }
    // The descriptor is the file the user chose; it is copied wherever it lives.
    fs::path descriptorTarget = folder / descriptorFile.filename();
    if (fs::is_symlink(fs::symlink_status(descriptorTarget))) fs::remove(descriptorTarget);
    fs::copy_file(descriptorFile, descriptorTarget, fs::copy_options::overwrite_existing);
  } catch (const fs::filesystem_error& failure) {
    // Names the file that failed, which the general handler below cannot do. The first failure
    // ends the copying, and files copied before it stay.
    return fail(failure.path1(), failure.code().message());
  } catch (const std::exception& failure) {
    return fail(folder, failure.what());
  }
  return true;
}

bool SetDestinationProjectName(const fs::path& folder, const std::string& name,
                               const std::string& descriptorFileName) {
  bool renamed = false;
  try {
    std::unique_ptr<xml::Document> descriptor = xml::Document::Load(folder / descriptorFileName);
    xml::Node project = descriptor->Root().FirstChildByName("Project");
    xml::Node projectName = project.FirstChildByName("ProjectName");
    // Without a ProjectName no renamed descriptor is written, but the properties file below is
    // still tried.
    if (projectName) {
      projectName.SetAttribute(kVal, name);
      descriptor->SaveUnlessUnchanged(folder / (name + kDescriptorExtension),
                                      folder / descriptorFileName);
      // Set before the properties are touched, so that a failure there does not hide that the new
      // descriptor exists; the caller decides by this whether to remove the old one.
      renamed = true;
    }
    std::string sourceDirectory(project.FirstChildByName("SourceDirectory").Value());
    // A backslash is an ordinary character in a POSIX file name, so "Source\Main" has to become
    // "Source/Main" to name a nested folder.
    std::replace(sourceDirectory.begin(), sourceDirectory.end(), '\\', '/');
    // The value comes from the descriptor and leads to a file that gets overwritten, so it is
    // checked before the path is built.
    if (!StaysInsideProjectFolder(sourceDirectory)) return renamed;

    fs::path propertiesFile = folder / sourceDirectory / kProjectPropertiesFile;
    std::unique_ptr<xml::Document> properties = xml::Document::Load(propertiesFile);
    xml::Node propertiesName = properties->Root().Path("ProjectProperties/ProjectData/ProjectName");
    if (!propertiesName) return renamed;
    propertiesName.SetAttribute(kVal, name);
    properties->SaveUnlessUnchanged(propertiesFile, propertiesFile);
  } catch (const std::exception&) {
    // The destination keeps what was copied.
  }
  return renamed;
}

}  // namespace tavelin
