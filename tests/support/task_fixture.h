// Small Record Main fixtures for the conversion and control-name tests, read through the
// real readers so that operation numbers, variable letters and controls are as in a run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/run.h"
#include "conversion/task_logic.h"
#include "repository/expression_index.h"
#include "repository/repository_fixture.h"

namespace tavelin::testing {

// --- Record Main lines. Operations carry a `tag` attribute that the tests follow through
// the copies.

inline std::string Line(const std::string& operation) {
  return "<LogicLine>" + operation + "</LogicLine>";
}

// Children Modifier and Direction (when not empty) and any further children.
inline std::string Flow(const std::string& direction, const std::string& modifier = "") {
  std::string children;
  if (!modifier.empty()) children += "<Modifier val='" + modifier + "'/>";
  if (!direction.empty()) children += "<Direction val='" + direction + "'/>";
  return children;
}

inline std::string Op(const std::string& tag, const std::string& direction,
                      const std::string& modifier = "", const std::string& more = "",
                      const std::string& kind = "Update") {
  return Line("<" + kind + " tag='" + tag + "'>" + more + Flow(direction, modifier) + "</" + kind +
              ">");
}

// A Select of the task variable `fieldId` (variables are numbered from 1 by their column).
inline std::string Select(int fieldId) {
  const std::string n = std::to_string(fieldId);
  return Line("<Select FieldID='" + n + "' Name='V" + n + "'><Type val='V'/><Column val='" + n +
              "'/></Select>");
}

inline std::string If(const std::string& tag, const std::string& direction,
                      const std::string& modifier = "", const std::string& more = "") {
  return Line("<BLOCK Type='I' tag='" + tag + "'>" + more + Flow(direction, modifier) + "</BLOCK>");
}
// A loop block: its lines repeat while its condition holds.
inline std::string Loop(const std::string& tag, const std::string& direction,
                        const std::string& modifier = "", const std::string& more = "") {
  return Line("<BLOCK Type='L' tag='" + tag + "'>" + more + Flow(direction, modifier) + "</BLOCK>");
}
inline std::string Else(const std::string& tag, const std::string& direction = "") {
  return Line("<BLOCK Type='E' tag='" + tag + "'>" + Flow(direction) + "</BLOCK>");
}
inline std::string End(const std::string& tag, const std::string& direction = "") {
  return Line("<END_BLK tag='" + tag + "'>" + Flow(direction) + "</END_BLK>");
}
inline std::string Remark(const std::string& text, const std::string& type = "2") {
  return Line("<Remark tag='" + text + "'><Type val='" + type + "'/><Text val='" + text +
              "'/></Remark>");
}
inline std::string Verify(const std::string& tag, const std::string& direction,
                          const std::string& mode = "E") {
  return Line("<STP Mode='" + mode + "' tag='" + tag + "'>" + Flow(direction) + "</STP>");
}

// --- Controls.

inline std::string Control(int fieldId, const std::string& name, const std::string& more = "") {
  return "<Control><PropertyList><ControlName val='" + name + "'/><Data FieldID='" +
         std::to_string(fieldId) + "'/>" + more + "</PropertyList></Control>";
}
inline std::string Form(const std::string& controls, int formClass = 0) {
  return "<FormEntry CLSS='" + std::to_string(formClass) + "'>" + controls + "</FormEntry>";
}

// --- A task.

struct TaskShape {
  // Column names, or whole Column elements.
  std::vector<std::string> Variables = {"A", "B", "C", "D"};
  std::string RecordMain;
  std::string Forms;        // FormEntry elements
  std::string Expressions;  // Expression elements
  std::string MoreUnits;    // further LogicUnit elements
  std::string MoreTask;     // further children of the Task
  std::string Information;  // children of the Task's Information
  std::string TaskType = "O";
  bool LevelM = true;
  int Display = 0;
};

inline std::string Expression(int id, const std::string& syntax) {
  return "<Expression id='" + std::to_string(id) + "'><ExpSyntax val=\"" + syntax +
         "\"/></Expression>";
}

inline std::string TaskXml(const TaskShape& shape) {
  std::string columns;
  for (const std::string& name : shape.Variables)
    columns += name.starts_with("<") ? name : "<Column name='" + name + "'/>";
  std::string task = "<Task MainProgram='N'><Header><TaskType val='" + shape.TaskType +
                     "'/></Header><Resource><Columns>" + columns + "</Columns></Resource>";
  if (shape.Display != 0) task += "<DISPLAY val='" + std::to_string(shape.Display) + "'/>";
  if (!shape.Information.empty()) task += "<Information>" + shape.Information + "</Information>";
  task += "<TaskLogic><LogicUnit id='1'><Level val='R'/><Type val='M'/><LogicLines>" +
          shape.RecordMain + "</LogicLines></LogicUnit>";
  if (shape.LevelM) task += "<LogicUnit id='2'><Level val='M'/><Type val='M'/></LogicUnit>";
  task += shape.MoreUnits + "</TaskLogic>";
  task += "<TaskForms>" + shape.Forms + "</TaskForms>";
  if (!shape.Expressions.empty()) task += "<Expressions>" + shape.Expressions + "</Expressions>";
  return task + shape.MoreTask + "</Task>";
}

// Further forms need their own TaskForms element: the forms of one share their number.
inline std::string NextTaskForms() {
  return "</TaskForms><TaskForms>";
}

// The usual two controls: ctlA shows variable 1, ctlB variable 2, ctlC variable 3.
inline std::string ThreeControls() {
  return Form(Control(1, "ctlA") + Control(2, "ctlB") + Control(3, "ctlC"));
}

struct TaskFixture : ReaderFixture {
  xml::Node Task;
  TaskWorkItem Item;

