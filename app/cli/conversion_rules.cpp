/*
 * Translates between what a user types for a rule and the text kept in the settings.
 * ApplyTypedRule splits the assignment, finds the rule, has the value checked and converted
 * according to the rule's kind, and only then changes the settings. When a step fails, the problem
 * text offers the nearest rule name or the accepted values. ShowStoredForm goes the other way, and
 * the last two helpers tell of settings file trouble on stderr.
 */
#include "conversion_rules.h"

#include <array>
#include <iostream>

#include "base/text.h"
#include "command_line.h"
#include "shell/settings_store.h"

namespace tavelin::cli {

namespace {

struct BooleanWord {
  const char* Word;
  const char* StoredForm;
};
constexpr std::array<BooleanWord, 8> kBooleanWords{{{"1", "1"},
                                                    {"0", "0"},
                                                    {"true", "1"},
                                                    {"false", "0"},
                                                    {"yes", "1"},
                                                    {"no", "0"},
                                                    {"on", "1"},
                                                    {"off", "0"}}};

// With the items Forward, Backward and Both, "both" and "2" each give "2", while "3" gives
// nothing. Captions are tried first, so a caption that is itself a number wins over the index.
std::optional<std::string> listStoredForm(const ConversionRule& rule, std::string_view typed) {
  for (std::size_t i = 0; i < rule.Items.size(); ++i) {
    if (EqualsIgnoreCase(rule.Items[i], typed)) return std::to_string(i);
  }
  int64_t index = 0;
  // The index is written out anew, so the stored form does not depend on how the number was spelt.
  if (TryParseInteger(typed, index) && index >= 0 &&
      index < static_cast<int64_t>(rule.Items.size()))
    return std::to_string(index);
  return std::nullopt;
}

std::optional<std::string> checkBoxStoredForm(std::string_view typed) {
  for (const BooleanWord& word : kBooleanWords) {
    if (EqualsIgnoreCase(word.Word, typed)) return word.StoredForm;
  }
  return std::nullopt;
}

// The rule whose name is nearest to `typed`, when it is near enough to be a slip of the
// fingers; empty otherwise. Names are matched without regard to case, as the rules are found.
std::string nearestRuleName(std::string_view typed) {
  std::vector<std::string> upperNames;
  for (const ConversionRule& rule : ConversionRules())
    upperNames.push_back(ToUpperAscii(rule.Name));
  // The edit distance counts a letter in the other case as an edit, hence capitals on both sides.
  const std::string nearest = NearestOption(ToUpperAscii(typed), upperNames);
  if (nearest.empty()) return "";
  // The nearest name is in capitals here; looking it up again gives the table's own spelling. The
  // lookup has to ignore case, or this would dereference null.
  return std::string(FindConversionRule(nearest)->Name);
}

std::string unknownRule(std::string_view name) {
  const std::string nearest = nearestRuleName(name);
  if (!nearest.empty())
    return "no rule is named " + std::string(name) + "; did you mean " + nearest + "?";
  return "no rule is named " + std::string(name) + "; 'tavelin settings' lists them";
}

}  // namespace

std::optional<std::string> StoredFormOf(const ConversionRule& rule, std::string_view typed) {
  switch (rule.Kind) {
    case RuleKind::Text:
      return std::string(typed);
    case RuleKind::CheckBox:
      return checkBoxStoredForm(typed);
    case RuleKind::List:
      return listStoredForm(rule, typed);
  }
  return std::nullopt;
}

std::string AcceptedValues(const ConversionRule& rule) {
  switch (rule.Kind) {
    case RuleKind::Text:
      return "any text";
    case RuleKind::CheckBox:
      return "1|0, true|false, yes|no, on|off";
    case RuleKind::List:
      break;
  }
  std::string captions;
  std::string indexes;
  for (std::size_t i = 0; i < rule.Items.size(); ++i) {
    // The comma keeps both separators under the one condition, so captions and indexes stay in
    // step.
    if (i > 0) captions += "|", indexes += "|";
    captions += rule.Items[i];
    indexes += std::to_string(i);
  }
  return captions + " or " + indexes;
}

std::string ShowStoredForm(const ConversionRule& rule, const std::string& storedForm) {
  switch (rule.Kind) {
    case RuleKind::Text:
      return "\"" + storedForm + "\"";
    case RuleKind::CheckBox:
      // Whatever is not exactly "0" reads as on, an empty text included.
      return storedForm == "0" ? "off (0)" : "on (1)";
    case RuleKind::List:
      break;
  }
  // A stored form that is no number or lies outside the list is still shown: "-1" reads "no item
  // selected (-1)".
  int64_t index = -1;
  if (TryParseInteger(storedForm, index) && index >= 0 &&
      index < static_cast<int64_t>(rule.Items.size()))
    return std::string(rule.Items[index]) + " (" + storedForm + ")";
  return "no item selected (" + storedForm + ")";
}

bool ApplyTypedRule(ConversionSettings& settings, std::string_view assignment,
                    std::string& problem) {
  // Only the first equals sign splits, so "NAME=a=b" sets the value "a=b". "NAME=" passes an empty
  // value on, which a text rule takes and a check box refuses.
  const std::size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) {
    problem = "--set needs NAME=VALUE, not " + std::string(assignment);
    return false;
  }
  const std::string_view name = assignment.substr(0, equals);
  const std::string_view typed = assignment.substr(equals + 1);
  const ConversionRule* rule = FindConversionRule(name);
  if (!rule) {
    problem = unknownRule(name);
    return false;
  }
  std::optional<std::string> stored = StoredFormOf(*rule, typed);
  if (!stored) {
    problem = std::string(rule->Name) + " does not take \"" + std::string(typed) +
              "\"; valid values: " + AcceptedValues(*rule);
    return false;
  }
  // Nothing has touched the settings before this point, so a refused assignment leaves them as
  // they were. The rule is named in the table's spelling, not the typed one.
  ApplyStoredSetting(settings, rule->Name, *stored);
  return true;
}

void SettingsFileMessages::ShowMessage(const std::string& text) {
  std::cerr << text << "\n";
  // Never reset, so one message is enough for Failed to stay true.
  failed_ = true;
}

void ReportMissingSettingsFile(const std::filesystem::path& file) {
  // With an error_code, exists answers false on failure where it would otherwise throw.
  std::error_code error;
  if (file.empty()) {
    std::cerr << "tavelin: no stored settings: neither XDG_CONFIG_HOME nor HOME is set; the "
                 "defaults apply\n";
  } else if (!std::filesystem::exists(file, error)) {
    std::cerr << "tavelin: no stored settings: " << file.string()
              << " does not exist; the defaults apply\n";
  }
}

}  // namespace tavelin::cli
