/*
 * Small helpers that test a line's operation kind and add or reorder lines.
 */
#include "refinements/record_main_lines.h"

#include "conversion/task_logic.h"

namespace tavelin {

bool IsKind(xml::Node line, std::string_view kind) {
  return OperationKind(line) == kind;
}

bool IsMarkedControlSelect(xml::Node line) {
  return IsKind(line, kSelect) && line.Mark() == kControlSelectMark;
}

xml::Node AppendNewLine(xml::Node logicLines, std::string_view kind) {
  xml::Node line = logicLines.AppendChild(kLogicLine);
  line.AppendChild(kind);
  return line;
}

void ArrangeLines(xml::Node logicLines, const std::vector<xml::Node>& order) {
  // Moving A, B, C to the end in turn leaves A, B, C; a child missing from the order would end up
  // in front.
  for (xml::Node line : order) logicLines.AppendMove(line);
}

}  // namespace tavelin
