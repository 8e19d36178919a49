#include "refinements/remove_never_executed.h"

#include <cstdint>

#include "base/text.h"
#include "conversion/conditions.h"
#include "conversion/task_logic.h"

namespace tavelin {

namespace {

constexpr int kMaxBlockSweeps = 100;
constexpr std::string_view kFalseExpression = "'FALSE'LOG";
constexpr std::string_view kNo = "N";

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

// A line that is neither a block line nor a data-view line is removed on its own when its
// condition never holds (a remark with such a condition too).
bool isSingleOperation(LineKind kind) {
  return !IsBlockLine(kind) && kind != LineKind::EndBlock && !IsDataViewKind(kind);
}

// The Record Main lines with their kinds, asked once per line: the sweeps below walk the
// same lines many times. A deleted line leaves an empty handle behind.
struct ClassifiedLines {
  std::vector<xml::Node> Nodes;
  std::vector<LineKind> Kinds;
  // A single operation whose condition never holds. The removal of blocks changes no such
  // line's condition, so this is decided before it.
  std::vector<char> NeverTrue;

  // One walk, each line asked everything while its elements are at hand: a large Record Main
  // is far larger than the caches.
  ClassifiedLines(const TaskContext& task, xml::Node logicLines) {
    for (xml::Node line = logicLines.FirstChild(); line; line = line.NextSibling()) {
      if (line.Name() != kLogicLine) continue;
      const LineKind kind = KindOfLine(line);
      Nodes.push_back(line);
      Kinds.push_back(kind);
      NeverTrue.push_back(isSingleOperation(kind) && isNeverTrueOperation(task, line));
    }
  }
  std::size_t size() const { return Nodes.size(); }
  // The data-view lines that stay where they are when the block around them goes.
  bool isKeptInRemovedBlock(std::size_t i) const {
    return Kinds[i] == LineKind::Select || Kinds[i] == LineKind::Link ||
           Kinds[i] == LineKind::EndLink;
  }
};

void logRemoved(const TaskContext& task, xml::Node line) {
  LogNonExecutedOperationRemoved(task.run.Log(), line.OperationNumber(), OperationKind(line));
}

// A control shown inside a block that never runs is never entered either: it takes the
// block's condition as its parking condition.
void handConditionToControl(const TaskContext& task, xml::Node selectLine, xml::Node condition) {
  xml::Node select = OperationOf(selectLine);
  xml::Node control =
      GetSelectControl(task.run, task.programNo, task.taskNo,
                       ParseInt32(select.Attribute(kFieldId)), select.Attribute("Name"));
  if (control)
    AddConditionToControls(task.run, task.programNo, task.taskNo, control, true, condition);
}

// Collects the body of the never-true block (or Else segment) at `start` into `doomed`: its
// operations and nested blocks go, its data-view lines stay. An If block's body ends at its
// first Else, which then takes the If's place; an Else segment ends before the next Else or
// the End, which both stay; a loop's body ends at its End. Without an End the body runs to
// the last line.
void collectBlockBody(const TaskContext& task, ClassifiedLines& lines, std::size_t start,
                      std::vector<std::size_t>& doomed) {
  const LineKind startKind = lines.Kinds[start];
  const bool elseSegment = startKind == LineKind::Else;
  xml::Node condition = conditionOf(lines.Nodes[start]);
  int depth = 0;
  for (std::size_t i = start + 1; i < lines.size(); ++i) {
    xml::Node line = lines.Nodes[i];
    if (!line) continue;
    const LineKind kind = lines.Kinds[i];
    if (depth == 0 && kind == LineKind::Else && startKind != LineKind::Loop) {
      if (!elseSegment) {
        OperationOf(line).SetAttribute(kType, kBlockIf);
        lines.Kinds[i] = LineKind::If;
      }
      return;
    }
    if (kind == LineKind::EndBlock) {
      if (depth == 0) {
        if (!elseSegment) doomed.push_back(i);
        return;
      }
      --depth;
      doomed.push_back(i);
      continue;
    }
    if (OpensLevel(kind)) ++depth;
    if (kind == LineKind::Select) handConditionToControl(task, line, condition);
    if (!lines.isKeptInRemovedBlock(i)) doomed.push_back(i);
  }
}

void deleteLines(ClassifiedLines& lines, const std::vector<std::size_t>& doomed, int& deleted) {
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    lines.Nodes[*it].Delete();
    ++deleted;
  }
}

// Removes the never-true blocks one by one, at most `kMaxBlockSweeps` of them. A removal
// changes only the lines from the block on, so the search for the next one resumes there.
int removeNeverTrueBlocks(const TaskContext& task, ClassifiedLines& lines) {
  int deleted = 0;
  std::size_t from = 0;
  std::vector<std::size_t> doomed;
  for (int sweep = 0; sweep < kMaxBlockSweeps; ++sweep) {
    std::size_t i = from;
    while (i < lines.size() && !(lines.Nodes[i] && IsBlockLine(lines.Kinds[i]) &&
                                 isNeverTrueBlock(task, lines.Nodes[i])))
      ++i;
    if (i == lines.size()) break;
    logRemoved(task, lines.Nodes[i]);
    doomed.assign(1, i);
    collectBlockBody(task, lines, i, doomed);
    deleteLines(lines, doomed, deleted);
    from = i;
  }
  return deleted;
}

int removeNeverTrueOperations(const TaskContext& task, ClassifiedLines& lines) {
  std::vector<std::size_t> doomed;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines.Nodes[i] || !lines.NeverTrue[i]) continue;
    logRemoved(task, lines.Nodes[i]);
    doomed.push_back(i);
  }
  int deleted = 0;
  deleteLines(lines, doomed, deleted);
  return deleted;
}

}  // namespace

void RemoveNeverExecutedOperations(ConversionRun& run, TaskWorkItem& item) {
  if (!run.Settings.RemoveNonExecutedOperations || !item.TaskLogic) return;
  xml::Node logicLines = GetRecordMainLogicLines(item.TaskLogic);
  if (!logicLines) return;
  TaskContext task{run, item.ProgramNo, item.TaskNo};

  ClassifiedLines lines(task, logicLines);
  int deleted = removeNeverTrueBlocks(task, lines);
  deleted += removeNeverTrueOperations(task, lines);
  if (deleted > 0) run.ProgramChanged = true;
}

}  // namespace tavelin
