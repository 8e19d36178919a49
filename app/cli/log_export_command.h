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

}  // namespace tavelin
