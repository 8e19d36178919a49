/*
 * Tests the helpers that read and edit task logic, and the lookups from a select to the control
 * that shows it. The first group runs on small XML trees, many of them spelled as one letter per
 * line, and checks block matching, remark scans, counting and the edge cases of missing or
 * malformed units. The second group loads a program and a model into the repository of a
 * ConversionRun and asks which selects have a control, under which name, in normal and export
 * mode.
 */
#include "conversion/task_logic.h"

#include <gtest/gtest.h>

#include "conversion/run.h"
#include "repository/readers.h"
#include "xml/document.h"

namespace tavelin {
namespace {

// Lines written compactly: "S" Select, "R" Remark, "I" If block, "E" Else block, "W" loop
// block, "/" END_BLK, "U" Update, "-" an empty LogicLine.
std::string linesXml(std::string_view codes) {
  std::string xml = "<LogicLines>";
  for (char c : codes) {
    xml += "<LogicLine>";
    switch (c) {
      case 'S':
        xml += "<Select/>";
        break;
      case 'R':
        xml += "<Remark><Type val='2'/><Text val='  '/></Remark>";
        break;
      // A remark that has text but no Type, the counterpart of the blank one under R.
      case 'T':
        xml += "<Remark><Text val=' note '/></Remark>";
        break;
      case 'I':
        xml += "<BLOCK Type='I'/>";
        break;
      case 'E':
        xml += "<BLOCK Type='E'/>";
        break;
      case 'W':
        xml += "<BLOCK Type='L'/>";
        break;
      case '/':
        xml += "<END_BLK/>";
        break;
      case 'U':
        xml += "<Update/>";
        break;
      // Every other letter also ends up as an empty line, so a mistyped code raises no error.
      default:
        break;
    }
    xml += "</LogicLine>";
  }
  return xml + "</LogicLines>";
}

// Holds the document together with its root, so that the tree outlives each use of node.
struct Lines {
  std::unique_ptr<xml::Document> doc;
  xml::Node node;
  explicit Lines(std::string_view codes) {
    doc = xml::Document::Parse(linesXml(codes));
    node = doc->Root();
  }
};

TEST(TaskLogicAccess, OperationKindAndChildVal) {
  auto doc = xml::Document::Parse(
      "<LogicLine><Remark><type val='2'/><Type val='9'/></Remark><Other/></LogicLine>");
  xml::Node line = doc->Root();
  // The line has two elements; the first one counts as its operation, and Other is ignored.
  EXPECT_EQ(OperationKind(line), "Remark");
  EXPECT_EQ(ChildVal(OperationOf(line), "Type"), "2");  // any case, the first
  EXPECT_EQ(ChildVal(OperationOf(line), "Missing"), "");
  EXPECT_EQ(OperationKind(xml::Node()), "");
}

TEST(TaskLogicAccess, FindMatchingEndBlockSkipsInnerBlocksButNotElseParts) {
  struct Case {
    const char* codes;
    int index;
    int expected;  // index of the END_BLK, -1 for nothing
  };
  // In IUIEU/EU/ the search from 0 enters a second level at 2, leaves it at 5 and ends at 8.
  // Counting the E at 3 as a level would leave the outer block unclosed. In IUW/ the only END_BLK
  // closes the loop, so the If has no match.
  const Case cases[] = {
      {"IU/", 0, 2},       {"IUIEU/EU/", 0, 8},  // across an inner If with its Else part
      {"IUIEU/EU/", 2, 5}, {"IUEU/", 0, 4},      // an Else part opens no level
      {"IUI/", 0, -1},     {"I", 5, -1},        {"", 0, -1},
      {"IWU//", 0, 4},     {"IWU//", 1, 3},   // a loop opens a level of its own
      {"WIEU//", 0, 5},    {"IEWU//", 0, 5},  // loops around and inside an If with Else
      {"WWWU///", 1, 5},   {"IUW/", 0, -1},
  };
  for (const Case& c : cases) {
    Lines lines(c.codes);
    xml::Node end = FindMatchingEndBlock(lines.node, c.index);
    // A null node stands for no match and is turned into -1 to fit the table.
    EXPECT_EQ(end ? end.IndexInParent() : -1, c.expected) << c.codes << " @" << c.index;
  }
}

TEST(TaskLogicAccess, OnlyRemarksBeside) {
  struct Case {
    const char* code;
    const char* lines;
    int index;
    bool expected;
  };
  const Case cases[] = {
      {"J", "RR-S", 3, true},  // remarks and empty lines only before
      {"J", "S", 0, true},     // nothing before the first line
      {"J", "RUS", 2, false},
      {"Z", "SRU", 2, true},  // the last line
      {"Z", "SRR-", 0, true},
      {"Z", "SRU", 0, false},
      {"Z", "IU/RR", 0, true},  // after the end of the block it opens
      {"Z", "IU/U", 0, false},
      {"Z", "UIRR", 1, false},  // unclosed block: every line after index 0 counts
      {"Z", "IRR", 0, true},
      {"F", "SRR", 0, false},  // any other code
  };
  for (const Case& c : cases) {
    Lines lines(c.lines);
    EXPECT_EQ(OnlyRemarksBeside(c.code, lines.node, c.index), c.expected)
        << c.code << " " << c.lines << " @" << c.index;
  }
}

TEST(TaskLogicAccess, CountOperationLines) {
  Lines lines("SRTU-");
  // The blank remark is left out of both totals, the empty line is part of both.
  EXPECT_EQ(CountOperationLines(lines.node, false), 3);  // S, U and the empty line
  EXPECT_EQ(CountOperationLines(lines.node, true), 4);   // and the remark with text
  EXPECT_EQ(CountOperationLines(xml::Node(), true), 0);
}

// Holds two Record Main units and two Level-M units, so that the tests can tell the first match
// from a later one. Unit 5 has no LogicLines, and one event id is not a number.
const char* kTaskLogic = R"(<Task>
  <TaskLogic>
    <LogicUnit id="1"><Level val="T"/><Type val="P"/><LogicLines/></LogicUnit>
    <LogicUnit id="2"><Level val="R"/><Type val="M"/><LogicLines n="first"/></LogicUnit>
    <LogicUnit id="3"><Level val="M"/></LogicUnit>
    <LogicUnit id="4"><Level val="R"/><Type val="M"/><LogicLines n="second"/></LogicUnit>
    <LogicUnit id="5"><Level val="M"/></LogicUnit>
  </TaskLogic>
  <EVNT id="4"/><evnt id="9"/><EVNT id="x"/><EVNT id="7"/>
</Task>)";

TEST(TaskLogicAccess, RecordMainLinesAndLevelMUnit) {
  auto doc = xml::Document::Parse(kTaskLogic);
  xml::Node taskLogic = doc->Root().FirstChild();
  EXPECT_EQ(GetRecordMainLogicLines(taskLogic).Attribute("n"), "first");
  DeleteLevelMUnit(taskLogic);
  ASSERT_EQ(taskLogic.ChildCount(), 4);
  // Unit 4 moves up into the place of the deleted unit 3.
  EXPECT_EQ(taskLogic.Child(2).Attribute("id"), "4");  // only the first Level-M unit goes
  EXPECT_FALSE(GetRecordMainLogicLines(xml::Node()));
}

TEST(TaskLogicAccess, MalformedUnitsEndTheWalk) {
  auto doc = xml::Document::Parse(R"(<TaskLogic>
      <LogicUnit><Type val="P"/></LogicUnit>
      <LogicUnit><Level val="M"/></LogicUnit>
      <LogicUnit><Level val="R"/><Type val="M"/><LogicLines/></LogicUnit></TaskLogic>)");
  // The first unit has no Level, and both walks stop at it. The valid units behind it are neither
  // found nor deleted, which leaves all three in place.
  xml::Node taskLogic = doc->Root();
  EXPECT_FALSE(GetRecordMainLogicLines(taskLogic));
  DeleteLevelMUnit(taskLogic);
  EXPECT_EQ(taskLogic.ChildCount(), 3);
}

TEST(TaskLogicAccess, GetOrCreateLogicLinesAndLastEventId) {
  auto doc = xml::Document::Parse(kTaskLogic);
  xml::Node task = doc->Root();
  xml::Node unit5 = task.FirstChild().Child(4);
  xml::Node created = GetOrCreateLogicLines(unit5);
  EXPECT_EQ(created.Name(), "LogicLines");
  EXPECT_EQ(unit5.LastChild(), created);
  // A second call returns the node made by the first instead of adding another.
  EXPECT_EQ(GetOrCreateLogicLines(unit5), created);
  EXPECT_FALSE(GetOrCreateLogicLines(xml::Node()));
  EXPECT_EQ(GetLastEventId(task), 7);  // "evnt" differs in case only: not an event
  EXPECT_EQ(GetLastEventId(task.FirstChild()), 0);
}

TEST(TaskLogicAccess, VerifyErrorMode) {
  ConversionRun run;
  run.Settings.ConvertVerifyErrorInto = kVerifyRevert;
  EXPECT_EQ(GetVerifyErrorMode(run), "R");
  run.Settings.ConvertVerifyErrorInto = kVerifyError;
  EXPECT_EQ(GetVerifyErrorMode(run), "E");
}

// Field 1 has a control without parking followed by one with it, field 2 only one without, field 3
// a blank name backed by a model, and field 4 none. The button has no Data element at all.
const char* kProgram = R"(<Application><ProgramsRepository><Programs><Task><Header/>
  <TaskLogic><LogicUnit><Level val="R"/><Type val="M"/><LogicLines>
    <LogicLine><Select FieldID="1" Name="A"/></LogicLine>
    <LogicLine><Select FieldID="2" Name="B"/></LogicLine>
    <LogicLine><Select FieldID="3" Name="C"/></LogicLine>
    <LogicLine><Select FieldID="4" Name="D"/></LogicLine>
  </LogicLines></LogicUnit></TaskLogic>
  <TaskForms><FormEntry>
    <Control id="a1"><PropertyList><Data FieldID="1"/><AllowParking val="N"/><ControlName val="noPark"/></PropertyList></Control>
    <Control id="a2"><PropertyList><Data FieldID="1"/><ControlName val="parks"/></PropertyList></Control>
    <Control id="b1"><PropertyList><Data FieldID="2"/><AllowParking val="N"/><ControlName val="onlyNoPark"/></PropertyList></Control>
    <Control id="c1"><PropertyList><Data FieldID="3"/><ControlName val=" "/><Model obj="30"/></PropertyList></Control>
    <Control id="button"><PropertyList><ControlName val="push"/></PropertyList></Control>
  </FormEntry></TaskForms>
</Task></Programs></ProgramsRepository></Application>)";

