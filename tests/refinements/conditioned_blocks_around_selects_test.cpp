/*
 * Checks how PrepareConditionedBlocks frees the Selects of form controls from the conditioned
 * blocks of a Record Main. BlockTask loads the lines a test writes, together with three
 * expressions and two controls, marks the Selects that feed those controls, and starts the pass
 * when Run is called. The outcome is then read from several places: the order of the lines, the
 * parking condition of the controls, the verification handlers and the log. A block that always
 * holds dissolves, while a conditioned one is cut into parts that repeat its condition, with the
 * control Selects standing between them.
 */
#include "refinements/conditioned_blocks_around_selects.h"

#include <gtest/gtest.h>

#include "refinements/record_main_fixture.h"
#include "support/element_shape.h"
#include "support/well_formed.h"

namespace tavelin {
namespace {

using test::ConstantCondition;
using test::Direction;
using test::Else;
using test::End;
using test::ExpressionCondition;
using test::ExpressionElement;
using test::If;
using test::Line;
using test::Modifier;
using test::RecordMainTask;
using test::Select;
using test::Update;
using Shape = std::vector<std::string>;

// Position and id are the same for these three, so "If #3" in a shape and ExpCalc('3'EXP) in a
// text mean the same expression. The first expression that a pass adds takes position 4.
std::string expressions() {
  std::string text = "<Expressions>";
  for (int id = 1; id <= 3; ++id) text += ExpressionElement(id, "E" + std::to_string(id));
  return text + "</Expressions>";
}

// The controls are added before the Selects are marked. The numbers tie them together: Select("A",
// 1) feeds ctlA and Select("B", 2) feeds ctlB, while a Select with number 9 feeds no control.
struct BlockTask : RecordMainTask {
  explicit BlockTask(const std::string& lines) : RecordMainTask(lines, expressions()) {
    controlA = AddControl(1, "ctlA");
    controlB = AddControl(2, "ctlB");
    MarkControlSelects();
  }
  void Run() { PrepareConditionedBlocks(run, item); }

  // Looks the handler up by the control name in its TXT. The empty node returned when there is
  // none lets a test use the result as a truth value.
  xml::Node VerificationHandler(const std::string& controlName) const {
    for (xml::Node unit : Units("C", "V"))
      if (ChildVal(unit, "TXT") == controlName) return unit;
    return {};
  }
  // A negative Condition names an expression by position, so -4 gives the text of expression 4.
  // Zero or a positive value refers to no expression and gives an empty string.
  std::string HandlerConditionText(const std::string& controlName) const {
    int64_t value = ParseInteger(ChildVal(VerificationHandler(controlName), "Condition"));
    return value < 0 ? ExpressionText(static_cast<int>(-value)) : "";
  }
  // Unlike a handler's Condition, the Exp attribute holds the position as a positive number. A
  // control without AllowParking gives an empty string.
  std::string ParkingText(xml::Node control) const {
    xml::Node parking = control.Path("PropertyList/AllowParking");
    return parking ? ExpressionText(static_cast<int>(ParseInteger(parking.Attribute("Exp")))) : "";
  }

