// A one-task program with a Record Main, for the tests of the passes that prepare it:
// builders for Record Main lines written as XML, controls and expressions registered in
// the repository as the readers would, and a compact rendering of the lines.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "conversion/run.h"
#include "conversion/task_logic.h"
#include "xml/document.h"

namespace tavelin::test {

// --- Record Main lines.
inline std::string Line(const std::string& operation) {
  return "<LogicLine>" + operation + "</LogicLine>";
}
// An operation of any kind; `tag` names it in Shape().
inline std::string Op(const std::string& kind, const std::string& tag,
                      const std::string& children = "") {
  // The children go inside the element, so a Condition or Modifier built below can be passed here.
  // Values are inserted without escaping and must not contain a single quote, an ampersand or a
  // less-than sign.
  return Line("<" + kind + " tag='" + tag + "'>" + children + "</" + kind + ">");
}
inline std::string Update(const std::string& tag, const std::string& children = "") {
  return Op("Update", tag, children);
}
// Carries a Name instead of a tag, since Shape() prints a Select by its Name. The FieldID is what
// AddControl refers to.
inline std::string Select(const std::string& name, int fieldId, const std::string& children = "") {
  return Line("<Select FieldID='" + std::to_string(fieldId) + "' Name='" + name + "'>" + children +
              "</Select>");
}
inline std::string ConstantCondition(const std::string& value) {
  return "<Condition val='" + value + "'/>";
}
inline std::string ExpressionCondition(int expression) {
  return "<Condition Exp='" + std::to_string(expression) + "'/>";
}
inline std::string Modifier(const std::string& value) {
  return "<Modifier val='" + value + "'/>";
}
inline std::string Direction(const std::string& value) {
  return "<Direction val='" + value + "'/>";
}
// Opens a block only; the caller has to add End() as a line of its own.
inline std::string If(const std::string& children = "") {
  return Line("<BLOCK Type='I'>" + children + "</BLOCK>");
}
// Stands between an If and its End, and that one End closes both parts.
inline std::string Else(const std::string& children = "") {
  return Line("<BLOCK Type='E'>" + children + "</BLOCK>");
}
inline std::string End() {
  return Line("<END_BLK/>");
}
inline std::string Remark(const std::string& type, const std::string& text) {
  return Line("<Remark><Type val='" + type + "'/><Text val='" + text + "'/></Remark>");
}

// Owns a parsed document together with the run and work item that point into it. The constructor
// numbers the lines and registers the expressions; a test then adds controls with AddControl,
// marks their Selects with MarkControlSelects if the pass needs marks, runs a pass on `run` and
// `item`, and reads the outcome through Shape(), LogCodes() or Units().
class RecordMainTask {
 public:
  static constexpr int kProgram = 1;
  static constexpr int kTask = 0;

  // `taskChildren` go before the task's forms and logic (an Expressions element, say).
  explicit RecordMainTask(const std::string& recordMainLines, const std::string& taskChildren = "",
                          const std::string& furtherUnits = "") {
    // Further units go before the Record Main, so a pass that simply took the first unit would get
    // the wrong one.
    doc = xml::Document::Parse(
        "<Application><ProgramsRepository><Programs><Task>"
        "<Header><TaskType val='O'/></Header>" +
        taskChildren +
        "<TaskForms><FormEntry CLSS='0'/></TaskForms>"
        "<TaskLogic>" +
        furtherUnits + "<LogicUnit id='1'><Level val='R'/><Type val='M'/><LogicLines>" +
        recordMainLines +
        "</LogicLines></LogicUnit></TaskLogic></Task></Programs></ProgramsRepository>"
        "</Application>");
    // Programs is indexed by program number, so program 1 needs two slots and slot 0 stays unused.
    run.Repo.Programs.resize(kProgram + 1);
    run.Repo.Programs[kProgram].ProgramNo = kProgram;
    run.Repo.Displays.push_back({kProgram, kTask, 1, 0});
    run.CurrentProgramNumber = kProgram;
    run.CurrentTaskNumber = kTask;
    // Has to be set before the loop below, because LogicLines() finds the Record Main through
    // item.TaskLogic.
    item = {kProgram, kTask, Task().FirstChildByName("TaskLogic")};
    // Numbers count from 1 in line order and are given before any pass runs, so a line keeps its
    // first number when it moves.
    int number = 0;
    for (xml::Node line = LogicLines().FirstChild(); line; line = line.NextSibling())
      line.SetOperationNumber(++number);
    // When the task has no Expressions element the chain ends in an empty node and nothing is
    // registered.
    for (xml::Node e = Task().FirstChildByName("Expressions").FirstChild(); e; e = e.NextSibling())
      registerExpression(e);
  }

