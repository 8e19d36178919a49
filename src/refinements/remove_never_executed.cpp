#include "refinements/remove_never_executed.h"

#include <cstdint>

#include "conversion/conditions.h"
#include "conversion/task_logic.h"
#include "refinements/record_main_lines.h"
#include "xml/text.h"

namespace tavelin {

namespace {

constexpr int kMaxBlockSweeps = 100;
constexpr std::string_view kFalseExpression = "'FALSE'LOG";
constexpr std::string_view kNo = "N";
constexpr std::string_view kCondition = "Condition";
constexpr std::string_view kExp = "Exp";
constexpr std::string_view kLink = "LNK";
constexpr std::string_view kEndLink = "END_LINK";
constexpr std::string_view kDataView = "DATAVIEW_SRC";

struct TaskContext {
  ConversionRun& run;
  int programNo;
  int taskNo;
};

xml::Node conditionOf(xml::Node line) {
  return OperationOf(line).FirstChildByName(kCondition);
}

bool hasFalseExpression(const TaskContext& task, xml::Node condition) {
  int64_t expression = ParseInteger(condition.Attribute(kExp), 0);
  if (expression <= 0 || expression > INT32_MAX) return false;
  return task.run.Repo.myGetExpression(task.programNo, task.taskNo, static_cast<int>(expression)) ==
         kFalseExpression;
}

// A block is never entered when its condition is No, or names 'FALSE'LOG whatever its
// constant says.
bool isNeverTrueBlock(const TaskContext& task, xml::Node line) {
  xml::Node condition = conditionOf(line);
  if (!condition) return false;
  return condition.Attribute(kVal) == kNo || hasFalseExpression(task, condition);
}

// An operation keeps a constant other than No; without a constant its expression decides.
bool isNeverTrueOperation(const TaskContext& task, xml::Node line) {
  xml::Node condition = conditionOf(line);
  if (!condition) return false;
  std::string_view value = condition.Attribute(kVal);
  if (value == kNo) return true;
  return value.empty() && hasFalseExpression(task, condition);
}

bool isDataViewLine(xml::Node line) {
  return IsKind(line, kLink) || IsKind(line, kSelect) || IsKind(line, kEndLink);
}

void markRemoved(const TaskContext& task, xml::Node line) {
  line.SetMark(kDeleteMark);
  LogNonExecutedOperationRemoved(task.run, line.OperationNumber(), OperationKind(line));
}

// A control shown inside a block that never runs is never entered either: it takes the
// block's condition as its parking condition.
void handConditionToControl(const TaskContext& task, xml::Node selectLine, xml::Node condition) {
  xml::Node select = OperationOf(selectLine);
  xml::Node control =
      GetSelectControl(task.run, task.programNo, task.taskNo,
                       ParseInt32(select.Attribute("FieldID")), select.Attribute("Name"));
  if (control)
    AddConditionToControls(task.run, task.programNo, task.taskNo, control, true, condition);
}

// Marks the body of the never-true block (or Else segment) at `start`: its operations and
// nested blocks go, its data-view lines stay. An If block's body ends at its first Else,
// which then takes the If's place; an Else segment ends before the next Else or the End,
// which both stay. Without an End the body runs to the last line.
void markBlockBody(const TaskContext& task, const std::vector<xml::Node>& lines,
                   std::size_t start) {
  const bool elseSegment = IsElseLine(lines[start]);
  xml::Node condition = conditionOf(lines[start]);
  int depth = 0;
  for (std::size_t i = start + 1; i < lines.size(); ++i) {
    xml::Node line = lines[i];
    if (depth == 0 && IsElseLine(line)) {
      if (!elseSegment) OperationOf(line).SetAttribute(kType, kBlockIf);
      return;
    }
    if (IsKind(line, kEndBlock)) {
      if (depth == 0) {
        if (!elseSegment) line.SetMark(kDeleteMark);
        return;
      }
      --depth;
      line.SetMark(kDeleteMark);
      continue;
    }
    if (IsIfLine(line)) ++depth;
    if (IsKind(line, kSelect)) handConditionToControl(task, line, condition);
    if (!isDataViewLine(line)) line.SetMark(kDeleteMark);
  }
}

// One sweep: removes the first never-true block; false when there is none.
bool removeFirstNeverTrueBlock(const TaskContext& task, xml::Node logicLines, int& deleted) {
  std::vector<xml::Node> lines = CollectLines(logicLines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!IsKind(lines[i], kBlock) || !isNeverTrueBlock(task, lines[i])) continue;
    markRemoved(task, lines[i]);
    markBlockBody(task, lines, i);
    deleted += DeleteMarkedLines(lines);
    return true;
  }
  return false;
}

bool isSkippedBySingleOperationStage(xml::Node line) {
  return IsKind(line, kBlock) || IsKind(line, kEndBlock) || isDataViewLine(line) ||
         IsKind(line, kDataView);
}

int removeNeverTrueOperations(const TaskContext& task, xml::Node logicLines) {
  std::vector<xml::Node> lines = CollectLines(logicLines);
  for (xml::Node line : lines) {
    if (isSkippedBySingleOperationStage(line)) continue;
    if (isNeverTrueOperation(task, line)) markRemoved(task, line);
  }
  return DeleteMarkedLines(lines);
}

}  // namespace

void RemoveNeverExecutedOperations(ConversionRun& run, TaskWorkItem& item) {
  if (!run.Settings.RemoveNonExecutedOperations || !item.TaskLogic) return;
  xml::Node logicLines = GetRecordMainLogicLines(item.TaskLogic);
  if (!logicLines) return;
  TaskContext task{run, item.ProgramNo, item.TaskNo};

  int deleted = 0;
  for (int sweep = 0; sweep < kMaxBlockSweeps; ++sweep)
    if (!removeFirstNeverTrueBlock(task, logicLines, deleted)) break;
  deleted += removeNeverTrueOperations(task, logicLines);
  if (deleted > 0) run.ProgramChanged = true;
}

}  // namespace tavelin
