#include "pipeline/driver.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "base/file_probe.h"
#include "base/text.h"
#include "conversion/convertibility_check.h"
#include "conversion/file_version.h"
#include "conversion/global_zoom_event.h"
#include "pipeline/pass_table.h"
#include "pipeline/program_file_io.h"
#include "pipeline/program_loading.h"
#include "repository/element_names.h"
#include "shell/message_texts.h"

namespace tavelin {

namespace {

using namespace messages;

void pump(ConversionRun& run, int maximum = -1) {
  if (run.Observer)
    run.Observer->Progress(run.ProgressPosition, maximum, run.Repo.Reading.ProgramNo);
}

// The program just read: the reader has counted past its elements.
int currentProgramNumber(const ConversionRun& run) {
  return run.Repo.Reading.ProgramNo - 1;
}

bool isMainProgram(const ConversionRun& run) {
  int number = currentProgramNumber(run);
  return number >= 0 && number < static_cast<int>(run.Repo.Programs.size()) &&
         run.Repo.Programs[number].IsMainProgram;
}

void addStatusRow(ConversionRun& run, int programNumber, const std::string& file,
                  std::string statusText, bool converted) {
  TLogData_ViewBy& row = run.ProgramStatusList.emplace_back();
  row.ProgramNumber = programNumber;
  row.ProgramFile = file;
  if (programNumber >= 0 && programNumber < static_cast<int>(run.Repo.Programs.size()))
    row.ProgramName = run.Repo.Programs[programNumber].Name;
  row.StatusText = std::move(statusText);
  row.Converted = converted;
  if (run.Observer)
    run.Observer->ProgramFinished(row.ProgramNumber, row.ProgramName, row.StatusText, converted);
}

void addProgramStatus(ConversionRun& run, int programNumber, const std::string& file,
                      bool changed) {
  addStatusRow(run, programNumber, file, changed ? "Converted" : "No changes", changed);
}

void announceProgram(ConversionRun& run, int position, int total) {
  if (!run.Observer) return;
  const int number = currentProgramNumber(run);
  std::string name;
  if (number >= 0 && number < static_cast<int>(run.Repo.Programs.size()))
    name = run.Repo.Programs[number].Name;
  run.Observer->ProgramStarted(number, name, position, total);
}

// The run's words for a failed save: the common causes have their own, any other is told with
// the system's text.
std::string saveFailureText(int code) {
  switch (code) {
    case ETXTBSY:
    case EBUSY:
      return kTargetMayBeLocked;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
      return kErrorCreatingFile;
    default:
      return std::strerror(code);
  }
}

// A failed save ends the run, and no file goes unsaved without a word. Returns the text told.
std::string reportSaveFailure(ConversionRun& run, const xml::SaveError& error,
                              const std::filesystem::path& target) {
  run.RunAborted = true;
  const std::string text = saveFailureText(error.Code());
  const std::string reason = std::strerror(error.Code());
  run.Report(RunMessage(text, target.string(), text == reason ? "" : reason,
                        RunMessage::Box::PathOnNextLine));
  return text;
}

// The status row of the program saved from `file`, whose save failed, says so.
void markNotWritten(ConversionRun& run, const std::string& file, const std::string& why) {
  for (auto row = run.ProgramStatusList.rbegin(); row != run.ProgramStatusList.rend(); ++row) {
    if (row->ProgramFile != file) continue;
    row->StatusText = "Not converted: " + why;
    row->Converted = false;
    row->NotWritten = true;
    return;
  }
}

// Why a save over `target` cannot start, untranslated; empty when it may go ahead. A target
// that another process holds open is left alone.
std::string whyTargetRefused(const std::filesystem::path& target, FileLocks locks) {
  if (const std::string reason = WhyNotWritable(target); !reason.empty())
    return std::string(kFileNotWritable) + " " + reason;
  return FileInUse(target, locks) ? kFileLocked : "";
}

void reportRefusedTarget(ConversionRun& run, const std::string& refusal,
                         const std::filesystem::path& target) {
  RunMessage message(kFileLocked, target.string(), "",
                     RunMessage::Box::ReasonThenPathAfterBlankLine);
  if (refusal != kFileLocked) {
    message.Text = kFileNotWritable;
    message.Reason = refusal.substr(std::string_view(kFileNotWritable).size() + 1);
  }
  run.Report(message);
}

// Whether a save over `target` may start; when not, the user is told why.
bool targetIsFree(ConversionRun& run, const std::filesystem::path& target,
                  FileLocks locks = FileLocks::Any) {
  const std::string refusal = whyTargetRefused(target, locks);
  if (!refusal.empty()) reportRefusedTarget(run, refusal, target);
  return refusal.empty();
}

// Why the program read from `source` cannot be saved over `target`, told to the user; empty
// when it may be saved, or when it is converted in place and its text stays as it was, so that
// nothing needs writing.
std::string refusedSave(ConversionRun& run, const xml::Document& doc,
                        const std::filesystem::path& source, const std::filesystem::path& target) {
  if (run.Options.DryRun) return {};
  std::string refusal = whyTargetRefused(target, FileLocks::Any);
  if (refusal.empty()) return {};
  const bool inPlace = !run.Options.ConvertToDestinationFolder;
  if (inPlace && !(doc.Modified() && doc.DiffersFrom(source))) return {};
  reportRefusedTarget(run, refusal, target);
  return refusal;
}

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a dry run finds of a file the run would save: whether its bytes would change and, for a
// preview, the text they would change to.
void previewSave(ConversionRun& run, const xml::Document& doc,
                 const std::filesystem::path& source) {
  if (!doc.Modified()) return;
  if (!run.PreviewChange) {
    if (doc.DiffersFrom(source)) run.FilesChanged.push_back(source);
    return;
  }
  const std::string text = doc.ToString();
  if (text == readAll(source)) return;
  run.FilesChanged.push_back(source);
  run.PreviewChange(source, text);
}

// Saves through a temporary file renamed over the target, so that a failed save never
// loses the file that was there; a file whose text would not change is left alone.
void saveNow(ConversionRun& run, const xml::Document& doc, const std::filesystem::path& source,
             const std::filesystem::path& target, FileLocks locks) {
  if (run.Options.DryRun) return previewSave(run, doc, source);
  if (!targetIsFree(run, target, locks)) return;
  try {
    if (doc.SaveUnlessUnchanged(target, source) == xml::SaveOutcome::Written)
      run.FilesChanged.push_back(source);
  } catch (const xml::SaveError& error) {
    reportSaveFailure(run, error, target);
  }
}

// Whether two program files may be one: the same name (an id listed twice, or a destination
// that is the source folder) or the same file through a link.
bool maybeSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a.filename() == b.filename()) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

bool smallEnoughToOverlap(const ConversionRun& run, const std::filesystem::path& file) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  return !error && size <= run.Options.OverlapFileBytes;
}

