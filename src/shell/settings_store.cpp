/*
 * Keeps settings as text lines and moves them in and out of ConversionSettings. One table pairs
 * each stored name with the field it belongs to, and loading, saving and access by name all go
 * through it. The store caches nothing: each read or write of a value goes through the whole file
 * again. File errors end in a message to the observer, not in an exception for the caller.
 */
#include "shell/settings_store.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <variant>
#include <vector>

#include "base/text.h"
#include "shell/conversion_rule_table.h"
#include "xml/document.h"

namespace tavelin {

namespace {

constexpr const char* kReadErrorPrefix = "Registry error: Read:";
constexpr const char* kWriteErrorPrefix = "Registry error: Write:";

// --- The file: "Name=value" lines.

struct StoredLine {
  std::string text;  // the line as it stands in the file, without its line end
  // Empty both for a line without an equals sign and for one that starts with it; lookups skip
  // such lines and writes keep them. The view points into text, so it must not outlive the line.
  std::string_view name() const {
    std::size_t equals = text.find('=');
    return equals == std::string::npos ? std::string_view()
                                       : std::string_view(text).substr(0, equals);
  }
  // Cuts at the first equals sign, so "A=b=c" gives "b=c". Without one, npos + 1 wraps to 0 and
  // the whole line comes back, so check name() first.
  std::string_view encodedValue() const {
    return std::string_view(text).substr(text.find('=') + 1);
  }
};

// Keeps a value on one line. The backslash itself must be doubled too, or the text C:\new would
// come back with a line feed in place of \n.
std::string encodeValue(std::string_view value) {
  std::string encoded;
  encoded.reserve(value.size());
  for (char c : value) {
    if (c == '\\')
      encoded += "\\\\";
    else if (c == '\n')
      encoded += "\\n";
    else if (c == '\r')
      encoded += "\\r";
    else
      encoded += c;
  }
  return encoded;
}

std::optional<std::string> decodeValue(std::string_view encoded) {
  std::string value;
  value.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '\\') {
      value += encoded[i];
      continue;
    }
    // Steps on to the character after the backslash; a backslash at the very end has no partner
    // and fails the value.
    if (++i == encoded.size()) return std::nullopt;
    switch (encoded[i]) {
      case '\\':
        value += '\\';
        break;
      case 'n':
        value += '\n';
        break;
      case 'r':
        value += '\r';
        break;
      // An unknown escape refuses the whole value instead of guessing: a hand-written C:\temp
      // fails at \t.
      default:
        return std::nullopt;
    }
  }
  return value;
}

// The lines of the settings file; an empty list when it does not exist. Throws when it
// exists but cannot be read.
std::vector<StoredLine> readLines(const std::filesystem::path& file) {
  std::error_code error;
  // exists returns false both for a missing file and for a failed check; only the error code tells
  // them apart. Taking a failed check for a missing file would let a write start from an empty
  // list and lose the other values.
  if (!std::filesystem::exists(file, error)) {
    if (error) throw std::runtime_error("settings file cannot be checked");
    return {};
  }
  if (!std::filesystem::is_regular_file(file, error))
    throw std::runtime_error("settings file is not a file");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("settings file cannot be opened");
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw std::runtime_error("settings file cannot be read");
  const std::string content = buffer.str();
  std::vector<StoredLine> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    // A last line without a line feed still counts, and blank lines inside the file are kept as
    // entries, so a rewrite preserves them.
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back({std::move(line)});
    start = end + 1;
  }
  return lines;
}

// The first match wins when a name occurs twice. The result points into lines, which must stay
// alive and unchanged while it is used.
const StoredLine* findLine(const std::vector<StoredLine>& lines, std::string_view name) {
  for (const StoredLine& line : lines) {
    if (!line.name().empty() && EqualsIgnoreCase(line.name(), name)) return &line;
  }
  return nullptr;
}

// Ends every line with a line feed, so a file with CR LF line ends has plain LF after its first
// write.
std::string joinLines(const std::vector<StoredLine>& lines) {
  std::string content;
  for (const StoredLine& line : lines) content += line.text + "\n";
  return content;
}

