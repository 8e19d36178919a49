/*
 * Runs the pass that lifts a block spanning a whole handler into the handler's own Condition, and
 * compares what is left. Small helpers build the lines as XML; convert puts them into a single
 * ctlA unit, marks it as generated unless told otherwise, and runs the pass. The tests then read
 * back the remaining lines and the Condition. A table covers when the block dissolves and when it
 * must stay, and two separate tests cover unmarked units and the expression that gets added.
 */
#include "refinements/handler_block_to_condition.h"

#include <gtest/gtest.h>

#include "conversion/task_logic.h"
#include "refinements/refinement_fixture.h"
#include "support/well_formed.h"

namespace tavelin {
namespace {

using namespace refinement_testing;

// An empty condition gives a block with no Condition element at all. The direction is fixed to F,
// so a case that needs a block of another direction writes its XML itself.
std::string block(std::string_view condition, std::string_view type = "I") {
  return Line("<BLOCK Type='" + std::string(type) + "'>" + std::string(condition) +
              "<Direction val='F'/></BLOCK>");
}
std::string update(std::string_view direction = "F") {
  return Line("<Update><Direction val='" + std::string(direction) + "'/></Update>");
}

constexpr std::string_view kExpressionCondition = "<Condition Exp='2' val='Y'/>";

struct ConditionCase {
  const char* name;
  std::string lines;
  const char* expectedLines;      // the handler's lines afterwards
  // The unit starts with 89, so 89 here means that nothing was carried over. A negative value
  // points at an expression: -3 is the third one, added behind the two that convert supplies.
  const char* expectedCondition;  // the handler's Condition afterwards
};

// Two expressions are supplied so that the Exp='2' of the test condition names an existing one.
// The mark has to be set before the pass runs, since the pass leaves units without it alone.
TaskFixture convert(const std::string& lines, bool generated = true) {
  TaskFixture fixture(
      "<Expressions><Expression id='1'/><Expression id='2'/></Expressions><TaskLogic>"
      "<LogicUnit id='4'><Level val='C'/><Type val='V'/><Condition val='89'/><TXT val='ctlA'/>"
      "<LogicLines>" +
      lines + "</LogicLines></LogicUnit></TaskLogic>");
  if (generated) fixture.Unit(0).SetMark(kHandlerMark);
  MoveHandlerBlockToCondition(fixture.Run, fixture.Item);
  return fixture;
}

class HandlerBlockToCondition : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(HandlerBlockToCondition, HandlerWideBlockBecomesTheHandlersCondition) {
  const ConditionCase& c = GetParam();
  TaskFixture fixture = convert(c.lines);
  EXPECT_EQ(CodeOfLines(fixture.Lines(0)), c.expectedLines);
  EXPECT_EQ(ChildVal(fixture.Unit(0), "Condition"), c.expectedCondition);
  // The NoEnd input is itself unbalanced and the pass leaves it so, which is why only that case
  // skips the check.
  if (std::string(c.name) != "NoEnd") {
    EXPECT_TRUE(::tavelin::testing::IsWellFormed(fixture.Task()));
  }
  EXPECT_FALSE(fixture.Run.ProgramChanged);
  EXPECT_TRUE(fixture.Run.ConversionLog.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, HandlerBlockToCondition,
    ::testing::Values(
        ConditionCase{"ExpressionBlock",
                      block(kExpressionCondition) + update() + EndBlock() + Remark(), "Ub", "-3"},
        ConditionCase{"AfterLeadingRemarks",
                      Remark("x") + Remark() + block(kExpressionCondition) + update() + EndBlock(),
                      "rbU", "-3"},
        ConditionCase{"InnerBlockStays",
                      block(kExpressionCondition) + update() + block("<Condition val='N'/>") +
                          update("B") + EndBlock() + EndBlock(),
                      "UIUN", "-3"},
        ConditionCase{"PlainNo", block("<Condition val='N'/>") + update() + EndBlock(), "U", "78"},
        ConditionCase{"PlainYesStays", block("<Condition val='Y'/>") + update() + EndBlock(), "IUN",
                      "89"},
        ConditionCase{"NoConditionStays", block("") + update() + EndBlock(), "IUN", "89"},
        ConditionCase{"OperationAfterTheEnd",
                      block(kExpressionCondition) + update() + EndBlock() + update(), "IUNU", "89"},
        ConditionCase{"OtherDirection", block(kExpressionCondition) + update("B") + EndBlock(),
                      "IUN", "89"},
        ConditionCase{
            "ElsePart",
            block(kExpressionCondition) + update() + block("", "E") + update() + EndBlock(),
            "IUEUN", "89"},
        ConditionCase{"TwoLeadingBlocks",
                      block(kExpressionCondition) + block(kExpressionCondition) + update() +
                          EndBlock() + EndBlock(),
                      "IIUNN", "89"},
        ConditionCase{"NoEnd", block(kExpressionCondition) + update(), "IU", "89"},
        // A No written as "78" or an expression written into val cannot be carried over:
        // the block keeps guarding its lines.
        ConditionCase{"NumericNoStays", block("<Condition val='78'/>") + update() + EndBlock(),
                      "IUN", "89"},
        ConditionCase{"ExpressionInValStays",
                      block("<Condition val='-2'/>") + update() + EndBlock(), "IUN", "89"},
        // A loop asks its condition on every round: it never becomes the handler's
        // condition, which is asked once. An If around it can, and the loop stays.
        ConditionCase{"LoopStays", block(kExpressionCondition, "L") + update() + EndBlock(), "WUN",
                      "89"},
        ConditionCase{
            "IfAroundALoop",
            block(kExpressionCondition) + block("", "L") + update() + EndBlock() + EndBlock(),
            "WUN", "-3"},
        ConditionCase{"LoopOfTheOtherDirection",
                      block(kExpressionCondition) +
                          Line("<BLOCK Type='L'><Direction val='B'/></BLOCK>") + update() +
                          EndBlock() + EndBlock(),
                      "IWUNN", "89"},
        ConditionCase{"LoopAfterTheIfsEnd",
                      block(kExpressionCondition) + update() + EndBlock() + block("", "L") +
                          update() + EndBlock(),
                      "IUNWUN", "89"}),
    [](const ::testing::TestParamInfo<ConditionCase>& info) { return info.param.name; });

// The same lines give U and -3 in a marked unit, so only the missing mark keeps the block here.
TEST(HandlerBlockToConditionUnits, UnitsWrittenByTheUserAreLeftAlone) {
  TaskFixture fixture = convert(block(kExpressionCondition) + update() + EndBlock(), false);
  EXPECT_EQ(CodeOfLines(fixture.Lines(0)), "IUN");
}

TEST(HandlerBlockToConditionUnits, TheNewConditionCallsTheBlocksExpression) {
  TaskFixture fixture = convert(block(kExpressionCondition) + update() + EndBlock());
  // Index 2 is the expression the pass appended. It evaluates expression 2, the one the block
  // used, instead of copying its text.
  xml::Node expression = fixture.Task().FirstChildByName("Expressions").Child(2);
  EXPECT_EQ(ChildVal(expression, "ExpSyntax"), "ExpCalc('2'EXP)");
}

}  // namespace
}  // namespace tavelin
