#include "refinements/handler_copies.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "conversion/handlers.h"
#include "conversion/task_logic.h"
#include "refinements/end_block_numbering.h"
#include "refinements/logic_units.h"

namespace tavelin {

namespace {

// Level and Type as the first attribute of each element.
std::pair<std::string, std::string> kindOf(xml::Node unit) {
  return {std::string(unit.FirstChildByName(kLevel).Value()),
          std::string(unit.FirstChildByName(kType).Value())};
}

bool isZoomTriggered(xml::Node unit) {
  xml::Node event = unit.FirstChildByName("Event");
  return ChildVal(event, kEventType) == "I" && ChildVal(event, "InternalEventID") == "32";
}

// The task's units, as the search for an existing handler needs them: by name, and the
// kinds of the Record and Task units, which a blank name finds.
class TaskUnits {
 public:
  explicit TaskUnits(xml::Node taskLogic)
      : byName_(GatherUnitsByName(taskLogic)), lastId_(GetLastLogicUnitId(taskLogic)) {
    for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling())
      if (unit.Name() == kLogicUnit) noteKind(unit);
  }

  // A copy is needless when the task has a unit of that kind for the name already.
  bool HasMatching(const std::pair<std::string, std::string>& kind, const std::string& name) const {
    if (IsBlank(name)) return recordOrTaskKinds_.count(kind) > 0;
    auto found = byName_.find(name);
    if (found == byName_.end()) return false;
    for (xml::Node unit : found->second) {
      if (kindOf(unit) != kind) continue;
      if (kind.first != "H" || kind.second != "U" || isZoomTriggered(unit)) return true;
    }
    return false;
  }

  const std::vector<xml::Node>& Named(const std::string& name) const {
    static const std::vector<xml::Node> kNone;
    auto found = byName_.find(name);
    return found == byName_.end() ? kNone : found->second;
  }

  void Add(xml::Node unit, const std::string& name) {
    byName_[name].push_back(unit);
    noteKind(unit);
  }

  // Logic unit ids must stay unique within the task, so a copy gets the next free one.
  int NextId() { return ++lastId_; }

 private:
  void noteKind(xml::Node unit) {
    auto kind = kindOf(unit);
    if (kind.first == "R" || kind.first == "T") recordOrTaskKinds_.insert(kind);
  }

  UnitsByName byName_;
  std::set<std::pair<std::string, std::string>> recordOrTaskKinds_;
  int lastId_ = 0;
};

// Returns whether anything was copied.
bool copyHandlers(xml::Node taskLogic, TaskUnits& units, const TCtrl& ctrl,
                  const TCtrl_Details& details) {
  bool copied = false;
  // A snapshot: copies made here carry the further form's name, not the control's.
  const std::vector<xml::Node> handlers = units.Named(ctrl.Name);
  for (xml::Node handler : handlers) {
    if (IsDataViewUnit(handler)) continue;
    if (units.HasMatching(kindOf(handler), details.Name)) continue;
    xml::Node copy = taskLogic.AppendCopy(handler);
    copy.FirstChildByName("TXT").SetAttribute(kVal, details.Name);
    copy.SetAttribute(kId, std::to_string(units.NextId()));
    units.Add(copy, details.Name);
    copied = true;
  }
  return copied;
}

// A further form without a control of the variable still has an entry, carrying a name
// that no control bears and the element of a control met before; it gets no copies.
bool hasOwnControl(const TCtrl& ctrl, std::size_t detailsIndex) {
  xml::Node control = ctrl.Details[detailsIndex].Control;
  if (!control || control == ctrl.Control) return false;
  for (std::size_t earlier = 0; earlier < detailsIndex; ++earlier)
    if (ctrl.Details[earlier].Control == control) return false;
  return true;
}

}  // namespace

void CopyHandlersToFurtherForms(ConversionRun& run, TaskWorkItem& item) {
  const std::vector<TCtrl>& ctrls = run.ControlNames.Ctrls(item.ProgramNo, item.TaskNo);
  if (ctrls.empty() || !item.TaskLogic) return;
  TaskUnits units(item.TaskLogic);
  bool copied = false;
  for (const TCtrl& ctrl : ctrls) {
    for (std::size_t i = 0; i < ctrl.Details.size(); ++i) {
      const TCtrl_Details& details = ctrl.Details[i];
      if (Trim(details.Name) == Trim(ctrl.Name) || !hasOwnControl(ctrl, i)) continue;
      copied = copyHandlers(item.TaskLogic, units, ctrl, details) || copied;
    }
  }
  // The block ends were numbered before the copies came: a copy's ends still point at the
  // lines of the handler it copies.
  if (copied) NumberEndBlocks(run, item);
}

}  // namespace tavelin
