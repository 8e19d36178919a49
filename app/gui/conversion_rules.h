// The twelve conversion rules of the settings page, in the order in which they are stored,
// with their captions and list items. The stored value names are the control names without
// their kind prefix.
#pragma once

#include <array>
#include <vector>

namespace tavelin::gui {

enum class RuleControl { Edit, CheckBox, List };

struct ConversionRule {
  const char* ValueName;
  const char* ControlName;
  RuleControl Control;
  const char* Caption;
  std::vector<const char*> Items;  // list items, in index order
};

// Help contexts of the rules' icons: the first rule has 101, the next 102, and so on.
inline constexpr int kFirstRuleHelpContext = 101;

inline const std::array<ConversionRule, 12>& ConversionRules() {
  static const std::array<ConversionRule, 12> rules = {{
      {"GlobalZoomEventName",
       "edtGlobalZoomEventName",
       RuleControl::Edit,
       "Use this name for the global Zoom event in the Main Program",
       {}},
      {"AddNextFieldToZoomAfter",
       "cbAddNextFieldToZoomAfter",
       RuleControl::CheckBox,
       "Add \"Next Field\" event to Zoom After",
       {}},
      {"AddNextFieldToZoomBefore",
       "cbAddNextFieldToZoomBefore",
       RuleControl::CheckBox,
       "Add \"Next Field\" event to Zoom Before",
       {}},
      {"ZoomHandlerPropagate",
       "cbZoomHandlerPropagate",
       RuleControl::List,
       "Set  the Zoom handler to Propagate = ",
       {"No", "Yes"}},
      {"ConvertCombineInto",
       "cbConvertCombineInto",
       RuleControl::List,
       "Convert operations with Combine direction in Verification to:",
       {"Forward", "Backward", "Both"}},
      {"ConvertVerifyErrorInto",
       "cbConvertVerifyErrorInto",
       RuleControl::List,
       "Convert Verify Error operations to:",
       {"Verify Revert", "Verify Error"}},
      {"FixBlankControlNames",
       "cbFixBlankControlNames",
       RuleControl::CheckBox,
       "Apply a unique Control Name to controls with a blank Control Name on the form",
       {}},
      {"RemoveNonExecutedOperations",
       "cbRemoveNonExecutedOperations",
       RuleControl::CheckBox,
       "Remove operations or Blocks with Condition = No or 'FALSE'LOG",
       {}},
      {"ChangeTheProgramsLastUpdateDate",
       "cbChangeTheProgramsLastUpdateDate",
       RuleControl::CheckBox,
       "Change the program's Last update date",
       {}},
      {"SortEventHandlers",
       "cbSortEventHandlers",
       RuleControl::List,
       "Sort Event handlers:",
       {"Group by Control Name", "Group Events together"}},
      {"DeleteEmptyHandlers",
       "cbDeleteEmptyHandlers",
       RuleControl::CheckBox,
       "Delete empty handlers",
       {}},
      {"ConvertEmptyForms",
       "cbConvertEmptyForms",
       RuleControl::List,
       "If the form is empty, convert all operations to:",
       {"Task Prefix", "New Logic unit", "Ignore"}},
  }};
  return rules;
}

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
