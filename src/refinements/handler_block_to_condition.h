// A generated handler whose operations all sit in one conditioned block of one direction
// loses the block and takes its condition instead.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Pass 18.
void MoveHandlerBlockToCondition(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
