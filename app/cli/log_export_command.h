// The log commands of the command line, kept apart from main() so that they can be tested:
// exporting a saved run log as a spreadsheet, and the full export after a conversion.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "log/log_entries.h"

namespace tavelin {

extern const char kLogExportUsage[];

// The command that runs with std::cout and std::cerr.
int RunLogExportCommand(const std::vector<std::string>& args);

// `tavelin log-export RUN.json OUT.xls [--view MODE] [--change C] [--from N] [--to N]
// [--show all|converted|nonconverted]`, or `tavelin log-export RUN.json OUT.xlsx`; `args` are
// the words after "log-export". Without --view the whole log is exported (the "Full export");
// an .xlsx file always holds the whole log. Returns the exit code: 0 written, 1 failure,
// 2 usage error.
int LogExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The full export of a run's log into `file`; 0 when written, else 1 with the reason on `err`.
// Rows that the .xls format cannot hold are counted on `err`.
int WriteLogXls(const LogEntryList& log, const std::filesystem::path& file, std::ostream& err);
// Every entry of a run's log into the .xlsx `file`; 0 when written, else 1 with the reason.
int ExportLogXlsx(const LogEntryList& log, const std::filesystem::path& file, std::ostream& err);

}  // namespace tavelin
