/*
 * Turns what a conversion run leaves behind into lines on stderr and an exit code. ReviewRun fills
 * a RunOutcome, and PrintSummary takes the number of missing programs from it but counts its other
 * figures afresh from the run's status list. ReportStop covers a run that was stopped, and stays
 * silent on a message that the observer has already shown. The run itself is only read here.
 */
#include "run_report.h"

#include <iostream>

#include "base/text.h"
#include "command_line.h"
#include "project/program_outline.h"

namespace tavelin::cli {

namespace {

// The extension is compared in upper case, so "app.ovp" and "App.OVP" both match; a name without
// an extension does not.
bool isDescriptor(const std::string& projectFile) {
  return ToUpperAscii(std::filesystem::path(projectFile).extension().string()) == ".OVP";
}

// An unchanged program has Converted false as well, so only the status text tells it from a
// failure. The literal has to equal the text that the run sets, or unchanged programs would count
// as failures here.
bool notConverted(const TLogData_ViewBy& row) {
  return !row.Converted && row.StatusText != "No changes";
}

// Only a count of 1 takes `one`: 0 gives "0 changes; ", 1 gives "1 change; ". Callers put the
// separator into the words.
std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Programs listed in the outline whose files are missing, each named on stderr; -1 when the
// outline itself could not be read.
int reportMissingPrograms(const std::string& projectFile, const ConversionRun& run) {
  const ProgramOutline outline = ReadProgramOutline(projectFile);
  if (!outline.Readable) {
    std::cerr << "tavelin: " << (run.SourceFolder / "Progs.xml").string()
              << ": the program outline could not be read; no program was converted\n";
    return -1;
  }
  int missing = 0;
  for (const OutlineProgram& program : outline.Programs) {
    // An entry without a file name has nothing to look for, so it does not count as missing.
    if (program.File.empty() || program.Exists) continue;
    std::cerr << "tavelin: " << program.File.string()
              << ": listed in Progs.xml but missing; it was not converted\n"
              << "tavelin: restore it, or remove it from Progs.xml\n";
    ++missing;
  }
  return missing;
}

}  // namespace

void ReportStop(const RunStop& stop, const CliRunObserver& ui) {
  // A stop the run reported has been told with its hint; a question the command line could not
  // ask is told here.
  if (stop.Message.empty() || ui.Reported(stop.Message)) return;
  std::cerr << "tavelin: " << MessageLine(RunMessage(stop.Message, stop.Subject, stop.Reason))
            << "\n";
  if (const std::string hint = HintFor(stop.Message); !hint.empty())
    std::cerr << "tavelin: " << hint << "\n";
}

RunOutcome ReviewRun(const std::string& projectFile, const ConversionRun& run, bool completed,
                     const CliRunObserver& ui) {
  RunOutcome outcome;
  for (const TLogData_ViewBy& row : run.ProgramStatusList) {
    if (row.Converted) ++outcome.ProgramsConverted;
  }
  // The loop above has already run, so a stopped run still reports the programs it converted.
  if (!completed) {
    outcome.ExitCode = kExitFailed;
    return outcome;
  }
  bool incomplete = ui.MessagesShown() > 0;
  if (isDescriptor(projectFile)) {
    const int missing = reportMissingPrograms(projectFile, run);
    // Tested before the value is stored, since the -1 would otherwise be printed as a number of
    // missing programs.
    if (missing < 0) {
      outcome.ExitCode = kExitFailed;
      return outcome;
    }
    outcome.ProgramsMissing = missing;
    incomplete = incomplete || missing > 0;
  }
  for (const TLogData_ViewBy& row : run.ProgramStatusList) {
    if (notConverted(row)) incomplete = true;
  }
  outcome.ExitCode = incomplete ? kExitIncomplete : kExitDone;
  return outcome;
}

void PrintSummary(const ConversionRun& run, const RunOutcome& outcome, const std::string& writtenTo,
                  const std::vector<std::string>& logFiles) {
  std::size_t converted = 0;
  std::size_t unchanged = 0;
  std::size_t failed = 0;
  std::size_t notWritten = 0;
  std::size_t notReached = 0;
  for (const TLogData_ViewBy& row : run.ProgramStatusList) {
    // Counted apart from the four figures below: the row still goes on to exactly one of those.
    if (row.StatusText == kInterruptedStatus) ++notReached;
    if (row.Converted) {
      // NotWritten is asked before notConverted, which could hold for the same row and would count
      // a failed save as a failed conversion.
      ++converted;
    } else if (row.NotWritten) {
      ++notWritten;
    } else if (notConverted(row)) {
      ++failed;
    } else {
      ++unchanged;
    }
  }
  std::cerr << "tavelin: ";
  if (run.Interrupted) {
    // With 10 rows of which 3 were not reached, this prints "interrupted after 7 of 10 programs;
    // ".
    const std::size_t total = run.ProgramStatusList.size();
    std::cerr << "interrupted after " << total - notReached << " of "
              << counted(total, "program; ", "programs; ");
  }
  std::cerr << converted << " converted, " << unchanged << " unchanged, " << failed
            << " not converted, " << outcome.ProgramsMissing << " missing, " << notWritten
            << " not written; " << counted(run.ConversionLog.size(), "change; ", "changes; ")
            << writtenTo;
  for (const std::string& file : logFiles) std::cerr << "; " << file;
  std::cerr << "\n";
}

}  // namespace tavelin::cli
