// The "New Handler created" entries of the program's log by handler, so that withdrawing
// the entries of many empty handlers costs one look-up each instead of a walk over the log.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "log/log_entries.h"
#include "xml/document.h"

namespace tavelin {

// Follows the program's log as passes append to it; starts over for another program or
// when the log is shorter than it has seen (emptied for the next program).
class NewHandlerEntryIndex {
 public:
  // Withdraws (code 999) the "New Handler created" entries of that program, task and
  // handler, as WithdrawNewHandlerEntry does.
  void Withdraw(LogEntryList& log, int programNumber, int taskNumber, xml::Node handler);
  // Forgets everything; the driver calls it when it empties the log for the next program.
  void Clear();

 private:
  void follow(const LogEntryList& log, int programNumber);

  int programNumber_ = -1;
  std::size_t indexed_ = 0;
  std::unordered_map<xml::Node, std::vector<std::size_t>, xml::NodeHash> entriesByHandler_;
};

}  // namespace tavelin
