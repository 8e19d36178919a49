// Removes blank remarks at the edges of generated control handlers and around their blocks.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Pass 13.
void RemoveBlankRemarksInHandlers(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
