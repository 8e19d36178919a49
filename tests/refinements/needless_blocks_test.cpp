#include "refinements/needless_blocks.h"

#include <gtest/gtest.h>

#include "refinements/refinement_fixture.h"
#include "support/well_formed.h"

namespace tavelin {
namespace {

using namespace refinement_testing;

struct BlockCase {
  const char* lines;
  const char* expected;
  int removedBlocks;  // change-11 entries
};

class NeedlessBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(NeedlessBlocks, RemovesBlocksThatGuardOnlyDataLines) {
  const BlockCase& c = GetParam();
  TaskFixture fixture("<TaskLogic>" + Unit("C", "V", LinesFromCode(c.lines), "ctlA") +
                      "</TaskLogic>");
  int operationNumber = 0;
  for (xml::Node line = fixture.Lines(0).FirstChild(); line; line = line.NextSibling())
    line.SetOperationNumber(++operationNumber);

  const bool wasWellFormed = ::tavelin::testing::MalformedParts(fixture.Task()).empty();
  RemoveNeedlessBlocks(fixture.Run, fixture.Item);

  EXPECT_EQ(CodeOfLines(fixture.Lines(0)), c.expected);
  if (wasWellFormed) {
    EXPECT_TRUE(::tavelin::testing::IsWellFormed(fixture.Task()));
  }
  EXPECT_EQ(fixture.Run.ConversionLog.size(), static_cast<std::size_t>(c.removedBlocks));
  for (const TLogData& entry : fixture.Run.ConversionLog) {
    EXPECT_EQ(entry.ChangeCode, kOperationRemoved);
    EXPECT_EQ(entry.RemovedOperationName, "Block");
  }
  EXPECT_EQ(fixture.Run.ProgramChanged, std::string(c.lines) != c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, NeedlessBlocks,
    ::testing::Values(BlockCase{"UISrNU", "USrU", 1},    // a Select and a remark only
                      BlockCase{"IUN", "IUN", 0},        // guards an Update
                      BlockCase{"ISESN", "ISESN", 0},    // an If with an Else stays
                      BlockCase{"IUESN", "IUESN", 0},    // the Else keeps its own lines
                      BlockCase{"IISNN", "S", 2},        // inner first, outer a sweep later
                      BlockCase{"IIUNSN", "IIUNSN", 0},  // nested If guarding an Update
                      BlockCase{"ILlN", "Ll", 1}, BlockCase{"IN", "", 1},  // an empty block
                      BlockCase{"I-N", "I-N", 0},  // a line without operation is no data
                      BlockCase{"ISr", "ISr", 0},  // no end: passed over
                      // A loop around data lines alone does nothing either; it goes with
                      // its END_BLK, never one without the other.
                      BlockCase{"UWSrNU", "USrU", 1}, BlockCase{"WUN", "WUN", 0},
                      BlockCase{"IWNN", "", 2},    // an empty loop, then the If around it
                      BlockCase{"WIrNN", "r", 2},  // the If inside, then the loop
                      BlockCase{"IWUNSN", "IWUNSN", 0}, BlockCase{"IEWUNN", "IEWUNN", 0},
                      BlockCase{"IEWNN", "IEN", 1}));  // the empty loop of an Else part

TEST(NeedlessBlocksUnits, EveryUnitIsSweptAndUnnumberedBlocksAreNotLogged) {
  TaskFixture fixture("<TaskLogic>" + Unit("R", "M", LinesFromCode("DISN")) +
                      Unit("C", "V", LinesFromCode("IrN")) + "</TaskLogic>");
  fixture.Lines(0).Child(1).SetOperationNumber(7);
  RemoveNeedlessBlocks(fixture.Run, fixture.Item);
  EXPECT_EQ(CodeOfLines(fixture.Lines(0)), "DS");
  EXPECT_EQ(CodeOfLines(fixture.Lines(1)), "r");
  ASSERT_EQ(fixture.Run.ConversionLog.size(), 1u);
  EXPECT_EQ(fixture.Run.ConversionLog[0].RemovedOperationNumber, 7);
}

TEST(NeedlessBlocksUnits, EachSweepVisitsTheUnitsInTheirOrder) {
  TaskFixture fixture("<TaskLogic>" + Unit("C", "V", LinesFromCode("IISNN"), "ctlA") +
                      Unit("C", "V", LinesFromCode("IUN"), "ctlB") +
                      Unit("C", "V", LinesFromCode("ISN"), "ctlC") + "</TaskLogic>");
  int operationNumber = 0;
  for (int unit = 0; unit < 3; ++unit)
    for (xml::Node line = fixture.Lines(unit).FirstChild(); line; line = line.NextSibling())
      line.SetOperationNumber(++operationNumber);
  RemoveNeedlessBlocks(fixture.Run, fixture.Item);
  EXPECT_EQ(CodeOfLines(fixture.Lines(0)), "S");
  EXPECT_EQ(CodeOfLines(fixture.Lines(1)), "IUN");
  EXPECT_EQ(CodeOfLines(fixture.Lines(2)), "S");
  std::vector<int> removed;
  for (const TLogData& entry : fixture.Run.ConversionLog)
    removed.push_back(entry.RemovedOperationNumber);
  // The inner block of the first unit and the block of the last go in the first sweep, the
  // outer block of the first unit in the second.
  EXPECT_EQ(removed, (std::vector<int>{2, 9, 1}));
}

TEST(NeedlessBlocksUnits, DeepNestingStopsAfterAHundredSweeps) {
  std::string lines;
  for (int i = 0; i < 120; ++i) lines += 'I';
  lines += 'S';
  for (int i = 0; i < 120; ++i) lines += 'N';
  TaskFixture fixture("<TaskLogic>" + Unit("C", "V", LinesFromCode(lines)) + "</TaskLogic>");
  RemoveNeedlessBlocks(fixture.Run, fixture.Item);
  EXPECT_EQ(CodeOfLines(fixture.Lines(0)), std::string(20, 'I') + "S" + std::string(20, 'N'));
}

}  // namespace
}  // namespace tavelin
