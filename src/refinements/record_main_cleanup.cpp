/*
 * Deletes, from last to first, the Record Main lines whose kind StaysInRecordMain rejects.
 */
#include "refinements/record_main_cleanup.h"

#include "conversion/task_logic.h"

namespace tavelin {

void ClearRecordMain(ConversionRun& run, TaskWorkItem& item) {
  run.MovedOperations.Keep(run.CurrentItem);
  xml::Node lines = GetRecordMainLogicLines(item.TaskLogic);
  xml::Node line = lines.LastChild();
  while (line) {
    // Taken before the Delete, so the walk never steps on from a deleted line.
    xml::Node previous = line.PreviousSibling();
    if (!StaysInRecordMain(OperationKind(line))) line.Delete();
    line = previous;
  }
}

}  // namespace tavelin
