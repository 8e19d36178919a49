// Look-ups of the Select Program pass over the current program's repository rows that
// the repository itself does not index: controls by Control Name, selects by variable
// letter, and the controls' own properties by name; and the number that the program's file
// gives its SelectProgram properties.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "repository/table_index.h"
#include "repository/tables.h"
#include "xml/document.h"

namespace tavelin {

// Starts over for every program (Clear, or another program number); within one program it
// follows the tables as they grow.
class ZoomControlIndex {
 public:
  // Rows of Display_Items of the task whose ControlName equals `name`, in table order.
  RowList ControlsNamed(const Repository& repo, int program, int task, const std::string& name);
  // The first row of Operation_Selects of the task with that VarLetter, or -1.
  int SelectWithVarLetter(const Repository& repo, int program, int task,
                          const std::string& varLetter);
  // Whether the control has a row in Display_Item_Properties with that PropName.
  bool HasOwnProperty(const Repository& repo, const TDisplay_Item& control,
                      const std::string& propName);
  // The `id` of the first SelectProgram property (a child of a PropertyList) that carries a
  // readable one in the document of `anyElement`; nothing when none does. The document is
  // searched once per program.
  std::optional<int> SelectProgramPropertyId(int program, xml::Node anyElement);
  // Forgets everything; the driver calls it when it loads the next program file.
  void Clear() { startProgram(-1); }

 private:
  void startProgram(int program);

  using TaskText = std::tuple<int, int, std::string>;
  using ControlText = std::tuple<int, int, int, int, std::string>;

  int program_ = -1;
  RowIndex<TaskText> controlsByName_;
  RowIndex<TaskText> selectsByVarLetter_;
  RowIndex<ControlText> propertiesByName_;
  bool selectProgramIdSearched_ = false;
  std::optional<int> selectProgramId_;
};

}  // namespace tavelin
