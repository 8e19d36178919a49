/*
 * Checks how SettleSelectProgramAgainstZoom resolves a control that has both a Select Program and
 * a handler for the global zoom event. An unconditional handler wins: the control's SelectProgram
 * is emptied, or an empty one is added to override an inherited one, and code 19 is logged. A
 * conditional handler leaves the control as it is and logs code 18. Load prepares the task and the
 * repository, the test runs the pass, and selectProgramOf and loggedControls read back the result.
 */
#include "refinements/select_program_vs_zoom.h"

#include <gtest/gtest.h>

#include "support/element_shape.h"
#include "support/task_fixture.h"

namespace tavelin {
namespace {

using testing::Control;
using testing::Form;
using testing::Select;
using testing::TaskShape;

constexpr int kZoomEvent = 7;

// The default condition value 89 is the one these tests treat as unconditional, while -1 and -2
// count as conditional. The control name is written with a leading blank, which the pass has to
// ignore when it looks for the control.
std::string zoomHandler(const std::string& control, const std::string& condition = "89",
                        int event = kZoomEvent, const std::string& eventType = "U") {
  return "<LogicUnit id='9'><Level val='H'/><Type val='U'/><Condition val='" + condition +
         "'/><TXT val=' " + control + "'/><Event><EventType val='" + eventType +
         "'/><Parent val='32768'/><PublicObject comp='-1' obj='" + std::to_string(event) +
         "'/></Event><LogicLines/></LogicUnit>";
}

struct SelectProgramTest : ::testing::Test {
  testing::TaskFixture f;

  static std::string FourControls() {
    return Control(1, "ctlA", "<SelectProgram obj='5'/>") + Control(2, "ctlB") +
           Control(3, "ctlC") + Control(4, "ctlD");
  }

  // ctlA has its own Select Program, ctlB inherits one from its variable's model (GUI
  // display), ctlD from its variable, ctlC has none.
  void Load(const std::string& handlers, const std::string& controls = FourControls()) {
    TaskShape shape;
    shape.RecordMain = Select(1) + Select(2) + Select(3) + Select(4);
    shape.Forms = Form(controls);
    shape.MoreUnits = handlers;
    f.Load(shape);
    // A handler counts as a zoom handler if its event number equals this value and its event type
    // is U, so the default arguments of zoomHandler match it.
    f.run.GlobalZoomEventNumber = kZoomEvent;

    // These rows go in after f.Load because they attach to variables the load has put into the
    // repository. The second variable is tied to model 3, whose GuiDisplay sub-properties name
    // program 12; the fourth gets program 4 directly.
    Repository& repo = f.run.Repo;
    const int p = f.Item.ProgramNo, t = f.Item.TaskNo;
    for (TVirtual_Field& variable : repo.Virtual_Fields)
      if (variable.ColumnPos == 2) variable.ModelIdx = 3;
    repo.Model_Properties.push_back({3, 1, "GuiDisplay", ""});
    repo.SubModel_Properties.push_back({3, 1, "SelectProgram", "12"});
    const int varNo = repo.myGetVirtualIDFromISN(p, t, 4);
    repo.Virtual_Field_Properties.push_back(
        {uint16_t(p), uint16_t(t), uint16_t(varNo), 1, "SelectProgram", "4"});
  }

  // The index counts the form's controls from 0, so 0 is ctlA. A control without the property
  // yields a node that tests false, which differs from a property that is present but empty.
  xml::Node selectProgramOf(int controlIndex) {
    xml::Node form = f.Task.FirstChildByName("TaskForms").FirstChildByName("FormEntry");
    return form.Child(controlIndex).Path("PropertyList/SelectProgram");
  }

