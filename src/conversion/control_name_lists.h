// The per-program control lists of the control-name passes: the names generated for blank
// controls, and, per multi-form task, the controls of each control select on every form.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "xml/document.h"

namespace tavelin {

// A Control Name generated for a blank control.
struct TFixedControlName {
  int ProgramNo = 0;
  int TaskNo = 0;
  xml::Node TaskLogic;
  xml::Node Control;
  std::string Name;
  int LogEntry = -1;  // index in ConversionLog of the entry that announced the name
  // The control's ControlName property before the name was written into it, so that a name
  // withdrawn again leaves it as it was: added with the name, or else its old `val` (none
  // when it had none).
  bool PropertyAdded = false;
  std::optional<std::string> PreviousValue;
};

// The control of a variable on one further form of class 0.
struct TCtrl_Details {
  int FormsNo = 0;
  std::string Name;
  xml::Node Control;
};

// The control of a control select's variable on the first form of class 0, with its
// counterparts on the further forms.
struct TCtrl {
  std::string Name;
  xml::Node Control;
  std::vector<TCtrl_Details> Details;
};

// The forms of class 0 of each task of one program and the controls on them, as positions
// in Displays and Display_Items; built once per program by the control-name passes.
struct TaskFormIndex {
  int ProgramNo = -1;  // the program the index describes; -1: none
  std::map<std::pair<int, int>, std::vector<std::size_t>> FormRowsByTask;  // class 0, in order
  std::map<std::tuple<int, int, int>, std::vector<std::size_t>> ControlRowsByForm;
};

// Every node held here points into the program's document: the driver empties the lists
// (Clear) whenever it loads the next program file.
struct ControlNameLists {
  std::vector<TFixedControlName> FixedControlNames;
  // One TCtrl list per task of the program, keyed by (program, task).
  std::map<std::pair<int, int>, std::vector<TCtrl>> CtrlsByTask;
  TaskFormIndex Forms;
  // The program whose unused generated names have been withdrawn, and how many there were.
  int WithdrawnProgramNo = -1;
  std::size_t WithdrawnCount = 0;

  // The task's list; empty before the naming pass has run on the task.
  const std::vector<TCtrl>& Ctrls(int programNo, int taskNo) const {
    static const std::vector<TCtrl> kNone;
    auto found = CtrlsByTask.find({programNo, taskNo});
    return found == CtrlsByTask.end() ? kNone : found->second;
  }
  // Starts the task's list afresh and returns it.
  std::vector<TCtrl>& StartCtrls(int programNo, int taskNo) {
    auto& list = CtrlsByTask[{programNo, taskNo}];
    list.clear();
    return list;
  }
  void Clear() { *this = ControlNameLists{}; }
};

}  // namespace tavelin
