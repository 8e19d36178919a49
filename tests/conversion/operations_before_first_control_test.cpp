/*
 * Checks where operations go that stand in the Record Main before the first control is selected. A
 * test describes the Record Main as text, runs ConvertOperationsBeforeFirstControl once and reads
 * the resulting units by their tags. Direction and modifier pick the target among the first
 * control's prefix and suffix, the Record Prefix and the control's Zoom handler. The run's log,
 * the marks on lines and the task's expressions are read as further results.
 */
#include "conversion/operations_before_first_control.h"

#include <gtest/gtest.h>

#include "support/element_shape.h"
#include "support/task_fixture.h"
#include "support/well_formed.h"

namespace tavelin {
namespace {

using testing::Else;
using testing::End;
using testing::If;
using testing::IsWellFormed;
using testing::Op;
using testing::Remark;
using testing::Select;
using testing::TaskShape;
using Tags = std::vector<std::string>;

// Convert loads the task and converts it at once, so a test changes f.run.Settings before calling
// it and uses the readers below afterwards. A test that needs units of its own fills a TaskShape
// and calls Load itself.
struct BeforeFirstControlTest : ::testing::Test {
  testing::TaskFixture f;

  void Convert(const std::string& recordMain, const std::string& expressions = "") {
    TaskShape shape;
    shape.RecordMain = recordMain;
    shape.Forms = testing::ThreeControls();
    shape.Expressions = expressions;
    f.Load(shape);
    ConvertOperationsBeforeFirstControl(f.run, 1, 0, f.TaskLogic());
  }
  Tags PrefixOf() { return f.Tags(f.Unit("C", "P", "ctlA")); }
  Tags SuffixOf() { return f.Tags(f.Unit("C", "S", "ctlA")); }
  Tags RecordPrefix() { return f.Tags(f.Unit("R", "P")); }
};

TEST_F(BeforeFirstControlTest, ZoomOperationsThatCanNeverRunAreMarkedAndLogged) {
  // No control stands before zj for it to follow, and u separates zz from the control it should
  // precede. In the next test a zz with only a remark behind it does reach the Zoom handler.
  Convert(Op("zj", "F", "J") + Op("zz", "F", "Z") + Op("u", "F", "B") + Select(1));
  xml::Node lines = f.RecordMain();
  EXPECT_EQ(lines.Child(0).Mark(), kDeleteMark);
  EXPECT_EQ(lines.Child(1).Mark(), kDeleteMark);
  EXPECT_EQ(lines.Child(2).Mark(), 0);
  // The two entries with code 6 belong to the two marked lines; the conversion of u accounts for
  // the rest.
  EXPECT_EQ(f.LoggedCodes(), (std::vector<int>{6, 6, 10, 13, 10, 12}));
  EXPECT_EQ(PrefixOf(), Tags{"u"});
  EXPECT_FALSE(f.Unit("H", "U", "ctlA"));
}

TEST_F(BeforeFirstControlTest, LastZoomBeforeOperationGoesToTheFirstControlsZoomHandler) {
  f.run.Settings.AddNextFieldToZoomBefore = true;
  // The remark behind zz does not stop it from being the last operation before the control. The
  // remark directly ahead of zz goes along with it, while tail is left out. The RaiseEvent at the
  // end comes from the setting switched on above.
  Convert(Op("u", "F", "B") + Remark("note") + Op("zz", "F", "Z") + Remark("tail") + Select(1));
  EXPECT_EQ(f.Tags(f.Unit("H", "U", "ctlA")), (Tags{"note", "zz", "RaiseEvent"}));
  EXPECT_EQ(
      ChildVal(testing::TaskFixture::TaggedOperation(f.Unit("H", "U", "ctlA"), "zz"), "Modifier"),
      "B");
  // The Modifier changes from Z to B on the Record Main line too, not just on the copy in the
  // handler.
  EXPECT_EQ(ChildVal(f.RecordMain().Child(2).FirstChild(), "Modifier"), "B");
  EXPECT_EQ(PrefixOf(), Tags{"u"});
}

TEST_F(BeforeFirstControlTest, ZoomBeforeBlockGivesTheHandlerItsCondition) {
  Convert(If("zoom", "F", "Z", "<Condition Exp='1' val='-1'/>") + Remark("why") +
              Op("a", "F", "B") + End("end") + Select(1),
          testing::Expression(1, "A>0"));
  xml::Node zoom = f.Unit("H", "U", "ctlA");
  // Neither the If nor its END_BLK is copied, because the handler's own Condition takes over their
  // part.
  EXPECT_EQ(f.Tags(zoom), (Tags{"why", "a"}));
  // The task came with one expression, so -2 points to a second one that the conversion added.
  EXPECT_EQ(ChildVal(zoom, "Condition"), "-2");
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(BeforeFirstControlTest, ZoomBeforeBlockWithElseIsCopiedWhole) {
  Convert(If("zoom", "F", "Z") + Op("a", "F", "B") + Else("else") + Op("b", "F", "B") + End("end") +
          Select(1));
  // A single handler Condition could not cover both parts, so with an Else the block lines are
  // kept.
  EXPECT_EQ(f.Tags(f.Unit("H", "U", "ctlA")), (Tags{"zoom", "a", "else", "b", "end"}));
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(BeforeFirstControlTest, TargetsByModifierAndDirection) {
  struct Case {
    const char* name;
    std::string line;
    bool forward, backward;
    Tags prefix, suffix, recordPrefix;
  };
  // Without a modifier, F leads to the prefix, B to the suffix, and C to each side whose combine
  // flag is on. Modifier F with direction F leads to the Record Prefix alone, whereas modifier B
  // with direction C reaches all three units. In the Record Prefix the line is wrapped in a
  // generated block.
  const Case cases[] = {
      {"combined, Both", Op("u", "C"), true, true, {"u"}, {"u"}, {}},
      {"combined, Forward", Op("u", "C"), true, false, {"u"}, {}, {}},
      {"backward", Op("u", "B"), true, true, {}, {"u"}, {}},
      {"modifier F, forward", Op("u", "F", "F"), true, true, {}, {}, {"BLOCK", "u", "END_BLK"}},
      {"modifier B, combined",
       Op("u", "C", "B"),
       true,
       true,
       {"u"},
       {"u"},
       {"BLOCK", "u", "END_BLK"}},
  };
  for (const Case& c : cases) {
    // A fixture for each case keeps units and the changed flag of one case from showing up in the
    // next.
    testing::TaskFixture g;
    TaskShape shape;
    shape.RecordMain = c.line + Select(1);
    shape.Forms = testing::ThreeControls();
    g.Load(shape);
    g.run.CombineForward = c.forward;
    g.run.CombineBackward = c.backward;
    ConvertOperationsBeforeFirstControl(g.run, 1, 0, g.TaskLogic());
    EXPECT_EQ(g.Tags(g.Unit("C", "P", "ctlA")), c.prefix) << c.name;
    EXPECT_EQ(g.Tags(g.Unit("C", "S", "ctlA")), c.suffix) << c.name;
    EXPECT_EQ(g.Tags(g.Unit("R", "P")), c.recordPrefix) << c.name;
    EXPECT_TRUE(g.run.ProgramChanged) << c.name;
  }
}

TEST_F(BeforeFirstControlTest, RecordPrefixBlockIsGenerated) {
  Convert(Op("u", "F", "F") + Select(1));
  xml::Node lines = f.Unit("R", "P").FirstChildByName("LogicLines");
  // The lines are BLOCK, u and END_BLK; the two generated ones at 0 and 2 carry the mark.
  EXPECT_EQ(lines.Child(0).Mark(), kRecordPrefixMark);
  EXPECT_EQ(lines.Child(2).Mark(), kRecordPrefixMark);
  xml::Node block = lines.Child(0).FirstChild();
  EXPECT_EQ(block.Attribute("Type"), "I");
  // A BLOCK always has a Condition, a Modifier and a Direction, in that order.
  EXPECT_EQ(testing::ChildNames(block), (testing::Names{"Condition", "Modifier", "Direction"}));
  EXPECT_EQ(ChildVal(block, "Condition"), "Y");
  EXPECT_EQ(ChildVal(block, "Modifier"), "B");
  EXPECT_EQ(ChildVal(block, "Direction"), "C");
  EXPECT_EQ(f.LoggedCodes(), (std::vector<int>{10, 12}));
}

TEST_F(BeforeFirstControlTest, ControlPrefixOperationsShareOneNextFieldCondition) {
  Convert(Remark("why") + Op("u1", "F") + Op("u2", "C") + Select(1),
          testing::Expression(1, "A") + testing::Expression(2, "B") + testing::Expression(4, "C"));
  xml::Node prefix = f.Unit("C", "P", "ctlA");
  EXPECT_EQ(f.Tags(prefix), (Tags{"why", "u1", "u2"}));
  // u2 was combined, but in the prefix its copy runs forward only.
  EXPECT_EQ(ChildVal(f.TaggedOperation(prefix, "u2"), "Direction"), "F");
  EXPECT_EQ(f.CountUnits("C", "P", "ctlA"), 1);
  xml::Node expressions = f.Task.FirstChildByName("Expressions");
  ASSERT_EQ(expressions.ChildCount(), 4);
  xml::Node added = expressions.Child(3);
  EXPECT_EQ(added.Mark(), kAddedExpressionMark);
  EXPECT_EQ(ChildVal(added, "ExpSyntax"), "KbGet(1)='Next Field'EVENT");
  EXPECT_TRUE(testing::HasPlatformExpressionShape(added));  // no _ExeOnClient
  EXPECT_EQ(ChildVal(added, "ExpAttribute"), "B");
  // A fresh id: the fourth expression must not take the id 4 that the third one has.
  EXPECT_EQ(added.Attribute("id"), "5");
  // The unit's one condition says it: a reader takes the first Condition of a unit.
  int conditions = 0;
  for (xml::Node child = prefix.FirstChild(); child; child = child.NextSibling())
    if (child.Name() == "Condition") ++conditions;
  EXPECT_EQ(conditions, 1);
  // A negative Condition gives the expression's position, not its id: the added expression is
  // fourth in the list but has id 5.
  EXPECT_EQ(ChildVal(prefix, "Condition"), "-4");
  EXPECT_TRUE(IsWellFormed(f.Task));
}

// A Control Prefix of the user's own keeps its one Condition: Yes becomes the Next Field
// condition, an expression is combined with it, and a No stays No.
TEST(BeforeFirstControl, AControlPrefixOfTheUsersOwnKeepsOneCondition) {
  struct Case {
    const char* condition;
    const char* expected;
    const char* combinedSyntax;  // of the expression the unit refers to at the end; "" none
  };
  // With 89 the unit points to the added expression, second after A>0. With -1 it goes on pointing
  // to the first expression, whose text is extended to call the second through ExpCalc. With 78
  // the unit's Condition does not change.
  const Case cases[] = {
      {"89", "-2", ""},
      {"-1", "-1", "(A>0) And (ExpCalc('2'EXP))"},
      {"78", "78", ""},
  };
  for (const Case& c : cases) {
    testing::TaskFixture f;
    TaskShape shape;
    shape.RecordMain = Op("u", "F") + Select(1);
    shape.Forms = testing::ThreeControls();
    shape.Expressions = testing::Expression(1, "A>0");
    shape.MoreUnits = std::string("<LogicUnit id='7'><Level val='C'/><Type val='P'/>") +
                      "<Condition val='" + c.condition + "'/><TXT val='ctlA'/></LogicUnit>";
    f.Load(shape);
    ConvertOperationsBeforeFirstControl(f.run, 1, 0, f.TaskLogic());
    xml::Node prefix = f.Unit("C", "P", "ctlA");
    // The user's unit must be found and reused; a second Control Prefix for ctlA would split the
    // handler.
    EXPECT_EQ(f.CountUnits("C", "P", "ctlA"), 1) << c.condition;
    int conditions = 0;
    for (xml::Node child = prefix.FirstChild(); child; child = child.NextSibling())
      if (child.Name() == "Condition") ++conditions;
    EXPECT_EQ(conditions, 1) << c.condition;
    EXPECT_EQ(ChildVal(prefix, "Condition"), c.expected) << c.condition;
    if (*c.combinedSyntax) {
      EXPECT_EQ(ChildVal(f.Task.FirstChildByName("Expressions").Child(0), "ExpSyntax"),
                c.combinedSyntax)
          << c.condition;
    }
  }
}

TEST_F(BeforeFirstControlTest, BackwardBlockIsReorderedInTheControlSuffix) {
  Convert(Op("first", "B") + If("if", "B") + Op("a", "B") + Op("b", "B") + End("end") +
          Op("last", "B") + Select(1));
  // Each level is reversed on its own: first, block, last becomes last, block, first, and a, b
  // inside the block becomes b, a. The If and its END_BLK keep their places around the contents,
  // as a plain reversal would put the end before the start.
  EXPECT_EQ(SuffixOf(), (Tags{"last", "if", "b", "a", "end", "first"}));
  EXPECT_EQ(PrefixOf(), Tags{});
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(BeforeFirstControlTest, BackwardBlockWithElseKeepsItsParts) {
  Convert(If("if", "B") + Op("a1", "B") + Op("a2", "B") + Else("else") + Op("b", "B") + End("end") +
          Select(1));
  // The order turns round within each part only, so a1 and a2 swap but stay ahead of the Else.
  EXPECT_EQ(SuffixOf(), (Tags{"if", "a2", "a1", "else", "b", "end"}));
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(BeforeFirstControlTest, ExistingSuffixBlocksAreLeftAlone) {
  TaskShape shape;
  shape.RecordMain = Op("u", "B") + Select(1);
  shape.Forms = testing::ThreeControls();
  shape.MoreUnits =
      "<LogicUnit id='5'><Level val='C'/><Type val='S'/><TXT val='ctlA'/><LogicLines>" +
      If("x1", "") + End("y1") + If("x2", "") + End("y2") + "</LogicLines></LogicUnit>";
  f.Load(shape);
  ConvertOperationsBeforeFirstControl(f.run, 1, 0, f.TaskLogic());
  // The new line goes in front of the lines already there, and the two old blocks keep their
  // order: only lines being moved are reversed.
  EXPECT_EQ(SuffixOf(), (Tags{"u", "x1", "y1", "x2", "y2"}));
}

TEST_F(BeforeFirstControlTest, ModifierOfALineWithoutOneIsTheOneReadLast) {
  Convert(Op("withF", "F", "F") + Op("without", "F") + Select(1));
  // The line named without takes over F from withF just above it, so both end up in the same
  // generated block.
  EXPECT_EQ(RecordPrefix(), (Tags{"BLOCK", "withF", "without", "END_BLK"}));
  EXPECT_EQ(PrefixOf(), Tags{});
}

TEST_F(BeforeFirstControlTest, NothingBeforeTheFirstControlOrNoControl) {
  // The Record Main starts with a control here, so u comes after it and is not for this
  // conversion.
  Convert(Select(1) + Op("u", "F") + Select(2));
  EXPECT_TRUE(f.run.ConversionLog.empty());
  testing::TaskFixture g;
  TaskShape shape;
  // The forms supply three controls and none for 4, so there is no first control to convert for
  // and the run stays untouched.
  shape.RecordMain = Op("u", "F") + Select(4);
  shape.Forms = testing::ThreeControls();
  g.Load(shape);
  ConvertOperationsBeforeFirstControl(g.run, 1, 0, g.TaskLogic());
  EXPECT_TRUE(g.run.ConversionLog.empty());
  EXPECT_FALSE(g.run.ProgramChanged);
}

}  // namespace
}  // namespace tavelin
