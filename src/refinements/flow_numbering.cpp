/*
 * Numbers a task's operations in document order through their FlowIsn attributes.
 */
#include "refinements/flow_numbering.h"

#include <string>

#include "repository/element_names.h"

namespace tavelin {

namespace {

constexpr int kFirstFlowIsn = 2;

}  // namespace

void RenumberFlowIdentifiers(ConversionRun&, TaskWorkItem& item) {
  if (!item.TaskLogic) return;
  int flowIsn = kFirstFlowIsn;
  for (xml::Node unit = item.TaskLogic.FirstChild(); unit; unit = unit.NextSibling()) {
    if (unit.Name() != kLogicUnit) continue;
    xml::Node lines = unit.FirstChildByName(kLogicLines);
    // The count runs on across units: after a first unit of three lines, the next starts at 5.
    for (xml::Node line = lines.FirstChild(); line; line = line.NextSibling(), ++flowIsn) {
      // A line without an operation keeps its place in the count.
      if (xml::Node operation = line.FirstChild())
        operation.SetAttribute("FlowIsn", std::to_string(flowIsn));
    }
  }
}

}  // namespace tavelin
