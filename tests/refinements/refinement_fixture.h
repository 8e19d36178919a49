// A program document around one task, with a run and the task's work item, for the tests
// of the refinement passes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/run.h"
#include "xml/document.h"

namespace tavelin::testing {

struct TaskFixture {
  std::unique_ptr<xml::Document> Doc;
  ConversionRun Run;
  TaskWorkItem Item;

  // `taskBody` is the content of the program's main Task element.
  explicit TaskFixture(std::string_view taskBody, int programNo = 1, int taskNo = 0)
      : Doc(xml::Document::Parse("<Application><ProgramsRepository><Programs><Task>" +
                                 std::string(taskBody) +
                                 "</Task></Programs></ProgramsRepository></Application>")) {
    Item.ProgramNo = programNo;
    Item.TaskNo = taskNo;
    Item.TaskLogic = Task().FirstChildByName("TaskLogic");
    Run.CurrentProgramNumber = programNo;
    Run.CurrentTaskNumber = taskNo;
  }

  xml::Node Task() { return Doc->Root().Path("ProgramsRepository/Programs/Task"); }
  xml::Node Unit(int index) { return Item.TaskLogic.Child(index); }
  xml::Node Lines(int unitIndex) { return Unit(unitIndex).FirstChildByName("LogicLines"); }

  std::vector<int> ChangeCodes() const {
    std::vector<int> codes;
    for (const TLogData& entry : Run.ConversionLog) codes.push_back(entry.ChangeCode);
    return codes;
  }
};

// The operation names of a LogicLines element, in order ("" for a line without operation).
inline std::vector<std::string> OperationNames(xml::Node lines) {
  std::vector<std::string> names;
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling())
    names.emplace_back(line.FirstChild().Name());
  return names;
}

// An attribute of the operation of a line, as text.
inline std::string OperationAttribute(xml::Node lines, int lineIndex, std::string_view name) {
  return std::string(lines.Child(lineIndex).FirstChild().Attribute(name));
}

// Building blocks of logic-unit XML.
inline std::string Unit(std::string_view level, std::string_view type, std::string_view lines,
                        std::string_view name = "") {
  std::string unit = "<LogicUnit id='1'><Level val='" + std::string(level) + "'/><Type val='" +
                     std::string(type) + "'/>";
  if (!name.empty()) unit += "<TXT val='" + std::string(name) + "'/>";
  return unit + "<LogicLines>" + std::string(lines) + "</LogicLines></LogicUnit>";
}
inline std::string Line(std::string_view operationXml) {
  return "<LogicLine>" + std::string(operationXml) + "</LogicLine>";
}
inline std::string If() {
  return Line("<BLOCK Type='I'/>");
}
inline std::string Else() {
  return Line("<BLOCK Type='E'/>");
}
inline std::string EndBlock() {
  return Line("<END_BLK/>");
}
inline std::string Update() {
  return Line("<Update/>");
}
inline std::string Remark(std::string_view text = "") {
  return Line("<Remark><Type val='1'/><Text val='" + std::string(text) + "'/></Remark>");
}

}  // namespace tavelin::testing
