#include "refinements/withdraw_unused_generated_names.h"

#include <string>
#include <unordered_set>

#include "base/text.h"
#include "conversion/task_logic.h"
#include "log/log_entries.h"

namespace tavelin {

namespace {

// The TXT values of the units of one TaskLogic: the names that handlers are bound to.
std::unordered_set<std::string> handlerNames(xml::Node taskLogic) {
  std::unordered_set<std::string> names;
  for (xml::Node unit = taskLogic.FirstChild(); unit; unit = unit.NextSibling())
    if (xml::Node text = unit.FirstChildByName("TXT")) names.emplace(text.Attribute(kVal));
  return names;
}

// The control's ControlName property becomes what it was before the name was given.
void restoreControlNameProperty(const TFixedControlName& fixed) {
  xml::Node properties = fixed.Control.FirstChildByName(kPropertyList);
  xml::Node name = properties.FirstChildByName(kControlName);
  if (!name) return;
  if (fixed.PropertyAdded)
    name.Delete();
  else if (fixed.PreviousValue)
    name.SetAttribute(kVal, *fixed.PreviousValue);
  else
    name.RemoveAttribute(kVal);
}

void withdrawName(ConversionRun& run, const TFixedControlName& fixed) {
  restoreControlNameProperty(fixed);
  WithdrawLogEntry(run.Log(), fixed.LogEntry);
}

}  // namespace

void WithdrawUnusedGeneratedNames(ConversionRun& run, TaskWorkItem& item) {
  ControlNameLists& lists = run.ControlNames;
  // The list covers the whole program and handlers no longer change while this pass runs:
  // once walked for a program, a further walk would change nothing.
  if (lists.WithdrawnProgramNo == item.ProgramNo &&
      lists.WithdrawnCount == lists.FixedControlNames.size())
    return;
  xml::Node namesOf;
  std::unordered_set<std::string> names;
  for (const TFixedControlName& fixed : lists.FixedControlNames) {
    // Entries of an earlier program point into a document that is gone.
    if (fixed.ProgramNo != item.ProgramNo) continue;
    if (fixed.TaskLogic != namesOf) {
      namesOf = fixed.TaskLogic;
      names = handlerNames(namesOf);
    }
    const bool inUse = !IsBlank(fixed.Name) && names.count(fixed.Name) > 0;
    if (!inUse) withdrawName(run, fixed);
  }
  lists.WithdrawnProgramNo = item.ProgramNo;
  lists.WithdrawnCount = lists.FixedControlNames.size();
}

}  // namespace tavelin
