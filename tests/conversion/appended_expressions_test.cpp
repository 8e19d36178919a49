// Expressions that conditions of moved operations append to a task: each takes the next id
// and its position as number, also when another writer appended expressions in between.
#include <gtest/gtest.h>

#include "base/text.h"
#include "conversion/conditions.h"
#include "conversion/task_logic.h"
#include "support/read_program.h"

namespace tavelin {
namespace {

// A handler unit of a control with an always-true condition.
std::string handlerXml(const std::string& id, const std::string& control) {
  return "<LogicUnit id=\"" + id +
         "\"><Level val=\"C\"/><Type val=\"V\"/>"
         "<Condition val=\"89\"/><TXT val=\"" +
         control + "\"/></LogicUnit>";
}

struct AppendedExpressionsTest : ::testing::Test {
  ConversionRun run;
  std::unique_ptr<xml::Document> doc;
  std::unique_ptr<xml::Document> given;
  xml::Node task;

  void SetUp() override {
    doc = testing::ReadProgramIntoRun(
        run,
        "<Application><ProgramsRepository><Programs><Task>"
        "<Header description=\"T\"><TaskType val=\"O\"/></Header><TaskLogic>" +
            handlerXml("1", "ctlA") + handlerXml("2", "ctlB") + handlerXml("3", "ctlC") +
            "</TaskLogic><Expressions>"
            "<Expression id=\"11\"><ExpSyntax val=\"A&gt;0\"/></Expression>"
            "<Expression id=\"12\"><ExpSyntax val=\"B&gt;0\"/></Expression>"
            "</Expressions></Task></Programs></ProgramsRepository></Application>");
    task = doc->Root().Path("ProgramsRepository/Programs/Task");
  }

  // Adds the condition "expression `number`" to the handler unit at `unitIndex`; returns
  // the unit's condition afterwards.
  std::string addCondition(int unitIndex, int number) {
    given = xml::Document::Parse("<Condition Exp=\"" + std::to_string(number) + "\"/>");
    xml::Node unit = task.FirstChildByName("TaskLogic").Child(unitIndex);
    AddConditionToOperation(run, 1, 0, unit, false, given->Root());
    return std::string(unit.FirstChildByName("Condition").Attribute("val"));
  }
  xml::Node expression(int number) {
    return task.FirstChildByName("Expressions").Child(number - 1);
  }
};

TEST_F(AppendedExpressionsTest, NewExpressionsTakeTheNextIdAndTheirPosition) {
  EXPECT_EQ(addCondition(0, 1), "-3");
  EXPECT_EQ(expression(3).Attribute("id"), "13");
  EXPECT_EQ(ChildVal(expression(3), "ExpSyntax"), "ExpCalc('11'EXP)");

  // Another writer appends an expression with a far larger id.
  xml::Node other = task.FirstChildByName("Expressions").AppendChild("Expression");
  other.AddAttribute("id", "40");
  other.AppendChild("ExpSyntax").AddAttribute("val", "KbGet(1)='Next Field'EVENT");

  EXPECT_EQ(addCondition(1, 2), "-5");
  EXPECT_EQ(expression(5).Attribute("id"), "41");
  EXPECT_EQ(ChildVal(expression(5), "ExpSyntax"), "ExpCalc('12'EXP)");
  // The same condition again reuses the expression.
  EXPECT_EQ(addCondition(2, 2), "-5");
  EXPECT_EQ(task.FirstChildByName("Expressions").ChildCount(), 5);
}

}  // namespace
}  // namespace tavelin
