#include "run_report.h"

#include <iostream>

#include "base/text.h"
#include "command_line.h"
#include "project/program_outline.h"

namespace tavelin::cli {

namespace {

struct StopHint {
  const char* Message;
  const char* Hint;
};

// The run command's stops that an option gets past.
constexpr StopHint kStopHints[] = {
    {"Incorrect filename!", "give the path of a project descriptor (.ovp) or export file (.xml)"},
    {"Project name must be defined", "use --dest-name NAME"},
    {"Destination project name is limited to 30 characters",
     "use --dest-name NAME with at most 30 characters"},
    {"Destination project name must not contain a path separator", "use --dest-name NAME"},
    {"Location of destination project must be defined", "use --dest-folder DIR"},
    {"Location of destination project must not be the source project's folder, lie inside it "
     "or contain it",
     "use --dest-folder DIR outside the source project"},
    {"Folder already exists. Continue with overwrite?",
     "use --overwrite to replace it, or --dest-folder DIR"},
    {"Location folder can not be created.", "use --dest-folder DIR"},
    {"Destination disk free space is too low.", "use --ignore-low-space to go on all the same"},
    {"The project's source and exports folders must lie inside its folder to be copied to a "
     "destination project.",
     "use --in-place to convert the project where it is"},
};

bool isDescriptor(const std::string& projectFile) {
  return ToUpperAscii(std::filesystem::path(projectFile).extension().string()) == ".OVP";
}

bool notConverted(const TLogData_ViewBy& row) {
  return !row.Converted && row.StatusText != "No changes";
}

// Programs listed in the outline whose files are missing, each named on stderr; -1 when the
// outline itself could not be read.
int reportMissingPrograms(const std::string& projectFile, const ConversionRun& run) {
  const ProgramOutline outline = ReadProgramOutline(projectFile);
  if (!outline.Readable) {
    std::cerr << "tavelin: the program outline " << (run.SourceFolder / "Progs.xml").string()
              << " could not be read; no program was converted\n";
    return -1;
  }
  int missing = 0;
  for (const OutlineProgram& program : outline.Programs) {
    if (program.File.empty() || program.Exists) continue;
    std::cerr << "tavelin: " << program.File.string()
              << " is listed in Progs.xml but missing; it was not converted\n";
    ++missing;
  }
  return missing;
}

}  // namespace

void ReportStop(const RunStop& stop) {
  if (!stop.Subject.empty()) {
    std::cerr << stop.Subject;
    if (!stop.Reason.empty()) std::cerr << ": " << stop.Reason;
    std::cerr << "\n";
  }
  for (const StopHint& hint : kStopHints) {
    if (stop.Message == hint.Message) std::cerr << "tavelin: " << hint.Hint << "\n";
  }
}

RunOutcome ReviewRun(const std::string& projectFile, const ConversionRun& run, bool completed,
                     const CliRunObserver& ui) {
  RunOutcome outcome;
  for (const TLogData_ViewBy& row : run.ProgramStatusList) {
    if (row.Converted) ++outcome.ProgramsConverted;
  }
  if (!completed) {
    outcome.ExitCode = kExitFailed;
    return outcome;
  }
  bool incomplete = ui.MessagesShown() > 0;
  if (isDescriptor(projectFile)) {
    const int missing = reportMissingPrograms(projectFile, run);
    if (missing < 0) {
      outcome.ExitCode = kExitFailed;
      return outcome;
    }
    incomplete = incomplete || missing > 0;
  }
  for (const TLogData_ViewBy& row : run.ProgramStatusList) {
    if (notConverted(row)) incomplete = true;
  }
  outcome.ExitCode = incomplete ? kExitIncomplete : kExitDone;
  return outcome;
}

void PrintSummary(const ConversionRun& run, const std::string& writtenTo,
                  const std::vector<std::string>& logFiles) {
  int converted = 0;
  int unchanged = 0;
  int failed = 0;
  int notReached = 0;
  for (const TLogData_ViewBy& row : run.ProgramStatusList) {
    if (row.StatusText == kInterruptedStatus) ++notReached;
    if (row.Converted) {
      ++converted;
    } else if (notConverted(row)) {
      ++failed;
    } else {
      ++unchanged;
    }
  }
  std::cerr << "tavelin: ";
  if (run.Interrupted) {
    const std::size_t total = run.ProgramStatusList.size();
    std::cerr << "interrupted after " << total - notReached << " of " << total
              << (total == 1 ? " program; " : " programs; ");
  }
  std::cerr << converted << " converted, " << unchanged << " unchanged, " << failed
            << " not converted; " << run.ConversionLog.size()
            << (run.ConversionLog.size() == 1 ? " change; " : " changes; ") << writtenTo;
  for (const std::string& file : logFiles) std::cerr << "; " << file;
  std::cerr << "\n";
}

}  // namespace tavelin::cli
