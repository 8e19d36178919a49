// What every command shares: its exit codes, and parsing its arguments with CLI11 so that
// help and --version end the command with 0 and every usage error with 2, an unknown option
// with the nearest known one suggested.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tavelin::cli {

// The one table of exit codes.
inline constexpr int kExitDone = 0;    // completed; every program meant to be read and saved was
inline constexpr int kExitFailed = 1;  // a check or a failure stopped the run
inline constexpr int kExitUsage = 2;   // the command line was wrong
inline constexpr int kExitIncomplete = 3;   // completed with warnings
inline constexpr int kExitWouldChange = 4;  // with --check: the run would change something
// 128 + the signal, as shells report a command that a signal ended.
inline constexpr int kExitInterrupted = 130;   // SIGINT: stopped after the program in hand
inline constexpr int kExitOutputClosed = 141;  // SIGPIPE: stdout was closed (a pager quit)
inline constexpr int kExitTerminated = 143;    // SIGTERM: stopped after the program in hand

// The table as --help and the README show it.
extern const char* const kExitCodeTable;

// The program's version, as --version prints it.
extern const char* const kVersion;

// Parses `args` (the command's arguments, the command name left out). Nothing when the
// command may go on, else the exit code: 0 after help or the version, 2 after a usage error,
// which is told on stderr with the command's help hint.
std::optional<int> ParseCommandLine(CLI::App& app, const std::vector<std::string>& args);

// Prints "tavelin: <problem>" and the hint to the command's --help on stderr; returns 2.
int UsageError(const CLI::App& app, const std::string& problem);
// The same for a command that parses its own arguments: `command` is its name as typed
// ("tavelin log-export"), `err` where the message goes.
int UsageError(std::ostream& err, std::string_view command, const std::string& problem);

// The known option nearest to `typed` by edit distance, when it is near enough to be a slip
// of the fingers; empty otherwise.
std::string NearestOption(std::string_view typed, const std::vector<std::string>& known);

}  // namespace tavelin::cli
