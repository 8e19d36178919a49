#include "project/run_command.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "base/text.h"
#include "project/destination_project.h"
#include "project/folders.h"
#include "project/project_lock.h"
#include "shell/message_texts.h"

namespace tavelin {

namespace fs = std::filesystem;

namespace {

using namespace messages;

constexpr std::size_t kMaxProjectNameLength = 30;
constexpr std::chrono::milliseconds kDeletePause(10);

enum class ImportKind { Descriptor, ExportFile, Unknown };

ImportKind importKindOf(const fs::path& file) {
  std::string extension = ToUpperAscii(file.extension().string());
  if (extension == ".OVP") return ImportKind::Descriptor;
  if (extension == ".XML") return ImportKind::ExportFile;
  return ImportKind::Unknown;
}

RunResult stop(const ConversionRun& run, RunCommandState& state, const char* message,
               const std::string& subject = "", const std::string& reason = "") {
  state.LastStop = {message, subject, reason};
  run.Report(RunMessage(message, subject, reason));
  return RunResult::Stopped;
}

// Why a path is not a file to convert, in the system's words where it has them.
std::string notConvertibleReason(const fs::path& file) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (error) return error.message();
  if (!fs::is_regular_file(status)) return "not a regular file";
  return "neither a project descriptor (.ovp) nor an export file (.xml)";
}

// Whether `text` holds a start tag of `name`.
bool holdsStartTag(std::string_view text, std::string_view name) {
  const std::string open = "<" + std::string(name);
  for (std::size_t at = text.find(open); at != std::string_view::npos;
       at = text.find(open, at + 1)) {
    const std::size_t after = at + open.size();
    if (after < text.size() &&
        std::string_view(" \t\r\n/>").find(text[after]) != std::string_view::npos)
      return true;
  }
  return false;
}

// Whether a file given as an export file holds what a project export holds: its models or its
// data sources. Any other XML file, a program file or an outline, would be converted as an
// export without a model and saved again. The file is read piece by piece; a text in UTF-16 or
// UTF-32 is not searched and passes.
bool holdsProjectExport(const fs::path& file) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  constexpr std::size_t kOverlap = 16;  // longer than "<DataObjects" and the byte after it
  std::ifstream in(file, std::ios::binary);
  std::string window;
  std::vector<char> piece(kPiece);
  bool first = true;
  while (in.read(piece.data(), kPiece) || in.gcount() > 0) {
    window.append(piece.data(), static_cast<std::size_t>(in.gcount()));
    if (first && window.substr(0, 4).find('\0') != std::string::npos) return true;
    if (first && (window.starts_with("\xFE\xFF") || window.starts_with("\xFF\xFE"))) return true;
    first = false;
    if (holdsStartTag(window, "Models") || holdsStartTag(window, "DataObjects")) return true;
    if (window.size() > kOverlap) window.erase(0, window.size() - kOverlap);
  }
  return false;
}

// The folders a destination must keep clear of: the project's own folder and the source
// folder its descriptor names.
std::vector<fs::path> sourceProjectFolders(const fs::path& descriptorFile) {
  std::error_code error;
  std::vector<fs::path> folders{fs::absolute(descriptorFile, error).parent_path()};
  try {
    ProjectDescriptor descriptor = ReadProjectDescriptor(descriptorFile);
    if (!descriptor.SourceFolder.empty()) folders.push_back(descriptor.SourceFolder);
  } catch (const std::exception&) {
    // An unreadable descriptor is reported when the run opens it.
  }
  return folders;
}

// Emptying the destination must never delete what is being converted: a project's folders
// may neither hold nor lie inside the destination; an export file must not lie inside it.
bool overlapsSource(const fs::path& destination, const fs::path& importFile, ImportKind kind) {
  if (kind == ImportKind::ExportFile) return IsInsideFolder(importFile, destination);
  for (const fs::path& folder : sourceProjectFolders(importFile)) {
    if (FoldersOverlap(destination, folder)) return true;
  }
  return false;
}

// The folder whose files a run in place rewrites: the project's source folder, or the
// folder of an export file. Empty when the descriptor cannot be read.
fs::path rewrittenFolder(const fs::path& importFile, ImportKind kind) {
  if (kind == ImportKind::ExportFile)
    return importFile.has_parent_path() ? importFile.parent_path() : fs::path(".");
  try {
    return ReadProjectDescriptor(importFile).SourceFolder;
  } catch (const std::exception&) {
    return {};  // reported when the run opens it
  }
}

