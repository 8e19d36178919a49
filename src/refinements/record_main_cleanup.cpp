#include "refinements/record_main_cleanup.h"

#include "conversion/task_logic.h"

namespace tavelin {

namespace {

bool staysInRecordMain(xml::Node line) {
  std::string_view kind = OperationKind(line);
  return kind == "DATAVIEW_SRC" || kind == kSelect || kind == "LNK" || kind == "END_LINK" ||
         kind == kRemark;
}

}  // namespace

void ClearRecordMain(ConversionRun& run, TaskWorkItem& item) {
  run.MovedOperations.Keep(run.ItemIndex(item));
  xml::Node lines = GetRecordMainLogicLines(item.TaskLogic);
  xml::Node line = lines.LastChild();
  while (line) {
    xml::Node previous = line.PreviousSibling();
    if (!staysInRecordMain(line)) line.Delete();
    line = previous;
  }
}

}  // namespace tavelin
