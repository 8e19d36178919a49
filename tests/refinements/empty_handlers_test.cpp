#include "refinements/empty_handlers.h"

#include <gtest/gtest.h>

#include "conversion/task_logic.h"
#include "refinements/refinement_fixture.h"

namespace tavelin {
namespace {

using namespace refinement_testing;

// Units: 0 Record Main (empty), 1 generated CV with remarks only, 2 generated CS with an
// Update, 3 user's Control Suffix with one remark, 4 user's CP with a remark and an Update,
// 5 generated CV without LogicLines.
TaskFixture taskWithEmptyUnits() {
  TaskFixture fixture(
      "<TaskLogic>" + Unit("R", "M", "") + Unit("C", "V", LinesFromCode("rb"), "a") +
          Unit("C", "S", LinesFromCode("U"), "b") + Unit("C", "S", LinesFromCode("r"), "c") +
          Unit("C", "P", LinesFromCode("rU"), "d") +
          "<LogicUnit><Level val='C'/><Type val='V'/><TXT val='e'/></LogicUnit>"
          "</TaskLogic>",
      3, 2);
  for (int generated : {1, 2, 5}) {
    xml::Node unit = fixture.Unit(generated);
    unit.SetMark(kHandlerMark);
    LogNewHandler(fixture.Run.Log(), "C", "V", "x", unit);
  }
  return fixture;
}

std::vector<std::string> unitNames(TaskFixture& fixture) {
  std::vector<std::string> names;
  for (xml::Node unit = fixture.Item.TaskLogic.FirstChild(); unit; unit = unit.NextSibling())
    names.emplace_back(ChildVal(unit, "TXT"));
  return names;
}

TEST(EmptyHandlers, GeneratedEmptyHandlersGoAndTheirEntriesAreWithdrawn) {
  for (bool deleteEmpty : {false, true}) {
    TaskFixture fixture = taskWithEmptyUnits();
    fixture.Run.Settings.DeleteEmptyHandlers = deleteEmpty;
    // An entry of another task for the same handler element stays.
    fixture.Run.CurrentTaskNumber = 4;
    LogNewHandler(fixture.Run.Log(), "C", "V", "x", fixture.Unit(1));
    fixture.Run.CurrentTaskNumber = 2;

    DeleteEmptyHandlers(fixture.Run, fixture.Item);

    const std::vector<int> expectedCodes =
        deleteEmpty ? std::vector<int>{999, 10, 999, 10, 16} : std::vector<int>{999, 10, 999, 10};
    EXPECT_EQ(fixture.ChangeCodes(), expectedCodes);
    const std::vector<std::string> expectedUnits =
        deleteEmpty ? std::vector<std::string>{"", "b", "d"}
                    : std::vector<std::string>{"", "b", "c", "d"};
    EXPECT_EQ(unitNames(fixture), expectedUnits);
    if (deleteEmpty) {
      EXPECT_EQ(fixture.Run.ConversionLog.back().Details, "   Control Suffix on c");
    }
    EXPECT_FALSE(fixture.Run.ProgramChanged);
  }
}

TEST(EmptyHandlers, WithdrawalFollowsTheLogAcrossPrograms) {
  TaskFixture first = taskWithEmptyUnits();
  DeleteEmptyHandlers(first.Run, first.Item);
  ASSERT_EQ(first.ChangeCodes(),
            (std::vector<int>{kWithdrawnEntry, kNewHandlerCreated, kWithdrawnEntry}));

  // The same run goes on with the next program: its log starts empty, and its handlers'
  // entries stand where the first program's stood.
  TaskFixture second = taskWithEmptyUnits();
  ConversionRun& run = first.Run;
  run.ConversionLog.clear();
  run.CurrentProgramNumber = second.Item.ProgramNo = 4;
  for (int generated : {1, 2, 5}) LogNewHandler(run.Log(), "C", "V", "x", second.Unit(generated));
  LogNewControlName(run.Log(), 1, "v", "n");
  DeleteEmptyHandlers(run, second.Item);

  std::vector<int> codes;
  for (const TLogData& entry : run.ConversionLog) codes.push_back(entry.ChangeCode);
  EXPECT_EQ(codes, (std::vector<int>{999, 10, 999, 3}));
}

TEST(EmptyHandlers, AfterClearTheSameProgramNumberStartsAfresh) {
  TaskFixture first = taskWithEmptyUnits();
  DeleteEmptyHandlers(first.Run, first.Item);

  // A run converting program 3 again (its log refilled up to a longer length).
  TaskFixture again = taskWithEmptyUnits();
  ConversionRun& run = first.Run;
  run.ConversionLog.clear();
  run.NewHandlerEntries.Clear();
  for (int generated : {1, 2, 5}) LogNewHandler(run.Log(), "C", "V", "x", again.Unit(generated));
  LogNewControlName(run.Log(), 1, "v", "n");
  DeleteEmptyHandlers(run, again.Item);

  std::vector<int> codes;
  for (const TLogData& entry : run.ConversionLog) codes.push_back(entry.ChangeCode);
  EXPECT_EQ(codes, (std::vector<int>{999, 10, 999, 3}));
}

}  // namespace
}  // namespace tavelin
