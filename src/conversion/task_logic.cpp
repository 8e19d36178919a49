/*
 * Reads and edits the logic units, lines, events and expressions of a task, and ties a Select to
 * the controls that show its variable. Line questions go through the operation, a line's first
 * child: it is classified into a LineKind, and the block walk and the remark checks build on that
 * kind. Control questions share one look-up, which turns a Select into a variable key and the key
 * into rows of Display_Items. Nothing is kept between calls; the changes go straight into the XML
 * nodes passed in.
 */
#include "conversion/task_logic.h"

#include <algorithm>
#include <string>

#include "base/text.h"
#include "conversion/file_version.h"
#include "conversion/run.h"

namespace tavelin {

namespace {

constexpr std::string_view kParkingOff = "N";
constexpr std::string_view kControlNameProperty = "ControlName";
constexpr std::string_view kExpAttribute = "ExpAttribute";
constexpr std::string_view kBooleanExpression = "B";

// The variable key that ties a Select to its controls: the select's letter from the
// repository, or in export mode the Select's own Name.
std::string selectKey(const ConversionRun& run, int program, int task, int fieldId,
                      std::string_view name) {
  // Export mode takes the key from the Select itself and leaves the field id unused.
  if (run.ExportMode) return std::string(name);
  return run.Repo.GetVariableAAFromFieldID_NonIndexed(program, task, fieldId);
}

// A select without a variable key shows on no control; matching its empty key would bind
// it to the controls that show no data at all (push buttons and the like).
RowList controlRows(const ConversionRun& run, int program, int task, int fieldId,
                    std::string_view name) {
  std::string key = selectKey(run, program, task, fieldId, name);
  if (key.empty()) return {};
  return run.Repo.FindControlRows(program, task, key);
}

}  // namespace

LineKind KindOfLine(xml::Node logicLine) {
  const xml::Node operation = OperationOf(logicLine);
  return KindOfOperation(operation, operation.Name());
}

// `name` must be the operation's own name; passing it in spares a second read for a caller that
// already has it. The order of the tests matters: past the kBlock check only blocks remain, so a
// block whose type is neither If nor Else counts as a Loop, even when the type is missing.
LineKind KindOfOperation(xml::Node operation, std::string_view name) {
  if (!operation) return LineKind::Empty;
  if (name == kRemark) return LineKind::Remark;
  if (name == kSelect) return LineKind::Select;
  if (name == kLink) return LineKind::Link;
  if (name == kEndLink) return LineKind::EndLink;
  if (name == kDataViewSource) return LineKind::DataViewSource;
  if (name == kEndBlock) return LineKind::EndBlock;
  if (name != kBlock) return LineKind::Other;
  const std::string_view type = operation.Attribute(kType);
  if (type == kBlockIf) return LineKind::If;
  return type == kBlockElse ? LineKind::Else : LineKind::Loop;
}

std::string_view OperationKind(xml::Node logicLine) {
  return logicLine.FirstChild().Name();
}

xml::Node OperationOf(xml::Node logicLine) {
  return logicLine.FirstChild();
}

bool StaysInRecordMain(std::string_view operationKind) {
  return operationKind == kDataViewSource || operationKind == kSelect || operationKind == kLink ||
         operationKind == kEndLink || operationKind == kRemark;
}

std::string_view ChildVal(xml::Node element, std::string_view childName) {
  return element.FirstChildByName(childName).Attribute(kVal);
}

// The id is written as given, with no check that it is free among the existing expressions, so the
// caller has to choose an unused one. The result is marked as a boolean expression.
xml::Node AppendNewExpression(xml::Node expressions, int id, std::string_view syntax) {
  xml::Node expression = expressions.AppendChild(kExpression);
  expression.AddAttribute(kId, std::to_string(id));
  expression.AppendChild(kExpSyntax).AddAttribute(kVal, syntax);
  expression.AppendChild(kExpAttribute).AddAttribute(kVal, kBooleanExpression);
  return expression;
}

void AppendEmptyPublicObject(xml::Node event, int fileVersion) {
  if (WritesEmptyPublicObject(fileVersion))
    event.AppendChild(kPublicObject).AddAttribute(kComponent, kNoComponent);
}

// A unit without a Level (or a record unit without a Type) is malformed; the walk ends
// there with nothing, and the task is then treated as having no Record Main.
xml::Node GetRecordMainLogicLines(xml::Node taskLogic) {
  for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling()) {
    xml::Node level = unit.FirstChildByName(kLevel);
    if (!level) return {};
    // Units of other levels are passed over, and so are record units of another type.
    if (level.Attribute(kVal) != kLevelRecord) continue;
    xml::Node type = unit.FirstChildByName(kType);
    if (!type) return {};
    if (type.Attribute(kVal) == kTypeMain) return unit.FirstChildByName(kLogicLines);
  }
  return {};
}

