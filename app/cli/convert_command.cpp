/*
 * Runs the two commands that read a project. Converting checks the options against each other and
 * gathers them into one ConversionRun; RunConversion does the work, and afterwards come the logs,
 * the review, the diffs and the summary, all boiled down to an exit code. The run is the shared
 * state: it points to the observer, translator and stop request, locals declared before it that
 * therefore outlive it. Inspecting fills in a much smaller run, marked dry, and maps the reader's
 * result to an exit code.
 */
#include "convert_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <optional>

#include "base/text.h"
#include "cli_run_observer.h"
#include "command_line.h"
#include "conversion_rules.h"
#include "log/log_json.h"
#include "log/log_text.h"
#include "log_export_command.h"
#include "log_file_places.h"
#include "pipeline/inspect.h"
#include "program_preview.h"
#include "project/destination_project.h"
#include "project/program_outline.h"
#include "project/project_descriptor.h"
#include "project/run_command.h"
#include "rule_sources.h"
#include "run_report.h"
#include "shell/settings_store.h"
#include "shell/translation.h"
#include "stop_signals.h"
#include "xml/document.h"

namespace tavelin::cli {

namespace {

constexpr const char* kStdout = "-";

// The options as typed. The optional members keep an option left out apart from one given an empty
// value; for the plain strings, empty means not given.
struct ConvertArguments {
  std::string projectFile;
  bool inPlace = false;
  std::optional<std::string> destName;
  std::optional<std::string> destFolder;
  bool overwrite = false;
  bool ignoreLowSpace = false;
  std::string range;
  std::vector<std::string> settings;
  std::optional<std::string> settingsFile;
  bool storedSettings = false;
  std::string logJson;
  std::string logXls;
  std::string logXlsx;
  bool dryRun = false;
  bool check = false;
  bool diff = false;
  bool quiet = false;
  std::uintmax_t maxFileSize = kDefaultMaxFileBytes;
};

// CLI11 keeps references to the members of `a` and fills them while parsing, so `a` has to live
// until the parse is over.
void defineOptions(CLI::App& app, ConvertArguments& a) {
  app.add_option("PROJECT_FILE", a.projectFile,
                 "a project descriptor (.ovp) or a project export file (.xml)")
      ->required();
  CLI::Option* inPlace = app.add_flag(
      "--in-place", a.inPlace, "rewrite the source project instead of a new destination project");
  CLI::Option* destName =
      app.add_option("--dest-name", a.destName,
                     "name of the destination project (default: proposed from the source)");
  CLI::Option* destFolder =
      app.add_option("--dest-folder", a.destFolder,
                     "folder of the destination project (default: proposed from the source)");
  // An exclusion holds both ways in CLI11, so the order on the command line does not matter.
  inPlace->excludes(destName)->excludes(destFolder);
  app.add_flag("--overwrite", a.overwrite, "answer Yes when the destination folder already exists");
  app.add_flag("--ignore-low-space", a.ignoreLowSpace,
               "answer Ignore when the destination disk has too little free space");
  app.add_option("--range", a.range,
                 "convert only the programs at these outline positions: N, N:, :M or N:M")
      ->type_name("RANGE");
  // A vector option would otherwise go on taking the arguments behind it, the project file among
  // them. With one value for each --set, further rules need a --set of their own.
  app.add_option("--set", a.settings,
                 "set one conversion rule, by caption or stored form, e.g. "
                 "ConvertCombineInto=Forward; 'tavelin settings' lists the rules")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  app.add_option("--settings", a.settingsFile,
                 "take the rules this settings file sets, e.g. one committed with the "
                 "project ('tavelin settings --store --settings FILE' writes it); --set "
                 "overrides them")
      ->type_name("FILE");
  app.add_flag("--stored-settings", a.storedSettings,
               "start from the user's stored settings instead of the defaults (only read; "
               "'tavelin settings --store' stores them); --settings and --set override them");
  app.add_option("--log-json", a.logJson,
                 "write the status rows and the log as JSON ('-': to stdout, and nothing else)")
      ->type_name("FILE");
  app.add_option("--log-xls", a.logXls,
                 "write the full log export as an .xls spreadsheet (at most 65,533 rows)")
      ->type_name("FILE");
  app.add_option("--log-xlsx", a.logXlsx,
                 "write every log entry to an .xlsx spreadsheet, with program, task, change "
                 "code, message and details in columns of their own")
      ->type_name("FILE");
  app.add_flag("--dry-run", a.dryRun,
               "run every check and pass, write only the log files asked for");
  app.add_flag("--check", a.check, "a dry run that exits with 4 when a program would change");
  app.add_flag("--diff", a.diff,
               "with --dry-run or --check: print a unified diff of every program file that "
               "would change");
  app.add_flag("--quiet", a.quiet, "print neither status rows, log nor progress");
  // The false makes the units powers of 1024: 200MB becomes 200 * 1024 * 1024 = 209715200 bytes.
  app.add_option("--max-file-size", a.maxFileSize,
                 "pass over program files larger than this (default 1GB), e.g. 200MB")
      ->type_name("SIZE")
      ->transform(CLI::AsSizeValue(false));
}

// The rules of the run: the defaults or the user's stored settings, then the project's
// settings file, then --set. A usage problem when the file or a value does not fit.
std::string assembleRules(const ConvertArguments& a, const SettingsStore& store,
                          ConversionSettings& settings) {
  RuleSources sources;
  // The user's stored rules take part only on request, so a plain run gives the same result for
  // every user.
  if (a.storedSettings) sources.Stored = &store;
  if (a.settingsFile) sources.ProjectFile = *a.settingsFile;
  sources.Typed = a.settings;
  std::string problem;
  if (!AssembleSettings(sources, settings, problem)) return problem;
  // Set after the rules are assembled, so no rule source can replace the file being converted.
  settings.ImportFileName = a.projectFile;
  return "";
}

// Checks between options that CLI11 cannot express; an empty text when they fit.
std::string conflictingOptions(const ConvertArguments& a) {
  // Either option will do, because --check is turned into a dry run as well.
  if (a.diff && !a.dryRun && !a.check) return "--diff needs --dry-run or --check";
  if (a.diff && a.logJson == kStdout) return "--diff and --log-json - both write to stdout";
  return "";
}

// A side left open stays empty until setRange fills it with 1 or the outline's size.
struct RangeBounds {
  std::optional<int64_t> From;
  std::optional<int64_t> To;
};

// `asked`, an option with its value, names outline positions that the outline lacks.
std::string outsideOutline(const std::string& asked, int64_t size) {
  return asked + " lies outside the outline, which lists " + std::to_string(size) +
         (size == 1 ? " program" : " programs");
}

// N, N:, :M or N:M; nothing when the text is none of them.
std::optional<RangeBounds> parseRange(const std::string& text) {
  // An empty part succeeds and leaves the value unset; whether that will do is decided by the
  // conditions below.
  auto bound = [](std::string_view part, std::optional<int64_t>& value) {
    if (part.empty()) return true;
    int64_t number = 0;
    if (!TryParseInteger(part, number)) return false;
    value = number;
    return true;
  };
  RangeBounds bounds;
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    // Without a colon a number is required, and "7" means 7 to 7.
    if (!bound(text, bounds.From) || !bounds.From) return std::nullopt;
    bounds.To = bounds.From;
    return bounds;
  }
  // "3:" leaves the end open and ":5" the start; a colon alone sets neither and is refused.
  if (!bound(std::string_view(text).substr(0, colon), bounds.From) ||
      !bound(std::string_view(text).substr(colon + 1), bounds.To) || (!bounds.From && !bounds.To))
    return std::nullopt;
  return bounds;
}

// Sets the run's range from --range; a usage problem when it does not fit the outline.
std::string setRange(const ConvertArguments& a, ConversionRun& run) {
  // Tells the run whether a range was asked for. The bounds are filled in either way, from the
  // proposal when it was not.
  run.Options.ProgramsConvertRange = !a.range.empty();
  if (a.range.empty()) {
    ProgramRange proposed = ProposeProgramRange(a.projectFile);
    run.Options.RangeFrom = proposed.From;
    run.Options.RangeTo = proposed.To;
    return "";
  }
  std::optional<RangeBounds> bounds = parseRange(a.range);
  if (!bounds) return "--range takes N, N:, :M or N:M, not " + a.range;
  const ProgramOutline outline = ReadProgramOutline(a.projectFile);
  const int64_t size = static_cast<int64_t>(outline.Programs.size());
  // In an outline of 40 programs "38:" becomes 38 to 40 and ":5" becomes 1 to 5, while "38:50" is
  // refused because 50 lies past the end.
  const int64_t from = bounds->From.value_or(1);
  const int64_t to = bounds->To.value_or(size);
  // An outline that cannot be read has no size to check against, so the range passes unchecked. A
  // readable outline without programs refuses any range, since the start would have to be at least
  // 1 and the end at most 0.
  if (outline.Readable && (from < 1 || to > size || from > to))
    return outsideOutline("--range " + a.range, size);
  run.Options.RangeFrom = std::to_string(from);
  run.Options.RangeTo = std::to_string(to);
  return "";
}

void setDestination(const ConvertArguments& a, ConversionRun& run) {
  run.Options.ConvertToDestinationFolder = !a.inPlace;
  std::optional<DestinationProposal> proposal = ProposeDestination(a.projectFile);
  // Each option replaces only its own half of the proposal: --dest-folder alone keeps the proposed
  // name. With neither an option nor a proposal the field is left empty.
  run.Options.DestinationProjectName =
      a.destName ? *a.destName : (proposal ? proposal->ProjectName : "");
  run.Options.DestinationFolder = a.destFolder ? *a.destFolder : (proposal ? proposal->Folder : "");
}

// The status rows and the log on stdout, then the log files; false when one of those could
// not be written (told on stderr).
bool writeLogs(const ConvertArguments& a, const ConversionRun& run) {
  // JSON on stdout has to be the only thing there to stay parseable, so the text log gives way to
  // it even without --quiet.
  const bool jsonToStdout = a.logJson == kStdout;
  if (!a.quiet && !jsonToStdout)
    std::cout << RenderRunLogText(run.ConversionLog, run.ProgramStatusList) << std::flush;
  bool written = true;
  // The JSON functions tell of failure by an exception, the spreadsheet ones by a nonzero result.
  // Either way the remaining files are still tried, so one bad path does not cost the user the
  // other logs.
  try {
    if (jsonToStdout) {
      StreamLogJson(std::cout, run.ConversionLog, run.ProgramStatusList);
      std::cout << std::flush;
    } else if (!a.logJson.empty()) {
      WriteLogJson(a.logJson, run.ConversionLog, run.ProgramStatusList);
    }
  } catch (const std::exception& error) {
    std::cerr << "tavelin: " << error.what() << "\n";
    written = false;
  }
  if (!a.logXls.empty() && WriteLogXls(run.ConversionLog, a.logXls, std::cerr) != 0)
    written = false;
  if (!a.logXlsx.empty() && ExportLogXlsx(run.ConversionLog, a.logXlsx, std::cerr) != 0)
    written = false;
  return written;
}

// Where the converted project went, for the summary line: a destination project is made only
// by a run that completes.
std::string writtenTo(const ConvertArguments& a, const ConversionRun& run, RunResult result) {
  // Asked first because a dry run also fills FilesChanged, with files that would change, and those
  // must not be counted as written.
  if (a.dryRun || a.check) return "nothing written (dry run)";
  if (a.inPlace) {
    // The count is given whatever the result, since files rewritten in place stay rewritten when
    // the run ends early.
    const std::size_t files = run.FilesChanged.size();
    if (files == 0) return "nothing written";
    return std::to_string(files) + (files == 1 ? " file" : " files") + " written in place";
  }
  if (result != RunResult::Completed) return "nothing written to " + run.Options.DestinationFolder;
  return "written to " + run.Options.DestinationFolder;
}

int exitCodeOfSignal(int signal) {
  // Both codes are 128 plus the signal: SIGINT is 2 and SIGTERM 15. A signal other than SIGTERM
  // counts as an interrupt.
  return signal == SIGTERM ? kExitTerminated : kExitInterrupted;
}

// The outline position that --program names; a usage problem when the outline lacks it.
std::string programOutsideOutline(const std::string& projectFile, int position) {
  const ProgramOutline outline = ReadProgramOutline(projectFile);
  const int64_t size = static_cast<int64_t>(outline.Programs.size());
  // An unreadable outline raises no usage problem here. In a readable one position 0 is refused,
  // because 0 is what InspectProject receives when no program was chosen.
  if (!outline.Readable || (position >= 1 && position <= size)) return "";
  return outsideOutline("--program " + std::to_string(position), size);
}

// Whether stdout is the very terminal that stderr, and so the progress line, is on.
bool stdoutSharesTheTerminal() {
  // For a device file st_rdev identifies the device, so equal values mean the same terminal. The
  // isatty tests come first, as two ordinary files could compare equal too.
  struct stat out {};
  struct stat err {};
  return ::isatty(STDOUT_FILENO) && ::isatty(STDERR_FILENO) && ::fstat(STDOUT_FILENO, &out) == 0 &&
         ::fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev;
}

// The progress line names each file while its diff is made, and on a terminal that stdout
// shares it makes way before the diff is written.
DiffProgress diffProgress(CliRunObserver& ui) {
  DiffProgress progress;
  // Both callbacks hold a reference to `ui` and must not be called after it is gone.
  progress.Comparing = [&ui](int position, int total, const std::string& file) {
    ui.ShowStep("diff", position, total, file);
  };
  // Left unset when stdout goes elsewhere: the diff cannot run into the progress line then, which
  // may stay up while it is written.
  if (stdoutSharesTheTerminal()) progress.Writing = [&ui] { ui.ClearProgress(); };
  return progress;
}

// The log files asked for may not overwrite the project, nor make a file named "-".
std::string logFilesProblem(const ConvertArguments& a) {
  // The names are paired with pointers into `a`, so no path is copied. The first problem found is
  // the one told.
  const std::pair<const char*, const std::string*> logs[] = {
      {"--log-json", &a.logJson}, {"--log-xls", &a.logXls}, {"--log-xlsx", &a.logXlsx}};
  for (const auto& [option, file] : logs) {
    if (file->empty()) continue;
    if (std::string problem = LogFileProblem(option, *file, a.projectFile); !problem.empty())
      return problem;
  }
  return "";
}

std::vector<std::string> logFiles(const ConvertArguments& a) {
  std::vector<std::string> files;
  // Only the JSON log can go to stdout, so only its name needs this test.
  if (!a.logJson.empty())
    files.push_back("JSON log " + (a.logJson == kStdout ? "to stdout" : a.logJson));
  if (!a.logXls.empty()) files.push_back("spreadsheet log " + a.logXls);
  if (!a.logXlsx.empty()) files.push_back("spreadsheet log " + a.logXlsx);
  return files;
}

}  // namespace

