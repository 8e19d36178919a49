#include "log_export_command.h"

#include <iostream>

#include "log/log_cli.h"

namespace tavelin {

int RunLogExportCommand(const std::vector<std::string>& args) {
  return LogExportCommand(args, std::cout, std::cerr);
}

int RunLogXlsExport(const LogEntryList& log, const std::filesystem::path& file) {
  return WriteLogXls(log, file, std::cerr);
}

}  // namespace tavelin