// The files of a project's programs are read one ahead and saved one behind on worker
// threads. The save of a program is collected before the next program's results reach the
// run (its log, its status row, its messages), and a failed save ends the run there, so the
// run shows what it would have shown had every file been read and saved on the spot.
struct ProgramFiles {
  ProgramPrefetch Prefetch;
  BackgroundSave Save;

  // The previous program's save; false when it failed (reported, and the run ends).
  bool PreviousSaveSucceeded(ConversionRun& run) {
    if (!Save.Pending()) return true;
    const std::filesystem::path source = Save.Source();
    const std::filesystem::path target = Save.Target();
    const BackgroundSave::Result result = Save.Finish();
    if (const auto* failure = std::get_if<xml::SaveError>(&result)) {
      markNotWritten(run, source.filename().string(), reportSaveFailure(run, *failure, target));
      return false;
    }
    if (const auto* outcome = std::get_if<xml::SaveOutcome>(&result);
        outcome && *outcome == xml::SaveOutcome::Written)
      run.FilesChanged.push_back(source);
    return true;
  }

  // A file is read ahead only when no save of the same name may still change it, and never
  // when the run will refuse to read it (a link leading out of the project).
  void ReadAhead(const ConversionRun& run, const std::filesystem::path& next,
                 const std::filesystem::path& current) {
    if (next.empty() || maybeSameFile(next, current) || !smallEnoughToOverlap(run, next)) return;
    if (RefusedProjectFile(run, next)) return;
    if (Save.Pending() && maybeSameFile(next, Save.Target())) return;
    Prefetch.Start(next, run.Options.MaxFileBytes);
  }

