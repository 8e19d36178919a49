/*
 * Checks how log entries are built, numbered, withdrawn and sorted. Most tests start from one
 * small run whose current program and task are set by hand; the Log functions take the program,
 * task number and name of a new entry from there and append it to ConversionLog, so tests find
 * entries by the order of their calls. Changing CurrentTaskNumber between calls files later
 * entries under another task. The sort is compared with a plain reference version, because the
 * order it gives to equal entries matters too.
 */
#include "log/log_entries.h"

#include <gtest/gtest.h>

#include <random>

#include "conversion/run.h"

namespace tavelin {
namespace {

// Program 7 with sub-tasks: 1 "Orders" (position 1), 2 "Lines" (child of 1, position 1),
// 3 "Totals" (position 2).
TTask task(int program, int parent, int sibling, int number, const char* name) {
  // A parent of 0 puts the task directly under its program. SiblingNo is the position among tasks
  // of the same parent and supplies one part of the dotted number.
  TTask t;
  t.ProgramNo = program;
  t.ParentTaskNo = parent;
  t.SiblingNo = sibling;
  t.TaskNo = number;
  t.Name = name;
  return t;
}

ConversionRun runWithTasks() {
  ConversionRun run;
  // Programs and Tasks are indexed by their own numbers, so program 7 needs eight slots and three
  // tasks need four; slot 0 stays unused.
  run.Repo.Programs.resize(8);
  run.Repo.Programs[7].ProgramNo = 7;
  run.Repo.Programs[7].Name = "Customers";
  run.Repo.Tasks.resize(4);
  run.Repo.Tasks[1] = task(7, 0, 1, 1, "Orders");
  run.Repo.Tasks[2] = task(7, 1, 1, 2, "Lines");
  run.Repo.Tasks[3] = task(7, 0, 2, 3, "Totals");
  // New entries are filed under this program and task unless a test changes them: number 7.1.1,
  // name Lines.
  run.CurrentProgramNumber = 7;
  run.CurrentTaskNumber = 2;
  run.GlobalZoomEventName = "gZOOM";
  return run;
}

// The number is built by climbing the parents. Task 2 has position 1 under task 1, which has
// position 1 in program 7, giving 7.1.1; task 3 is second at the top level, giving 7.2.
TEST(LogEntries, DottedTaskNumbers) {
  ConversionRun run = runWithTasks();
  EXPECT_EQ(GetTaskDisplayNumber(run.Repo, 7, 0), "7");
  EXPECT_EQ(GetTaskDisplayNumber(run.Repo, 7, 1), "7.1");
  EXPECT_EQ(GetTaskDisplayNumber(run.Repo, 7, 2), "7.1.1");
  EXPECT_EQ(GetTaskDisplayNumber(run.Repo, 7, 3), "7.2");
  EXPECT_EQ(GetTaskDisplayNumber(run.Repo, 7, 9), "7");  // no record: program alone
}

// The entries of one task hold its number and name once, and so do entries of one kind of
// handler its description; another task gets texts of its own.
TEST(LogEntries, EntriesOfOneTaskShareItsTexts) {
  ConversionRun run = runWithTasks();
  xml::Node none;
  LogNewHandler(run.Log(), "C", "V", "ctlA", none);
  LogNewHandler(run.Log(), "C", "V", "ctlB", none);
  // Moves on to Totals, so the next entry must not reuse the texts held for Lines.
  run.CurrentTaskNumber = 3;
  LogOperationRemoved(run.Log(), 4, "Update");
  const LogEntryList& log = run.ConversionLog;
  ASSERT_EQ(log.size(), 3u);
  EXPECT_TRUE(log[1].TaskName.SharesTextWith(log[0].TaskName));
  EXPECT_TRUE(log[1].TaskDisplayNumber.SharesTextWith(log[0].TaskDisplayNumber));
  EXPECT_TRUE(log[1].HandlerDescription.SharesTextWith(log[0].HandlerDescription));
  EXPECT_EQ(log[1].HandlerTarget, "ctlB");
  EXPECT_EQ(log[1].TaskName, "Lines");
  EXPECT_EQ(log[2].TaskName, "Totals");
  EXPECT_EQ(log[2].TaskDisplayNumber, "7.2");
  EXPECT_FALSE(log[2].TaskName.SharesTextWith(log[1].TaskName));
}

// Tasks 1 and 2 name each other as parent, so a climb that waits for parent 0 would never end.
// Only termination and some text are required here, not a particular number.
TEST(LogEntries, ParentCycleDoesNotHang) {
  ConversionRun run;
  run.Repo.Tasks.resize(3);
  run.Repo.Tasks[1] = task(1, 2, 1, 1, "A");
  run.Repo.Tasks[2] = task(1, 1, 1, 2, "B");
  EXPECT_FALSE(GetTaskDisplayNumber(run.Repo, 1, 1).empty());
}

TEST(LogEntries, DetailTextsAndFields) {
  ConversionRun run = runWithTasks();
  xml::Node none;
  LogNewControlName(run.Log(), 2, "Name", "ctlName");
  LogChangedControlName(run.Log(), 1, "B", "old", "new");
  LogLevelFunctionChanged(run.Log(), 4, "Level(1)='RM'");
  LogUnreachableOperationRemoved(run.Log(), 12, "Update");
  LogNonExecutedOperationRemoved(run.Log(), 3, "STP");
  LogNewHandler(run.Log(), "C", "S", "ctlA", none);
  LogNewHandler(run.Log(), "T", "P", "", none);
  LogNewHandler(run.Log(), "H", "U", "", none);
  LogOperationMovedToControlPrefix(run.Log(), 5, "CallTask");
  LogOperationsMovedForEmptyForm(run.Log(), "L");
  LogOperationsMovedForEmptyForm(run.Log(), "X");
  LogVariableOnSeveralForms(run.Log(), "C", "Amount");
  LogSelectProgramKept(run.Log(), 1, "A", "ctlA");
  LogNewGenericControlName(run.Log(), 3, "D", "CTRL_001");
  LogOperationRemoved(run.Log(), 9, "select");

  // Pairs of change code and detail text in the order of the calls above. Codes are shown by name
  // where one is known, so STP becomes Verify. An unknown level such as X leaves the text empty,
  // and the lower-case select leaves only the operation number. The H/U handler has no target of
  // its own and shows the run's global Zoom event.
  const std::vector<std::pair<int, std::string>> expected = {
      {3, "   Form #2:  Variable: Name  New name: ctlName"},
      {4, "   Form #1:  Variable: B  Old name: old  New name: new"},
      {5, "   Expression #4:   Level(1)='RM'"},
      {6, "   Operation #12:   Update"},
      {8, "   #3: Verify"},
      {10, ":   Control Suffix on ctlA"},
      {10, ":    Prefix"},
      {10, ":   Event gZOOM"},
      {13, "   Operation #5:   Call Task"},
      {15, "   Operations moved to New Logic Unit"},
      {15, ""},
      {17, "   C: Amount"},
      {18, "   Form #1:  Variable: A  Control name: ctlA"},
      {21, "   Form #3:  New name: CTRL_001"},
      {11, "   Operation #9:   "},
  };
  // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
  ASSERT_EQ(run.ConversionLog.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TLogData& e = run.ConversionLog[i];
    EXPECT_EQ(e.ChangeCode, expected[i].first) << i;
    EXPECT_EQ(e.Details, expected[i].second) << i;
    EXPECT_EQ(e.TaskDisplayNumber, "7.1.1") << i;
    EXPECT_EQ(e.TaskName, "Lines") << i;
  }
  // Entries also keep their values in separate fields. Entry 12 is the kept Select Program, whose
  // control name is stored as the old one.
  EXPECT_EQ(run.ConversionLog[0].NewControlName, "ctlName");
  EXPECT_EQ(run.ConversionLog[3].UnreachableOperationName, "Update");
  EXPECT_EQ(run.ConversionLog[12].OldControlName, "ctlA");
}

// These three differ in where they are filed. The error keeps the current task's number but has no
// name, the Zoom event goes to program 1, task 0, and the too complex entry uses the task passed
// in, so it gets Totals although task 2 is current.
TEST(LogEntries, ErrorZoomEventAndTooComplexAreFiledAsTheySay) {
  ConversionRun run = runWithTasks();
  LogUndefinedError(run.Log(), "");
  LogGlobalZoomEventCreated(run.Log(), 4);
  LogTooComplex(run.Log(), 7, 3);
  const TLogData& error = run.ConversionLog[0];
  EXPECT_EQ(error.ChangeCode, kUndefinedError);
  EXPECT_EQ(error.TaskDisplayNumber, "7.1.1");
  EXPECT_EQ(error.TaskName, "");
  const TLogData& zoom = run.ConversionLog[1];
  EXPECT_EQ(zoom.ProgramNumber, 1);
  EXPECT_EQ(zoom.TaskNumber, 0);
  EXPECT_EQ(zoom.Details, "   Event #4: gZOOM");
  EXPECT_EQ(run.ConversionLog[2].TaskName, "Totals");
}

TEST(LogEntries, EmptyLogicUnitDescriptions) {
  ConversionRun run = runWithTasks();
  // The third unit's target is only blanks, which counts as no target, so its text falls back to
  // gZOOM.
  auto doc = xml::Document::Parse(
      "<r><LogicUnit><Level val='T'/><Type val='P'/></LogicUnit>"
      "<LogicUnit><Level val='C'/><Type val='V'/><TXT val='ctlA'/></LogicUnit>"
      "<LogicUnit><Level val='H'/><Type val='U'/><TXT val='  '/></LogicUnit></r>");
  for (xml::Node unit = doc->Root().FirstChild(); unit; unit = unit.NextSibling())
    LogEmptyLogicUnitRemoved(run.Log(), unit);
  EXPECT_EQ(run.ConversionLog[0].Details, "   Task Prefix");
  EXPECT_EQ(run.ConversionLog[1].Details, "   Control Verification on ctlA");
  EXPECT_EQ(run.ConversionLog[2].Details, "   Event gZOOM");
}

TEST(LogEntries, OperationDisplayNamesAreExact) {
  EXPECT_EQ(GetOperationDisplayName("Select"), "Select");
  EXPECT_EQ(GetOperationDisplayName("select"), "");
  EXPECT_EQ(GetOperationDisplayName("END_LNK"), "End Link");
  EXPECT_EQ(GetOperationDisplayName("FormIO"), "Form Input/Output");
}

// Of four entries only the first matches on everything: the second has another node, the third
// another task and the fourth another code. The withdrawn entry stays in the list with its code
// replaced, so the indexes of the others don't move.
TEST(LogEntries, WithdrawOnlyTheSameTaskCodeAndHandler) {
  ConversionRun run = runWithTasks();
  auto doc = xml::Document::Parse("<r><a/><b/></r>");
  xml::Node a = doc->Root().Child(0), b = doc->Root().Child(1);
  LogNewHandler(run.Log(), "C", "V", "x", a);
  LogNewHandler(run.Log(), "C", "V", "y", b);
  run.CurrentTaskNumber = 1;
  LogNewHandler(run.Log(), "C", "V", "x", a);
  LogOperationRemoved(run.Log(), 1, "Update");
  WithdrawNewHandlerEntry(run.Log(), 7, 2, a);
  EXPECT_EQ(run.ConversionLog[0].ChangeCode, kWithdrawnEntry);
  EXPECT_EQ(run.ConversionLog[1].ChangeCode, kNewHandlerCreated);
  EXPECT_EQ(run.ConversionLog[2].ChangeCode, kNewHandlerCreated);
  EXPECT_EQ(run.ConversionLog[3].ChangeCode, kOperationRemoved);
}

// The original's two selection passes, literally.
void referenceSort(LogEntryList& log) {
  // The strict comparison picks the first of several equal minimums, and the swap throws the
  // displaced entry back to where that minimum stood. This is what makes the order of equal
  // entries differ from a stable sort.
  for (std::size_t k = 0; k < log.size(); ++k) {
    std::size_t best = k;
    for (std::size_t j = k + 1; j < log.size(); ++j)
      if (log[j].ProgramNumber < log[best].ProgramNumber) best = j;
    std::swap(log[k], log[best]);
  }
  // Relies on the first pass having brought each program's entries together; it then orders tasks
  // only among entries of the same program as log[k].
  for (std::size_t k = 0; k < log.size(); ++k) {
    std::size_t best = k;
    for (std::size_t j = k + 1; j < log.size(); ++j)
      if (log[j].ProgramNumber == log[k].ProgramNumber && log[j].TaskNumber < log[best].TaskNumber)
        best = j;
    std::swap(log[k], log[best]);
  }
}

TEST(LogEntries, SortSwapsExactlyAsTheSelectionPasses) {
  // A fixed seed gives the same logs on every run. Sizes run from 0 to 39, and the few program and
  // task numbers force many ties.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    LogEntryList log(random() % 40);
    for (std::size_t i = 0; i < log.size(); ++i) {
      log[i].ProgramNumber = 1 + static_cast<int>(random() % 3);
      log[i].TaskNumber = static_cast<int>(random() % 4);
      // The starting index identifies an entry, so entries with equal keys can still be told apart
      // after sorting.
      log[i].Details = std::to_string(i);
    }
    LogEntryList expected = log;
    referenceSort(expected);
    SortConversionLog(log);
    for (std::size_t i = 0; i < log.size(); ++i) ASSERT_EQ(log[i].Details, expected[i].Details);
  }
  // Equal entries do not keep their written order: the swap carries the first one back.
  LogEntryList log(3);
  // The programs are equal, so only the task pass acts: c is swapped with a, giving c, b, a. A
  // stable sort would give c, a, b.
  log[0].TaskNumber = 1, log[0].Details = "a";
  log[1].TaskNumber = 1, log[1].Details = "b";
  log[2].TaskNumber = 0, log[2].Details = "c";
  SortConversionLog(log);
  EXPECT_EQ(log[0].Details + log[1].Details + log[2].Details, "cba");
}

}  // namespace
}  // namespace tavelin
