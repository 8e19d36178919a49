// Writes EndBlock and EndBlockSegment of every If and Else block of a task anew, after lines
// have been moved, copied and deleted.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Pass 19; the driver runs it only when the program has changed.
void NumberEndBlocks(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
