#include "conversion/zoom_control_index.h"

namespace tavelin {

void ZoomControlIndex::startProgram(int program) {
  if (program == program_) return;
  program_ = program;
  controlsByName_.Reset();
  selectsByVarLetter_.Reset();
  propertiesByName_.Reset();
}

RowList ZoomControlIndex::ControlsNamed(const Repository& repo, int program, int task,
                                        const std::string& name) {
  startProgram(program);
  return controlsByName_.Rows(
      repo.Display_Items,
      [](const TDisplay_Item& d) {
        return TaskText{d.ProgramNo, d.TaskNo, d.ControlName};
      },
      TaskText{program, task, name});
}

int ZoomControlIndex::SelectWithVarLetter(const Repository& repo, int program, int task,
                                          const std::string& varLetter) {
  startProgram(program);
  const auto& rows = selectsByVarLetter_.Rows(
      repo.Operation_Selects,
      [](const TOperation_Select& s) {
        return TaskText{s.ProgramNo, s.TaskNo, s.VarLetter};
      },
      TaskText{program, task, varLetter});
  return rows.empty() ? -1 : static_cast<int>(rows.front());
}

bool ZoomControlIndex::HasOwnProperty(const Repository& repo, const TDisplay_Item& control,
                                      const std::string& propName) {
  startProgram(control.ProgramNo);
  const auto& rows = propertiesByName_.Rows(
      repo.Display_Item_Properties,
      [](const TDisplay_Item_Property& p) {
        return ControlText{p.ProgramNo, p.TaskNo, p.FormsNo, p.ControlNo, p.PropName};
      },
      ControlText{control.ProgramNo, control.TaskNo, control.FormsNo, control.ControlNo, propName});
  return !rows.empty();
}

}  // namespace tavelin
