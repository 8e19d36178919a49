// A program document around one task, with a run and the task's work item, for the tests
// of the refinement passes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/run.h"
#include "xml/document.h"

namespace tavelin::refinement_testing {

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

inline bool IsBlankRemarkText(xml::Node remark) {
  return remark.FirstChildByName("Text").Attribute("val").find_first_not_of(' ') ==
         std::string_view::npos;
}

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
                        std::string_view name = "", std::string_view id = "1") {
  std::string unit = "<LogicUnit id='" + std::string(id) + "'><Level val='" + std::string(level) +
                     "'/><Type val='" + std::string(type) + "'/>";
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

// Lines written as one letter each, to state a unit's lines and expectations briefly:
// U Update, b blank remark, r remark with text, I If, E Else, W loop, N END_BLK, S Select,
// L LNK, l END_LINK, D DATAVIEW_SRC, - a line without operation.
inline std::string LinesFromCode(std::string_view code) {
  std::string lines;
  for (char c : code) {
    switch (c) {
      case 'U':
        lines += Update();
        break;
      case 'b':
        lines += Remark();
        break;
      case 'r':
        lines += Remark("note");
        break;
      case 'I':
        lines += If();
        break;
      case 'E':
        lines += Else();
        break;
      case 'W':
        lines += Line("<BLOCK Type='L'/>");
        break;
      case 'N':
        lines += EndBlock();
        break;
      case 'S':
        lines += Line("<Select FieldID='1'/>");
        break;
      case 'L':
        lines += Line("<LNK/>");
        break;
      case 'l':
        lines += Line("<END_LINK/>");
        break;
      case 'D':
        lines += Line("<DATAVIEW_SRC/>");
        break;
      case '-':
        lines += "<LogicLine/>";
        break;
      default:
        lines += Line("<Unknown/>");
        break;
    }
  }
  return lines;
}

inline std::string CodeOfLines(xml::Node lines) {
  std::string code;
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) {
    xml::Node operation = line.FirstChild();
    std::string_view name = operation.Name();
    if (!operation)
      code += '-';
    else if (name == "Update")
      code += 'U';
    else if (name == "Remark")
      code += IsBlankRemarkText(operation) ? 'b' : 'r';
    else if (name == "BLOCK")
      code += operation.Attribute("Type") == "E"   ? 'E'
              : operation.Attribute("Type") == "L" ? 'W'
                                                   : 'I';
    else if (name == "END_BLK")
      code += 'N';
    else if (name == "Select")
      code += 'S';
    else if (name == "LNK")
      code += 'L';
    else if (name == "END_LINK")
      code += 'l';
    else if (name == "DATAVIEW_SRC")
      code += 'D';
    else
      code += '?';
  }
  return code;
}

}  // namespace tavelin::refinement_testing
