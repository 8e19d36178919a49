// Writes the new Record Main line numbers into the task's recompute information after the
// conversion moved and deleted lines.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Pass 21; the driver runs it only when the program has changed. Reads what pass 2
// collected in run.Recompute.
void UpdateRecomputeReferences(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