  xml::Node controlA;
  xml::Node controlB;
};

TEST(ConditionedBlocks, DissolvesAnAlwaysTrueBlockAroundControls) {
  // A constant Y and a missing condition both make the block always true, so both must give the
  // same result.
  for (const std::string& condition : {ConstantCondition("Y"), std::string()}) {
    BlockTask task(If(condition) + Select("A", 1) + Update("u") + Select("B", 2) + End());
    task.Run();
    EXPECT_EQ(task.Shape(), (Shape{"Sel A", "Update u", "Sel B"}));
    EXPECT_EQ(task.LogCodes(),
              (std::vector<int>{kUnreachableOperationRemoved, kUnreachableOperationRemoved}));
    // The End is logged ahead of its If. Both entries carry the numbers from before the removal:
    // If 1, Sel A 2, Update 3, Sel B 4, End 5.
    EXPECT_EQ(task.run.ConversionLog[0].UnreachableOperationNumber, 5);
    EXPECT_EQ(task.run.ConversionLog[0].UnreachableOperationName, "End Block");
    EXPECT_EQ(task.run.ConversionLog[1].UnreachableOperationNumber, 1);
    EXPECT_TRUE(task.run.ProgramChanged);
  }
}

TEST(ConditionedBlocks, CutsAConditionedBlockIntoPartsBetweenTheControls) {
  BlockTask task(If(ExpressionCondition(3) + Modifier("B") + Direction("C")) + Update("a") +
                 Select("A", 1) + Update("b") + Select("B", 2) + Update("c") + End());
  task.Run();

  EXPECT_EQ(task.Shape(), (Shape{"If #3", "Update a", "End", "Sel A", "If #3", "Update b", "End",
                                 "Sel B", "If #3", "Update c", "End"}));
  // If, Update a, End and Sel A take the indexes 0 to 3, so index 4 is the If of the middle part.
  // It shows that modifier and direction reach the later parts too.
  xml::Node part = OperationOf(task.LogicLines().Child(4));
  EXPECT_EQ(ChildVal(part, "Modifier"), "B");
  EXPECT_EQ(ChildVal(part, "Direction"), "C");
  // Leaving ctlA goes on only under the condition; both controls are entered only under it.
  ASSERT_TRUE(task.VerificationHandler("ctlA"));
  EXPECT_EQ(task.HandlerConditionText("ctlA"), "ExpCalc('3'EXP)");
  // Update c stays guarded even though ctlB gets no handler, because the tail part has an If of
  // its own.
  EXPECT_FALSE(task.VerificationHandler("ctlB"));
  EXPECT_EQ(task.ParkingText(task.controlA), "ExpCalc('3'EXP)");
  EXPECT_EQ(task.ParkingText(task.controlB), "ExpCalc('3'EXP)");
  EXPECT_EQ(task.LogCodes(), std::vector<int>{kNewHandlerCreated});
  EXPECT_TRUE(task.run.ProgramChanged);
  EXPECT_TRUE(testing::IsWellFormed(task.Task()));
}

// The Record Main conversion reads the parts as it would have read the block: each part is
// an If with every child of the block, in the block's order.
TEST(ConditionedBlocks, EveryPartHasAllTheChildrenOfTheBlock) {
  const std::string children = ExpressionCondition(3) + "<Wait val='78'/>" + Direction("B") +
                               Modifier("B") + "<Mark val='1'/>";
  BlockTask task(Line("<BLOCK Type='I' FlowIsn='4' EndBlock='9'>" + children + "</BLOCK>") +
                 Update("a") + Select("A", 1) + Update("b") + Select("B", 2) + Update("c") + End());
  // Read before Run, which takes this block apart.
  const testing::Names original = testing::ChildNames(OperationOf(task.LogicLines().Child(0)));
  task.Run();
  ASSERT_EQ(task.Shape(), (Shape{"If #3", "Update a", "End", "Sel A", "If #3", "Update b", "End",
                                 "Sel B", "If #3", "Update c", "End"}));
  // A part takes three lines and a Select follows each of the first two, which puts the Ifs at 0,
  // 4 and 8.
  for (int line : {0, 4, 8}) {
    xml::Node part = OperationOf(task.LogicLines().Child(line));
    EXPECT_EQ(testing::ChildNames(part), original) << line;
    // FlowIsn and EndBlock are not carried over. They belong to the old block, whose end no longer
    // applies once each part has its own End.
    EXPECT_EQ(testing::AttributeNames(part), testing::Names{"Type"}) << line;
    EXPECT_EQ(part.Attribute("Type"), "I") << line;
    EXPECT_EQ(ChildVal(part, "Wait"), "78") << line;
  }
}

TEST(ConditionedBlocks, ABlockAroundOneControlGetsHeadAndTailParts) {
  BlockTask task(If(ExpressionCondition(3)) + Update("a") + Select("A", 1) + Update("c") + End());
  task.Run();
  EXPECT_EQ(task.Shape(), (Shape{"If #3", "Update a", "End", "Sel A", "If #3", "Update c", "End"}));
  ASSERT_TRUE(task.VerificationHandler("ctlA"));
  // The value is not negative, so the handler of a lone control refers to no expression. The
  // block's condition still reaches the control through its parking.
  EXPECT_EQ(ChildVal(task.VerificationHandler("ctlA"), "Condition"), "89");
  EXPECT_EQ(task.ParkingText(task.controlA), "ExpCalc('3'EXP)");
  EXPECT_TRUE(testing::IsWellFormed(task.Task()));
}

TEST(ConditionedBlocks, PlacesPartsAroundTheZoomOperations) {
  struct Case {
    const char* what;
    std::string body;
    Shape expected;
  };
  const std::string z = Modifier("Z");
  const std::string j = Modifier("J");
  // Every body is wrapped in If #3. Between two controls the part starts after the last Zoom After
  // line and ends before the next Zoom Before line: with j, x, z only x is guarded, and with z, x,
  // j, y only y is. An empty head or tail is dropped, but two adjacent controls still get an empty
  // part between them.
  const std::vector<Case> cases = {
      {"adjacent controls get an empty part",
       Select("A", 1) + Select("B", 2),
       {"Sel A", "If #3", "End", "Sel B"}},
      {"a Zoom Before operation and what follows stay out of the head",
       Update("a") + Update("z", z) + Update("b") + Select("A", 1),
       {"If #3", "Update a", "End", "Update z", "Update b", "Sel A"}},
      {"Zoom After operations stay out of the tail",
       Select("A", 1) + Update("a") + Update("j", j) + Update("b"),
       {"Sel A", "Update a", "Update j", "If #3", "Update b", "End"}},
      {"between controls the part runs from the Zoom After to the Zoom Before operation",
       Select("A", 1) + Update("j", j) + Update("x") + Update("z", z) + Select("B", 2),
       {"Sel A", "Update j", "If #3", "Update x", "End", "Update z", "Sel B"}},
      {"a Zoom After block stays out whole",
       Select("A", 1) + If(ExpressionCondition(2) + j) + Update("in") + End() + Update("x") +
           Select("B", 2),
       {"Sel A", "If #2", "Update in", "End", "If #3", "Update x", "End", "Sel B"}},
      {"a Zoom Before operation before the Zoom After one does not end the part",
       Select("A", 1) + Update("z", z) + Update("x") + Update("j", j) + Update("y") +
           Select("B", 2),
       {"Sel A", "Update z", "Update x", "Update j", "If #3", "Update y", "End", "Sel B"}},
      {"a Zoom operation inside a nested block does not cut it",
       Update("a") + If(ExpressionCondition(2)) + Update("z", z) + End() + Select("A", 1),
       {"If #3", "Update a", "If #2", "Update z", "End", "End", "Sel A"}},
  };
  for (const Case& c : cases) {
    BlockTask task(If(ExpressionCondition(3)) + c.body + End());
    task.Run();
    EXPECT_EQ(task.Shape(), c.expected) << c.what;
    EXPECT_TRUE(testing::IsWellFormed(task.Task()));
  }
}

TEST(ConditionedBlocks, SplitsANestedBlockBeforeTheBlockAroundIt) {
  BlockTask task(If(ExpressionCondition(1)) + Update("a") + If(ExpressionCondition(2)) +
                 Select("A", 1) + Update("b") + End() + Select("B", 2) + End());
  // Cutting the inner block first leaves Sel A directly inside If #1, next to Sel B. The outer cut
  // can then treat both as its own controls, and the rest of the If #2 block lands whole in its
  // middle part.
  task.Run();
  EXPECT_EQ(task.Shape(), (Shape{"If #1", "Update a", "End", "Sel A", "If #1", "If #2", "Update b",
                                 "End", "End", "Sel B"}));
  // ctlA is entered only when both blocks' conditions hold.
  EXPECT_EQ(task.ParkingText(task.controlA), "(ExpCalc('2'EXP)) And (ExpCalc('1'EXP))");
  EXPECT_TRUE(testing::IsWellFormed(task.Task()));
}

TEST(ConditionedBlocks, DissolvesAnUnreachableZoomAfterBlockAndStops) {
  // No control comes before the J block, so it cannot be reached and is dissolved despite its real
  // condition. The pass ends there: the If Y block behind it would otherwise dissolve as well.
  BlockTask task(Update("x") + If(ExpressionCondition(3) + Modifier("J")) + Select("A", 1) + End() +
                 If(ConstantCondition("Y")) + Select("B", 2) + End());
  task.Run();
  EXPECT_EQ(task.Shape(), (Shape{"Update x", "Sel A", "If Y", "Sel B", "End"}));
  EXPECT_EQ(task.LogCodes(),
            (std::vector<int>{kUnreachableOperationRemoved, kUnreachableOperationRemoved}));
}

TEST(ConditionedBlocks, StopsAtAReachableZoomBlock) {
  // Here ctlA precedes the J block, which makes it reachable. The always-true block at the end
  // shows that the pass stops rather than skipping just the J block.
  BlockTask task(Select("A", 1) + If(ExpressionCondition(3) + Modifier("J")) + Select("B", 2) +
                 End() + If(ConstantCondition("Y")) + Select("A", 1) + End());
  Shape before = task.Shape();
  task.Run();
  EXPECT_EQ(task.Shape(), before);
  EXPECT_FALSE(task.run.ProgramChanged);
}

TEST(ConditionedBlocks, NeverTouchesABlockWithoutControls) {
  // Neither block qualifies: the first has no Select at all, and the second has one with number 9,
  // which feeds no control. Even an always-true condition does not dissolve such a block.
  BlockTask task(If(ConstantCondition("Y")) + Update("u") + End() + Select("A", 1) +
                 If(ExpressionCondition(3)) + Select("Z", 9) + End());
  Shape before = task.Shape();
  task.Run();
  EXPECT_EQ(task.Shape(), before);
  EXPECT_TRUE(task.run.ConversionLog.empty());
  EXPECT_FALSE(task.run.ProgramChanged);
}

TEST(ConditionedBlocks, TurnsElseSegmentsIntoBlocksBeforeCutting) {
  BlockTask task(If(ExpressionCondition(3)) + Select("A", 1) + Update("a") + Else() + Update("u") +
                 End());
  task.Run();
  // The Else becomes a block on the new expression 4 before the cut. Only the If #3 block holds a
  // control, so the negated block stays whole.
  EXPECT_EQ(task.Shape(), (Shape{"Sel A", "If #3", "Update a", "End", "If #4", "Update u", "End"}));
  EXPECT_EQ(task.ExpressionText(4), "Not ExpCalc('3'EXP)");
  EXPECT_TRUE(testing::IsWellFormed(task.Task()));
}

TEST(ConditionedBlocks, CutsABlockWhoseConditionIsANegativeValueLikeAnExpression) {
  // The value -2 means expression 2. The parts keep the constant as written, while parking calls
  // the expression.
  BlockTask task(If(ConstantCondition("-2")) + Update("a") + Select("A", 1) + End());
  task.Run();
  EXPECT_EQ(task.Shape(), (Shape{"If -2", "Update a", "End", "Sel A"}));
  EXPECT_EQ(task.ParkingText(task.controlA), "ExpCalc('2'EXP)");
  EXPECT_TRUE(testing::IsWellFormed(task.Task()));
}

TEST(ConditionedBlocks, CutsANoBlockLikeAConditionedOne) {
  BlockTask task(If(ConstantCondition("N")) + Update("a") + Select("A", 1) + End());
  task.Run();
  EXPECT_EQ(task.Shape(), (Shape{"If N", "Update a", "End", "Sel A"}));
  // A block that never holds needs no expression: parking is switched off with a plain N.
  EXPECT_EQ(ChildVal(task.controlA.FirstChildByName("PropertyList"), "AllowParking"), "N");
}

TEST(ConditionedBlocks, HandlesAtMostTwoHundredBlocks) {
  std::string lines;
  for (int i = 0; i < 201; ++i) lines += If(ConstantCondition("Y")) + Select("A", 1) + End();
  BlockTask task(lines);
  task.Run();
  Shape shape = task.Shape();
  // Each of the 200 dissolved blocks leaves its Select and two log entries, giving 200 lines and
  // 400 entries. The last block keeps its three lines, so the total is 203.
  ASSERT_EQ(shape.size(), 200u + 3u);
  EXPECT_EQ(shape[199], "Sel A");
  EXPECT_EQ(shape[200], "If Y");
  EXPECT_EQ(task.LogCodes().size(), 400u);
}

}  // namespace
}  // namespace tavelin