  // Besides collecting "control/variable" pairs in log order, this checks that every entry has the
  // given code and belongs to form 1.
  std::vector<std::string> loggedControls(int code) {
    std::vector<std::string> names;
    for (const TLogData& entry : f.run.ConversionLog) {
      EXPECT_EQ(entry.ChangeCode, code);
      EXPECT_EQ(entry.FormNumber, 1);
      names.push_back(entry.OldControlName + "/" + entry.Variable);
    }
    return names;
  }
};

TEST_F(SelectProgramTest, UnconditionalZoomHandlersTakeTheSelectProgramAway) {
  Load(zoomHandler("ctlA") + zoomHandler("ctlB") + zoomHandler("ctlC") + zoomHandler("ctlD"));
  SettleSelectProgramAgainstZoom(f.run, f.Item);

  EXPECT_TRUE(selectProgramOf(0).IsEmpty());  // its own one emptied
  EXPECT_TRUE(selectProgramOf(1));            // an empty one overrides the inherited one
  EXPECT_TRUE(selectProgramOf(1).IsEmpty());
  EXPECT_FALSE(selectProgramOf(2));  // nothing to take away
  EXPECT_TRUE(selectProgramOf(3).IsEmpty());
  // ctlC has a handler too, but no Select Program of its own or inherited, so there is no conflict
  // to log.
  EXPECT_EQ(loggedControls(19), (std::vector<std::string>{"ctlA/A", "ctlB/B", "ctlD/D"}));
  EXPECT_FALSE(f.run.ProgramChanged);
}

// Where no SelectProgram of the program carries a number, the new one cannot either: it goes
// at the end of the list.
TEST_F(SelectProgramTest, WithoutAKnownNumberTheNewSelectProgramGoesLast) {
  Load(zoomHandler("ctlB"));
  SettleSelectProgramAgainstZoom(f.run, f.Item);
  EXPECT_EQ(selectProgramOf(1), selectProgramOf(1).Parent().LastChild());
  EXPECT_EQ(selectProgramOf(1).AttributeCount(), 0);
}

// A property keeps its number when it is emptied, and a new SelectProgram takes the number
// that the program's other SelectProgram properties carry, standing in number order.
TEST_F(SelectProgramTest, SelectProgramPropertiesCarryTheirNumber) {
  auto control = [](int field, const std::string& name, const std::string& more) {
    return "<Control><PropertyList><ControlName id='46' val='" + name +
           "'/><Data id='60' FieldID='" + std::to_string(field) + "'/>" + more +
           "</PropertyList></Control>";
  };
  // ctlA supplies the number 90. For ctlB that falls between Data with 60 and Visible with 400, so
  // the new property must be inserted there and not appended.
  Load(zoomHandler("ctlA") + zoomHandler("ctlB"),
       control(1, "ctlA", "<SelectProgram id='90' obj='5'><Note/></SelectProgram>") +
           control(2, "ctlB", "<Visible id='400' val='Y'/>") + control(3, "ctlC", "") +
           control(4, "ctlD", ""));
  SettleSelectProgramAgainstZoom(f.run, f.Item);

  xml::Node emptied = selectProgramOf(0);
  // Emptying removes the obj attribute and the Note child but spares id.
  EXPECT_EQ(testing::AttributeNames(emptied), testing::Names{"id"});
  EXPECT_EQ(emptied.Attribute("id"), "90");
  EXPECT_EQ(emptied.ChildCount(), 0);
  xml::Node added = selectProgramOf(1);
  EXPECT_EQ(testing::ChildNames(added.Parent()),
            (testing::Names{"ControlName", "Data", "SelectProgram", "Visible"}));
  EXPECT_EQ(testing::AttributeNames(added), testing::Names{"id"});
  EXPECT_EQ(added.Attribute("id"), "90");
  EXPECT_EQ(loggedControls(19), (std::vector<std::string>{"ctlA/A", "ctlB/B"}));
}

TEST_F(SelectProgramTest, ConditionalZoomHandlerKeepsIt) {
  Load(zoomHandler("ctlA", "-2") + zoomHandler("ctlB", "-1"));
  SettleSelectProgramAgainstZoom(f.run, f.Item);
  EXPECT_EQ(selectProgramOf(0).Attribute("obj"), "5");
  // No empty override may be added here, because ctlB still needs its inherited Select Program
  // when the handler's condition does not hold.
  EXPECT_FALSE(selectProgramOf(1));
  EXPECT_EQ(loggedControls(18), (std::vector<std::string>{"ctlA/A", "ctlB/B"}));
}

TEST_F(SelectProgramTest, OtherEventsAndOtherUnitsAreIgnored) {
  // Each unit misses on one point: another event number, an event type other than U, a control
  // that is not on the form, and a unit of level C instead of H.
  Load(zoomHandler("ctlA", "89", kZoomEvent + 1) + zoomHandler("ctlA", "89", kZoomEvent, "I") +
       zoomHandler("ctlX") +
       "<LogicUnit id='3'><Level val='C'/><Type val='V'/><TXT val='ctlA'/></LogicUnit>");
  SettleSelectProgramAgainstZoom(f.run, f.Item);
  EXPECT_EQ(selectProgramOf(0).Attribute("obj"), "5");
  EXPECT_TRUE(f.run.ConversionLog.empty());
}

}  // namespace
}  // namespace tavelin