  // A file that the save under way may still change is read after it. False when that save
  // failed (reported, and the run ends).
  bool ReadyToRead(ConversionRun& run, const std::filesystem::path& file) {
    if (!Save.Pending() || !maybeSameFile(file, Save.Target())) return true;
    return PreviousSaveSucceeded(run);
  }

  // The program file; throws xml::ParseError when it does not parse, xml::ReadError when it
  // may not or cannot be read.
  std::unique_ptr<xml::Document> Load(const ConversionRun& run, const std::filesystem::path& file) {
    if (std::optional<xml::ReadError> refused = RefusedProjectFile(run, file)) throw *refused;
    if (Prefetch.Holds(file)) return Prefetch.Take();
    return xml::Document::Load(file, run.Options.MaxFileBytes);
  }

  // Starts saving `doc`, the program read from `source`; a large one is saved before this
  // returns, and a failure is then reported at once. A dry run only finds what would change.
  // Saves over a target that refusedSave has let through.
  void StartSave(ConversionRun& run, std::unique_ptr<xml::Document> doc,
                 const std::filesystem::path& source, const std::filesystem::path& target) {
    if (run.Options.DryRun) return previewSave(run, *doc, source);
    const bool onTheSpot = !smallEnoughToOverlap(run, source);
    Save.Start(std::move(doc), source, target);
    if (onTheSpot) PreviousSaveSucceeded(run);
  }
};

// Appends the program's sorted entries to the run's log. Handler references point into the
// program's document, which is being freed, so they are dropped here (never followed).
void mergeProgramLog(ConversionRun& run, const std::string& file) {
  const CompactText programFile(file);  // one text that the program's entries share
  try {
    SortConversionLog(run.ConversionLog);
  } catch (...) {
  }
  for (TLogData& entry : run.ConversionLog) {
    entry.HandlerNode = xml::Node();
    entry.ProgramFile = programFile;
    run.RunLog.push_back(std::move(entry));
  }
  run.ConversionLog.clear();
}

// The run's log, without its withdrawn entries, becomes the log shown. It changes hands
// whole, so that a large project's log is never held twice at the end of the run.
void finishRunLog(ConversionRun& run) {
  std::erase_if(run.RunLog,
                [](const TLogData& entry) { return entry.ChangeCode == kWithdrawnEntry; });
  run.ConversionLog = std::move(run.RunLog);
  run.RunLog.clear();
}

struct ConvertRange {
  bool Active = false;
  int From = 0;
  int To = 0;
  bool Contains(int outlinePosition) const {
    return !Active || (outlinePosition >= From && outlinePosition <= To);
  }
};

ConvertRange convertRange(const ConversionRun& run) {
  return {run.Options.ProgramsConvertRange,
          static_cast<int>(ParseInteger(run.Options.RangeFrom, 0)),
          static_cast<int>(ParseInteger(run.Options.RangeTo, 0))};
}

enum class ProgramOutcome { Done, EndRun };

std::filesystem::path programFile(const std::filesystem::path& folder, const std::string& id) {
  return folder / ("Prg_" + id + ".xml");
}

// A program file that does not parse may still show that it is the main program: its main
// task carries MainProgram="Y".
bool looksLikeMainProgram(const std::filesystem::path& file) {
  return readAll(file).find("MainProgram=\"Y\"") != std::string::npos;
}

// A destination gets a program file passed over unchanged only when it is a regular file of
// the project: never a FIFO or a device, nor a file a link leads to outside the project.
bool safeToCopyUnchanged(const ConversionRun& run, const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::is_regular_file(file, error) && !RefusedProjectFile(run, file);
}

std::string notConvertedStatus(const xml::ParseError& error) {
  return "Not converted: " + UnreadProgramReason(error);
}

