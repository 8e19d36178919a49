// The per-program control lists of the control-name passes: the names generated for blank
// controls, and, per multi-form task, the controls of each control select on every form.
#pragma once

#include <map>
#include <string>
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

// Every node held here points into the program's document: the driver empties the lists
// (Clear) whenever it loads the next program file.
struct ControlNameLists {
  std::vector<TFixedControlName> FixedControlNames;
  // One TCtrl list per task of the program, keyed by (program, task).
  std::map<std::pair<int, int>, std::vector<TCtrl>> CtrlsByTask;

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
  void Clear() {
    FixedControlNames.clear();
    CtrlsByTask.clear();
  }
};

}  // namespace tavelin
