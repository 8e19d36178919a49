/*
 * Checks which tasks CheckConvertible marks to be skipped, and which of those it also logs as too
 * complex. Each case builds a task as text, reads it into a run and passes the single work item to
 * the check. Most cases vary where a block with a Modifier opens and closes relative to the Select
 * lines of three controls: one that spans a later control's Select rules the task out, one closed
 * before it does not. Batch tasks and tasks without a level M unit are skipped without a log
 * entry.
 */
#include "conversion/convertibility_check.h"

#include <gtest/gtest.h>

#include "support/read_program.h"
#include "support/test_project.h"

namespace tavelin {
namespace {

using testing::LineXml;
using testing::OnlineTaskXml;
using testing::ProgramXml;

// The Modifier makes the difference: a block or else line without one does not count as a Zoom
// block, as the cases with kPlainBlock show.
const std::string kZoomAfterBlock = LineXml("<BLOCK Type=\"I\"><Modifier val=\"J\"/></BLOCK>");
const std::string kPlainBlock = LineXml("<BLOCK Type=\"I\"/>");
const std::string kZoomBeforeElse = LineXml("<BLOCK Type=\"E\"><Modifier val=\"Z\"/></BLOCK>");
const std::string kEnd = LineXml("<END_BLK/>");
const std::string kUpdate = LineXml("<Update><Direction val=\"F\"/></Update>");
const std::string kSelectC =
    LineXml("<Select FieldID=\"3\" Name=\"C\"><Column val=\"3\"/><Type val=\"V\"/></Select>");

// A task with three controls ctlA/A, ctlB/B, ctlC/C and Record Main lines
// beforeA, Select A, afterA, Select B, afterB, Select C, afterC.
std::string threeControlTask(const std::string& afterA, const std::string& afterB,
                             const std::string& beforeA = "", const std::string& afterC = "") {
  // The pieces are spliced in by searching the text, so they must not contain the Select lines or
  // closing tags searched for here. A search that finds nothing makes insert throw
  // std::out_of_range.
  std::string task = OnlineTaskXml("T", afterA);
  task.insert(task.find("<LogicLine><Select FieldID=\"1\""), beforeA);
  const std::string selectB = "<LogicLine><Select FieldID=\"2\"";
  // 12 is the length of the closing LogicLine tag, which puts the insertion point just behind the
  // whole line of Select B.
  std::size_t endOfB = task.find("</LogicLine>", task.find(selectB)) + 12;
  task.insert(endOfB, afterB + kSelectC + afterC);
  task.insert(task.find("</Columns>"), "<Column name=\"Gamma\"><PropertyList/></Column>");
  task.insert(task.find("</FormEntry>"),
              "<Control><PropertyList><ControlName val=\"ctlC\"/><Data FieldID=\"3\"/>"
              "</PropertyList></Control>");
  return task;
}

// The two flags are separate because a task may be skipped silently; a logged one is also skipped
// in all cases below.
struct CheckCase {
  const char* name;
  std::string task;
  bool skipped;
  bool loggedTooComplex;
};

class ConvertibilityCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ConvertibilityCheck, MarksAndLogs) {
  const CheckCase& c = GetParam();
  ConversionRun run;
  auto doc = testing::ReadProgramIntoRun(run, ProgramXml(c.task));
  // The test looks at item 0 alone, so the program must yield exactly one task.
  ASSERT_EQ(run.TaskWorkList.size(), 1u);
  TaskWorkItem& item = run.TaskWorkList[0];
  CheckConvertible(run, item.ProgramNo, item.TaskNo, item.TaskLogic);
  EXPECT_EQ(item.TaskLogic.Mark() == kSkipMark, c.skipped);
  ASSERT_EQ(run.ConversionLog.size(), c.loggedTooComplex ? 1u : 0u);
  if (c.loggedTooComplex) {
    EXPECT_EQ(run.ConversionLog[0].ChangeCode, kTooComplexToConvert);
    EXPECT_EQ(run.ConversionLog[0].TaskDisplayNumber, "1");
  }
}

std::string batchTask() {
  std::string task = OnlineTaskXml("Batch", kUpdate);
  // 19 is the length of the TaskType element being replaced.
  task.replace(task.find("<TaskType val=\"O\"/>"), 19, "<TaskType val=\"B\"/>");
  return task;
}

std::string withoutLevelM() {
  std::string task = OnlineTaskXml("NoM", kUpdate);
  // This must match the generated unit character for character; otherwise find returns npos and
  // erase throws.
  std::string unit =
      "<LogicUnit id=\"2\" propagate=\"N\"><Level val=\"M\"/><Type val=\"M\"/></LogicUnit>";
  task.erase(task.find(unit), unit.size());
  return task;
}

// Ends are matched by nesting. In ZoomBlockAroundAClosedBlockCrossingAControl the first end closes
// the plain block, so the Zoom block is still open at Select B and the task is skipped. In
// PlainBlockAfterZoomBlockIsNoZoomBlock the first end closes the Zoom block, and only a plain
// block spans Select B, which is allowed. A Zoom block opened before Select A counts as crossing
// only if an end follows; without one the task stays convertible.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertibilityCheck,
    ::testing::Values(
        CheckCase{"ControlsWithoutZoomBlocks", OnlineTaskXml("T", kUpdate), false, false},
        CheckCase{"BatchTask", batchTask(), true, false},
        CheckCase{"NoLevelMUnit", withoutLevelM(), true, false},
        CheckCase{"ZoomBlockClosedBetweenControls",
                  threeControlTask(kZoomAfterBlock + kUpdate + kEnd, ""), false, false},
        CheckCase{"ZoomBlockCrossingSecondControl",
                  threeControlTask(kZoomAfterBlock + kUpdate, kEnd), true, true},
        CheckCase{"ZoomBlockCrossingThirdControl",
                  threeControlTask("", kZoomAfterBlock + kUpdate, "", kEnd), true, true},
        CheckCase{"ZoomBlockAfterLastControl", threeControlTask("", "", "", kZoomAfterBlock), false,
                  false},
        CheckCase{"ZoomBlockBeforeFirstControlClosingAfterIt",
                  threeControlTask(kEnd, "", kZoomAfterBlock), true, true},
        CheckCase{"ZoomBlockBeforeFirstControlWithoutEnd",
                  threeControlTask("", "", kZoomAfterBlock), false, false},
        CheckCase{"ZoomElseBeforeFirstControlEndsWithItsIf",
                  threeControlTask(kEnd, "", kPlainBlock + kZoomBeforeElse), true, true},
        CheckCase{"ZoomElseClosedWithItsIfBetweenControls",
                  threeControlTask(kPlainBlock + kUpdate + kZoomBeforeElse + kUpdate + kEnd, ""),
                  false, false},
        CheckCase{"ZoomBlockAroundAClosedBlockCrossingAControl",
                  threeControlTask(kZoomAfterBlock + kPlainBlock + kEnd, kEnd), true, true},
        CheckCase{"PlainBlockAfterZoomBlockIsNoZoomBlock",
                  threeControlTask(kZoomAfterBlock + kEnd + kPlainBlock, kEnd), false, false}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

// Besides marking a batch task, the check changes its tree: the level M unit that the generated
// task starts with is gone afterwards.
TEST(ConvertibilityCheckBatch, BatchTaskLosesItsLevelMUnit) {
  ConversionRun run;
  auto doc = testing::ReadProgramIntoRun(run, ProgramXml(batchTask()));
  TaskWorkItem& item = run.TaskWorkList[0];
  CheckConvertible(run, item.ProgramNo, item.TaskNo, item.TaskLogic);
  int levelMUnits = 0;
  // Counts over all units, so a second level M unit left behind would be noticed too.
  for (xml::Node unit = item.TaskLogic.FirstChild(); unit; unit = unit.NextSibling())
    if (unit.FirstChildByName("Level").Attribute("val") == "M") ++levelMUnits;
  EXPECT_EQ(levelMUnits, 0);
}

}  // namespace
}  // namespace tavelin