  xml::Node Task() const { return doc->Root().Path("ProgramsRepository/Programs/Task"); }
  xml::Node TaskLogic() const { return item.TaskLogic; }
  // Searches the units again on each call, so a test sees the Record Main as the last pass left
  // it.
  xml::Node LogicLines() const { return GetRecordMainLogicLines(item.TaskLogic); }
  xml::Node Expressions() const { return Task().FirstChildByName("Expressions"); }

  // A control on the task's form that shows the variable of the Select with `fieldId`.
  xml::Node AddControl(int fieldId, const std::string& name,
                       const std::string& allowParking = "Y") {
    // The letter follows the order of the AddControl calls, not the position of the Select in the
    // Record Main: the first call takes number 1, the second number 2. A second call for the same
    // field registers another select under another letter.
    std::string letter = ColumnLetters(static_cast<int>(run.Repo.Operation_Selects.size()) + 1);
    TOperation_Select select;
    select.ProgramNo = kProgram;
    select.TaskNo = kTask;
    select.VarLetter = letter;
    select.FieldID = static_cast<uint16_t>(fieldId);
    run.Repo.Operation_Selects.push_back(select);

    xml::Node control = Task().Path("TaskForms/FormEntry").AppendChild("Control");
    xml::Node properties = control.AppendChild("PropertyList");
    properties.AppendChild("ControlName").AddAttribute("val", name);
    properties.AppendChild("Data").AddAttribute("FieldID", std::to_string(fieldId));
    // The element is written only for a value other than Y, while the display item below carries
    // the value in either case.
    if (allowParking != "Y")
      properties.AppendChild("AllowParking").AddAttribute("val", allowParking);

    TDisplay_Item shown;
    shown.ProgramNo = kProgram;
    shown.TaskNo = kTask;
    shown.FormsNo = 1;
    shown.ControlNo = static_cast<uint16_t>(run.Repo.Display_Items.size() + 1);
    shown.ControlName = name;
    // The same letter as the select's VarLetter above; this is what ties the control to its
    // variable in the repository.
    shown.ControlData = letter;
    shown.AllowParkingValue = allowParking;
    shown.ControlNode = control;
    run.Repo.Display_Items.push_back(shown);
    return control;
  }

  // Gives the Record Main Selects that a control shows the control-select mark.
  void MarkControlSelects() {
    // Call this after AddControl, since IsControlSelect looks up the controls registered in the
    // run. Marks are only set here, so a Select marked earlier keeps its mark.
    for (xml::Node line = LogicLines().FirstChild(); line; line = line.NextSibling()) {
      if (OperationKind(line) != kSelect) continue;
      xml::Node select = OperationOf(line);
      if (IsControlSelect(run, kProgram, kTask, ParseInt32(select.Attribute("FieldID")),
                          select.Attribute("Name")))
        line.SetMark(kControlSelectMark);
    }
  }

  // One token per Record Main line: "Sel A", "If #3", "If Y", "Else", "End", "Rem2 text",
  // "Update x" (the tag), and so on.
  std::vector<std::string> Shape() const { return ShapeOf(LogicLines()); }

