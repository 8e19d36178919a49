// The "moved to the Record Prefix / Control Prefix / Control Suffix" entries of the program's
// log by the line the operation was copied to, so that a pass that later deletes such a line
// withdraws its entry: the log tells of the file that is written.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "log/log_entries.h"
#include "xml/document.h"

namespace tavelin {

class MovedLineEntries {
 public:
  void Record(xml::Node copiedLine, std::size_t entryIndex) {
    entriesByLine_[copiedLine].push_back(entryIndex);
  }

  // Withdraws (code 999) the entries of `line`, which is about to be deleted, and forgets them:
  // a line made later may take its place in memory.
  void Withdraw(LogEntryList& log, xml::Node line) {
    if (entriesByLine_.empty()) return;
    auto found = entriesByLine_.find(line);
    if (found == entriesByLine_.end()) return;
    for (std::size_t index : found->second)
      if (index < log.size()) log[index].ChangeCode = kWithdrawnEntry;
    entriesByLine_.erase(found);
  }

  // The driver forgets everything when it starts the next program.
  void Clear() { entriesByLine_.clear(); }

 private:
  std::unordered_map<xml::Node, std::vector<std::size_t>, xml::NodeHash> entriesByLine_;
};

}  // namespace tavelin
