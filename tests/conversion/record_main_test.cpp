/*
 * Runs the Record Main conversion on small tasks built from text and checks the handlers it leaves
 * behind. A test strings lines together with Select, Op and similar helpers; the fixture loads
 * them, marks the control selects, names blank controls and then converts. Selects cut Record Main
 * into segments: forward lines go to the Control Verification handler of the control before a
 * segment, backward lines, mirrored, to that of the control after it, and Zoom lines to handlers
 * of their own. Table tests build a fresh fixture per case and call ConvertRecordMain directly.
 */
#include "conversion/record_main.h"

#include <gtest/gtest.h>

#include "conversion/handlers.h"
#include "refinements/mark_control_selects.h"
#include "refinements/name_blank_controls.h"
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
using testing::Verify;
using Tags = std::vector<std::string>;

struct RecordMainTest : ::testing::Test {
  testing::TaskFixture f;

  void Convert(const std::string& recordMain, const std::string& forms = testing::ThreeControls()) {
    TaskShape shape;
    shape.RecordMain = recordMain;
    shape.Forms = forms;
    // The TaskShape argument selects the overload below, so this is no recursion.
    Convert(shape);
  }
  void Convert(const TaskShape& shape) {
    f.Load(shape);
    ConvertLoaded();
  }
  // Kept apart from loading so that a test can change f.run between f.Load and the conversion. The
  // naming pass has to come before ConvertRecordMain, because handlers are found and created by
  // control name.
  void ConvertLoaded() {
    MarkControlSelects(f.run, f.Item);
    NameBlankControls(f.run, f.Item);
    ConvertRecordMain(f.run, f.Item.ProgramNo, f.Item.TaskNo, f.Item.TaskLogic);
  }
  // Lists the tags of the control's Control Verification handler in line order. An empty list is
  // no evidence that the handler exists; tests that care about that ask Unit or CountUnits.
  Tags VerificationOf(const std::string& control) { return f.Tags(f.Unit("C", "V", control)); }
};

