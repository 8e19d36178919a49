// The twelve conversion rules as the command line names them: each rule's stored name, its
// caption on the settings page, the captions of a list's items, and how a value typed on the
// command line becomes the rule's stored form.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/run_observer.h"
#include "shell/settings.h"

namespace tavelin::cli {

enum class RuleKind { Text, CheckBox, List };

struct ConversionRule {
  const char* Name;
  const char* Caption;
  RuleKind Kind;
  // The items of a list, in index order; empty for the other kinds.
  std::vector<const char*> Items;
};

// The rules in the order in which they are stored.
const std::vector<ConversionRule>& ConversionRules();
// The rule of that name, matched without regard to case; null when there is none.
const ConversionRule* FindConversionRule(std::string_view name);

// The stored form of a typed value: a list item by caption (without regard to case) or by
// index, a check box by 1/0, true/false, yes/no, on/off, a text as it is. Nothing when the
// value does not fit the rule.
std::optional<std::string> StoredFormOf(const ConversionRule& rule, std::string_view typed);
// The values a rule accepts, for messages and the settings listing: "Forward|Backward|Both
// or 0|1|2".
std::string AcceptedValues(const ConversionRule& rule);
// A stored form as the user reads it: a list item's caption with its index ("Both (2)"),
// "on" or "off" for a check box, a text in quotes.
std::string ShowStoredForm(const ConversionRule& rule, const std::string& storedForm);

// Applies "NAME=VALUE" typed by the user; on failure `problem` says what is wrong and which
// values would do.
bool ApplyTypedRule(ConversionSettings& settings, std::string_view assignment,
                    std::string& problem);

// Tells the settings file's read and write errors on stderr and remembers that there were.
class SettingsFileMessages : public SilentRunObserver {
 public:
  void ShowMessage(const std::string& text) override;
  bool Failed() const { return failed_; }

 private:
  bool failed_ = false;
};

// Says on stderr that the user has no stored settings file, when that is so: the rules then
// keep their defaults.
void ReportMissingSettingsFile(const std::filesystem::path& file);

}  // namespace tavelin::cli