// The status row of a program whose file was not read: it is named by its file, and takes the
// program number it would have had had it held one element.
void addUnreadStatusRow(ConversionRun& run, const std::string& id, std::string statusText) {
  TLogData_ViewBy& row = run.ProgramStatusList.emplace_back();
  row.ProgramNumber = run.Repo.Reading.ProgramNo;
  row.ProgramName = programFile({}, id).string();
  row.ProgramFile = row.ProgramName;
  row.StatusText = std::move(statusText);
  if (run.Observer)
    run.Observer->ProgramFinished(row.ProgramNumber, row.ProgramName, row.StatusText, false);
}

// A program file that does not parse or cannot be read is never overwritten: it keeps the
// program number it would have had, gets a status row saying why it was not converted, and a
// destination project gets it unchanged when that is safe.
void keepUnreadableProgram(ConversionRun& run, const std::string& id, const xml::ParseError& error,
                           bool inRange, bool mainProgram) {
  const bool destination = run.Options.ConvertToDestinationFolder;
  if (inRange || mainProgram || destination) addUnreadStatusRow(run, id, notConvertedStatus(error));
  ++run.Repo.Reading.ProgramNo;
  if (!destination || run.Options.DryRun) return;
  const std::filesystem::path target = programFile(run.DestinationSourceFolder, id);
  if (!safeToCopyUnchanged(run, programFile(run.SourceFolder, id)) || !targetIsFree(run, target))
    return;
  std::error_code copyError;
  std::filesystem::copy_file(programFile(run.SourceFolder, id), target,
                             std::filesystem::copy_options::overwrite_existing, copyError);
  if (copyError)
    run.Report(RunMessage(kErrorCreatingFile, target.string(), copyError.message(),
                          RunMessage::Box::PathAndReasonOnNextLines));
}

// The file a program converted in place is saved over. A link within the project is written
// through, so that it stays a link (one leading out of the project was never read); a save
// over the link itself would put a file in its place.
std::filesystem::path writtenInPlace(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, error))) return file;
  const std::filesystem::path target = std::filesystem::canonical(file, error);
  return error ? file : target;
}

// Asked twice to stop: the program in hand is neither saved nor logged; the save of the one
// before it is seen through.
ProgramOutcome leaveInterruptedProgram(ConversionRun& run, ProgramFiles& files,
                                       const std::string& file) {
  run.Interrupted = true;
  run.TaskWorkList.clear();
  run.ConversionLog.clear();
  if (files.PreviousSaveSucceeded(run))
    addStatusRow(run, currentProgramNumber(run), file, kInterruptedStatus, false);
  return ProgramOutcome::EndRun;
}

