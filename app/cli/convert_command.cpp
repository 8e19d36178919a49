#include "convert_command.h"

#include <iostream>
#include <optional>

#include "base/text.h"
#include "cli_run_observer.h"
#include "log/log_json.h"
#include "log/log_text.h"
#include "log_export_command.h"
#include "pipeline/inspect.h"
#include "project/destination_project.h"
#include "project/project_descriptor.h"
#include "project/run_command.h"
#include "shell/settings_store.h"
#include "shell/translation.h"

namespace tavelin::cli {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kConvertUsage =
    "usage: tavelin convert PROJECT_FILE [--in-place] [--dest-name NAME] [--dest-folder DIR]\n"
    "                       [--overwrite] [--ignore-low-space] [--range FROM:TO]\n"
    "                       [--set NAME=VALUE]... [--stored-settings] [--log-json FILE]\n"
    "                       [--log-xls FILE] [--dry-run] [--quiet]\n"
    "\n"
    "Converts a project descriptor (.ovp) or a project export file (.xml).\n"
    "  --in-place          rewrite the source project instead of a new destination project\n"
    "  --dest-name NAME    name of the destination project (default: proposed from the source)\n"
    "  --dest-folder DIR   folder of the destination project (default: proposed from the source)\n"
    "  --overwrite         answer Yes when the destination folder already exists\n"
    "  --ignore-low-space  answer Ignore when the destination disk has too little free space\n"
    "  --range FROM:TO     convert only the programs at outline positions FROM to TO\n"
    "  --set NAME=VALUE    set one conversion rule in its stored form (e.g. ConvertCombineInto=0)\n"
    "  --stored-settings   start from the user's stored settings instead of the defaults\n"
    "  --log-json FILE     write the status rows and the log as JSON\n"
    "  --log-xls FILE      write the full log export as an .xls spreadsheet\n"
    "  --dry-run           run every check and pass but write nothing at all\n"
    "  --quiet             print neither status rows, log nor progress\n";

struct ConvertArguments {
  std::string projectFile;
  bool inPlace = false;
  std::optional<std::string> destName;
  std::optional<std::string> destFolder;
  bool overwrite = false;
  bool ignoreLowSpace = false;
  std::optional<std::pair<std::string, std::string>> range;
  std::vector<std::string> settings;
  bool storedSettings = false;
  std::string logJson;
  std::string logXls;
  bool dryRun = false;
  bool quiet = false;
};

int usageError(const std::string& problem, const char* usage) {
  std::cerr << "tavelin: " << problem << "\n" << usage;
  return kExitUsage;
}

// Parses the arguments; an empty optional with `exitCode` set when the command ends here.
std::optional<ConvertArguments> parseConvertArguments(const std::vector<std::string>& args,
                                                      int& exitCode) {
  ConvertArguments parsed;
  auto value = [&](std::size_t& i) -> std::optional<std::string> {
    if (i + 1 >= args.size()) return std::nullopt;
    return args[++i];
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::optional<std::string> v;
    if (arg == "--help" || arg == "-h") {
      std::cout << kConvertUsage;
      exitCode = kExitDone;
      return std::nullopt;
    } else if (arg == "--in-place") {
      parsed.inPlace = true;
    } else if (arg == "--overwrite") {
      parsed.overwrite = true;
    } else if (arg == "--ignore-low-space") {
      parsed.ignoreLowSpace = true;
    } else if (arg == "--stored-settings") {
      parsed.storedSettings = true;
    } else if (arg == "--dry-run") {
      parsed.dryRun = true;
    } else if (arg == "--quiet") {
      parsed.quiet = true;
    } else if (arg == "--dest-name" || arg == "--dest-folder" || arg == "--range" ||
               arg == "--set" || arg == "--log-json" || arg == "--log-xls") {
      if (!(v = value(i))) {
        exitCode = usageError(arg + " needs a value", kConvertUsage);
        return std::nullopt;
      }
      if (arg == "--dest-name") parsed.destName = *v;
      if (arg == "--dest-folder") parsed.destFolder = *v;
      if (arg == "--set") parsed.settings.push_back(*v);
      if (arg == "--log-json") parsed.logJson = *v;
      if (arg == "--log-xls") parsed.logXls = *v;
      if (arg == "--range") {
        std::size_t colon = v->find(':');
        int64_t from = 0, to = 0;
        if (colon == std::string::npos || !TryParseInteger(v->substr(0, colon), from) ||
            !TryParseInteger(v->substr(colon + 1), to)) {
          exitCode = usageError("--range needs FROM:TO", kConvertUsage);
          return std::nullopt;
        }
        parsed.range.emplace(std::to_string(from), std::to_string(to));
      }
    } else if (!arg.empty() && arg[0] == '-') {
      exitCode = usageError("unknown option " + arg, kConvertUsage);
      return std::nullopt;
    } else if (parsed.projectFile.empty()) {
      parsed.projectFile = arg;
    } else {
      exitCode = usageError("only one project file can be converted", kConvertUsage);
      return std::nullopt;
    }
  }
  if (parsed.projectFile.empty()) {
    exitCode = usageError("no project file given", kConvertUsage);
    return std::nullopt;
  }
  return parsed;
}

void setDestination(const ConvertArguments& a, ConversionRun& run) {
  run.Options.ConvertToDestinationFolder = !a.inPlace;
  std::optional<DestinationProposal> proposal = ProposeDestination(a.projectFile);
  run.Options.DestinationProjectName =
      a.destName ? *a.destName : (proposal ? proposal->ProjectName : "");
  run.Options.DestinationFolder = a.destFolder ? *a.destFolder : (proposal ? proposal->Folder : "");
}

void setRange(const ConvertArguments& a, ConversionRun& run) {
  run.Options.ProgramsConvertRange = a.range.has_value();
  if (a.range) {
    run.Options.RangeFrom = a.range->first;
    run.Options.RangeTo = a.range->second;
    return;
  }
  ProgramRange proposed = ProposeProgramRange(a.projectFile);
  run.Options.RangeFrom = proposed.From;
  run.Options.RangeTo = proposed.To;
}

int writeLogs(const ConvertArguments& a, const ConversionRun& run) {
  if (!a.quiet) std::cout << RenderRunLogText(run.ConversionLog, run.ProgramStatusList);
  if (a.dryRun) return kExitDone;
  try {
    if (!a.logJson.empty()) WriteLogJson(a.logJson, run.ConversionLog, run.ProgramStatusList);
  } catch (const std::exception& error) {
    std::cerr << "tavelin: " << error.what() << "\n";
    return kExitFailed;
  }
  if (!a.logXls.empty() && WriteLogXls(run.ConversionLog, a.logXls, std::cerr) != 0)
    return kExitFailed;
  return kExitDone;
}

}  // namespace

