#include "settings_command.h"

#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "conversion_rules.h"
#include "rule_sources.h"
#include "shell/settings_store.h"

namespace tavelin::cli {

namespace {

// One block per rule: its name and the value in effect, its caption, what it accepts and its
// default.
void listRules(const ConversionSettings& inEffect, std::ostream& out) {
  const ConversionSettings defaults;
  for (const ConversionRule& rule : ConversionRules()) {
    const std::string value = StoredSettingValue(inEffect, rule.Name).value_or("");
    const std::string byDefault = StoredSettingValue(defaults, rule.Name).value_or("");
    out << rule.Name << " = " << ShowStoredForm(rule, value) << "\n"
        << "    \"" << rule.Caption << "\"\n"
        << "    values: " << AcceptedValues(rule)
        << "; default: " << ShowStoredForm(rule, byDefault) << "\n";
  }
}

// Writes the rules named in `assignments` into `store`'s file, which keeps every other value.
int storeRules(const CLI::App& app, const std::vector<std::string>& assignments,
               SettingsStore& store, const SettingsFileMessages& messages) {
  // Checked first, so that one bad value stores none of them. Each value named is set whatever
  // the rule held, so the rules start from the defaults.
  ConversionSettings settings;
  for (const std::string& assignment : assignments) {
    std::string problem;
    if (!ApplyTypedRule(settings, assignment, problem)) return UsageError(app, problem);
  }
  for (const std::string& assignment : assignments) {
    const ConversionRule* rule = FindConversionRule(assignment.substr(0, assignment.find('=')));
    store.WriteRegistryValue(rule->Name, StoredSettingValue(settings, rule->Name).value_or(""));
  }
  if (messages.Failed()) {
    std::cerr << "tavelin: the rules could not all be stored in " << store.File().string()
              << "; check that it is a file you may write\n";
    return kExitFailed;
  }
  std::cerr << "stored in " << store.File().string() << "\n";
  return kExitDone;
}

}  // namespace

int RunSettingsCommand(const std::vector<std::string>& args) {
  CLI::App app(
      "Lists the twelve conversion rules: name, value in effect, caption, values and "
      "default.\n" +
          std::string(kExitCodeTable),
      "tavelin settings");
  app.set_version_flag("--version", kVersion);
  bool stored = false;
  std::optional<std::string> projectFile;
  std::vector<std::string> toStore;
  std::vector<std::string> toStoreAfterOptions;
  app.add_flag("--stored-settings", stored,
               "show the user's stored settings as the value in effect instead of the defaults");
  app.add_option("--settings", projectFile,
                 "a settings file kept with a project: --store writes into it instead of the "
                 "user's settings file; the listing shows its values in effect")
      ->type_name("FILE");
  // "--store --settings FILE NAME=VALUE..." reads as well as "--store NAME=VALUE...": the rules
  // to store may also follow the other options.
  CLI::Option* store =
      app.add_option("--store", toStore,
                     "store rules in the user's settings file, or in the --settings FILE, e.g. "
                     "--store ConvertCombineInto=Forward")
          ->type_name("NAME=VALUE...")
          ->expected(0, CLI::detail::expected_max_vector_size);
  app.add_option("NAME=VALUE", toStoreAfterOptions, "further rules to store with --store")
      ->type_name("");
  if (std::optional<int> exitCode = ParseCommandLine(app, args)) return *exitCode;
  const bool storing = store->count() > 0;
  // A --store followed by another option leaves an empty value behind.
  std::erase(toStore, "");
  toStore.insert(toStore.end(), toStoreAfterOptions.begin(), toStoreAfterOptions.end());
  if (!storing && !toStore.empty())
    return UsageError(app, "rules are stored with --store NAME=VALUE..., not " + toStore.front());
  if (storing && toStore.empty()) return UsageError(app, "--store needs NAME=VALUE...");

  SettingsFileMessages messages;
  SettingsStore userStore(DefaultSettingsFile(), &messages);
  if (storing) {
    SettingsStore projectStore(projectFile.value_or(""), &messages);
    return storeRules(app, toStore, projectFile ? projectStore : userStore, messages);
  }
  RuleSources sources;
  if (stored) {
    ReportMissingSettingsFile(userStore.File());
    sources.Stored = &userStore;
  }
  if (projectFile) sources.ProjectFile = *projectFile;
  ConversionSettings inEffect;
  if (std::string problem; !AssembleSettings(sources, inEffect, problem))
    return UsageError(app, problem);
  listRules(inEffect, std::cout);
  return kExitDone;
}

}  // namespace tavelin::cli
