// Strips the Record Main down to its data-view lines, selects, links and remarks once its
// operations live in handlers.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Pass 16.
void ClearRecordMain(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
