// Generated handlers: finding or creating a logic unit of a given kind, and the pieces that
// make a unit a handler of the global Zoom event.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "conversion/run.h"
#include "xml/document.h"

namespace tavelin {

// With `search` set, returns the first unit of `taskLogic` with that Level and Type and, for a
// non-blank `name`, that TXT (a Zoom handler must also be triggered by internal event 32); a
// blank name finds only Record and Task units. Otherwise, or when none is found, appends a
// new unit (node mark 17) as the run's file version writes one, logs "New Handler created"
// for it and returns it.
xml::Node FindOrCreateHandler(ConversionRun& run, xml::Node taskLogic, std::string_view level,
                              std::string_view type, bool search, std::string_view name);

// FindOrCreateHandler with search set, for callers that look up many named handlers of one
// TaskLogic in a row: the units are indexed once instead of walked on every look-up. Valid
// while no unit of the TaskLogic is deleted or moved, and while units are added only
// through it.
class HandlerFinder {
 public:
  explicit HandlerFinder(xml::Node taskLogic);
  xml::Node FindOrCreate(ConversionRun& run, std::string_view level, std::string_view type,
                         std::string_view name);

 private:
  // The key of a Level, Type and TXT: the three texts, each ended by a NUL, which no XML text
  // holds. Built in `key_`, so that a look-up allocates nothing.
  const std::string& keyOf(std::string_view level, std::string_view type, std::string_view name);

  xml::Node taskLogic_;
  int lastId_ = 0;
  std::string key_;
  // The units of each Level, Type and TXT, in document order.
  std::unordered_map<std::string, std::vector<xml::Node>> units_;
};

// The largest `id` among the children of `taskLogic` (non-numbers count as 0); 0 for none.
int GetLastLogicUnitId(xml::Node taskLogic);

// Makes `unit` a handler of the run's global Zoom event; with the Zoom-handler-propagate
// setting on "Yes" the unit propagates.
void SetZoomEventTrigger(const ConversionRun& run, xml::Node unit);

// Appends a line that raises the platform's Next Field event (internal event 63), as the
// run's file version writes it.
void AppendNextFieldRaise(const ConversionRun& run, xml::Node logicLines);

}  // namespace tavelin
