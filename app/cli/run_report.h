// What the command line tells after a run: the details of a check that stopped it, the
// programs that could not be read or saved, the exit code, and one summary line.
#pragma once

#include <string>
#include <vector>

#include "cli_run_observer.h"
#include "conversion/run.h"
#include "project/run_command.h"

namespace tavelin::cli {

// A stop that the run did not report itself (a question the command line cannot ask), named
// with its folder and the option that gets past it.
void ReportStop(const RunStop& stop, const CliRunObserver& ui);

struct RunOutcome {
  int ExitCode = 0;
  int ProgramsConverted = 0;
  int ProgramsMissing = 0;  // listed in the outline, without a file
};

// Names on stderr what a run left out: programs that the outline lists but the source folder
// lacks, and an outline that could not be read; the exit code follows from those, from the
// programs not converted and from the messages the run showed.
RunOutcome ReviewRun(const std::string& projectFile, const ConversionRun& run, bool completed,
                     const CliRunObserver& ui);

// "tavelin: 2 converted, 1 unchanged, 0 not converted, 0 missing, 0 not written; 14 changes;
// written to DIR; ..." on stderr. A program whose save failed or was refused counts as not
// written, never as converted.
void PrintSummary(const ConversionRun& run, const RunOutcome& outcome, const std::string& writtenTo,
                  const std::vector<std::string>& logFiles);

}  // namespace tavelin::cli