  void Load(const TaskShape& shape) {
    xml::Node programs = ReadProgram(TaskXml(shape));
    BuildExpressionIndex(run.ReaderContext());
    Task = programs.FirstChild();
    Item = run.TaskWorkList.at(0);
    run.CurrentProgramNumber = Item.ProgramNo;
    run.CurrentTaskNumber = Item.TaskNo;
    run.CombineForward = run.CombineBackward = true;
  }

  xml::Node TaskLogic() const { return Item.TaskLogic; }
  xml::Node RecordMain() const { return GetRecordMainLogicLines(Item.TaskLogic); }

  // The first unit with that Level, Type and TXT (no TXT wanted when `name` is empty).
  xml::Node Unit(const std::string& level, const std::string& type, const std::string& name = "",
                 int skip = 0) const {
    for (xml::Node unit = Item.TaskLogic.FirstChild(); unit; unit = unit.NextSibling()) {
      if (ChildVal(unit, "Level") != level || ChildVal(unit, "Type") != type) continue;
      if (ChildVal(unit, "TXT") != name) continue;
      if (skip-- == 0) return unit;
    }
    return {};
  }
  int CountUnits(const std::string& level, const std::string& type,
                 const std::string& name = "") const {
    int count = 0;
    while (Unit(level, type, name, count)) ++count;
    return count;
  }

  // The lines of a unit by their tags (the element name for lines without one).
  static std::vector<std::string> Tags(xml::Node unit) {
    std::vector<std::string> tags;
    xml::Node lines = unit.FirstChildByName("LogicLines");
    for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) {
      xml::Node operation = line.FirstChild();
      const std::string_view tag = operation.Attribute("tag");
      tags.emplace_back(tag.empty() ? operation.Name() : tag);
    }
    return tags;
  }
  // The first line of the unit whose operation carries that tag.
  static xml::Node TaggedOperation(xml::Node unit, const std::string& tag, int skip = 0) {
    xml::Node lines = unit.FirstChildByName("LogicLines");
    for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling())
      if (line.FirstChild().Attribute("tag") == tag && skip-- == 0) return line.FirstChild();
    return {};
  }

  std::vector<int> LoggedCodes() const {
    std::vector<int> codes;
    for (const TLogData& entry : run.ConversionLog) codes.push_back(entry.ChangeCode);
    return codes;
  }
};

}  // namespace tavelin::testing
