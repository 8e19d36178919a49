// Where a command's conversion rules come from and in which order they apply: the defaults,
// then the user's stored settings, then a settings file kept with the project, then the rules
// typed on the command line; each sets only the rules it names.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/settings.h"
#include "shell/settings_store.h"

namespace tavelin::cli {

struct RuleSources {
  // The user's settings file, when the rules start from it (--stored-settings). Only read.
  const SettingsStore* Stored = nullptr;
  // A settings file committed with the project (--settings FILE).
  std::optional<std::filesystem::path> ProjectFile;
  // NAME=VALUE as typed (--set), applied in order.
  std::vector<std::string> Typed;
};

// The rules in effect. False when the project's settings file cannot be read or a value in it
// or a typed one fits no rule; `problem` then names the file and line or the option, and says
// which values would do.
bool AssembleSettings(const RuleSources& sources, ConversionSettings& settings,
                      std::string& problem);

// Applies a settings file kept with a project: "Name=value" lines as the user's settings file
// holds them (as `tavelin settings --store --settings FILE` writes them), blank lines and
// lines starting with "#". Unlike the user's file, which a window may have written, every line
// must fit: a misspelt name or a value no rule takes would otherwise change a conversion
// without a word. A value may also be given as on the command line (a list item's caption,
// yes/no).
bool ApplyProjectSettingsFile(ConversionSettings& settings, const std::filesystem::path& file,
                              std::string& problem);

}  // namespace tavelin::cli
