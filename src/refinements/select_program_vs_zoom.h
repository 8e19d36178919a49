// A control that received a handler of the global Zoom event loses its Select Program,
// which would otherwise open on Zoom instead of raising the event; a conditional handler
// leaves it in place. Both outcomes are logged.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Pass 26.
void SettleSelectProgramAgainstZoom(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
