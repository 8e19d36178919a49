/*
 * Picks the command named by the first argument and passes it the remaining words; what the
 * command returns becomes the exit code of the process. Commands are looked up in one table, which
 * also feeds the suggestions for mistyped names. The global options are tried only after no
 * command has matched.
 */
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

// Run gets the words after the command's name, without the name itself.
struct Command {
  const char* Name;
  int (*Run)(const std::vector<std::string>& args);
};

constexpr Command kCommands[] = {
    {"convert", tavelin::cli::RunConvertCommand},
    {"settings", tavelin::cli::RunSettingsCommand},
    {"inspect", tavelin::cli::RunInspectCommand},
    {"log-export", tavelin::RunLogExportCommand},
    {"help",
     [](const std::vector<std::string>& args) {
       // Help also needs the program's folder, so a lambda adapts it to the table's signature. It
       // must stay without captures, or it would not convert to the plain function pointer.
       return tavelin::cli::RunHelpCommand(args, tavelin::ProgramFolder());
     }},
};

// The problem with a word that names no command, with the nearest command or option when the
// word looks like a slip of the fingers.
std::string unknownCommand(const std::string& typed) {
  // The options are added by hand; command names come from the table, so a new entry is suggested
  // without a change here.
  std::vector<std::string> known = {"--help", "--version"};
  for (const Command& command : kCommands) known.emplace_back(command.Name);
  const std::string nearest = tavelin::cli::NearestOption(typed, known);
  return "unknown command " + typed + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavelin::cli;
  // Must come first: with no argument, argv + 2 below would lie beyond argv + argc. With a command
  // alone the two are equal and args is empty.
  if (argc < 2) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  const std::string name = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const Command& command : kCommands)
    if (name == command.Name) return command.Run(args);
  if (name == "--help" || name == "-h") {
    std::cout << kUsage << "\n" << kExitCodeTable;
    return kExitDone;
  }
  if (name == "--version") {
    std::cout << kVersion << "\n";
    return kExitDone;
  }
  std::cerr << "tavelin: " << unknownCommand(name) << "\n" << kUsage;
  return kExitUsage;
}
