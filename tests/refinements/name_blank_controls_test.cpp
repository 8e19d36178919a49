/*
 * Runs the pass that names blank controls and compares its results in several places: the
 * repository's Display_Items, the ControlName element in the XML, the conversion log and
 * FixedControlNames. Each test describes a task in a TaskShape, loads it through the fixture,
 * calls the pass and then reads the run. The shape has to be complete before LoadWithModels,
 * because the load builds the run from it. Later tests cover tasks with several forms, where Ctrls
 * ties the first form's controls to those of other forms.
 */
#include "refinements/name_blank_controls.h"

#include <gtest/gtest.h>

#include "control_names_fixture.h"
#include "support/element_shape.h"

namespace tavelin {
namespace {

using testing::Control;
using testing::Form;
using testing::Line;
using testing::Select;
using testing::TaskShape;

// Reads the name from the XML element instead of the repository, so a test can tell whether the
// pass updated both.
std::string ElementName(xml::Node control) {
  return std::string(ChildVal(control.FirstChildByName("PropertyList"), "ControlName"));
}

TEST(NameBlankControls, NamesOnOneForm) {
  struct Case {
    const char* name;
    std::vector<std::string> variables;
    std::string controls;
    std::vector<std::string> expectedNames;  // the Control Names afterwards, in table order
    // One change code for each name the pass gives, so its size is also the expected number of
    // FixedControlNames, and an empty list means the program stays unchanged.
    std::vector<int> codes;
  };
  const std::string modelColumn =
      "<Column name='Cust'><PropertyList><Model obj='8' comp='0'/></PropertyList></Column>";
  // In the case where earlier names count, fields 1 and 2 are both called Amount and the third
  // control already owns that name: the first blank control gets Amount_001, and the second,
  // finding that taken as well, gets Amount_002. The case with model 9 on the control expects no
  // name and no log entry, although its variable has a name.
  const Case cases[] = {
      {"the variable's name when free",
       {"Amount", "B"},
       Control(1, "") + Control(2, "x"),
       {"Amount", "x"},
       {3}},
      {"numbered when taken",
       {"Amount", "B"},
       Control(1, "") + Control(2, "Amount"),
       {"Amount_001", "Amount"},
       {3}},
      {"names given earlier count",
       {"Amount", "Amount", "C"},
       Control(1, "") + Control(2, "") + Control(3, "Amount"),
       {"Amount_001", "Amount_002", "Amount"},
       {3, 3}},
      {"the model's name first", {modelColumn}, Control(1, ""), {"CustomerName"}, {3}},
      {"named by the control's model",
       {"Amount"},
       Control(1, "", "<Model obj='9' comp='0'/>"),
       {""},
       {}},
      {"named controls are left alone", {"Amount"}, Control(1, "Total"), {"Total"}, {}},
  };
  for (const Case& c : cases) {
    testing::ControlNamesFixture f;
    TaskShape shape;
    shape.Variables = c.variables;
    // Field ids count from 1, so Control(1, ...) shows the first entry of variables.
    for (std::size_t i = 1; i <= c.variables.size(); ++i) shape.RecordMain += Select(i);
    shape.Forms = Form(c.controls);
    f.LoadWithModels(shape);
    NameBlankControls(f.run, f.Item);
    std::vector<std::string> names, elementNames;
    for (const TDisplay_Item& control : f.run.Repo.Display_Items) {
      // Items without a node have no element to compare and would shift both lists against
      // expectedNames.
      if (!control.ControlNode) continue;
      names.push_back(control.ControlName);
      elementNames.push_back(ElementName(control.ControlNode));
    }
    EXPECT_EQ(names, c.expectedNames) << c.name;
    EXPECT_EQ(elementNames, c.expectedNames) << c.name;  // the file says what the repository says
    EXPECT_EQ(f.LoggedCodes(), c.codes) << c.name;
    EXPECT_EQ(f.run.ControlNames.FixedControlNames.size(), c.codes.size()) << c.name;
    EXPECT_EQ(f.run.ProgramChanged, !c.codes.empty()) << c.name;
  }
}

TEST(NameBlankControls, GeneratedNameIsRecordedAndLogged) {
  testing::ControlNamesFixture f;
  TaskShape shape;
  shape.Variables = {"Amount"};
  shape.RecordMain = Select(1);
  // The _ControlName element does not count as a ControlName, so the pass has to add one.
  shape.Forms = Form(
      "<Control><PropertyList><_ControlName val=''/><Data FieldID='1'/></PropertyList></Control>");
  f.LoadWithModels(shape);
  NameBlankControls(f.run, f.Item);
  ASSERT_EQ(f.run.ConversionLog.size(), 1u);
  const TLogData& entry = f.run.ConversionLog[0];
  EXPECT_EQ(entry.FormNumber, 1);
  EXPECT_EQ(entry.Variable, "Amount");
  EXPECT_EQ(entry.NewControlName, "Amount");
  const TFixedControlName& fixed = f.run.ControlNames.FixedControlNames.at(0);
  EXPECT_EQ(fixed.Name, "Amount");
  EXPECT_EQ(fixed.LogEntry, 0);
  EXPECT_EQ(fixed.TaskLogic, f.TaskLogic());
  EXPECT_EQ(fixed.Control, f.run.Repo.Display_Items[0].ControlNode);
  EXPECT_EQ(ElementName(fixed.Control), "Amount");  // a ControlName element is appended
}

// The platform numbers every property and keeps a PropertyList in ascending order of the
// numbers: an added ControlName carries 46 and goes before the first larger number.
TEST(NameBlankControls, AnAddedControlNameCarriesItsNumberInNumberOrder) {
  struct Case {
    const char* name;
    std::string properties;
    testing::Names expected;
  };
  // In the first case 46 goes after 30 and before 100. In the last one the unnumbered Data is
  // passed over, so the new element still lands directly before 100.
  const Case cases[] = {
      {"between smaller and larger numbers",
       "<Width id='12' val='3'/><Data id='30' FieldID='1'/><Visible id='100' val='Y'/>",
       {"Width", "Data", "ControlName", "Visible"}},
      {"after the last when all are smaller",
       "<Data id='30' FieldID='1'/>",
       {"Data", "ControlName"}},
      {"first when all are larger",
       "<Visible id='100' val='Y'/><Data id='200' FieldID='1'/>",
       {"ControlName", "Visible", "Data"}},
      {"past properties without a number",
       "<Data FieldID='1'/><Visible id='100' val='Y'/>",
       {"Data", "ControlName", "Visible"}},
  };
  for (const Case& c : cases) {
    testing::ControlNamesFixture f;
    TaskShape shape;
    shape.Variables = {"Amount"};
    shape.RecordMain = Select(1);
    shape.Forms = Form("<Control><PropertyList>" + c.properties + "</PropertyList></Control>");
    f.LoadWithModels(shape);
    NameBlankControls(f.run, f.Item);
    xml::Node properties = f.run.Repo.Display_Items[0].ControlNode.FirstChild();
    EXPECT_EQ(testing::ChildNames(properties), c.expected) << c.name;
    xml::Node controlName = properties.FirstChildByName("ControlName");
    EXPECT_EQ(testing::AttributeNames(controlName), (testing::Names{"id", "val"})) << c.name;
    EXPECT_EQ(controlName.Attribute("id"), "46") << c.name;
    EXPECT_EQ(controlName.Attribute("val"), "Amount") << c.name;
  }
}

TEST(NameBlankControls, ComponentColumnTakesAGenericName) {
  testing::ControlNamesFixture f;
  TaskShape shape;
  shape.Information = "<DB obj='1' comp='2'/>";
  shape.RecordMain =
      Line("<Select FieldID='5' Name='V5'><Type val='R'/><Column val='77'/></Select>");
  // A component column has no name here, so the first candidate is the empty name of the
  // control itself.
  shape.Forms =
      Form(Control(5, "") +
           "<Control><PropertyList><ControlName val='CTRL_001'/></PropertyList></Control>");
  f.LoadWithModels(shape);
  NameBlankControls(f.run, f.Item);
  // CTRL_001 belongs to the second control, so the numbering moves on to CTRL_002, and the log
  // carries code 21 where a name taken from a variable carries 3.
  EXPECT_EQ(f.run.Repo.Display_Items[0].ControlName, "CTRL_002");
  EXPECT_EQ(f.LoggedCodes(), std::vector<int>{21});
}

TEST(NameBlankControls, MultiFormTaskListsTheControlsOfEveryForm) {
  testing::ControlNamesFixture f;
  TaskShape shape;
  // Without this setting a blank control on the second form stays blank, as
  // SingleFormTaskNamesOnlyOnItsFirstForm shows.
  shape.Display = 1;
  shape.RecordMain = Select(1) + Select(2);
  shape.Forms = Form(Control(1, "ctlA") + Control(2, "ctlB")) + testing::NextTaskForms() +
                Form(Control(1, "") + Control(2, "otherB")) + testing::NextTaskForms() +
                Form(Control(2, "thirdB"));
  f.LoadWithModels(shape);
  NameBlankControls(f.run, f.Item);
  // Each entry is a control of the first form, and its Details are the controls of later forms
  // that show the same variable: ctlB has otherB on form 2 and thirdB on form 3.
  const std::vector<TCtrl>& ctrls = f.run.ControlNames.Ctrls(1, 0);
  ASSERT_EQ(ctrls.size(), 2u);
  EXPECT_EQ(ctrls[0].Name, "ctlA");
  ASSERT_EQ(ctrls[0].Details.size(), 1u);  // the third form does not show variable A
  EXPECT_EQ(ctrls[0].Details[0].FormsNo, 2);
  EXPECT_EQ(ctrls[0].Details[0].Name, "A");  // named on the second form
  // Items follow the order of the forms: 0 and 1 belong to the first form, so 2 is the blank
  // control of the second.
  EXPECT_EQ(ctrls[0].Details[0].Control, f.run.Repo.Display_Items[2].ControlNode);
  ASSERT_EQ(ctrls[1].Details.size(), 2u);
  EXPECT_EQ(ctrls[1].Details[1].Name, "thirdB");
  EXPECT_EQ(ctrls[1].Details[1].FormsNo, 3);
}

TEST(NameBlankControls, SingleFormTaskNamesOnlyOnItsFirstForm) {
  testing::ControlNamesFixture f;
  TaskShape shape;
  shape.RecordMain = Select(1);
  shape.Forms = Form(Control(1, "ctlA")) + testing::NextTaskForms() + Form(Control(1, ""));
  f.LoadWithModels(shape);
  NameBlankControls(f.run, f.Item);
  EXPECT_TRUE(f.run.ControlNames.Ctrls(1, 0).empty());
  EXPECT_TRUE(f.run.ConversionLog.empty());
  EXPECT_EQ(f.run.Repo.Display_Items[1].ControlName, "");
}

TEST(NameBlankControls, TaskWithoutFormsOfClassZeroIsLeftAlone) {
  testing::ControlNamesFixture f;
  TaskShape shape;
  shape.RecordMain = Select(1);
  // The second argument puts the form in class 1, which is enough to keep its blank control from
  // being named.
  shape.Forms = Form(Control(1, ""), 1);
  f.LoadWithModels(shape);
  NameBlankControls(f.run, f.Item);
  EXPECT_TRUE(f.run.ConversionLog.empty());
  EXPECT_FALSE(f.run.ProgramChanged);
}

}  // namespace
}  // namespace tavelin
