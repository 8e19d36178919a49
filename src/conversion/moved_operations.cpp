#include "conversion/moved_operations.h"

#include "conversion/task_logic.h"

namespace tavelin {

namespace {
constexpr std::string_view kDirection = "Direction";
constexpr std::string_view kMode = "Mode";
}  // namespace

MovedRecordMainOperations::AttributeBefore MovedRecordMainOperations::attributeBefore(
    xml::Node element, std::string_view name) {
  if (!element || !element.HasAttribute(name)) return {};
  return {true, std::string(element.Attribute(name))};
}

void MovedRecordMainOperations::restore(xml::Node element, std::string_view name,
                                        const AttributeBefore& before) {
  if (!element) return;
  if (before.Present)
    element.SetAttribute(name, before.Value);
  else if (element.HasAttribute(name))
    element.RemoveAttribute(name);
}

xml::Node MovedRecordMainOperations::Move(xml::Node lines, int index, xml::Node recordMainLine) {
  const xml::Node operation = OperationOf(recordMainLine);
  MovedLine move{.RecordMainLine = recordMainLine,
                 .HandlerLine = {},
                 .Direction = attributeBefore(operation.FirstChildByName(kDirection), kVal),
                 .Mode = attributeBefore(operation, kMode)};
  move.HandlerLine = lines.InsertTakingContents(index, recordMainLine);
  if (groups_.empty() || groups_.back().Item != item_) groups_.push_back({item_, {}});
  groups_.back().Moves.push_back(std::move(move));
  return groups_.back().Moves.back().HandlerLine;
}

void MovedRecordMainOperations::putBack(const MovedLine& move) {
  xml::Node line = move.RecordMainLine;
  line.AppendCopiesOfContents(move.HandlerLine);
  const xml::Node operation = OperationOf(line);
  restore(operation.FirstChildByName(kDirection), kVal, move.Direction);
  restore(operation, kMode, move.Mode);
}

void MovedRecordMainOperations::Keep(std::size_t item) {
  while (!groups_.empty() && groups_.front().Item < item) {
    for (const MovedLine& move : groups_.front().Moves) putBack(move);
    groups_.pop_front();
  }
  if (!groups_.empty() && groups_.front().Item == item) groups_.pop_front();
}

void MovedRecordMainOperations::PutBack() {
  for (const ItemMoves& group : groups_)
    for (const MovedLine& move : group.Moves) putBack(move);
  groups_.clear();
}

}  // namespace tavelin
