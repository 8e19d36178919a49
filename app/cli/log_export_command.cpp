/*
 * Exports a run's log as a spreadsheet, either from a saved JSON log or straight from entries in
 * memory. For a saved log, LogExportCommand has the words parsed and checked into one request,
 * reads the log, and hands both to exportRequest, which picks the .xlsx writer, the full .xls
 * export or one view. Wrong usage travels as an exception from the parsing helpers up to
 * LogExportCommand, which turns it into the usage exit code. WriteLogXls and ExportLogXlsx skip
 * the parsing and reading and report failures in their own words.
 */
#include "log_export_command.h"

#include <iostream>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>

#include "base/text.h"
#include "command_line.h"
#include "log/log_export.h"
#include "log/log_json.h"
#include "log/log_view.h"
#include "log/log_xlsx.h"

namespace tavelin {

const char kLogExportUsage[] =
    "usage: tavelin log-export RUN.json OUT.xls [--view MODE] [--change C] [--from N] [--to N]\n"
    "                          [--show all|converted|nonconverted]\n"
    "       tavelin log-export RUN.json OUT.xlsx\n"
    "  OUT.xlsx  every entry, one row each: program, task, change code, message and details\n"
    "            in columns of their own (the view options apply to .xls only)\n"
    "  --view    full (the default: the whole log grouped by task), list, tasks, changes,\n"
    "            status; or the mode number 0, 1, 2, 5\n"
    "  --change  only this change code, 1..21 (list, tasks, changes; 0 = all)\n"
    "  --from, --to\n"
    "            program range, inclusive (not with full; 0 or absent = no bound)\n"
    "  --show    which programs the status view lists (status only)\n";

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
// Means that no single view is chosen; exportRequest tests for it before it sets up a view.
constexpr int kFullExport = -1;

// The optional fields keep "not given" apart from a given 0, so that checkCombination can refuse
// even --change 0 with the status view. HasViewOption is needed besides them because --view full
// leaves Mode at its default, yet still has to be refused for an .xlsx file.
struct LogExportRequest {
  std::filesystem::path RunLog;
  std::filesystem::path Output;
  int Mode = kFullExport;
  std::optional<int> Change;
  std::optional<int> From;
  std::optional<int> To;
  std::optional<int> Show;
  bool HasViewOption = false;
};

// A type of its own, so that the handler around parseRequest catches wrong usage and nothing else.
// Its text is shown to the user.
class UsageProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A word from a fixed list, or the number that stands for it.
int parseChoice(const std::string& option, const std::string& value,
                const std::map<std::string, int>& words) {
  // Words must match exactly, case included. A number is accepted only if it equals one of the
  // listed codes, so a number between two codes is refused like an unknown word.
  if (auto it = words.find(value); it != words.end()) return it->second;
  int64_t number = 0;
  if (TryParseInteger(value, number))
    for (const auto& [word, code] : words)
      if (code == number) return code;
  throw UsageProblem("invalid value for " + option + ": " + value);
}

int parseNumber(const std::string& option, const std::string& value, int low, int high) {
  int64_t number = 0;
  // Both limits are inclusive and are compared in 64 bits before the cast; 3000000000 is refused
  // here instead of being cut down to some other int.
  if (!TryParseInteger(value, number) || number < low || number > high)
    throw UsageProblem("invalid value for " + option + ": " + value);
  return static_cast<int>(number);
}

std::string unknownOption(const std::string& option) {
  const std::string nearest =
      cli::NearestOption(option, {"--view", "--change", "--from", "--to", "--show"});
  return "unknown option " + option + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
}

// Called once for each option, so a repeated option overwrites the earlier value and the last one
// counts. Whether the options fit together is left to checkCombination, since a later word may
// still change the mode.
void applyOption(LogExportRequest& request, const std::string& option, const std::string& value) {
  request.HasViewOption = true;
  if (option == "--view") {
    request.Mode = parseChoice(option, value,
                               {{"full", kFullExport},
                                {"list", kLogViewList},
                                {"tasks", kLogViewByTasks},
                                {"changes", kLogViewByChanges},
                                {"status", kLogViewStatus}});
  } else if (option == "--change") {
    request.Change = parseNumber(option, value, 0, kLastChangeCode);
  } else if (option == "--from") {
    request.From = parseNumber(option, value, 0, std::numeric_limits<int>::max());
  } else if (option == "--to") {
    request.To = parseNumber(option, value, 0, std::numeric_limits<int>::max());
  } else if (option == "--show") {
    request.Show = parseChoice(option, value,
                               {{"all", kViewShowAll},
                                {"converted", kViewShowConverted},
                                {"nonconverted", kViewShowNonConverted}});
  } else {
    throw UsageProblem(unknownOption(option));
  }
}

// The spreadsheet's layout follows the output's name, so a name that tells of another kind of
// file would hide what the file holds.
void checkOutputName(const std::filesystem::path& output) {
  // The extension is compared in upper case, so run.XLS passes, while run.xls.txt is refused for
  // its last extension.
  if (ToUpperAscii(output.extension().string()) != ".XLS" && !IsXlsxFileName(output))
    throw UsageProblem("the output's name must end in .xls or .xlsx, not " + output.string());
}

// Options that the chosen view would silently ignore are refused instead.
void checkCombination(const LogExportRequest& request) {
  // The first conflict found is the one reported. With an .xlsx output any view option is refused
  // here, so the checks below matter for .xls only.
  if (IsXlsxFileName(request.Output) && request.HasViewOption)
    throw UsageProblem("an .xlsx export holds the whole log; the view options apply to .xls only");
  if (request.Show && request.Mode != kLogViewStatus)
    throw UsageProblem("--show applies to --view status only");
  if (request.Change && (request.Mode == kLogViewStatus || request.Mode == kFullExport))
    throw UsageProblem("--change applies to --view list, tasks or changes only");
  if ((request.From || request.To) && request.Mode == kFullExport)
    throw UsageProblem("--from and --to do not apply to the full export");
  // A bound of 0 means no bound, so the order is compared only when both are above 0: --from 5
  // --to 0 passes, --from 5 --to 3 is refused.
  if (request.From.value_or(0) > 0 && request.To.value_or(0) > 0 && *request.From > *request.To)
    throw UsageProblem("--from is greater than --to");
}

LogExportRequest parseRequest(const std::vector<std::string>& args) {
  LogExportRequest request;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // Only a word that starts with two dashes is an option; "-" or "-x" counts as a file name.
    if (word.rfind("--", 0) != 0) {
      positional.push_back(word);
      continue;
    }
    // Split at the first "=", so the value may itself contain one: "--from=5" gives "--from" and
    // "5".
    std::size_t equals = word.find('=');
    if (equals != std::string::npos) {
      applyOption(request, word.substr(0, equals), word.substr(equals + 1));
      continue;
    }
    if (i + 1 >= args.size()) throw UsageProblem("missing value for " + word);
    // The next word is taken as the value whatever it looks like, and the increment keeps the loop
    // from reading it again.
    applyOption(request, word, args[++i]);
  }
  // File names may stand before, between or after the options, so they are counted and checked
  // only once all words are read.
  if (positional.size() != 2) throw UsageProblem("expected RUN.json and OUT.xls or OUT.xlsx");
  request.RunLog = positional[0];
  request.Output = positional[1];
  checkOutputName(request.Output);
  checkCombination(request);
  return request;
}