// --- The settings: the last project file, then the conversion rules, each name with the
// field it loads into.

using TextField = std::string ConversionSettings::*;
using CheckField = bool ConversionSettings::*;
using ListField = int ConversionSettings::*;

struct Setting {
  const char* name;
  // The kind of member pointer held here decides how the value is parsed and printed.
  RuleField field;
  int itemCount;  // of a list
};

// Built once, on the first call, and never changed afterwards, so the pointers findSetting returns
// stay valid.
const std::vector<Setting>& allSettings() {
  static const std::vector<Setting> settings = [] {
    std::vector<Setting> list{{"ImportFileName", &ConversionSettings::ImportFileName, 0}};
    for (const ConversionRule& rule : ConversionRules())
      list.push_back({rule.Name, rule.Field, static_cast<int>(rule.Items.size())});
    return list;
  }();
  return settings;
}

const Setting* findSetting(std::string_view name) {
  for (const Setting& setting : allSettings()) {
    if (EqualsIgnoreCase(setting.name, name)) return &setting;
  }
  return nullptr;
}

// A check box follows a leading digit: "0" unchecks, any other digit checks; anything else,
// or a blank value, leaves the box as it was.
void loadCheck(bool& checked, std::string_view value) {
  if (IsBlank(value)) return;
  // Only the very first character counts: "10" checks, "01" unchecks, and "-1" or a digit after a
  // space changes nothing.
  char first = value.front();
  if (first < '0' || first > '9') return;
  checked = first != '0';
}

// A list selects the stored index, 0 for a value that is not a number, clamped to the last
// item; a negative index leaves no selection (-1).
void loadList(int& selected, int itemCount, std::string_view value) {
  if (IsBlank(value)) return;
  int index = ParseInt32(value);
  if (index < 0) index = -1;
  // With three items, 7 becomes 2 while -1 passes through; with no items, 0 becomes -1.
  if (index >= itemCount) index = itemCount - 1;
  selected = index;
}

// Text is taken even when blank, unlike the other two kinds, so an empty value clears the field.
void loadSetting(ConversionSettings& settings, const Setting& setting, std::string_view value) {
  if (auto* text = std::get_if<TextField>(&setting.field)) {
    settings.*(*text) = std::string(value);
  } else if (auto* check = std::get_if<CheckField>(&setting.field)) {
    loadCheck(settings.*(*check), value);
  } else if (auto* list = std::get_if<ListField>(&setting.field)) {
    loadList(settings.*(*list), setting.itemCount, value);
  }
}

// Gives the form loadSetting reads back, before any escaping; a list without a selection is stored
// as "-1".
std::string storedForm(const ConversionSettings& settings, const Setting& setting) {
  if (auto* text = std::get_if<TextField>(&setting.field)) return settings.*(*text);
  if (auto* check = std::get_if<CheckField>(&setting.field)) return settings.*(*check) ? "1" : "0";
  return std::to_string(settings.*(std::get<ListField>(setting.field)));
}

}  // namespace

std::optional<std::string> DecodeStoredValue(std::string_view encoded) {
  return decodeValue(encoded);
}

std::filesystem::path SettingsFileFor(const char* xdgConfigHome, const char* home) {
  // A variable that is set but empty counts as unset, so the next choice applies.
  if (xdgConfigHome && *xdgConfigHome)
    return std::filesystem::path(xdgConfigHome) / "tavelin" / "settings";
  if (home && *home) return std::filesystem::path(home) / ".config" / "tavelin" / "settings";
  return {};
}

