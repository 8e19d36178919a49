/*
 * Builds task logic from small text helpers, reads it and checks the two results of the reader:
 * operation numbers, which are stored on the XML lines themselves, and rows in the operation
 * tables. Numbering depends on the kind of unit and on whether the program is the Main Program.
 * Variable letters depend on what was read before: they run on from parent task to sub-task, and
 * from the Main Program to the programs after it, until StartRun resets the total. Data sources
 * and the export mode have to be set up before the program is read.
 */
#include <gtest/gtest.h>

#include "repository/tables.h"
#include "repository_fixture.h"

namespace tavelin {
namespace {

using testing::ReaderFixture;

std::string line(const std::string& operation) {
  return "<LogicLine>" + operation + "</LogicLine>";
}
// What is passed as extra stands before the lines, as a child of the unit; tests use it for a unit
// condition or a variable total.
std::string unit(const std::string& level, const std::string& type, const std::string& lines,
                 const std::string& extra = "") {
  return "<LogicUnit><Level val='" + level + "'/><Type val='" + type + "'/>" + extra +
         "<LogicLines>" + lines + "</LogicLines></LogicUnit>";
}
// What is passed as more follows the task logic inside the same Task, so another task() given
// there becomes a sub-task.
std::string task(const std::string& logic, bool mainProgram, const std::string& more = "") {
  return std::string("<Task MainProgram='") + (mainProgram ? "Y" : "N") + "'><Header/><TaskLogic>" +
         logic + "</TaskLogic>" + more + "</Task>";
}

// Takes the numbers from the nodes in document order, whatever the operation, so uncounted lines
// show up as repeated numbers.
std::vector<int> operationNumbers(xml::Node lines) {
  std::vector<int> numbers;
  for (xml::Node l = lines.FirstChild(); l; l = l.NextSibling())
    numbers.push_back(l.OperationNumber());
  return numbers;
}

// The first index is the position in the work list, with the main task at 0. The second counts the
// children of TaskLogic, so a Level-M unit takes up a position as well.
xml::Node unitLines(ReaderFixture& f, int taskIndex, int unitIndex) {
  return f.run.TaskWorkList.at(taskIndex).TaskLogic.Child(unitIndex).FirstChildByName("LogicLines");
}

TEST(LogicReader, NumbersLinesWithTheUnitHeaderCountingOutsideTheMainProgram) {
  struct Case {
    bool mainProgram;
    std::string lines;
    std::vector<int> expected;
  };
  const std::string update = line("<Update/>"), select = line("<Select/>");
  // Outside the Main Program the unit header takes number 1, so the first line gets 2.
  const Case cases[] = {
      {true, update + update + update, {1, 2, 3}},
      {false, update + update + update, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    ReaderFixture f;
    f.ReadProgram(task(unit("T", "P", c.lines), c.mainProgram));
    EXPECT_EQ(operationNumbers(unitLines(f, 0, 0)), c.expected) << c.mainProgram;
  }
}

// Each line gets the current number, and only a counted line moves it on. In the Main Program:
// Select 1, Update 2 but uncounted, so the next Select is 2 again. Remark type 0 gets 3 and
// counts; Remark type 2 gets 4 and does not, so DATAVIEW_SRC is 4 too. LNK 5 and END_LINK 6 both
// count, which leaves 7 for BLOCK.
TEST(LogicReader, RecordMainNumbersOnlyItsDataViewLines) {
  const std::string lines = line("<Select/>") + line("<Update/>") + line("<Select/>") +
                            line("<Remark><Type val='0'/></Remark>") +
                            line("<Remark><Type val='2'/></Remark>") + line("<DATAVIEW_SRC/>") +
                            line("<LNK/>") + line("<END_LINK/>") + line("<BLOCK/>");
  struct Case {
    bool mainProgram;
    std::vector<int> expected;
  };
  for (const Case& c :
       {Case{true, {1, 2, 2, 3, 4, 4, 5, 6, 7}}, Case{false, {2, 3, 3, 4, 5, 5, 6, 7, 8}}}) {
    ReaderFixture f;
    f.ReadProgram(task(unit("R", "M", lines), c.mainProgram));
    EXPECT_EQ(operationNumbers(unitLines(f, 0, 0)), c.expected) << c.mainProgram;
  }
}

TEST(LogicReader, UnitAfterRecordMainRestartsNumbering) {
  for (bool mainProgram : {true, false}) {
    ReaderFixture f;
    f.ReadProgram(task(
        unit("R", "M", line("<Select/>") + line("<Select/>")) + unit("C", "S", line("<Update/>")),
        mainProgram));
    // Without the restart, the two selects would push this line to 3 in the Main Program and to 4
    // elsewhere.
    EXPECT_EQ(operationNumbers(unitLines(f, 0, 1)), std::vector<int>{mainProgram ? 1 : 2});
  }
}

// The same lines are numbered twice, and the second pass overwrites the first. The Record Main
// reading alone would leave 1, 2, 2, 3, 4, 5, 5, 6, since there the links and Remark type 0 count
// and Update does not.
TEST(LogicReader, LevelMUnitRenumbersTheRecordMainLinesCountingLogic) {
  const std::string rm = line("<Select/>") + line("<Update/>") + line("<DATAVIEW_SRC/>") +
                         line("<LNK/>") + line("<END_LINK/>") +
                         line("<Remark><Type val='2'/></Remark>") +
                         line("<Remark><Type val='0'/></Remark>") + line("<END_BLK/>");
  ReaderFixture f;
  f.ReadProgram(
      task(unit("R", "M", rm) + "<LogicUnit><Level val='M'/><Type val='M'/></LogicUnit>", true));
  // After the Record Main the count restarts; in the Main Program the unit header does not
  // count: Select 1, Update 2, DATAVIEW_SRC/LNK/END_LINK uncounted (3, 3, 3), Remark type
  // 2 counted (3), Remark type 0 uncounted (4), END_BLK 4.
  EXPECT_EQ(operationNumbers(unitLines(f, 0, 0)), (std::vector<int>{1, 2, 3, 3, 3, 3, 4, 4}));
  // The Level-M reading records the Record Main's operations; the Record Main reading did not.
  EXPECT_EQ(f.run.Repo.Operation_Updates.size(), 1u);
  EXPECT_EQ(f.run.Repo.Operation_Selects.size(), 1u);  // only from the Record Main reading
}

TEST(LogicReader, LevelMUnitWithoutRecordMainNumbersNothing) {
  ReaderFixture f;
  f.ReadProgram(
      task("<LogicUnit><Level val='M'/></LogicUnit>" + unit("R", "M", line("<Select/>")), false));
  // With no Record Main before it, the Level-M unit has no lines to renumber, and the one it adds
  // for its header stays in the count. The Select therefore gets 3, not the usual 2.
  EXPECT_EQ(operationNumbers(unitLines(f, 0, 1)), std::vector<int>{2 + 1});
}

// Letters are base 26 with A as the digit zero: position 25 is Z and position 26 is BA, not AA.
// Positions start at 0, so field 27 has position 26.
TEST(LogicReader, LettersVariablesAcrossTasksAndAfterTheMainProgram) {
  std::string selects;
  for (int i = 0; i < 27; ++i) selects += line("<Select FieldID='" + std::to_string(i + 1) + "'/>");
  ReaderFixture f;
  // The Main Program: 27 selects in its main task, a total of 30 variables.
  f.ReadProgram(task(unit("R", "M", selects, "<_TotalVariabls val='30'/>"), true));
  const Repository& repo = f.run.Repo;
  EXPECT_EQ(repo.Operation_Selects.at(0).VarLetter, "A");
  EXPECT_EQ(repo.Operation_Selects.at(25).VarLetter, "Z");
  EXPECT_EQ(repo.Operation_Selects.at(26).VarLetter, "BA");
  EXPECT_EQ(repo.GetVariableAAFromFieldID_NonIndexed(1, 0, 27), "BA");
  // The total is the one stated in the unit, not the 27 selects that were found.
  EXPECT_EQ(repo.Reading.MainProgramTotal, 30);

  // Another program starts after the Main Program's total; a sub-task continues its parent's.
  f.ReadProgram(task(
      unit("R", "M", line("<Select FieldID='1'/>") + line("<Select FieldID='2'/>")), false,
      task(unit("R", "M", line("<Select FieldID='1'/>"), "<_TotalVariabls val='99'/>"), false)));
  // The Main Program takes up positions 0 to 29, so this is position 30 = 1 * 26 + 4, BE. The
  // sub-task follows its parent's two selects at position 32, BG.
  EXPECT_EQ(repo.GetVariableAAFromFieldID_NonIndexed(2, 0, 1), "BE");
  EXPECT_EQ(repo.GetVariableAAFromFieldID_NonIndexed(2, 0, 2), "BF");
  EXPECT_EQ(repo.GetVariableAAFromFieldID_NonIndexed(2, 1, 1), "BG");
  EXPECT_EQ(repo.Reading.MainProgramTotal, 30);  // only the Main Program adds to it
}

TEST(LogicReader, MainProgramSubTasksAddToTheTotalAndANewRunStartsFromZero) {
  ReaderFixture f;
  f.ReadProgram(task(unit("R", "M", "", "<_TotalVariabls val='3'/>"), true,
                     task(unit("R", "M", "", "<_TotalVariabls val='4'/>"), false)));
  // The sub-task is not marked as Main Program itself, but it lies inside one, so its 4 is added
  // to the 3.
  EXPECT_EQ(f.run.Repo.Reading.MainProgramTotal, 7);
  f.run.Repo.StartRun();
  f.ReadProgram(task(unit("R", "M", line("<Select FieldID='5'/>")), false));
  // Had the total of 7 survived StartRun, this variable would be H.
  EXPECT_EQ(f.run.Repo.GetVariableAAFromFieldID_NonIndexed(1, 0, 5), "A");
}

TEST(LogicReader, ExportModeTakesTheSelectName) {
  ReaderFixture f;
  f.run.ExportMode = true;
  // In export mode the letters are not worked out from the position, which would give A here; they
  // are the first three characters of Name.
  f.ReadProgram(task(unit("R", "M", line("<Select FieldID='1' Name='ABCD'/>")), false));
  EXPECT_EQ(f.run.Repo.Operation_Selects.at(0).VarLetter, "ABC");
}

// The current data source changes along the lines. Before the link it is the task's own DB, id 50
// at position 1; from LNK on it is the link's, id 60 at position 2; after END_LINK the task's
// applies again. The data sources are read first because the rows hold positions in that table,
// not ids.
TEST(LogicReader, RealSelectsTakeTheDataSourceOfTheirLink) {
  ReaderFixture f;
  ReadDataSources(f.run.ReaderContext(),
                  f.Parse("<D><DataObject id='50'/><DataObject id='60'/></D>"));
  const std::string real = "<Select><Type val='R'/><Column val='3'/></Select>";
  f.ReadProgram(R"(<Task><Information><DB obj="50" comp="0"/></Information><TaskLogic>)" +
                unit("R", "M",
                     line(real) + line("<LNK><DB obj='60' comp='-1'/><VLD val='123456'/></LNK>") +
                         line(real) + line("<END_LINK/>") + line(real) +
                         line("<Select><Type val='V'/></Select>")) +
                "</TaskLogic></Task>");
  const auto& selects = f.run.Repo.Operation_Selects;
  ASSERT_EQ(selects.size(), 4u);
  EXPECT_EQ(selects[0].SourceTableIdx, 1);
  EXPECT_EQ(selects[0].ColumnNo, 3);
  EXPECT_EQ(selects[1].SourceTableIdx, 2);
  EXPECT_EQ(selects[1].SourceTableComp, 0);  // a negative component becomes 0
  EXPECT_EQ(selects[2].SourceTableIdx, 1);
  EXPECT_EQ(selects[3].SourceTableIdx, 0);  // not a real select
  EXPECT_EQ(selects[3].OperationKind, 'V');
  ASSERT_EQ(f.run.Repo.Operation_Links.size(), 1u);
  // Only the first five characters are kept.
  EXPECT_EQ(f.run.Repo.Operation_Links[0].VLD, "12345");
}

// Values that do not fit are cut or zeroed. FieldID 70000 becomes 0 instead of wrapping round to
// 4464, and the non-numeric MAX becomes 0. A select's condition keeps five characters, a unit's
// condition three, the minus sign included. A select without a Type gets a blank as its kind.
TEST(LogicReader, RecordsSelectFieldsAndUnitConditions) {
  ReaderFixture f;
  f.ReadProgram(task(unit("R", "M",
                          line("<Select FieldID='70000'><ASS val='4'/><Condition val='1234567'/>"
                               "<Locate MIN='5' MAX='6'/><Range MIN='7' MAX='x'/></Select>"),
                          "<Condition val='-1234'/>"),
                     false));
  const TOperation_Select& s = f.run.Repo.Operation_Selects.at(0);
  EXPECT_EQ(s.FieldID, 0);
  EXPECT_EQ(s.AssignExp, 4);
  EXPECT_EQ(s.ConditionValue, "12345");
  EXPECT_EQ(s.LocateMin, 5);
  EXPECT_EQ(s.LocateMax, 6);
  EXPECT_EQ(s.RangeMin, 7);
  EXPECT_EQ(s.RangeMax, 0);
  EXPECT_EQ(s.OperationKind, ' ');
  ASSERT_EQ(f.run.Repo.Break_Levels.size(), 1u);
  EXPECT_EQ(f.run.Repo.Break_Levels[0].ConditionValue, "-12");
}

TEST(LogicReader, RecordsTheExpressionReferencesOfOperations) {
  // The second child is no Argument, so each use of this list should add one row, not two.
  const std::string args =
      "<Arguments><Argument><Expression val='8'/></Argument><Other/></Arguments>";
  const std::string lines =
      line("<Update><WithValue val='1'/><Condition val='-2'/></Update>") +
      line("<STP><Exp val='3'/></STP>") + line("<Evaluate><Expression val='4'/></Evaluate>") +
      line("<BLOCK><Condition val='5'/></BLOCK>") +
      line("<CallTask><OperationType val='E'/><TaskID obj='6'/>" + args + "</CallTask>") +
      line("<Invoke><OperationType val='B'/><TaskID obj='7'/></Invoke>") +
      line("<Invoke><OperationType val='W'/><Command val='9'/>" + args + "</Invoke>") +
      line("<Invoke/>") + line("<RaiseEvent>" + args + "</RaiseEvent>") +
      line("<FormIO><OperationType val='I'/></FormIO>") + line("<FormIO/>");
  ReaderFixture f;
  // The lines stand in a unit other than Record Main, because reading a Record Main records no
  // updates.
  f.ReadProgram(task(unit("T", "P", lines), false));
  const Repository& repo = f.run.Repo;
  ASSERT_EQ(repo.Operation_Updates.size(), 1u);
  EXPECT_EQ(repo.Operation_Updates[0].WithValue, 1);
  EXPECT_EQ(repo.Operation_Updates[0].ConditionValue, "-2");
  EXPECT_EQ(repo.Operation_Verifies.at(0).Exp, 3);
  EXPECT_EQ(repo.Operation_Evaluates.at(0).Expression, 4);
  EXPECT_EQ(repo.Operation_Blocks.at(0).ConditionValue, "5");
  // The table is chosen by more than the element name: an Invoke of type B joins the CallTask
  // here, while type W and an Invoke without a type go to Operation_Invokes.
  ASSERT_EQ(repo.Operation_Calls.size(), 2u);
  EXPECT_EQ(repo.Operation_Calls[0].OperationType, 'E');
  EXPECT_EQ(repo.Operation_Calls[0].TaskID, 6);
  EXPECT_EQ(repo.Operation_Calls[1].OperationType, 'B');
  ASSERT_EQ(repo.Operation_Call_Arguments.size(), 1u);
  EXPECT_EQ(repo.Operation_Call_Arguments[0].Expression, 8);
  ASSERT_EQ(repo.Operation_Invokes.size(), 2u);  // also without OperationType
  EXPECT_EQ(repo.Operation_Invokes[0].Command, 9);
  // Arguments are kept in a separate table for each kind of operation, so the three identical
  // lists give one row in each.
  EXPECT_EQ(repo.Invoke_Arguments.size(), 1u);
  EXPECT_EQ(repo.Operation_Raise_Events.size(), 1u);
  EXPECT_EQ(repo.Raise_Event_Arguments.size(), 1u);
  EXPECT_EQ(repo.Operation_FormIO_Inputs.size(), 1u);
  EXPECT_EQ(repo.Operation_FormIOs.size(), 1u);
}

}  // namespace
}  // namespace tavelin