struct ControlLookups : ::testing::Test {
  ConversionRun run;
  std::unique_ptr<xml::Document> doc;
  // Models are read before the program, and SetProgramArrays comes last, after the program has
  // been read. The program document is a member because the tests still read nodes from it; the
  // model document ends with this method.
  void SetUp() override {
    run.Repo.StartRun();
    auto models = xml::Document::Parse(
        "<Models><Model id='30'><P><ControlName val='fromModel'/></P></Model></Models>");
    ReadModels(run.ReaderContext(), models->Root());
    doc = xml::Document::Parse(kProgram);
    run.Repo.InitPrograms();
    ReadProgramElement(run.ReaderContext(), doc->Root().FirstChild().FirstChild());
    run.Repo.SetProgramArrays();
  }
};

TEST_F(ControlLookups, ControlSelectsNeedAControlThatAllowsParking) {
  // One control that allows parking is enough: a1 forbids it, a2 does not. A control without an
  // AllowParking element counts as allowing it.
  EXPECT_TRUE(IsControlSelect(run, 1, 0, 1, ""));
  EXPECT_FALSE(IsControlSelect(run, 1, 0, 2, ""));
  EXPECT_TRUE(IsControlSelect(run, 1, 0, 3, ""));
  EXPECT_FALSE(IsControlSelect(run, 1, 0, 4, ""));   // no control shows D
  EXPECT_FALSE(IsControlSelect(run, 1, 0, 99, ""));  // no select: not the data-less button
  // The program has a single task, number 0, so task 1 finds nothing.
  EXPECT_FALSE(IsControlSelect(run, 1, 1, 1, ""));
}

