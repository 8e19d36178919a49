/*
 * Checks what MoveOperationsOfEmptyForms does with the Record Main operations of a task whose form
 * has no control to park on. The setting decides whether they are copied to the Task Prefix,
 * copied to a new logic unit, or left while the task is marked to be skipped. EmptyFormTask loads
 * the lines and stores the setting, and the tests add controls themselves where they need them.
 * The Record Main lines stay in place in each case, so results are read from the target units, the
 * log and the mark on the task logic.
 */
#include "refinements/empty_forms.h"

#include <gtest/gtest.h>

#include "refinements/record_main_fixture.h"

namespace tavelin {
namespace {

using test::ConstantCondition;
using test::Op;
using test::RecordMainTask;
using test::Remark;
using test::Select;
using test::Update;
using Shape = std::vector<std::string>;

// The line put in front of the copied operations, as ShapeOf renders it: a remark of type 2 with
// its text in quotes.
const char* const kWhyRemark = "Rem2 \"Created by Tavelin because no Controls appear on Form\"";

// A Task Prefix that already holds one line, used to tell appending from creating.
const std::string kTaskPrefixUnit =
    "<LogicUnit id='7'><Level val='T'/><Type val='P'/><LogicLines>" + Update("existing") +
    "</LogicLines></LogicUnit>";

// Controls are left out of the constructor, so a task without any AddControl call stands for a
// form with no controls at all.
struct EmptyFormTask : RecordMainTask {
  explicit EmptyFormTask(const std::string& lines, int setting = kEmptyFormsTaskPrefix,
                         const std::string& furtherUnits = "")
      : RecordMainTask(lines, "", furtherUnits) {
    run.Settings.ConvertEmptyForms = setting;
  }
  void Run() { MoveOperationsOfEmptyForms(run, item); }
};

TEST(EmptyForms, MovesTheOperationsOfAFormWithoutParkableControlsToTheTaskPrefix) {
  EmptyFormTask task(Select("A", 1) + Remark("2", "why") + Update("u", ConstantCondition("Y")) +
                     Remark("0", "plain") + Op("LNK", "l") + Op("END_LINK", "") +
                     Op("DATAVIEW_SRC", "d") + Op("CallTask", "c"));
  // The control exists but does not allow parking, so the form still counts as empty although a
  // Select feeds it.
  task.AddControl(1, "ctlA", "N");
  task.MarkControlSelects();
  xml::Node update = task.LogicLines().Child(2);
  // Set before the run to show that the copy takes the mark along with the operation number.
  update.SetMark(kDeleteMark);
  task.Run();

  std::vector<xml::Node> prefixes = task.Units("T", "P");
  ASSERT_EQ(prefixes.size(), 1u);
  xml::Node lines = prefixes[0].FirstChildByName("LogicLines");
  // Three of the eight lines are copied. The Select, the link lines, the data-view source and the
  // type 0 remark stay behind, while the type 2 remark goes along.
  EXPECT_EQ(RecordMainTask::ShapeOf(lines),
            (Shape{kWhyRemark, "Rem2 why", "Update u", "CallTask c"}));
  // The explanatory remark and "why" come first, so the copied Update is at index 2.
  xml::Node copy = lines.Child(2);
  EXPECT_EQ(copy.OperationNumber(), update.OperationNumber());
  EXPECT_EQ(copy.Mark(), kDeleteMark);
  EXPECT_EQ(ChildVal(OperationOf(copy), "Condition"), "Y");
  EXPECT_EQ(task.Shape().size(), 8u) << "the Record Main lines stay";
  EXPECT_EQ(task.LogCodes(), (std::vector<int>{kNewHandlerCreated, kTaskWithoutControls}));
  EXPECT_EQ(task.run.ConversionLog[1].Details, "   Operations moved to Task Prefix");
  EXPECT_TRUE(task.run.ProgramChanged);
}

TEST(EmptyForms, AppendsAfterTheLinesOfAnExistingTaskPrefix) {
  EmptyFormTask task(Update("u"), kEmptyFormsTaskPrefix, kTaskPrefixUnit);
  task.Run();
  std::vector<xml::Node> prefixes = task.Units("T", "P");
  ASSERT_EQ(prefixes.size(), 1u);
  EXPECT_EQ(RecordMainTask::ShapeOf(prefixes[0].FirstChildByName("LogicLines")),
            (Shape{"Update existing", kWhyRemark, "Update u"}));
  // No entry for a new handler, since the prefix was already there.
  EXPECT_EQ(task.LogCodes(), std::vector<int>{kTaskWithoutControls});
}

TEST(EmptyForms, EveryRunMakesItsOwnNewLogicUnit) {
  EmptyFormTask task(Update("u"), kEmptyFormsNewLogicUnit);
  task.Run();
  // The first run leaves the Record Main lines in place, so the second finds them again and adds
  // another unit instead of reusing the first.
  task.Run();
  std::vector<xml::Node> units = task.Units("C", "V");
  ASSERT_EQ(units.size(), 2u);
  for (xml::Node unit : units) {
    EXPECT_FALSE(unit.FirstChildByName("TXT"));
    EXPECT_EQ(RecordMainTask::ShapeOf(unit.FirstChildByName("LogicLines")),
              (Shape{kWhyRemark, "Update u"}));
  }
  EXPECT_EQ(task.run.ConversionLog.back().Details, "   Operations moved to New Logic Unit");
}

TEST(EmptyForms, LeavesTheTaskAloneWhenThereIsNothingToMoveOrAControlToHangItOn) {
  struct Case {
    const char* what;
    std::string lines;
    int setting;
  };
  // The two ways to stay untouched: no line worth moving, where remarks of type 0 and 1 do not
  // count, or a Select that feeds ctlB, which allows parking.
  const std::vector<Case> cases = {
      {"only data-view lines and plain remarks",
       Select("A", 1) + Op("LNK", "l") + Op("END_LINK", "") + Op("DATAVIEW_SRC", "d") +
           Remark("0", "plain") + Remark("1", "other"),
       kEmptyFormsTaskPrefix},
      {"a Select feeds a parkable control", Select("B", 2) + Update("u"), kEmptyFormsTaskPrefix},
  };
  for (const Case& c : cases) {
    EmptyFormTask task(c.lines, c.setting);
    task.AddControl(1, "ctlA", "N");
    task.AddControl(2, "ctlB");
    task.Run();
    EXPECT_TRUE(task.Units("T", "P").empty()) << c.what;
    EXPECT_TRUE(task.Units("C", "V").empty()) << c.what;
    EXPECT_TRUE(task.run.ConversionLog.empty()) << c.what;
    EXPECT_FALSE(task.run.ProgramChanged) << c.what;
  }
}

// Ignoring empty forms leaves such a task to the user: it is kept from every later pass, so
// that its operations are not stripped from a Record Main that no handler took them from.
// A task with a control, or with nothing to move, is converted as usual.
TEST(EmptyForms, IgnoredEmptyFormKeepsItsTaskFromTheConversion) {
  struct Case {
    const char* what;
    std::string lines;
    int setting;
    bool skipped;
  };
  // The value -1, with no item chosen, must act like Ignore. The last two cases show that the
  // setting alone does not skip a task: the form must be empty and have something to move.
  const std::vector<Case> cases = {
      {"the setting says Ignore", Update("u"), kEmptyFormsIgnore, true},
      {"no item is selected", Update("u"), -1, true},
      {"Ignore, but a Select feeds a parkable control", Select("B", 2) + Update("u"),
       kEmptyFormsIgnore, false},
      {"Ignore, but only plain remarks", Select("A", 1) + Remark("0", "plain"), kEmptyFormsIgnore,
       false},
  };
  for (const Case& c : cases) {
    EmptyFormTask task(c.lines, c.setting);
    task.AddControl(1, "ctlA", "N");
    task.AddControl(2, "ctlB");
    const std::vector<std::string> before = task.Shape();
    task.Run();
    // Compared in both directions, so a mark that is set wrongly fails as much as a missing one.
    EXPECT_EQ(task.item.TaskLogic.Mark() == kSkipMark, c.skipped) << c.what;
    EXPECT_EQ(task.Shape(), before) << c.what;
    EXPECT_TRUE(task.Units("T", "P").empty()) << c.what;
    EXPECT_TRUE(task.Units("C", "V").empty()) << c.what;
    EXPECT_TRUE(task.run.ConversionLog.empty()) << c.what;
    EXPECT_FALSE(task.run.ProgramChanged) << c.what;
  }
}

}  // namespace
}  // namespace tavelin
