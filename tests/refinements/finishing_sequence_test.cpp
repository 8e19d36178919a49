// The finishing passes in the driver's order after a real Record Main conversion.
#include <gtest/gtest.h>

#include "conversion/record_main.h"
#include "refinements/blank_remarks_in_handlers.h"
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

  void ConvertAndFinish(const std::string& recordMain) {
    TaskShape shape;
    shape.RecordMain = recordMain;
    shape.Forms = testing::ThreeControls();
    f.Load(shape);
    ConversionRun& run = f.run;
    TaskWorkItem& item = f.Item;
    MarkControlSelects(run, item);
    NameBlankControls(run, item);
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

}  // namespace
}  // namespace tavelin