int RunConvertCommand(const std::vector<std::string>& args) {
  int exitCode = kExitUsage;
  std::optional<ConvertArguments> a = parseConvertArguments(args, exitCode);
  if (!a) return exitCode;

  CliRunObserver ui(a->overwrite, a->ignoreLowSpace, a->quiet);
  SettingsStore store(DefaultSettingsFile(), &ui);
  Translator texts =
      Translator::ForLanguage(store.ReadRegistryValue(kLanguageValueName), ProgramFolder());
  ConversionRun run;
  run.Observer = &ui;
  run.Texts = &texts;
  run.Settings = a->storedSettings ? LoadStartSettings(store) : ConversionSettings{};
  for (const std::string& assignment : a->settings)
    if (!ApplyStoredSetting(run.Settings, assignment))
      return usageError("unknown setting in --set " + assignment, kConvertUsage);
  run.Settings.ImportFileName = a->projectFile;
  setDestination(*a, run);
  setRange(*a, run);
  run.Options.DryRun = a->dryRun;

  RunCommandState state;
  RunServices services;
  // The user's stored settings change only when the run starts from them.
  if (a->storedSettings) services.Store = &store;
  RunResult result = RunConversion(run, state, services);
  ui.ClearProgress();
  if (result != RunResult::Completed) {
    if (!ui.RefusedQuestion().empty())
      std::cerr << ui.RefusedQuestion() << "\n(answer it with --overwrite)\n";
    return kExitFailed;
  }
  return writeLogs(*a, run);
}

int RunInspectCommand(const std::vector<std::string>& args) {
  constexpr const char* kUsage = "usage: tavelin inspect PROJECT.ovp [--program N]\n";
  std::string projectFile;
  int onlyProgram = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::cout << kUsage;
      return kExitDone;
    }
    if (args[i] == "--program") {
      int64_t n = 0;
      if (i + 1 >= args.size() || !TryParseInteger(args[++i], n) || n < 1)
        return usageError("--program needs a positive number", kUsage);
      onlyProgram = static_cast<int>(n);
    } else if (projectFile.empty() && !args[i].empty() && args[i][0] != '-') {
      projectFile = args[i];
    } else {
      return usageError("unexpected argument " + args[i], kUsage);
    }
  }
  if (projectFile.empty()) return usageError("no project file given", kUsage);

  CliRunObserver ui(false, false, true);
  ConversionRun run;
  run.Observer = &ui;
  run.Options.DryRun = true;
  ProjectDescriptor descriptor;
  try {
    descriptor = ReadProjectDescriptor(projectFile);
  } catch (const std::exception&) {
    ui.ShowMessage("Project file seems invalid.");
    return kExitFailed;
  }
  if (descriptor.SourceFolder.empty() || !std::filesystem::is_directory(descriptor.SourceFolder)) {
    ui.ShowMessage("Source files are missing.");
    return kExitFailed;
  }
  run.SourceFolder = descriptor.SourceFolder;
  return InspectProject(run, std::cout, onlyProgram) ? kExitDone : kExitFailed;
}

}  // namespace tavelin::cli
