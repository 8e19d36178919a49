#include <iostream>
#include <string>
#include <vector>

#include "convert_command.h"
#include "help_command.h"
#include "log_export_command.h"
#include "shell/translation.h"

namespace {

constexpr const char* kUsage =
    "usage: tavelin COMMAND [ARGS]\n"
    "\n"
    "  convert PROJECT_FILE [options]     convert a project (.ovp) or an export file (.xml)\n"
    "  inspect PROJECT.ovp [--program N]  show what the reader makes of a project\n"
    "  log-export RUN.json OUT.xls [...]  export a view of a saved log as a spreadsheet\n"
    "  help [TOPIC]                       where the manual is, and its address at a topic\n"
    "\n"
    "Run 'tavelin COMMAND --help' for a command's options.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "convert") return tavelin::cli::RunConvertCommand(args);
  if (command == "inspect") return tavelin::cli::RunInspectCommand(args);
  if (command == "log-export") return tavelin::RunLogExportCommand(args);
  if (command == "help") return tavelin::cli::RunHelpCommand(args, tavelin::ProgramFolder());
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  std::cerr << "tavelin: unknown command " << command << "\n" << kUsage;
  return 2;
}