// An absent bound becomes an empty text, while a given 0 becomes "0".
std::string rangeText(const std::optional<int>& bound) {
  return bound ? std::to_string(*bound) : std::string();
}

// Sets the log page as a user would, then exports what it shows; an .xlsx file takes the
// whole log.
LogExportOutcome exportRequest(const LogExportRequest& request, RunLogFile& runLog) {
  // The .xlsx writer gets the entries alone; the saved list of programs is used only by the views.
  if (IsXlsxFileName(request.Output)) return WriteLogXlsx(runLog.Entries, request.Output);
  LogView view(runLog.Entries, runLog.Programs);
  if (request.Mode == kFullExport) return ExportLog(view, request.Output, true);
  view.SetRangeTexts(rangeText(request.From), rangeText(request.To));
  // The status view takes the --show choice, the other views a change code and their mode.
  // checkCombination has already refused options from the wrong group, so none is dropped here
  // unnoticed.
  if (request.Mode == kLogViewStatus) {
    view.cbViewRangeChange(request.Show.value_or(kViewShowAll));
  } else {
    view.cbChangeRangeChange(request.Change.value_or(0));
    view.cbGroupByRangeChange(request.Mode);
  }
  return ExportLog(view, request.Output, false);
}

// Tells how many rows an .xls export left out, and where every entry is kept instead.
void warnOfDroppedRows(const LogExportOutcome& outcome, const std::filesystem::path& file,
                       const std::string& prefix, const std::string& alternatives,
                       std::ostream& err) {
  // The prefix and the alternatives come from the caller, because a saved log and a run just
  // finished offer different ways to keep every entry.
  if (outcome.LinesDropped <= 0) return;
  err << prefix << "warning: " << outcome.LinesDropped
      << (outcome.LinesDropped == 1 ? " row" : " rows") << " beyond the .xls format's last row ("
      << kLastExportRow << ") left out of " << file.string() << "; " << alternatives
      << " keep every entry\n";
}

}  // namespace

int LogExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Help is recognised only as the sole word; "--help x" goes on to the parser and ends there as
  // an unknown option.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kLogExportUsage;
    return kExitOk;
  }
  LogExportRequest request;
  try {
    // Parsing ends before any file is opened, so a usage error neither reads the log nor touches
    // the output.
    request = parseRequest(args);
  } catch (const UsageProblem& error) {
    return cli::UsageError(err, "tavelin log-export", error.what());
  }
  RunLogFile runLog;
  try {
    runLog = ReadLogJson(request.RunLog);
  } catch (const LogFileError& error) {
    err << "tavelin log-export: " << error.what() << "\n";
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    // A log within the size limit whose values take more memory than there is.
    err << "tavelin log-export: " << request.RunLog.string() << ": not enough memory to read it\n";
    return kExitFailure;
  }
  LogExportOutcome outcome = exportRequest(request, runLog);
  // Every result but Saved is a failure, including one that brings no error text, for which
  // "nothing written" stands in.
  if (outcome.Result != LogExportResult::Saved) {
    err << "tavelin log-export: " << (outcome.Error.empty() ? "nothing written" : outcome.Error)
        << "\n";
    return kExitFailure;
  }
  // Rows left out are only a warning: the file was written, so the exit code stays 0.
  warnOfDroppedRows(outcome, request.Output, "tavelin log-export: ",
                    "an .xlsx export and " + request.RunLog.string() + " itself", err);
  return kExitOk;
}

// There need not be a saved log here, so the warning points to the options that write one instead
// of to a file.
int WriteLogXls(const LogEntryList& log, const std::filesystem::path& file, std::ostream& err) {
  LogExportOutcome outcome = ExportFullLog(log, file);
  if (outcome.Result == LogExportResult::Saved) {
    warnOfDroppedRows(outcome, file, "tavelin: ", "--log-xlsx FILE and --log-json FILE", err);
    return kExitOk;
  }
  err << "tavelin: the log could not be exported: " << outcome.Error << "\n";
  return kExitFailure;
}

int ExportLogXlsx(const LogEntryList& log, const std::filesystem::path& file, std::ostream& err) {
  LogExportOutcome outcome = WriteLogXlsx(log, file);
  if (outcome.Result == LogExportResult::Saved) return kExitOk;
  err << "tavelin: the log could not be exported: " << outcome.Error << "\n";
  return kExitFailure;
}

// Has the signature that the command table in main() expects.
int RunLogExportCommand(const std::vector<std::string>& args) {
  return LogExportCommand(args, std::cout, std::cerr);
}

}  // namespace tavelin