// The main task of the Overview: Select A (ctlA), Update with Direction F, Select B (ctlB).
TEST_F(RecordMainTest, RoadOfOneTask) {
  Convert(Select(1) + Op("upd", "F") + Select(2));

  xml::Node ctlA = f.Unit("C", "V", "ctlA");
  ASSERT_TRUE(ctlA);
  EXPECT_EQ(ctlA.Mark(), kHandlerMark);
  EXPECT_EQ(f.Tags(ctlA), Tags{"upd"});
  xml::Node copy = ctlA.FirstChildByName("LogicLines").FirstChild();
  // Child 0 is the first Select, so child 1 is the Update. Its copy keeps the operation number of
  // the original, which ties the two together.
  xml::Node original = f.RecordMain().Child(1);
  EXPECT_EQ(copy.OperationNumber(), original.OperationNumber());
  EXPECT_EQ(copy.OperationNumber(), 3);  // the unit header and the first Select come first
  EXPECT_EQ(f.TaggedOperation(ctlA, "upd").FirstChildByName("Direction").Attribute("val"), "F");

  // The backward target exists and stays empty, for the empty-handler pass to remove.
  xml::Node ctlB = f.Unit("C", "V", "ctlB");
  ASSERT_TRUE(ctlB);
  EXPECT_EQ(f.Tags(ctlB), Tags{});

  // Creating a handler is logged even when it stays empty, hence two entries for one copied line.
  // The assertion stops the test before the indexing below could run past the end.
  ASSERT_EQ(f.run.ConversionLog.size(), 2u);
  const TLogData& forA = f.run.ConversionLog[0];
  EXPECT_EQ(forA.ChangeCode, kNewHandlerCreated);
  EXPECT_EQ(forA.HandlerDescription, "Control Verification");
  EXPECT_EQ(forA.HandlerTarget, "ctlA");
  EXPECT_EQ(forA.HandlerNode, ctlA);
  EXPECT_EQ(f.run.ConversionLog[1].HandlerTarget, "ctlB");
  EXPECT_EQ(f.run.ConversionLog[1].HandlerNode, ctlB);

  EXPECT_FALSE(f.Unit("M", "M"));             // the Level-M unit is gone
  EXPECT_EQ(f.RecordMain().ChildCount(), 3);  // the Record Main lines stay for the clean-up
  EXPECT_TRUE(f.run.ProgramChanged);
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(RecordMainTest, NewHandlerUnitShape) {
  Convert(Select(1) + Op("upd", "F") + Select(2));
  xml::Node unit = f.Unit("C", "V", "ctlA");
  EXPECT_EQ(unit.Attribute("id"), "3");  // one above the largest id (the Level-M unit's 2)
  EXPECT_EQ(unit.Attribute("propagate"), "78");
  Tags children;
  // Collects the direct children in document order, so the comparison fails on a wrong order as
  // well as on a missing or extra element.
  for (xml::Node c = unit.FirstChild(); c; c = c.NextSibling()) children.emplace_back(c.Name());
  EXPECT_EQ(children,
            (Tags{"Level", "Type", "_DspTemplate", "_HeaderPosition", "Scope", "EngineDirective",
                  "ShowMessage", "Condition", "TXT", "Event", "LogicLines"}));
  EXPECT_EQ(ChildVal(unit, "Scope"), "S");
  EXPECT_EQ(ChildVal(unit, "Condition"), "89");
  EXPECT_EQ(ChildVal(unit.FirstChildByName("Event"), "EventType"), "S");
}

TEST_F(RecordMainTest, TasksThatAreNotConverted) {
  // The flag levelMAfterwards is false in both rows for different reasons: the batch task has its
  // unit deleted, the other task never had one.
  struct Case {
    const char* name;
    std::string type;
    bool levelM;
    bool levelMAfterwards;
  };
  const Case cases[] = {
      {"batch task loses its Level-M unit", "B", true, false},
      {"online task without Level-M unit", "O", false, false},
  };
  for (const Case& c : cases) {
    // A fixture per case keeps units and log entries of one row out of the next.
    testing::TaskFixture g;
    TaskShape shape;
    shape.RecordMain = Select(1) + Op("upd", "F") + Select(2);
    shape.Forms = testing::ThreeControls();
    shape.TaskType = c.type;
    shape.LevelM = c.levelM;
    g.Load(shape);
    ConvertRecordMain(g.run, 1, 0, g.TaskLogic());
    EXPECT_FALSE(g.Unit("C", "V", "ctlA")) << c.name;
    EXPECT_EQ(static_cast<bool>(g.Unit("M", "M")), c.levelMAfterwards) << c.name;
    EXPECT_TRUE(g.run.ConversionLog.empty()) << c.name;
  }
}

TEST_F(RecordMainTest, OperationsBeforeTheFirstControlAreHandedOn) {
  Convert(Remark("r") + Op("pre", "F") + Select(1) + Op("upd", "F") + Select(2));
  // With no control before them, these lines go to the unit with Type P of the first control, not
  // to its Control Verification handler. The remark moves along in front of its operation.
  EXPECT_EQ(f.Tags(f.Unit("C", "P", "ctlA")), (Tags{"r", "pre"}));
  EXPECT_EQ(VerificationOf("ctlA"), Tags{"upd"});
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(RecordMainTest, SegmentOfOneBlankRemarkCreatesNoHandler) {
  Convert(Select(1) + Remark(" ") + Select(2));
  // CountUnits tells a missing handler from an empty one. In RoadOfOneTask the segment holds an
  // operation and ctlB does get an empty handler; here neither side gets any.
  EXPECT_EQ(f.CountUnits("C", "V", "ctlA"), 0);
  EXPECT_EQ(f.CountUnits("C", "V", "ctlB"), 0);
  EXPECT_TRUE(f.run.ConversionLog.empty());
}

TEST_F(RecordMainTest, ForwardInOrderBackwardMirroredLastSegmentForwardOnly) {
  // The first segment lies between ctlA and ctlB, the second after ctlB. Thus f3 goes forward into
  // ctlB, while b3 has no following control to go back to and appears in neither list.
  Convert(Select(1) + Op("f1", "F") + Op("b1", "B") + Op("f2", "F") + Op("b2", "B") + Select(2) +
          Op("f3", "F") + Op("b3", "B"));
  EXPECT_EQ(VerificationOf("ctlA"), (Tags{"f1", "f2"}));
  // The backward copies of the first segment at the top, then the forward ones of the last.
  EXPECT_EQ(VerificationOf("ctlB"), (Tags{"b2", "b1", "f3"}));
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(RecordMainTest, CombinedDirectionFollowsTheCombineSetting) {
  // Each row switches the two ways on or off and names the handlers that must then receive the one
  // combined line.
  struct Case {
    bool forward, backward;
    Tags ctlA, ctlB;
    const char* directionOnB;
  };
  const Case cases[] = {
      {true, false, {"c"}, {}, ""},
      {false, true, {}, {"c"}, "B"},
      {true, true, {"c"}, {"c"}, "B"},
  };
  for (const Case& c : cases) {
    testing::TaskFixture g;
    TaskShape shape;
    shape.RecordMain = Select(1) + Op("c", "C") + Select(2);
    shape.Forms = testing::ThreeControls();
    g.Load(shape);
    g.run.CombineForward = c.forward;
    g.run.CombineBackward = c.backward;
    ConvertRecordMain(g.run, 1, 0, g.TaskLogic());
    EXPECT_EQ(g.Tags(g.Unit("C", "V", "ctlA")), c.ctlA) << c.forward << c.backward;
    EXPECT_EQ(g.Tags(g.Unit("C", "V", "ctlB")), c.ctlB) << c.forward << c.backward;
    // The copy is looked up only where the row expects one. It no longer carries the C of the
    // original: the backward copy reads B and the forward copy, checked below, reads F.
    if (!c.ctlB.empty()) {
      EXPECT_EQ(ChildVal(g.TaggedOperation(g.Unit("C", "V", "ctlB"), "c"), "Direction"),
                c.directionOnB);
    }
    if (!c.ctlA.empty()) {
      EXPECT_EQ(ChildVal(g.TaggedOperation(g.Unit("C", "V", "ctlA"), "c"), "Direction"), "F");
    }
  }
}

TEST_F(RecordMainTest, BackwardCopiesKeepIfElseAndEndAroundTheirLines) {
  Convert(Select(1) + Op("u1", "B") + If("if", "B") + Op("u2", "B") + Op("u3", "B") + Else("else") +
          Op("u4", "B") + Op("u5", "B") + End("end") + Op("u6", "B") + Select(2));
  // Mirroring works part by part. At the outer level u6, the block and u1 swap ends; within the
  // block u2, u3 become u3, u2 and u4, u5 become u5, u4. The If, Else and End lines keep their
  // order, as a plain reversal would put the End before its If.
  EXPECT_EQ(VerificationOf("ctlB"),
            (Tags{"u6", "if", "u3", "u2", "else", "u5", "u4", "end", "u1"}));
  EXPECT_EQ(VerificationOf("ctlA"), Tags{});
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(RecordMainTest, BackwardCopiesOfANestedBlockWithElseStayInsideTheOuterBlock) {
  Convert(Select(1) + If("outer", "B") + If("inner", "B") + Op("a", "B") + Else("else") +
          Op("b", "B") + End("innerEnd") + Op("c", "B") + End("outerEnd") + Select(2));
  // The outer block holds two items, the inner block and c. They trade places as wholes, so c
  // comes first and the inner block follows with its a, else, b order intact.
  EXPECT_EQ(VerificationOf("ctlB"),
            (Tags{"outer", "c", "inner", "a", "else", "b", "innerEnd", "outerEnd"}));
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(RecordMainTest, BackwardCopiesTakeTheirRemarksAlongAndStayAboveTheHandlersOwnLines) {
  // A line's remarks go before it; the remarks of an Else or an End go after it, and those of
  // an Else after everything its part receives.
  TaskShape shape;
  // Read by owner, r1 belongs to outer, r2 to inner, r3 to else, r4 to innerEnd and r5 to
  // outerEnd. In the result r3 therefore follows c, innerEnd and r4, although it stood above the
  // Else in the source.
  shape.RecordMain = Select(1) + Remark("r1") + If("outer", "B") + Op("a", "B") + Remark("r2") +
                     If("inner", "B") + Op("b", "B") + Remark("r3") + Else("else") + Op("c", "B") +
                     Remark("r4") + End("innerEnd") + Op("d", "B") + Remark("r5") +
                     End("outerEnd") + Op("e", "B") + Select(2);
  shape.Forms = testing::ThreeControls();
  // Gives ctlB a handler before the conversion starts. The copies must join this unit, and its
  // line must still come last.
  shape.MoreUnits =
      "<LogicUnit id='7'><Level val='C'/><Type val='V'/><TXT val='ctlB'/><LogicLines>" +
      Op("own", "F") + "</LogicLines></LogicUnit>";
  Convert(shape);
  EXPECT_EQ(VerificationOf("ctlB"), (Tags{"e", "r1", "outer", "d", "r2", "inner", "b", "else", "c",
                                          "innerEnd", "r4", "r3", "a", "outerEnd", "r5", "own"}));
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(RecordMainTest, ForwardCopiesKeepTheirBlocksAndElseGoesWithItsIf) {
  // The Else line carries no Direction of its own; it still goes wherever its If goes.
  Convert(Select(1) + If("if", "F") + Op("a", "F") + Else("else") + Op("b", "F") + End("end") +
          Select(2));
  // The Else has to arrive between a and b; without it both lines would run under the condition of
  // the If.
  EXPECT_EQ(VerificationOf("ctlA"), (Tags{"if", "a", "else", "b", "end"}));
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(RecordMainTest, IfBlockIsPrunedTheWayNoDirectLineGoes) {
  // A combined If holding only a backward line is not copied forward.
  Convert(Select(1) + If("if", "C") + Op("back", "B") + End("end") + Select(2));
  EXPECT_EQ(VerificationOf("ctlA"), Tags{});
  // The same If is kept backward because it encloses a line that goes there. Pruning is decided
  // for each way separately and takes the End along with the If.
  EXPECT_EQ(VerificationOf("ctlB"), (Tags{"if", "back", "end"}));
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(RecordMainTest, LinesDoNotGoWhereTheirIfDoesNotGo) {
  // A forward If: the backward line inside it is copied nowhere, the If and its End only
  // forward with the forward line.
  Convert(Select(1) + If("if", "F") + Op("fwd", "F") + Op("back", "B") + End("end") + Select(2));
  EXPECT_EQ(VerificationOf("ctlA"), (Tags{"if", "fwd", "end"}));
  // Copied alone, the backward line would run without the condition of the If that encloses it.
  EXPECT_EQ(VerificationOf("ctlB"), Tags{});
}

TEST_F(RecordMainTest, RemarksOfType2TravelWithTheNextOperation) {
  // Both notes stand directly above c and go with it. The blank remark between lost and d cuts
  // that link, and a remark of type 0 is not carried at all, so neither text reaches a handler.
  Convert(Select(1) + Remark("note1") + Remark("note2") + Op("c", "C") + Remark("lost") +
          Remark(" ") + Op("d", "C") + Remark("type0", "0") + Op("e", "F") + Select(2));
  EXPECT_EQ(VerificationOf("ctlA"), (Tags{"note1", "note2", "c", "d", "e"}));
  // The operations are mirrored, but the notes keep their own order above c.
  EXPECT_EQ(VerificationOf("ctlB"), (Tags{"d", "note1", "note2", "c"}));
}

TEST_F(RecordMainTest, VerifyErrorIntoVerifyRevert) {
  // Before the Verify Error a combined line, after it a forward line: with Verify Revert the
  // forward line also goes backward with Direction F, and each handler's copies are enclosed
  // in one block of their way.
  const std::string lines =
      Select(1) + Op("before", "C") + Verify("stp", "C") + Op("after", "F") + Select(2);
  Convert(lines);
  // The block lines are added by the conversion: three source lines become five in each handler.
  // Backward, the three are mirrored between BLOCK and END_BLK, and the forward line is among
  // them.
  EXPECT_EQ(VerificationOf("ctlA"), (Tags{"BLOCK", "before", "stp", "after", "END_BLK"}));
  EXPECT_EQ(VerificationOf("ctlB"), (Tags{"BLOCK", "after", "stp", "before", "END_BLK"}));
  xml::Node ctlA = f.Unit("C", "V", "ctlA");
  xml::Node ctlB = f.Unit("C", "V", "ctlB");
  EXPECT_EQ(f.TaggedOperation(ctlA, "stp").Attribute("Mode"), "R");
  // Inside the enclosing block a copy keeps the Direction of its source line, here C. The block
  // carries the way instead, so after can stay F even in the backward handler.
  EXPECT_EQ(ChildVal(f.TaggedOperation(ctlA, "before"), "Direction"), "C");
  EXPECT_EQ(ChildVal(f.TaggedOperation(ctlB, "after"), "Direction"), "F");
  // The first FirstChild yields the top LogicLine, the second the BLOCK operation inside it.
  xml::Node forwardBlock = ctlA.FirstChildByName("LogicLines").FirstChild().FirstChild();
  EXPECT_EQ(forwardBlock.Attribute("Type"), "I");
  EXPECT_EQ(ChildVal(forwardBlock, "Direction"), "F");
  EXPECT_EQ(ChildVal(forwardBlock, "Modifier"), "B");
  EXPECT_EQ(ChildVal(ctlB.FirstChildByName("LogicLines").FirstChild().FirstChild(), "Direction"),
            "B");
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(RecordMainTest, VerifyRuleBlocksStayApartWhenBothControlsShareOneName) {
  // Both ways land in one handler: the backward copies at its top, the forward ones at its
  // end, each enclosed in its own block.
  Convert(Select(1) + Op("before", "C") + Verify("stp", "C") + Op("after", "F") + Select(2),
          testing::Form(testing::Control(1, "same") + testing::Control(2, "same")));
  // The first five tags are the backward copies, the last five the forward ones. A single block
  // around all ten could carry only one Direction and would bind half of the lines to the wrong
  // way.
  EXPECT_EQ(VerificationOf("same"), (Tags{"BLOCK", "after", "stp", "before", "END_BLK", "BLOCK",
                                          "before", "stp", "after", "END_BLK"}));
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(RecordMainTest, VerifyRuleBlockLeavesEarlierLinesOfTheHandlerOutside) {
  TaskShape shape;
  shape.RecordMain =
      Select(1) + Op("before", "C") + Verify("stp", "C") + Op("after", "F") + Select(2);
  shape.Forms = testing::ThreeControls();
  shape.MoreUnits =
      "<LogicUnit id='7'><Level val='C'/><Type val='V'/><TXT val='ctlB'/><LogicLines>" +
      Op("own", "F") + "</LogicLines></LogicUnit>";
  Convert(shape);
  // The END_BLK has to follow the last copy, not the last line of the handler. Otherwise own would
  // fall under the backward Direction of the block.
  EXPECT_EQ(VerificationOf("ctlB"), (Tags{"BLOCK", "after", "stp", "before", "END_BLK", "own"}));
}

TEST_F(RecordMainTest, VerifyErrorKeptAsVerifyError) {
  TaskShape shape;
  shape.RecordMain =
      Select(1) + Op("before", "C") + Verify("stp", "C") + Op("after", "F") + Select(2);
  shape.Forms = testing::ThreeControls();
  f.Load(shape);
  // Must be set after Load and before ConvertLoaded, when the conversion reads it.
  f.run.Settings.ConvertVerifyErrorInto = kVerifyError;
  ConvertLoaded();
  EXPECT_EQ(VerificationOf("ctlA"), (Tags{"before", "stp", "after"}));
  // Without Verify Revert the forward line after the Verify Error stays forward only, and no
  // enclosing block is needed.
  EXPECT_EQ(VerificationOf("ctlB"), (Tags{"stp", "before"}));
  EXPECT_EQ(f.TaggedOperation(f.Unit("C", "V", "ctlA"), "stp").Attribute("Mode"), "E");
}

TEST_F(RecordMainTest, ZoomOperationsReachableOrRemoved) {
  // A J line belongs to the control before it and a Z line to the control after it. Either is
  // reachable only if nothing but remarks lies between the line and that control; otherwise it is
  // dropped and logged.
  struct Case {
    const char* name;
    std::string recordMain;
    Tags zoomOnA, zoomOnB;
    int unreachableLogged;
  };
  const std::string zoomAfter = Op("zj", "", "J"), zoomBefore = Op("zz", "", "Z");
  // In the first row r and zj go to ctlA, and a RaiseEvent follows them; the Z handler in the
  // third row gets none. In the last row no control follows the Z line, which makes it unreachable
  // too.
  const Case cases[] = {
      {"J after remarks only",
       Select(1) + Remark("r") + zoomAfter + Op("u", "F") + Select(2),
       {"r", "zj", "RaiseEvent"},
       {},
       0},
      {"J after an operation", Select(1) + Op("u", "F") + zoomAfter + Select(2), {}, {}, 1},
      {"Z before remarks only",
       Select(1) + Op("u", "F") + zoomBefore + Remark("r") + Select(2),
       {},
       {"zz"},
       0},
      {"Z before an operation", Select(1) + zoomBefore + Op("u", "F") + Select(2), {}, {}, 1},
      {"Z in the last segment", Select(1) + Select(2) + zoomBefore, {}, {}, 1},
  };
  for (const Case& c : cases) {
    testing::TaskFixture g;
    TaskShape shape;
    shape.RecordMain = c.recordMain;
    shape.Forms = testing::ThreeControls();
    g.Load(shape);
    ConvertRecordMain(g.run, 1, 0, g.TaskLogic());
    EXPECT_EQ(g.Tags(g.Unit("H", "U", "ctlA")), c.zoomOnA) << c.name;
    EXPECT_EQ(g.Tags(g.Unit("H", "U", "ctlB")), c.zoomOnB) << c.name;
    int unreachable = 0;
    // Counts by code, since the log can also hold entries for handlers created.
    for (const TLogData& entry : g.run.ConversionLog)
      if (entry.ChangeCode == kUnreachableOperationRemoved) ++unreachable;
    EXPECT_EQ(unreachable, c.unreachableLogged) << c.name;
    // A Zoom operation is never copied into a Control Verification handler.
    for (const char* control : {"ctlA", "ctlB"})
      for (const std::string& tag : g.Tags(g.Unit("C", "V", control)))
        EXPECT_TRUE(tag != "zj" && tag != "zz") << c.name;
  }
}

TEST_F(RecordMainTest, ZoomHandlerShape) {
  f.run.GlobalZoomEventNumber = 7;
  TaskShape shape;
  shape.RecordMain = Select(1) + Op("zj", "F", "J") + Select(2);
  shape.Forms = testing::ThreeControls();
  f.Load(shape);
  f.run.GlobalZoomEventNumber = 7;
  f.run.Settings.ZoomHandlerPropagate = 1;
  ConvertLoaded();
  xml::Node zoom = f.Unit("H", "U", "ctlA");
  ASSERT_TRUE(zoom);
  EXPECT_EQ(zoom.Attribute("propagate"), "89");
  xml::Node event = zoom.FirstChildByName("Event");
  EXPECT_EQ(ChildVal(event, "EventType"), "U");
  EXPECT_EQ(ChildVal(event, "Parent"), "32768");
  // The event is tied to the number set in GlobalZoomEventNumber, so the value 7 must turn up
  // here.
  EXPECT_EQ(event.FirstChildByName("PublicObject").Attribute("obj"), "7");
  xml::Node copy = f.TaggedOperation(zoom, "zj");
  // Both values are rewritten: the source line had Modifier J and Direction F.
  EXPECT_EQ(ChildVal(copy, "Modifier"), "B");
  EXPECT_EQ(ChildVal(copy, "Direction"), "C");
  // The RaiseEvent has to be the last line, after the copied operation.
  xml::Node raise = zoom.FirstChildByName("LogicLines").LastChild().FirstChild();
  EXPECT_EQ(raise.Name(), "RaiseEvent");
  EXPECT_EQ(ChildVal(raise.FirstChildByName("Event"), "InternalEventID"), "63");
}

TEST_F(RecordMainTest, ZoomOperationWithoutDirectionGetsACombinedOne) {
  Convert(Select(1) + Op("zj", "", "J") + Select(2));
  EXPECT_EQ(ChildVal(f.TaggedOperation(f.Unit("H", "U", "ctlA"), "zj"), "Direction"), "C");
}

TEST_F(RecordMainTest, TwoZoomOperationsForOneControlMakeTwoHandlers) {
  // The first line looks forward to ctlB and the second back to it. They are not merged into one
  // unit; the handlers stand in Record Main order, and only the J handler ends with RaiseEvent.
  Convert(Select(1) + Op("before", "", "Z") + Select(2) + Op("after", "", "J") + Select(3));
  ASSERT_EQ(f.CountUnits("H", "U", "ctlB"), 2);
  EXPECT_EQ(f.Tags(f.Unit("H", "U", "ctlB", 0)), (Tags{"before"}));
  EXPECT_EQ(f.Tags(f.Unit("H", "U", "ctlB", 1)), (Tags{"after", "RaiseEvent"}));
}

TEST_F(RecordMainTest, ZoomBlockMovesItsLinesAndItsConditionIntoTheHandler) {
  TaskShape shape;
  // The block holds a forward line, a backward line and a nested backward block. The first moves
  // to the Zoom handler, the second takes the normal backward road to ctlB, and deep is lost with
  // its block.
  shape.RecordMain = Select(1) + If("zoom", "", "J", "<Condition Exp='1' val='-1'/>") +
                     Op("in", "F") + Op("back", "B") + If("nestedBack", "B") + Op("deep", "F") +
                     End("nestedBackEnd") + End("zoomEnd") + Select(2);
  shape.Forms = testing::ThreeControls();
  shape.Expressions = testing::Expression(1, "A>0");
  f.Load(shape);
  ConvertLoaded();
  xml::Node zoom = f.Unit("H", "U", "ctlA");
  // The block's own lines go; an inner block bound to the backward flow never runs on Zoom
  // and goes nowhere, with what it encloses.
  EXPECT_EQ(f.Tags(zoom), (Tags{"in", "RaiseEvent"}));
  EXPECT_EQ(VerificationOf("ctlB"), (Tags{"back"}));
  // A new Control Verification handler has 89 here, as NewHandlerUnitShape shows. Any other value
  // means that the handler took over the condition of the block.
  EXPECT_NE(ChildVal(zoom, "Condition"), "89");
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(RecordMainTest, ZoomBlockWithElseIsCopiedWhole) {
  Convert(Select(1) + If("zoom", "", "J", "<Condition val='Y'/>") + Op("a", "F") + Else("else") +
          Op("b", "F") + End("end") + Select(2));
  // Unlike the block without Else, this one keeps its If and End lines. A condition on the handler
  // could not serve both parts, since b runs exactly when a does not.
  EXPECT_EQ(f.Tags(f.Unit("H", "U", "ctlA")),
            (Tags{"zoom", "a", "else", "b", "end", "RaiseEvent"}));
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(RecordMainTest, ZoomOperationsShareTheExpressionOfTheirCondition) {
  TaskShape shape;
  const std::string same = "<Condition Exp='1' val='-1'/>";
  shape.RecordMain = Select(1) + Op("z1", "", "Z", same) + Select(2) + Op("z2", "", "J", same) +
                     Select(3) + Op("z3", "", "J", "<Condition Exp='2' val='-2'/>");
  // Exp counts positions, not ids: Exp 2 means the second expression, whose id is 5.
  shape.Forms = testing::ThreeControls();
  shape.Expressions = testing::Expression(1, "A>0") + testing::Expression(5, "B>0");
  f.Load(shape);
  ConvertLoaded();
  xml::Node first = f.Unit("H", "U", "ctlB", 0), second = f.Unit("H", "U", "ctlB", 1);
  xml::Node third = f.Unit("H", "U", "ctlC");
  // A negative value points to an expression by position. The first new one is appended in third
  // place, giving -3, and z2 reuses it because its condition is the same. The condition of z3
  // differs and adds a fourth, giving -4.
  EXPECT_EQ(ChildVal(first, "Condition"), "-3");
  EXPECT_EQ(ChildVal(second, "Condition"), "-3");
  EXPECT_EQ(ChildVal(third, "Condition"), "-4");
  xml::Node expressions = f.Task.FirstChildByName("Expressions");
  ASSERT_EQ(expressions.ChildCount(), 4);
  // Children count from 0, so Child(2) is the third expression. Its text quotes the id of the
  // expression it wraps, and its own id 6 is one above the largest id, 5.
  EXPECT_EQ(ChildVal(expressions.Child(2), "ExpSyntax"), "ExpCalc('1'EXP)");
  EXPECT_EQ(expressions.Child(2).Attribute("id"), "6");
  EXPECT_EQ(ChildVal(expressions.Child(3), "ExpSyntax"), "ExpCalc('5'EXP)");
  // The copies run unconditionally inside their conditioned handlers.
  xml::Node copied = f.TaggedOperation(first, "z1").FirstChildByName("Condition");
  EXPECT_FALSE(copied.HasAttribute("Exp"));
  EXPECT_EQ(copied.Attribute("val"), "Y");
  EXPECT_TRUE(IsWellFormed(f.Task));
}

TEST_F(RecordMainTest, BlockReachingBeyondAControlLeavesTheTaskUnconverted) {
  // The If opens between the first two controls and ends after the second, so no single handler
  // could hold both its ends. The whole task is left alone, not just this block.
  Convert(Select(1) + If("if", "F", "", "<Condition val='-1'/>") + Op("a", "F") + Select(2) +
          Op("b", "F") + End("end") + Select(3));
  EXPECT_EQ(f.TaskLogic().Mark(), kSkipMark);
  EXPECT_EQ(f.LoggedCodes(), std::vector<int>{2});
  EXPECT_TRUE(f.Unit("M", "M"));
  EXPECT_FALSE(f.Unit("C", "V", "ctlA"));
  EXPECT_FALSE(f.run.ProgramChanged);
}

TEST_F(RecordMainTest, SegmentsBesideUnnamedControlsAreConvertedWhenOneSideHasAName) {
  // ctlB has no name and no model: the naming pass names it after its variable.
  Convert(Select(1) + Op("f", "F") + Select(2) + Op("g", "F") + Select(3),
          testing::Form(testing::Control(1, "ctlA") + testing::Control(2, "") +
                        testing::Control(3, "ctlC")));
  // The blank control sits on one side of both segments. Its handler can be found under B only
  // because ConvertLoaded runs the naming pass first.
  EXPECT_EQ(VerificationOf("ctlA"), Tags{"f"});
  EXPECT_EQ(VerificationOf("B"), Tags{"g"});
}

}  // namespace
}  // namespace tavelin