  // Static and given the lines, so a test can also render a handler that a pass created, not just
  // the Record Main.
  static std::vector<std::string> ShapeOf(xml::Node logicLines) {
    std::vector<std::string> shape;
    for (xml::Node line = logicLines.FirstChild(); line; line = line.NextSibling())
      shape.push_back(tokenOf(line));
    return shape;
  }

  // The ExpSyntax of the expression at that 1-based position.
  std::string ExpressionText(int number) const {
    // Goes by position, not by id: with ids 10 and 20, number 2 reads the expression with id 20.
    return std::string(
        Expressions().Child(number - 1).FirstChildByName("ExpSyntax").Attribute("val"));
  }
  // The expression that a line's Condition names.
  std::string ConditionText(xml::Node line) const {
    // Use it only for a line whose Condition has an Exp; a constant condition names no expression.
    return ExpressionText(static_cast<int>(
        ParseInteger(OperationOf(line).FirstChildByName("Condition").Attribute("Exp"))));
  }

  std::vector<int> LogCodes() const {
    std::vector<int> codes;
    for (const TLogData& entry : run.ConversionLog) codes.push_back(entry.ChangeCode);
    return codes;
  }

  // The logic units of the task with that Level and Type.
  std::vector<xml::Node> Units(std::string_view level, std::string_view type) const {
    std::vector<xml::Node> units;
    for (xml::Node unit = TaskLogic().FirstChild(); unit; unit = unit.NextSibling())
      if (ChildVal(unit, "Level") == level && ChildVal(unit, "Type") == type) units.push_back(unit);
    return units;
  }

  // Declared first and so destroyed last, because `run` and `item` hold nodes of this document.
  std::unique_ptr<xml::Document> doc;
  ConversionRun run;
  TaskWorkItem item;

 private:
  // Fills two tables under the same 1-based position: one with the text, the other with the
  // element's own value as an integer.
  void registerExpression(xml::Node expression) {
    int number = ++expressionCount_;
    std::string text(expression.FirstChildByName("ExpSyntax").Attribute("val"));
    run.Repo.Expressions.push_back({kProgram, kTask, static_cast<uint16_t>(number), text});
    run.Repo.Expression_Ids.push_back(
        {kProgram, kTask, number, static_cast<int32_t>(ParseInteger(expression.Value()))});
  }

  static std::string tokenOf(xml::Node line) {
    xml::Node op = OperationOf(line);
    std::string_view kind = op.Name();
    if (kind == "Select") return "Sel " + std::string(op.Attribute("Name"));
    if (kind == "END_BLK") return "End";
    if (kind == "Remark") {
      // Trimming makes a remark of spaces print as "Rem2" alone, the same as one with empty text.
      std::string text(Trim(ChildVal(op, "Text")));
      return "Rem" + std::string(ChildVal(op, "Type")) + (text.empty() ? "" : " " + text);
    }
    if (kind == "BLOCK") {
      // Every Type other than E prints as If, so a loop block would not be told apart from an If
      // here.
      std::string token = op.Attribute("Type") == "E" ? "Else" : "If";
      xml::Node condition = op.FirstChildByName("Condition");
      // Exp is tested first: Exp='3' gives "If #3", and val='Y' gives "If Y" only when there is no
      // Exp.
      if (condition.HasAttribute("Exp"))
        return token + " #" + std::string(condition.Attribute("Exp"));
      if (condition.HasAttribute("val"))
        return token + " " + std::string(condition.Attribute("val"));
      return token;
    }
    std::string tag(op.Attribute("tag"));
    return std::string(kind) + (tag.empty() ? "" : " " + tag);
  }

  int expressionCount_ = 0;
};

// An Expression element as the task's Expressions hold it.
inline std::string ExpressionElement(int id, const std::string& text) {
  // The text stands in double quotes so that an expression may contain single-quoted strings; a
  // double quote in it would end the attribute.
  return "<Expression id='" + std::to_string(id) + "'><ExpSyntax val=\"" + text +
         "\"/><ExpAttribute val='B'/></Expression>";
}

}  // namespace tavelin::test
