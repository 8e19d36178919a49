// The per-user settings: string values under fixed names, kept in one small text file, and
// the conversion rules loaded from and stored into them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/run_observer.h"
#include "shell/settings.h"

namespace tavelin {

// The settings file of the current user: $XDG_CONFIG_HOME/tavelin/settings, else
// $HOME/.config/tavelin/settings. Empty when neither variable is set.
std::filesystem::path DefaultSettingsFile();
// The same rule over given variable values (null when unset).
std::filesystem::path SettingsFileFor(const char* xdgConfigHome, const char* home);

// A value as a settings file holds it, with \\, \n and \r turned back into the characters
// they stand for; nothing when a backslash starts none of them.
std::optional<std::string> DecodeStoredValue(std::string_view encoded);

// One string value per name, in a file of "Name=value" lines; in values a backslash, a
// line feed and a carriage return are written as \\, \n and \r. Every write replaces the
// whole file atomically and keeps the values of other names.
class SettingsStore {
 public:
  // `ui` receives the read and write error messages; it may be null.
  SettingsStore(std::filesystem::path file, RunObserver* ui);

  const std::filesystem::path& File() const { return file_; }

  // The value of that name; empty when the file or the value is missing. A file that
  // cannot be read or a value that cannot be decoded reports "Registry error: Read:" + name.
  std::string ReadRegistryValue(const std::string& name) const;
  // Creates the folder and the file when missing. On failure reports
  // "Registry error: Write:" + name + " :: " + value and goes on.
  void WriteRegistryValue(const std::string& name, const std::string& value);

 private:
  RunObserver* ui_;
  std::filesystem::path file_;
};

// The language value: read once at start, never written.
inline constexpr const char* kLanguageValueName = "Language";
inline constexpr const char* kDefaultGlobalZoomEventName = "gZoom";

// Loads every setting from the store into `settings` (missing texts become empty; check boxes
// and lists keep their state when the stored value is blank or does not fit).
void ReadUserSettings(const SettingsStore& store, ConversionSettings& settings);
// Stores every setting: texts as they are, check boxes "1"/"0", lists as the index.
void SaveUserSettings(SettingsStore& store, const ConversionSettings& settings);

// A blank Zoom event name becomes "gZoom", as when the window is created.
void FixBlankGlobalZoomEventName(ConversionSettings& settings);
// What the window shows at start: the defaults, the stored values, the Zoom event name fix.
ConversionSettings LoadStartSettings(const SettingsStore& store);

// Applies one setting in stored form ("1", "0", a list index, a text) with the load rules.
// False when no setting has that name (names are matched without regard to case).
bool ApplyStoredSetting(ConversionSettings& settings, std::string_view name,
                        std::string_view value);
// The same for one "NAME=VALUE" text; false also when the "=" is missing.
bool ApplyStoredSetting(ConversionSettings& settings, std::string_view assignment);

// The stored form of one setting; nothing when no setting has that name.
std::optional<std::string> StoredSettingValue(const ConversionSettings& settings,
                                              std::string_view name);

}  // namespace tavelin