// Reads, checks, converts and saves one program file. The document lives only here until
// its save starts, and everything that points into it (work items, handler references) is
// dropped before. `next` is the file of the program after it, read ahead meanwhile.
ProgramOutcome convertProgramFile(ConversionRun& run, ProgramFiles& files, const std::string& id,
                                  bool inRange, int position, int programCount,
                                  const std::filesystem::path& next) {
  const std::filesystem::path path = programFile(run.SourceFolder, id);
  const std::string file = path.filename().string();
  if (!files.ReadyToRead(run, path)) return ProgramOutcome::EndRun;
  std::unique_ptr<xml::Document> doc;
  try {
    doc = files.Load(run, path);
  } catch (const xml::ParseError& error) {
    if (!files.PreviousSaveSucceeded(run)) return ProgramOutcome::EndRun;
    // A file that was not read is never opened again: it may be a FIFO or lead out of the
    // project.
    const auto* unread = dynamic_cast<const xml::ReadError*>(&error);
    if (unread)
      ReportUnreadableFile(run, *unread);
    else
      ReportInvalidProgramFile(run, path, error);
    const bool mainProgram = !unread && looksLikeMainProgram(path);
    keepUnreadableProgram(run, id, error, inRange, mainProgram);
    // The main program holds the global Zoom event that the other programs' handlers use.
    if (mainProgram) {
      run.RunAborted = true;
      return ProgramOutcome::EndRun;
    }
    return ProgramOutcome::Done;
  }
  files.ReadAhead(run, next, path);

  StartProgram(run, programCount);
  run.StartFileVersion(ReadFileVersion(doc->Root()));
  xml::Node repository = doc->Root().FirstChildByName("ProgramsRepository");
  // The run ends at a program file without programs, and says so: the programs after it were
  // never converted.
  if (!repository) {
    if (files.PreviousSaveSucceeded(run)) {
      run.Report(
          RunMessage(kNoProgramsRepository, path.string(), "", RunMessage::Box::PathOnNextLine));
      run.RunAborted = true;
    }
    return ProgramOutcome::EndRun;
  }

  // Errors are filed under this program, and its elements count in the numbering even
  // when reading them failed, so that the next program keeps its number.
  const int firstNumber = run.Repo.Reading.ProgramNo;
  const int elementCount = repository.ChildCount();
  run.CurrentProgramNumber = firstNumber;
  run.CurrentTaskNumber = 0;
  try {
    xml::Node lastProgramElement = ReadProgramElements(run, repository);
    FinishReadingProgram(run);
    announceProgram(run, position, programCount);
    xml::Node mainTask = lastProgramElement.FirstChildByName(kTask);
    if (isMainProgram(run) && mainTask) EnsureGlobalZoomEvent(run, mainTask);
    for (TaskWorkItem& item : run.TaskWorkList)
      CheckConvertible(run, item.ProgramNo, item.TaskNo, item.TaskLogic);
    if (inRange) RunConversionPasses(run, doc->Root());
  } catch (const RunInterrupted&) {
    return leaveInterruptedProgram(run, files, file);
  } catch (const std::exception&) {
    LogUndefinedError(run.Log(), "");
    if (run.Repo.Reading.ProgramNo < firstNumber + elementCount)
      run.Repo.Reading.ProgramNo = firstNumber + elementCount;
  }
  run.TaskWorkList.clear();

  // The run ended with the previous program: this one was never converted.
  if (!files.PreviousSaveSucceeded(run)) {
    run.ConversionLog.clear();
    return ProgramOutcome::EndRun;
  }
  if (inRange || isMainProgram(run) || run.Options.ConvertToDestinationFolder) {
    std::filesystem::path target = run.Options.ConvertToDestinationFolder
                                       ? programFile(run.DestinationSourceFolder, id)
                                       : writtenInPlace(path);
    // A program whose file cannot be written is not converted, whatever its passes did.
    const std::string refusal = refusedSave(run, *doc, path, target);
    if (refusal.empty()) {
      addProgramStatus(run, currentProgramNumber(run), file, run.ProgramChanged);
      files.StartSave(run, std::move(doc), path, target);
    } else {
      addStatusRow(run, currentProgramNumber(run), file, "Not converted: " + refusal, false);
      run.ProgramStatusList.back().NotWritten = true;
    }
  }
  // Sorted once the save has taken the document: a large program is saved and freed on the
  // spot, so its tree and the sorting of its log are never held at the same time.
  mergeProgramLog(run, file);
  return ProgramOutcome::Done;
}

// The file of the first program after `entry` that the run will try to read.
std::filesystem::path nextProgramFile(const ConversionRun& run, xml::Node entry) {
  for (entry = entry.NextSibling(); entry; entry = entry.NextSibling()) {
    std::string id(entry.Attribute(kId));
    if (!IsPlainProgramId(id)) continue;
    std::filesystem::path file = programFile(run.SourceFolder, id);
    if (std::filesystem::exists(file)) return file;
  }
  return {};
}

// The programs from `entry` on, which an interrupted run did not reach, get a status row each
// where the run would have given them one.
void markProgramsNotReached(ConversionRun& run, xml::Node entry, const ConvertRange& range,
                            int position) {
  run.Interrupted = true;
  for (; entry; entry = entry.NextSibling(), ++position) {
    const std::string id(entry.Attribute(kId));
    if (!IsPlainProgramId(id) || !std::filesystem::exists(programFile(run.SourceFolder, id)))
      continue;
    if (!range.Contains(position + 1) && !run.Options.ConvertToDestinationFolder) continue;
    addUnreadStatusRow(run, id, kInterruptedStatus);
    ++run.Repo.Reading.ProgramNo;
  }
}

}  // namespace

