// Readers, the expression index and the task-logic helpers over random, badly formed
// program trees: nothing may crash or read out of bounds (run under the sanitizers).
#include <gtest/gtest.h>

#include <random>

#include "conversion/task_logic.h"
#include "repository/expression_index.h"
#include "repository/tables.h"
#include "repository_fixture.h"

namespace tavelin {
namespace {

using testing::ReaderFixture;

// Element names that the readers and helpers act on, so that random nesting reaches their code
// instead of being passed over as unknown.
const char* const kNames[] = {"Task",         "Header",
                              "TaskLogic",    "LogicUnit",
                              "Level",        "Type",
                              "LogicLines",   "LogicLine",
                              "Select",       "LNK",
                              "END_LINK",     "BLOCK",
                              "END_BLK",      "Remark",
                              "DATAVIEW_SRC", "Update",
                              "Invoke",       "CallTask",
                              "FormIO",       "Arguments",
                              "Argument",     "Condition",
                              "TaskForms",    "FormEntry",
                              "Control",      "PropertyList",
                              "Data",         "Model",
                              "Modifiable",   "AllowParking",
                              "Resource",     "Columns",
                              "Column",       "IO",
                              "Expressions",  "Expression",
                              "ExpSyntax",    "Information",
                              "DB",           "Key",
                              "Exp",          "SIDE_WIN",
                              "SQL_FORM",     "INARG",
                              "DISPLAY",      "_TotalVariabls",
                              "Visible",      "EVNT"};
const char* const kAttributes[] = {"val",         "Exp",         "obj", "comp", "FieldID",
                                   "Parent",      "Column",      "id",  "Type", "Name",
                                   "MainProgram", "description", "CLSS"};
// Includes empty, non-numeric and negative texts, numbers beyond 16 and 32 bits, the special
// Parent value 32768 and an ExpCalc call that is never closed.
const char* const kValues[] = {
    "",    "0",     "-1",          "M",      "R", "Y", "70000",
    "abc", "32768", "99999999999", "-32768", "E", "I", "ExpCalc('3,1'EXP"};

// Builds well-formed XML whose structure makes no sense: any element can stand inside any other.
// All choices come from one engine started with the seed, so running a seed again in the same
// build gives the same tree.
class TreeGenerator {
 public:
  explicit TreeGenerator(unsigned seed) : random_(seed) {}

  std::string task(int depth) { return element("Task", depth); }

 private:
  std::string element(const std::string& name, int depth) {
    std::string xml = "<" + name;
    // Adds up to two attributes whose names end in their counter, such as val_2 and val_1. The
    // suffix keeps names apart that were drawn twice, since a repeated attribute would make the
    // document malformed.
    for (int a = pick(3); a > 0; --a)
      xml += std::string(" ") + kAttributes[pick(std::size(kAttributes))] + "_" +
             std::to_string(a) + "=\"" + kValues[pick(std::size(kValues))] + "\"";
    // Keep some attributes under their real names (duplicates are not well formed).
    xml += std::string(" ") + kAttributes[pick(std::size(kAttributes))] + "=\"" +
           kValues[pick(std::size(kValues))] + "\">";
    // Each level passes on a depth one lower, which ends the recursion; an element gets at most
    // four children.
    if (depth > 0)
      for (int c = pick(5); c > 0; --c) xml += element(kNames[pick(std::size(kNames))], depth - 1);
    return xml + "</" + name + ">";
  }

  // The bound n must not be 0; the result lies between 0 and n - 1.
  int pick(std::size_t n) { return static_cast<int>(random_() % n); }
  std::mt19937 random_;
};

// Calls the task-logic helpers on every element below the node, whether or not it is a logic unit.
// The results are ignored: the point is that the calls return.
void exerciseHelpers(ReaderFixture& f, xml::Node node) {
  for (xml::Node child = node.FirstChild(); child; child = child.NextSibling()) {
    int count = child.ChildCount();
    // Runs from one before the first child to one past the last, to try both bounds.
    for (int i = -1; i <= count; ++i) {
      FindMatchingEndBlock(child, i);
      OnlyRemarksBeside("J", child, i);
      OnlyRemarksBeside("Z", child, i);
    }
    CountOperationLines(child, true);
    GetRecordMainLogicLines(child);
    GetLastEventId(child);
    exerciseHelpers(f, child);
  }
}

// The models and data sources are random too and are read first, as in a real run, so that
// references in the programs have tables to be looked up in.
TEST(MalformedInput, RandomProgramTreesNeverCrash) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE(seed);
    TreeGenerator generator(seed);
    ReaderFixture f;
    auto models = xml::Document::Parse("<Models>" + generator.task(3) + "</Models>");
    ReadModels(f.run.ReaderContext(), models->Root());
    auto sources =
        xml::Document::Parse("<D><DataObject>" + generator.task(3) + "</DataObject></D>");
    ReadDataSources(f.run.ReaderContext(), sources->Root());
    // Every fifth seed takes the export paths. The flag has to be set before the programs are
    // read.
    f.run.ExportMode = seed % 5 == 0;
    xml::Node programs = f.ReadProgram(generator.task(6) + generator.task(5));
    BuildExpressionIndex(f.run.ReaderContext());
    // Runs on the whole tree before the loop below starts to remove units from it.
    exerciseHelpers(f, programs);
    const Repository& repo = f.run.Repo;
    for (const TaskWorkItem& item : f.run.TaskWorkList) {
      GetRecordMainLogicLines(item.TaskLogic);
      // A negative number, zero, small numbers that may match a select, and the value that refers
      // to the Main Program.
      for (int field : {-1, 0, 1, 3, 32768}) {
        IsControlSelect(f.run, item.ProgramNo, item.TaskNo, field, "A");
        GetSelectControlName(f.run, item.ProgramNo, item.TaskNo, field, "");
        GetSelectControl(f.run, item.ProgramNo, item.TaskNo, field, "A");
      }
      repo.IsMultiFormTask(item.ProgramNo, item.TaskNo);
      repo.myGetTaskName(item.ProgramNo, item.TaskNo);
      // Comes last for each task because it changes the task logic that the calls above read.
      DeleteLevelMUnit(item.TaskLogic);
    }
    // Shows that the generated trees really reached the reader; with an empty work list the loop
    // above would test nothing.
    EXPECT_GE(f.run.TaskWorkList.size(), 1u);
  }
}

}  // namespace
}  // namespace tavelin
