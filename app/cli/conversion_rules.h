// How a value typed on the command line for one of the twelve conversion rules becomes the
// rule's stored form, and how a stored form reads to the user.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/conversion_rule_table.h"
#include "shell/run_observer.h"
#include "shell/settings.h"

namespace tavelin::cli {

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
