// The forms of class 0 of a task and the controls on them, as the control-name passes see
// them, and the facts of a control select's variable.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "conversion/run.h"

namespace tavelin {

struct FormOfTask {
  std::size_t DisplayRow = 0;  // in Displays
  int FormsNo = 0;
  const std::vector<std::size_t>* ControlRows = nullptr;  // in Display_Items, table order
};

// The task's forms of class 0 in the order of the Displays table.
std::vector<FormOfTask> FormsOfClassZero(ConversionRun& run, int programNo, int taskNo);

// The first control on the form that shows the variable with that letter; -1 when none.
int FirstControlOfVariable(const ConversionRun& run, int programNo, int taskNo,
                           const FormOfTask& form, const std::string& varLetter);

// The variable of a Select line, from its select record.
struct SelectVariable {
  bool Found = false;
  std::string VarLetter;
  std::string Name;
  int Model = 0;
  bool IsComponentColumn = false;
};

SelectVariable VariableOfSelect(const ConversionRun& run, int programNo, int taskNo,
                                xml::Node selectLine);

}  // namespace tavelin
