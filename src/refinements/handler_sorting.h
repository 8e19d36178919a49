// Gathers the handlers of each control at the end of the task's logic, control by control
// in the order of the Record Main selects, as the setting SortEventHandlers asks.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Pass 14; the driver runs it only when the program has changed.
void SortTaskHandlers(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