// Takes the lock on the file to convert: exclusive when the run rewrites the project, shared
// when it only reads it; while it holds the exclusive lock, no other run's save can be under
// way, and what a killed run left behind goes. An export file rewritten in place is replaced
// by its save, and a lock on it would stay with the file replaced: its folder is locked too.
bool lockImportFile(const ConversionRun& run, ProjectLocks& locks, const fs::path& importFile,
                    ImportKind kind) {
  const bool rewrites = !run.Options.ConvertToDestinationFolder && !run.Options.DryRun;
  if (!locks.Lock(importFile,
                  rewrites ? ProjectLocks::Kind::Exclusive : ProjectLocks::Kind::Shared))
    return false;
  if (!rewrites) return true;
  const fs::path folder = rewrittenFolder(importFile, kind);
  if (folder.empty()) return true;
  if (kind == ImportKind::ExportFile && !locks.Lock(folder, ProjectLocks::Kind::Exclusive))
    return false;
  RemoveStaleTemporaryFiles(folder);
  return true;
}

// Empties and removes the folder, twice over with short pauses as a locked file may need;
// a destination that is itself a link loses only the link.
bool removeDestinationFolder(const fs::path& folder) {
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(folder, error))) {
    fs::remove(folder, error);
  } else {
    for (int attempt = 0; attempt < 2; ++attempt) {
      DeleteFolderContents(folder, true);
      std::this_thread::sleep_for(kDeletePause);
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
      fs::remove(folder, error);
      std::this_thread::sleep_for(kDeletePause);
    }
  }
  return !fs::exists(fs::symlink_status(folder, error));
}

// The destination checks; nothing is returned when the run may go on. The destination itself
// is left as it is: an old folder is replaced only once the new project is complete. A dry run
// writes nothing there, so it asks nothing either.
std::optional<RunResult> checkDestination(ConversionRun& run, RunCommandState& state,
                                          const fs::path& importFile, const RunServices& services,
                                          ProjectLocks& locks) {
  const std::string name = DestinationProjectNameOf(run.Options);
  if (name.empty()) return stop(run, state, kProjectNameMissing);
  if (CountCodePoints(name) > kMaxProjectNameLength)
    return stop(run, state, kProjectNameTooLong, name);
  // The name becomes a file name in the destination folder.
  if (name.find_first_of("/\\") != std::string::npos)
    return stop(run, state, kProjectNameNotPlain, name);
  const fs::path folder = DestinationFolderOf(run.Options);
  if (folder.empty()) return stop(run, state, kLocationMissing);
  if (overlapsSource(folder, importFile, importKindOf(importFile)))
    return stop(run, state, kLocationOverlapsSource, folder.string());
  if (run.Options.DryRun) return std::nullopt;

  std::error_code error;
  if (fs::is_directory(folder, error)) {
    // Another run writing there would lose its files under it.
    if (!locks.Lock(folder, ProjectLocks::Kind::Exclusive))
      return stop(run, state, kDestinationInUse, folder.string());
    Answer answer = run.Observer ? run.Observer->AskYesNo(run.TranslateText(kConfirmationCaption),
                                                          run.TranslateText(kOverwriteQuestion))
                                 : Answer::No;
    if (answer != Answer::Yes) {
      state.LastStop = {kOverwriteQuestion, folder.string(), ""};
      return RunResult::Stopped;
    }
  } else if (fs::exists(fs::symlink_status(folder, error))) {
    return stop(run, state, kCreateFailed, folder.string(),
                std::make_error_code(std::errc::not_a_directory).message());
  }
  if (!HasEnoughFreeSpace(importFile, folder, services.FreeMegabytes)) {
    Answer answer = run.Observer ? run.Observer->AskAbortIgnore(run.TranslateText(kWarningCaption),
                                                                run.TranslateText(kFreeSpaceLow))
                                 : Answer::Abort;
    if (answer != Answer::Ignore) {
      state.LastStop = {kFreeSpaceLow, folder.string(), ""};
      return RunResult::Stopped;
    }
  }
  return std::nullopt;
}

