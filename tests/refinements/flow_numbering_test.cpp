/*
 * Checks that one running flow number, starting at 2, is written across the logic units of a task
 * without flagging the program as changed.
 */
#include "refinements/flow_numbering.h"

#include <gtest/gtest.h>

#include "refinements/refinement_fixture.h"

namespace tavelin {
namespace {

using namespace refinement_testing;

TEST(FlowNumbering, NumbersEveryLineOfEveryUnitFromTwo) {
  TaskFixture fixture("<TaskLogic>" + Unit("R", "M", Line("<Update FlowIsn='40'/>") + Remark()) +
                      "<NotAUnit><LogicLines>" + Update() + "</LogicLines></NotAUnit>" +
                      Unit("C", "V", Update() + Line("") + If()) + "</TaskLogic>");
  RenumberFlowIdentifiers(fixture.Run, fixture.Item);

  EXPECT_EQ(OperationAttribute(fixture.Lines(0), 0, "FlowIsn"), "2");
  EXPECT_EQ(OperationAttribute(fixture.Lines(0), 1, "FlowIsn"), "3");
  EXPECT_EQ(OperationAttribute(fixture.Lines(1), 0, "FlowIsn"), "");  // not a logic unit
  // The count runs on from the first unit's 2 and 3; the skipped element uses up no number.
  EXPECT_EQ(OperationAttribute(fixture.Lines(2), 0, "FlowIsn"), "4");
  EXPECT_EQ(OperationAttribute(fixture.Lines(2), 2, "FlowIsn"), "6");  // the empty line counts
  // The old FlowIsn of 40 is overwritten rather than joined by a second attribute.
  EXPECT_EQ(fixture.Lines(0).Child(0).FirstChild().AttributeCount(), 1);
  EXPECT_FALSE(fixture.Run.ProgramChanged);
}

}  // namespace
}  // namespace tavelin
