// The passes that prepare the Record Main, run in the driver's order on a task read by the
// real readers, leave a Record Main that the Record Main conversion turns into well-formed
// handlers.
#include <gtest/gtest.h>

#include "conversion/record_main.h"
#include "refinements/collect_recompute_references.h"
#include "refinements/conditioned_blocks_around_selects.h"
#include "refinements/else_blocks_to_if_blocks.h"
#include "refinements/empty_forms.h"
#include "refinements/mark_control_selects.h"
#include "refinements/remark_runs_before_selects.h"
#include "refinements/remove_never_executed.h"
#include "support/task_fixture.h"
#include "support/well_formed.h"

namespace tavelin::testing {
namespace {

struct PreparationTest : ::testing::Test, TaskFixture {
  // Collection comes first because recompute references name lines by position and must be tied to
  // them before a pass removes or moves any. The Selects are marked before the block passes run.
  // It stops short of the conversion, so a test can check the prepared Record Main and then call
  // ConvertRecordMain itself.
  void RunPreparationAndConversion() {
    run.Settings.RemoveNonExecutedOperations = true;
    CollectRecomputeReferences(run, Item);
    RemoveNeverExecutedOperations(run, Item);
    MarkControlSelects(run, Item);
    RewriteRemarkRunTypes(run, Item);
    ElseBlocksToIfBlocks(run, Item);
    PrepareConditionedBlocks(run, Item);
    MoveOperationsOfEmptyForms(run, Item);
  }

  // No control select of the Record Main stands inside a block any more.
  ::testing::AssertionResult ControlSelectsStandOutsideBlocks() const {
    int depth = 0;
    int index = 0;
    for (xml::Node line = RecordMain().FirstChild(); line; line = line.NextSibling(), ++index) {
      std::string_view kind = OperationKind(line);
      if (kind == "BLOCK" && OperationOf(line).Attribute("Type") == "I") ++depth;
      if (kind == "END_BLK") --depth;
      if (line.Mark() == kControlSelectMark && depth != 0)
        return ::testing::AssertionFailure()
               << "control select at line " << index << " depth " << depth;
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(PreparationTest, BlocksAndElseSegmentsAroundControlsConvertIntoWellFormedHandlers) {
  TaskShape shape;
  shape.Forms = ThreeControls();
  shape.Expressions = Expression(1, "A>0") + Expression(2, "B>0");
  // Covers the hard places in one task: an operation whose condition is the constant N, the second
  // Select inside block i1 with a nested block and an Else part after it, and the third Select
  // inside a block whose condition is the constant Y.
  shape.RecordMain = Select(1) + Op("never", "F", "", "<Condition val='N'/>") +
                     If("i1", "C", "", "<Condition Exp='1'/>") + Op("a", "F") + Remark("note") +
                     Select(2) + Op("b", "B") + If("i2", "C", "", "<Condition Exp='2'/>") +
                     Op("c", "F") + End("x2") + Else("e1") + Op("d", "F") + End("x1") +
                     If("i3", "C", "", "<Condition val='Y'/>") + Op("e", "F") + Select(3) +
                     Op("f", "C") + End("x3") + Op("g", "F");
  Load(shape);
  RunPreparationAndConversion();
  EXPECT_TRUE(ControlSelectsStandOutsideBlocks());
  EXPECT_TRUE(IsWellFormed(Task));

  ConvertRecordMain(run, Item.ProgramNo, Item.TaskNo, Item.TaskLogic);
  EXPECT_TRUE(IsWellFormed(Task));
  EXPECT_TRUE(Unit("C", "V", "ctlA"));
  EXPECT_TRUE(Unit("C", "V", "ctlB"));
}

TEST_F(PreparationTest, AnEmptyFormHandsItsOperationsToTheTaskPrefix) {
  TaskShape shape;
  // The only control refuses parking, so its Select gets no control mark.
  shape.Forms = Form(Control(1, "ctlA", "<AllowParking val='N'/>"));
  shape.RecordMain = Select(1) + If("i", "C", "", "<Condition val='Y'/>") + Op("a", "F") +
                     End("x") + Remark("why") + Op("b", "F");
  Load(shape);
  RunPreparationAndConversion();
  xml::Node prefix = Unit("T", "P");
  ASSERT_TRUE(prefix);
  // The five operations after the Select arrive in their old order, block and end together, behind
  // a Remark that the shape above did not contain.
  EXPECT_EQ(Tags(prefix), (std::vector<std::string>{"Remark", "i", "a", "x", "why", "b"}));
  EXPECT_TRUE(IsWellFormed(Task));
}

}  // namespace
}  // namespace tavelin::testing
