// The twelve conversion rules in the order in which they are stored and shown: each rule's
// stored value name, its caption on the settings page, its kind, a list's items and the
// field of ConversionSettings that holds it. The settings file, the command line and the
// window all read the rules from here; the defaults are those of ConversionSettings.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/settings.h"

namespace tavelin {

enum class RuleKind { Text, CheckBox, List };

// A text, a check box or a list's selected index (-1: none).
using RuleField = std::variant<std::string ConversionSettings::*, bool ConversionSettings::*,
                               int ConversionSettings::*>;

struct ConversionRule {
  const char* Name;     // the stored value name
  const char* Caption;  // as the settings page shows it
  RuleKind Kind;
  std::vector<const char*> Items;  // a list's items, in index order; empty for the others
  RuleField Field;
};

const std::vector<ConversionRule>& ConversionRules();
// The rule of that name, matched without regard to case; null when there is none.
const ConversionRule* FindConversionRule(std::string_view name);

}  // namespace tavelin
