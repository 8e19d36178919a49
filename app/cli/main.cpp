#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "convert_command.h"
#include "help_command.h"
#include "log_export_command.h"
#include "settings_command.h"
#include "shell/translation.h"

namespace {

constexpr const char* kUsage =
    "usage: tavelin COMMAND [ARGS]\n"
    "\n"
    "  convert PROJECT_FILE [options]     convert a project (.ovp) or an export file (.xml)\n"
    "  settings [--store NAME=VALUE...]   list the conversion rules, or store some\n"
    "  inspect PROJECT.ovp [--program N]  show what the reader makes of a project\n"
    "  log-export RUN.json OUT.xls [...]  export a view of a saved log as a spreadsheet\n"
    "  help [TOPIC]                       where the manual is, and its address at a topic\n"
    "\n"
    "Run 'tavelin COMMAND --help' for a command's options.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace tavelin::cli;
  if (argc < 2) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "convert") return RunConvertCommand(args);
  if (command == "settings") return RunSettingsCommand(args);
  if (command == "inspect") return RunInspectCommand(args);
  if (command == "log-export") return tavelin::RunLogExportCommand(args);
  if (command == "help") return tavelin::cli::RunHelpCommand(args, tavelin::ProgramFolder());
  if (command == "--help" || command == "-h") {
    std::cout << kUsage << "\n" << kExitCodeTable;
    return kExitDone;
  }
  if (command == "--version") {
    std::cout << kVersion << "\n";
    return kExitDone;
  }
  std::cerr << "tavelin: unknown command " << command << "\n" << kUsage;
  return kExitUsage;
}
