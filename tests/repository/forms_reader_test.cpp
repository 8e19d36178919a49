/*
 * Reads small programs and checks the rows that their forms and controls leave in Displays,
 * Display_Items and Display_Item_Properties. Most tests share one program through a fixture, which
 * reads the models first and the program second. The letters expected in ControlData come from the
 * Select lines of the task logic, so the forms results depend on the logic read along with them.
 * The last two tests read Main Programs of their own.
 */
#include <gtest/gtest.h>

#include "repository/tables.h"
#include "repository_fixture.h"

namespace tavelin {
namespace {

using testing::ReaderFixture;

// The main task selects fields 3 and 4, which become A and B, and the sub-task selects field 3
// again, which becomes C. As FieldID 3 exists in both tasks, the letter a control gets shows which
// task its Parent value led to.
const char* kProgram = R"(<Task><Header/>
  <TaskLogic><LogicUnit><Level val="R"/><Type val="M"/><LogicLines>
    <LogicLine><Select FieldID="3"/></LogicLine>
    <LogicLine><Select FieldID="4"/></LogicLine>
  </LogicLines></LogicUnit></TaskLogic>
  <TaskForms>
    <FormEntry CLSS="0">
      <PropertyList><ControlName val="form-level"/></PropertyList>
      <Control id="c1"><PropertyList>
        <ControlName val="ctlA"/>
        <Data FieldID="3"/>
        <Model obj="8" comp="0"/>
      </PropertyList></Control>
      <Control id="c2"><PropertyList>
        <_ControlName val="ctlB"/>
        <Data Column="12" Exp="9"/>
        <Modifiable/>
        <AllowParking val="N" Exp="4"/>
        <Visible val="N"/>
        <Enabled exp="7"/>
        <Tooltip obj="" exp="7"/>
        <SourceTable/>
        <Left val="10"/>
        <NodeId val="3"/>
      </PropertyList></Control>
    </FormEntry>
    <FormEntry clss="1">
      <Control id="c3"><PropertyList><Data Exp="5"/><Modifiable Exp="4"/><AllowParking Exp="6"/></PropertyList></Control>
      <Control id="c4"/>
    </FormEntry>
  </TaskForms>
  <TaskForms><FormEntry CLSS="2"/></TaskForms>
  <Task><Header/>
    <TaskLogic><LogicUnit><Level val="R"/><Type val="M"/><LogicLines>
      <LogicLine><Select FieldID="3"/></LogicLine>
    </LogicLines></LogicUnit></TaskLogic>
    <TaskForms><FormEntry>
      <Control id="s1"><PropertyList><Data FieldID="3" Parent="1"/></PropertyList></Control>
      <Control id="s2"><PropertyList><Data FieldID="3"/></PropertyList></Control>
      <Control id="s3"><PropertyList><Data FieldID="3" Parent="2"/></PropertyList></Control>
      <Control id="s4"><PropertyList><Data FieldID="4" Parent="32768"/></PropertyList></Control>
    </FormEntry></TaskForms>
  </Task>
</Task>)";

// The models come first because a control's reference to model 8 is stored as a position in the
// Models table, which must be filled by then.
struct FormsTest : ::testing::Test {
  ReaderFixture f;
  void SetUp() override {
    ReadModels(f.run.ReaderContext(), f.Parse("<Models><M id='8'/></Models>"));
    f.ReadProgram(kProgram);
  }
  // A missing row makes at() throw, which fails the test instead of reading past the end.
  const TDisplay_Item& item(int i) { return f.run.Repo.Display_Items.at(i); }
};

TEST_F(FormsTest, FormsOfOneTaskFormsElementShareTheirNumberAndControlsCountOn) {
  const Repository& repo = f.run.Repo;
  ASSERT_EQ(repo.Displays.size(), 4u);
  EXPECT_EQ(repo.Displays[0].FormsNo, 1);
  EXPECT_EQ(repo.Displays[1].FormsNo, 1);
  EXPECT_EQ(repo.Displays[1].FormClass, 1);  // CLSS in any case
  EXPECT_EQ(repo.Displays[2].FormsNo, 2);
  EXPECT_EQ(repo.Displays[3].TaskNo, 1);
  ASSERT_EQ(repo.Display_Items.size(), 8u);
  // The first form holds controls 1 and 2, the second 3 and 4: a new form does not restart the
  // count.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(item(i).ControlNo, i + 1);
  EXPECT_EQ(item(4).ControlNo, 1);                       // restarts per task
  EXPECT_EQ(item(3).ControlNode.Attribute("id"), "c4");  // a control without properties
}

// The results are positions in the whole Display_Items and Operation_Selects tables, not numbers
// within the task. The main task's two selects take rows 0 and 1, so the sub-task's only select is
// row 2. A task that does not exist gives an empty list.
TEST_F(FormsTest, TaskRowsListATasksControlsAndSelectsInTableOrder) {
  const Repository& repo = f.run.Repo;
  EXPECT_EQ(repo.TaskControlRows(1, 0), (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(repo.TaskControlRows(1, 1), (std::vector<std::size_t>{4, 5, 6, 7}));
  EXPECT_TRUE(repo.TaskControlRows(1, 2).empty());
  EXPECT_EQ(repo.TaskSelectRows(1, 1), (std::vector<std::size_t>{2}));
}

TEST_F(FormsTest, ControlNamesDataAndModels) {
  EXPECT_EQ(item(0).ControlName, "ctlA");
  EXPECT_EQ(item(0).ControlData, "A");
  // The position of model 8, not its id; entry 0 of Models is kept empty.
  EXPECT_EQ(item(0).ModelIdx, 1);
  EXPECT_EQ(item(0).ControlNode.Attribute("id"), "c1");
  EXPECT_EQ(item(1).ControlName, "ctlB");
  EXPECT_EQ(item(1).ControlData, "12");  // Column wins over Exp
  EXPECT_EQ(item(2).ControlData, "5");
}

// Parent counts the levels to go up from the control's own task: none stays there, 1 reaches the
// main task, 2 has nothing left to reach and gives an empty text.
TEST_F(FormsTest, DataOfASubTaskControlCanNameAnEnclosingTasksVariable) {
  EXPECT_EQ(item(4).ControlData, "A");  // Parent 1: the main task's FieldID 3
  EXPECT_EQ(item(5).ControlData, "C");  // its own select: lettered after A and B
  EXPECT_EQ(item(6).ControlData, "");   // above the main task
  EXPECT_EQ(item(7).ControlData, "B");  // Parent 32768: program 1 (this one), task 0
}

TEST_F(FormsTest, ModifiableAndAllowParking) {
  // A control without the element at all counts as Y, unlike one whose element is there but empty.
  EXPECT_EQ(item(0).ModifiableValue, "Y");
  EXPECT_EQ(item(0).AllowParkingValue, "Y");
  EXPECT_EQ(item(1).ModifiableValue, "N");    // present without val and Exp
  EXPECT_EQ(item(1).AllowParkingValue, "N");  // val wins over Exp
  EXPECT_EQ(item(2).ModifiableValue, "4");
  EXPECT_EQ(item(2).AllowParkingValue, "6");
}

// Both rows come from control c2. Visible is kept for its val and Enabled for its exp. Tooltip,
// which has an obj attribute, is not kept in spite of its exp, nor is the empty SourceTable; Left
// and NodeId stay out although they hold values.
TEST_F(FormsTest, KeepsControlPropertiesThatHoldAValueOrAnExpression) {
  const auto& properties = f.run.Repo.Display_Item_Properties;
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(properties[0].PropName, "Visible");
  EXPECT_EQ(properties[0].PropExp, 0);
  EXPECT_EQ(properties[0].ControlNo, 2);
  EXPECT_EQ(properties[1].PropName, "Enabled");
  EXPECT_EQ(properties[1].PropExp, 7);
}

// The control sits in a sub-task, so the main task's Select must already be recorded when the
// sub-task's forms are read.
TEST(FormsReader, MainProgramVariablesAreFoundWhileTheMainProgramIsRead) {
  ReaderFixture f;
  f.ReadProgram(
      R"(<Task MainProgram="Y"><Header/><TaskLogic><LogicUnit><Level val="R"/><Type val="M"/>
      <LogicLines><LogicLine><Select FieldID="4"/></LogicLine></LogicLines></LogicUnit></TaskLogic>
      <Task><Header/><TaskForms><FormEntry><Control><PropertyList><Data FieldID="4" Parent="32768"/>
      </PropertyList></Control></FormEntry></TaskForms></Task></Task>)");
  EXPECT_EQ(f.run.Repo.Display_Items.at(0).ControlData, "A");
}

TEST(FormsReader, MainProgramVariablesOfAnotherProgramAreNotInTheTables) {
  ReaderFixture f;
  f.ReadProgram(
      R"(<Task MainProgram="Y"><Header/><TaskLogic><LogicUnit><Level val="R"/><Type val="M"/>
      <LogicLines><LogicLine><Select FieldID="4"/></LogicLine></LogicLines></LogicUnit></TaskLogic></Task>)");
  f.ReadProgram(
      R"(<Task><TaskForms><FormEntry><Control><PropertyList><Data FieldID="4" Parent="32768"/>
      </PropertyList></Control></FormEntry></TaskForms></Task>)");
  // The first program has no forms, so row 0 is the second program's control. The Main Program
  // does select field 4, yet its letter is not found from here.
  EXPECT_EQ(f.run.Repo.Display_Items.at(0).ControlData, "");
}

}  // namespace
}  // namespace tavelin
