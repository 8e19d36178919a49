/*
 * Checks how ElseBlocksToIfBlocks turns the Else segments of a block into separate If blocks with
 * spelled-out conditions. ElseTask loads the lines with six expressions, adds two controls and
 * marks their Selects, because a block is converted only when a control's Select stands at its own
 * depth. The tests compare the new order of the lines and the texts of the added expressions.
 * Lines refer to expressions by position while the texts call them by id, so the two numberings
 * must be kept apart.
 */
#include "refinements/else_blocks_to_if_blocks.h"

#include <gtest/gtest.h>

#include "refinements/record_main_fixture.h"
#include "support/element_shape.h"
#include "support/well_formed.h"

namespace tavelin {
namespace {

using test::ConstantCondition;
using test::Else;
using test::End;
using test::ExpressionCondition;
using test::ExpressionElement;
using test::If;
using test::RecordMainTask;
using test::Select;
using test::Update;
using Shape = std::vector<std::string>;

// Expressions 1..5 with ids 1..5, expression 6 with id 12.
std::string expressions() {
  std::string text = "<Expressions>";
  for (int id = 1; id <= 5; ++id) text += ExpressionElement(id, "E" + std::to_string(id));
  // Position 6 with id 12 is the one place where the two numberings differ, so mixing them up
  // shows in a test. An added expression takes position 7 and id 13.
  return text + ExpressionElement(12, "E12") + "</Expressions>";
}

// Passing an empty taskChildren gives a task that has no Expressions element at all.
struct ElseTask : RecordMainTask {
  explicit ElseTask(const std::string& lines, const std::string& taskChildren = expressions())
      : RecordMainTask(lines, taskChildren) {
    AddControl(1, "ctlA");
    AddControl(2, "ctlB");
    MarkControlSelects();
  }
  void Run() { ElseBlocksToIfBlocks(run, item); }
  xml::Node LineAt(int index) const { return LogicLines().Child(index); }
};

TEST(ElseBlocksToIfBlocks, TurnsTheElseAroundASelectIntoANegatedIf) {
  ElseTask task(If(ExpressionCondition(3)) + Select("A", 1) + Else() + Update("u") + End());
  task.Run();

  EXPECT_EQ(task.Shape(), (Shape{"If #3", "Sel A", "End", "If #7", "Update u", "End"}));
  // Index 6 is position 7, the "If #7" of the shape. Its id is 13, one above the highest id
  // present rather than one above the count.
  xml::Node added = task.Expressions().Child(6);
  EXPECT_EQ(added.Mark(), kAddedExpressionMark);
  EXPECT_EQ(added.Attribute("id"), "13");
  EXPECT_EQ(added.Path("ExpSyntax").Attribute("val"), "Not ExpCalc('3'EXP)");
  EXPECT_EQ(added.Path("ExpAttribute").Attribute("val"), "B");
  EXPECT_TRUE(testing::HasPlatformExpressionShape(added));  // no _ExeOnClient
  EXPECT_TRUE(task.run.ConversionLog.empty());
  EXPECT_TRUE(testing::IsWellFormed(task.Task()));
}

TEST(ElseBlocksToIfBlocks, SpellsOutTheElseConditionFromTheIfAndTheElse) {
  struct Case {
    const char* what;
    std::string ifCondition;
    std::string elseCondition;
    std::string expected;
  };
  // The If is negated and the Else's own condition is joined with And. An Else that always holds
  // adds nothing, and an If that always holds negates to 'FALSE'LOG. For the value -6 the pass
  // looks up position 6 and calls it by its id: ExpCalc('12'EXP).
  const std::vector<Case> cases = {
      {"Else with an expression", ExpressionCondition(3), ExpressionCondition(5),
       "Not ExpCalc('3'EXP) And ExpCalc('5'EXP)"},
      {"Else that never holds", ExpressionCondition(3), ConstantCondition("N"),
       "Not ExpCalc('3'EXP) And 'FALSE'LOG"},
      {"Else that always holds", ExpressionCondition(3), ConstantCondition("Y"),
       "Not ExpCalc('3'EXP)"},
      {"expressions are called by id", ExpressionCondition(6), ExpressionCondition(6),
       "Not ExpCalc('12'EXP) And ExpCalc('12'EXP)"},
      {"If that always holds", ConstantCondition("Y"), "", "'FALSE'LOG"},
      {"If without condition", "", "", "'FALSE'LOG"},
      {"If that never holds", ConstantCondition("N"), "", "'TRUE'LOG"},
      {"If naming an expression by a negative value", ConstantCondition("-6"), "",
       "Not ExpCalc('12'EXP)"},
  };
  for (const Case& c : cases) {
    ElseTask task(If(c.ifCondition) + Select("A", 1) + Else(c.elseCondition) + Update("u") + End());
    task.Run();
    // If, Sel A and the inserted End come first, so the former Else is at index 3.
    xml::Node former = task.LineAt(3);
    EXPECT_EQ(task.ConditionText(former), c.expected) << c.what;
    xml::Node condition = OperationOf(former).FirstChildByName("Condition");
    // Even a constant result is stored as an expression: val has to go, and Exp names position 7,
    // the one added to the six.
    EXPECT_FALSE(condition.HasAttribute("val")) << c.what;
    EXPECT_EQ(condition.Attribute("Exp"), "7") << c.what;
    EXPECT_TRUE(testing::IsWellFormed(task.Task()));
  }
}

// Each segment of an Else chain runs when the If and every earlier Else failed and its
// own condition holds.
TEST(ElseBlocksToIfBlocks, AnElseChainBecomesARowOfIfBlocks) {
  // A single Select in one segment is enough to split the whole chain, including the segments
  // without one. The four Else parts get the expressions 7 to 10 in order. The segment with the
  // constant N gets 'FALSE'LOG in its own condition but leaves no trace in 9 and 10, as the
  // negation of something that never holds adds nothing.
  ElseTask task(If(ExpressionCondition(1)) + Update("a") + Else(ExpressionCondition(2)) +
                Select("A", 1) + Else(ConstantCondition("N")) + Update("b") +
                Else(ExpressionCondition(4)) + Update("c") + Else() + Select("B", 2) + End());
  task.Run();
  EXPECT_EQ(task.Shape(),
            (Shape{"If #1", "Update a", "End", "If #7", "Sel A", "End", "If #8", "Update b", "End",
                   "If #9", "Update c", "End", "If #10", "Sel B", "End"}));
  EXPECT_EQ(task.ExpressionText(7), "Not ExpCalc('1'EXP) And ExpCalc('2'EXP)");
  EXPECT_EQ(task.ExpressionText(8), "Not ExpCalc('1'EXP) And Not ExpCalc('2'EXP) And 'FALSE'LOG");
  EXPECT_EQ(task.ExpressionText(9),
            "Not ExpCalc('1'EXP) And Not ExpCalc('2'EXP) And ExpCalc('4'EXP)");
  EXPECT_EQ(task.ExpressionText(10),
            "Not ExpCalc('1'EXP) And Not ExpCalc('2'EXP) And Not ExpCalc('4'EXP)");
  EXPECT_TRUE(testing::IsWellFormed(task.Task()));
}

TEST(ElseBlocksToIfBlocks, LeavesBlocksWithoutASelectAtTheirOwnDepthAlone) {
  // The outer block has the Else, but its Select belongs to the inner block, which has no Else to
  // convert.
  const std::string nestedOnly = If(ExpressionCondition(1)) + If(ExpressionCondition(2)) +
                                 Select("A", 1) + End() + Else() + Update("u") + End();
  const std::string uncontrolled =
      If(ExpressionCondition(1)) + Select("Z", 9) + Else() + Update("u") + End();
  for (const std::string& lines : {nestedOnly, uncontrolled}) {
    ElseTask task(lines);
    Shape before = task.Shape();
    task.Run();
    EXPECT_EQ(task.Shape(), before);
    EXPECT_EQ(task.Expressions().ChildCount(), 6);
    EXPECT_FALSE(task.run.ProgramChanged);
  }
}

TEST(ElseBlocksToIfBlocks, TouchesANestedElseOnlyWhenItsOwnBlockQualifies) {
  // The first outer block qualifies through Sel A, but the block nested in it has no Select and
  // keeps its Else. The last block qualifies through a Select that stands in the Else segment
  // itself, and so gets expression 8.
  ElseTask task(If(ExpressionCondition(1)) + Select("A", 1) + If(ExpressionCondition(2)) +
                Update("x") + Else() + Update("y") + End() + Else() + Update("u") + End() +
                If(ExpressionCondition(3)) + Update("p") + Else() + Select("B", 2) + End());
  task.Run();
  EXPECT_EQ(task.Shape(),
            (Shape{"If #1", "Sel A", "If #2", "Update x", "Else", "Update y", "End", "End", "If #7",
                   "Update u", "End", "If #3", "Update p", "End", "If #8", "Sel B", "End"}));
  EXPECT_EQ(task.ExpressionText(8), "Not ExpCalc('3'EXP)");
  EXPECT_TRUE(task.run.ProgramChanged);
}

TEST(ElseBlocksToIfBlocks, GivesATaskWithoutExpressionsItsFirstOne) {
  // The Expressions element has to be created here, and numbering starts at 1 for both position
  // and id.
  ElseTask task(If(ConstantCondition("Y")) + Select("A", 1) + Else() + Update("u") + End(), "");
  task.Run();
  ASSERT_TRUE(task.Expressions());
  ASSERT_EQ(task.Expressions().ChildCount(), 1);
  EXPECT_EQ(task.Expressions().Child(0).Attribute("id"), "1");
  EXPECT_EQ(task.Shape(), (Shape{"If Y", "Sel A", "End", "If #1", "Update u", "End"}));
}

// Later passes call new expressions by id through the repository.
TEST(ElseBlocksToIfBlocks, NewExpressionsAreKnownByTheirIds) {
  ElseTask task(If(ExpressionCondition(3)) + Select("A", 1) + Else() + Update("u") + End());
  task.Run();
  // The lookup goes from position 7 to id 13, so the repository must learn of an expression when
  // it is added, not just the task's XML.
  EXPECT_EQ(task.run.Repo.GetExpressionId(RecordMainTask::kProgram, RecordMainTask::kTask, 7), 13);
}

TEST(ElseBlocksToIfBlocks, LeavesAnIfWithoutEndAlone) {
  // The block would qualify through its Select, but without an End the last segment has no known
  // limit, so nothing is changed.
  ElseTask task(If(ExpressionCondition(1)) + Select("A", 1) + Else() + Update("u"));
  task.Run();
  EXPECT_EQ(task.Shape(), (Shape{"If #1", "Sel A", "Else", "Update u"}));
}

}  // namespace
}  // namespace tavelin
