#include "settings_command.h"

#include <iostream>

#include "command_line.h"
#include "conversion_rules.h"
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

}  // namespace

int RunSettingsCommand(const std::vector<std::string>& args) {
  CLI::App app(
      "Lists the twelve conversion rules: name, value in effect, caption, values and "
      "default.\n" +
          std::string(kExitCodeTable),
      "tavelin settings");
  app.set_version_flag("--version", kVersion);
  bool stored = false;
  std::vector<std::string> toStore;
  app.add_flag("--stored-settings", stored,
               "show the user's stored settings as the value in effect instead of the defaults");
  app.add_option("--store", toStore,
                 "store rules in the user's settings file, e.g. --store ConvertCombineInto=Forward")
      ->type_name("NAME=VALUE...");
  if (std::optional<int> exitCode = ParseCommandLine(app, args)) return *exitCode;

  SettingsFileMessages observer;
  SettingsStore store(DefaultSettingsFile(), &observer);
  if (!toStore.empty()) {
    ConversionSettings settings = LoadStartSettings(store);
    for (const std::string& assignment : toStore) {
      std::string problem;
      if (!ApplyTypedRule(settings, assignment, problem)) return UsageError(app, problem);
    }
    // Only the rules named are written; the file keeps every other value.
    for (const std::string& assignment : toStore) {
      const ConversionRule* rule = FindConversionRule(assignment.substr(0, assignment.find('=')));
      store.WriteRegistryValue(rule->Name, StoredSettingValue(settings, rule->Name).value_or(""));
    }
    if (observer.Failed()) return kExitFailed;
    std::cerr << "stored in " << store.File().string() << "\n";
    return kExitDone;
  }
  if (stored) {
    ReportMissingSettingsFile(store.File());
    listRules(LoadStartSettings(store), std::cout);
  } else {
    listRules(ConversionSettings{}, std::cout);
  }
  return kExitDone;
}

}  // namespace tavelin::cli
