/*
 * Builds the list of conversion rules and looks a rule up by name. Each row ties a name to a
 * pointer to a member of ConversionSettings, so code that walks the list can reach the matching
 * field of any settings object without a branch per rule. FindConversionRule searches the same
 * list that ConversionRules returns, so both give access to the same rows.
 */
#include "shell/conversion_rule_table.h"

#include "base/text.h"

namespace tavelin {

const std::vector<ConversionRule>& ConversionRules() {
  using S = ConversionSettings;
  // Built on the first call and kept until the program ends, so references and pointers to rows
  // stay valid. Kind has to agree with the member's type by hand: Text with std::string, CheckBox
  // with bool, List with int. A list setting holds an item's index, so reordering items changes
  // what a stored number means; 2 in ConvertCombineInto is "Both".
  static const std::vector<ConversionRule> rules{
      {"GlobalZoomEventName",
       "Use this name for the global Zoom event in the Main Program",
       RuleKind::Text,
       {},
       &S::GlobalZoomEventName},
      {"AddNextFieldToZoomAfter",
       "Add \"Next Field\" event to Zoom After",
       RuleKind::CheckBox,
       {},
       &S::AddNextFieldToZoomAfter},
      {"AddNextFieldToZoomBefore",
       "Add \"Next Field\" event to Zoom Before",
       RuleKind::CheckBox,
       {},
       &S::AddNextFieldToZoomBefore},
      {"ZoomHandlerPropagate",
       "Set  the Zoom handler to Propagate = ",
       RuleKind::List,
       {"No", "Yes"},
       &S::ZoomHandlerPropagate},
      {"ConvertCombineInto",
       "Convert operations with Combine direction in Verification to:",
       RuleKind::List,
       {"Forward", "Backward", "Both"},
       &S::ConvertCombineInto},
      {"ConvertVerifyErrorInto",
       "Convert Verify Error operations to:",
       RuleKind::List,
       {"Verify Revert", "Verify Error"},
       &S::ConvertVerifyErrorInto},
      {"FixBlankControlNames",
       "Apply a unique Control Name to controls with a blank Control Name on the form",
       RuleKind::CheckBox,
       {},
       &S::FixBlankControlNames},
      {"RemoveNonExecutedOperations",
       "Remove operations or Blocks with Condition = No or 'FALSE'LOG",
       RuleKind::CheckBox,
       {},
       &S::RemoveNonExecutedOperations},
      {"ChangeTheProgramsLastUpdateDate",
       "Change the program's Last update date",
       RuleKind::CheckBox,
       {},
       &S::ChangeTheProgramsLastUpdateDate},
      {"SortEventHandlers",
       "Sort Event handlers:",
       RuleKind::List,
       {"Group by Control Name", "Group Events together"},
       &S::SortEventHandlers},
      {"DeleteEmptyHandlers",
       "Delete empty handlers",
       RuleKind::CheckBox,
       {},
       &S::DeleteEmptyHandlers},
      {"ConvertEmptyForms",
       "If the form is empty, convert all operations to:",
       RuleKind::List,
       {"Task Prefix", "New Logic unit", "Ignore"},
       &S::ConvertEmptyForms},
  };
  return rules;
}

const ConversionRule* FindConversionRule(std::string_view name) {
  for (const ConversionRule& rule : ConversionRules()) {
    if (EqualsIgnoreCase(rule.Name, name)) return &rule;
  }
  return nullptr;
}

}  // namespace tavelin
