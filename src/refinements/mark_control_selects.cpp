/*
 * Walks the Record Main once and marks each Select whose field id and name IsControlSelect
 * accepts; the mark stays on the line, where NameBlankControls and IsMarkedControlSelect look for
 * it.
 */
#include "refinements/mark_control_selects.h"

#include "base/text.h"
#include "conversion/task_logic.h"

namespace tavelin {

void MarkControlSelects(ConversionRun& run, TaskWorkItem& item) {
  xml::Node lines = GetRecordMainLogicLines(item.TaskLogic);
  for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling()) {
    if (OperationKind(line) != kSelect) continue;
    xml::Node select = OperationOf(line);
    if (IsControlSelect(run, item.ProgramNo, item.TaskNo, ParseInt32(select.Attribute(kFieldId)),
                        select.Attribute("Name")))
      line.SetMark(kControlSelectMark);
  }
}

}  // namespace tavelin
