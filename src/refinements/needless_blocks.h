// Removes blocks that guard nothing but data lines (selects, links and remarks).
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Pass 15: over every logic unit of the task, the Record Main included.
void RemoveNeedlessBlocks(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
