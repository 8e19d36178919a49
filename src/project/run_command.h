// The run command: checks the inputs of a run in their fixed order, prepares the destination
// folder, and starts the conversion of a project descriptor or an export file.
#pragma once

#include <functional>
#include <string>

#include "conversion/run.h"
#include "pipeline/driver.h"
#include "project/project_descriptor.h"
#include "shell/settings_store.h"

namespace tavelin {

enum class RunResult {
  ShowLog,      // a run completed earlier: only the log is shown again
  Stopped,      // a check or an answer ended the command; nothing was converted
  Aborted,      // the conversion started and failed; the command may be given again
  Interrupted,  // the conversion was asked to stop and ended early; its log holds what was done
  Completed,    // the conversion ran; its log is ready
};

// Lives as long as the program: a completed run cannot be repeated.
struct RunCommandState {
  bool Completed = false;
  // The check or answer that stopped the last command, or what kept its project from being
  // opened; empty when none did.
  RunStop LastStop;
};

// What the command calls out to; tests replace the converters and the free-space query.
struct RunServices {
  // When set, the settings are stored there before any check (not in a dry run).
  SettingsStore* Store = nullptr;
  ProjectConverter ProjectDriver = ConvertProject;
  std::function<void(ConversionRun&, const std::filesystem::path&)> ExportFileDriver =
      ConvertExportFile;
  FreeSpaceQuery FreeMegabytes = GetDriveFreeMegabytes;
};

// Combine flags from ConvertCombineInto: Forward, Backward or both.
void SetCombineFlags(ConversionRun& run);

// Runs the command over run.Settings.ImportFileName and run.Options. Messages and the two
// questions go through run.Observer, translated by run.Texts. An aborted run has RunAborted
// cleared again. With run.Options.DryRun every check runs and the conversion is started,
// but nothing is stored, deleted or created, and nothing is asked. A destination project is
// built beside its place and moved there only when the run completes.
RunResult RunConversion(ConversionRun& run, RunCommandState& state,
                        const RunServices& services = {});

}  // namespace tavelin
