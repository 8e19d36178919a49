// Deletes logic units that hold no operations: always the handlers this run generated,
// the user's own units when the setting DeleteEmptyHandlers asks for it.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Pass 17.
void DeleteEmptyHandlers(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