// Removes the first Level-M unit only and returns at once, so the walk never steps on from a
// deleted node. A unit without a Level ends the search with nothing deleted.
void DeleteLevelMUnit(xml::Node taskLogic) {
  for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling()) {
    xml::Node level = unit.FirstChildByName(kLevel);
    if (!level) return;
    if (level.Attribute(kVal) == kLevelM) {
      unit.Delete();
      return;
    }
  }
}

// The block at `index` is not counted itself, so its own end is the first one met at depth 0. For
// If, If, END, END and index 0, the inner If raises the depth to 1, the first END lowers it to 0
// and the second is returned. Nothing comes back when the index is past the end or the block is
// never closed.
xml::Node FindMatchingEndBlock(xml::Node lines, int index) {
  xml::Node start = lines.Child(index);
  if (!start) return {};
  int depth = 0;
  for (xml::Node line = start.NextSibling(); line; line = line.NextSibling()) {
    const LineKind kind = KindOfLine(line);
    if (OpensLevel(kind)) {
      ++depth;
    } else if (kind == LineKind::EndBlock) {
      if (depth == 0) return line;
      --depth;
    }
  }
  return {};
}

// Code "J" looks at the lines before `index`, so index 0 is true at once; code "Z" looks at the
// lines after it, and other codes are false.
bool OnlyRemarksBeside(std::string_view code, xml::Node lines, int index) {
  if (code == "J") {
    int position = 0;
    for (xml::Node line = lines.FirstChild(); line && position < index;
         line = line.NextSibling(), ++position)
      if (!IsRemarkOrEmpty(KindOfLine(line))) return false;
    return true;
  }
  if (code != "Z") return false;
  xml::Node start = lines.Child(index);
  if (!start || !start.NextSibling()) return true;  // the last line (or past it)
  // For a block, "after" begins behind its matching end, so the block's own body does not count
  // against it.
  if (OperationKind(start) == kBlock) {
    xml::Node end = FindMatchingEndBlock(lines, index);
    start = end ? end : lines.FirstChild();  // an unclosed block: everything after the first
  }
  for (xml::Node line = start.NextSibling(); line; line = line.NextSibling())
    if (!IsRemarkOrEmpty(KindOfLine(line))) return false;
  return true;
}

// Blank remarks are never counted; remarks with text count only when `countRemarks` is set.
int CountOperationLines(xml::Node lines, bool countRemarks) {
  int count = 0;
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) {
    xml::Node op = OperationOf(line);
    if (op.Name() != kRemark)
      ++count;
    else if (countRemarks && !IsBlank(ChildVal(op, kText)))
      ++count;
  }
  return count;
}

xml::Node GetOrCreateLogicLines(xml::Node unit) {
  if (!unit) return {};
  xml::Node lines = unit.FirstChildByName(kLogicLines);
  return lines ? lines : unit.AppendChild(kLogicLines);
}

std::string GetVerifyErrorMode(const ConversionRun& run) {
  return run.Settings.ConvertVerifyErrorInto == kVerifyRevert ? "R" : "E";
}

// Takes the highest id rather than that of the last event, so the order of the events does not
// matter: ids 3, 7, 5 give 7, and a task without events gives 0.
int GetLastEventId(xml::Node task) {
  int last = 0;
  for (xml::Node child = task.FirstChild(); child; child = child.NextSibling())
    if (child.Name() == kEvent)
      last = std::max(last, static_cast<int>(ParseInt32(child.Attribute(kId))));
  return last;
}

// One control whose parking value is anything but "N" is enough, even if others showing the same
// variable are "N"; a Select shown on no control is none.
bool IsControlSelect(const ConversionRun& run, int program, int task, int fieldId,
                     std::string_view name) {
  for (std::size_t row : controlRows(run, program, task, fieldId, name))
    if (run.Repo.Display_Items[row].AllowParkingValue != kParkingOff) return true;
  return false;
}

// Takes the first matching control, whatever its parking value. The model is asked only when its
// component is 0; otherwise a blank name is returned as it is.
std::string GetSelectControlName(const ConversionRun& run, int program, int task, int fieldId,
                                 std::string_view name) {
  if (fieldId <= 0) return {};
  const auto& rows = controlRows(run, program, task, fieldId, name);
  if (rows.empty()) return {};
  const TDisplay_Item& control = run.Repo.Display_Items[rows.front()];
  // A control without a name of its own is known by its model's control name.
  if (IsBlank(control.ControlName) && control.ModelIdx != 0 && control.ModelComp == 0)
    return run.Repo.ModelProperty(control.ModelIdx, kControlNameProperty);
  return control.ControlName;
}

xml::Node GetSelectControl(const ConversionRun& run, int program, int task, int fieldId,
                           std::string_view name) {
  const auto& rows = controlRows(run, program, task, fieldId, name);
  return rows.empty() ? xml::Node() : run.Repo.Display_Items[rows.front()].ControlNode;
}

}  // namespace tavelin
