// Record Main operations moved into a handler instead of copied there.
//
// The Record Main clean-up deletes every Record Main line that is not a data-view line or a
// remark, so the last copy of such an operation may take the operation itself: the Record
// Main line stays behind empty (it still counts as an operation line to the passes before
// the clean-up, which never look inside it) and the handler gets exactly what a copy would
// have given it. On a large Record Main this keeps a whole copy of the logic out of memory.
//
// Until the clean-up has passed a task, its lines can still be needed as they were: when the
// passes stop early on an error, the program is saved with the Record Main intact. So every
// move is recorded with what the handler's copy changed, and put back unless the clean-up
// reached its task.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "xml/document.h"

namespace tavelin {

class MovedRecordMainOperations {
 public:
  // Only a run whose passes go on to the Record Main clean-up moves operations.
  void Enable(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }

  // The task item whose Record Main is being converted.
  void StartItem(std::size_t item) { item_ = item; }

  // Inserts, at `index` of `lines` (-1: at the end), what a copy of `recordMainLine` would be,
  // taking the line's contents instead of copying them. The operation's `Direction` `val`
  // and `Mode` are remembered as they are, before the caller adjusts the new line.
  xml::Node Move(xml::Node lines, int index, xml::Node recordMainLine);

  // The clean-up reached `item`: its moves stay. Moves of earlier items that it passed over
  // are put back.
  void Keep(std::size_t item);
  // Puts back every move not kept: each Record Main line gets a copy of its operation as it
  // was. Afterwards nothing is recorded.
  void PutBack();
  void Clear() { groups_.clear(); }

 private:
  // An attribute as it was before the move: missing, or its value.
  struct AttributeBefore {
    bool Present = false;
    std::string Value;
  };
  struct MovedLine {
    xml::Node RecordMainLine;
    xml::Node HandlerLine;
    AttributeBefore Direction;  // the operation's Direction `val`
    AttributeBefore Mode;       // the operation's `Mode`
  };
  struct ItemMoves {
    std::size_t Item;
    std::vector<MovedLine> Moves;
  };

  static AttributeBefore attributeBefore(xml::Node element, std::string_view name);
  static void restore(xml::Node element, std::string_view name, const AttributeBefore& before);
  static void putBack(const MovedLine& move);

  bool enabled_ = false;
  std::size_t item_ = 0;
  std::deque<ItemMoves> groups_;  // in the order of the items, as the passes take them
};

}  // namespace tavelin
