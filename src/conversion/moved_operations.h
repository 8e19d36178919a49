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
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "xml/document.h"

namespace tavelin {

class MovedRecordMainOperations {
 public:
  // Only a run whose passes go on to the Record Main clean-up moves operations.
  void Enable(bool enabled) {
    enabled_ = enabled;
    item_ = kNoItem;
  }
  // Whether operations are moved now: only within a task item that the clean-up will reach.
  bool Enabled() const { return enabled_ && item_ != kNoItem; }

  // The task item whose Record Main is being converted.
  // SIZE_MAX: an item the passes' own list does not hold; its operations are copied.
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
  // The passes are over: nothing more moves, and every move not kept is put back.
  void End() {
    enabled_ = false;
    PutBack();
  }
  void Clear() {
    moves_.clear();
    groups_.clear();
  }

 private:
  // A Record Main line left empty and the handler line that took its operation. `Before`
  // keeps the operation's Direction `val` and `Mode` as they were, in one short text (a
  // move is kept for every operation of a Record Main): each is a flag, '1' present or '0'
  // missing, then the value, and the first ends with a NUL.
  struct MovedLine {
    xml::Node RecordMainLine;
    xml::Node HandlerLine;
    std::string Before;
  };
  struct ItemMoves {
    std::size_t Item;
    std::size_t Count;
  };

  void putBackFirst(std::size_t count);

  bool enabled_ = false;
  static constexpr std::size_t kNoItem = SIZE_MAX;
  std::size_t item_ = kNoItem;
  // In the order of the items, as the passes take them; a deque grows without moving what it
  // holds.
  std::deque<MovedLine> moves_;
  std::deque<ItemMoves> groups_;
};

}  // namespace tavelin
