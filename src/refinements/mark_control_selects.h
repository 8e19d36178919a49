// Pass 4: marks the Record Main Select lines whose variable a parkable control shows
// (mark 111), for the passes that cut the Record Main at the controls.
#pragma once

#include "conversion/run.h"

namespace tavelin {

void MarkControlSelects(ConversionRun& run, TaskWorkItem& item);

}  // namespace tavelin