int RunConvertCommand(const std::vector<std::string>& args) {
  CLI::App app("Converts a project descriptor (.ovp) or a project export file (.xml).",
               "tavelin convert");
  app.footer(kExitCodeTable);
  app.set_version_flag("--version", kVersion);
  ConvertArguments a;
  defineOptions(app, a);
  // A value means the command is over already: help or version was printed, or a usage error told.
  if (std::optional<int> exitCode = ParseCommandLine(app, args)) return *exitCode;
  if (std::string problem = conflictingOptions(a); !problem.empty())
    return UsageError(app, problem);
  // Needs the project file's name and so follows the parse; it comes well before the logs are
  // opened, when an unlucky name could still do damage.
  if (std::string problem = logFilesProblem(a); !problem.empty()) return UsageError(app, problem);

  // Declared before the signal handling built on it, and so destroyed after it.
  StopRequest stopRequest;
  const StopSignals signals(stopRequest);
  CliRunObserver ui(a.overwrite, a.ignoreLowSpace, a.quiet);
  SettingsFileMessages settingsMessages;
  SettingsStore store(DefaultSettingsFile(), &settingsMessages);
  // Said only when the stored rules were asked for. The store itself is used in any case, because
  // the language is read from it.
  if (a.storedSettings) ReportMissingSettingsFile(store.File());
  Translator texts =
      Translator::ForLanguage(store.ReadRegistryValue(kLanguageValueName), ProgramFolder());
  ConversionRun run;
  run.Observer = &ui;
  run.Texts = &texts;
  run.Stop = &stopRequest;
  // The rules, the destination and the range are settled before RunConversion is called, so a
  // usage error found here ends the command with nothing converted.
  if (std::string problem = assembleRules(a, store, run.Settings); !problem.empty())
    return UsageError(app, problem);
  setDestination(a, run);
  if (std::string problem = setRange(a, run); !problem.empty()) return UsageError(app, problem);
  // --check differs from --dry-run only in the exit code chosen at the end; the run itself cannot
  // tell them apart.
  run.Options.DryRun = a.dryRun || a.check;
  run.Options.MaxFileBytes = a.maxFileSize;

  RunCommandState state;
  // No settings are stored: a run's one-off rules and project file are no user's defaults,
  // and 'tavelin settings --store' stores rules.
  RunServices services;
  // The diff shows what this very run would write.
  std::optional<ProgramPreview> preview;
  // The preview is built in an optional outside this condition so that it lives on until its diffs
  // are printed. It has to be attached before the run begins.
  if (a.diff) preview.emplace(a.projectFile).Attach(run);
  const RunResult result = RunConversion(run, state, services);
  // The last program's progress line goes first, or the following output would start in the middle
  // of it.
  ui.ClearProgress();
  // A stopped run returns here, before writeLogs, and so leaves neither log files nor a summary. A
  // signal received takes precedence over the plain failure code.
  if (result == RunResult::Stopped) {
    ReportStop(state.LastStop, ui);
    return signals.Received() ? exitCodeOfSignal(signals.Received()) : kExitFailed;
  }
  // A project that could not be opened is named like a stop.
  if (result == RunResult::Aborted) ReportStop(state.LastStop, ui);
  // Any result but Stopped gets this far, completed or not, so the logs hold whatever the run
  // recorded.
  const bool logsWritten = writeLogs(a, run);
  RunOutcome outcome = ReviewRun(a.projectFile, run, result == RunResult::Completed, ui);
  // Diffs are printed only after a run that did not fail, with stdout still good and no signal
  // received. The second look at std::cout tells two failures apart: with stdout still good the
  // diff itself went wrong and the code becomes kExitFailed; with stdout closed the code is left
  // for the check below.
  if (preview && outcome.ExitCode != kExitFailed && std::cout && !signals.Received() &&
      !preview->PrintDiffs(std::cout, diffProgress(ui)) && std::cout)
    outcome.ExitCode = kExitFailed;
  // Making the diffs may have put up a progress line again.
  ui.ClearProgress();
  // A closed pager ends the command here, without a word.
  if (!std::cout) return kExitOutputClosed;
  PrintSummary(run, outcome, writtenTo(a, run, result), logFiles(a));
  // A signal outranks whatever the review found.
  if (signals.Received()) return exitCodeOfSignal(signals.Received());
  // The order of the last two tests matters: a log that could not be written turns 0 into 3, and 4
  // is given only to a code that is still 0. With --check, changes pending and a failed log, the
  // command thus ends with 3.
  if (outcome.ExitCode == kExitDone && !logsWritten) outcome.ExitCode = kExitIncomplete;
  // Exactly when some file's bytes would change.
  if (outcome.ExitCode == kExitDone && a.check && !run.FilesChanged.empty())
    return kExitWouldChange;
  return outcome.ExitCode;
}

int RunInspectCommand(const std::vector<std::string>& args) {
  CLI::App app("Shows what the reader makes of a project; writes nothing.", "tavelin inspect");
  app.set_version_flag("--version", kVersion);
  std::string projectFile;
  std::optional<int> onlyProgram;
  app.add_option("PROJECT", projectFile, "a project descriptor (.ovp)")->required();
  app.add_option("--program", onlyProgram, "only the program at this outline position")
      ->type_name("N");
  if (std::optional<int> exitCode = ParseCommandLine(app, args)) return *exitCode;
  if (onlyProgram)
    if (std::string problem = programOutsideOutline(projectFile, *onlyProgram); !problem.empty())
      return UsageError(app, problem);

  // Quiet, so no progress line appears; with both flags off, a question would be answered No or
  // Abort.
  CliRunObserver ui(false, false, true);
  ConversionRun run;
  run.Observer = &ui;
  run.Options.DryRun = true;
  ProjectDescriptor descriptor;
  // Either exception ends the command with the same message; a parse error gives its Reason, other
  // exceptions their what() text.
  try {
    descriptor = ReadProjectDescriptor(projectFile);
  } catch (const xml::ParseError& error) {
    ReportStop({"Project file seems invalid.", projectFile, error.Reason()}, ui);
    return kExitFailed;
  } catch (const std::exception& error) {
    ReportStop({"Project file seems invalid.", projectFile, error.what()}, ui);
    return kExitFailed;
  }
  // is_directory follows symbolic links, so a link to a folder is accepted.
  if (descriptor.SourceFolder.empty() || !std::filesystem::is_directory(descriptor.SourceFolder)) {
    const bool named = !descriptor.SourceFolder.empty();
    const bool exists = named && std::filesystem::exists(descriptor.SourceFolder);
    // Three cases share this stop. With no folder named, the project file is the path shown; with
    // one named, that folder is shown, and the reason tells something that is not a folder from
    // something that is not there.
    ReportStop({"Source files are missing.", named ? descriptor.SourceFolder.string() : projectFile,
                !named ? "it names no source folder"
                       : (exists ? "not a folder" : "No such file or directory")},
               ui);
    return kExitFailed;
  }
  // InspectProject is handed the run and not the descriptor, so this folder is how it learns of
  // the project.
  run.SourceFolder = descriptor.SourceFolder;
  // Outline positions start at 1, which leaves 0 free to mean that no single program was chosen.
  switch (InspectProject(run, std::cout, onlyProgram.value_or(0))) {
    case InspectResult::Read:
      return kExitDone;
    case InspectResult::SomeProgramsUnread:
      return kExitIncomplete;
    // Leaves the switch for the failure code below, which also covers a result that no case names.
    case InspectResult::ProjectUnread:
      break;
  }
  return kExitFailed;
}

}  // namespace tavelin::cli
