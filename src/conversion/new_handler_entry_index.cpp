/*
 * Withdraws the log entries of created handlers through an index from handler node to log
 * positions. Each withdrawal first reads the entries appended since the last one, so the passes
 * need not report what they log.
 */
#include "conversion/new_handler_entry_index.h"

namespace tavelin {

void NewHandlerEntryIndex::Clear() {
  entriesByHandler_.clear();
  indexed_ = 0;
  programNumber_ = -1;
}

void NewHandlerEntryIndex::follow(const LogEntryList& log, int programNumber) {
  if (programNumber != programNumber_ || log.size() < indexed_) {
    Clear();
    programNumber_ = programNumber;
  }
  for (; indexed_ < log.size(); ++indexed_)
    if (log[indexed_].ChangeCode == kNewHandlerCreated && log[indexed_].HandlerNode)
      entriesByHandler_[log[indexed_].HandlerNode].push_back(indexed_);
}

void NewHandlerEntryIndex::Withdraw(LogEntryList& log, int programNumber, int taskNumber,
                                    xml::Node handler) {
  follow(log, programNumber);
  auto found = entriesByHandler_.find(handler);
  if (found == entriesByHandler_.end()) return;
  for (std::size_t index : found->second) {
    TLogData& entry = log[index];
    // Positions stay in the index after a withdrawal and the entry may have changed since it was
    // read, so it is tested again here.
    if (entry.ProgramNumber == programNumber && entry.TaskNumber == taskNumber &&
        entry.ChangeCode == kNewHandlerCreated && entry.HandlerNode == handler)
      entry.ChangeCode = kWithdrawnEntry;
  }
}

}  // namespace tavelin
