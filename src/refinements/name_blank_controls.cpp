#include "refinements/name_blank_controls.h"

#include <cstdio>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/text.h"
#include "conversion/property_list.h"
#include "conversion/task_logic.h"
#include "log/log_entries.h"
#include "refinements/task_forms.h"

namespace tavelin {

namespace {

// The names in use on one form, kept up to date as names are given.
using FormNames = std::unordered_set<std::string>;

FormNames namesOnForm(const Repository& repo, const FormOfTask& form) {
  FormNames names;
  for (std::size_t row : *form.ControlRows) names.insert(repo.Display_Items[row].ControlName);
  return names;
}

std::string numbered(const std::string& base, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%.3d", number);
  return base + digits;
}

// The model name, or else the variable name; while a control of the form carries the
// candidate, the next number: CTRL_001 for a component column, Name_001 otherwise.
std::string freeName(const FormNames& names, const SelectVariable& variable,
                     const std::string& modelName) {
  const std::string base = modelName.empty() ? variable.Name : modelName;
  std::string candidate = base;
  for (int n = 1; names.count(candidate) > 0; ++n)
    candidate = variable.IsComponentColumn ? numbered("CTRL_", n) : numbered(base + "_", n);
  return candidate;
}

// The control's own name, or, when that is blank, the ControlName of its model of this
// project.
std::string currentName(const Repository& repo, const TDisplay_Item& control) {
  if (!IsBlank(control.ControlName)) return control.ControlName;
  if (control.ModelIdx > 0 && control.ModelComp == 0)
    return repo.ModelProperty(control.ModelIdx, kControlName);
  return control.ControlName;
}

// Writes the name into the control's ControlName property, and notes in `fixed` what the
// property was before.
void writeControlName(TFixedControlName& fixed) {
  xml::Node properties = fixed.Control.FirstChildByName(kPropertyList);
  if (!properties) return;
  xml::Node element = properties.FirstChildByName(kControlName);
  if (!element) {
    element = InsertProperty(properties, kControlName, kControlNamePropertyId);
    fixed.PropertyAdded = true;
  } else if (element.HasAttribute(kVal)) {
    fixed.PreviousValue = std::string(element.Attribute(kVal));
  }
  element.SetAttribute(kVal, fixed.Name);
}

void fixControl(ConversionRun& run, TaskWorkItem& item, TDisplay_Item& control,
                const SelectVariable& variable, const std::string& name) {
  control.ControlName = name;
  TFixedControlName fixed;
  fixed.ProgramNo = item.ProgramNo;
  fixed.TaskNo = item.TaskNo;
  fixed.TaskLogic = item.TaskLogic;
  fixed.Control = control.ControlNode;
  fixed.Name = name;
  writeControlName(fixed);
  fixed.LogEntry = variable.IsComponentColumn
                       ? LogNewGenericControlName(run.Log(), control.FormsNo, variable.Name, name)
                       : LogNewControlName(run.Log(), control.FormsNo, variable.Name, name);
  run.ControlNames.FixedControlNames.push_back(std::move(fixed));
  run.ProgramChanged = true;
}

}  // namespace

void NameBlankControls(ConversionRun& run, TaskWorkItem& item) {
  std::vector<TCtrl>& ctrls = run.ControlNames.StartCtrls(item.ProgramNo, item.TaskNo);
  const std::vector<FormOfTask> forms = FormsOfClassZero(run, item.ProgramNo, item.TaskNo);
  if (forms.empty()) return;
  const bool multiForm = run.Repo.IsMultiFormTask(item.ProgramNo, item.TaskNo);
  const std::size_t formCount = multiForm ? forms.size() : 1;
  std::vector<FormNames> names(formCount);
  std::vector<bool> namesRead(formCount, false);
  xml::Node lines = GetRecordMainLogicLines(item.TaskLogic);
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) {
    if (line.Mark() != kControlSelectMark) continue;
    const SelectVariable variable = VariableOfSelect(run, item.ProgramNo, item.TaskNo, line);
    if (!variable.Found) continue;
    const std::string modelName =
        run.Repo.GetSubModelProperty(variable.Model, "GuiDisplay", kControlName);
    TCtrl* ctrl = nullptr;
    for (std::size_t f = 0; f < formCount; ++f) {
      // A form that does not show the variable has nothing to name and nothing to copy to.
      const int row =
          FirstControlOfVariable(run, item.ProgramNo, item.TaskNo, forms[f], variable.VarLetter);
      if (row < 0) continue;
      TDisplay_Item& control = run.Repo.Display_Items[row];
      std::string name = currentName(run.Repo, control);
      if (IsBlank(name)) {
        if (!namesRead[f]) names[f] = namesOnForm(run.Repo, forms[f]), namesRead[f] = true;
        name = freeName(names[f], variable, modelName);
        fixControl(run, item, control, variable, name);
        names[f].insert(name);
      }
      if (!multiForm) continue;
      if (!ctrl) {
        ctrls.push_back({name, control.ControlNode, {}});
        ctrl = &ctrls.back();
      } else {
        ctrl->Details.push_back({forms[f].FormsNo, name, control.ControlNode});
      }
    }
  }
}

}  // namespace tavelin
