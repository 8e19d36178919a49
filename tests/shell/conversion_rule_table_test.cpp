/*
 * Checks the table that ties each conversion rule's name to a field of ConversionSettings. For
 * each rule a non-default value is applied by name, then the stored forms of the whole table are
 * compared with the defaults, which exposes two rules sharing a field. Further tests check that
 * kind, field type and item list fit together and that look-up by name ignores case.
 */
#include "shell/conversion_rule_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/settings_store.h"

namespace tavelin {
namespace {

// A value of the rule's field that differs from its default, in stored form.
std::string otherStoredForm(const ConversionRule& rule) {
  const ConversionSettings defaults;
  if (auto* text = std::get_if<std::string ConversionSettings::*>(&rule.Field))
    return defaults.*(*text) + "x";
  if (auto* check = std::get_if<bool ConversionSettings::*>(&rule.Field))
    return defaults.*(*check) ? "0" : "1";
  // The next item, wrapping at the end: with three items and 2 selected, (2 + 1) % 3 gives "0".
  // Items must not be empty, and a single item would give the default again.
  const int selected = defaults.*(std::get<int ConversionSettings::*>(rule.Field));
  return std::to_string((selected + 1) % static_cast<int>(rule.Items.size()));
}

// The field each rule names is the one its stored value loads into and is stored from, so a
// value set under one name shows under that name alone.
TEST(ConversionRuleTable, EachRuleLoadsAndStoresItsOwnField) {
  for (const ConversionRule& rule : ConversionRules()) {
    SCOPED_TRACE(rule.Name);
    const std::string stored = otherStoredForm(rule);
    // Fresh settings for each rule, so exactly one field can differ from the defaults.
    ConversionSettings settings;
    ASSERT_TRUE(ApplyStoredSetting(settings, rule.Name, stored));
    for (const ConversionRule& other : ConversionRules()) {
      const ConversionSettings defaults;
      // Comparing addresses needs both loops to walk the same rule objects, so ConversionRules
      // must not hand out copies.
      const std::string expected =
          &other == &rule ? stored : *StoredSettingValue(defaults, other.Name);
      EXPECT_EQ(*StoredSettingValue(settings, other.Name), expected) << other.Name;
    }
  }
}

TEST(ConversionRuleTable, KindsFieldsAndItemsAgree) {
  std::set<std::string> names;
  for (const ConversionRule& rule : ConversionRules()) {
    SCOPED_TRACE(rule.Name);
    EXPECT_TRUE(names.insert(rule.Name).second) << "named twice";
    switch (rule.Kind) {
      case RuleKind::Text:
        EXPECT_TRUE(std::holds_alternative<std::string ConversionSettings::*>(rule.Field));
        EXPECT_TRUE(rule.Items.empty());
        break;
      case RuleKind::CheckBox:
        EXPECT_TRUE(std::holds_alternative<bool ConversionSettings::*>(rule.Field));
        EXPECT_TRUE(rule.Items.empty());
        break;
      case RuleKind::List:
        EXPECT_TRUE(std::holds_alternative<int ConversionSettings::*>(rule.Field));
        // With fewer than two items there would be no value other than the default for the test
        // above to apply.
        EXPECT_GE(rule.Items.size(), 2u);
        break;
    }
  }
  // Adding or removing a rule changes this count. ImportFileName is stored along with the rules
  // but isn't counted.
  EXPECT_EQ(names.size(), 12u);
}

TEST(ConversionRuleTable, RulesAreFoundByNameInAnyCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"ConvertCombineInto", "ConvertCombineInto"},
      {"convertcombineinto", "ConvertCombineInto"},
      {"GLOBALZOOMEVENTNAME", "GlobalZoomEventName"},
  };
  for (const auto& [typed, name] : cases) {
    const ConversionRule* rule = FindConversionRule(typed);
    // Stops here on a null result, which the next check would dereference.
    ASSERT_NE(rule, nullptr) << typed;
    EXPECT_STREQ(rule->Name, name);
  }
  EXPECT_EQ(FindConversionRule("ImportFileName"), nullptr);  // stored, but not a rule
  // The start of a name is not enough for a match.
  EXPECT_EQ(FindConversionRule("ConvertCombine"), nullptr);
}

}  // namespace
}  // namespace tavelin
