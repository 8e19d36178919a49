#include "refinements/recompute_update.h"

#include <string>
#include <unordered_map>

#include "conversion/task_logic.h"

namespace tavelin {

namespace {

using LinePositions = std::unordered_map<xml::Node, int, xml::NodeHash>;

// 1-based positions of the current Record Main lines.
LinePositions recordMainPositions(xml::Node taskLogic) {
  LinePositions positions;
  int position = 0;
  for (xml::Node line = GetRecordMainLogicLines(taskLogic).FirstChild(); line;
       line = line.NextSibling())
    positions.emplace(line, ++position);
  return positions;
}

void updateReferences(TRecompute& recompute, const LinePositions& positions) {
  for (TRecompute_Reference& reference : recompute.References) {
    if (!reference.Used) continue;
    auto found = positions.find(reference.Line);
    // A deleted line is no longer among them: its number becomes 0.
    const int position = found == positions.end() ? 0 : found->second;
    if (position != reference.Number) reference.Value.SetText(std::to_string(position));
  }
}

}  // namespace

void UpdateRecomputeReferences(ConversionRun& run, TaskWorkItem& item) {
  if (!item.TaskLogic) return;
  LinePositions positions;
  bool positionsKnown = false;
  for (TRecompute& recompute : run.Recompute) {
    if (recompute.ProgramNo != item.ProgramNo || recompute.TaskNo != item.TaskNo) continue;
    if (!recompute.Info) continue;
    if (!positionsKnown) {
      positions = recordMainPositions(item.TaskLogic);
      positionsKnown = true;
    }
    updateReferences(recompute, positions);
  }
}

}  // namespace tavelin
