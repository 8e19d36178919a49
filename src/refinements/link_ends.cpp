#include "refinements/link_ends.h"

#include <string>

#include "conversion/task_logic.h"

namespace tavelin {

void SetLinkSortTypes(ConversionRun&, TaskWorkItem& item) {
  xml::Node lines = GetRecordMainLogicLines(item.TaskLogic);
  if (!lines) return;
  // Walked from the end, so the first END_LINK after each line is known when it is met.
  int position = lines.ChildCount();
  int nextEndLinkPosition = 0;
  for (xml::Node line = lines.LastChild(); line; line = line.PreviousSibling(), --position) {
    std::string_view kind = OperationKind(line);
    if (kind == "END_LINK") {
      nextEndLinkPosition = position;
    } else if (kind == "LNK" && nextEndLinkPosition > 0) {
      OperationOf(line).SetAttribute("SortType", std::to_string(nextEndLinkPosition));
    }
  }
}

}  // namespace tavelin
