/*
 * Checks that references to Record Main lines are rewritten to the lines' new positions after
 * deletions, and that RecomputeList finds the entries of a task. The update tests first build the
 * references with collected(), then delete lines, then call the update; collected() picks its
 * lines by position and so has to run before any deletion.
 */
#include "refinements/recompute_update.h"

#include <gtest/gtest.h>

#include "conversion/task_logic.h"
#include "refinements/refinement_fixture.h"

namespace tavelin {
namespace {

using namespace refinement_testing;

// Record Main lines U1 U2 U3 U4; the recompute information names lines 2, 4 and 3.
TaskFixture taskWithRecomputeInfo() {
  return TaskFixture("<INT_RECOMP_INFO><v>2</v><v>4</v><v>3</v></INT_RECOMP_INFO><TaskLogic>" +
                     Unit("R", "M", LinesFromCode("UUUU")) + "</TaskLogic>");
}

// What the collection pass remembers: one reference per `v`, the first two in a slice.
TRecompute collected(TaskFixture& fixture, bool withInfo = true) {
  TRecompute recompute{fixture.Item.ProgramNo, fixture.Item.TaskNo, {}, {}};
  xml::Node info = fixture.Task().FirstChildByName("INT_RECOMP_INFO");
  // Without Info the references still hold their `v` nodes, so a test can show that a missing Info
  // alone stops the rewriting.
  if (withInfo) recompute.Info = info;
  xml::Node lines = fixture.Lines(0);
  const int numbers[] = {2, 4, 3};
  for (int i = 0; i < 3; ++i)
    recompute.References.push_back({numbers[i], info.Child(i), i < 2, lines.Child(numbers[i] - 1)});
  return recompute;
}

std::vector<std::string> values(TaskFixture& fixture) {
  std::vector<std::string> texts;
  for (xml::Node v = fixture.Task().FirstChildByName("INT_RECOMP_INFO").FirstChild(); v;
       v = v.NextSibling())
    texts.emplace_back(v.Text());
  return texts;
}

TEST(RecomputeUpdate, UsedReferencesFollowTheirLines) {
  TaskFixture fixture = taskWithRecomputeInfo();
  fixture.Run.Recompute.push_back({1, 5, {}, {}});  // another task
  fixture.Run.Recompute.push_back(collected(fixture));
  fixture.Lines(0).Child(0).Delete();  // line 2 is now line 1, line 4 is line 3
  UpdateRecomputeReferences(fixture.Run, fixture.Item);
  // The third value stays 3 although its line now stands at position 2, because that reference is
  // not in a slice.
  EXPECT_EQ(values(fixture), (std::vector<std::string>{"1", "3", "3"}));
  EXPECT_FALSE(fixture.Run.ProgramChanged);
}

TEST(RecomputeUpdate, DeletedLineGetsZeroAndUnusedReferenceIsNeverRewritten) {
  TaskFixture fixture = taskWithRecomputeInfo();
  fixture.Run.Recompute.push_back(collected(fixture));
  // Deleting the later line first keeps the index of the earlier one valid.
  fixture.Lines(0).Child(3).Delete();  // line 4
  fixture.Lines(0).Child(0).Delete();  // line 1: line 3 moves to 2, but it is unused
  UpdateRecomputeReferences(fixture.Run, fixture.Item);
  EXPECT_EQ(values(fixture), (std::vector<std::string>{"1", "0", "3"}));
}

TEST(RecomputeUpdate, EntryWithoutInfoChangesNothing) {
  TaskFixture fixture = taskWithRecomputeInfo();
  fixture.Run.Recompute.push_back(collected(fixture, false));
  fixture.Lines(0).Child(0).Delete();
  UpdateRecomputeReferences(fixture.Run, fixture.Item);
  EXPECT_EQ(values(fixture), (std::vector<std::string>{"2", "4", "3"}));
}

TEST(RecomputeList, FindsEachTasksEntriesInOrderWhileTheListGrowsAndChanges) {
  RecomputeList list;
  list.push_back({1, 2, {}, {}});
  list.push_back({1, 3, {}, {}});
  list.push_back({1, 2, {}, {}});
  EXPECT_EQ(list.ForTask(1, 2), (std::vector<std::size_t>{0, 2}));
  EXPECT_TRUE(list.ForTask(2, 2).empty());
  list.push_back({2, 2, {}, {}});  // added after a lookup
  EXPECT_EQ(list.ForTask(2, 2), (std::vector<std::size_t>{3}));
  // The change is made through the element, not through the list's own methods, so a lookup
  // remembered from before must not be answered from stale data.
  list[3].TaskNo = 4;  // an entry whose task changed
  EXPECT_TRUE(list.ForTask(2, 2).empty());
  EXPECT_EQ(list.ForTask(2, 4), (std::vector<std::size_t>{3}));
  EXPECT_EQ(list.ForTask(1, 3), (std::vector<std::size_t>{1}));
}

}  // namespace
}  // namespace tavelin
