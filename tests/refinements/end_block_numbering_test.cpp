#include "refinements/end_block_numbering.h"

#include <gtest/gtest.h>

#include "refinements/refinement_fixture.h"

namespace tavelin {
namespace {

using namespace refinement_testing;

std::pair<std::string, std::string> ends(xml::Node lines, int lineIndex) {
  return {OperationAttribute(lines, lineIndex, "EndBlock"),
          OperationAttribute(lines, lineIndex, "EndBlockSegment")};
}
using Ends = std::pair<std::string, std::string>;

TEST(EndBlockNumbering, IfAndElseOfAControlSuffix) {
  TaskFixture fixture("<TaskLogic>" +
                      Unit("C", "S", Remark() + If() + Update() + Else() + Update() + EndBlock()) +
                      "</TaskLogic>");
  NumberEndBlocks(fixture.Run, fixture.Item);
  xml::Node lines = fixture.Lines(0);
  EXPECT_EQ(ends(lines, 1), Ends("6", "4"));
  EXPECT_EQ(ends(lines, 3), Ends("6", "6"));
  EXPECT_EQ(OperationAttribute(lines, 5, "EndBlock"), "");
  EXPECT_FALSE(fixture.Run.ProgramChanged);
}

// A loop opens a level that its END_BLK closes: an If around it ends at its own END_BLK,
// and numbers that were right stay as they were.
TEST(EndBlockNumbering, LoopsAreNumberedLikeIfBlocks) {
  const std::string loop = Line("<BLOCK Type='L' EndBlock='4' EndBlockSegment='4'/>");
  TaskFixture fixture("<TaskLogic>" +
                      Unit("R", "S",
                           Line("<BLOCK Type='I' EndBlock='5' EndBlockSegment='5'/>") + loop +
                               Line("<Evaluate/>") + EndBlock() + EndBlock()) +
                      Unit("C", "V",
                           If() + Else() + Line("<BLOCK Type='L'/>") + Update() + EndBlock() +
                               EndBlock() + Line("<BLOCK Type='L'/>") + If() + EndBlock() +
                               EndBlock()) +
                      "</TaskLogic>");
  NumberEndBlocks(fixture.Run, fixture.Item);
  EXPECT_EQ(ends(fixture.Lines(0), 0), Ends("5", "5"));
  EXPECT_EQ(ends(fixture.Lines(0), 1), Ends("4", "4"));
  // 6 If, 7 Else, 8 loop, 9 Update, 10 End, 11 End, 12 loop, 13 If, 14 End, 15 End
  xml::Node lines = fixture.Lines(1);
  EXPECT_EQ(ends(lines, 0), Ends("11", "7"));
  EXPECT_EQ(ends(lines, 1), Ends("11", "11"));
  EXPECT_EQ(ends(lines, 2), Ends("10", "10"));
  EXPECT_EQ(ends(lines, 6), Ends("15", "15"));
  EXPECT_EQ(ends(lines, 7), Ends("14", "14"));
}

TEST(EndBlockNumbering, LineNumbersRunAcrossUnits) {
  TaskFixture fixture("<TaskLogic>" + Unit("R", "M", Update() + Update() + Line("")) +
                      Unit("C", "V", If() + Update() + Update() + Update() + EndBlock()) +
                      "</TaskLogic>");
  NumberEndBlocks(fixture.Run, fixture.Item);
  EXPECT_EQ(ends(fixture.Lines(1), 0), Ends("8", "8"));
}

TEST(EndBlockNumbering, NestedBlocksAndSeveralElseParts) {
  // 1 If, 2 If, 3 Else, 4 End, 5 Else, 6 Else, 7 End
  TaskFixture fixture(
      "<TaskLogic>" +
      Unit("C", "V", If() + If() + Else() + EndBlock() + Else() + Else() + EndBlock()) +
      "</TaskLogic>");
  NumberEndBlocks(fixture.Run, fixture.Item);
  xml::Node lines = fixture.Lines(0);
  EXPECT_EQ(ends(lines, 0), Ends("7", "5"));
  EXPECT_EQ(ends(lines, 1), Ends("4", "3"));
  EXPECT_EQ(ends(lines, 2), Ends("4", "4"));
  EXPECT_EQ(ends(lines, 4), Ends("7", "6"));
  EXPECT_EQ(ends(lines, 5), Ends("7", "7"));
}

TEST(EndBlockNumbering, UnclosedBlocksGetZeroAndReplaceOldValues) {
  TaskFixture fixture("<TaskLogic>" +
                      Unit("C", "V",
                           Line("<BLOCK Type='I' EndBlock='99' EndBlockSegment='98'/>") + Update() +
                               Else() + Update()) +
                      "</TaskLogic>");
  NumberEndBlocks(fixture.Run, fixture.Item);
  xml::Node lines = fixture.Lines(0);
  EXPECT_EQ(ends(lines, 0), Ends("0", "3"));
  EXPECT_EQ(ends(lines, 2), Ends("0", "0"));
  EXPECT_EQ(lines.Child(0).FirstChild().AttributeCount(), 3);  // replaced, not added
}

TEST(EndBlockNumbering, BlocksDeeperThanTenLevelsAreLeftUnchanged) {
  std::string lines;
  for (int i = 0; i < 11; ++i) lines += If();
  for (int i = 0; i < 11; ++i) lines += EndBlock();
  TaskFixture fixture("<TaskLogic>" + Unit("C", "V", lines) + "</TaskLogic>");
  NumberEndBlocks(fixture.Run, fixture.Item);
  xml::Node logicLines = fixture.Lines(0);
  EXPECT_EQ(ends(logicLines, 0), Ends("22", "22"));
  EXPECT_EQ(ends(logicLines, 9), Ends("13", "13"));  // depth 9
  EXPECT_EQ(ends(logicLines, 10), Ends("", ""));     // depth 10
}

TEST(EndBlockNumbering, AStrayEndLowersTheDepthOfLaterUnits) {
  TaskFixture fixture("<TaskLogic>" + Unit("C", "V", EndBlock()) +
                      Unit("C", "S", If() + EndBlock()) + "</TaskLogic>");
  NumberEndBlocks(fixture.Run, fixture.Item);
  // The stray end lowers the depth to -2, so the If opens at depth -1 and is not numbered.
  EXPECT_EQ(ends(fixture.Lines(1), 0), Ends("", ""));
}

}  // namespace
}  // namespace tavelin
