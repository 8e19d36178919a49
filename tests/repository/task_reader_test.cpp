/*
 * Feeds small program XML through ReaderFixture::ReadProgram and checks the rows the task reader
 * leaves in the repository. The main task is task 0 and its data goes to the Programs table, while
 * sub-tasks fill Tasks from entry 1, because entry 0 stays empty. Main task and sub-tasks alike
 * also become items of run.TaskWorkList in document order. ReadProgram empties the program tables
 * and the work list before it reads, so expected numbers start afresh in each fixture. The later
 * tests cover expressions, SQL arguments, the nesting limit and incomplete elements.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "repository/tables.h"
#include "repository_fixture.h"

namespace tavelin {
namespace {

using testing::ReaderFixture;

// Numbers follow the opening tags: A is 1, its child A1 is 2, and B is 3. Sibling numbers count
// within one parent, so A1 starts again at 1 and B, the second child of the main task, gets 2.
TEST(TaskReader, NumbersSubTasksDepthFirstWithSiblingAndParentNumbers) {
  ReaderFixture f;
  f.ReadProgram(R"(<Task MainProgram="N"><Header description="Main"/>
      <Task><Header description="A"/>
        <Task><Header description="A1"/></Task>
      </Task>
      <Task><Header Description="B"/></Task>
    </Task>)");
  const Repository& repo = f.run.Repo;
  // Four entries are the empty entry 0 plus three sub-tasks; the main task adds none here.
  ASSERT_EQ(repo.Tasks.size(), 4u);
  struct Expected {
    const char* Name;
    int SiblingNo, ParentTaskNo;
  };
  const Expected expected[] = {{"A", 1, 0}, {"A1", 1, 1}, {"B", 2, 0}};
  for (int t = 1; t <= 3; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(repo.Tasks[t].TaskNo, t);
    EXPECT_EQ(repo.Tasks[t].ProgramNo, 1);
    EXPECT_EQ(repo.Tasks[t].Name, expected[t - 1].Name);
    EXPECT_EQ(repo.Tasks[t].SiblingNo, expected[t - 1].SiblingNo);
    EXPECT_EQ(repo.Tasks[t].ParentTaskNo, expected[t - 1].ParentTaskNo);
  }
  EXPECT_EQ(repo.myGetTaskName(1, 0), "Main");
  EXPECT_EQ(repo.myGetTaskName(1, 3), "B");  // "Description" as current editors write it
  // The counter already stands at the number for the next child of Programs.
  EXPECT_EQ(repo.Reading.ProgramNo, 2);

  // Unlike Tasks, the work list has no empty entry: item 0 is the main task itself, so index and
  // task number agree.
  ASSERT_EQ(f.run.TaskWorkList.size(), 4u);
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(f.run.TaskWorkList[t].ProgramNo, 1);
    EXPECT_EQ(f.run.TaskWorkList[t].TaskNo, t);
    EXPECT_FALSE(f.run.TaskWorkList[t].TaskLogic);  // no TaskLogic: still an item
  }
}

// The main task has no Header either, yet it still gets a work item, and that item holds the
// TaskLogic node that was found.
TEST(TaskReader, MainTaskWithoutSubTasksLeavesOnlyTheEmptyEntry) {
  ReaderFixture f;
  f.ReadProgram("<Task><TaskLogic/></Task>");
  EXPECT_EQ(f.run.Repo.Tasks.size(), 1u);
  ASSERT_EQ(f.run.TaskWorkList.size(), 1u);
  EXPECT_TRUE(f.run.TaskWorkList[0].TaskLogic);
  EXPECT_EQ(f.run.Repo.myGetTaskName(1, 0), "");  // no description
}

TEST(TaskReader, MainProgramFlagNeedsAnUpperCaseY) {
  for (const auto& [attribute, expected] : std::vector<std::pair<std::string, int>>{
           {"MainProgram='Y'", 1}, {"MainProgram='y'", 0}, {"", 0}}) {
    ReaderFixture f;
    f.ReadProgram("<Task " + attribute + "><Header/></Task>");
    EXPECT_EQ(f.run.Repo.Programs[1].IsMainProgram, expected) << attribute;
  }
}

// Program numbers are positions among the children, whatever their element name. The first Note
// takes 1, the Task 2 and the last Note 3, which leaves the counter at 4. A Note adds no work
// item, so item 0 is the Task.
TEST(TaskReader, EveryChildOfTheProgramsElementAdvancesTheProgramNumber) {
  ReaderFixture f;
  f.ReadProgram("<Note/><Task><Header description='P2'/></Task><Note/>");
  EXPECT_EQ(f.run.Repo.Programs[2].Name, "P2");
  EXPECT_EQ(f.run.Repo.Programs[2].ProgramNo, 2);
  EXPECT_EQ(f.run.TaskWorkList.at(0).ProgramNo, 2);
  EXPECT_EQ(f.run.Repo.Reading.ProgramNo, 4);
}

TEST(TaskReader, TaskPropertiesAndExpressionNumbers) {
  // The same text goes into the main task and a sub-task, so differences in the results come from
  // the level alone. Expression numbers appear both as a nested Exp element and as an Exp
  // attribute, and both forms must be read.
  const std::string information = R"(<Information>
      <Key><Exp val="4"/></Key>
      <Locate Exp="5"/><Range Exp="6"/>
      <InitialMode val="M"/>
      <TaskProperties><SelectionTable val="123456"/><KeepCreatedContext val="123456"/><AllowModify val="9"/></TaskProperties>
      <SIDE_WIN><AllowModify val="7"/></SIDE_WIN>
      <WIN><OpenTaskWindow val="123456"/></WIN>
    </Information>
    <DISPLAY val="70000"/><ReturnValueExpression val="3"/>)";
  ReaderFixture f;
  f.ReadProgram("<Task>" + information + "<Task><Header/>" + information + "</Task></Task>");
  const TProgram& main = f.run.Repo.Programs[1];
  // Goes through TaskPropertyIndex so that the checks hold whatever order the properties are
  // stored in.
  auto property = [](const TaskPropertyValues& values, std::string_view name) {
    return values[static_cast<std::size_t>(TaskPropertyIndex(name))];
  };
  EXPECT_EQ(main.KeyExp, 4);
  EXPECT_EQ(main.LocateExp, 5);
  EXPECT_EQ(main.RangeExp, 6);
  EXPECT_EQ(main.DisplayForm, 0);  // 70000 is outside 16 bits
  EXPECT_EQ(main.ReturnValueExp, 3);
  EXPECT_EQ(property(main.TaskProperties, "InitialMode"), "M");
  // For the main task this property keeps five characters, so 123456 becomes 12345; the next two
  // properties show that the cut isn't general.
  EXPECT_EQ(property(main.TaskProperties, "SelectionTable"), "12345");
  EXPECT_EQ(property(main.TaskProperties, "KeepCreatedContext"), "123456");
  EXPECT_EQ(property(main.TaskProperties, "OpenTaskWindow"), "123456");
  // AllowModify belongs to SIDE_WIN; the one under TaskProperties is not read.
  EXPECT_EQ(property(main.TaskProperties, "AllowModify"), "7");

  const TTask& sub = f.run.Repo.Tasks[1];
  EXPECT_EQ(sub.KeyExp, 4);
  EXPECT_EQ(property(sub.TaskProperties, "SelectionTable"), "123456");  // sub-tasks: whole
  EXPECT_EQ(sub.ReturnValueExp, 3);
}

// The running number counts Expression elements only: Other is passed over, so id 3 belongs to
// number 2. The id "z" isn't a number and gives 0, whereas a number without a row gives itself
// back.
TEST(TaskReader, ExpressionsAndTheirIds) {
  ReaderFixture f;
  f.ReadProgram(R"(<Task><Expressions>
      <Expression id="7"><ExpSyntax val="A+1"/></Expression>
      <Other id="9"/>
      <Expression id="3"><ExpSyntax val="'x'"/></Expression>
      <Expression id="z"/>
    </Expressions></Task>)");
  const Repository& repo = f.run.Repo;
  ASSERT_EQ(repo.Expressions.size(), 3u);
  EXPECT_EQ(repo.Expressions[1].ExpNo, 2);
  EXPECT_EQ(repo.myGetExpression(1, 0, 1), "A+1");
  EXPECT_EQ(repo.myGetExpression(1, 0, 3), "");
  EXPECT_EQ(repo.GetExpressionId(1, 0, 1), 7);
  EXPECT_EQ(repo.GetExpressionId(1, 0, 2), 3);
  EXPECT_EQ(repo.GetExpressionId(1, 0, 3), 0);
  EXPECT_EQ(repo.GetExpressionId(1, 0, 9), 9);  // unknown: the number itself
}

// An Argument without Exp still gets a row, with 0, so a row's place in the table keeps matching
// the argument's position.
TEST(TaskReader, SqlArguments) {
  ReaderFixture f;
  f.ReadProgram(R"(<Task><SQL_FORM>
      <INARG><Arguments><Argument><Exp val="2"/></Argument><Argument/></Arguments></INARG>
      <OUTARG><Arguments><Argument><Exp val="5"/></Argument></Arguments></OUTARG>
    </SQL_FORM></Task>)");
  const Repository& repo = f.run.Repo;
  ASSERT_EQ(repo.SQL_Input_Arguments.size(), 2u);
  EXPECT_EQ(repo.SQL_Input_Arguments[0].Exp, 2);
  EXPECT_EQ(repo.SQL_Input_Arguments[1].Exp, 0);
  ASSERT_EQ(repo.SQL_Output_Arguments.size(), 1u);
  EXPECT_EQ(repo.SQL_Output_Arguments[0].Exp, 5);
}

// A parent's elements after its sub-tasks still belong to the parent.
TEST(TaskReader, ElementsAfterSubTasksBelongToTheParent) {
  // Reading the sub-task moves the current task to 1, and the reader must return to 0 before it
  // goes on with the parent. Otherwise the second expression and DISPLAY would land in the
  // sub-task. Its ExpNo is 1 because numbering restarts for each task.
  ReaderFixture f;
  f.ReadProgram(R"(<Task><Task><Header/><Expressions><Expression id="1"/></Expressions></Task>
      <Expressions><Expression id="2"/></Expressions><DISPLAY val="4"/></Task>)");
  const Repository& repo = f.run.Repo;
  ASSERT_EQ(repo.Expressions.size(), 2u);
  EXPECT_EQ(repo.Expressions[1].TaskNo, 0);
  EXPECT_EQ(repo.Expressions[1].ExpNo, 1);
  EXPECT_EQ(repo.Programs[1].DisplayForm, 4);
  EXPECT_EQ(repo.Tasks[1].DisplayForm, 0);
}

// A sub-task without a Header still takes an entry and a work item, but its entry stays unfilled,
// hence TaskNo 0. The second sub-task is therefore entry 2 with sibling number 1.
TEST(TaskReader, SubTaskWithoutHeaderTakesNoSiblingNumber) {
  ReaderFixture f;
  f.ReadProgram("<Task><Task/><Task><Header/></Task></Task>");
  EXPECT_EQ(f.run.Repo.Tasks.size(), 3u);
  EXPECT_EQ(f.run.Repo.Tasks[1].TaskNo, 0);
  EXPECT_EQ(f.run.Repo.Tasks[2].SiblingNo, 1);
  EXPECT_EQ(f.run.TaskWorkList.size(), 3u);
}

// The depth includes the main task: 2 gives a main task with one sub-task inside it.
std::string nestedTasks(int depth) {
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<Task><Header/>";
  for (int i = 0; i < depth; ++i) xml += "</Task>";
  return xml;
}

TEST(TaskReader, DeepestSupportedTreeIsRead) {
  ReaderFixture f;
  f.ReadProgram(nestedTasks(kNestingLevels));  // main task + 500 levels
  // One level is the main task, which has no row, but the empty entry 0 makes up for it, so the
  // size equals the level count.
  EXPECT_EQ(f.run.Repo.Tasks.size(), static_cast<std::size_t>(kNestingLevels));
  EXPECT_EQ(f.run.Repo.Tasks[500].ParentTaskNo, 499);
}

// One task more than the limit is the main task plus 501 levels of sub-tasks, the depth the
// message must name.
TEST(TaskReader, TooDeepTreeThrowsNamingProgramAndDepth) {
  ReaderFixture f;
  try {
    f.ReadProgram(nestedTasks(kNestingLevels + 1));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    std::string message = e.what();
    EXPECT_NE(message.find("Program 1"), std::string::npos) << message;
    EXPECT_NE(message.find("501 levels"), std::string::npos) << message;
  }
}

// Missing children and unusable numbers must not stop the reader. The empty LogicLine adds no row,
// while the bare Select and the bare Control add one each. The two calls with a null node at the
// end have no expectation; they only have to return.
TEST(TaskReader, MalformedInputDoesNotCrash) {
  ReaderFixture f;
  f.ReadProgram(R"(<Task MainProgram="Y"><Header/><Information><Key/><DB comp="x" obj="-5"/>
      <TaskProperties><Unknown/></TaskProperties></Information><SQL_FORM/><Expressions/>
      <TaskForms><FormEntry><Control/></FormEntry></TaskForms>
      <TaskLogic><LogicUnit><LogicLines><LogicLine/><LogicLine><Select/></LogicLine></LogicLines></LogicUnit></TaskLogic>
      <Resource><Columns><Column/></Columns><IO/></Resource><DISPLAY/></Task>)");
  EXPECT_EQ(f.run.Repo.Operation_Selects.size(), 1u);
  EXPECT_EQ(f.run.Repo.Display_Items.size(), 1u);
  ReadTask(f.run.ReaderContext(), xml::Node());
  ReadProgramElement(f.run.ReaderContext(), xml::Node());
}

}  // namespace
}  // namespace tavelin
