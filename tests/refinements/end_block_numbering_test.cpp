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

// From version 13000 on the platform stores the closing line's FlowIsn, which is its task
// line number + 1; a block without a closing line keeps 0.
TEST(EndBlockNumbering, EndsFollowTheRunsScheme) {
  struct Case {
    BlockEndScheme scheme;
    Ends ifEnds, elseEnds, unclosedEnds;
  };
  const Case cases[] = {
      {BlockEndScheme::TaskLineNumber, {"6", "4"}, {"6", "6"}, {"0", "0"}},
      {BlockEndScheme::FlowIsn, {"7", "5"}, {"7", "7"}, {"0", "0"}},
  };
  for (const Case& c : cases) {
    TaskFixture fixture(
        "<TaskLogic>" +
        Unit("C", "S", Remark() + If() + Update() + Else() + Update() + EndBlock()) +
        Unit("C", "V", If()) + "</TaskLogic>");
    fixture.Run.BlockEnds = c.scheme;
    NumberEndBlocks(fixture.Run, fixture.Item);
    EXPECT_EQ(ends(fixture.Lines(0), 1), c.ifEnds);
    EXPECT_EQ(ends(fixture.Lines(0), 3), c.elseEnds);
    EXPECT_EQ(ends(fixture.Lines(1), 0), c.unclosedEnds);
  }
}

// A program whose blocks clearly store their ends under one scheme keeps to it, whatever its
// file's version says: at least three blocks of one scheme and none of the other.
TEST(EndBlockNumbering, TheProgramsOwnBlocksDecideTheSchemeWhenTheyAgree) {
  // Two tasks; their blocks end at task lines 2, 4 and 6 of the first and 2 of the second.
  auto task = [](const std::string& end1, const std::string& end2, const std::string& end3) {
    auto block = [](const std::string& end) {
      return end.empty() ? If() : Line("<BLOCK Type='I' EndBlock='" + end + "'/>");
    };
    return Unit("C", "S",
                block(end1) + EndBlock() + block(end2) + EndBlock() + block(end3) + EndBlock());
  };
  struct Case {
    const char* what;
    BlockEndScheme fromVersion;
    std::string first, second;
    BlockEndScheme expected;
  };
  const Case cases[] = {
      {"three line numbers", BlockEndScheme::FlowIsn, task("2", "4", "6"), task("", "", ""),
       BlockEndScheme::TaskLineNumber},
      {"three FlowIsns over two tasks", BlockEndScheme::TaskLineNumber, task("3", "5", ""),
       task("3", "", ""), BlockEndScheme::FlowIsn},
      {"two are too few", BlockEndScheme::TaskLineNumber, task("3", "5", ""), task("", "", ""),
       BlockEndScheme::TaskLineNumber},
      {"three against one", BlockEndScheme::TaskLineNumber, task("3", "5", "7"), task("2", "", ""),
       BlockEndScheme::TaskLineNumber},
      {"other numbers count for neither", BlockEndScheme::FlowIsn, task("2", "4", "6"),
       task("9", "", ""), BlockEndScheme::TaskLineNumber},
  };
  for (const Case& c : cases) {
    TaskFixture first("<TaskLogic>" + c.first + "</TaskLogic>");
    TaskFixture second("<TaskLogic>" + c.second + "</TaskLogic>");
    first.Run.BlockEnds = c.fromVersion;
    first.Run.TaskWorkList = {first.Item, second.Item};
    FollowTheStoredBlockEnds(first.Run);
    EXPECT_EQ(first.Run.BlockEnds, c.expected) << c.what;
  }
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