TEST_F(ControlLookups, NameAndControlIgnoreParking) {
  // Here the first control of the field wins even though it forbids parking, so the answer is a1
  // and not a2, the one that makes this a control select.
  EXPECT_EQ(GetSelectControlName(run, 1, 0, 1, ""), "noPark");
  EXPECT_EQ(GetSelectControl(run, 1, 0, 1, "").Attribute("id"), "a1");
  EXPECT_EQ(GetSelectControlName(run, 1, 0, 2, ""), "onlyNoPark");
  EXPECT_EQ(GetSelectControlName(run, 1, 0, 3, ""), "fromModel");  // blank: the model's
  EXPECT_EQ(GetSelectControlName(run, 1, 0, 4, ""), "");
  EXPECT_FALSE(GetSelectControl(run, 1, 0, 4, ""));
  EXPECT_EQ(GetSelectControlName(run, 1, 0, 0, ""), "");
}

TEST_F(ControlLookups, ExportModeMatchesTheSelectName) {
  run.ExportMode = true;
  // Item 3 is the fourth control of the form, c1, counted from 0.
  run.Repo.Display_Items[3].ControlData = "Cust";
  // No repository select is needed: the Name is the key.
  EXPECT_TRUE(IsControlSelect(run, 1, 0, 99, "Cust"));
  EXPECT_EQ(GetSelectControl(run, 1, 0, 99, "Cust").Attribute("id"), "c1");
  EXPECT_FALSE(IsControlSelect(run, 1, 0, 1, "Other"));
  // An empty Name matches nothing, although field 1 does have a control in normal mode.
  EXPECT_FALSE(IsControlSelect(run, 1, 0, 1, ""));
}

TEST_F(ControlLookups, FollowRenamedControls) {
  // Items 0 and 1 are a1 and a2. The lookup returns the current name of the first item, not the
  // noPark still written in the XML.
  run.Repo.Display_Items[1].ControlName = "renamed";
  run.Repo.Display_Items[0].ControlName = "first";
  EXPECT_EQ(GetSelectControlName(run, 1, 0, 1, ""), "first");
}

}  // namespace
}  // namespace tavelin
