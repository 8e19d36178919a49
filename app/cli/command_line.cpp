/*
 * Holds the exit code table and turns an argument list into either leave to go on or an exit code.
 * CLI11 does the parsing; when it fails, the arguments are searched again for an option the
 * command lacks, and the nearest known one by edit distance is suggested. Usage errors end in the
 * stream form of UsageError, which prints the problem with the help hint and returns kExitUsage.
 */
#include "command_line.h"

#include <algorithm>
#include <iostream>

namespace tavelin::cli {

const char* const kExitCodeTable =
    "Exit codes:\n"
    "  0  completed, and every program meant to be read and saved was\n"
    "  1  a check or a failure stopped the run (a run-command check, an unreadable main\n"
    "     program, an unparsable program outline, a failed save)\n"
    "  2  usage error, also a --settings FILE that cannot be read or holds a line no rule\n"
    "     takes\n"
    "  3  completed with warnings: a program could not be read or saved, a project file is\n"
    "     missing, or the outline lists no programs (each named on stderr)\n"
    "  4  with --check: the run would change something\n"
    "  130  interrupted (SIGINT, Ctrl+C): the program in hand was finished, no further one\n"
    "       read; the logs asked for hold what was done; a destination is not made\n"
    "  141  stdout was closed (a pager quit): the output stopped there\n"
    "  143  terminated (SIGTERM): as 130\n";

// The two macros must expand to string literals, as the compiler joins the pieces.
const char* const kVersion = "tavelin " TAVELIN_VERSION " (build " TAVELIN_BUILD ")";

namespace {

// Levenshtein distance kept in a single row: before round i, row[j] is the distance from the first
// i - 1 characters of `a` to the first j of `b`. `diagonal` saves the value that the previous
// column has just overwritten. "--quite" to "--quiet" gives 2.
std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::vector<std::string> optionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    // CLI11 hands out long names without their dashes; they are put back to compare with what was
    // typed.
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// "--overwrit=x" is the option "--overwrit".
std::string_view optionPart(std::string_view argument) {
  return argument.substr(0, argument.find('='));
}

// The first argument that looks like an option and is none of the command's.
std::optional<std::string> unknownOption(const CLI::App& app,
                                         const std::vector<std::string>& args) {
  const std::vector<std::string> known = optionNames(app);
  for (const std::string& arg : args) {
    // What follows a bare "--" is positional, whatever it looks like.
    if (arg == "--") break;
    if (arg.size() < 3 || arg.rfind("--", 0) != 0) continue;
    std::string option(optionPart(arg));
    if (std::find(known.begin(), known.end(), option) == known.end()) return option;
  }
  return std::nullopt;
}

}  // namespace

std::string NearestOption(std::string_view typed, const std::vector<std::string>& known) {
  std::string nearest;
  // "--overwrit" has 10 characters, so at most 10 / 3 + 1 = 4 edits are allowed.
  std::size_t best = typed.size() / 3 + 1;  // more edits than that is another word
  for (const std::string& name : known) {
    std::size_t distance = editDistance(typed, name);
    // The first candidate may lie right at the limit; later ones must be strictly nearer, so a tie
    // stays with the earlier name.
    if (distance <= best && (nearest.empty() || distance < best)) {
      nearest = name;
      best = distance;
    }
  }
  return nearest;
}

int UsageError(const CLI::App& app, const std::string& problem) {
  return UsageError(std::cerr, app.get_name(), problem);
}

int UsageError(std::ostream& err, std::string_view command, const std::string& problem) {
  err << "tavelin: " << problem << "\nRun '" << command << " --help' for its options.\n";
  return kExitUsage;
}

std::optional<int> ParseCommandLine(CLI::App& app, const std::vector<std::string>& args) {
  // CLI11 takes the arguments of a vector from its back.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::Success& success) {
    return app.exit(success);
  } catch (const CLI::ParseError& error) {
    if (std::optional<std::string> unknown = unknownOption(app, args)) {
      std::string problem = "unknown option " + *unknown;
      std::string nearest = NearestOption(*unknown, optionNames(app));
      if (!nearest.empty()) problem += "; did you mean " + nearest + "?";
      return UsageError(app, problem);
    }
    return UsageError(app, error.what());
  }
  return std::nullopt;
}

}  // namespace tavelin::cli
