/*
 * Exercises RemoveNeverExecutedOperations, which deletes operations whose condition can never be
 * true and writes one log entry per removal. RemovalTask switches the setting on and supplies the
 * expressions, a test calls Run, and then the remaining shape, the log and often the
 * well-formedness of the task are compared. A removed If or Else segment takes its nested blocks
 * along but leaves its Selects in place. Removal of a segment stops at the next Else of the same
 * block, at the matching End, or at the end of the unit if there is no End.
 */
#include "refinements/remove_never_executed.h"

#include <gtest/gtest.h>

#include "refinements/record_main_fixture.h"
#include "support/well_formed.h"

namespace tavelin {
namespace {

using test::ConstantCondition;
using test::Else;
using test::End;
using test::ExpressionCondition;
using test::ExpressionElement;
using test::If;
using test::Op;
using test::RecordMainTask;
using test::Select;
using test::Update;
using Shape = std::vector<std::string>;

// Expression 1 is the false literal; 2 and 3 only look like it.
const std::string kExpressions = "<Expressions>" + ExpressionElement(1, "'FALSE'LOG") +
                                 ExpressionElement(2, "'false'LOG") +
                                 ExpressionElement(3, "'FALSE'LOG ") + "</Expressions>";

// Without a value the val attribute is left out altogether, so the expression alone decides. With
// "Y" the two sources disagree, and the tests show the outcome depends on the operation: an If is
// still removed, whereas a single Update is kept.
std::string falseExpressionCondition(const std::string& value = "") {
  return "<Condition" + (value.empty() ? "" : " val='" + value + "'") + " Exp='1'/>";
}

// The expressions are passed to every task so that conditions numbered 1 to 3 resolve. The setting
// has to be on before Run, since the pass does nothing without it.
struct RemovalTask : RecordMainTask {
  explicit RemovalTask(const std::string& lines) : RecordMainTask(lines, kExpressions) {
    run.Settings.RemoveNonExecutedOperations = true;
  }
  void Run() { RemoveNeverExecutedOperations(run, item); }
};

TEST(RemoveNeverExecuted, RemovesANoBlockWithItsNestedBlocksButKeepsItsSelects) {
  RemovalTask task(Update("before") + If(ConstantCondition("N")) + Update("inside") +
                   Select("A", 1) + If(ExpressionCondition(2)) + Update("nested") + End() + End() +
                   Update("after"));
  task.Run();
  EXPECT_EQ(task.Shape(), (Shape{"Update before", "Sel A", "Update after"}));
  // The nested If goes as part of the outer block and gets no entry of its own.
  ASSERT_EQ(task.LogCodes(), std::vector<int>{kNeverTrueOperationRemoved});
  // Operations are counted from 1, so the If behind the first Update is number 2.
  EXPECT_EQ(task.run.ConversionLog[0].RemovedOperationNumber, 2);
  EXPECT_EQ(task.run.ConversionLog[0].RemovedOperationName, "Block");
  EXPECT_TRUE(task.run.ProgramChanged);
  EXPECT_TRUE(testing::IsWellFormed(task.Task()));
}

TEST(RemoveNeverExecuted, RemovesBlocksOneAfterTheOtherEachWithItsEntry) {
  RemovalTask task(If(ConstantCondition("N")) + Update("a") + End() +
                   If(falseExpressionCondition("Y")) + Update("b") + End() + Update("kept"));
  task.Run();
  EXPECT_EQ(task.Shape(), (Shape{"Update kept"}));
  EXPECT_EQ(task.LogCodes(),
            (std::vector<int>{kNeverTrueOperationRemoved, kNeverTrueOperationRemoved}));
  // The number refers to the unit as it was before any removal: If, Update and End are 1 to 3, so
  // the second If is 4, although it stands first once the first block is gone.
  EXPECT_EQ(task.run.ConversionLog[1].RemovedOperationNumber, 4);
}

TEST(RemoveNeverExecuted, JudgesSingleOperationsByTheirConstantOrTheirExpression) {
  struct Case {
    const char* what;
    std::string condition;
    bool removed;
  };
  // For a single operation a constant wins over the expression, and the literal must match
  // exactly, including case and trailing blanks. An expression number that is unknown or cannot be
  // parsed keeps the operation.
  const std::vector<Case> cases = {
      {"constant Yes", ConstantCondition("Y"), false},
      {"constant No", ConstantCondition("N"), true},
      {"the false literal without constant", falseExpressionCondition(), true},
      {"the false literal beside a constant", falseExpressionCondition("Y"), false},
      {"the literal in other case", ExpressionCondition(2), false},
      {"the literal with a trailing blank", ExpressionCondition(3), false},
      {"an expression that does not exist", ExpressionCondition(9), false},
      {"a number that is not one", "<Condition Exp='x'/>", false},
      {"no condition", "", false},
  };
  for (const Case& c : cases) {
    // The second Update has no condition and must survive in each case, which shows that removal
    // does not spill over to the neighbour.
    RemovalTask task(Update("op", c.condition) + Update("other"));
    task.Run();
    Shape expected = c.removed ? Shape{"Update other"} : Shape{"Update op", "Update other"};
    EXPECT_EQ(task.Shape(), expected) << c.what;
    EXPECT_EQ(task.LogCodes().size(), c.removed ? 1u : 0u) << c.what;
    EXPECT_EQ(task.run.ProgramChanged, c.removed) << c.what;
    if (c.removed) {
      EXPECT_EQ(task.run.ConversionLog[0].RemovedOperationName, "Update");
    }
  }
}

TEST(RemoveNeverExecuted, NeverRemovesDataViewLines) {
  const std::string no = ConstantCondition("N");
  // All five lines carry the constant N, so what separates the survivors from the removed call is
  // the kind of line, not the condition.
  RemovalTask task(Select("A", 1, no) + Op("LNK", "link", no) + Op("END_LINK", "", no) +
                   Op("DATAVIEW_SRC", "view", no) + Op("CallTask", "call", no));
  task.Run();
  EXPECT_EQ(task.Shape(), (Shape{"Sel A", "LNK link", "END_LINK", "DATAVIEW_SRC view"}));
  ASSERT_EQ(task.LogCodes(), std::vector<int>{kNeverTrueOperationRemoved});
  // The log uses a readable name, "Call Task", where the task itself has CallTask.
  EXPECT_EQ(task.run.ConversionLog[0].RemovedOperationName, "Call Task");
}

TEST(RemoveNeverExecuted, DoesNothingWithTheSettingOff) {
  RemovalTask task(If(ConstantCondition("N")) + Update("a") + End() +
                   Update("b", ConstantCondition("N")));
  task.run.Settings.RemoveNonExecutedOperations = false;
  task.Run();
  EXPECT_EQ(task.Shape().size(), 4u);
  EXPECT_TRUE(task.run.ConversionLog.empty());
  EXPECT_FALSE(task.run.ProgramChanged);
}

TEST(RemoveNeverExecuted, AControlInsideARemovedBlockTakesItsConditionForParking) {
  // Select A outlives its block, so its control would lose the block's condition; the pass carries
  // that condition over to the control's AllowParking property.
  RemovalTask task(If(falseExpressionCondition()) + Select("A", 1) + Update("a") + End() +
                   Select("B", 2));
  xml::Node inside = task.AddControl(1, "ctlA");
  xml::Node outside = task.AddControl(2, "ctlB");
  task.Run();
  EXPECT_EQ(task.Shape(), (Shape{"Sel A", "Sel B"}));
  xml::Node parking = inside.Path("PropertyList/AllowParking");
  ASSERT_TRUE(parking);
  // AllowParking refers to an expression by number. None of the expressions in kExpressions has
  // this text, so the pass has to add one, and the 1 inside it is the number of the removed
  // block's condition.
  EXPECT_EQ(task.ExpressionText(static_cast<int>(ParseInteger(parking.Attribute("Exp")))),
            "ExpCalc('1'EXP)");
  EXPECT_FALSE(outside.Path("PropertyList/AllowParking"));
  EXPECT_TRUE(testing::IsWellFormed(task.Task()));
}

TEST(RemoveNeverExecuted, ABlockWithoutEndTakesEveryOperationAfterIt) {
  RemovalTask task(Update("before") + If(ConstantCondition("N")) + Update("a") + Select("A", 1) +
                   Update("b"));
  task.Run();
  // With no End to stop at, the removal runs to the last line, and Select A is again the
  // exception.
  EXPECT_EQ(task.Shape(), (Shape{"Update before", "Sel A"}));
}

// A never-true If does not take its Else segments along: they still run.
TEST(RemoveNeverExecuted, TheFirstElseOfARemovedIfTakesItsPlace) {
  RemovalTask task(If(ConstantCondition("N")) + Update("never") + Else(ExpressionCondition(2)) +
                   Update("sometimes") + Else() + Update("otherwise") + End());
  task.Run();
  // The first Else becomes an If and keeps its condition #2, so the second Else and the End still
  // have an opening line. Without that change they would be left dangling.
  EXPECT_EQ(task.Shape(), (Shape{"If #2", "Update sometimes", "Else", "Update otherwise", "End"}));
  EXPECT_EQ(task.LogCodes(), std::vector<int>{kNeverTrueOperationRemoved});
  EXPECT_TRUE(testing::IsWellFormed(task.Task()));
}

TEST(RemoveNeverExecuted, ANeverTrueElseSegmentGoesAloneAndTheIfStaysClosed) {
  // The nested If brings its own End, which must not be mistaken for the end of the Else segment.
  // The segment stops at the Else of the outer If.
  RemovalTask task(If(ExpressionCondition(2)) + Update("a") + Else(ConstantCondition("N")) +
                   Update("never") + If(ExpressionCondition(3)) + Update("nested") + End() +
                   Else() + Update("otherwise") + End() + Update("after"));
  task.Run();
  EXPECT_EQ(task.Shape(),
            (Shape{"If #2", "Update a", "Else", "Update otherwise", "End", "Update after"}));
  EXPECT_EQ(task.LogCodes(), std::vector<int>{kNeverTrueOperationRemoved});
  EXPECT_TRUE(testing::IsWellFormed(task.Task()));
}

TEST(RemoveNeverExecuted, AnElseThatTakesTheIfsPlaceIsJudgedInItsTurn) {
  // Once the first segment is gone, its Else turns into an If that still carries N. It is
  // therefore judged again and removed, and the unconditional Else takes over as a plain If.
  RemovalTask task(Update("before") + If(ConstantCondition("N")) + Update("never") +
                   Else(ConstantCondition("N")) + Update("also never") + Else() +
                   Update("otherwise") + End() + If(ConstantCondition("N")) + Update("later") +
                   End() + Update("after"));
  task.Run();
  EXPECT_EQ(task.Shape(),
            (Shape{"Update before", "If", "Update otherwise", "End", "Update after"}));
  ASSERT_EQ(task.LogCodes(), std::vector<int>(3, kNeverTrueOperationRemoved));
  // Counted in the original unit, the first If is 2, its never-true Else is 4 and the later If is
  // 9. Earlier removals do not shift these numbers.
  EXPECT_EQ(task.run.ConversionLog[0].RemovedOperationNumber, 2);
  EXPECT_EQ(task.run.ConversionLog[1].RemovedOperationNumber, 4);
  EXPECT_EQ(task.run.ConversionLog[2].RemovedOperationNumber, 9);
  EXPECT_TRUE(testing::IsWellFormed(task.Task()));
}

TEST(RemoveNeverExecuted, StopsRemovingBlocksAfterAHundredSweeps) {
  std::string lines;
  // One block goes per sweep, so 101 blocks are one more than the limit allows, and the last one
  // stays although its condition is never true.
  for (int i = 0; i < 101; ++i) lines += If(ConstantCondition("N")) + Update("a") + End();
  RemovalTask task(lines);
  task.Run();
  EXPECT_EQ(task.Shape(), (Shape{"If N", "Update a", "End"}));
  EXPECT_EQ(task.LogCodes().size(), 100u);
}

}  // namespace
}  // namespace tavelin
