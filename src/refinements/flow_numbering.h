// Renumbers the flow identifiers (FlowIsn) of every operation of a task.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Pass 22; the driver runs it only when the program has changed.
void RenumberFlowIdentifiers(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
