#include "conversion/driver.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <vector>

#include "conversion/convertibility_check.h"
#include "conversion/global_zoom_event.h"
#include "conversion/pass_table.h"
#include "conversion/program_loading.h"
#include "project/file_probe.h"
#include "xml/text.h"

namespace tavelin {

namespace {

constexpr const char* kFileLocked = "File is locked.";
constexpr const char* kTargetMayBeLocked = "The target file may already be locked.";
constexpr const char* kDiskFull = "Disk full!";
constexpr const char* kErrorCreatingFile = "Error creating file!";
constexpr const char* kProjectFileInvalid = "Project file seems invalid.";

void pump(ConversionRun& run, int maximum = -1) {
  if (run.Ui) run.Ui->Progress(run.ProgressPosition, maximum, run.Repo.Reading.ProgramNo);
}

// Runs one pass over every work item, or once on the document root.
void runPass(ConversionRun& run, const PassEntry& pass, xml::Node documentRoot) {
  if (pass.RunsOnDocumentRoot) {
    pass.OnRoot(run, documentRoot);
    return;
  }
  for (TaskWorkItem& item : run.TaskWorkList) {
    if (!item.TaskLogic) continue;
    if (pass.HonoursSkipMark && item.TaskLogic.Mark() == kSkipMark) continue;
    run.CurrentProgramNumber = item.ProgramNo;
    run.CurrentTaskNumber = item.TaskNo;
    pass.OnItem(run, item);
  }
}

void runPasses(ConversionRun& run, xml::Node documentRoot) {
  pump(run);
  for (const PassEntry& pass : ConversionPasses()) {
    if (pass.RunsWhen && !pass.RunsWhen(run)) continue;
    runPass(run, pass, documentRoot);
    pump(run);
  }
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

void addProgramStatus(ConversionRun& run, int programNumber, bool changed) {
  TLogData_ViewBy& row = run.ProgramStatusList.emplace_back();
  row.ProgramNumber = programNumber;
  if (programNumber >= 0 && programNumber < static_cast<int>(run.Repo.Programs.size()))
    row.ProgramName = run.Repo.Programs[programNumber].Name;
  row.StatusText = changed ? "Converted" : "No changes";
  row.Converted = changed;
}

// Saves through a temporary file renamed over the target, so that a failed save never
// loses the program that was there.
void saveProgram(ConversionRun& run, const xml::Document& doc,
                 const std::filesystem::path& target) {
  if (run.Options.DryRun) return;
  if (FileInUse(target)) {
    run.ShowMessage(run.TranslateText(kFileLocked) + "\r\n\r\n" + target.string());
    return;
  }
  try {
    doc.Save(target, xml::Layout::Readable);
  } catch (const xml::SaveError& error) {
    run.RunAborted = true;
    switch (error.Code()) {
      case ETXTBSY:
      case EBUSY:
        run.ShowMessage(run.TranslateText(kTargetMayBeLocked) + "\r\n" + target.string());
        break;
      case ENOSPC:
      case EDQUOT:
        run.ShowMessage(run.TranslateText(kDiskFull) + "\r\n" + target.string());
        break;
      case EACCES:
      case EPERM:
      case EROFS:
      case ENOENT:
        run.ShowMessage(run.TranslateText(kErrorCreatingFile) + "\r\n" + target.string());
        break;
      default:
        break;
    }
  }
}

// Appends the program's sorted entries to the run's log. Handler references point into the
// program's document, which is freed next, so they are dropped here.
void mergeProgramLog(ConversionRun& run) {
  try {
    SortConversionLog(run.ConversionLog);
  } catch (...) {
  }
  for (TLogData& entry : run.ConversionLog) {
    entry.HandlerNode = xml::Node();
    run.RunLog.push_back(std::move(entry));
  }
  run.ConversionLog.clear();
}

// The run's log, without its withdrawn entries, becomes the log shown. Entries are moved
// one by one and each block of the run's log is freed once emptied, so that a large
// project's log is not held twice at the end of the run.
void finishRunLog(ConversionRun& run) {
  auto isWithdrawn = [](const TLogData& entry) { return entry.ChangeCode == kWithdrawnChangeCode; };
  run.ConversionLog.clear();
  run.ConversionLog.reserve(run.RunLog.size() -
                            std::count_if(run.RunLog.begin(), run.RunLog.end(), isWithdrawn));
  for (; !run.RunLog.empty(); run.RunLog.pop_front())
    if (!isWithdrawn(run.RunLog.front()))
      run.ConversionLog.push_back(std::move(run.RunLog.front()));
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

// Reads, checks, converts and saves one program file. The document lives only here, and
// everything that points into it (work items, handler references) dies with it.
ProgramOutcome convertProgramFile(ConversionRun& run, const std::string& id, bool inRange,
                                  int programCount) {
  const std::filesystem::path path = run.SourceFolder / ("Prg_" + id + ".xml");
  std::unique_ptr<xml::Document> doc = LoadProgramDocument(run, path);
  // A program file that does not parse is passed over and never overwritten.
  if (!doc) return ProgramOutcome::Done;

  StartProgram(run, programCount);
  xml::Node repository = doc->Root().FirstChildByName("ProgramsRepository");
  if (!repository) return ProgramOutcome::EndRun;

  // Errors are filed under this program, and its elements count in the numbering even
  // when reading them failed, so that the next program keeps its number.
  const int firstNumber = run.Repo.Reading.ProgramNo;
  const int elementCount = repository.ChildCount();
  run.CurrentProgramNumber = firstNumber;
  run.CurrentTaskNumber = 0;
  try {
    xml::Node lastProgramElement = ReadProgramElements(run, repository);
    FinishReadingProgram(run);
    xml::Node mainTask = lastProgramElement.FirstChildByName("Task");
    if (isMainProgram(run) && mainTask) EnsureGlobalZoomEvent(run, mainTask);
    for (TaskWorkItem& item : run.TaskWorkList)
      CheckConvertible(run, item.ProgramNo, item.TaskNo, item.TaskLogic);
    if (inRange) runPasses(run, doc->Root());
  } catch (const std::exception&) {
    LogUndefinedError(run, "");
    if (run.Repo.Reading.ProgramNo < firstNumber + elementCount)
      run.Repo.Reading.ProgramNo = firstNumber + elementCount;
  }

  mergeProgramLog(run);
  if (inRange || isMainProgram(run) || run.Options.ConvertToDestinationFolder) {
    addProgramStatus(run, currentProgramNumber(run), run.ProgramChanged);
    std::filesystem::path target = run.Options.ConvertToDestinationFolder
                                       ? run.DestinationSourceFolder / ("Prg_" + id + ".xml")
                                       : path;
    saveProgram(run, *doc, target);
  }
  run.TaskWorkList.clear();
  return ProgramOutcome::Done;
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
  if (programCount > 0) {
    run.Repo.Reading.ProgramNo = 1;
    run.ProgramStatusList.clear();
    run.ProgressPosition = 0;
    pump(run, programCount - 1);
  }
  const ConvertRange range = convertRange(run);
  int position = 0;
  for (xml::Node entry = programs.FirstChild(); entry; entry = entry.NextSibling(), ++position) {
    std::string id(entry.Attribute("id"));
    if (!IsPlainProgramId(id)) {
      run.ShowMessage(run.TranslateText("Program id is not a plain file name:") + " \"" + id +
                      "\"");
      continue;
    }
    if (!std::filesystem::exists(run.SourceFolder / ("Prg_" + id + ".xml"))) continue;
    ProgramOutcome outcome =
        convertProgramFile(run, id, range.Contains(position + 1), programCount);
    if (outcome == ProgramOutcome::EndRun) return finishRunLog(run);
    if (run.RunAborted) break;
  }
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
    doc = xml::Document::Load(exportFile);
  } catch (const xml::ParseError&) {
    run.ShowMessage(run.TranslateText(kProjectFileInvalid));
    run.RunAborted = true;
    return;
  }
  ReadAndConvertExport(run, doc->Root());
  if (run.RunAborted) return;
  std::filesystem::path target =
      run.Options.ConvertToDestinationFolder
          ? std::filesystem::path(run.Options.DestinationFolder) / exportFile.filename()
          : exportFile;
  saveProgram(run, *doc, target);
  // The export's log is not sorted; its handler references die with the document.
  for (TLogData& entry : run.ConversionLog) entry.HandlerNode = xml::Node();
}

}  // namespace tavelin
