/*
 * Moves operations from Record Main lines into handler lines and can undo this until the moves are
 * kept. One queue holds the moves in the order they were made, and a second counts how many belong
 * to each item, so Keep and PutBack both work from the front. This needs items to arrive in
 * ascending order.
 */
#include "conversion/moved_operations.h"

#include "conversion/task_logic.h"

namespace tavelin {

namespace {
constexpr std::string_view kMode = "Mode";

// An attribute as the text of `Before` keeps it.
void appendBefore(std::string& before, xml::Node element, std::string_view name) {
  const bool present = element && element.HasAttribute(name);
  before += present ? '1' : '0';
  if (present) before += element.Attribute(name);
}

void restore(xml::Node element, std::string_view name, std::string_view before) {
  if (!element) return;
  if (before.front() == '1')
    element.SetAttribute(name, before.substr(1));
  else if (element.HasAttribute(name))
    element.RemoveAttribute(name);
}

}  // namespace

xml::Node MovedRecordMainOperations::Move(xml::Node lines, int index, xml::Node recordMainLine) {
  const xml::Node operation = OperationOf(recordMainLine);
  // Read before the insertion below, which empties the Record Main line.
  std::string before;
  appendBefore(before, operation.FirstChildByName(kDirection), kVal);
  before += '\0';
  appendBefore(before, operation, kMode);
  xml::Node made = lines.InsertTakingContents(index, recordMainLine);
  moves_.push_back({recordMainLine, made, std::move(before)});
  // Successive moves of one item share a group: three for item 4, then two for item 6, give {4, 3}
  // and {6, 2}.
  if (groups_.empty() || groups_.back().Item != item_) groups_.push_back({item_, 0});
  ++groups_.back().Count;
  return made;
}

void MovedRecordMainOperations::putBackFirst(std::size_t count) {
  for (; count > 0; --count) {
    MovedLine& move = moves_.front();
    move.RecordMainLine.AppendCopiesOfContents(move.HandlerLine);
    const xml::Node operation = OperationOf(move.RecordMainLine);
    const std::string_view before = move.Before;
    // A Direction of C without a Mode is kept as "1C", NUL, "0": the first part sets C again, the
    // second removes a Mode added since.
    const std::size_t end = before.find('\0');
    restore(operation.FirstChildByName(kDirection), kVal, before.substr(0, end));
    restore(operation, kMode, before.substr(end + 1));
    moves_.pop_front();
  }
}

void MovedRecordMainOperations::Keep(std::size_t item) {
  if (item == kNoItem) return;
  // With groups 2 and 5, Keep(5) puts back group 2 and then only forgets the moves of 5.
  while (!groups_.empty() && groups_.front().Item < item) {
    putBackFirst(groups_.front().Count);
    groups_.pop_front();
  }
  if (!groups_.empty() && groups_.front().Item == item) {
    moves_.erase(moves_.begin(),
                 moves_.begin() + static_cast<std::ptrdiff_t>(groups_.front().Count));
    groups_.pop_front();
  }
}

void MovedRecordMainOperations::PutBack() {
  putBackFirst(moves_.size());
  groups_.clear();
}

}  // namespace tavelin
