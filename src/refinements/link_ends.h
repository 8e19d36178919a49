// Points every link of the Record Main at the line of its end.
#pragma once

#include "conversion/run.h"

namespace tavelin {

// Pass 23: SortType of every LNK := the Record Main position of the next END_LINK.
void SetLinkSortTypes(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
