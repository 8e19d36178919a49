// Drops Record Main operations and blocks whose condition is the constant No or the
// expression 'FALSE'LOG, before anything is converted.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Runs only when the setting RemoveNonExecutedOperations is checked.
void RemoveNeverExecutedOperations(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
