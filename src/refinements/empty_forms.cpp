#include "refinements/empty_forms.h"

#include "base/text.h"
#include "conversion/handlers.h"
#include "conversion/task_logic.h"

namespace tavelin {

namespace {

constexpr std::string_view kWhyRemark = "\"Created by Tavelin because no Controls appear on Form\"";
constexpr std::string_view kOperationRemarkType = "2";

bool isDataViewLine(std::string_view kind) {
  return kind == kSelect || kind == "LNK" || kind == "END_LINK" || kind == "DATAVIEW_SRC";
}

// Remarks of type 2 travel with operations; other remarks stay behind.
bool isMovable(xml::Node line, std::string_view kind) {
  if (isDataViewLine(kind)) return false;
  return kind != kRemark || ChildVal(OperationOf(line), kType) == kOperationRemarkType;
}

bool feedsAControl(ConversionRun& run, const TaskWorkItem& item, xml::Node selectLine) {
  xml::Node select = OperationOf(selectLine);
  return IsControlSelect(run, item.ProgramNo, item.TaskNo, ParseInt32(select.Attribute(kFieldId)),
                         select.Attribute("Name"));
}

// The lines that would move, in order; nothing when a Select of the lines feeds a control,
// which the walk stops at.
std::vector<xml::Node> movableLines(ConversionRun& run, const TaskWorkItem& item,
                                    xml::Node logicLines) {
  std::vector<xml::Node> movable;
  for (xml::Node line = logicLines.FirstChild(); line; line = line.NextSibling()) {
    if (line.Name() != kLogicLine) continue;
    const std::string_view kind = OperationKind(line);
    if (kind == kSelect && feedsAControl(run, item, line)) return {};
    if (isMovable(line, kind)) movable.push_back(line);
  }
  return movable;
}

struct Target {
  std::string_view level;
  std::string_view type;
  bool reuse;
  std::string_view logLetter;
};

// Nothing for a setting that names no target.
const Target* targetOf(int convertEmptyForms) {
  static constexpr Target kTaskPrefix{"T", "P", true, "T"};
  static constexpr Target kNewLogicUnit{"C", "V", false, "L"};
  if (convertEmptyForms == kEmptyFormsTaskPrefix) return &kTaskPrefix;
  if (convertEmptyForms == kEmptyFormsNewLogicUnit) return &kNewLogicUnit;
  return nullptr;
}

void appendWhyRemark(xml::Node targetLines) {
  xml::Node remark = targetLines.AppendChild(kLogicLine).AppendChild(kRemark);
  remark.AppendChild(kType).AddAttribute(kVal, kOperationRemarkType);
  remark.AppendChild(kText).AddAttribute(kVal, kWhyRemark);
}

}  // namespace

void MoveOperationsOfEmptyForms(ConversionRun& run, TaskWorkItem& item) {
  if (!item.TaskLogic) return;
  const std::vector<xml::Node> movable =
      movableLines(run, item, GetRecordMainLogicLines(item.TaskLogic));
  if (movable.empty()) return;
  const Target* target = targetOf(run.Settings.ConvertEmptyForms);
  if (!target) {
    // Ignored: the task is left as it is. Converted, its Record Main would be stripped of
    // operations that no handler received, and they would be lost.
    item.TaskLogic.SetMark(kSkipMark);
    return;
  }

  xml::Node unit =
      FindOrCreateHandler(run, item.TaskLogic, target->level, target->type, target->reuse, "");
  LogOperationsMovedForEmptyForm(run.Log(), target->logLetter);
  xml::Node targetLines = GetOrCreateLogicLines(unit);
  if (!targetLines) return;
  appendWhyRemark(targetLines);
  for (xml::Node line : movable) targetLines.AppendCopy(line);
  run.ProgramChanged = true;
}

}  // namespace tavelin
