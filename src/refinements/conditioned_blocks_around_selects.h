// Reshapes the Record Main blocks that enclose control selects before the Record Main is
// cut at its selects: an always-true block is dissolved, a conditioned one is cut into If
// blocks between the selects, and its condition moves onto the enclosed controls.
#pragma once

#include "conversion/run.h"

namespace tavelin {

void PrepareConditionedBlocks(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
