#include "log_export_command.h"

#include <iostream>

#include "log/log_cli.h"

namespace tavelin {

int RunLogExportCommand(const std::vector<std::string>& args) {
  return LogExportCommand(args, std::cout, std::cerr);
}

}  // namespace tavelin
