// Operations that the Record Main conversion moves into handlers instead of copying them: the
// document must be the one copies give wherever it can be seen, after the Record Main
// clean-up and when the passes stop before it.
#include "conversion/moved_operations.h"

#include <gtest/gtest.h>

#include "conversion/record_main.h"
#include "refinements/mark_control_selects.h"
#include "refinements/name_blank_controls.h"
#include "refinements/needless_blocks.h"
#include "refinements/record_main_cleanup.h"
#include "support/task_fixture.h"

namespace tavelin {
namespace {

using testing::Else;
using testing::End;
using testing::If;
using testing::Op;
using testing::Remark;
using testing::Select;
using testing::TaskShape;
using testing::Verify;

struct Rules {
  bool forward;
  bool backward;
  int verifyErrorInto;
};

struct Outcome {
  std::string text;
  std::vector<int> codes;
  int hollowRecordMainLines = 0;  // lines left without an operation before the clean-up
};

int hollowLines(xml::Node lines) {
  int count = 0;
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling())
    if (!line.FirstChild()) ++count;
  return count;
}

// Converts one task as the driver does up to the Record Main clean-up; `cleanUp` false stops
// right before it, as an error would.
Outcome convert(const std::string& recordMain, const Rules& rules, bool move, bool cleanUp) {
  testing::TaskFixture f;
  TaskShape shape;
  shape.RecordMain = recordMain;
  shape.Forms = testing::ThreeControls();
  f.Load(shape);
  ConversionRun& run = f.run;
  run.CombineForward = rules.forward;
  run.CombineBackward = rules.backward;
  run.Settings.ConvertVerifyErrorInto = rules.verifyErrorInto;
  TaskWorkItem& item = run.TaskWorkList.at(0);
  MarkControlSelects(run, item);
  NameBlankControls(run, item);
  run.MovedOperations.Enable(move);
  run.CurrentItem = 0;  // as the pass runner says of the first item of its list
  RecordMainConversionPass(run, item);
  Outcome outcome;
  outcome.hollowRecordMainLines = hollowLines(GetRecordMainLogicLines(item.TaskLogic));
  RemoveNeedlessBlocks(run, item);
  if (cleanUp) ClearRecordMain(run, item);
  run.MovedOperations.PutBack();
  outcome.text = f.doc->ToString();
  for (const TLogData& entry : run.ConversionLog) {
    outcome.codes.push_back(entry.ChangeCode);
    outcome.codes.push_back(entry.UnreachableOperationNumber);
    outcome.codes.push_back(entry.RemovedOperationNumber);
  }
  return outcome;
}

TEST(MovedOperations, GiveTheDocumentCopiesGiveAfterTheCleanUpAndWhenThePassesStopBeforeIt) {
  const std::string recordMains[] = {
      // Every way an operation goes, a Verify Error (its Mode is set on the copies) and an
      // operation after it, and a last segment without a next control.
      Select(1) + Remark("r1") + Op("f", "F") + Op("b", "B") + Op("c", "C") + Verify("v", "C") +
          Op("after", "F") + Op("back", "B") + Select(2) + Remark("r2") + Op("last", "C"),
      // Blocks stay in the Record Main; the one that holds only a remark is needless there,
      // the one whose operation moved out is not.
      Select(1) + If("if", "C") + Op("in", "C") + Else("else") + Op("in2", "B") + End("end") +
          If("data", "C") + Remark("only") + End("dataEnd") + Select(2) + Op("u", "C"),
      // Zoom operations are copied, the Next Field raise is not in the way.
      Select(1) + Op("zoomAfter", "C", "J") + Op("u", "F") + Select(2) + Op("u2", "B") +
          Op("zoomBefore", "C", "Z") + Select(3),
      // An operation without a Direction and one whose Direction is not a way.
      Select(1) + Op("none", "") + Op("odd", "X") + Verify("v", "B", "W") + Select(2),
  };
  const Rules rules[] = {{true, true, 0}, {true, false, 1}, {false, true, 1}, {true, true, 1}};
  for (const std::string& recordMain : recordMains) {
    for (const Rules& r : rules) {
      for (bool cleanUp : {true, false}) {
        SCOPED_TRACE(recordMain + (cleanUp ? " cleaned up" : " stopped before the clean-up") +
                     " forward " + std::to_string(r.forward) + " backward " +
                     std::to_string(r.backward) + " verify " + std::to_string(r.verifyErrorInto));
        const Outcome copied = convert(recordMain, r, false, cleanUp);
        const Outcome moved = convert(recordMain, r, true, cleanUp);
        EXPECT_EQ(copied.hollowRecordMainLines, 0);
        EXPECT_EQ(moved.text, copied.text);
        EXPECT_EQ(moved.codes, copied.codes);
      }
    }
  }
  // The moves did happen: the Record Main lines of the operations were left empty.
  EXPECT_EQ(convert(recordMains[0], rules[0], true, true).hollowRecordMainLines, 7);
}

// A task of three controls converted with moves; its Record Main lines are returned.
struct MovedTask {
  testing::TaskFixture f;
  xml::Node lines;

  MovedTask() {
    TaskShape shape;
    shape.RecordMain = Select(1) + Op("f", "F") + Op("c", "C") + Select(2);
    shape.Forms = testing::ThreeControls();
    f.Load(shape);
    f.run.CombineForward = f.run.CombineBackward = true;
    TaskWorkItem& item = f.run.TaskWorkList.at(0);
    MarkControlSelects(f.run, item);
    NameBlankControls(f.run, item);
    f.run.MovedOperations.Enable(true);
    f.run.CurrentItem = 0;
    RecordMainConversionPass(f.run, item);
    lines = GetRecordMainLogicLines(item.TaskLogic);
  }
};

TEST(MovedOperations, CleanUpKeepsTheMovesOfItsTaskAndPutsBackThoseOfTasksItPassedOver) {
  {
    MovedTask task;
    ASSERT_EQ(hollowLines(task.lines), 2);
    // The clean-up of a later item: this task was passed over, so its lines get their
    // operations back as they were, though the backward copy of "c" goes with Direction B.
    task.f.run.MovedOperations.Keep(1);
    EXPECT_EQ(hollowLines(task.lines), 0);
    EXPECT_EQ(ChildVal(task.lines.Child(2).FirstChild(), "Direction"), "C");
    EXPECT_EQ(ChildVal(task.f.TaggedOperation(task.f.Unit("C", "V", "ctlB"), "c"), "Direction"),
              "B");
  }
  {
    MovedTask task;
    // The clean-up of the task itself keeps its moves: nothing comes back afterwards.
    task.f.run.MovedOperations.Keep(0);
    task.f.run.MovedOperations.PutBack();
    EXPECT_EQ(hollowLines(task.lines), 2);
  }
}

// Only an item of the passes' own list is sure to reach the clean-up; one the pass runner
// did not hand out is copied.
TEST(MovedOperations, ItemOutsideThePassListIsCopied) {
  testing::TaskFixture f;
  TaskShape shape;
  shape.RecordMain = Select(1) + Op("f", "F") + Select(2);
  shape.Forms = testing::ThreeControls();
  f.Load(shape);
  f.run.MovedOperations.Enable(true);
  TaskWorkItem outside = f.run.TaskWorkList.at(0);
  RecordMainConversionPass(f.run, outside);
  EXPECT_EQ(hollowLines(GetRecordMainLogicLines(outside.TaskLogic)), 0);
  EXPECT_EQ(f.Tags(f.Unit("C", "V", "ctlA")), std::vector<std::string>{"f"});
}

}  // namespace
}  // namespace tavelin
