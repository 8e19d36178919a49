// The finishing passes in the driver's order after a real Record Main conversion.
#include <gtest/gtest.h>

#include "conversion/record_main.h"
#include "refinements/blank_remarks_in_handlers.h"
#include "refinements/conditioned_blocks_around_selects.h"
#include "refinements/empty_handlers.h"
#include "refinements/end_block_numbering.h"
#include "refinements/flow_numbering.h"
#include "refinements/handler_block_to_condition.h"
#include "refinements/handler_sorting.h"
#include "refinements/level_to_main_level.h"
#include "refinements/link_ends.h"
#include "refinements/mark_control_selects.h"
#include "refinements/name_blank_controls.h"
#include "refinements/needless_blocks.h"
#include "refinements/record_main_cleanup.h"
#include "refinements/tabbing_order.h"
#include "support/task_fixture.h"
#include "support/well_formed.h"

namespace tavelin {
namespace {

using testing::If;
using testing::IsWellFormed;
using testing::Op;
using testing::Remark;
using testing::Select;
using testing::TaskShape;

struct FinishingSequenceTest : ::testing::Test {
  testing::TaskFixture f;

  void ConvertAndFinish(const std::string& recordMain, const std::string& expressions = "") {
    TaskShape shape;
    shape.RecordMain = recordMain;
    shape.Forms = testing::ThreeControls();
    shape.Expressions = expressions;
    f.Load(shape);
    ConversionRun& run = f.run;
    TaskWorkItem& item = f.Item;
    MarkControlSelects(run, item);
    NameBlankControls(run, item);
    PrepareConditionedBlocks(run, item);
    ConvertRecordMain(run, item.ProgramNo, item.TaskNo, item.TaskLogic);
    ChangeLevelToMainLevel(run, item);
    RemoveBlankRemarksInHandlers(run, item);
    SortTaskHandlers(run, item);
    RemoveNeedlessBlocks(run, item);
    ClearRecordMain(run, item);
    DeleteEmptyHandlers(run, item);
    MoveHandlerBlockToCondition(run, item);
    NumberEndBlocks(run, item);
    RenumberFlowIdentifiers(run, item);
    SetLinkSortTypes(run, item);
    SetFormTabbingOrder(run, item);
  }
};

// The road of one task: ctlA's handler keeps the Update, ctlB's empty backward target goes
// and so does its "New Handler created" entry.
TEST_F(FinishingSequenceTest, RoadOfOneTask) {
  ConvertAndFinish(Select(1) + Op("upd", "F") + Select(2));

  EXPECT_EQ(f.CountUnits("C", "V", "ctlA"), 1);
  EXPECT_EQ(f.CountUnits("C", "V", "ctlB"), 0);
  EXPECT_EQ(f.LoggedCodes(), (std::vector<int>{10, 999}));
  EXPECT_EQ(f.Tags(f.Unit("R", "M")), (std::vector<std::string>{"Select", "Select"}));
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(FinishingSequenceTest, ConvertedBlocksStayWellFormedAndNumbered) {
  ConvertAndFinish(Select(1) + Remark("lead", "1") + If("if", "C") + Op("f", "F") + Op("b", "B") +
                   testing::End("end") + Select(2) + Op("u", "C") + Select(3));
  EXPECT_TRUE(IsWellFormed(f.Task));
  // Every operation of every unit carries its flow number, counted from 2.
  int expected = 2;
  for (xml::Node unit = f.TaskLogic().FirstChild(); unit; unit = unit.NextSibling())
    for (xml::Node line = unit.FirstChildByName("LogicLines").FirstChild(); line;
         line = line.NextSibling(), ++expected)
      EXPECT_EQ(line.FirstChild().Attribute("FlowIsn"), std::to_string(expected));
  // Every If names a block end within the task.
  for (xml::Node unit = f.TaskLogic().FirstChild(); unit; unit = unit.NextSibling())
    for (xml::Node line = unit.FirstChildByName("LogicLines").FirstChild(); line;
         line = line.NextSibling())
      if (line.FirstChild().Name() == "BLOCK") {
        EXPECT_GT(ParseInt32(line.FirstChild().Attribute("EndBlock")), 0);
      }
}

// The log tells of the file written. A conditioned block around the controls leaves an empty
// part block before the first control (only a Zoom Before operation stands there); its lines
// are moved into the Control Prefix and Suffix, which then hold nothing but a needless block
// and go: the moves and the handlers are not told of.
TEST_F(FinishingSequenceTest, MovesIntoLinesThatAreDeletedAfterwardsAreNotLogged) {
  ConvertAndFinish(If("guard", "C", "S", "<Condition Exp='1' val='-1'/>") + Op("zoom", "F", "Z") +
                       Select(1) + Op("u", "F") + Select(2) + testing::End("end"),
                   testing::Expression(1, "A>0"));
  EXPECT_EQ(f.CountUnits("C", "P", "ctlA"), 0);
  EXPECT_EQ(f.CountUnits("C", "S", "ctlA"), 0);
  for (const TLogData& entry : f.run.ConversionLog) {
    EXPECT_TRUE(entry.ChangeCode < 12 || entry.ChangeCode > 14)
        << entry.ChangeCode << entry.Details;
    if (entry.ChangeCode != kNewHandlerCreated) continue;
    EXPECT_EQ(entry.Details.view().find("Control Prefix"), std::string::npos) << entry.Details;
    EXPECT_EQ(entry.Details.view().find("Control Suffix"), std::string::npos) << entry.Details;
  }
  EXPECT_TRUE(IsWellFormed(f.Task));
}

// A Zoom After block before the first control can never run: it is logged as removed once,
// not again when its marked lines are deleted.
TEST_F(FinishingSequenceTest, ABlockLoggedAsRemovedIsNotLoggedAgainWhenDeleted) {
  ConvertAndFinish(If("zoom", "C", "J") + Op("a", "F", "J") + testing::End("end") +
                   Op("u", "F", "S") + Select(1) + Op("v", "F") + Select(2));
  std::vector<int> removals;
  for (const TLogData& entry : f.run.ConversionLog)
    if (entry.ChangeCode == kUnreachableOperationRemoved || entry.ChangeCode == kOperationRemoved)
      removals.push_back(entry.ChangeCode);
  EXPECT_EQ(removals, (std::vector<int>{6, 6, 6}));
  EXPECT_TRUE(IsWellFormed(f.Task));
}

}  // namespace
}  // namespace tavelin
