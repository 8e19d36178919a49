#include "refinements/blank_remarks_in_handlers.h"

#include <gtest/gtest.h>

#include "conversion/task_logic.h"
#include "refinements/refinement_fixture.h"
#include "support/well_formed.h"

namespace tavelin {
namespace {

using namespace refinement_testing;

struct RemarkCase {
  const char* lines;
  const char* expected;
};

class BlankRemarksInHandlers : public ::testing::TestWithParam<RemarkCase> {};

TEST_P(BlankRemarksInHandlers, TidiesAGeneratedControlSuffix) {
  TaskFixture fixture("<TaskLogic>" + Unit("C", "S", LinesFromCode(GetParam().lines), "ctlA") +
                      "</TaskLogic>");
  fixture.Unit(0).SetMark(kHandlerMark);
  const bool wasWellFormed = ::tavelin::testing::MalformedParts(fixture.Task()).empty();
  RemoveBlankRemarksInHandlers(fixture.Run, fixture.Item);
  EXPECT_EQ(CodeOfLines(fixture.Lines(0)), GetParam().expected);
  if (wasWellFormed) {
    EXPECT_TRUE(::tavelin::testing::IsWellFormed(fixture.Task()));
  }
  EXPECT_FALSE(fixture.Run.ProgramChanged);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BlankRemarksInHandlers,
    ::testing::Values(RemarkCase{"bUb", "U"},        // first and last line
                      RemarkCase{"UbIUN", "UIUN"},   // before a block
                      RemarkCase{"IbUN", "IbUN"},    // second line after a block stays
                      RemarkCase{"UIbUN", "UIUN"},   // after a block from the third line on
                      RemarkCase{"UNbU", "UNU"},     // after the end of a block
                      RemarkCase{"UbNU", "UNU"},     // before the end of a block
                      RemarkCase{"bbbIUN", "IUN"},   // each deletion starts over
                      RemarkCase{"UbU", "UbU"},      // between operations it stays
                      RemarkCase{"rUr", "rUr"},      // remarks with text stay
                      RemarkCase{"bIbUN", "IbUN"},   // the first deletion moves the second up
                      RemarkCase{"UIUNbb", "UIUN"},  // trailing run
                      RemarkCase{"-bU", "-bU"},      // a line without operation is no block
                      RemarkCase{"U-b", "U-"},       // a line without operation is passed
                      RemarkCase{"bbbbbb", ""}));

TEST(BlankRemarksInHandlersUnits, OnlyGeneratedControlUnitsAreTouched) {
  TaskFixture fixture("<TaskLogic>" + Unit("C", "S", LinesFromCode("bUb"), "ctlA") +
                      Unit("H", "U", LinesFromCode("bUb"), "ctlA") +
                      Unit("C", "V", LinesFromCode("bUb"), "ctlB") + "</TaskLogic>");
  fixture.Unit(1).SetMark(kHandlerMark);
  fixture.Unit(2).SetMark(kHandlerMark);
  RemoveBlankRemarksInHandlers(fixture.Run, fixture.Item);
  EXPECT_EQ(CodeOfLines(fixture.Lines(0)), "bUb");  // written by the user
  EXPECT_EQ(CodeOfLines(fixture.Lines(1)), "bUb");  // not a control level
  EXPECT_EQ(CodeOfLines(fixture.Lines(2)), "U");
}

}  // namespace
}  // namespace tavelin
