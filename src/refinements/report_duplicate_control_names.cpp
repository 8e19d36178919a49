/*
 * Groups the controls of each class 0 form by name, then walks them again and logs, for each named
 * control, the first other control that carries the same name.
 */
#include "refinements/report_duplicate_control_names.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "base/text.h"
#include "log/log_entries.h"
#include "refinements/task_forms.h"

namespace tavelin {

void ReportDuplicateControlNames(ConversionRun& run, TaskWorkItem& item) {
  const Repository& repo = run.Repo;
  for (const FormOfTask& form : FormsOfClassZero(run, item.ProgramNo, item.TaskNo)) {
    // The controls of each name, in table order; names compare exactly.
    std::unordered_map<std::string, std::vector<std::size_t>> controlsByName;
    for (std::size_t row : *form.ControlRows)
      controlsByName[repo.Display_Items[row].ControlName].push_back(row);
    for (std::size_t row : *form.ControlRows) {
      const TDisplay_Item& control = repo.Display_Items[row];
      if (IsBlank(control.ControlName)) continue;
      for (std::size_t other : controlsByName[control.ControlName]) {
        const TDisplay_Item& duplicate = repo.Display_Items[other];
        // A row with the same ControlNo is the control itself. With controls 1, 2 and 3 all named
        // alike, control 1 is logged with the data of 2, and controls 2 and 3 with the data of 1.
        if (duplicate.ControlNo == control.ControlNo) continue;
        LogDuplicateControlName(run.Log(), duplicate.FormsNo, duplicate.ControlData,
                                control.ControlName);
        break;
      }
    }
  }
}

}  // namespace tavelin
