/*
 * Checks how a given condition, constant or expression, is merged into the condition a logic unit
 * or control already has. The fixture loads one task with four expressions in SetUp, and the
 * helpers call AddConditionToOperation or the control variants on it, then read back the unit's
 * value, the control's AllowParking and the expression list. Two things decide the outcome:
 * whether the target already names an expression, and whether anything else uses that expression.
 * The tests count expressions as well, since an unexpected fifth one would show a failed reuse.
 */
#include "conversion/conditions.h"

#include <gtest/gtest.h>

#include "support/element_shape.h"
#include "support/task_fixture.h"
#include "support/well_formed.h"

namespace tavelin {
namespace {

using testing::Op;
using testing::Select;
using testing::TaskShape;

// Expressions 1..4 with ids 11..14. Expression 2 is used only by ctlA's handler, expression
// 3 by ctlB's handler and by an Update; ctlA's control parks under expression 4 alone.
struct ConditionsTest : ::testing::Test {
  testing::TaskFixture f;
  // Owns the tree that the node returned by Given points into, so it has to outlive the call using
  // that node. The next Given replaces it, and an earlier node must not be used after that.
  std::unique_ptr<xml::Document> given = xml::Document::Parse("<Given/>");

  void SetUp() override {
    TaskShape shape;
    shape.RecordMain = Select(1) + Op("u", "F", "", "<Condition Exp='3'/>") + Select(2);
    // The child order fixes the indexes Control takes: 0 is ctlA, 1 is ctlB, 2 is the empty
    // control and 3 is ctlC.
    shape.Forms = testing::Form(testing::Control(1, "ctlA", "<AllowParking Exp='4'/>") +
                                testing::Control(2, "ctlB") + "<Control/>" +
                                testing::Control(3, "ctlC", "<AllowParking val='Y'/>"));
    shape.Expressions = testing::Expression(11, "A>0") + testing::Expression(12, "B>0") +
                        testing::Expression(13, "C>0") + testing::Expression(14, "D>0");
    // A negative condition names an expression by position, so -2 is expression 2, while 89 and 78
    // are the character codes of Y and N. The last unit has no Condition at all, which is a case
    // of its own.
    shape.MoreUnits = Handler("ctlA", "-2") + Handler("ctlB", "-3") + Handler("ctlC", "89") +
                      "<LogicUnit id='6'><Level val='C'/><Type val='S'/><TXT val='x'/></LogicUnit>";
    f.Load(shape);
  }
  static std::string Handler(const std::string& name, const std::string& condition) {
    return "<LogicUnit><Level val='C'/><Type val='V'/><Condition val='" + condition +
           "'/><TXT val='" + name + "'/></LogicUnit>";
  }
  xml::Node Given(const std::string& attributes) {
    given = xml::Document::Parse("<Condition " + attributes + "/>");
    return given->Root();
  }
  xml::Node Expressions() { return f.Task.FirstChildByName("Expressions"); }
  // Expression numbers count from 1 and children from 0, hence the subtraction.
  std::string Syntax(int number) {
    return std::string(ChildVal(Expressions().Child(number - 1), "ExpSyntax"));
  }
  // The name x selects the S unit that starts without a Condition; other names select a control's
  // V unit. With replace set, the given condition takes the place of the old one instead of being
  // combined with it.
  void AddToUnit(const std::string& name, const std::string& given, bool replace = false) {
    xml::Node unit = name == "x" ? f.Unit("C", "S", "x") : f.Unit("C", "V", name);
    AddConditionToOperation(f.run, 1, 0, unit, replace, Given(given));
  }
  std::string UnitCondition(const std::string& name) {
    xml::Node unit = name == "x" ? f.Unit("C", "S", "x") : f.Unit("C", "V", name);
    return std::string(ChildVal(unit, "Condition"));
  }
  xml::Node Control(int index) {
    return f.Task.FirstChildByName("TaskForms").FirstChild().Child(index);
  }
};

// A constant N overrides the always-true 89 with 78, whereas a constant Y adds no restriction and
// leaves expression 2 in force. Neither needs a new expression.
TEST_F(ConditionsTest, ConstantConditions) {
  AddToUnit("ctlC", "val='N'");
  EXPECT_EQ(UnitCondition("ctlC"), "78");
  AddToUnit("ctlA", "val='Y'");
  EXPECT_EQ(UnitCondition("ctlA"), "-2");
  EXPECT_EQ(Expressions().ChildCount(), 4);
}

TEST_F(ConditionsTest, AnAlwaysTrueUnitTakesANewExpressionThatLaterCallsShare) {
  // Both attributes are given, and the expression decides: the val of -1 does not reach the unit.
  AddToUnit("ctlC", "Exp='1' val='-1'");
  EXPECT_EQ(UnitCondition("ctlC"), "-5");
  ASSERT_EQ(Expressions().ChildCount(), 5);
  xml::Node added = Expressions().Child(4);
  // The new text refers to expression 1 by its id, 11, not by its position. Its own id is one
  // above the highest so far, 14 + 1 = 15.
  EXPECT_EQ(Syntax(5), "ExpCalc('11'EXP)");
  EXPECT_EQ(added.Attribute("id"), "15");
  EXPECT_EQ(added.Mark(), kAddedExpressionMark);
  EXPECT_TRUE(testing::HasPlatformExpressionShape(added));  // no _ExeOnClient
  EXPECT_EQ(ChildVal(added, "ExpAttribute"), "B");
  EXPECT_EQ(FindExpressionBySyntax(f.Unit("C", "V", "ctlC"), "ExpCalc('11'EXP)"), 5);
  // A unit without a Condition gets one naming the same expression.
  AddToUnit("x", "Exp='1'");
  EXPECT_EQ(UnitCondition("x"), "-5");
  EXPECT_EQ(Expressions().ChildCount(), 5);
}

// Nothing but ctlA's handler uses expression 2, so its text can change without affecting another
// condition. The unit therefore keeps -2 and the list keeps its length.
TEST_F(ConditionsTest, AnExpressionUsedOnlyByTheUnitIsExtendedInPlace) {
  AddToUnit("ctlA", "Exp='1'");
  EXPECT_EQ(UnitCondition("ctlA"), "-2");
  EXPECT_EQ(Syntax(2), "(B>0) And (ExpCalc('11'EXP))");
  EXPECT_EQ(Expressions().ChildCount(), 4);
  // Once it holds the condition, adding it again changes nothing.
  AddToUnit("ctlA", "Exp='1'");
  EXPECT_EQ(Syntax(2), "(B>0) And (ExpCalc('11'EXP))");
}

// Expression 3 also guards the Update in Record Main. Extending it in place would restrict that
// operation too, so the combined text goes into expression 5 and only the handler is pointed at
// it.
TEST_F(ConditionsTest, ASharedExpressionIsLeftAndANewOneCombinesBoth) {
  AddToUnit("ctlB", "Exp='1'");
  EXPECT_EQ(UnitCondition("ctlB"), "-5");
  EXPECT_EQ(Syntax(3), "C>0");
  EXPECT_EQ(Syntax(5), "(C>0) And (ExpCalc('11'EXP))");
  EXPECT_TRUE(testing::IsWellFormed(f.Task));
}

// Replacing names expression 1 directly, without an ExpCalc wrapper, so the list does not grow.
TEST_F(ConditionsTest, ReplaceTakesTheGivenExpression) {
  AddToUnit("ctlB", "Exp='1'", true);
  EXPECT_EQ(UnitCondition("ctlB"), "-1");
  EXPECT_EQ(Expressions().ChildCount(), 4);
}

TEST_F(ConditionsTest, ParkingConditionsOfControls) {
  xml::Node ctlA = Control(0), ctlB = Control(1), bare = Control(2), ctlC = Control(3);
  // A control without a PropertyList has nowhere to hold AllowParking and must stay untouched.
  AddConditionToControl(f.run, 1, 0, bare, false, Given("Exp='1'"));
  EXPECT_TRUE(bare.IsEmpty());
  AddConditionToControl(f.run, 1, 0, ctlB, false, Given("Exp='1'"));
  xml::Node parking = ctlB.FirstChild().FirstChildByName("AllowParking");
  EXPECT_EQ(parking.Attribute("Exp"), "5");
  // ctlC's constant Y gives way to the expression just made for ctlB, as both need the same text.
  AddConditionToControl(f.run, 1, 0, ctlC, false, Given("Exp='1'"));
  EXPECT_EQ(ctlC.FirstChild().FirstChildByName("AllowParking").Attribute("Exp"), "5");
  AddConditionToControl(f.run, 1, 0, ctlA, false, Given("Exp='1'"));
  EXPECT_EQ(ctlA.FirstChild().FirstChildByName("AllowParking").Attribute("Exp"), "4");
  EXPECT_EQ(Syntax(4), "(D>0) And (ExpCalc('11'EXP))");
  // A constant N ends the use of an expression: Exp becomes 0 and val carries the N. Expression 5
  // stays in the list, where ctlC still names it.
  AddConditionToControl(f.run, 1, 0, ctlB, false, Given("val='N'"));
  EXPECT_EQ(parking.Attribute("Exp"), "0");
  EXPECT_EQ(parking.Attribute("val"), "N");
  EXPECT_EQ(Expressions().ChildCount(), 5);
  EXPECT_TRUE(testing::IsWellFormed(f.Task));
}

// The platform numbers every property and keeps a PropertyList in ascending order of the
// numbers: an added AllowParking carries 315 and goes before the first larger number.
TEST(AddConditionToControl, AnAddedAllowParkingCarriesItsNumberInNumberOrder) {
  struct Case {
    const char* given;
    testing::Names attributes;  // in ASCII order, as the platform writes them
  };
  // An added AllowParking has either Exp or val, never both, beside its id.
  const Case cases[] = {{"Exp='1'", {"Exp", "id"}}, {"val='N'", {"id", "val"}}};
  for (const Case& c : cases) {
    testing::TaskFixture f;
    TaskShape shape;
    shape.RecordMain = Select(1);
    // Data has 60 and Visible 400, so 315 belongs between them; appending at the end would break
    // the order.
    shape.Forms = testing::Form(
        "<Control><PropertyList><ControlName id='46' val='ctlA'/><Data id='60' FieldID='1'/>"
        "<Visible id='400' val='Y'/></PropertyList></Control>");
    shape.Expressions = testing::Expression(11, "A>0");
    f.Load(shape);
    auto given = xml::Document::Parse(std::string("<Condition ") + c.given + "/>");
    xml::Node control = f.run.Repo.Display_Items[0].ControlNode;
    AddConditionToControl(f.run, 1, 0, control, false, given->Root());
    xml::Node properties = control.FirstChild();
    EXPECT_EQ(testing::ChildNames(properties),
              (testing::Names{"ControlName", "Data", "AllowParking", "Visible"}))
        << c.given;
    xml::Node allowParking = properties.FirstChildByName("AllowParking");
    EXPECT_EQ(allowParking.Attribute("id"), "315") << c.given;
    EXPECT_EQ(testing::AttributeNames(allowParking), c.attributes) << c.given;
  }
}

TEST_F(ConditionsTest, TheControlsOfAMultiFormListAllTakeTheCondition) {
  xml::Node ctlA = Control(0), ctlB = Control(1), ctlC = Control(3);
  // The entry is made by hand: ctlB heads it and ctlC is listed under it, so a condition given to
  // ctlB must reach both.
  f.run.ControlNames.StartCtrls(1, 0).push_back({"ctlB", ctlB, {{2, "ctlC", ctlC}}});
  AddConditionToControls(f.run, 1, 0, ctlB, false, Given("Exp='1'"));
  EXPECT_EQ(ctlB.FirstChild().FirstChildByName("AllowParking").Attribute("Exp"), "5");
  EXPECT_EQ(ctlC.FirstChild().FirstChildByName("AllowParking").Attribute("Exp"), "5");
  // A control that heads no entry takes it alone.
  AddConditionToControls(f.run, 1, 0, ctlA, false, Given("val='N'"));
  EXPECT_EQ(ctlA.FirstChild().FirstChildByName("AllowParking").Attribute("val"), "N");
  EXPECT_EQ(ctlC.FirstChild().FirstChildByName("AllowParking").Attribute("val"), "Y");
}

}  // namespace
}  // namespace tavelin
