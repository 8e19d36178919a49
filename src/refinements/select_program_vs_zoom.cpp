/*
 * Walks the logic units of a task for handlers of the global Zoom event and settles each one
 * against the controls whose name is the handler's TXT value. A matched control with a Select
 * Program of its own is settled directly; only when no match has one is the last match tested for
 * an inherited one. Settling logs that the property stays when the handler is conditional, and
 * otherwise empties it in the control's XML and logs the removal.
 */
#include "refinements/select_program_vs_zoom.h"

#include <optional>
#include <string>

#include "base/text.h"
#include "conversion/property_list.h"
#include "conversion/task_logic.h"
#include "log/log_entries.h"

namespace tavelin {

namespace {

constexpr std::string_view kZoomEventParent = "32768";

// A control that matched the handler's name, with what the log and the inherited
// Select Program need of it.
struct MatchedControl {
  // Points to a row of Display_Items, not to a copy; null means that no control has matched yet.
  const TDisplay_Item* Control = nullptr;
  const TOperation_Select* Select = nullptr;  // the record of its variable, if any
  std::string VariableName;
};

bool isGlobalZoomHandler(const ConversionRun& run, xml::Node unit) {
  if (unit.Name() != kLogicUnit) return false;
  // settleHandler looks controls up by this text, so a unit without it has no control to settle.
  if (IsBlank(ChildVal(unit, "TXT"))) return false;
  if (ChildVal(unit, kLevel) != "H" || ChildVal(unit, kType) != "U") return false;
  xml::Node event = unit.FirstChildByName("Event");
  return ChildVal(event, kEventType) == "U" && ChildVal(event, "Parent") == kZoomEventParent &&
         ParseInt32(event.FirstChildByName("PublicObject").Attribute("obj")) ==
             run.GlobalZoomEventNumber;
}

// The handler runs only when a condition expression holds.
bool isConditional(xml::Node handler) {
  // A negative value -n stands for expression n: -7 makes the handler depend on expression 7.
  return ParseInt32(ChildVal(handler, kCondition)) < 0;
}

bool isVirtual(const TOperation_Select& select) {
  return select.OperationKind == 'V';
}

// Virtual variables are named by their task, other variables by their table column. Without a
// select record the name is empty, and the log entry gets it like that.
std::string variableName(const Repository& repo, const TOperation_Select* select) {
  if (!select) return {};
  if (isVirtual(*select))
    return repo.myGetVirtualName(select->ProgramNo, select->TaskNo, select->ColumnNo);
  return repo.myGetTableFieldName(select->SourceTableIdx, select->ColumnNo);
}

bool isPositiveNumber(const std::string& value) {
  return ParseInteger(value) > 0;
}

// The Select Program that the variable's model, or the variable itself, gives the control.
bool hasInheritedSelectProgram(const Repository& repo, const TOperation_Select* select) {
  // Without a select record all four numbers are 0, and the lookups below take the table branch.
  const int program = select ? select->ProgramNo : 0;
  const int task = select ? select->TaskNo : 0;
  const int column = select ? select->ColumnNo : 0;
  const int table = select ? select->SourceTableIdx : 0;
  const bool isVirtualVariable = select && isVirtual(*select);

  const int model = isVirtualVariable ? repo.myGetVirtualModelID(program, task, column)
                                      : repo.myGetTableFieldModelID(table, column);
  // The model is asked first, then its GuiDisplay sub-model, and last the variable's own property.
  // The first positive number decides.
  if (isPositiveNumber(repo.ModelProperty(model, kSelectProgram))) return true;
  if (isPositiveNumber(repo.GetSubModelProperty(model, "GuiDisplay", kSelectProgram))) return true;
  if (isVirtualVariable) {
    // The property is stored under the number that belongs to the ISN, not under ColumnNo itself;
    // the table branch below converts in the same way.
    const int varNo = repo.myGetVirtualIDFromISN(program, task, column);
    return isPositiveNumber(repo.myGetVirtualProperty(program, task, varNo, kSelectProgram));
  }
  const int fieldPos = repo.GetTableFieldIDFromISN(table, column);
  return isPositiveNumber(repo.myGetTableFieldProperty(table, fieldPos, kSelectProgram));
}

// A property keeps its number when it is emptied.
void emptyKeepingId(xml::Node selectProgram) {
  // Counting down keeps the indexes still to be visited valid after a removal. The name is copied
  // first, so that it does not depend on the attribute being removed.
  for (int i = selectProgram.AttributeCount() - 1; i >= 0; --i) {
    const std::string name(selectProgram.AttributeName(i));
    if (name != kId) selectProgram.RemoveAttribute(name);
  }
  while (xml::Node child = selectProgram.FirstChild()) child.Delete();
}

// An empty SelectProgram element overrides an inherited one. A new one carries the number
// that the program's file gives its SelectProgram properties; where none has one, the
// number is unknown and the element goes at the end without it.
void emptySelectProgram(ConversionRun& run, int programNo, xml::Node control) {
  xml::Node propertyList = control.FirstChildByName(kPropertyList);
  if (!propertyList) return;
  if (xml::Node selectProgram = propertyList.FirstChildByName(kSelectProgram)) {
    emptyKeepingId(selectProgram);
    return;
  }
  if (std::optional<int> id = run.ZoomControls.SelectProgramPropertyId(programNo, control))
    InsertProperty(propertyList, kSelectProgram, *id);
  else
    propertyList.AppendChild(kSelectProgram);
}

void settle(ConversionRun& run, const MatchedControl& matched, bool conditional,
            const std::string& controlName) {
  const int form = matched.Control->FormsNo;
  if (conditional) {
    LogSelectProgramKept(run.Log(), form, matched.VariableName, controlName);
    return;
  }
  emptySelectProgram(run, matched.Control->ProgramNo, matched.Control->ControlNode);
  LogSelectProgramRemoved(run.Log(), form, matched.VariableName, controlName);
}

void settleHandler(ConversionRun& run, const TaskWorkItem& item, xml::Node handler) {
  const Repository& repo = run.Repo;
  const std::string controlName(Trim(ChildVal(handler, "TXT")));
  const bool conditional = isConditional(handler);
  bool settled = false;
  MatchedControl last;

  const RowList named =
      run.ZoomControls.ControlsNamed(repo, item.ProgramNo, item.TaskNo, controlName);
  // The loop runs over its own copy of the row numbers, since run.ZoomControls is called again
  // inside it.
  const std::vector<std::size_t> rows(named.begin(), named.end());
  for (std::size_t row : rows) {
    const TDisplay_Item& control = repo.Display_Items[row];
    MatchedControl matched{&control, nullptr, {}};
    // The control's data is taken as a variable letter. A negative row means that no select record
    // has that letter, and Select stays null.
    const int selectRow = run.ZoomControls.SelectWithVarLetter(
        repo, item.ProgramNo, item.TaskNo, std::string(Trim(control.ControlData)));
    if (selectRow >= 0) matched.Select = &repo.Operation_Selects[selectRow];
    matched.VariableName = variableName(repo, matched.Select);
    if (run.ZoomControls.HasOwnProperty(repo, control, std::string(kSelectProgram))) {
      settle(run, matched, conditional, controlName);
      settled = true;
    }
    last = matched;
  }
  // If only the second of three matches has its own Select Program, that one alone is settled. If
  // none has, the third alone is tested for an inherited one.
  if (settled || !last.Control) return;
  if (hasInheritedSelectProgram(repo, last.Select)) settle(run, last, conditional, controlName);
}

}  // namespace

void SettleSelectProgramAgainstZoom(ConversionRun& run, TaskWorkItem& item) {
  for (xml::Node unit = item.TaskLogic.FirstChild(); unit; unit = unit.NextSibling())
    if (isGlobalZoomHandler(run, unit)) settleHandler(run, item, unit);
}

}  // namespace tavelin
