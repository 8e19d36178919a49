// The twelve conversion rules as the settings page shows them: the controls' names, the help
// contexts and the page's groups.
#pragma once

#include <array>
#include <string>

#include "shell/conversion_rule_table.h"

namespace tavelin::gui {

// The control that shows a rule: its stored value name with the prefix of its kind,
// "edtGlobalZoomEventName", "cbConvertCombineInto".
inline std::string RuleControlName(const ConversionRule& rule) {
  return (rule.Kind == RuleKind::Text ? "edt" : "cb") + std::string(rule.Name);
}

// Help contexts of the rules' icons: the first rule has 101, the next 102, and so on.
inline constexpr int kFirstRuleHelpContext = 101;

// The settings page's three groups: a heading and the rules [First, End).
struct RuleGroup {
  const char* Heading;
  int First;
  int End;
};
inline constexpr std::array<RuleGroup, 3> kRuleGroups = {{
    {"Zoom", 0, 4},
    {"Flow in Verification event", 4, 6},
    {"Miscellaneous", 6, 12},
}};

inline constexpr int kConvertEmptyFormsRule = 11;
inline constexpr int kNewLogicUnitItem = 1;  // of cbConvertEmptyForms

}  // namespace tavelin::gui
