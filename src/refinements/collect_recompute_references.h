// Remembers, before anything is changed, which Record Main line each stored recompute
// number names, so that the numbers can be rewritten once lines have moved.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Appends the item's TRecompute entry to run.Recompute. Logs nothing, changes nothing.
void CollectRecomputeReferences(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
