/*
 * Checks that clearing the Record Main removes every line that is not a data view source, Select,
 * link, link end or remark, in the first Record Main alone, without logging or flagging a change.
 */
#include "refinements/record_main_cleanup.h"

#include <gtest/gtest.h>

#include "refinements/refinement_fixture.h"

namespace tavelin {
namespace {

using namespace refinement_testing;

TEST(RecordMainCleanup, KeepsDataViewLinesSelectsLinksAndRemarks) {
  TaskFixture fixture("<TaskLogic>" + Unit("C", "V", LinesFromCode("U")) +
                      Unit("R", "M", LinesFromCode("DSUrSLIUNl-U")) +
                      Unit("R", "M", LinesFromCode("U")) + "</TaskLogic>");
  ClearRecordMain(fixture.Run, fixture.Item);
  // Three Updates, the If with its end and the line without operation go; the rest keep their
  // order.
  EXPECT_EQ(CodeOfLines(fixture.Lines(1)), "DSrSLl");
  EXPECT_EQ(CodeOfLines(fixture.Lines(0)), "U");  // not the Record Main
  EXPECT_EQ(CodeOfLines(fixture.Lines(2)), "U");  // only the first Record Main
  EXPECT_EQ(fixture.Item.TaskLogic.ChildCount(), 3);
  EXPECT_FALSE(fixture.Run.ProgramChanged);
  EXPECT_TRUE(fixture.Run.ConversionLog.empty());
}

TEST(RecordMainCleanup, TaskWithoutRecordMainIsLeftAlone) {
  TaskFixture fixture("<TaskLogic>" + Unit("T", "P", LinesFromCode("U")) + "</TaskLogic>");
  ClearRecordMain(fixture.Run, fixture.Item);
  EXPECT_EQ(CodeOfLines(fixture.Lines(0)), "U");
}

}  // namespace
}  // namespace tavelin
