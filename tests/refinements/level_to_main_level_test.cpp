/*
 * Checks the rewriting of Level comparisons with 'RM' into MainLevel in a task's expressions. A
 * table runs one expression at a time through the whole pass and checks text, change flag and log
 * together. Further tests cover the number logged for an expression, very long texts given
 * straight to the replacing function, and tasks with or without a TaskLogic element.
 */
#include "refinements/level_to_main_level.h"

#include <gtest/gtest.h>

#include "refinements/refinement_fixture.h"

namespace tavelin {
namespace {

using refinement_testing::TaskFixture;

// The attribute is set in double quotes because the texts themselves use single ones. Every
// expression gets the same id, so these ids cannot tell expressions apart.
std::string expressions(const std::vector<std::string>& texts) {
  std::string xml = "<Expressions>";
  for (const std::string& text : texts)
    xml += "<Expression id='9'><ExpSyntax val=\"" + text + "\"/></Expression>";
  return xml + "</Expressions>";
}

std::string syntaxAt(TaskFixture& fixture, int index) {
  return std::string(fixture.Task()
                         .FirstChildByName("Expressions")
                         .Child(index)
                         .Path("ExpSyntax")
                         .Attribute("val"));
}

struct LevelCase {
  const char* text;
  const char* expected;
};

class LevelToMainLevelCases : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelToMainLevelCases, RewritesComparisonsWithRecordMain) {
  const LevelCase& c = GetParam();
  // The empty TaskLogic is needed: without that element the pass leaves the expressions untouched.
  TaskFixture fixture(expressions({c.text}) + "<TaskLogic/>");
  ChangeLevelToMainLevel(fixture.Run, fixture.Item);

  EXPECT_EQ(syntaxAt(fixture, 0), c.expected);
  // A row whose two texts are equal thus also demands that no change is flagged and nothing is
  // logged.
  const bool changed = std::string(c.text) != c.expected;
  EXPECT_EQ(fixture.Run.ProgramChanged, changed);
  // ASSERT rather than EXPECT, so that a missing entry ends the test before the log is indexed.
  ASSERT_EQ(fixture.Run.ConversionLog.size(), changed ? 1u : 0u);
  if (changed) {
    EXPECT_EQ(fixture.Run.ConversionLog[0].ChangeCode, kLevelChangedToMainLevel);
    // The log keeps the text as it was before the rewriting.
    EXPECT_EQ(fixture.Run.ConversionLog[0].ExpressionText, c.text);
  }
}

// Blanks inside a matched comparison are dropped, while those around it stay. Case matters only to
// the pre-test on the whole text: LEVEL(1) alone is passed over, yet level(2) is rewritten when a
// Level earlier in the same text has let it through.
INSTANTIATE_TEST_SUITE_P(
    Expressions, LevelToMainLevelCases,
    ::testing::Values(
        LevelCase{"Level(1)='RM'", "MainLevel(1)='RM'"},
        LevelCase{"Level (1) = 'RM'", "MainLevel(1)='RM'"},
        LevelCase{"Level (12)='RM'", "Level (12)='RM'"},  // one digit only
        LevelCase{"Level(1)='RT'", "Level(1)='RT'"},
        LevelCase{"SubLevel(1)='RM'", "SubLevel(1)='RM'"},  // word boundary
        LevelCase{"Level_(1)='RM'", "Level_(1)='RM'"},
        LevelCase{"Level(1)>='RM'", "MainLevel(1)>='RM'"},
        LevelCase{"Level(3)  <>  'rm'", "MainLevel(3)<>'rm'"},
        LevelCase{"Level(1)=<>'RM'", "Level(1)=<>'RM'"},  // at most two comparison signs
        LevelCase{"LEVEL(1)='RM'", "LEVEL(1)='RM'"},      // the pre-test is case-sensitive
        LevelCase{"Level(1)='RM' AND Level(2)='RM'", "MainLevel(1)='RM' AND MainLevel(2)='RM'"},
        LevelCase{"Level(1)='RM' Or level(2)<>'rm'", "MainLevel(1)='RM' Or MainLevel(2)<>'rm'"},
        LevelCase{"(Level(1)='RM')", "(MainLevel(1)='RM')"},
        LevelCase{"  Level(1)='RM'  ", "  MainLevel(1)='RM'  "},  // surrounding text kept
        LevelCase{"Level(1)+1", "Level(1)+1"},
        LevelCase{"Niveau '\xC3\xA9' Level(1)='RM'", "Niveau '\xC3\xA9' MainLevel(1)='RM'"},
        LevelCase{"   ", "   "}));

TEST(LevelToMainLevel, NumbersExpressionsByPositionAndRunsOnSkippedTasks) {
  TaskFixture fixture(
      "<Expressions><Expression id='1'><ExpSyntax val='A'/></Expression><Expression id='2'/>"
      "<Expression id='3'><ExpSyntax val=\"Level(2)='RM'\"/></Expression></Expressions>"
      "<TaskLogic/>");
  // The skip mark does not hold this pass back; the expression is still rewritten and logged.
  fixture.Item.TaskLogic.SetMark(kSkipMark);
  ChangeLevelToMainLevel(fixture.Run, fixture.Item);

  EXPECT_EQ(syntaxAt(fixture, 2), "MainLevel(2)='RM'");
  ASSERT_EQ(fixture.Run.ConversionLog.size(), 1u);
  // The second expression has no ExpSyntax but still takes up a number, so the third is logged as
  // 3.
  EXPECT_EQ(fixture.Run.ConversionLog[0].ExpressionNumber, 3);
}

TEST(LevelToMainLevel, ReplacementHandlesLongTexts) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "Level(1)='RM' Or ";
  // A long run of blanks without a match follows the 2000 comparisons, so both many replacements
  // and a long futile search are exercised.
  text += std::string(100000, ' ') + "x";
  std::string result = ReplaceLevelComparisons(text);
  // Each replacement adds the four letters of Main; there are no blanks inside these comparisons
  // to lose.
  EXPECT_EQ(result.size(), text.size() + 2000 * 4);
  EXPECT_EQ(result.substr(0, 21), "MainLevel(1)='RM' Or ");
}

TEST(LevelToMainLevel, TaskWithoutTaskLogicIsLeftAlone) {
  TaskFixture fixture(expressions({"Level(1)='RM'"}));
  ChangeLevelToMainLevel(fixture.Run, fixture.Item);
  EXPECT_EQ(syntaxAt(fixture, 0), "Level(1)='RM'");
}

}  // namespace
}  // namespace tavelin
