#include "conversion/record_main.h"

#include <string_view>
#include <utility>

#include "base/text.h"
#include "conversion/block_shape.h"
#include "conversion/operations_before_first_control.h"
#include "conversion/task_logic.h"
#include "log/log_entries.h"

namespace tavelin {

namespace {

constexpr std::string_view kOnlineTask = "O";

// A segment between two control selects, ready to be distributed.
struct SegmentCut {
  std::string CurrentName;
  std::string NextName;
  std::vector<xml::Node> Lines;
  std::vector<LineKind> Kinds = {};  // of the lines, read in the walk that cut them
  BlockShape Shape = {};
};

// The Record Main cut at its control selects.
struct RecordMainCut {
  bool HasControlSelect = false;
  std::vector<xml::Node> LinesBeforeFirstControl;
  std::vector<LineKind> KindsBeforeFirstControl;
  // Some line before the first control select is an operation (or a plain Select).
  bool OperationsBeforeFirstControl = false;
  std::vector<SegmentCut> Segments;
};

bool isOnlineTask(xml::Node task) {
  return task.Path("Header/TaskType").Value() == kOnlineTask;
}

bool hasLevelMUnit(xml::Node taskLogic) {
  for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling())
    if (unit.FirstChild().Attribute(kVal) == kLevelM) return true;
  return false;
}

// Remarks and the data view's links and sources before the first control need no handler.
bool isPassedBeforeFirstControl(LineKind kind) {
  return kind == LineKind::Remark || (IsDataViewKind(kind) && kind != LineKind::Select);
}

bool isSingleBlankRemark(const std::vector<xml::Node>& lines) {
  return lines.size() == 1 && OperationKind(lines[0]) == kRemark &&
         IsBlank(ChildVal(OperationOf(lines[0]), kText));
}

// The control name of a control select line, or nothing when the line is none.
bool controlSelectName(const ConversionRun& run, int programNo, int taskNo, xml::Node line,
                       std::string_view kind, std::string& name) {
  if (kind != kSelect) return false;
  xml::Node select = OperationOf(line);
  const int fieldId = ParseInt32(select.Attribute(kFieldId));
  const std::string_view variable = select.Attribute("Name");
  if (!IsControlSelect(run, programNo, taskNo, fieldId, variable)) return false;
  name = GetSelectControlName(run, programNo, taskNo, fieldId, variable);
  return true;
}

void closeSegment(RecordMainCut& cut, SegmentCut& segment) {
  const bool someName = !IsBlank(segment.CurrentName) || !IsBlank(segment.NextName);
  if (!segment.Lines.empty() && !isSingleBlankRemark(segment.Lines) && someName)
    cut.Segments.push_back(std::move(segment));
}

RecordMainCut cutAtControlSelects(const ConversionRun& run, int programNo, int taskNo,
                                  xml::Node lines) {
  RecordMainCut cut;
  SegmentCut segment;
  std::string name;
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) {
    const xml::Node operation = OperationOf(line);
    const std::string_view kind = operation.Name();
    if (controlSelectName(run, programNo, taskNo, line, kind, name)) {
      if (cut.HasControlSelect) {
        segment.NextName = name;
        closeSegment(cut, segment);
      }
      cut.HasControlSelect = true;
      segment = SegmentCut{name, "", {}};
      continue;
    }
    // The kinds are read while the line is at hand: a large Record Main is far larger than
    // the caches.
    const LineKind lineKind = KindOfOperation(operation, kind);
    if (!cut.HasControlSelect) {
      cut.LinesBeforeFirstControl.push_back(line);
      cut.KindsBeforeFirstControl.push_back(lineKind);
      if (!isPassedBeforeFirstControl(lineKind)) cut.OperationsBeforeFirstControl = true;
    } else if (!IsDataViewKind(lineKind)) {
      segment.Lines.push_back(line);
      segment.Kinds.push_back(lineKind);
    }
  }
  if (cut.HasControlSelect) closeSegment(cut, segment);
  return cut;
}

// Blocks move into handlers only whole: an If or a loop whose END_BLK lies beyond a control
// select cannot be cut apart without changing what the lines mean. Keeps each segment's shape.
bool blocksStayWhole(RecordMainCut& cut) {
  if (cut.HasControlSelect && cut.OperationsBeforeFirstControl &&
      !ShapeOfKinds(std::move(cut.KindsBeforeFirstControl)).WellFormed)
    return false;
  for (SegmentCut& segment : cut.Segments) {
    segment.Shape = ShapeOfKinds(std::move(segment.Kinds));
    if (!segment.Shape.WellFormed) return false;
  }
  return true;
}

}  // namespace

void ConvertRecordMain(ConversionRun& run, int programNo, int taskNo, xml::Node taskLogic) {
  if (!taskLogic) return;
  if (!isOnlineTask(taskLogic.Parent())) {
    DeleteLevelMUnit(taskLogic);
    return;
  }
  xml::Node lines = GetRecordMainLogicLines(taskLogic);
  if (!lines || !hasLevelMUnit(taskLogic)) return;
  RecordMainCut cut = cutAtControlSelects(run, programNo, taskNo, lines);
  if (!blocksStayWhole(cut)) {
    // Left as it is, and out of reach of the passes that would strip its Record Main.
    taskLogic.SetMark(kSkipMark);
    LogTooComplex(run.Log(), programNo, taskNo);
    return;
  }
  if (cut.OperationsBeforeFirstControl)
    ConvertOperationsBeforeFirstControl(run, programNo, taskNo, taskLogic);
  HandlerFinder handlers(taskLogic);
  for (SegmentCut& segment : cut.Segments)
    DistributeControlSegment(run, programNo, taskNo, handlers, segment.NextName,
                             segment.CurrentName, segment.Lines, std::move(segment.Shape));
  DeleteLevelMUnit(taskLogic);
}

void RecordMainConversionPass(ConversionRun& run, TaskWorkItem& item) {
  run.MovedOperations.StartItem(run.CurrentItem);
  ConvertRecordMain(run, item.ProgramNo, item.TaskNo, item.TaskLogic);
}

}  // namespace tavelin
