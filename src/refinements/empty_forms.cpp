#include "refinements/empty_forms.h"

#include "conversion/handlers.h"
#include "conversion/task_logic.h"
#include "refinements/record_main_lines.h"
#include "xml/text.h"

namespace tavelin {

namespace {

constexpr std::string_view kWhyRemark = "\"Created by Tavelin because no Controls appear on Form\"";
constexpr std::string_view kOperationRemarkType = "2";

bool isDataViewLine(xml::Node line) {
  std::string_view kind = OperationKind(line);
  return kind == kSelect || kind == "LNK" || kind == "END_LINK" || kind == "DATAVIEW_SRC";
}

// Remarks of type 2 travel with operations; other remarks stay behind.
bool isMovable(xml::Node line) {
  if (isDataViewLine(line)) return false;
  return !IsKind(line, kRemark) || ChildVal(OperationOf(line), kType) == kOperationRemarkType;
}

bool feedsAControl(ConversionRun& run, const TaskWorkItem& item,
                   const std::vector<xml::Node>& lines) {
  for (xml::Node line : lines) {
    if (!IsKind(line, kSelect)) continue;
    xml::Node select = OperationOf(line);
    if (IsControlSelect(run, item.ProgramNo, item.TaskNo, ParseInt32(select.Attribute("FieldID")),
                        select.Attribute("Name")))
      return true;
  }
  return false;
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
  remark.AppendChild("Text").AddAttribute(kVal, kWhyRemark);
}

}  // namespace

void MoveOperationsOfEmptyForms(ConversionRun& run, TaskWorkItem& item) {
  const Target* target = targetOf(run.Settings.ConvertEmptyForms);
  if (!target || !item.TaskLogic) return;
  std::vector<xml::Node> lines = CollectLines(GetRecordMainLogicLines(item.TaskLogic));
  std::vector<xml::Node> movable;
  for (xml::Node line : lines)
    if (isMovable(line)) movable.push_back(line);
  if (movable.empty() || feedsAControl(run, item, lines)) return;

  xml::Node unit =
      FindOrCreateHandler(run, item.TaskLogic, target->level, target->type, target->reuse, "");
  LogOperationsMovedForEmptyForm(run, target->logLetter);
  xml::Node targetLines = GetOrCreateLogicLines(unit);
  if (!targetLines) return;
  appendWhyRemark(targetLines);
  for (xml::Node line : movable) targetLines.AppendCopy(line);
  run.ProgramChanged = true;
}

}  // namespace tavelin
