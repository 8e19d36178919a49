#include "refinements/recompute_update.h"

#include <string>
#include <unordered_map>

#include "conversion/task_logic.h"

namespace tavelin {

namespace {

using LinePositions = std::unordered_map<xml::Node, int, xml::NodeHash>;

// The 1-based positions of the lines that `references` name among the current Record Main
// lines; a line no longer there (deleted) keeps position 0. Only the named lines are kept,
// so a large Record Main costs one walk and no table of all its lines.
LinePositions positionsOfNamedLines(xml::Node taskLogic,
                                    const std::vector<TRecompute_Reference>& references) {
  LinePositions positions;
  for (const TRecompute_Reference& reference : references)
    if (reference.Used) positions.emplace(reference.Line, 0);
  if (positions.empty()) return positions;
  int position = 0;
  for (xml::Node line = GetRecordMainLogicLines(taskLogic).FirstChild(); line;
       line = line.NextSibling()) {
    ++position;
    auto found = positions.find(line);
    if (found != positions.end() && found->second == 0) found->second = position;
  }
  return positions;
}

void updateReferences(TRecompute& recompute, const LinePositions& positions) {
  for (TRecompute_Reference& reference : recompute.References) {
    if (!reference.Used) continue;
    const int position = positions.at(reference.Line);
    if (position != reference.Number) reference.Value.SetText(std::to_string(position));
  }
}

}  // namespace

void UpdateRecomputeReferences(ConversionRun& run, TaskWorkItem& item) {
  if (!item.TaskLogic) return;
  for (std::size_t row : run.Recompute.ForTask(item.ProgramNo, item.TaskNo)) {
    TRecompute& recompute = run.Recompute[row];
    if (!recompute.Info) continue;
    updateReferences(recompute, positionsOfNamedLines(item.TaskLogic, recompute.References));
  }
}

}  // namespace tavelin
