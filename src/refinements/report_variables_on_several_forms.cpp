/*
 * For a multi-form task, takes each control select line of Record Main, looks up its variable and
 * counts the class 0 forms that have a control for it.
 */
#include "refinements/report_variables_on_several_forms.h"

#include "conversion/task_logic.h"
#include "log/log_entries.h"
#include "refinements/task_forms.h"

namespace tavelin {

void ReportVariablesOnSeveralForms(ConversionRun& run, TaskWorkItem& item) {
  if (!run.Repo.IsMultiFormTask(item.ProgramNo, item.TaskNo)) return;
  const std::vector<FormOfTask> forms = FormsOfClassZero(run, item.ProgramNo, item.TaskNo);
  xml::Node lines = GetRecordMainLogicLines(item.TaskLogic);
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) {
    if (line.Mark() != kControlSelectMark) continue;
    const SelectVariable variable = VariableOfSelect(run, item.ProgramNo, item.TaskNo, line);
    if (!variable.Found) continue;
    // Counts forms, not controls: two controls of the variable on one form add 1, so nothing is
    // logged until a second form shows it.
    int formsShowingIt = 0;
    for (const FormOfTask& form : forms)
      if (FirstControlOfVariable(run, item.ProgramNo, item.TaskNo, form, variable.VarLetter) >= 0)
        ++formsShowingIt;
    if (formsShowingIt > 1) LogVariableOnSeveralForms(run.Log(), variable.VarLetter, variable.Name);
  }
}

}  // namespace tavelin