std::filesystem::path DefaultSettingsFile() {
  return SettingsFileFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

// The store keeps the observer's pointer without owning it, so the observer must outlive the
// store.
SettingsStore::SettingsStore(std::filesystem::path file, RunObserver* ui)
    : ui_(ui), file_(std::move(file)) {}

std::string SettingsStore::ReadRegistryValue(const std::string& name) const {
  try {
    // Having no settings file counts as having no value, without a message; a write in the same
    // state reports an error.
    if (file_.empty()) return {};
    std::vector<StoredLine> lines = readLines(file_);
    const StoredLine* line = findLine(lines, name);
    if (!line) return {};
    std::optional<std::string> value = decodeValue(line->encodedValue());
    if (value) return *value;
  } catch (const std::exception&) {
  }
  // Reached after an exception or a value that does not decode; a merely missing value has already
  // returned.
  if (ui_) ui_->ShowMessage(kReadErrorPrefix + name);
  return {};
}

// The name goes into the file unescaped, so it must hold no equals sign or line break.
void SettingsStore::WriteRegistryValue(const std::string& name, const std::string& value) {
  try {
    if (file_.empty()) throw std::runtime_error("no settings file");
    // A file that cannot be read throws here, before anything is replaced, so its content stays as
    // it was.
    std::vector<StoredLine> lines = readLines(file_);
    const std::string encoded = encodeValue(value);
    std::vector<StoredLine> kept;
    bool written = false;
    // The first line of that name is replaced in its place, later duplicates are dropped, and all
    // other lines keep their order.
    for (StoredLine& line : lines) {
      if (line.name().empty() || !EqualsIgnoreCase(line.name(), name)) {
        kept.push_back(std::move(line));
      } else if (!written) {
        // The name keeps the spelling it was first stored with.
        kept.push_back({std::string(line.name()) + "=" + encoded});
        written = true;
      }
    }
    if (!written) kept.push_back({name + "=" + encoded});
    // A file named without a folder lies in the current one, which exists.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path());
    xml::WriteFileAtomically(file_, joinLines(kept));
    return;
  } catch (const std::exception&) {
  }
  if (ui_) ui_->ShowMessage(kWriteErrorPrefix + name + " :: " + value);
}

void ReadUserSettings(const SettingsStore& store, ConversionSettings& settings) {
  for (const Setting& setting : allSettings()) {
    try {
      // Each setting reads the file separately, so an unreadable file is reported once per
      // setting.
      loadSetting(settings, setting, store.ReadRegistryValue(setting.name));
    } catch (const std::exception&) {
      // One setting that cannot be loaded leaves the others to load.
    }
  }
}

// Each setting is a file replacement of its own, so a failure on one leaves those already stored
// in place and the rest are still tried.
void SaveUserSettings(SettingsStore& store, const ConversionSettings& settings) {
  for (const Setting& setting : allSettings())
    store.WriteRegistryValue(setting.name, storedForm(settings, setting));
}

void FixBlankGlobalZoomEventName(ConversionSettings& settings) {
  if (IsBlank(settings.GlobalZoomEventName))
    settings.GlobalZoomEventName = kDefaultGlobalZoomEventName;
}

ConversionSettings LoadStartSettings(const SettingsStore& store) {
  ConversionSettings settings;
  ReadUserSettings(store, settings);
  // Must follow the load, because a text setting with no stored value loads as empty over its
  // default.
  FixBlankGlobalZoomEventName(settings);
  return settings;
}

bool ApplyStoredSetting(ConversionSettings& settings, std::string_view name,
                        std::string_view value) {
  const Setting* setting = findSetting(name);
  if (!setting) return false;
  // The value is used as it stands, with no escapes decoded. The result is true even when the
  // value does not fit and leaves the field unchanged.
  loadSetting(settings, *setting, value);
  return true;
}

bool ApplyStoredSetting(ConversionSettings& settings, std::string_view assignment) {
  std::size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) return false;
  // Splitting at the first equals sign lets the value contain more of them.
  return ApplyStoredSetting(settings, assignment.substr(0, equals), assignment.substr(equals + 1));
}

std::optional<std::string> StoredSettingValue(const ConversionSettings& settings,
                                              std::string_view name) {
  const Setting* setting = findSetting(name);
  if (!setting) return std::nullopt;
  return storedForm(settings, *setting);
}

}  // namespace tavelin
