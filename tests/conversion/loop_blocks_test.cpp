// Loop blocks (BLOCK Type "L") open a level that their END_BLK closes, as If blocks do. Small
// tasks with loops inside and around If blocks and Else parts go through the convertibility
// check and the whole pass table; afterwards every block of every unit is whole, every line
// that ran inside a loop still runs inside that loop wherever it went, and every block line
// names its own END_BLK.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "conversion/convertibility_check.h"
#include "pipeline/pass_table.h"
#include "support/task_fixture.h"
#include "support/well_formed.h"

namespace tavelin {
namespace {

using testing::End;
using testing::Line;
using testing::Loop;
using testing::Op;
using testing::Remark;
using testing::Select;
using testing::TaskShape;

// The tags of the loops around each tagged operation of a unit, outermost first.
using LoopPaths = std::map<std::string, std::vector<std::string>>;

// Walks the lines of a unit with a stack of open levels. A BLOCK of any Type but E pushes a level
// and an END_BLK pops the innermost; an Else does neither, since it stays within its If. An If is
// pushed as an empty string, so that its END_BLK pops that entry and not the loop around it. For
// an operation in an If inside loop l the stack is l and the empty string, and its path is just l.
LoopPaths loopPathsOf(xml::Node unit) {
  LoopPaths paths;
  std::vector<std::string> open;  // every open level; "" for an If
  xml::Node lines = unit.FirstChildByName("LogicLines");
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) {
    xml::Node operation = line.FirstChild();
    const std::string_view kind = operation.Name();
    const std::string_view type = operation.Attribute("Type");
    const std::string tag(operation.Attribute("tag"));
    if (kind == "BLOCK" && type != "E") {
      open.push_back(type == "I" ? "" : tag);
    } else if (kind == "END_BLK") {
      // A surplus END_BLK is ignored, because pop_back on an empty vector is undefined behaviour.
      if (!open.empty()) open.pop_back();
    } else if (!tag.empty() && kind != "BLOCK") {
      // If a tag occurs more than once in a unit, the last occurrence counts; without the clear
      // the paths would run together.
      std::vector<std::string>& path = paths[tag];
      path.clear();
      for (const std::string& level : open)
        if (!level.empty()) path.push_back(level);
    }
  }
  return paths;
}

// One task and what must become of it. The defaults let a case stop after the last field it needs.
// A case that lists no units is still checked for whole blocks, right numbers and kept loops.
struct LoopCase {
  const char* name;
  std::string recordMain;
  std::string moreUnits = "";
  std::string expressions = "";
  bool removeNonExecuted = false;
  // When true, the task must be logged as too complex and stay unchanged, so the units below are
  // not looked at.
  bool tooComplex = false;
  // Tags of the lines of these units after the passes, "Level/Type/name" -> tags.
  std::map<std::string, std::vector<std::string>> units = {};
};

// A user-written Record Suffix whose blocks are numbered right: If (lines 1-5), a loop
// inside it (2-4).
const std::string kNumberedSuffix =
    "<LogicUnit id='9'><Level val='R'/><Type val='S'/><LogicLines>" +
    Line("<BLOCK Type='I' EndBlock='5' EndBlockSegment='5'/>") +
    Line("<BLOCK Type='L' tag='sl' EndBlock='4' EndBlockSegment='4'/>") +
    Line("<Evaluate tag='se'/>") + Line("<END_BLK/>") + Line("<END_BLK/>") +
    "</LogicLines></LogicUnit>";

// Fills in an empty third argument, the modifier, so that a case can add a Condition directly
// after the direction.
std::string ifBlock(const std::string& tag, const std::string& direction,
                    const std::string& more = "") {
  return testing::If(tag, direction, "", more);
}

// A line between two controls goes to the unit of the control before it with direction F, of the
// one after it with B, and to both with C. Backward copies come in reverse order within their
// level while blocks still open before they close: in IfWithElseInsideALoop, ctlB gets after ahead
// of the If. A loop left with no lines is dropped together with its END_BLK, as l3 is for ctlB in
// LoopsNestedThreeDeep, where its only line goes forward.
const LoopCase kCases[] = {
    {"LoopInASegment",
     Select(1) + Loop("l", "C") + Op("u", "C") + End("e") + Select(2),
     "",
     "",
     false,
     false,
     {{"C/V/ctlA", {"l", "u", "e"}}, {"C/V/ctlB", {"l", "u", "e"}}}},
    {"ForwardLineInACombinedLoopKeepsItsLoop",
     Select(1) + Loop("l", "C") + Op("f", "F") + Op("b", "B") + End("e") + Select(2),
     "",
     "",
     false,
     false,
     {{"C/V/ctlA", {"l", "f", "e"}}, {"C/V/ctlB", {"l", "b", "e"}}}},
    {"LoopsInTheIfAndElsePartsOfAnIf",
     Select(1) + ifBlock("if", "C") + Loop("l1", "F") + Op("u1", "F") + End("e1") +
         testing::Else("else") + Loop("l2", "B") + Op("u2", "B") + End("e2") + End("end") +
         Select(2),
     "",
     "",
     false,
     false,
     {{"C/V/ctlA", {"if", "l1", "u1", "e1", "else", "end"}},
      {"C/V/ctlB", {"if", "else", "l2", "u2", "e2", "end"}}}},
    {"IfWithElseInsideALoop",
     Select(1) + Loop("l", "C") + ifBlock("if", "C") + Op("f", "F") + testing::Else("else") +
         Op("b", "B") + End("end") + Op("after", "C") + End("e") + Select(2),
     "",
     "",
     false,
     false,
     {{"C/V/ctlA", {"l", "if", "f", "else", "end", "after", "e"}},
      {"C/V/ctlB", {"l", "after", "if", "else", "b", "end", "e"}}}},
    {"LoopsNestedThreeDeep",
     Select(1) + Loop("l1", "C") + Loop("l2", "C") + Loop("l3", "F") + Op("u", "F") + End("e3") +
         Op("v", "C") + End("e2") + End("e1") + Select(2),
     "",
     "",
     false,
     false,
     {{"C/V/ctlA", {"l1", "l2", "l3", "u", "e3", "v", "e2", "e1"}},
      {"C/V/ctlB", {"l1", "l2", "v", "e2", "e1"}}}},
    {"EmptyLoopGoesWithItsEndAndSoDoesTheIfAroundIt",
     Select(1) + ifBlock("if", "C") + Loop("l", "C") + End("e") + End("end") + Op("u", "F") +
         Select(2),
     "",
     "",
     false,
     false,
     {{"C/V/ctlA", {"u"}}}},
    {"LoopBeforeTheFirstControl",
     Loop("l", "F") + Op("u", "F") + End("e") + Select(1) + Op("v", "F") + Select(2),
     "",
     "",
     false,
     false,
     {{"C/P/ctlA", {"l", "u", "e"}}, {"C/V/ctlA", {"v"}}}},
    {"LoopInTheLastSegment",
     Select(1) + Op("u", "F") + Select(2) + Loop("l", "F") + Op("v", "F") + End("e"),
     "",
     "",
     false,
     false,
     {{"C/V/ctlA", {"u"}}, {"C/V/ctlB", {"l", "v", "e"}}}},
    {"ZoomLoopIsCopiedWhole",
     Select(1) + Loop("l", "C", "J", "<Condition Exp='1'/>") + Op("z", "C") + End("e") + Select(2),
     "",
     testing::Expression(1, "A>0"),
     false,
     false,
     {{"H/U/ctlA", {"l", "z", "e", "RaiseEvent"}}}},
    {"LoopInsideAConditionedBlockAroundAControl",
     Select(1) + ifBlock("if", "C", "<Condition Exp='1'/>") + Loop("l", "C") + Op("u", "C") +
         End("e") + Select(2) + Op("w", "F") + End("end") + Select(3),
     "",
     testing::Expression(1, "A>0"),
     false,
     false,
     // ctlA takes the part block's condition as its own; ctlB holds the backward copy of the
     // first part and the forward copy of the second, each in its part block.
     {{"C/V/ctlA", {"l", "u", "e"}},
      {"C/V/ctlB", {"BLOCK", "l", "u", "e", "END_BLK", "BLOCK", "w", "END_BLK"}}}},
    {"LoopsInAnIfWithElseAroundAControl",
     Select(1) + ifBlock("if", "C", "<Condition Exp='1'/>") + Loop("l1", "F") + Op("u", "F") +
         End("e1") + Select(2) + testing::Else("else") + Loop("l2", "F") + Op("v", "F") +
         End("e2") + End("end") + Select(3),
     "", testing::Expression(1, "A>0"), false, false},
    {"ZoomIfHoldingALoop",
     Select(1) + Op("x", "F") + Select(2) + testing::If("zoom", "C", "Z") + Loop("l", "C") +
         Op("z", "C") + End("e") + End("zend") + Select(3),
     "",
     "",
     false,
     false,
     {{"H/U/ctlC", {"l", "z", "e"}}}},
    {"NeverTrueIfHoldingALoop",
     Select(1) + ifBlock("if", "C", "<Condition val='N'/>") + Loop("l", "C") + Op("u", "C") +
         End("e") + Op("v", "C") + End("end") + Op("w", "F") + Select(2),
     "",
     "",
     true,
     false,
     {{"C/V/ctlA", {"w"}}}},
    {"NeverTrueLoop",
     Select(1) + Loop("l", "C", "", "<Condition val='N'/>") + Op("u", "C") + End("e") +
         Op("w", "F") + Select(2),
     "",
     "",
     true,
     false,
     {{"C/V/ctlA", {"w"}}}},
    {"UserWrittenUnitsKeepRightNumbers",
     Select(1) + Op("u", "F") + Select(2),
     kNumberedSuffix,
     "",
     false,
     false,
     {{"R/S/", {"BLOCK", "sl", "se", "END_BLK", "END_BLK"}}}},
    {"LoopAroundAControlIsTooComplex",
     Loop("l", "C") + Op("u", "C") + Select(1) + Op("v", "C") + End("e") + Select(2), "", "", false,
     true},
    {"LoopAcrossTwoControlsIsTooComplex",
     Select(1) + Loop("l", "C") + Op("u", "C") + Select(2) + Op("v", "C") + End("e") + Select(3),
     "", "", false, true},
    {"UnclosedLoopBeforeAControlIsTooComplex",
     Select(1) + Loop("l", "C") + Op("u", "C") + Select(2) + Op("v", "C"), "", "", false, true},
    {"LoopInsideAnIfAroundAControlIsTooComplex",
     Select(1) + ifBlock("if", "C", "<Condition Exp='1'/>") + Loop("l", "C") + Select(2) +
         End("e") + End("end") + Select(3),
     "", testing::Expression(1, "A>0"), false, true},
};

class LoopBlocks : public ::testing::TestWithParam<LoopCase> {};

// The key under which a case lists a unit's tags. A unit without a name gives a key that ends in a
// slash, such as R/S/ for a Record Suffix.
std::string unitKey(xml::Node unit) {
  return std::string(ChildVal(unit, "Level")) + "/" + std::string(ChildVal(unit, "Type")) + "/" +
         std::string(ChildVal(unit, "TXT"));
}

// Takes a snapshot of the task, runs the check and then the passes, and compares. The general
// rules hold for every converted task, whatever its case says: well-formed blocks, right block
// numbers, and the same loops around each tagged line as in the source. The lists of the case then
// pin down which lines reached which unit and in what order.
TEST_P(LoopBlocks, BlocksStayWholeLoopsKeepTheirLinesAndEveryBlockNamesItsOwnEnd) {
  const LoopCase& c = GetParam();
  testing::TaskFixture f;
  TaskShape shape;
  shape.RecordMain = c.recordMain;
  shape.MoreUnits = c.moreUnits;
  shape.Expressions = c.expressions;
  shape.Forms = testing::ThreeControls();
  f.Load(shape);
  f.run.Settings.RemoveNonExecutedOperations = c.removeNonExecuted;
  f.run.Settings.DeleteEmptyHandlers = true;
  // The text has to be taken before the check runs, since a task that is too complex is compared
  // with it character by character.
  const std::string before = f.TaskLogic().Owner()->ToString();
  // The first unit holds the source lines. The map owns copies of the tags, so it stays usable
  // while the passes rewrite or remove those lines.
  const LoopPaths sourcePaths = loopPathsOf(f.TaskLogic().FirstChild());

  // The check comes first because it decides whether the passes may touch the task: for a rejected
  // one the passes still run below, yet must leave the text as it was.
  CheckConvertible(f.run, f.Item.ProgramNo, f.Item.TaskNo, f.Item.TaskLogic);
  // Lets the passes start with the flag down, whatever the check did to it.
  f.run.ProgramChanged = false;
  RunConversionPasses(f.run, f.doc->Root());

  const std::vector<int> codes = f.LoggedCodes();
  // Code 2 is the log entry that stands for a task being too complex. It is compared in both
  // directions, so a convertible task that gets rejected fails as well.
  const bool loggedTooComplex = std::find(codes.begin(), codes.end(), 2) != codes.end();
  EXPECT_EQ(loggedTooComplex, c.tooComplex);
  if (c.tooComplex) {
    EXPECT_EQ(f.TaskLogic().Owner()->ToString(), before) << "a task too complex stays as it was";
    // What follows describes a converted task and does not apply to one left as it was.
    return;
  }
  EXPECT_TRUE(testing::IsWellFormed(f.Task));
  EXPECT_EQ(testing::MisnumberedBlocks(f.TaskLogic()), std::vector<std::string>{});
  for (xml::Node unit = f.TaskLogic().FirstChild(); unit; unit = unit.NextSibling()) {
    // New handlers carry this mark. Units without it, such as a suffix the user wrote, were not
    // built from the source lines and have no source path to match.
    if (unit.Mark() != kHandlerMark) continue;
    for (const auto& [tag, path] : loopPathsOf(unit)) {
      auto source = sourcePaths.find(tag);
      // A tag that the source unit lacks has nothing to be compared with. For the others an empty
      // path counts too: a line that stood outside every loop must not end up in one.
      if (source != sourcePaths.end()) {
        EXPECT_EQ(path, source->second) << tag << " in " << unitKey(unit);
      }
    }
  }
  for (const auto& [key, tags] : c.units) {
    // Starts empty for each key, so a unit that was never made fails against its expected tags. If
    // several units share a key, the last one is compared.
    std::vector<std::string> actual;
    for (xml::Node unit = f.TaskLogic().FirstChild(); unit; unit = unit.NextSibling())
      if (unitKey(unit) == key) actual = testing::TaskFixture::Tags(unit);
    // A line without a tag is listed by its element name, which is how BLOCK, END_BLK and
    // RaiseEvent get into the expected lists.
    EXPECT_EQ(actual, tags) << key;
  }
}

// The case name becomes part of the test name, and GoogleTest requires such names to be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Tasks, LoopBlocks, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavelin
