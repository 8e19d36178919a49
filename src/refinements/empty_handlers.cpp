#include "refinements/empty_handlers.h"

#include "conversion/task_logic.h"
#include "log/log_entries.h"

namespace tavelin {

namespace {

bool isRecordMain(xml::Node unit) {
  return ChildVal(unit, kLevel) == kLevelRecord && ChildVal(unit, kType) == kTypeMain;
}

// No lines, or remarks only.
bool isEmptyUnit(xml::Node unit) {
  xml::Node lines = unit.FirstChildByName(kLogicLines);
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling())
    if (OperationKind(line) != kRemark) return false;
  return true;
}

// Deletes a unit; a move into one of its lines is told of no more.
void deleteUnit(ConversionRun& run, xml::Node unit) {
  xml::Node lines = unit.FirstChildByName(kLogicLines);
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling())
    run.MovedLines.Withdraw(run.ConversionLog, line);
  unit.Delete();
}

}  // namespace

void DeleteEmptyHandlers(ConversionRun& run, TaskWorkItem& item) {
  xml::Node unit = item.TaskLogic.LastChild();
  while (unit) {
    xml::Node previous = unit.PreviousSibling();
    if (unit.Name() == kLogicUnit && !isRecordMain(unit) && isEmptyUnit(unit)) {
      if (unit.Mark() == kHandlerMark) {
        // A handler this run created and left empty was never a change for the user.
        run.NewHandlerEntries.Withdraw(run.ConversionLog, run.CurrentProgramNumber,
                                       run.CurrentTaskNumber, unit);
        deleteUnit(run, unit);
      } else if (run.Settings.DeleteEmptyHandlers) {
        LogEmptyLogicUnitRemoved(run.Log(), unit);
        deleteUnit(run, unit);
      }
    }
    unit = previous;
  }
}

}  // namespace tavelin