void ConvertProject(ConversionRun& run) {
  run.ExportMode = false;
  run.RunLog.clear();
  if (!LoadProjectWideTables(run)) return finishRunLog(run);

  std::unique_ptr<xml::Document> outline = LoadOutline(run);
  xml::Node programs =
      outline ? outline->Root().Path("ProgramsRepositoryOutLine/Programs") : xml::Node();
  if (!programs) return finishRunLog(run);

  const int programCount = programs.ChildCount();
  // A run over nothing must not pass for one that converted everything.
  if (programCount == 0) {
    run.Report(RunMessage(kNoProgramsListed, (run.SourceFolder / "Progs.xml").string()));
  } else {
    run.Repo.Reading.ProgramNo = 1;
    run.ProgramStatusList.clear();
    run.ProgressPosition = 0;
    pump(run, programCount - 1);
  }
  const ConvertRange range = convertRange(run);
  ProgramFiles files;
  int position = 0;
  for (xml::Node entry = programs.FirstChild(); entry; entry = entry.NextSibling(), ++position) {
    // Asked to stop: the program in hand was finished and saved; no further one is read.
    if (run.StopRequests() > 0) {
      markProgramsNotReached(run, entry, range, position);
      break;
    }
    std::string id(entry.Attribute(kId));
    if (!IsPlainProgramId(id)) {
      if (!files.PreviousSaveSucceeded(run)) break;
      run.Report(RunMessage(kProgramIdNotPlain, (run.SourceFolder / "Progs.xml").string(),
                            "\"" + id + "\"", RunMessage::Box::TextAndReason));
      continue;
    }
    if (!std::filesystem::exists(programFile(run.SourceFolder, id))) continue;
    ProgramOutcome outcome =
        convertProgramFile(run, files, id, range.Contains(position + 1), position + 1, programCount,
                           nextProgramFile(run, entry));
    if (outcome == ProgramOutcome::EndRun) {
      if (run.Interrupted) markProgramsNotReached(run, entry.NextSibling(), range, position + 1);
      break;
    }
    if (run.RunAborted) break;
  }
  files.PreviousSaveSucceeded(run);
  finishRunLog(run);
}

void ConvertExportFile(ConversionRun& run, const std::filesystem::path& exportFile) {
  run.ExportMode = true;
  run.RunLog.clear();
  run.ProgressPosition = 0;
  pump(run, 100);
  if (!std::filesystem::exists(exportFile)) return;
  std::unique_ptr<xml::Document> doc;
  try {
    doc = xml::Document::Load(exportFile, run.Options.MaxFileBytes);
  } catch (const xml::ParseError& error) {
    run.Report(RunMessage(kProjectFileInvalid, exportFile.string(), error.Reason(),
                          RunMessage::Box::TextOnly, error.Line()));
    run.AbortCause = {kProjectFileInvalid, exportFile.string(), error.Reason()};
    run.RunAborted = true;
    return;
  }
  try {
    ReadAndConvertExport(run, doc->Root());
  } catch (const RunInterrupted&) {
    // Asked twice to stop: the export file stays as it was.
    run.Interrupted = true;
    run.ConversionLog.clear();
    return;
  }
  if (run.RunAborted) return;
  std::filesystem::path target =
      run.Options.ConvertToDestinationFolder
          ? std::filesystem::path(run.Options.DestinationFolder) / exportFile.filename()
          : exportFile;
  // In place, the run holds an flock lock on the export file itself: only the record locks of
  // other programs count there.
  saveNow(run, *doc, exportFile, target,
          run.Options.ConvertToDestinationFolder ? FileLocks::Any : FileLocks::RecordLocksOnly);
  // The export's log is not sorted; its handler references die with the document.
  const CompactText file(exportFile.filename().string());
  for (TLogData& entry : run.ConversionLog) {
    entry.HandlerNode = xml::Node();
    entry.ProgramFile = file;
  }
}

}  // namespace tavelin
