/*
 * Checks how CollectRecomputeReferences turns the numbers in a task's INT_RECOMP_INFO into
 * references to logic lines, and which of them the selects' slices mark as used. Each test builds
 * a small task from select and update lines, runs the function on it and reads the entry appended
 * to the run's Recompute list. Two numberings meet here, both starting at 1: a value counts logic
 * lines, while a slice counts the references collected from those values.
 */
#include "refinements/collect_recompute_references.h"

#include <gtest/gtest.h>

#include "refinements/record_main_fixture.h"

namespace tavelin {
namespace {

using test::RecordMainTask;
using test::Select;
using test::Update;

// Accepts zero and out-of-range numbers as they are, so tests can build slices that cover nothing.
std::string recomputeSlice(int index, int length) {
  return "<_RecomputeIndex val='" + std::to_string(index) + "'/><_RecomputeLength val='" +
         std::to_string(length) + "'/>";
}

// Values are strings so that text which is no number, or has spaces around it, can be tested too.
std::string recomputeInfo(const std::vector<std::string>& values) {
  std::string info = "<INT_RECOMP_INFO>";
  for (const std::string& v : values) info += "<v>" + v + "</v>";
  return info + "</INT_RECOMP_INFO>";
}

// Keeps document order in a vector counted from 0, so the line with number n is at n - 1.
std::vector<xml::Node> recordMainLines(const RecordMainTask& task) {
  std::vector<xml::Node> lines;
  for (xml::Node line = task.LogicLines().FirstChild(); line; line = line.NextSibling())
    lines.push_back(line);
  return lines;
}

TEST(CollectRecomputeReferences, RemembersTheLineEachNumberNamesAndWhichASelectCovers) {
  // The values 2 and 4 name the two updates. The slice on A starts at reference 1 and has length
  // 2, so it covers both although B has no slice.
  RecordMainTask task(
      Select("A", 1, recomputeSlice(1, 2)) + Update("u1") + Select("B", 2) + Update("u2"),
      recomputeInfo({"2", "4"}));
  CollectRecomputeReferences(task.run, task.item);

  ASSERT_EQ(task.run.Recompute.size(), 1u);
  const TRecompute& entry = task.run.Recompute[0];
  EXPECT_EQ(entry.ProgramNo, RecordMainTask::kProgram);
  EXPECT_EQ(entry.TaskNo, RecordMainTask::kTask);
  EXPECT_EQ(entry.Info, task.Task().FirstChildByName("INT_RECOMP_INFO"));
  std::vector<xml::Node> lines = recordMainLines(task);
  ASSERT_EQ(entry.References.size(), 2u);
  EXPECT_EQ(entry.References[0].Number, 2);
  EXPECT_EQ(entry.References[0].Line, lines[1]);
  EXPECT_EQ(entry.References[0].Value.Text(), "2");
  EXPECT_EQ(entry.References[1].Number, 4);
  EXPECT_EQ(entry.References[1].Line, lines[3]);
  EXPECT_TRUE(entry.References[0].Used);
  EXPECT_TRUE(entry.References[1].Used);
  EXPECT_FALSE(task.run.ProgramChanged);
  EXPECT_TRUE(task.run.ConversionLog.empty());
}

TEST(CollectRecomputeReferences, PassesOverValuesThatNameNoLine) {
  // With three lines, 0, -1 and 4 are out of range and x is no number. The spaces around 3 do no
  // harm, and the result keeps the order of the values, 3 before 1.
  RecordMainTask task(Select("A", 1) + Update("u1") + Update("u2"),
                      recomputeInfo({"x", "0", "-1", "4", " 3 ", "1"}));
  CollectRecomputeReferences(task.run, task.item);

  const auto& references = task.run.Recompute.at(0).References;
  ASSERT_EQ(references.size(), 2u);
  EXPECT_EQ(references[0].Number, 3);
  EXPECT_EQ(references[1].Number, 1);
}

// Slices are 1-based (index, length) over the references; parts beyond the list are ignored.
TEST(CollectRecomputeReferences, MarksOnlyTheReferencesThatSomeSliceCovers) {
  struct Case {
    std::string selects;
    std::vector<bool> used;
  };
  // Four updates follow the selects, so the values 2 to 5 always name existing lines and give four
  // references. Slice (3, 10) stops at the fourth, while (0, 2) marks nothing rather than being
  // moved up to start at 1. Slices of several selects add up, and an overlap changes nothing.
  const std::vector<Case> cases = {
      {Select("A", 1, recomputeSlice(2, 1)), {false, true, false, false}},
      {Select("A", 1, recomputeSlice(3, 10)), {false, false, true, true}},
      {Select("A", 1, recomputeSlice(1, 0)), {false, false, false, false}},
      {Select("A", 1, recomputeSlice(5, 1)), {false, false, false, false}},
      {Select("A", 1, recomputeSlice(0, 2)), {false, false, false, false}},
      {Select("A", 1, "<_RecomputeIndex val='x'/><_RecomputeLength val='2'/>"),
       {false, false, false, false}},
      {Select("A", 1, recomputeSlice(1, 1)) + Select("B", 2, recomputeSlice(3, 2)),
       {true, false, true, true}},
      {Select("A", 1, recomputeSlice(1, 3)) + Select("B", 2, recomputeSlice(2, 1)),
       {true, true, true, false}},
  };
  for (const Case& c : cases) {
    RecordMainTask task(c.selects + Update("1") + Update("2") + Update("3") + Update("4"),
                        recomputeInfo({"2", "3", "4", "5"}));
    CollectRecomputeReferences(task.run, task.item);
    std::vector<bool> used;
    for (const auto& reference : task.run.Recompute.at(0).References)
      used.push_back(reference.Used);
    // Prints the selects, since the cases share one test and a failure would not show which one it
    // was.
    EXPECT_EQ(used, c.used) << c.selects;
  }
}

TEST(CollectRecomputeReferences, TaskWithoutRecomputeInformationGetsAnEmptyEntry) {
  // The slice points at a reference that does not exist, yet the task still gets its entry.
  RecordMainTask task(Select("A", 1, recomputeSlice(1, 1)) + Update("u"));
  CollectRecomputeReferences(task.run, task.item);
  ASSERT_EQ(task.run.Recompute.size(), 1u);
  EXPECT_FALSE(task.run.Recompute[0].Info);
  EXPECT_TRUE(task.run.Recompute[0].References.empty());
}

TEST(CollectRecomputeReferences, TakesTheFirstInformationElementAndTheValuesOfAll) {
  // Slice (1, 2) reaches one value in each element, so references are numbered on across both.
  RecordMainTask task(Select("A", 1, recomputeSlice(1, 2)) + Update("u"),
                      recomputeInfo({"1"}) + recomputeInfo({"2"}));
  CollectRecomputeReferences(task.run, task.item);
  const TRecompute& entry = task.run.Recompute.at(0);
  EXPECT_EQ(entry.Info, task.Task().FirstChildByName("INT_RECOMP_INFO"));
  ASSERT_EQ(entry.References.size(), 2u);
  EXPECT_EQ(entry.References[1].Value.Parent(), task.Task().Child(2));
  EXPECT_TRUE(entry.References[1].Used);
}

TEST(CollectRecomputeReferences, AppendsOneEntryPerTaskItem) {
  RecordMainTask task(Update("u"), recomputeInfo({"1"}));
  CollectRecomputeReferences(task.run, task.item);
  // Reuses the same logic under task number 1, so the second entry can be told from the first.
  TaskWorkItem subTask{RecordMainTask::kProgram, 1, task.item.TaskLogic};
  CollectRecomputeReferences(task.run, subTask);
  ASSERT_EQ(task.run.Recompute.size(), 2u);
  EXPECT_EQ(task.run.Recompute[1].TaskNo, 1);
}

}  // namespace
}  // namespace tavelin
