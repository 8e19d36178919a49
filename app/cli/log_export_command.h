// The log commands of the command line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "log/log_entries.h"

namespace tavelin {

// `tavelin log-export RUN.json OUT.xls [options]`: `args` are the words after "log-export".
// Returns the exit code: 0 written, 1 failure, 2 usage error.
int RunLogExportCommand(const std::vector<std::string>& args);

// `tavelin convert ... --log-xls FILE`: the full export of the run's log. Returns the exit
// code: 0 written, 1 when the file could not be written (the reason goes to stderr).
int RunLogXlsExport(const LogEntryList& log, const std::filesystem::path& file);

}  // namespace tavelin
