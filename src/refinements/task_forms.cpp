/*
 * Finds the class 0 forms of a task, the controls on them and the variable behind a Select line.
 * The form list comes from an index in run.ControlNames.Forms that covers one program at a time
 * and is rebuilt when another program is asked for. The two variable lookups do not use that index
 * but search the repository's rows directly.
 */
#include "refinements/task_forms.h"

#include "base/text.h"
#include "conversion/task_logic.h"

namespace tavelin {

namespace {

void buildFormIndex(ConversionRun& run, int programNo) {
  TaskFormIndex& index = run.ControlNames.Forms;
  // Emptied first, so that no rows of the previous program remain under the new number.
  index = TaskFormIndex{};
  index.ProgramNo = programNo;
  const Repository& repo = run.Repo;
  for (std::size_t row = 0; row < repo.Displays.size(); ++row) {
    const TDisplay& form = repo.Displays[row];
    if (form.ProgramNo == programNo && form.FormClass == 0)
      index.FormRowsByTask[{form.ProgramNo, form.TaskNo}].push_back(row);
  }
  for (std::size_t row = 0; row < repo.Display_Items.size(); ++row) {
    const TDisplay_Item& control = repo.Display_Items[row];
    // Controls are indexed whatever the class of their form. The class filter still holds, because
    // FormsOfClassZero reaches them only through the form rows collected above.
    if (control.ProgramNo == programNo)
      index.ControlRowsByForm[{control.ProgramNo, control.TaskNo, control.FormsNo}].push_back(row);
  }
}

}  // namespace

std::vector<FormOfTask> FormsOfClassZero(ConversionRun& run, int programNo, int taskNo) {
  TaskFormIndex& index = run.ControlNames.Forms;
  if (index.ProgramNo != programNo) buildFormIndex(run, programNo);
  // Static, because the returned forms may point to it after the call has ended.
  static const std::vector<std::size_t> kNoControls;
  std::vector<FormOfTask> forms;
  auto rows = index.FormRowsByTask.find({programNo, taskNo});
  if (rows == index.FormRowsByTask.end()) return forms;
  for (std::size_t row : rows->second) {
    const int formsNo = run.Repo.Displays[row].FormsNo;
    auto controls = index.ControlRowsByForm.find({programNo, taskNo, formsNo});
    // ControlRows points into the shared index, so the result must not be used once a call for
    // another program has rebuilt it.
    forms.push_back({row, formsNo,
                     controls == index.ControlRowsByForm.end() ? &kNoControls : &controls->second});
  }
  return forms;
}

int FirstControlOfVariable(const ConversionRun& run, int programNo, int taskNo,
                           const FormOfTask& form, const std::string& varLetter) {
  for (std::size_t row : run.Repo.FindControlRows(programNo, taskNo, varLetter))
    if (run.Repo.Display_Items[row].FormsNo == form.FormsNo) return static_cast<int>(row);
  return -1;
}

SelectVariable VariableOfSelect(const ConversionRun& run, int programNo, int taskNo,
                                xml::Node selectLine) {
  SelectVariable variable;
  const Repository& repo = run.Repo;
  const int fieldId = ParseInt32(OperationOf(selectLine).Attribute(kFieldId));
  const int row = repo.FindSelectRow(programNo, taskNo, fieldId);
  // Found stays false and the other fields keep their defaults, so callers must test Found first.
  if (row < 0) return variable;
  const TOperation_Select& select = repo.Operation_Selects[row];
  variable.Found = true;
  variable.VarLetter = select.VarLetter;
  if (select.OperationKind == 'V') {
    variable.Name = repo.myGetVirtualName(programNo, taskNo, select.ColumnNo);
    variable.Model = repo.myGetVirtualModelID(programNo, taskNo, select.ColumnNo);
  } else {
    variable.Name = repo.myGetTableFieldName(select.SourceTableIdx, select.ColumnNo);
    variable.Model = repo.myGetTableFieldModelID(select.SourceTableIdx, select.ColumnNo);
    variable.IsComponentColumn = select.SourceTableComp > 0;
  }
  return variable;
}

}  // namespace tavelin
