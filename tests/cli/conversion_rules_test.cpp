// The conversion rules as the command line takes them: by caption, by index, by boolean word.
#include "conversion_rules.h"

#include <gtest/gtest.h>

#include "command_line.h"
#include "shell/settings_store.h"

namespace tavelin::cli {
namespace {

// Walks through the rules themselves instead of a list of names, so a new list rule is covered as
// soon as it exists. Whatever way an item is typed, its index is what gets stored: the second
// caption, in any case, is stored as "1".
TEST(ConversionRules, EveryListItemIsTakenByCaptionInAnyCaseAndByIndex) {
  int lists = 0;
  for (const ConversionRule& rule : ConversionRules()) {
    if (rule.Kind != RuleKind::List) continue;
    ++lists;
    for (std::size_t i = 0; i < rule.Items.size(); ++i) {
      const std::string index = std::to_string(i);
      std::string upper = rule.Items[i];
      // toupper is defined only for values of unsigned char and EOF, so a plain char, which may be
      // negative, is cast first.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (const std::string& typed : {std::string(rule.Items[i]), upper, index}) {
        // Fresh settings for each spelling, so that a value stored by the one before cannot make
        // this one pass.
        ConversionSettings settings;
        std::string problem;
        ASSERT_TRUE(ApplyTypedRule(settings, std::string(rule.Name) + "=" + typed, problem))
            << rule.Name << "=" << typed << ": " << problem;
        EXPECT_EQ(StoredSettingValue(settings, rule.Name), index) << rule.Name << "=" << typed;
      }
    }
    // One past the last item is no item.
    EXPECT_FALSE(StoredFormOf(rule, std::to_string(rule.Items.size()))) << rule.Name;
  }
  // Guards against a loop that met no list rule and so checked nothing. Adding or removing a list
  // rule means changing this number.
  EXPECT_EQ(lists, 5);
}

TEST(ConversionRules, CheckBoxesTakeBooleanWordsAndNothingElse) {
  const std::pair<const char*, bool> words[] = {
      {"1", true},   {"0", false},  {"true", true}, {"FALSE", false},
      {"yes", true}, {"No", false}, {"on", true},   {"off", false},
  };
  int checkBoxes = 0;
  for (const ConversionRule& rule : ConversionRules()) {
    if (rule.Kind != RuleKind::CheckBox) continue;
    ++checkBoxes;
    // Every check box takes words for both states, so a word that was accepted but ignored would
    // show up against the default.
    for (const auto& [word, checked] : words) {
      ConversionSettings settings;
      std::string problem;
      ASSERT_TRUE(ApplyTypedRule(settings, std::string(rule.Name) + "=" + word, problem));
      EXPECT_EQ(StoredSettingValue(settings, rule.Name), checked ? "1" : "0")
          << rule.Name << "=" << word;
    }
    for (const char* wrong : {"2", "", "y", "0abc", "enabled"})
      EXPECT_FALSE(StoredFormOf(rule, wrong)) << rule.Name << "=" << wrong;
  }
  EXPECT_EQ(checkBoxes, 6);
}

TEST(ConversionRules, ProblemsNameTheRuleAndListTheValidValues) {
  ConversionSettings settings;
  std::string problem;
  // The rule is typed in lower case, yet the message gives it in its proper spelling.
  EXPECT_FALSE(ApplyTypedRule(settings, "convertcombineinto=Sideways", problem));
  EXPECT_EQ(problem,
            "ConvertCombineInto does not take \"Sideways\"; valid values: Forward|Backward|Both "
            "or 0|1|2");
  EXPECT_FALSE(ApplyTypedRule(settings, "DeleteEmptyHandlers=maybe", problem));
  EXPECT_NE(problem.find("1|0, true|false, yes|no, on|off"), std::string::npos) << problem;
  EXPECT_FALSE(ApplyTypedRule(settings, "NoSuchRule=1", problem));
  EXPECT_NE(problem.find("NoSuchRule"), std::string::npos);
  // Without "=" there is no value to apply.
  EXPECT_FALSE(ApplyTypedRule(settings, "ConvertCombineInto", problem));
  // The project file is the command's argument, not a rule.
  EXPECT_FALSE(ApplyTypedRule(settings, "ImportFileName=x.ovp", problem));
  // Nothing was changed by the failures.
  EXPECT_EQ(StoredSettingValue(settings, "ConvertCombineInto"), "2");
  EXPECT_EQ(StoredSettingValue(settings, "DeleteEmptyHandlers"), "0");

  // A text rule takes any text, "=" included.
  EXPECT_TRUE(ApplyTypedRule(settings, "GlobalZoomEventName=z=1", problem));
  // Only the first "=" parts the name from the value: "GlobalZoomEventName=z=1" gives the value
  // "z=1".
  EXPECT_EQ(settings.GlobalZoomEventName, "z=1");
}

TEST(ConversionRules, StoredFormsAreShownWithTheirCaptions) {
  const ConversionRule* combine = FindConversionRule("ConvertCombineInto");
  ASSERT_NE(combine, nullptr);
  EXPECT_EQ(ShowStoredForm(*combine, "1"), "Backward (1)");
  // -1 is a stored form for a list without a selection and has a text of its own in place of a
  // caption.
  EXPECT_EQ(ShowStoredForm(*combine, "-1"), "no item selected (-1)");
  EXPECT_EQ(ShowStoredForm(*FindConversionRule("FixBlankControlNames"), "0"), "off (0)");
  EXPECT_EQ(ShowStoredForm(*FindConversionRule("GlobalZoomEventName"), "gZoom"), "\"gZoom\"");
  // Five lists and six check boxes, as counted above, and one rule more.
  EXPECT_EQ(ConversionRules().size(), 12u);
}

TEST(CommandLine, NearestOptionSuggestsOnlyCloseNames) {
  const std::vector<std::string> known{"--overwrite", "--dest-name", "--dest-folder", "--dry-run"};
  // An empty second text means that no known option is close enough to suggest. "--overwirte" has
  // two letters swapped and still finds its option; "--x" is too far from all four.
  const std::pair<const char*, const char*> cases[] = {
      {"--overwrit", "--overwrite"},
      {"--overwirte", "--overwrite"},
      {"--dest-folde", "--dest-folder"},
      {"--dryrun", "--dry-run"},
      {"--verbose", ""},
      {"--x", ""},
  };
  for (const auto& [typed, expected] : cases)
    EXPECT_EQ(NearestOption(typed, known), expected) << typed;
}

}  // namespace
}  // namespace tavelin::cli