// The folder the destination project is built in, locked against other runs; the run writes
// there until it is complete.
std::optional<RunResult> stageDestination(ConversionRun& run, RunCommandState& state,
                                          ProjectLocks& locks,
                                          std::optional<StagedDestination>& staged) {
  const fs::path folder = DestinationFolderOf(run.Options);
  try {
    staged.emplace(folder);
  } catch (const fs::filesystem_error& error) {
    return stop(run, state, kCreateFailed, folder.string(), error.code().message());
  }
  if (!locks.Lock(staged->Folder(), ProjectLocks::Kind::Exclusive))
    return stop(run, state, kDestinationInUse, folder.string());
  run.Options.DestinationFolder = staged->Folder().string();
  return std::nullopt;
}

// The run's destination is named by its final place again once the run has ended.
void unstageDestination(ConversionRun& run, const StagedDestination& staged) {
  run.Options.DestinationFolder = staged.FinalFolder().string();
  std::error_code error;
  const fs::path within = fs::relative(run.DestinationSourceFolder, staged.Folder(), error);
  if (!error && !within.empty() && *within.begin() != "..")
    run.DestinationSourceFolder = (staged.FinalFolder() / within).lexically_normal();
}

// Replaces an old destination folder, which the user agreed to, by the complete project.
std::optional<RunResult> moveIntoPlace(ConversionRun& run, RunCommandState& state,
                                       StagedDestination& staged) {
  const fs::path& folder = staged.FinalFolder();
  std::error_code error;
  if (fs::exists(fs::symlink_status(folder, error)) && !removeDestinationFolder(folder)) {
    stop(run, state, kDeleteFailed, folder.string());
    return RunResult::Aborted;
  }
  staged.MoveIntoPlace(error);
  if (error) {
    stop(run, state, kCreateFailed, folder.string(), error.message());
    return RunResult::Aborted;
  }
  return std::nullopt;
}

}  // namespace

void SetCombineFlags(ConversionRun& run) {
  switch (run.Settings.ConvertCombineInto) {
    case kCombineForward:
      run.CombineForward = true;
      run.CombineBackward = false;
      break;
    case kCombineBackward:
      run.CombineForward = false;
      run.CombineBackward = true;
      break;
    case kCombineBoth:
      run.CombineForward = true;
      run.CombineBackward = true;
      break;
    default:
      break;  // no item selected: the flags stay as they were
  }
}

RunResult RunConversion(ConversionRun& run, RunCommandState& state, const RunServices& services) {
  if (services.Store && !run.Options.DryRun) SaveUserSettings(*services.Store, run.Settings);
  state.LastStop = {};
  if (state.Completed) return RunResult::ShowLog;

  const fs::path importFile(run.Settings.ImportFileName);
  std::error_code error;
  // A file of another kind would run nothing and still count as a completed run.
  const ImportKind kind = importKindOf(importFile);
  if (!fs::is_regular_file(importFile, error) || kind == ImportKind::Unknown)
    return stop(run, state, kIncorrectFilename, importFile.string(),
                notConvertibleReason(importFile));

  if (kind == ImportKind::ExportFile && !holdsProjectExport(importFile))
    return stop(run, state, kProjectFileInvalid, importFile.string(),
                "it holds neither models (Models) nor data sources (DataObjects): not a project "
                "export file");

  ProjectLocks locks;
  if (!lockImportFile(run, locks, importFile, kind))
    return stop(run, state, kProjectInUse, importFile.string());
  std::optional<StagedDestination> staged;
  if (run.Options.ConvertToDestinationFolder) {
    if (std::optional<RunResult> stopped =
            checkDestination(run, state, importFile, services, locks))
      return *stopped;
    if (!run.Options.DryRun) {
      if (std::optional<RunResult> stopped = stageDestination(run, state, locks, staged))
        return *stopped;
    }
  }

  SetCombineFlags(run);
  run.AbortCause = {};
  run.Interrupted = false;
  if (kind == ImportKind::Descriptor) {
    OpenProjectDescriptor(run, importFile, services.ProjectDriver);
  } else {
    services.ExportFileDriver(run, importFile);
  }
  if (staged) unstageDestination(run, *staged);

  // A failed or interrupted run's destination goes with its staging folder.
  if (run.RunAborted) {
    run.RunAborted = false;
    state.LastStop = run.AbortCause;
    return RunResult::Aborted;
  }
  if (run.Interrupted) return RunResult::Interrupted;
  if (staged) {
    if (std::optional<RunResult> failed = moveIntoPlace(run, state, *staged)) return *failed;
  }
  state.Completed = true;
  return RunResult::Completed;
}

}  // namespace tavelin
